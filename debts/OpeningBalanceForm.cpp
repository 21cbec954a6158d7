/*
 * Edits one opening balance row per document, for sales or purchases according to the side given
 * at construction. Most widgets are bound to their columns and moved by the base form; the credit
 * term, the employee and the open flag are moved by MoveDb2FM and MoveFM2DB here. While the user
 * types, small hooks fill the due date, the tax invoice and the total from other fields. A
 * document already used by bill or settlement lines is refused twice, first with a message before
 * the save or delete and again under a lock inside it.
 */
#include "debts/OpeningBalanceForm.h"

#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "db/Recordset.h"
#include "documents/debts/OpeningBalance.h"
#include "forms/DocumentForm.h"
#include "forms/LookupBox.h"
#include "popups/frm_Sys_IsDocRef.h"
#include "rules/DocumentRules.h"
#include "widgets/ChoiceLists.h"
#include "widgets/DateBox.h"
#include "widgets/TallyField.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

RecordFormDescriptor descriptorOf(Side side) {
    const OpeningBalanceKind& k = openingBalanceKind(side);
    RecordFormDescriptor d = kindDescriptor(k);
    // These columns have no bound widget, so they are named here and MoveFM2DB sets their values.
    d.extraColumns = {QStringLiteral("credit_term"), QStringLiteral("emprec"), QStringLiteral("isopen")};
    d.numberSeries = k.series;
    d.marksReferences = true;
    // Passing "%1" as the number leaves a placeholder in the message, to be filled with the actual
    // number later.
    d.inUseMessage = openingBalanceUsedMessage(QStringLiteral("%1"));
    return d;
}

// A combo whose position is the stored code.
void codedByPosition(QComboBox* combo) {
    // Gives item 0 the data 0, item 1 the data 1 and so on. It must run after the list is filled,
    // because it codes only the items present, and it replaces any data the fill gave them.
    for (int i = 0; i < combo->count(); ++i) combo->setItemData(i, i);
}

}  // namespace

OpeningBalanceForm::OpeningBalanceForm(Side side, QWidget* parent)
    : RecordForm(descriptorOf(side), parent), m_side(side) {
    const OpeningBalanceKind& k = openingBalanceKind(side);
    setObjectName(k.windowName);

    txtDocno = new QLineEdit(Body());
    txtDocno->setObjectName(QStringLiteral("txtDocno"));
    cmdIsDocRef = new QPushButton(QStringLiteral("..."), Body());
    cmdIsDocRef->setObjectName(QStringLiteral("cmdIsDocRef"));
    cmdIsDocRef->setToolTip(QStringLiteral("เส้นทางเอกสาร"));
    cmdIsDocRef->setFocusPolicy(Qt::NoFocus);
    // The width is one and a half times the height of the size hint, so the button keeps its shape
    // with the font in use.
    cmdIsDocRef->setFixedWidth(cmdIsDocRef->sizeHint().height() * 3 / 2);
    auto* numberRow = new QHBoxLayout;
    numberRow->setContentsMargins(0, 0, 0, 0);
    numberRow->addWidget(txtDocno);
    numberRow->addWidget(cmdIsDocRef);
    numberRow->addStretch();
    auto* numberBox = new QWidget(Body());
    numberBox->setLayout(numberRow);
    AddField(QStringLiteral("เลขที่เอกสาร"), numberBox);
    Bind(QStringLiteral("docno"), txtDocno);

    auto date = [this](const char* name, const QString& caption, const char* column) {
        auto* box = new DateBox(Body());
        box->setObjectName(QString::fromLatin1(name));
        AddField(caption, box);
        Bind(QString::fromLatin1(column), box);
        return box;
    };
    auto number = [this](const char* name, const QString& caption, const char* column) {
        auto* box = new TallyField(Body());
        box->setObjectName(QString::fromLatin1(name));
        AddField(caption, box);
        Bind(QString::fromLatin1(column), box);
        return box;
    };
    auto combo = [this](const char* name, const QString& caption, const char* column, void (*fill)(QComboBox*)) {
        auto* box = new QComboBox(Body());
        box->setObjectName(QString::fromLatin1(name));
        fill(box);
        codedByPosition(box);
        AddField(caption, box);
        Bind(QString::fromLatin1(column), box);
        return box;
    };

    txtDocdate = date("txtDocdate", QStringLiteral("วันที่เอกสาร"), "docdate");
    txtPersonid = AddLookupField(k.personCaption, QStringLiteral("txtPersonid"), QStringLiteral("lblPersonname"),
                                 k.person, QStringLiteral("personid"));
    cboProductType = combo("cboProductType", QStringLiteral("ประเภท"), "product_type", us_fill_producttype);
    cboVatType = combo("cboVatType", QStringLiteral("ประเภทภาษี"), "vattype", us_fill_vattype);
    txtvatrate = number("txtvatrate", QStringLiteral("อัตราภาษี (%)"), "vatrate");
    txtsendno = AddTextField(QStringLiteral("เลขที่ใบส่งของ"), QStringLiteral("txtsendno"), QStringLiteral("sendno"));
    txtsenddate = date("txtsenddate", QStringLiteral("วันที่ใบส่งของ"), "senddate");
    txtTaxno = AddTextField(QStringLiteral("เลขที่ใบกำกับ"), QStringLiteral("txtTaxno"), QStringLiteral("taxno"));
    txtTaxdate = date("txtTaxdate", QStringLiteral("วันที่ใบกำกับ"), "taxdate");
    // A whole number of days, moved by the form's own hooks.
    txtcredit_term = new TallyField(Body());
    txtcredit_term->setObjectName(QStringLiteral("txtcredit_term"));
    // No decimals, as the column holds whole days. The box is not bound to its column, so a change
    // to how days are stored belongs in MoveDb2FM, MoveFM2DB and creditDays.
    txtcredit_term->setDecimalPlaces(0);
    AddField(QStringLiteral("เครดิต (วัน)"), txtcredit_term);
    txtdue_date = date("txtdue_date", QStringLiteral("วันนัดชำระ"), "due_date");
    txtBaseVat = number("txtBaseVat", QStringLiteral("ฐานภาษี"), "basevat");
    txtVat = number("txtVat", k.vatCaption, "vat");
    txtAmount = number("txtAmount", QStringLiteral("ยอดเงินทั้งสิ้น"), "amount");

    // The fields that follow others, only while the user types (not while a row is shown).
    connect(cmdIsDocRef, &QPushButton::clicked, this, [this] { cmdIsDocRef_Click(); });
    // The due date is worked out when the credit term changes, so a due date typed afterwards
    // stands until the term changes again.
    connect(txtcredit_term, &TallyField::Change, this, [this] {
        if (!IsFilling()) followCreditTerm();
    });
    // The tax invoice number copies the delivery note number at every change. A different tax
    // number has to be typed after the note number, or the next change to the note replaces it.
    // The two dates below work the same way.
    connect(txtsendno, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!IsFilling()) txtTaxno->setText(text);
    });
    connect(txtsenddate, &DateBox::Change, this, [this] {
        if (!IsFilling()) txtTaxdate->setText(txtsenddate->Text());
    });
    // A base of 1000 and a VAT of 70 set the total to 1070. A total typed by hand lasts until
    // either box changes, and while a row is being shown the stored total is left as it is.
    auto sum = [this] {
        if (!IsFilling()) txtAmount->setValue(txtBaseVat->Value() + txtVat->Value());
    };
    connect(txtBaseVat, &TallyField::Change, this, sum);
    connect(txtVat, &TallyField::Change, this, sum);
}

// The base clears the form first, then the company defaults go in. The default codes are held
// within each list, so a code of 5 on a list of three selects the last item, index 2.
void OpeningBalanceForm::ClearData() {
    RecordForm::ClearData();
    const cKeelwork& settings = gobjKeelwork();
    cboProductType->setCurrentIndex(qBound(0, int(settings.producttype()), cboProductType->count() - 1));
    cboVatType->setCurrentIndex(qBound(0, int(settings.vattype()), cboVatType->count() - 1));
    txtvatrate->setValue(settings.vatrate());
    txtDocdate->setDate(gd_defaultdate);
}

// The due date follows the credit term from the document date; no term or no date
// empties it.
void OpeningBalanceForm::followCreditTerm() {
    const qint64 days = creditDays();
    const QDate docdate = txtDocdate->Date();
    // A term of 30 days from 15 January gives 14 February. An unreadable document date is treated
    // like an empty one, so no due date is invented from it.
    if (days != 0 && txtDocdate->IsValid() && !txtDocdate->IsEmpty() && docdate.isValid())
        txtdue_date->setDate(docdate.addDays(days));
    else
        txtdue_date->setText(DateBox::EmptyText());
}

// The checks are ordered: a missing person is reported before an unknown one. Each test reads the
// box when it runs, but the unknown-person message takes the code as it stands when this list is
// built.
RecordChecks OpeningBalanceForm::Checks() {
    const OpeningBalanceKind& k = openingBalanceKind(m_side);
    RecordChecks checks;
    RecordCheck given;
    given.holds = [this] { return !txtPersonid->box()->Text().isEmpty(); };
    given.message = k.noPersonMessage;
    given.focus = txtPersonid->box();
    checks.append(given);
    RecordCheck known;
    known.holds = [this, &k] { return rules::codeOnFile(conn(), k.person, txtPersonid->box()->Text().trimmed()); };
    known.message = k.unknownPersonMessage.arg(txtPersonid->box()->Text());
    known.focus = txtPersonid->box();
    checks.append(known);
    return checks;
}

// The number whose bill and settlement lines count: the typed one of a new document,
// the stored one of a document shown.
QString OpeningBalanceForm::usedKey() const { return (IsAddNew() ? txtDocno->text() : LoadedKey()).trimmed(); }

// An early answer for the user, given before the write starts. It takes no lock, so moveDetails2DB
// asks again inside the save.
bool OpeningBalanceForm::AcceptRecord() {
    if (openingBalanceUsed(conn(), m_side, usedKey())) {
        MsgBox(openingBalanceUsedMessage(txtDocno->text()), MsgStyle::Information, kAppTitle);
        return false;
    }
    return true;
}

// Dividing the raw value by the raw value of 1 gives whole days whatever scale Decimal uses. With
// a scale of 100, 30 days are 3000 / 100 = 30, and a fraction would be dropped.
qint64 OpeningBalanceForm::creditDays() const { return txtcredit_term->Value().raw() / Decimal(1).raw(); }

// The base moves the bound columns; the credit term has no binding and is shown here.
void OpeningBalanceForm::MoveDb2FM(Recordset& rs) {
    RecordForm::MoveDb2FM(rs);
    txtcredit_term->setValue(Decimal(rs.Fields(QStringLiteral("credit_term")).Value().toLongLong()));
}

void OpeningBalanceForm::MoveFM2DB(Recordset& rs) {
    RecordForm::MoveFM2DB(rs);
    rs.SetValue(QStringLiteral("credit_term"), creditDays());
    // Records the employee of the current user, or an empty string when there is no user object.
    rs.SetValue(QStringLiteral("emprec"), gobjUser ? gobjUser->EmpID() : QString());
    // No line names a document saved here (moveDetails2DB refuses one named): it is open
    // while its amount is not zero.
    rs.SetValue(QStringLiteral("isopen"), txtAmount->Value().isZero() ? 0 : 1);
}

// Another workstation may have billed or settled the document since the checks ran.
void OpeningBalanceForm::moveDetails2DB(RecordWrite& write) {
    // Named by the keys the save writes: the number box shows a number taken once it is committed.
    if (!write.isNew && lockOpeningBalanceUsed(write.conn, m_side, write.oldKey.value(0).toString()))
        throw SaveRefused{openingBalanceUsedMessage(write.oldKey.value(0).toString())};
    // For an edit that changes the number, the old number was tested above and the new one is
    // tested here, since lines may already name it. A new document has only this test. Throwing
    // SaveRefused is what stops the save.
    if (lockOpeningBalanceUsed(write.conn, m_side, write.newKey.value(0).toString()))
        throw SaveRefused{openingBalanceUsedMessage(write.newKey.value(0).toString())};
}

// usedKey() gives the stored number of a document shown, so typing over the number box does not
// change which document is tested.
bool OpeningBalanceForm::AcceptDelete() {
    if (openingBalanceUsed(conn(), m_side, usedKey())) {
        MsgBox(openingBalanceUsedMessage(txtDocno->text()), MsgStyle::Information, kAppTitle);
        return false;
    }
    return true;
}

// Repeats the test of AcceptDelete under a lock, because a line may have been added while the user
// was answering.
void OpeningBalanceForm::deleteDetails(RecordWrite& write) {
    if (lockOpeningBalanceUsed(write.conn, m_side, write.newKey.value(0).toString()))
        throw SaveRefused{openingBalanceUsedMessage(txtDocno->text())};
}

// Uses the loaded number and not the box, so the mark describes the stored document even while its
// number is being edited.
bool OpeningBalanceForm::IsReferenced() { return openingBalanceUsed(conn(), m_side, LoadedKey()); }

void OpeningBalanceForm::cmdIsDocRef_Click() {
    frm_Sys_IsDocRef::open(txtDocno->text(), trails::trailKindOf(openingBalanceKind(m_side).trailCode), this);
}
