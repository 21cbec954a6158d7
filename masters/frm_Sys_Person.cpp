#include "masters/frm_Sys_Person.h"

#include "control/Inkfield.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "forms/AddressWording.h"
#include "forms/FormColumns.h"
#include "forms/LookupBox.h"
#include "forms/NamedWidgets.h"
#include "forms/mLookup.h"
#include "schema/MenuIds.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

RecordFormDescriptor frm_Sys_Person::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Sys_Person");
    d.heading = QStringLiteral("ข้อมูลพนักงาน");
    d.table = QStringLiteral("tb_sys_person");
    d.keyColumns = {QStringLiteral("id")};
    d.code = CodeKind::CompanyPerson;
    d.findKeyField = QStringLiteral("ID");
    d.extraColumns = {QStringLiteral("tumbontype"), QStringLiteral("aumpertype"), QStringLiteral("flagperson"),
                      QStringLiteral("thaieng")};
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัส");
    d.duplicateKeyMessage = QStringLiteral("รหัส %1\nซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.inUseMessage = QStringLiteral("รหัสพนักงาน %1\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    return d;
}

frm_Sys_Person::frm_Sys_Person(QWidget* parent) : RecordForm(Descriptor(), parent) {
    SSTab1 = new QTabWidget(Body());
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    AddRow(SSTab1);

    auto* Frame1 = new QWidget(SSTab1);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // The first page's rows in two columns, read one after the other: the person and the
    // street, then the district and the contacts.
    const auto [page0, page0Next] = addFormColumns(Frame1);
    SSTab1->addTab(Frame1, QStringLiteral("     หน้าที่ 1 (Ctrl+1)   "));
    auto* Frame2 = new QWidget(SSTab1);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* page1 = new QFormLayout(Frame2);
    SSTab1->addTab(Frame2, QStringLiteral("     หน้าที่ 2 (Ctrl+2)   "));

    auto field = [this](QFormLayout* page, const QString& caption, QLineEdit* box, const char* column) {
        page->addRow(caption, box);
        Bind(QLatin1String(column), box);
    };

    txtID = namedTextBox(Frame1, "txtID");
    field(page0, QStringLiteral("รหัส"), txtID, "id");

    auto* prefixBox =
        new LookupBox(Frame1, QStringLiteral("txtPrefixID"), QStringLiteral("lblPrefix"), CodeKind::Prefix,
                      [this] { MarkChanged(); });  // a look-up result is an edit of the record
    txtPrefixID = prefixBox->box();
    lblPrefix = prefixBox->label();
    page0->addRow(QStringLiteral("คำนำหน้า"), prefixBox->row());
    Bind(QStringLiteral("prefixid"), txtPrefixID);

    txtName = namedTextBox(Frame1, "txtName");
    field(page0, QStringLiteral("ชื่อ - นามสกุล"), txtName, "name");
    m_wording = addAddressRows(*this, Frame1, page0, page0Next, *this);
    txtTelephone = namedTextBox(Frame1, "txtTelephone");
    field(page0Next, QStringLiteral("โทรศัพท์"), txtTelephone, "telephone");
    txtFax = namedTextBox(Frame1, "txtFax");
    field(page0Next, QStringLiteral("โทรสาร"), txtFax, "fax");
    txtCountry = namedTextBox(Frame1, "txtCountry");
    field(page0Next, QStringLiteral("ประเทศ"), txtCountry, "country");
    txtEmail = namedTextBox(Frame1, "txtEmail");
    field(page0Next, QStringLiteral("E-Mail"), txtEmail, "email");

    txttax_no = namedTextBox(Frame2, "txttax_no");
    field(page1, QStringLiteral("เลขประจำตัวผู้เสียภาษี"), txttax_no, "tax_no");
    txtsocial_no = namedTextBox(Frame2, "txtsocial_no");
    field(page1, QStringLiteral("เลขที่ประกันสังคม"), txtsocial_no, "social_no");
    txtcard_no = namedTextBox(Frame2, "txtcard_no");
    field(page1, QStringLiteral("เลขบัตรประชาชน"), txtcard_no, "card_no");
    cboFlagperson = new QComboBox(Frame2);
    cboFlagperson->setObjectName(QStringLiteral("cboFlagperson"));
    cboFlagperson->addItems({QStringLiteral("พนักงานทั่วไป"), QStringLiteral("พนักงานขาย")});
    page1->addRow(QStringLiteral("ประเภทพนักงาน"), cboFlagperson);
    txtcomrate = new TallyField(Frame2);
    txtcomrate->setObjectName(QStringLiteral("txtcomrate"));
    page1->addRow(QStringLiteral("อัตราค่าคอมฯ(%)"), txtcomrate);
    Bind(QStringLiteral("comrate"), txtcomrate);

    // Boxes shorter than their columns.
    txtEmail->setMaxLength(50);
    for (QLineEdit* box : {txttax_no, txtcard_no, txtsocial_no}) box->setMaxLength(15);

    connect(SSTab1, &QTabWidget::currentChanged, this, &frm_Sys_Person::SSTab1_Click);
}

// ---- opening ----------------------------------------------------------------------------------

void frm_Sys_Person::PrepareForm() {
    SSTab1->setCurrentIndex(0);
    // The design captions name both wordings; the switch turns them into the provincial one.
    m_wording->reset();
}

void frm_Sys_Person::AfterAddNew() {
    SSTab1->setCurrentIndex(0);
    if (txtID->isEnabled()) txtID->setFocus(Qt::OtherFocusReason);
}

// ---- moves ----------------------------------------------------------------------------------

void frm_Sys_Person::MoveDb2FM(Recordset& rs) {
    RecordForm::MoveDb2FM(rs);
    m_wording->load(rs);
    // Only an exact "S" is a salesperson.
    cboFlagperson->setCurrentIndex(textFromDb(rs.Value(QStringLiteral("flagperson"))) == QLatin1String("S") ? 1 : 0);
}

void frm_Sys_Person::MoveFM2DB(Recordset& rs) {
    RecordForm::MoveFM2DB(rs);
    m_wording->store(rs);
    rs.SetValue(QStringLiteral("flagperson"),
                cboFlagperson->currentIndex() == 0 ? QStringLiteral("G") : QStringLiteral("S"));
    rs.SetValue(QStringLiteral("thaieng"), uf_get_textlang(txtName->text().trimmed()));
}

// The captions are left as they are: a new person starts with the wording last shown.
void frm_Sys_Person::ClearData() {
    RecordForm::ClearData();
    cboFlagperson->setCurrentIndex(0);
    lblPrefix->clear();
}

// ---- save -----------------------------------------------------------------------------------

RecordChecks frm_Sys_Person::Checks() {
    // A prefix may be left empty; one that is given must exist.
    RecordCheck prefixKnown;
    prefixKnown.holds = [this] { return codeExists(CodeKind::Prefix, txtPrefixID->Text()); };
    prefixKnown.messageText = [this] {
        return QStringLiteral("ไม่พบ คำนำหน้า [") + txtPrefixID->Text() + QLatin1Char(']');
    };
    prefixKnown.focus = txtPrefixID;
    return {prefixKnown};
}

// ---- the address captions ---------------------------------------------------------------------

void frm_Sys_Person::us_toggle_tumbon_aumper() { m_wording->toggle(); }

// ---- keys and pages -----------------------------------------------------------------------------

void frm_Sys_Person::Form_KeyDown(int& keyCode, int shift) {
    RecordForm::Form_KeyDown(keyCode, shift);
    if (shift != 2) return;  // Ctrl alone
    if (keyCode == '1') {
        SSTab1->setCurrentIndex(0);
    } else if (keyCode == '2') {
        SSTab1->setCurrentIndex(1);
    } else if (keyCode == 'T') {
        QWidget* focus = QApplication::focusWidget();
        if (focus == txtDistrict || focus == txtZone) us_toggle_tumbon_aumper();
    }
}

void frm_Sys_Person::SSTab1_Click(int page) {
    QWidget* target = page == 0 ? static_cast<QWidget*>(txtID) : txttax_no;
    if (target->isEnabled()) target->setFocus(Qt::OtherFocusReason);
}
