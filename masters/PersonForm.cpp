/*
 * Edits customers or suppliers on one two-page form, the kind being fixed at construction. Kind
 * decides window name, table, wording, code kind and whether a sales price level exists. Most
 * boxes are bound to their columns and left to the RecordForm base; the combo boxes, the
 * head-office option, the branch number and the address wording are moved by hand in MoveDb2FM and
 * MoveFM2DB, each after the base's own move. Changes of page and option run through signals that
 * also move the focus, so several steps below depend on their order.
 */
#include "masters/PersonForm.h"

#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "forms/AddressWording.h"
#include "forms/FormColumns.h"
#include "forms/LookupBox.h"
#include "forms/NamedWidgets.h"
#include "forms/mLookup.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// The words that differ between the two kinds.
struct KindTexts {
    const char* window;
    const char* table;
    const char* heading;
    const char* person;  // "ลูกหนี้"
};

// Whatever is not Sales gets the supplier texts. The strings are literals, so the pointers stay
// valid after the struct is copied out.
KindTexts textsOf(Side kind) {
    if (kind == Side::Sales) return {"frm_Ar_Person", "tb_ar_person", "ข้อมูลลูกหนี้", "ลูกหนี้"};
    return {"frm_Ap_Person", "tb_ap_person", "ข้อมูลเจ้าหนี้", "เจ้าหนี้"};
}

}  // namespace

// Takes the name from the same table as Descriptor's formName, so the registered window name and
// the form's own name cannot drift apart.
QString PersonForm::windowName(Side kind) { return QString::fromUtf8(textsOf(kind).window); }

RecordFormDescriptor PersonForm::Descriptor(Side kind) {
    const KindTexts t = textsOf(kind);
    const QString person = QString::fromUtf8(t.person);
    RecordFormDescriptor d;
    d.formName = QString::fromUtf8(t.window);
    d.heading = QString::fromUtf8(t.heading);
    d.table = QString::fromUtf8(t.table);
    d.keyColumns = {QStringLiteral("id")};
    d.code = kind == Side::Sales ? CodeKind::Customer : CodeKind::Supplier;
    d.findKeyField = QStringLiteral("ID");
    // Columns without a Bind call in the constructor. Tax type, language, head-office flag and
    // branch number are read or written by name in the move methods, so a new hand-moved column
    // belongs here too.
    d.extraColumns = {QStringLiteral("tumbontype"), QStringLiteral("aumpertype"),   QStringLiteral("tax_status"),
                      QStringLiteral("thaieng"),    QStringLiteral("IsHeadOffice"), QStringLiteral("BranchID")};
    // The price level is listed for customers only, matching the combo box that only the sales
    // form creates.
    if (kind == Side::Sales) d.extraColumns << QStringLiteral("pricesale_level");
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัส") + person;
    d.duplicateKeyMessage = QStringLiteral("รหัส") + person + QStringLiteral(" %1 ซ้ำกับรหัส") + person +
                            QStringLiteral("ที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.inUseMessage =
        QStringLiteral("รหัส") + person + QStringLiteral("  %1\r\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    d.noInsertRightMessage = QStringLiteral("คุณไม่มีสิทธิ์ในการเพิ่มข้อมูล..");
    return d;
}

PersonForm::PersonForm(Side kind, QWidget* parent) : RecordForm(Descriptor(kind), parent), m_kind(kind) {
    const QString person = QString::fromUtf8(textsOf(kind).person);
    SSTab1 = new QTabWidget(Body());
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    AddRow(SSTab1, true);

    auto* Frame1 = new QWidget(SSTab1);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // The first page's rows in two columns, read one after the other: the person and the
    // street, then the district and the contacts.
    const auto [page0, page0Next] = addFormColumns(Frame1);
    SSTab1->addTab(Frame1, QStringLiteral("   หน้าที่ 1 (Ctrl+1)   "));
    auto* Frame2 = new QWidget(SSTab1);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* page1 = new QFormLayout(Frame2);
    SSTab1->addTab(Frame2, QStringLiteral("     หน้าที่ 2  (Ctrl+2)    "));

    // Adds the row and the binding together, so a box made this way needs no line of its own in
    // the move methods.
    auto field = [this](QFormLayout* page, const QString& caption, QLineEdit* box, const char* column) {
        page->addRow(caption, box);
        Bind(QLatin1String(column), box);
    };
    // A look-up result is an edit of the record.
    auto lookup = [this](QWidget* page, const char* box, const char* label, CodeKind code) {
        return new LookupBox(page, QLatin1String(box), QLatin1String(label), code, [this] { MarkChanged(); });
    };

    // ---- page 0 ----
    txtID = namedTextBox(Frame1, "txtID");
    field(page0, QStringLiteral("รหัส") + person, txtID, "id");
    auto* prefixBox = lookup(Frame1, "txtPrefixID", "lblPrefix", CodeKind::Prefix);
    txtPrefixID = prefixBox->box();
    lblPrefix = prefixBox->label();
    page0->addRow(QStringLiteral("คำนำหน้า"), prefixBox->row());
    Bind(QStringLiteral("prefixid"), txtPrefixID);
    txtName = namedTextBox(Frame1, "txtName");
    field(page0, QStringLiteral("ชื่อ") + person, txtName, "name");
    // Rows are appended in call order, so the address rows of the second column stand above
    // country and telephone. The returned wording object is needed by PrepareForm, both moves and
    // the Ctrl+T switch.
    m_wording = addAddressRows(*this, Frame1, page0, page0Next, *this);
    txtCountry = namedTextBox(Frame1, "txtCountry");
    field(page0Next, QStringLiteral("ประเทศ"), txtCountry, "country");
    txtTelephone = namedTextBox(Frame1, "txtTelephone");
    field(page0Next, QStringLiteral("โทรศัพท์"), txtTelephone, "telephone");
    txtFax = namedTextBox(Frame1, "txtFax");
    field(page0Next, QStringLiteral("โทรสาร"), txtFax, "fax");
    txtEmail = namedTextBox(Frame1, "txtEmail");
    field(page0Next, QStringLiteral("อีเมล์"), txtEmail, "email");
    txtcontactname = namedTextBox(Frame1, "txtcontactname");
    field(page0Next, QStringLiteral("ชื่อผู้ติดต่อ"), txtcontactname, "contactname");

    // ---- page 1 ----
    cbostatus_tax = new QComboBox(Frame2);
    cbostatus_tax->setObjectName(QStringLiteral("cbostatus_tax"));
    page1->addRow(QStringLiteral("ประเภทภาษี"), cbostatus_tax);
    txttax_no = namedTextBox(Frame2, "txttax_no");
    field(page1, QStringLiteral("เลขประจำตัวผู้เสียภาษี"), txttax_no, "tax_no");

    auto* fraOffice = new QWidget(Frame2);
    fraOffice->setObjectName(QStringLiteral("fraIsHeadOffice"));
    auto* office = new QHBoxLayout(fraOffice);
    office->setContentsMargins(0, 0, 0, 0);
    optHeadOffice = new QRadioButton(QStringLiteral("สำนักงานใหญ่"), fraOffice);
    optHeadOffice->setObjectName(QStringLiteral("optIsHeadOffice_0"));
    optBranch = new QRadioButton(QStringLiteral("สาขาที่"), fraOffice);
    optBranch->setObjectName(QStringLiteral("optIsHeadOffice_1"));
    auto* officeGroup = new QButtonGroup(fraOffice);
    officeGroup->addButton(optHeadOffice, 0);
    officeGroup->addButton(optBranch, 1);
    txtBranchID = namedTextBox(fraOffice, "txtBranchID");
    txtBranchID->setMaxLength(5);
    office->addWidget(optHeadOffice);
    office->addWidget(optBranch);
    office->addWidget(txtBranchID);
    office->addStretch();
    page1->addRow(QStringLiteral("สถานประกอบการ"), fraOffice);
    // Set before the signal is connected, so the handler does not run here and the branch box has
    // to be disabled by hand to match.
    optHeadOffice->setChecked(true);
    txtBranchID->setEnabled(false);
    // One connection covers both choices: the group is exclusive, so picking head office unchecks
    // this button and the handler gets false, while picking branch gives true.
    connect(optBranch, &QRadioButton::toggled, this, &PersonForm::optIsHeadOffice_Click);

    txtcredit_money = new TallyField(Frame2);
    txtcredit_money->setObjectName(QStringLiteral("txtcredit_money"));
    page1->addRow(QStringLiteral("วงเงินเครดิต"), txtcredit_money);
    Bind(QStringLiteral("credit_money"), txtcredit_money);
    txtcredit_term = new TallyField(Frame2);
    txtcredit_term->setObjectName(QStringLiteral("txtcredit_term"));
    txtcredit_term->setDecimalPlaces(0);
    auto* termRow = new QHBoxLayout;
    termRow->addWidget(txtcredit_term);
    termRow->addWidget(new QLabel(QStringLiteral("วัน"), Frame2));
    termRow->addStretch();
    page1->addRow(QStringLiteral("เครดิต"), termRow);
    Bind(QStringLiteral("credit_term"), txtcredit_term);

    auto* accountBox = lookup(Frame2, "txtacc_no", "lblacc_name", CodeKind::Account);
    txtacc_no = accountBox->box();
    lblacc_name = accountBox->label();
    page1->addRow(QStringLiteral("รหัสผังบัญชี"), accountBox->row());
    // Key presses arrive at the inner edit box, not at the look-up field around it, so the filter
    // goes there; eventFilter compares against the same inner box.
    txtacc_no->Text1()->installEventFilter(this);  // its F8 adds nothing
    Bind(QStringLiteral("acc_no"), txtacc_no);

    txtsend_address1 = namedTextBox(Frame2, "txtsend_address1");
    field(page1, QStringLiteral("สถานที่ส่งของ"), txtsend_address1, "send_address1");
    txtsend_address2 = namedTextBox(Frame2, "txtsend_address2");
    field(page1, QString(), txtsend_address2, "send_address2");
    txtsend_address3 = namedTextBox(Frame2, "txtsend_address3");
    field(page1, QString(), txtsend_address3, "send_address3");
    txtcomment = namedTextBox(Frame2, "txtcomment");
    field(page1, QStringLiteral("หมายเหตุ"), txtcomment, "comment");
    // Suppliers have no such combo box. Every later use tests the pointer first, and new code has
    // to do the same.
    if (kind == Side::Sales) {
        cboPricesale_level = new QComboBox(Frame2);
        cboPricesale_level->setObjectName(QStringLiteral("cboPricesale_level"));
        page1->addRow(QStringLiteral("ระดับราคาขาย"), cboPricesale_level);
    }

    // Boxes shorter than their columns.
    txtEmail->setMaxLength(50);
    txttax_no->setMaxLength(15);

    // Connected last on purpose of order: adding the first tab already makes it current, and
    // SSTab1_Click would then reach for txtID before it exists.
    connect(SSTab1, &QTabWidget::currentChanged, this, &PersonForm::SSTab1_Click);
}

// ---- opening ----------------------------------------------------------------------------------

void PersonForm::PrepareForm() {
    SSTab1->setCurrentIndex(0);
    // The design captions name both wordings; the switch turns them into the provincial one.
    m_wording->reset();
    cbostatus_tax->clear();
    // The position of an item is the digit stored in tax_status: 0 for unspecified, 1 for a
    // juristic person, 2 for a natural person. Reordering the items would change the meaning of
    // saved records. The list is cleared first so that a repeated call does not double it.
    cbostatus_tax->addItems(
        {QStringLiteral("-- ระบุประเภท --"), QStringLiteral("นิติบุคคล"), QStringLiteral("บุคคลธรรมดา")});
    cbostatus_tax->setCurrentIndex(0);
    if (cboPricesale_level) {
        cboPricesale_level->clear();
        // Here too the item position is the stored value, 0 for no level and 1 to 3 for the price
        // levels.
        cboPricesale_level->addItems({QStringLiteral("--ไม่ระบุ--"), QStringLiteral("ราคาขายระดับที่ 1"),
                                      QStringLiteral("ราคาขายระดับที่ 2"), QStringLiteral("ราคาขายระดับที่ 3")});
        cboPricesale_level->setCurrentIndex(0);
    }
}

// If the second page was showing, this change also fires SSTab1_Click, which puts the focus in the
// code box when that box is enabled.
void PersonForm::AfterAddNew() { SSTab1->setCurrentIndex(0); }

// ---- moves ----------------------------------------------------------------------------------

void PersonForm::MoveDb2FM(Recordset& rs) {
    RecordForm::MoveDb2FM(rs);
    m_wording->load(rs);
    // The stored digit is the item; anything else shows the first item.
    const QString type = textFromDb(rs.Value(QStringLiteral("tax_status"))).trimmed();
    // Only a single character is taken as a digit. "2" gives item 2; an empty text or "12" gives
    // 0; "x" gives -1 and "7" lies beyond the three items, so both fall back to 0 on the next
    // line.
    const int typeItem = type.size() == 1 ? type.at(0).digitValue() : 0;
    cbostatus_tax->setCurrentIndex(typeItem >= 0 && typeItem < cbostatus_tax->count() ? typeItem : 0);
    if (cboPricesale_level) {
        const qint64 level = toInteger(rs.Value(QStringLiteral("pricesale_level")));
        // Unlike the tax type, a level outside 0 to 3 is not turned into the first item: a stored
        // 4 leaves the box with nothing selected.
        cboPricesale_level->setCurrentIndex(level >= 0 && level < cboPricesale_level->count() ? int(level) : -1);
    }
    // The option first: its own handling empties the branch box of a head office.
    const bool headOffice = textFromDb(rs.Value(QStringLiteral("IsHeadOffice"))) == QLatin1String("Y");
    (headOffice ? optHeadOffice : optBranch)->setChecked(true);
    txtBranchID->setText(textFromDb(rs.Value(QStringLiteral("BranchID"))));
}

void PersonForm::MoveFM2DB(Recordset& rs) {
    // Has to come first: credit_term is bound as well, and the whole-day value set below must be
    // the one that remains.
    RecordForm::MoveFM2DB(rs);
    m_wording->store(rs);
    // A combo box without a selection reports -1, which is stored as "0", the unspecified type.
    // The value is written as text, the form in which MoveDb2FM reads it.
    rs.SetValue(QStringLiteral("tax_status"), QString::number(std::max(0, cbostatus_tax->currentIndex())));
    // Whole days.
    rs.SetValue(QStringLiteral("credit_term"), txtcredit_term->Value().toString(0).toLongLong());
    if (cboPricesale_level) rs.SetValue(QStringLiteral("pricesale_level"), cboPricesale_level->currentIndex());
    // Worked out from the province text at each save; MoveDb2FM does not read it back into a
    // control.
    rs.SetValue(QStringLiteral("thaieng"), uf_get_textlang(txtProvince->text().trimmed()));
    rs.SetValue(QStringLiteral("IsHeadOffice"), optHeadOffice->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    rs.SetValue(QStringLiteral("BranchID"), txtBranchID->text().trimmed());
}

// The captions are left as they are: a new person starts with the wording last shown.
void PersonForm::ClearData() {
    // The lines after this reset what has no binding: the combo boxes, the option, the branch
    // number and the two look-up labels, which would otherwise still name the previous person's
    // prefix and account.
    RecordForm::ClearData();
    cbostatus_tax->setCurrentIndex(0);
    if (cboPricesale_level) cboPricesale_level->setCurrentIndex(0);
    optHeadOffice->setChecked(true);
    // Needed although the option handler also empties this box: if head office was already
    // checked, the line above changes nothing and no signal comes.
    txtBranchID->clear();
    lblPrefix->clear();
    lblacc_name->clear();
}

// ---- save -----------------------------------------------------------------------------------

RecordChecks PersonForm::Checks() {
    // A prefix may be left empty; one that is given must exist.
    RecordCheck prefixKnown;
    prefixKnown.holds = [this] { return codeExists(CodeKind::Prefix, txtPrefixID->Text()); };
    // A function rather than a fixed text, because the message quotes the code in the box at the
    // moment the check fails, not when the list of checks was made.
    prefixKnown.messageText = [this] {
        return QStringLiteral("ไม่พบ คำนำหน้า [") + txtPrefixID->Text() + QLatin1Char(']');
    };
    prefixKnown.focus = txtPrefixID;
    return {prefixKnown};
}

// An account given must exist, detail or control; its box is on the second page.
bool PersonForm::AcceptRecord() {
    if (codeExists(CodeKind::Account, txtacc_no->Text())) return true;
    MsgBox(QStringLiteral("ไม่พบ รหัสผังบัญชี [") + txtacc_no->Text() + QLatin1Char(']'), MsgStyle::Information, kAppTitle);
    // The page must change before the focus is set. The change itself sends the focus to the tax
    // type through SSTab1_Click, and a box on a hidden page cannot take it; the next line then
    // moves it to the account box.
    SSTab1->setCurrentIndex(1);
    txtacc_no->setFocus(Qt::OtherFocusReason);
    return false;
}

// ---- entry aids -------------------------------------------------------------------------------

void PersonForm::us_toggle_tumbon_aumper() { m_wording->toggle(); }

// Keeps the branch box in step with the option: usable for a branch, empty and disabled for a head
// office. The box is enabled before it gets the focus, since a disabled widget refuses it.
void PersonForm::optIsHeadOffice_Click(bool branch) {
    if (branch) {
        txtBranchID->setEnabled(true);
        // While a record is being loaded the option changes by code, and the focus must not jump
        // to the branch box.
        if (!IsFilling()) txtBranchID->setFocus(Qt::OtherFocusReason);
    } else {
        txtBranchID->clear();
        txtBranchID->setEnabled(false);
    }
}

bool PersonForm::eventFilter(QObject* watched, QEvent* event) {
    // The account box takes F7 only: new accounts come from the chart itself.
    if (event->type() == QEvent::KeyPress && watched == txtacc_no->Text1() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F8) {
        // The base still sees the key, but its answer is dropped. Returning true ends the event,
        // so neither the edit box nor a filter installed on it earlier receives F8.
        RecordForm::eventFilter(watched, event);
        return true;
    }
    return RecordForm::eventFilter(watched, event);
}

void PersonForm::Form_KeyDown(int& keyCode, int shift) {
    // Enter in the last box of the first page goes on to the second page.
    if (keyCode == 13 && shift == 0 && QApplication::focusWidget() == txtcontactname) {
        // keyCode is a reference, so zeroing it marks Enter as used up for the caller. The early
        // return keeps the base from handling the same key as well.
        keyCode = 0;
        SSTab1->setCurrentIndex(1);
        cbostatus_tax->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The base goes first and may change keyCode; the shortcuts below compare whatever value it
    // leaves.
    RecordForm::Form_KeyDown(keyCode, shift);
    if (shift != 2) return;  // Ctrl alone
    if (keyCode == '1') {
        SSTab1->setCurrentIndex(0);
    } else if (keyCode == '2') {
        SSTab1->setCurrentIndex(1);
    } else if (keyCode == 'T') {
        QWidget* focus = QApplication::focusWidget();
        // The wording switches only while the focus is in the district or zone box; elsewhere
        // Ctrl+T does nothing here.
        if (focus == txtDistrict || focus == txtZone) us_toggle_tumbon_aumper();
    }
}

void PersonForm::SSTab1_Click(int page) {
    // The cast gives both branches one type, as a line edit and a combo box pointer have no common
    // one by themselves. A disabled target is passed over and the focus stays where it is.
    QWidget* target = page == 0 ? static_cast<QWidget*>(txtID) : cbostatus_tax;
    if (target->isEnabled()) target->setFocus(Qt::OtherFocusReason);
}
