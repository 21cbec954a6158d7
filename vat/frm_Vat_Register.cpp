/*
 * Edits one tax invoice row of the purchase or the sales register, as a RecordForm whose hooks are
 * filled in here. ClearData and AfterAddNew prepare a new row, MoveDb2FM loads a stored one,
 * AcceptRecord and AcceptDelete may refuse, and writeDocument and removeDocument pass the work to
 * VatRegisterStore. Checking and saving both read the widgets through invoiceOnForm. m_shown keeps
 * the row as it was loaded, and m_typed the amount the VAT arithmetic starts from. Setting a
 * widget fires its change signal, so handlers test IsFilling and m_calculating to tell the form's
 * own writes from the user's.
 */
#include "vat/frm_Vat_Register.h"

#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "db/Recordset.h"
#include "forms/DocumentForm.h"
#include "forms/LookupBox.h"
#include "forms/mPeriod.h"
#include "session/cUser.h"
#include "widgets/ChoiceLists.h"
#include "widgets/DateBox.h"
#include "widgets/TallyField.h"
#include "widgets/mFormUtil.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The three key columns identify a row, and writeDocument returns its values in this same order.
// The remaining columns go in as extras, with the key ones skipped so that none is named twice.
RecordFormDescriptor descriptorOf(Side side) {
    RecordFormDescriptor d = kindDescriptor(
        vatRegisterKind(side), {QStringLiteral("taxno"), QStringLiteral("personid"), QStringLiteral("statustax")});
    for (const QString& c : vatColumns())
        if (!d.keyColumns.contains(c)) d.extraColumns << c;
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก เลขที่ใบกำกับ");
    // Passing "%1" as the value leaves a place marker in the finished message instead of a fixed
    // number.
    d.duplicateKeyMessage = vatDuplicateMessage(QStringLiteral("%1"));
    return d;
}

// "03/2567": a filing period as the user reads it.
QString monthYearText(int month, int year) {
    return QStringLiteral("%1/%2").arg(month, 2, 10, QLatin1Char('0')).arg(gobjKeelwork().Year2Default(year));
}

}  // namespace

// The side is fixed for the life of the window. It decides the captions, the kind of person looked
// up, the year list and the source of the address.
frm_Vat_Register::frm_Vat_Register(Side side, QWidget* parent) : RecordForm(descriptorOf(side), parent), m_side(side) {
    const VatRegisterKind& k = vatRegisterKind(side);
    setObjectName(k.windowName);

    txtTaxno = AddTextField(QStringLiteral("เลขที่ใบกำกับ"), QStringLiteral("txtTaxno"), QStringLiteral("taxno"));
    txtTaxno->setMaxLength(15);
    txtTaxdate = new DateBox(Body());
    txtTaxdate->setObjectName(QStringLiteral("txtTaxdate"));
    AddField(QStringLiteral("วันที่ใบกำกับ"), txtTaxdate);
    txtPersonid = AddLookupField(k.personCaption, QStringLiteral("txtPersonid"), QStringLiteral("lblPersonname"),
                                 k.person, QStringLiteral("personid"));
    txtPersonid->setTitled(true);
    txtAddress = new QPlainTextEdit(Body());
    txtAddress->setObjectName(QStringLiteral("txtAddress"));
    txtAddress->setReadOnly(true);
    txtAddress->setFixedHeight(txtAddress->fontMetrics().height() * 3 + 10);
    txtAddress->setMinimumWidth(400);
    txtAddress->setStyleSheet(QStringLiteral("background: #e8e8e8"));
    // The address is filled by showAddress and never saved, so its changes must not count as edits
    // of the record.
    IgnoreChanges(txtAddress);
    AddField(k.addressCaption, txtAddress);
    txtdocno_ref = new QLineEdit(Body());
    txtdocno_ref->setObjectName(QStringLiteral("txtdocno_ref"));
    txtdocno_ref->setMaxLength(15);
    AddField(QStringLiteral("เลขที่เอกสาร"), txtdocno_ref);
    cboeffact_tax = new QComboBox(Body());
    cboeffact_tax->setObjectName(QStringLiteral("cboeffact_tax"));
    // The order carries meaning: invoiceOnForm and MoveDb2FM take index 0 as "+" and index 1 as
    // "-".
    cboeffact_tax->addItems({QStringLiteral("(+) ภาษีเพิ่ม"), QStringLiteral("(-)  ภาษีลด")});
    AddField(QStringLiteral("สถานะ"), cboeffact_tax);
    txtapprecord = new QLineEdit(Body());
    txtapprecord->setObjectName(QStringLiteral("txtapprecord"));
    // Set by code alone, from kVatSource or from the stored row; AcceptDelete decides by it.
    txtapprecord->setEnabled(false);
    txtapprecord->setMaxLength(20);
    AddField(QStringLiteral("ระบบที่บันทึก"), txtapprecord);
    txtDescription = new QLineEdit(Body());
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setMaxLength(200);
    txtDescription->setMinimumWidth(400);
    AddField(QStringLiteral("อธิบาย"), txtDescription);

    cboTaxmonth = new QComboBox(Body());
    cboTaxmonth->setObjectName(QStringLiteral("cboTaxmonth"));
    cboTaxYear = new QComboBox(Body());
    cboTaxYear->setObjectName(QStringLiteral("cboTaxYear"));
    cboTaxYear->setEditable(true);
    auto* period = new QWidget(Body());
    auto* periodRow = new QHBoxLayout(period);
    periodRow->setContentsMargins(0, 0, 0, 0);
    periodRow->addWidget(cboTaxmonth);
    periodRow->addWidget(cboTaxYear);
    periodRow->addStretch();
    AddField(QStringLiteral("กระทบภาษี"), period);

    cboProductType = new QComboBox(Body());
    cboProductType->setObjectName(QStringLiteral("cboProductType"));
    us_fill_producttype(cboProductType);
    AddField(QStringLiteral("ประเภท"), cboProductType);
    cboVatType = new QComboBox(Body());
    cboVatType->setObjectName(QStringLiteral("cboVatType"));
    us_fill_vattype(cboVatType);
    AddField(QStringLiteral("ประเภทภาษี"), cboVatType);

    auto number = [this](const char* name) {
        auto* box = new TallyField(Body());
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    txtAmount = number("txtAmount");
    AddField(QStringLiteral("จำนวนเงิน"), txtAmount);
    txtvatrate = number("txtvatrate");
    txtvatrate->setDecimalPlaces(0);
    txtvatrate->setMaximumWidth(60);
    txtVat = number("txtVat");
    auto* vatBox = new QWidget(Body());
    auto* vatRow = new QHBoxLayout(vatBox);
    vatRow->setContentsMargins(0, 0, 0, 0);
    vatRow->addWidget(txtvatrate);
    vatRow->addWidget(txtVat);
    vatRow->addStretch();
    AddField(QStringLiteral("ภาษีมูลค่าเพิ่ม (%)"), vatBox);
    txtTotalAmount = number("txtTotalAmount");
    // Disabled because the total always follows from the amount and the VAT.
    txtTotalAmount->setEnabled(false);
    QFont bold = txtTotalAmount->font();
    bold.setBold(true);
    txtTotalAmount->setFont(bold);
    AddField(QStringLiteral("ยอดรวมทั้งสิ้น"), txtTotalAmount);

    // Remembers what the user typed. When us_calc_vat writes its own result into the box,
    // m_calculating is above zero and m_typed stays as it was.
    connect(txtAmount, &TallyField::Change, this, [this] {
        if (!m_calculating && !IsFilling()) m_typed = txtAmount->Value();
    });
    // Waits until the box is left, since us_calc_vat rewrites the amount and would disturb the
    // digits being typed. The IsChanged test keeps a walk through an unedited row from
    // recalculating its stored figures.
    connect(txtAmount, &QLineEdit::editingFinished, this, [this] {
        if (IsChanged()) us_calc_vat();
    });
    connect(txtvatrate, &TallyField::Change, this, [this] {
        if (!IsFilling()) us_calc_vat();
    });
    connect(cboVatType, &QComboBox::currentIndexChanged, this, [this] {
        if (!IsFilling()) us_calc_vat();
    });
    // VAT corrected by hand is kept, and the total alone follows: amount 1000 with VAT 70.01 gives
    // 1070.01.
    connect(txtVat, &TallyField::Change, this, [this] {
        if (m_calculating || IsFilling()) return;
        ++m_calculating;
        txtTotalAmount->setValue(txtVat->Value() + txtAmount->Value());
        --m_calculating;
    });
    connect(txtTaxdate, &DateBox::Change, this, [this] {
        if (!IsFilling()) followDate();
    });
    connect(txtPersonid->box(), &Inkfield::Change, this, [this] { showAddress(); });
}

void frm_Vat_Register::PrepareForm() { us_fill_month(cboTaxmonth, true); }

// The arithmetic always starts from the amount as typed (a stored row: from its figures),
// so a second run in mode 1 takes the VAT out once. A negative rate computes nothing;
// the save refuses it.
void frm_Vat_Register::us_calc_vat() {
    // With 107 typed at 7% in mode 1, the boxes show 100 and 7 while m_typed stays 107. Starting
    // from the box instead, a second run would turn 100 into 93.46.
    VatAmounts a;
    try {
        a = vatAmounts(m_typed, txtvatrate->Value(), cboVatType->currentIndex());
    } catch (const SvError&) {
        return;
    }
    // Silences the Change handlers of the amount and VAT boxes while the three results go in;
    // otherwise m_typed would take the computed amount.
    ++m_calculating;
    txtAmount->setValue(a.amount);
    txtVat->setValue(a.vat);
    txtTotalAmount->setValue(a.total);
    --m_calculating;
}

// Only a new row takes its filing period from the date: a stored row's return may be filed.
void frm_Vat_Register::followDate() {
    if (!IsAddNew() || txtTaxdate->IsEmpty() || !txtTaxdate->IsValid()) return;
    const QDate d = txtTaxdate->Date();
    if (!d.isValid() || d == cKeelwork::EmptyDate()) return;
    // The list counts from 0, so a date in March selects index 2.
    cboTaxmonth->setCurrentIndex(d.month() - 1);
    setYearText(d.year());
}

// Takes the Christian year and shows it in the user's calendar. It sets the edit text, not an
// index, so a year missing from the list can still be shown; zero or less empties the box.
void frm_Vat_Register::setYearText(int christianYear) {
    cboTaxYear->setEditText(christianYear > 0 ? QString::number(gobjKeelwork().Year2Default(christianYear))
                                              : QString());
}

// Runs on each change of the person box, even while a row is loading. A failed lookup just blanks
// the address, as nothing that is saved depends on it.
void frm_Vat_Register::showAddress() {
    try {
        txtAddress->setPlainText(vatPersonAddress(conn(), m_side, txtPersonid->box()->Text()));
    } catch (const std::exception&) {
        txtAddress->clear();
    }
}

// The base clears first, then the defaults from the settings go in.
void frm_Vat_Register::ClearData() {
    RecordForm::ClearData();
    const cKeelwork& settings = gobjKeelwork();
    // A setting outside the list is pulled to its nearest end: with three entries, 5 selects index
    // 2.
    cboProductType->setCurrentIndex(qBound(0, int(settings.producttype()), cboProductType->count() - 1));
    cboVatType->setCurrentIndex(qBound(0, int(settings.vattype()), cboVatType->count() - 1));
    cboeffact_tax->setCurrentIndex(0);
    txtvatrate->setValue(settings.vatrate());
    txtAmount->setValue(Decimal());
    txtVat->setValue(Decimal());
    txtTotalAmount->setValue(Decimal());
    txtAddress->clear();
    m_typed = Decimal();
    // From here until MoveDb2FM runs, no stored row is behind the form.
    m_shown.reset();
    cboTaxYear->clear();
    if (m_side == Side::Sales)
        us_fill_taxyear_sale(cboTaxYear);
    else
        us_fill_taxyear_pur(cboTaxYear);
    txtTaxdate->setDate(gd_defaultdate);
    // Set outright, because followDate does nothing while the form is filling or when the row is
    // not new. It comes after the year list is refilled, so the filling cannot overwrite the
    // default year.
    if (gd_defaultdate.isValid()) {
        cboTaxmonth->setCurrentIndex(gd_defaultdate.month() - 1);
        setYearText(gd_defaultdate.year());
    }
}

// A new row is marked with kVatSource, the one source AcceptDelete lets this form delete.
void frm_Vat_Register::AfterAddNew() {
    m_shown.reset();
    txtapprecord->setText(kVatSource);
    // A result outside 1 to 12 leaves the month as it stands.
    const int month = uf_gettaxmonth_Err(txtTaxdate->Text());
    if (month >= 1 && month <= 12) cboTaxmonth->setCurrentIndex(month - 1);
    // On an unedited form the starting amount is worked out from the figures shown; after an edit,
    // the Change handler has already kept m_typed up to date.
    if (!IsChanged()) m_typed = typedAmountOf(invoiceOnForm());
}

// The reverse of MoveDb2FM: index rules and empty values must agree between the two, or a row
// would change merely by being loaded and saved.
VatInvoice frm_Vat_Register::invoiceOnForm() const {
    VatInvoice v;
    v.side = m_side;
    v.apprecord = txtapprecord->text().trimmed();
    v.taxno = txtTaxno->text();
    const QDate d = txtTaxdate->Date();
    v.taxdate = (txtTaxdate->IsEmpty() || d == cKeelwork::EmptyDate()) ? QDate() : d;
    v.docnoRef = txtdocno_ref->text();
    v.effect = cboeffact_tax->currentIndex() == 0 ? QStringLiteral("+") : QStringLiteral("-");
    v.personid = txtPersonid->box()->Text();
    v.description = txtDescription->text();
    // A list with nothing selected has index -1, which is stored as 0.
    v.productType = qMax(0, cboProductType->currentIndex());
    v.vatType = qMax(0, cboVatType->currentIndex());
    // No selection gives month 0, the counterpart of the -1 that MoveDb2FM selects for a month out
    // of range.
    v.taxMonth = cboTaxmonth->currentIndex() + 1;
    v.taxYear = gobjKeelwork().Year2Eng(cboTaxYear->currentText());
    v.vatRate = txtvatrate->Value();
    v.amount = txtAmount->Value();
    v.vat = txtVat->Value();
    v.total = txtTotalAmount->Value();
    v.emprec = gobjUser ? gobjUser->EmpID() : QString();
    return v;
}

// Turns the field name in a fault into its widget. An unknown name leaves the focus where it is.
void frm_Vat_Register::focusField(const QString& field) {
    QWidget* w = field == QStringLiteral("taxno")      ? static_cast<QWidget*>(txtTaxno)
                 : field == QStringLiteral("personid") ? static_cast<QWidget*>(txtPersonid->box())
                 : field == QStringLiteral("taxyear")  ? static_cast<QWidget*>(cboTaxYear)
                 : field == QStringLiteral("taxdate")  ? static_cast<QWidget*>(txtTaxdate)
                 : field == QStringLiteral("vatrate")  ? static_cast<QWidget*>(txtvatrate)
                 : field == QStringLiteral("amount")   ? static_cast<QWidget*>(txtAmount)
                                                       : nullptr;
    if (w) w->setFocus(Qt::OtherFocusReason);
}

bool frm_Vat_Register::AcceptRecord() {
    const VatInvoice v = invoiceOnForm();
    VatCheckContext context;
    // The key comes from the row as loaded, not from the boxes, which may already hold an edited
    // number or person. A new row passes none.
    if (m_shown && !IsAddNew()) context.stored = m_shown->key();
    context.shownSource = txtapprecord->text();
    context.dateText = txtTaxdate->IsEmpty() ? QString() : txtTaxdate->Text();
    // Shows one fault at a time and returns to its field. A warning stops the save just as a fault
    // does; the icon is the difference.
    if (const std::optional<DocumentFault> f = firstVatFault(conn(), v, context)) {
        MsgBox(f->message, f->warning ? MsgStyle::Exclamation : MsgStyle::Information, kAppTitle);
        focusField(f->field);
        return false;
    }
    // A stored row moved to another return is said once, naming both periods.
    if (m_shown && !IsAddNew() && (m_shown->taxMonth != v.taxMonth || m_shown->taxYear != v.taxYear)) {
        const QString question =
            QStringLiteral("รายการนี้จะย้ายจากเดือนนำส่ง %1 ไปเป็นเดือนนำส่ง %2\r\nต้องการบันทึกใช่หรือไม่?")
                .arg(monthYearText(m_shown->taxMonth, m_shown->taxYear), monthYearText(v.taxMonth, v.taxYear));
        if (MsgBox(question, MsgStyle::YesNo + MsgStyle::Question, kAppTitle) != MsgAnswer::Yes) return false;
    }
    return true;
}

void frm_Vat_Register::MoveDb2FM(Recordset& rs) {
    RecordForm::MoveDb2FM(rs);
    const VatInvoice v = vatInvoiceFromFields([&rs](const QString& name) { return rs.Fields(name).Value(); });
    // Kept as loaded while the boxes are edited; the period comparison, the save and the delete
    // all refer back to it.
    m_shown = v;
    txtapprecord->setText(v.apprecord);
    if (v.taxdate.isValid())
        txtTaxdate->setDate(v.taxdate);
    else
        txtTaxdate->setText(DateBox::EmptyText());
    txtdocno_ref->setText(v.docnoRef);
    // Any effect other than "+" is shown as a reduction.
    cboeffact_tax->setCurrentIndex(v.effect == QStringLiteral("+") ? 0 : 1);
    txtDescription->setText(v.description);
    cboProductType->setCurrentIndex(qBound(0, v.productType, cboProductType->count() - 1));
    cboVatType->setCurrentIndex(qBound(0, v.vatType, cboVatType->count() - 1));
    // A stored month outside 1 to 12 selects nothing, so it is not shown as some real month.
    cboTaxmonth->setCurrentIndex(v.taxMonth >= 1 && v.taxMonth <= 12 ? v.taxMonth - 1 : -1);
    setYearText(v.taxYear);
    txtvatrate->setValue(v.vatRate);
    txtAmount->setValue(v.amount);
    txtVat->setValue(v.vat);
    txtTotalAmount->setValue(v.total);
    // The Change handler skips m_typed while the form is filling, so it is set here. The next
    // calculation then starts from the amount as typed, not from one with the VAT already taken
    // out.
    m_typed = typedAmountOf(v);
}

QVariantList frm_Vat_Register::writeDocument(RecordWrite& write) {
    // For a stored row the loaded version goes along, so the store knows which row is meant even
    // if its key fields were edited. A new row passes nothing.
    const VatKey key = VatRegisterStore(write.conn).save(invoiceOnForm(), write.isNew ? std::nullopt : m_shown);
    return {key.taxno, key.personid, key.statustax};
}

// Rows from any other source are refused with a message built from that source.
bool frm_Vat_Register::AcceptDelete() {
    if (txtapprecord->text().trimmed() != kVatSource) {
        MsgBox(vatOwnerDeleteMessage(txtapprecord->text()), MsgStyle::Information, kAppTitle);
        return false;
    }
    return true;
}

void frm_Vat_Register::removeDocument(RecordWrite& write) {
    // Without a loaded row there is nothing to delete. The delete uses m_shown, so unsaved edits
    // to the number or person cannot point it at a different row.
    if (!m_shown) return;
    VatRegisterStore(write.conn).remove(*m_shown);
}
