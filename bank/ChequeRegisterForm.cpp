/*
 * Shows and edits the register of received or issued cheques, the direction fixing the table
 * filter, the numbering and the boxes that exist. The register also lists rows that other modules
 * recorded: these are shown read-only, and both the accept steps and the write steps refuse them
 * by the module in the stored key. A save runs from AcceptRecord() through entry() to the store,
 * which returns the number taken; that number becomes the row's key and is remembered for
 * printing. The version kept by MoveDb2FM() goes back to the store with each save and delete.
 */
#include "bank/ChequeRegisterForm.h"

#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "documents/PaymentLines.h"
#include "forms/LookupBox.h"
#include "forms/NamedWidgets.h"
#include "popups/frm_Chq_PrintCheque.h"
#include "popups/frm_Sys_IsChqRef.h"
#include "session/cUser.h"
#include "widgets/DateBox.h"
#include "widgets/TallyField.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Stands in the order of the items of cboChqstatus, since the list index is the only link between
// the two: index 1 is "P" in both. A state added to one must be added at the same place in the
// other.
const QStringList kStates = {QStringLiteral("W"), QStringLiteral("P"), QStringLiteral("R")};

}  // namespace

// Both directions share one table, so the row filter and the search carry the direction letter.
// Static, as it runs before m_direction is set.
RecordFormDescriptor ChequeRegisterForm::Descriptor(postings::ChequeDirection direction) {
    const bool out = direction == postings::ChequeDirection::Issued;
    const QString inout = out ? QStringLiteral("O") : QStringLiteral("I");
    RecordFormDescriptor d;
    d.formName = out ? u8("frm_Chq_Cheque_Out") : u8("frm_Chq_Cheque_In");
    d.heading = out ? u8("ข้อมูลเช็คจ่าย") : u8("ข้อมูลเช็ครับ");
    d.table = u8("tb_chq_chequetrans");
    d.keyColumns = kRegisterKeyColumns;
    d.rowFilter = registerRowFilter(inout);
    d.findSearch = registerSearch(inout);
    d.findKeyField = kRegisterKeyColumns.join(QLatin1Char(','));
    d.rightsMenuId = out ? u8("70301_S2") : u8("70201_S2");
    d.emptyKeyMessage = u8("ไม่มีการบันทึก เลขที่เอกสาร");
    d.duplicateKeyMessage = u8("เลขที่เอกสาร %1 ซ้ำกับเลขที่เอกสารที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.noInsertRightMessage = u8("คุณไม่มีสิทธิ์ในการเพิ่มข้อมูล..");
    return d;
}

ChequeRegisterForm::ChequeRegisterForm(postings::ChequeDirection direction, QWidget* parent)
    : RecordForm(Descriptor(direction), parent), m_direction(direction) {
    txtapprecord = new QLineEdit(Body());
    txtapprecord->setObjectName(u8("txtapprecord"));
    txtapprecord->setReadOnly(true);  // the stored row's module counts, never what is typed
    AddField(u8("ระบบที่บันทึก"), txtapprecord);
    IgnoreChanges(txtapprecord);
    txtDocno = AddTextField(u8("เลขที่เอกสาร"), u8("txtDocno"), u8("docno"));
    // The closure builds a store at each call, so the source follows the connection in use then.
    m_number.emplace(txtDocno, [this] { return ChequeRegisterStore(conn(), m_direction).numberSource(); });
    txtDocdate = new DateBox(Body());
    txtDocdate->setObjectName(u8("txtDocdate"));
    AddField(u8("วันที่เอกสาร"), txtDocdate);
    const auto lookup = [this](const char* caption, const char* box, const char* label, CodeKind kind) {
        auto* l = new LookupBox(Body(), QLatin1String(box), QLatin1String(label), kind, [this] { MarkChanged(); });
        AddField(u8(caption), l->row());
        return l;
    };
    // The person is a supplier on an issued cheque and a customer on a received one, under the
    // same widget names.
    txtPersonid = issued() ? lookup("รหัสเจ้าหนี้", "txtPersonid", "lblPersonname", CodeKind::Supplier)
                           : lookup("รหัสลูกหนี้", "txtPersonid", "lblPersonname", CodeKind::Customer);
    txtPersonid->setTitled(true);
    if (issued()) {
        // These two boxes exist for issued cheques only, so code shared by both directions tests
        // the pointers or issued() before using them.
        txtacc_id = lookup("เลขที่สมุดเงินฝาก", "txtacc_id", "lblaccname", CodeKind::BankBook);
        txtacc_type = lookup("ประเภทเงินฝาก", "txtacc_type", "lblacc_type_name", CodeKind::DepositType);
    }
    txtbankid = lookup("รหัสธนาคาร", "txtbankid", "lblBankname", CodeKind::Bank);
    txtBankBranchID = lookup("รหัสสาขาธนาคาร", "txtBankBranchID", "lblBankbranchname", CodeKind::BankBranch);
    if (issued()) {
        // A bank book on file brings its type, bank and branch (a stored row sets its own after).
        connect(txtacc_id->box(), &Inkfield::Change, this, [this] {
            const QString code = txtacc_id->box()->Text().trimmed();
            if (code.isEmpty()) return;
            try {
                const BankBookNames book = readBankBook(conn(), code);
                // Each value replaces its box only when the book has one: a book with a type and a
                // bank but no branch leaves the branch as it was.
                if (!book.accType.isEmpty()) txtacc_type->box()->setText(book.accType);
                if (!book.bankid.isEmpty()) txtbankid->box()->setText(book.bankid);
                if (!book.branchid.isEmpty()) txtBankBranchID->box()->setText(book.branchid);
            } catch (const std::exception& e) {
                us_show_error(u8("us_fill_bookbank"), e);
            }
        });
    }
    txtChqNo = new QLineEdit(Body());
    txtChqNo->setObjectName(u8("txtChqNo"));
    txtChqNo->setMaxLength(20);
    AddField(u8("เลขที่เช็ค"), txtChqNo);
    txtChqDate = new DateBox(Body());
    txtChqDate->setObjectName(u8("txtChqDate"));
    AddField(u8("วันที่บนเช็ค"), txtChqDate);
    cboChqstatus = new QComboBox(Body());
    cboChqstatus->setObjectName(u8("cboChqstatus"));
    cboChqstatus->addItems({u8("W - เช็คในมือ"), u8("P - เช็คผ่าน"), u8("R - เช็คคืน")});
    AddField(u8("สถานะเช็ค"), cboChqstatus);
    txtAmount = namedNumberBox(Body(), "txtAmount");
    AddField(u8("จำนวนเงิน"), txtAmount);
    txtDescription = new QLineEdit(Body());
    txtDescription->setObjectName(u8("txtDescription"));
    txtDescription->setMaxLength(200);
    AddField(u8("อธิบาย"), txtDescription);
    auto* buttons = new QHBoxLayout;
    cmdIsChqRef = new QPushButton(u8("เส้นทางเอกสาร"), Body());
    cmdIsChqRef->setObjectName(u8("cmdIsChqRef"));
    buttons->addWidget(cmdIsChqRef);
    connect(cmdIsChqRef, &QPushButton::clicked, this, &ChequeRegisterForm::cmdIsChqRef_Click);
    if (issued()) {
        cmdPrintCheque = new QPushButton(u8("พิมพ์เช็ค"), Body());
        cmdPrintCheque->setObjectName(u8("cmdPrintCheque"));
        buttons->addWidget(cmdPrintCheque);
        connect(cmdPrintCheque, &QPushButton::clicked, this, &ChequeRegisterForm::cmdPrintCheque_Click);
    }
    buttons->addStretch();
    AddRow(buttons);
}

void ChequeRegisterForm::cmdIsChqRef_Click() {
    try {
        frm_Sys_IsChqRef::open(txtChqNo->text(), txtbankid->box()->Text(),
                               issued() ? trails::ChequeSide::Issued : trails::ChequeSide::Received, this);
    } catch (const std::exception& e) {
        us_show_error(u8("cmdIsChqRef_Click"), e);
    }
}

// Prints from the stored row. An unchanged row is printed by its own key; a new or changed one is
// saved first, and a save that fails or is refused ends the print.
void ChequeRegisterForm::cmdPrintCheque_Click() {
    ChequeRowKey key = shownKey();
    if (IsAddNew() || IsChanged()) {
        // The save shows a blank entry next: the cheque printed is the one it stored.
        m_saved.clear();
        if (!us_save()) return;
        key = registerEntryKey(m_saved);
    }
    try {
        // Read back from the store because the widgets may already show a blank entry after the
        // save.
        const std::optional<ChequeRegisterEntry> e = ChequeRegisterStore(conn(), m_direction).loadRow(key);
        if (!e) return;
        popups::ChequeToPrint cheque;
        cheque.bankId = e->bankid;
        // A cheque without a date is passed on with an empty text.
        cheque.date = e->chqdate.isValid() ? gobjKeelwork().Date2Str(e->chqdate) : QString();
        cheque.amount = e->amount;
        cheque.payeeId = e->personid;
        popups::frm_Chq_PrintCheque::open(conn(), cheque, this);
    } catch (const std::exception& ex) {
        us_show_error(u8("cmdPrintCheque_Click"), ex);
    }
}

// Reads the widgets into an entry for the check and the save. Boxes that only issued cheques have
// leave their fields at the defaults.
ChequeRegisterEntry ChequeRegisterForm::entry() const {
    ChequeRegisterEntry e;
    e.direction = m_direction;
    e.apprecord = txtapprecord->text();
    e.docno = txtDocno->text().trimmed();
    e.docdate = txtDocdate->IsEmpty() ? QDate() : txtDocdate->Date();
    e.personid = txtPersonid->box()->Text();
    // The payee's name is taken from the lookup's label, so it is the name shown beside the code.
    e.paydesc = txtPersonid->label()->text().trimmed();
    if (txtacc_id) e.bankBook = txtacc_id->box()->Text();
    if (txtacc_type) e.accType = txtacc_type->box()->Text();
    e.bankid = txtbankid->box()->Text();
    e.bankBranchid = txtBankBranchID->box()->Text();
    e.chqno = txtChqNo->text();
    e.chqdate = txtChqDate->IsEmpty() ? QDate() : txtChqDate->Date();
    // With no item selected the index is -1 and value() gives an empty string, so a state that was
    // unknown on loading does not turn into "W".
    e.chqstatus = kStates.value(cboChqstatus->currentIndex());
    e.amount = txtAmount->Value();
    e.description = txtDescription->text().trimmed();
    e.emprec = gobjUser ? gobjUser->EmpID() : QString();
    e.version = m_shownVersion;  // what the save compares with the stored row
    return e;
}

bool ChequeRegisterForm::TakesOwnNumber() const { return m_number->automatic(conn()); }

// Lifts the lock and drops the version that an earlier row may have left, so neither carries over
// to the blank entry.
void ChequeRegisterForm::ClearData() {
    RecordForm::ClearData();
    m_shownVersion.reset();
    setEditable(true);
    txtapprecord->setText(QStringLiteral("CHQ"));
    cboChqstatus->setCurrentIndex(0);
    txtDocdate->setDate(gd_defaultdate.isValid() ? gd_defaultdate : QDate::currentDate());
}

// Built from the key as loaded, so typing in the boxes cannot change which row is meant.
ChequeRowKey ChequeRegisterForm::shownKey() const { return registerRowKey(LoadedKeyValues()); }

// A new entry has no stored row, so it belongs to the register whatever key was loaded before.
bool ChequeRegisterForm::showsOtherModule() const { return !IsAddNew() && !shownKey().isRegisterEntry(); }

// Another module's row is shown read-only; a new entry, a copy too, takes typing again.
void ChequeRegisterForm::setEditable(bool editable) {
    QVector<QWidget*> fields{txtDocdate, txtPersonid->row(), txtbankid->row(), txtBankBranchID->row(), txtChqNo,
                             txtChqDate, cboChqstatus,       txtAmount,        txtDescription};
    if (issued()) fields << txtacc_id->row() << txtacc_type->row();
    for (QWidget* w : fields) w->setEnabled(editable);
}

// Runs for copies as well, which may come from another module's row: the module is set back to the
// register's own and the boxes are unlocked before a number is proposed.
void ChequeRegisterForm::AfterAddNew() {
    txtapprecord->setText(postings::module::Cheque);  // a copy too is the register's own entry
    setEditable(true);
    if (m_number->propose(conn()))
        txtDocdate->setFocus(Qt::OtherFocusReason);
    else
        txtDocno->setFocus(Qt::OtherFocusReason);
}

QWidget* ChequeRegisterForm::FirstField() const { return txtDocdate; }

void ChequeRegisterForm::MoveDb2FM(Recordset& rs) {
    RecordForm::MoveDb2FM(rs);
    m_number->showStored();
    const std::optional<ChequeRegisterEntry> e = ChequeRegisterStore(conn(), m_direction).loadRow(shownKey());
    // Belongs to the load that fills the boxes below; without a row it is emptied and the boxes
    // stay as the base class left them.
    m_shownVersion = e ? e->version : std::nullopt;
    if (!e) return;
    txtapprecord->setText(e->apprecord);
    txtDocno->setText(e->docno);
    txtDocdate->setDate(e->docdate);
    txtPersonid->box()->setText(e->personid);
    // The book must come before type, bank and branch, because its change handler may fill those
    // three. If the book names bank 01 and the row holds 02, the later line puts 02 back.
    if (txtacc_id) txtacc_id->box()->setText(e->bankBook);
    if (txtacc_type) txtacc_type->box()->setText(e->accType);
    txtbankid->box()->setText(e->bankid);
    txtBankBranchID->box()->setText(e->bankBranchid);
    txtChqNo->setText(e->chqno);
    txtChqDate->setDate(e->chqdate);
    cboChqstatus->setCurrentIndex(int(kStates.indexOf(e->chqstatus.trimmed())));  // unknown: none
    txtAmount->setValue(e->amount);
    txtDescription->setText(e->description);
    // Last, when the row is complete; on a row of the register's own it also unlocks boxes that
    // the row shown before had locked.
    setEditable(!showsOtherModule());
}

bool ChequeRegisterForm::AcceptRecord() {
    // The stored row's module counts, never what its box shows.
    if (showsOtherModule()) {
        MsgBox(otherModuleMessage(shownKey().apprecord, false), MsgStyle::Information, kAppTitle);
        return false;
    }
    // The number may be left to the series only for a new entry with automatic numbering.
    const std::optional<DocumentFault> f = checkChequeRegister(conn(), entry(), IsAddNew() && TakesOwnNumber());
    if (!f) return true;
    MsgBox(f->message, MsgStyle::Information, kAppTitle);
    return false;
}

bool ChequeRegisterForm::AcceptDelete() {
    if (!showsOtherModule()) return true;
    MsgBox(otherModuleMessage(shownKey().apprecord, true), MsgStyle::Information, kAppTitle);
    return false;
}

// Another module's row is never written here, whatever reached the save.
void ChequeRegisterForm::refuseOtherModule(const RecordWrite& write, bool deleting) {
    const ChequeRowKey stored = registerRowKey(write.oldKey);
    if (!write.isNew && !stored.isRegisterEntry())
        throw SaveRefused{otherModuleMessage(stored.apprecord, deleting), false};
}

// The store gets an empty old number for a new entry and the stored one for a change, which lets
// it tell the two apart even when the number box was edited.
QVariantList ChequeRegisterForm::writeDocument(RecordWrite& write) {
    refuseOtherModule(write, false);
    const TakenNumber taken =
        ChequeRegisterStore(write.conn, m_direction)
            .save(entry(), write.isNew ? QString() : registerRowKey(write.oldKey).docno, m_number->proposed());
    m_number->showTaken(write, taken);
    // Kept for cmdPrintCheque_Click(), which needs the number after the boxes have been cleared.
    m_saved = taken.number;
    return registerKeyValues(registerEntryKey(taken.number));
}

// A save that failed has taken no number for good, so the number box goes back to its state before
// the attempt.
void ChequeRegisterForm::AfterFailedSave() { m_number->restore(); }

// Deletes by the stored number and the version shown, after the same module test as the save.
void ChequeRegisterForm::removeDocument(RecordWrite& write) {
    refuseOtherModule(write, true);
    ChequeRegisterStore(write.conn, m_direction).remove(registerRowKey(write.oldKey).docno, m_shownVersion);
}
