/*
 * Shows and saves the single company row in one window, together with the module options and print
 * forms that stand in rows of their own. PrepareForm fills the choice lists, MoveDb2FM copies the
 * row into m_rsConstant, and Move_DB2FM spreads it over the controls. On saving, AcceptRecord
 * checks the input, moveDetails2DB runs five writers in turn, and AfterSave brings the running
 * program's shared values into line. m_optionsShown records that the options have been read, so
 * that AfterAddNew loads them just once when there is no company row.
 */
#include "masters/frm_Sys_Constant.h"

#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/UserSettings.h"
#include "core/cKeelwork.h"
#include "core/mForm.h"
#include "core/mGlSystem.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "db/clsDatabase.h"
#include "forms/FieldBinding.h"
#include "forms/FormColumns.h"
#include "forms/Shell.h"
#include "schema/MenuIds.h"
#include "session/cUser.h"
#include "settings/CompanySettings.h"
#include "widgets/CaptionLabel.h"
#include "widgets/ChoiceLists.h"
#include "widgets/TallyField.h"
#include "widgets/mFormUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The company row's columns that the window shows and writes, in write order.
const char* const kConstantColumns[] = {"commerceid", "tax_no",       "companyname",  "companyname_eng", "address_eng",
                                        "address",    "telephone",    "fax",          "website",         "email",
                                        "yearlang",   "product_type", "vattype",      "vat_rate",        "psd_rate",
                                        "showdec",    "boundsystem",  "isheadoffice", "branchid",        "gl_realtime"};

const QString kSettingSection = QStringLiteral("Setting");
// This choice is kept with the program's settings and not in the company row; Move_DB2FM reads it
// and AfterSave writes it under this same section and key.
const QString kSelectFormKey = QStringLiteral("HaveSelectFormType");

// A step of the load: any failure leaves the control as it was.
template <typename Fn>
void pass(Fn&& fn) {
    // Each value gets its own step, so one bad column does not stop the others: a product_type
    // beyond the list throws in setListIndex and leaves that list alone, and vattype is still
    // loaded after it.
    try {
        fn();
    } catch (...) {}
}

// Empty text rather than a null one, so that a blank box is stored as '' and not NULL.
QString boxText(const QLineEdit* box) {
    const QString t = box->text().trimmed();
    return t.isEmpty() ? QStringLiteral("") : t;
}

// Chooses a list item; an item that does not exist is a failure and leaves the list.
void setListIndex(QComboBox* list, qint64 index) {
    // Tested here because the list itself would not complain about a position it does not have; it
    // would just end up with no selection.
    if (index < 0 || index >= list->count()) throw SvError(380, QStringLiteral("Invalid property value"));
    list->setCurrentIndex(static_cast<int>(index));
}

int flag(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // A limit of 0 leaves the box at its default length, which the mirrored contact boxes of the
    // English tab use.
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

// A code box as wide as its column in the company row, keeping the window's own limit.
QLineEdit* codeBox(QWidget* parent, const char* name, const char* column, int maxLength) {
    QLineEdit* e = lineEdit(parent, name, maxLength);
    fitToColumn(e, QStringLiteral("tb_sys_constant"), QString::fromLatin1(column));
    // Set after fitToColumn so that the window's own limit wins over whatever limit that call may
    // have set.
    e->setMaxLength(maxLength);
    return e;
}

// Two short boxes on one row of a page, the second with its caption before it: the company
// pages keep four rows.
QHBoxLayout* pairRow(QWidget* page, QWidget* first, const QString& caption, QWidget* second) {
    auto* row = new QHBoxLayout;
    row->addWidget(first, 1);
    auto* label = new QLabel(caption, page);
    label->setBuddy(second);
    row->addWidget(label);
    row->addWidget(second, 1);
    return row;
}

QString padded(const QString& caption) { return QStringLiteral("  ") + caption + QStringLiteral("  "); }

}  // namespace

RecordFormDescriptor frm_Sys_Constant::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Sys_Constant");
    d.heading = QStringLiteral("ข้อมูลค่าคงที่ระบบ");
    d.table = QStringLiteral("tb_sys_constant");
    // The names come from the list that MoveDb2FM and readConstant also read. A new column goes
    // there and also into both lists of Move_FM2DB, which are written out separately.
    for (const char* c : kConstantColumns) d.extraColumns << QString::fromLatin1(c);
    d.singleRow = true;
    d.closesAfterSave = true;
    return d;
}

frm_Sys_Constant::frm_Sys_Constant(QWidget* parent) : RecordForm(Descriptor(), parent) {
    buildUi();
    // The maintenance panel beside the company's values is no part of the record.
    IgnoreChanges(cboItem);
    // A typed number is never rounded to the box's places unseen: the save refuses it.
    for (TallyField* box : {txtvat_rate, txtpsd_rate, txtshowdec})
        connect(box, &QLineEdit::textEdited, this, [this, box](const QString& text) {
            // textEdited reports typing but not setValue, so a loaded value never sets the mark;
            // Move_DB2FM and ClearData empty the map instead.
            const std::optional<Decimal> typed = Decimal::parse(text.trimmed());
            // In a box with two places 7.125 differs from its rounded value and is marked, while
            // 7.50 is not. Text that does not parse as a number is not marked either. Every edit
            // sets the mark anew, so correcting the number removes it.
            m_roundedTyping[box] = typed && typed->rounded(box->DecimalPlaces()) != *typed;
        });
}

frm_Sys_Constant::~frm_Sys_Constant() = default;

// ---- layout ------------------------------------------------------------------------------

void frm_Sys_Constant::buildUi() {
    // Company tabs.
    SSTab2 = new QTabWidget(this);
    SSTab2->setObjectName(QStringLiteral("SSTab2"));
    {
        // Created without a parent; addTab then gives the page to the tab widget.
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        txtCompanyName = lineEdit(page, "txtCompanyName", 150);
        txtAddress = lineEdit(page, "txtAddress", 200);
        txtTelephone = lineEdit(page, "txtTelephone", 100);
        txtFax = lineEdit(page, "txtFax", 100);
        txtWebsite = lineEdit(page, "txtWebsite", 200);
        txtemail = lineEdit(page, "txtemail", 200);
        form->addRow(QStringLiteral("ชื่อกิจการ"), txtCompanyName);
        form->addRow(QStringLiteral("ที่อยู่"), txtAddress);
        form->addRow(QStringLiteral("โทรศัพท์"), pairRow(page, txtTelephone, QStringLiteral("โทรสาร"), txtFax));
        form->addRow(QStringLiteral("เว็ปไซต์"), pairRow(page, txtWebsite, QStringLiteral("อีเมล์"), txtemail));
        SSTab2->addTab(page, padded(QStringLiteral("ชื่อกิจการ")));
    }
    {
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        txtCompanyName_Eng = lineEdit(page, "txtCompanyName_Eng", 150);
        txtAddress_Eng = lineEdit(page, "txtAddress_Eng", 200);
        txtTelephone_Eng = lineEdit(page, "txtTelephone_Eng", 0);
        txtFax_Eng = lineEdit(page, "txtFax_Eng", 0);
        txtWebsite_Eng = lineEdit(page, "txtWebsite_Eng", 0);
        txtEmail_Eng = lineEdit(page, "txtEmail_Eng", 0);
        // These four boxes only repeat the Thai tab's contact data and have no column of their own
        // in Move_FM2DB, so typing into them is barred.
        for (QLineEdit* copy : {txtTelephone_Eng, txtFax_Eng, txtWebsite_Eng, txtEmail_Eng}) {
            copy->setReadOnly(true);
            copy->setEnabled(false);
        }
        form->addRow(QStringLiteral("Company name"), txtCompanyName_Eng);
        form->addRow(QStringLiteral("Address"), txtAddress_Eng);
        form->addRow(QStringLiteral("Telephone"), pairRow(page, txtTelephone_Eng, QStringLiteral("Fax"), txtFax_Eng));
        form->addRow(QStringLiteral("Web site"), pairRow(page, txtWebsite_Eng, QStringLiteral("E-mail"), txtEmail_Eng));
        SSTab2->addTab(page, padded(QStringLiteral("ชื่อกิจการ (Eng)")));
    }
    {
        auto* page = new QWidget;
        auto* box = new QVBoxLayout(page);
        auto* office = new QGroupBox(QStringLiteral("สถานประกอบการ"), page);
        auto* row = new QHBoxLayout(office);
        // Index 0 is the head office and index 1 a branch. The two exclude each other because they
        // share one parent, and the same index is what optIsHeadOffice_Click receives.
        optIsHeadOffice[0] = new QRadioButton(QStringLiteral("สำนักงานใหญ่"), office);
        optIsHeadOffice[0]->setObjectName(QStringLiteral("optIsHeadOffice0"));
        optIsHeadOffice[1] = new QRadioButton(QStringLiteral("สาขาที่"), office);
        optIsHeadOffice[1]->setObjectName(QStringLiteral("optIsHeadOffice1"));
        txtBranchID = codeBox(office, "txtBranchID", "branchid", 5);
        row->addWidget(optIsHeadOffice[0]);
        row->addWidget(optIsHeadOffice[1]);
        row->addWidget(txtBranchID);
        row->addStretch();
        auto* form = new QFormLayout;
        txtCommerceid = codeBox(page, "txtCommerceid", "commerceid", 20);
        txttax_no = codeBox(page, "txttax_no", "tax_no", 20);
        form->addRow(QStringLiteral("เลขทะเบียนการค้า"), txtCommerceid);
        form->addRow(QStringLiteral("เลขประจำตัวผู้เสียภาษี"), txttax_no);
        box->addWidget(office);
        box->addLayout(form);
        box->addStretch();
        SSTab2->addTab(page, padded(QStringLiteral("อื่น ๆ")));
        // clicked is sent for the user's click but not for setChecked, which is why Move_DB2FM and
        // ClearData call optIsHeadOffice_Click themselves after setting a button.
        for (int i = 0; i < 2; ++i)
            connect(optIsHeadOffice[i], &QRadioButton::clicked, this, [this, i] { optIsHeadOffice_Click(i); });
    }

    // The Thai tab's contact boxes are mirrored on the English tab.
    connect(txtTelephone, &QLineEdit::textChanged, txtTelephone_Eng, &QLineEdit::setText);
    // textChanged is sent for setText as well as for typing, so loading a record fills the copies
    // too.
    connect(txtFax, &QLineEdit::textChanged, txtFax_Eng, &QLineEdit::setText);
    connect(txtWebsite, &QLineEdit::textChanged, txtWebsite_Eng, &QLineEdit::setText);
    connect(txtemail, &QLineEdit::textChanged, txtEmail_Eng, &QLineEdit::setText);

    // Settings tabs.
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(buildGeneralTab(), padded(QStringLiteral("ทั่วไป")));

    struct Def {
        const char* letters;
        QVector<const char*> labels;
    };
    // The position of a group here is its number in printGroups, which the print tabs and the
    // focus switch further down use as plain numbers: 0 is P, 1 S, 2 AP, 3 AR, 4 W and 5 E. A new
    // group therefore goes at the end.
    const Def defs[] = {
        {"P", {"(P1) สั่งซื้อ", "(P2) ซื้อสด", "(P3) ซื้อเชื่อ", "(P4) รับคืน/ลดหนี้", "(P5) เพิ่มหนี้"}},
        {"S", {"(S1) เสนอราคา", "(S2) ขายสด", "(S3) ขายเชื่อ", "(S4) รับคืน/ลดหนี้", "(S5) เพิ่มหนี้"}},
        {"AP", {"(AP1) ตั้งเจ้าหนี้", "(AP2) เพิ่มเจ้าหนี้", "(AP3) ลดเจ้าหนี้", "(AP4) รับวางบิล", "(AP5) จ่ายชำระหนี้"}},
        {"AR", {"(AR1) ตั้งลูกหนี้", "(AR2) เพิ่มลูกหนี้", "(AR3) ลดลูกหนี้", "(AR4) วางบิล", "(AR5) รับชำระหนี้"}},
        {"W",
         {"(W1) สินค้ายกมา", "(W2) เบิกสินค้า", "(W3) คืนสินค้า (เบิก)", "(W4) รับสินค้าสำเร็จรูป", "(W5) คืนสินค้าสำเร็จรูป",
          "(W6) เอกสารตรวจนับ", "(W7) ปรับปรุงสินค้า"}},
        {"E", {"(E1) รายได้อื่น ๆ", "(E2) ค่าใช้จ่ายอื่น ๆ"}},
    };
    QVector<QStringList> labels;
    for (const Def& d : defs) {
        PrintFormGroup g;
        g.letters = QString::fromLatin1(d.letters);
        QStringList l;
        for (int i = 0; i < d.labels.size(); ++i) {
            // The window is the parent only for now; printTab moves the controls into the group
            // box of their column.
            auto* cbo = new QComboBox(this);
            cbo->setObjectName(QStringLiteral("cbo%1Form%2").arg(g.letters).arg(i));
            auto* preview = new QCheckBox(this);
            preview->setObjectName(QStringLiteral("chk%1Preview%2").arg(g.letters).arg(i));
            preview->setToolTip(QStringLiteral("ดูภาพก่อนพิมพ์"));
            auto* autoprint = new QCheckBox(this);
            autoprint->setObjectName(QStringLiteral("chk%1Auto%2").arg(g.letters).arg(i));
            autoprint->setToolTip(QStringLiteral("พิมพ์ฟอร์มอัตโนมัติหลังบันทึกรายการ"));
            autoprint->setEnabled(false);
            g.cboForm << cbo;
            g.chkPreview << preview;
            g.chkAuto << autoprint;
            l << QString::fromUtf8(d.labels[i]);
        }
        printGroups << g;
        labels << l;
    }
    // Each column of a print tab: group, first and last row, heading.
    struct Column {
        // Rows count from 0 and both ends are included: group 4 from 4 to 6 shows W5, W6 and W7.
        int group, from, to;
        const char* heading;
    };
    auto printTab = [&](const QVector<Column>& columns) {
        auto* page = new QWidget;
        auto* row = new QHBoxLayout(page);
        for (const Column& c : columns) {
            auto* box = new QGroupBox(QString::fromUtf8(c.heading), page);
            auto* grid = new QGridLayout(box);
            auto* v = new QLabel(QStringLiteral("V"), box);
            v->setToolTip(QStringLiteral("ดูภาพก่อนพิมพ์"));
            auto* a = new QLabel(QStringLiteral("A"), box);
            a->setToolTip(QStringLiteral("พิมพ์ฟอร์มอัตโนมัติหลังบันทึกรายการ"));
            grid->addWidget(v, 0, 2);
            grid->addWidget(a, 0, 3);
            PrintFormGroup& g = printGroups[c.group];
            for (int i = c.from; i <= c.to; ++i) {
                // Grid row 0 holds the V and A headings, so the first form of a column goes to row
                // 1: with from 4, form 4 gets row 1 and form 6 row 3.
                const int r = i - c.from + 1;
                grid->addWidget(new QLabel(labels[c.group][i], box), r, 0);
                g.cboForm[i]->setParent(box);
                g.chkPreview[i]->setParent(box);
                g.chkAuto[i]->setParent(box);
                grid->addWidget(g.cboForm[i], r, 1);
                grid->addWidget(g.chkPreview[i], r, 2);
                grid->addWidget(g.chkAuto[i], r, 3);
            }
            grid->setColumnStretch(1, 1);
            // Lets the first row below the forms take the spare height, so that the forms stay
            // together at the top. For rows 4 to 6 that is grid row 4, as the forms fill 1 to 3.
            grid->setRowStretch(c.to - c.from + 2, 1);
            row->addWidget(box);
        }
        return page;
    };
    // The order in which tabs are added is fixed by the focus switch further down: after the
    // general tab come P and S at 1, W at 2, AP and AR at 3, E at 4, then purchase, sales and
    // stock options at 5 to 7. Moving a tab means changing that switch too.
    SSTab1->addTab(printTab({{0, 0, 4, "ฟอร์มเอกสาร ซื้อ"}, {1, 0, 4, "ฟอร์มเอกสาร ขาย"}}),
                   padded(QStringLiteral("F-PUR/SAL")));
    SSTab1->addTab(printTab({{4, 0, 3, "ฟอร์มเอกสาร สินค้า"}, {4, 4, 6, "ฟอร์มเอกสาร สินค้า (ต่อ)"}}),
                   padded(QStringLiteral("F-IC")));
    SSTab1->addTab(printTab({{2, 0, 4, "ฟอร์มเอกสาร เจ้าหนี้"}, {3, 0, 4, "ฟอร์มเอกสาร ลูกหนี้"}}),
                   padded(QStringLiteral("F-AP/AR")));
    SSTab1->addTab(printTab({{5, 0, 1, "ฟอร์มเอกสาร อื่น ๆ"}}), padded(QStringLiteral("F-EL")));

    SSTab1->addTab(buildOptionTab(chkOptionPur,
                                  {QStringLiteral("แก้ไข ชื่อสินค้าในเอกสาร"), QStringLiteral("แก้ไข ราคารวมแต่ระรายการ"),
                                   QStringLiteral("บังคับ ระบุคลังสินค้ารับเข้า"), QStringLiteral("คลังเริ่มต้น")},
                                  txtStorePur, lblStorePur, QStringLiteral("Pur")),
                   padded(QStringLiteral("ระบบซื้อ")));
    SSTab1->addTab(buildOptionTab(chkOptionSale,
                                  {QStringLiteral("เลขที่ใบกำกับ = เลขที่เอกสาร"), QStringLiteral("แก้ไข ชื่อสินค้าในเอกสาร"),
                                   QStringLiteral("แก้ไข ราคารวมแต่ระรายการ"), QStringLiteral("บังคับ ระบุคลังสินค้าขายออก"),
                                   QStringLiteral("คลังเริ่มต้น")},
                                  txtStoreSale, lblStoreSale, QStringLiteral("Sale")),
                   padded(QStringLiteral("ระบบขาย")));
    SSTab1->addTab(buildOptionTab(chkOptionIC,
                                  {QStringLiteral("ตัดต้นทุนสินค้า แยกตามคลัง"), QStringLiteral("บังคับ ระบุคลังสินค้า"),
                                   QStringLiteral("คลังเริ่มต้น")},
                                  txtStoreIC, lblStoreIC, QStringLiteral("IC")),
                   padded(QStringLiteral("ระบบสินค้า")));

    // The logo with the hidden spot, and the maintenance panel under it.
    auto* side = new QVBoxLayout;
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(140, 300);
    Image1->setAlignment(Qt::AlignCenter);
    // Without a main window the application's own icon stands in.
    const QIcon icon = getMdimain() ? getMdimain()->windowIcon() : QApplication::windowIcon();
    if (!icon.isNull()) Image1->setPixmap(icon.pixmap(96, 96));
    Image2 = new QWidget(Image1);
    Image2->setObjectName(QStringLiteral("Image2"));
    // At 15 twips to a pixel, 990 and 3690 give 66 and 246, and 240 by 195 gives 16 by 13. The
    // position counts from the corner of Image1, the parent.
    Image2->setGeometry(66, 246, 16, 13);  // 990 by 3690 twips in, 240 by 195 twips large
    // A plain widget has no click signal, so the mouse press is picked up in eventFilter.
    Image2->installEventFilter(this);
    cboItem = new QComboBox(this);
    cboItem->setObjectName(QStringLiteral("cboItem"));
    cmdRun = new QPushButton(QStringLiteral("R"), this);
    cmdRun->setObjectName(QStringLiteral("cmdRun"));
    cmdRun->setToolTip(QStringLiteral("RUN.."));
    cmdVerifyData = new QPushButton(QStringLiteral("VERIFY"), this);
    cmdVerifyData->setObjectName(QStringLiteral("cmdVerifyData"));
    cmdChangeProductID = new QPushButton(QStringLiteral("CHANGE PRODUCTID"), this);
    cmdChangeProductID->setObjectName(QStringLiteral("cmdChangeProductID"));
    // Hidden widgets take no room in a layout, so the logo stands alone in the side column while
    // these are hidden.
    cboItem->hide();
    cmdRun->hide();
    cmdVerifyData->hide();
    cmdChangeProductID->hide();
    connect(cmdRun, &QPushButton::clicked, this, [this] { cmdRun_Click(); });
    connect(cmdVerifyData, &QPushButton::clicked, this, [this] { cmdVerifyData_Click(); });
    connect(cmdChangeProductID, &QPushButton::clicked, this, [this] { cmdChangeProductID_Click(); });
    side->addWidget(Image1);
    side->addWidget(cboItem);
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(cmdRun);
    runRow->addWidget(cmdVerifyData);
    runRow->addStretch();
    side->addLayout(runRow);
    side->addWidget(cmdChangeProductID);
    side->addStretch();

    auto* tabs = new QVBoxLayout;
    tabs->addWidget(SSTab2, 1);
    tabs->addWidget(SSTab1, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(side);
    body->addLayout(tabs, 1);
    AddRow(body, true);

    // Connected after the tabs are in place, because a tab widget also reports a change when its
    // first tab is added. Each page then puts the focus on its first control.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget* first = nullptr;
        switch (index) {
            case 0:
                first = cboShowYear;
                break;
            case 1:
                first = printGroups[0].cboForm[0];
                break;
            case 2:
                first = printGroups[4].cboForm[0];
                break;
            case 3:
                first = printGroups[2].cboForm[0];
                break;
            case 4:
                first = printGroups[5].cboForm[0];
                break;
            case 5:
                first = chkOptionPur[0];
                break;
            case 6:
                first = chkOptionSale[0];
                break;
            case 7:
                first = chkOptionIC[0];
                break;
            default:
                break;
        }
        if (first) first->setFocus();
    });
    connect(SSTab2, &QTabWidget::currentChanged, this, [this](int index) {
        // The third page starts at the trade registration box, not at the office buttons above it.
        QWidget* first = index == 0   ? txtCompanyName
                         : index == 1 ? txtCompanyName_Eng
                         : index == 2 ? txtCommerceid
                                      : nullptr;
        if (first) first->setFocus();
    });
    resize(900, 640);
}

QWidget* frm_Sys_Constant::buildGeneralTab() {
    // The values in two columns read one after the other, the two ticks under both: the
    // page stays as low as the print pages.
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    const auto [form, formNext] = addFormColumns(page, box);
    cboShowYear = new QComboBox(page);
    cboShowYear->setObjectName(QStringLiteral("cboShowYear"));
    cboShowYear->addItems({QStringLiteral("แสดงปี พ.ศ."), QStringLiteral("แสดงปี ค.ศ.")});
    cboShowYear->setCurrentIndex(-1);
    cboProductType = new QComboBox(page);
    cboProductType->setObjectName(QStringLiteral("cboProductType"));
    cboVatType = new QComboBox(page);
    cboVatType->setObjectName(QStringLiteral("cboVatType"));
    txtvat_rate = new TallyField(page);
    txtvat_rate->setObjectName(QStringLiteral("txtvat_rate"));
    txtpsd_rate = new TallyField(page);
    txtpsd_rate->setObjectName(QStringLiteral("txtpsd_rate"));
    txtshowdec = new TallyField(page);
    txtshowdec->setObjectName(QStringLiteral("txtshowdec"));
    // The rates show two places, so that a typed fraction stays in sight for the check.
    txtvat_rate->setDecimalPlaces(2);
    txtpsd_rate->setDecimalPlaces(2);
    txtshowdec->setDecimalPlaces(0);
    // Number boxes and lists as wide as what they show, not the whole page.
    const int digit = txtvat_rate->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (TallyField* f : {txtvat_rate, txtpsd_rate, txtshowdec}) f->setMaximumWidth(digit * 12);
    cboBoundSystem = new QComboBox(page);
    cboBoundSystem->setObjectName(QStringLiteral("cboBoundSystem"));
    for (QComboBox* c : {cboShowYear, cboProductType, cboVatType, cboBoundSystem}) c->setMaximumWidth(digit * 30);
    chkSelectFormName = new QCheckBox(QStringLiteral("แสดงหน้าต่าง เลือกฟอร์มการพิมพ์ (Local)"), page);
    chkSelectFormName->setObjectName(QStringLiteral("chkSelectFormName"));
    chkGlRealTime = new QCheckBox(QStringLiteral("แสดงการบันทึกบัญชีทันที (REAL TIME)"), page);
    chkGlRealTime->setObjectName(QStringLiteral("chkGlRealTime"));
    form->addRow(QStringLiteral("ปีที่แสดง"), cboShowYear);
    form->addRow(QStringLiteral("ประเภทรายการ"), cboProductType);
    form->addRow(QStringLiteral("ประเภทภาษี"), cboVatType);
    form->addRow(QStringLiteral("ภาษีมูลค่าเพิ่ม (%)"), txtvat_rate);
    formNext->addRow(QStringLiteral("ภาษีหัก ณ ที่จ่าย (%)"), txtpsd_rate);
    formNext->addRow(QStringLiteral("ทศนิยมที่ใช้"), txtshowdec);
    formNext->addRow(QStringLiteral("เชื่อมโยง"), cboBoundSystem);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(chkSelectFormName);
    ticks->addWidget(chkGlRealTime);
    ticks->addStretch();
    box->addLayout(ticks);
    box->addStretch();
    return page;
}

// Builds one option page from its captions and hands the controls back through the reference
// parameters. The last caption must be the default-store item, because the last tick box is the
// one wired to the store box under it. The suffix goes into the object names, as in chkOptionPur0
// and txtStorePur.
QWidget* frm_Sys_Constant::buildOptionTab(QVector<QCheckBox*>& boxes, const QStringList& captions, Inkfield*& store,
                                          QLabel*& label, const QString& objectSuffix) {
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    for (int i = 0; i < captions.size(); ++i) {
        auto* chk = new QCheckBox(captions[i], page);
        chk->setObjectName(QStringLiteral("chkOption%1%2").arg(objectSuffix).arg(i));
        boxes << chk;
        box->addWidget(chk);
    }
    auto* row = new QHBoxLayout;
    store = new Inkfield(page);
    store->setObjectName(QStringLiteral("txtStore") + objectSuffix);
    store->setMaxLength(10);
    label = new NameLabel(page);
    label->setObjectName(QStringLiteral("lblStore") + objectSuffix);
    row->addSpacing(24);
    row->addWidget(store);
    row->addWidget(label, 1);
    box->addLayout(row);
    box->addStretch();
    // The box and both its buttons start off; the default-store item switches them.
    store->setEnabled(false);
    store->setAllowSearch(false);
    store->setAllowAddnew(false);
    // The lambdas below keep copies of the pointers, since the reference parameters end with this
    // call.
    Inkfield* s = store;
    QLabel* l = label;
    // toggled is sent for setChecked as well as for a click, so a loaded option switches the store
    // box in the same way as the user does.
    connect(boxes.last(), &QCheckBox::toggled, this, [this, s](bool on) { optionClick(s, on); });
    connect(s, &Inkfield::Change, this, [this, s, l] { storeChange(s, l); });
    connect(s, &Inkfield::cmdFindClick, this, [this, s] { storeFind(s); });
    connect(s, &Inkfield::cmdAddClick, this, [this] { storeAdd(); });
    return page;
}

bool frm_Sys_Constant::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image2 && event->type() == QEvent::MouseButtonPress) {
        Image2_Click();
        // The press ends here; events of other widgets, and other events of this one, go on to the
        // base's filter.
        return true;
    }
    return RecordForm::eventFilter(watched, event);
}

// ---- open, load and reset ---------------------------------------------------------------------

void frm_Sys_Constant::PrepareForm() {
    // The lists must be filled before a record is shown: in an empty list setListIndex refuses
    // every position, and the stored choice would be lost without a message.
    us_fill_vattype(cboVatType);
    us_fill_producttype(cboProductType);
    us_fill_glsystem(cboBoundSystem);
    SSTab1->setCurrentIndex(0);
    SSTab2->setCurrentIndex(0);
    us_fill_printformlist();
    us_fill_itemlist();
    us_set_combo_dropwidth(cboItem, 0);
    // Reset at each preparation, so that AfterAddNew reads the options again unless MoveDb2FM has
    // done so first.
    m_optionsShown = false;
}

// The stored row, with the module options and print forms beside it.
void frm_Sys_Constant::MoveDb2FM(Recordset& rs) {
    // The values are copied out of the recordset, so that Move_DB2FM works from the map alone and
    // needs no open recordset.
    QVariantMap row;
    for (const char* c : kConstantColumns) row.insert(QString::fromLatin1(c), rs.Value(QString::fromLatin1(c)));
    m_rsConstant = row;
    // This call also shows the print forms, so they are not loaded again below; AfterAddNew, which
    // does not pass through it, loads them itself.
    Move_DB2FM();
    us_MovePur2FM();
    us_MoveSale2FM();
    us_MoveIC2FM();
    m_optionsShown = true;
}

// A new company (the table is empty): the stored module options and print forms, which stand
// in rows of their own, are shown once, so that its first save writes back what it showed.
void frm_Sys_Constant::AfterAddNew() {
    // Once the options are on show, reading them again would overwrite what the user has changed
    // since.
    if (m_optionsShown) return;
    us_MovePur2FM();
    us_MoveSale2FM();
    us_MoveIC2FM();
    us_MovePrintForm2FM();
    m_optionsShown = true;
}

bool frm_Sys_Constant::readConstant(QVariantMap& row) {
    QStringList cols;
    for (const char* c : kConstantColumns) cols << QString::fromLatin1(c);
    std::optional<QVariantMap> stored = companySettings::readConstants(gobjConnection(), cols);
    // With no stored row the map comes back empty and the result is false, so a caller can tell a
    // missing row from one with null values.
    row = stored.value_or(QVariantMap());
    return stored.has_value();
}

void frm_Sys_Constant::Move_DB2FM() {
    // The marks belong to what was typed before. Left in place, they would make checkNumbers
    // refuse a freshly loaded rate.
    m_roundedTyping.clear();
    if (!m_rsConstant) {
        ClearData();
        return;
    }
    const QVariantMap& r = *m_rsConstant;
    // A name that is not in the map gives an invalid value, which the steps below treat like a
    // null column.
    auto v = [&r](const char* name) { return r.value(QString::fromLatin1(name)); };
    pass([&] { txtCommerceid->setText(textFromDb(v("commerceid"))); });
    pass([&] { txttax_no->setText(textFromDb(v("tax_no"))); });
    pass([&] { txtCompanyName->setText(textFromDb(v("companyname"))); });
    pass([&] { txtAddress->setText(textFromDb(v("address"))); });
    pass([&] { txtCompanyName_Eng->setText(textFromDb(v("companyname_eng"))); });
    pass([&] { txtAddress_Eng->setText(textFromDb(v("address_eng"))); });
    pass([&] { txtTelephone->setText(textFromDb(v("telephone"))); });
    pass([&] { txtFax->setText(textFromDb(v("fax"))); });
    pass([&] { txtWebsite->setText(textFromDb(v("website"))); });
    pass([&] { txtemail->setText(textFromDb(v("email"))); });

    pass([&] { setListIndex(cboProductType, toInteger(v("product_type"))); });
    pass([&] {
        bool ok = false;
        // The column holds the list position as text: "1" selects the second entry, while empty or
        // non-numeric text leaves the list as it is.
        const int type = textFromDb(v("vattype")).trimmed().toInt(&ok);
        if (ok) setListIndex(cboVatType, type);
    });
    pass([&] {
        // A null rate leaves the box untouched and is not turned into 0.
        if (!v("vat_rate").isNull()) txtvat_rate->setValue(decimalFromDb(v("vat_rate")));
    });
    pass([&] {
        if (!v("psd_rate").isNull()) txtpsd_rate->setValue(decimalFromDb(v("psd_rate")));
    });
    pass([&] { txtshowdec->setValue(Decimal(static_cast<long long>(toInteger(v("showdec"))))); });
    pass([&] { setListIndex(cboBoundSystem, toInteger(v("boundsystem"))); });
    pass([&] { chkGlRealTime->setChecked(toInteger(v("gl_realtime")) != 0); });
    pass([&] {
        const QVariant year = v("yearlang");
        // The condition covers both tests before the question mark: a null or Thai value picks
        // entry 0, and any other value entry 1.
        cboShowYear->setCurrentIndex(year.isNull() || toInteger(year) == kLangThai ? 0 : 1);
    });
    pass([&] {
        // Only "Y" means head office; a null or any other text counts as a branch.
        const int option = textFromDb(v("isheadoffice")) == QLatin1String("Y") ? 0 : 1;
        optIsHeadOffice[option]->setChecked(true);
        // Has to come before the branch code is set, because for the head office it empties that
        // box.
        optIsHeadOffice_Click(option);
        txtBranchID->setText(textFromDb(v("branchid")));
    });
    us_MovePrintForm2FM();
    pass([&] {
        chkSelectFormName->setChecked(
            GetSetting(kAppTitle, kSettingSection, kSelectFormKey, QStringLiteral("0")).trimmed().toInt() != 0);
    });
}

// Empties the controls; a new company then starts from the usual rates.
void frm_Sys_Constant::ClearData() {
    RecordForm::ClearData();
    m_roundedTyping.clear();
    // The starting rates are meant for a new company alone; when an existing record is cleared,
    // the boxes stay as the base left them.
    if (!IsAddNew()) return;
    try {
        txtvat_rate->setValue(Decimal(7));
        txtpsd_rate->setValue(Decimal(3));
        txtshowdec->setValue(Decimal(2));
        optIsHeadOffice[0]->setChecked(true);
        // setChecked alone would not lock and empty the branch box, since it sends no click.
        optIsHeadOffice_Click(0);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("ClearData"), e);
    }
}

void frm_Sys_Constant::optIsHeadOffice_Click(int index) {
    if (index == 1) {
        txtBranchID->setEnabled(true);
        txtBranchID->setFocus();
    } else {
        // Emptied as well as locked, so that saving a head office stores an empty branch code and
        // not the one typed before the switch.
        txtBranchID->clear();
        txtBranchID->setEnabled(false);
    }
}

// ---- save ------------------------------------------------------------------------------------------

bool frm_Sys_Constant::AcceptRecord() { return checkNumbers() && checkStores(); }

void frm_Sys_Constant::moveDetails2DB(RecordWrite& write) {
    // The writers need nothing from the parameter; Move_FM2DB, for one, takes the shared
    // connection itself.
    Q_UNUSED(write);
    // Each writer's failure is reported under its own name.
    const auto step = [](const char* name, const std::function<void()>& writer) {
        try {
            writer();
        } catch (const DbConflict&) {
            // Caught ahead of the two handlers below so that neither can wrap it into a step
            // error.
            throw;  // told as another workstation's change, not under the step
        } catch (const SvError& e) {
            // The number and text of the error are kept, and only the name of the step is added.
            throw WriteStepError(e.number(), e.description(), QString::fromLatin1(name));
        } catch (const std::exception& e) {
            // A plain exception carries no number, so 0 stands in, and its text is read in the
            // local 8-bit encoding.
            throw WriteStepError(0, QString::fromLocal8Bit(e.what()), QString::fromLatin1(name));
        }
    };
    // The company row goes first, then the options, then the print forms. An error thrown by one
    // step leaves the later ones unrun.
    step("Move_FM2DB", [this] { Move_FM2DB(); });
    step("us_MovePur2DB", [this] { us_MovePur2DB(); });
    step("us_MoveSale2DB", [this] { us_MoveSale2DB(); });
    step("us_MoveIC2DB", [this] { us_MoveIC2DB(); });
    step("us_MovePrintForm2DB", [this] { us_MovePrintForm2DB(); });
}

void frm_Sys_Constant::AfterSave() {
    // Done here and not while writing, so that the running program does not take over values
    // before the save has gone through.
    refreshGlobals();
    const QString select = chkSelectFormName->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    SaveSetting(kAppTitle, kSettingSection, kSelectFormKey, select);
    // The flag is set beside the stored setting, so the choice holds at once, without a restart.
    gbHaveSelectFormType = chkSelectFormName->isChecked();
}

bool frm_Sys_Constant::checkNumbers() {
    struct Check {
        TallyField* box;
        // The highest value is itself allowed: 99 passes and 100 does not.
        int highest;
        const char* message;
    };
    const Check checks[] = {
        {txtvat_rate, 99, "ภาษีมูลค่าเพิ่ม (%) ต้องเป็นจำนวนเต็ม 0 ถึง 99.."},
        {txtpsd_rate, 99, "ภาษีหัก ณ ที่จ่าย (%) ต้องเป็นจำนวนเต็ม 0 ถึง 99.."},
        {txtshowdec, 4, "ทศนิยมที่ใช้ต้องเป็นจำนวนเต็ม 0 ถึง 4.."},
    };
    for (const Check& c : checks) {
        const Decimal value = c.box->Value();
        // 7.00 passes; 7.50 fails because rounding to no places changes it. The mark is needed for
        // a number such as 6.999, which a box of two places holds as 7.00 and which would then
        // look whole. The first box that fails ends the check with its own message.
        if (!m_roundedTyping.value(c.box) && value.rounded(0) == value && !value.isNegative() &&
            value <= Decimal(c.highest))
            continue;
        MsgBox(QString::fromUtf8(c.message), MsgStyle::Exclamation, kAppTitle);
        // The page is brought to the front before the focus is set. Changing the tab runs the
        // handler that focuses the year list, so the failing box must take the focus after it.
        SSTab1->setCurrentIndex(0);
        c.box->setFocus();
        return false;
    }
    return true;
}

void frm_Sys_Constant::Move_FM2DB() {
    Connection& conn = gobjConnection();
    // The row as the window showed it, locked by the save (or none where it showed none).
    QVariantMap now;
    // Only the result is used, to tell writeConstants whether a company row is already there; the
    // values read are not compared.
    const bool stored = readConstant(now);

    // The values pair with the names in cols by position, 20 of each, so both lists must change
    // together. A list without a selection has position -1, which max turns into 0. The number of
    // decimals is kept as a scaled integer, so dividing the raw value by kUnit gives the plain
    // number: a box showing 2 stores 2. The VAT type is written as text, the way Move_DB2FM reads
    // it.
    const QVariantList values = {
        boxText(txtCommerceid),
        boxText(txttax_no),
        boxText(txtCompanyName),
        boxText(txtCompanyName_Eng),
        boxText(txtAddress_Eng),
        boxText(txtAddress),
        boxText(txtTelephone),
        boxText(txtFax),
        boxText(txtWebsite),
        boxText(txtemail),
        cboShowYear->currentIndex() == 0 ? kLangThai : kLangEnglish,
        std::max(0, cboProductType->currentIndex()),
        QString::number(std::max(0, cboVatType->currentIndex())),
        QVariant::fromValue(txtvat_rate->Value()),
        QVariant::fromValue(txtpsd_rate->Value()),
        static_cast<int>(txtshowdec->Value().rounded(0).raw() / Decimal::kUnit),
        std::max(0, cboBoundSystem->currentIndex()),
        optIsHeadOffice[0]->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"),
        boxText(txtBranchID),
        flag(chkGlRealTime),
    };
    const QStringList cols = {
        QStringLiteral("commerceid"),      QStringLiteral("tax_no"),      QStringLiteral("companyname"),
        QStringLiteral("companyname_eng"), QStringLiteral("address_eng"), QStringLiteral("address"),
        QStringLiteral("telephone"),       QStringLiteral("Fax"),         QStringLiteral("WebSite"),
        QStringLiteral("email"),           QStringLiteral("yearlang"),    QStringLiteral("product_type"),
        QStringLiteral("vattype"),         QStringLiteral("vat_rate"),    QStringLiteral("psd_rate"),
        QStringLiteral("showdec"),         QStringLiteral("boundsystem"), QStringLiteral("IsHeadOffice"),
        QStringLiteral("BranchID"),        QStringLiteral("Gl_Realtime")};
    companySettings::writeConstants(conn, stored, cols, values);
}

// Hands the saved values to the shared database and system objects straight from the controls,
// without reading the row again. The conversions therefore have to stay the same as in Move_FM2DB,
// or the running program and the stored row would differ.
void frm_Sys_Constant::refreshGlobals() {
    clsDatabase& db = gobjDatabase();
    db.setCompanyName(txtCompanyName->text().trimmed());
    db.setAddress(txtAddress->text().trimmed());
    db.setTelephone(txtTelephone->text().trimmed());
    db.setFax(txtFax->text().trimmed());
    db.setTaxID(txttax_no->text().trimmed());
    // Comes after the company name and address are set, so that a refresh can show the new ones;
    // without a main window there is nothing to refresh.
    if (Shell* main = shell()) main->refreshStatus();

    cKeelwork& kw = gobjKeelwork();
    kw.setYearLang(cboShowYear->currentIndex() == 0 ? kLangThai : kLangEnglish);
    // As in the stored row, no selection counts as entry 0.
    kw.setBoundsystem(std::max(0, cboBoundSystem->currentIndex()));
    kw.setvatrate(txtvat_rate->Value());
    kw.setpsdrate(txtpsd_rate->Value());
    kw.setdecimal_use(static_cast<qint16>(txtshowdec->Value().rounded(0).raw() / Decimal::kUnit));
    kw.setvattype(static_cast<qint16>(std::max(0, cboVatType->currentIndex())));
    kw.setproducttype(static_cast<qint16>(std::max(0, cboProductType->currentIndex())));
    gbGlRealTime = chkGlRealTime->isChecked();
}
