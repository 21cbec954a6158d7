/*
 * Builds the product form and carries one product between its widgets and the database. Fields
 * tied to a column with Bind are left to RecordForm, while the combo boxes, ticks, pages and grids
 * are moved by hand here. Loading fills the main fields first, then uses the loaded key to fetch
 * the detail row, the extra units, the last purchase and sale, and the description lines. Saving
 * writes the product row in MoveFM2DB and the companion rows in moveDetails2DB, on the connection
 * the save hands over. A change of the base unit overwrites the purchase and sale units, so the
 * detail row has to be loaded after it.
 */
#include "masters/frm_Ic_Product.h"

#include "catalog/CompanyViews.h"
#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "documents/stock/ProductCompanions.h"
#include "forms/FormColumns.h"
#include "forms/LookupBox.h"
#include "forms/NamedWidgets.h"
#include "forms/mLookup.h"
#include "forms/mMasterForm.h"
#include "schema/SchemaRegistry.h"
#include "session/MenuRegistry.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kUnitRows = 6;  // the header row and five empty rows; the grid grows beyond them
constexpr int kUnitCols = 4;
// Error number given to the SvError that gridRatio throws for a ratio too large to store.
constexpr int kOverflow = 6;
// Of the 18 digits 4 stand after the point, which leaves 14 before it; gridRatio tests against
// this.
constexpr int kWholeDigits = 14;  // decimal(18,4)
// Stands in the two last-day boxes whenever there is no date, both on a blank record and for a
// product without a purchase or sale.
const QString kNoDate = QStringLiteral("__/__/____");

// With history set the box is disabled: it only shows a figure found in the documents, and
// moveDetails2DB does not read it back.
TallyField* numberBox(QWidget* parent, const char* name, bool history = false) {
    auto* box = new TallyField(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimalPlaces(4);  // the columns keep four places; nothing typed is rounded
    if (history) box->setEnabled(false);
    return box;
}

}  // namespace

// The filter is built from the formats Qt can read at run time, so it follows the installed image
// plugins; with png and jpg alone it would read "Pictures (*.png *.jpg)". Cancelling the dialog
// returns an empty string.
QString frm_Ic_Product::askPictureFile(QWidget* parent) {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QFileDialog::getOpenFileName(parent, QStringLiteral("รูปภาพรายการ สินค้า"), QString(),
                                        QStringLiteral("Pictures (%1)").arg(patterns.join(QLatin1Char(' '))));
}

RecordFormDescriptor frm_Ic_Product::Descriptor() {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Ic_Product");
    d.heading = QStringLiteral("ข้อมูลสินค้า");
    d.table = QStringLiteral("tb_ic_product");
    d.keyColumns = {QStringLiteral("productid")};
    // No widget is bound to these four. MoveDb2FM and MoveFM2DB translate them between the stored
    // values and a combo index or a tick, so a column added here needs a line in both.
    d.extraColumns = {QStringLiteral("vattype"), QStringLiteral("caltype"), QStringLiteral("many_unit_yn"),
                      QStringLiteral("sale_flag")};
    d.code = CodeKind::Product;
    d.findKeyField = QStringLiteral("ProductID");
    d.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก รหัสสินค้า");
    d.duplicateKeyMessage = QStringLiteral("รหัสสินค้า %1\nซ้ำกับรหัสสินค้าที่มีอยู่แล้ว โปรดระบุใหม่..");
    d.inUseMessage = QStringLiteral("รหัสสินค้า  %1\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    return d;
}

// The widgets come first and the connections last, because connect needs both of its objects to
// exist. Grid headings and the tax choices wait for PrepareForm.
frm_Ic_Product::frm_Ic_Product(QWidget* parent) : RecordForm(Descriptor(), parent) {
    QWidget* body = Body();
    // The fields over the pages on the left, the picture beside both: its fixed box takes
    // its height from the fields and the pages together, never from the fields alone.
    auto* top = new QGridLayout;
    auto* fields = new QFormLayout;
    top->addLayout(fields, 0, 0);
    top->setColumnStretch(0, 1);
    // Spare height goes to the row of the pages, so the fields above keep their natural height
    // when the window grows.
    top->setRowStretch(1, 1);

    txtProductID = namedTextBox(body, "txtProductID");
    fields->addRow(QStringLiteral("รหัส สินค้า"), txtProductID);
    Bind(QStringLiteral("productid"), txtProductID);
    txtProductName = namedTextBox(body, "txtProductName");
    fields->addRow(QStringLiteral("ชื่อ สินค้า"), txtProductName);
    Bind(QStringLiteral("productname"), txtProductName);

    // Makes a code box with its name label, adds the row and binds the box alone, so the name
    // shown beside it is not written to the product. It suits columns of the product table only;
    // the purchase and sale units belong to the detail row and are therefore built without it.
    auto lookup = [&](const char* box, const char* label, CodeKind kind, const char* caption, const char* column,
                      QLabel*& nameOut) {
        auto* l = new LookupBox(body, QLatin1String(box), QLatin1String(label), kind);
        fields->addRow(QString::fromUtf8(caption), l->row());
        Bind(QLatin1String(column), l->box());
        nameOut = l->label();
        return l->box();
    };
    txtacc_dr = lookup("txtacc_dr", "lblacc_dr_name", CodeKind::Account, "ผังบัญชี Dr", "acc_dr", lblacc_dr_name);
    txtacc_cr = lookup("txtacc_cr", "lblacc_cr_name", CodeKind::Account, "ผังบัญชี Cr", "acc_cr", lblacc_cr_name);
    txtGroupID = lookup("txtGroupID", "lblGroupname", CodeKind::ProductGroup, "รหัสกลุ่ม", "groupid", lblGroupname);
    txtDescription = namedTextBox(body, "txtDescription");
    fields->addRow(QStringLiteral("คำอธิบาย"), txtDescription);
    Bind(QStringLiteral("description"), txtDescription);

    cboVatType = new QComboBox(body);
    cboVatType->setObjectName(QStringLiteral("cboVatType"));
    fields->addRow(QStringLiteral("ประเภทภาษี"), cboVatType);
    cboCalType = new QComboBox(body);
    cboCalType->setObjectName(QStringLiteral("cboCalType"));
    // The index is the stored caltype, 0 for FIFO and 1 for AVERAGE, so the order of the items
    // must not change.
    cboCalType->addItems({QStringLiteral("FIFO"), QStringLiteral("AVERAGE")});
    fields->addRow(QStringLiteral("วิธีคิดต้นทุน"), cboCalType);

    // The unit's two ticks stand on its row: the pages under the fields keep the height.
    auto* unit = new LookupBox(body, QStringLiteral("txtdefault_unit"), QStringLiteral("lblUnitName"), CodeKind::Unit);
    txtdefault_unit = unit->box();
    lblUnitName = unit->label();
    Bind(QStringLiteral("default_unit"), txtdefault_unit);
    chkmany_unit_yn = new QCheckBox(QStringLiteral("มีหลายหน่วยนับ"), body);
    chkmany_unit_yn->setObjectName(QStringLiteral("chkmany_unit_yn"));
    chkSaleFlag = new QCheckBox(QStringLiteral("ใช้คำอธิบายการขาย"), body);
    chkSaleFlag->setObjectName(QStringLiteral("chkSaleFlag"));
    auto* unitRow = new QHBoxLayout;
    unitRow->addWidget(unit->row(), 1);
    unitRow->addWidget(chkmany_unit_yn);
    unitRow->addWidget(chkSaleFlag);
    fields->addRow(QStringLiteral("หน่วยนับ"), unitRow);

    // The picture: the image, and under it its path (changed only by the two buttons) with
    // its caption beside it, so that the column is no higher than the fields and pages.
    auto* picture = new QVBoxLayout;
    imgProduct = new QLabel(body);
    imgProduct->setObjectName(QStringLiteral("imgProduct"));
    imgProduct->setFrameShape(QFrame::Box);
    imgProduct->setAlignment(Qt::AlignCenter);
    // At 15 twips to the pixel, 4515 / 15 = 301 and 5775 / 15 = 385.
    imgProduct->setFixedSize(301, 385);  // 4515 by 5775 twips
    picture->addWidget(imgProduct);
    txtPictureName = namedTextBox(body, "txtPictureName");
    // Disabling stops typing only: setText still works and still emits textChanged, which is what
    // brings the picture up.
    txtPictureName->setEnabled(false);
    Bind(QStringLiteral("PictureName"), txtPictureName);
    auto* path = new QHBoxLayout;
    // A layout inside another takes its parent's spacing: the caption keeps the style's from its box.
    path->setSpacing(body->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, body));
    auto* pathCaption = new QLabel(QStringLiteral("รูปสินค้า"), body);
    pathCaption->setBuddy(txtPictureName);
    path->addWidget(pathCaption);
    path->addWidget(txtPictureName, 1);
    picture->addLayout(path);
    auto* pictureButtons = new QHBoxLayout;
    cmdAddPicture = new QPushButton(QStringLiteral("เลือกรูป"), body);
    cmdAddPicture->setObjectName(QStringLiteral("cmdAddPicture"));
    cmdClearPicture = new QPushButton(QStringLiteral("ลบรูป"), body);
    cmdClearPicture->setObjectName(QStringLiteral("cmdClearPicture"));
    cmdStretch = new QPushButton(QStringLiteral("STRETCH"), body);
    cmdStretch->setObjectName(QStringLiteral("cmdStretch"));
    for (QPushButton* b : {cmdAddPicture, cmdClearPicture, cmdStretch}) pictureButtons->addWidget(b);
    picture->addLayout(pictureButtons);
    picture->addStretch();
    // The picture column spans both grid rows, the fields and the pages, which lets it use their
    // joint height.
    top->addLayout(picture, 0, 1, 2, 1);

    // ---- the four pages ----
    SSTab1 = new QTabWidget(body);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    top->addWidget(SSTab1, 1, 0);
    AddRow(top, true);

    // The page widget itself is what the many-units tick enables and disables, and the grid inside
    // it follows its parent's state.
    fraManyunit = new QWidget(SSTab1);
    fraManyunit->setObjectName(QStringLiteral("fraManyunit"));
    auto* unitsPage = new QVBoxLayout(fraManyunit);
    Matrixpad1 = new Matrixpad(fraManyunit);
    Matrixpad1->setObjectName(QStringLiteral("Matrixpad1"));
    Matrixpad1->setCols(kUnitCols);
    Matrixpad1->setRows(kUnitRows);
    // Room for its heading and the rows it starts with, at the rows' own height.
    Matrixpad1->setShownRows(kUnitRows - 1);
    unitsPage->addWidget(Matrixpad1);
    SSTab1->addTab(fraManyunit, QStringLiteral("     หน่วยนับ    "));

    // The purchase and sale pages: what the product is bought or sold by on the left, the
    // last purchase or sale beside it, so that the pages stay as low as the units' grid.
    auto* Frame2 = new QWidget(SSTab1);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    const auto [purchase, lastPurchase] = addFormColumns(Frame2);
    auto* purUnit =
        new LookupBox(Frame2, QStringLiteral("txtpur_unit"), QStringLiteral("lblunitname_pur"), CodeKind::Unit);
    txtpur_unit = purUnit->box();
    lblunitname_pur = purUnit->label();
    purchase->addRow(QStringLiteral("หน่วยซื้อ"), purUnit->row());
    txtpur_min_qty = numberBox(Frame2, "txtpur_min_qty");
    purchase->addRow(QStringLiteral("คงเหลือต่ำสุด:"), txtpur_min_qty);
    txtpur_max_qty = numberBox(Frame2, "txtpur_max_qty");
    purchase->addRow(QStringLiteral("คงเหลือสูงสุด:"), txtpur_max_qty);
    txtPur_last_day = namedTextBox(Frame2, "txtPur_last_day");
    txtPur_last_day->setEnabled(false);
    lastPurchase->addRow(QStringLiteral("วันที่ซื้อล่าสุด:"), txtPur_last_day);
    txtPur_last_qty = numberBox(Frame2, "txtPur_last_qty", true);
    lastPurchase->addRow(QStringLiteral("จำนวนซื้อล่าสุด:"), txtPur_last_qty);
    txtPur_last_price = numberBox(Frame2, "txtPur_last_price", true);
    lastPurchase->addRow(QStringLiteral("ราคาซื้อล่าสุด:"), txtPur_last_price);
    SSTab1->addTab(Frame2, QStringLiteral(" รายละเอียดซื้อ  "));

    auto* Frame3 = new QWidget(SSTab1);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    const auto [sale, lastSale] = addFormColumns(Frame3);
    auto* saleUnit =
        new LookupBox(Frame3, QStringLiteral("txtsale_unit"), QStringLiteral("lblunitname_sale"), CodeKind::Unit);
    txtsale_unit = saleUnit->box();
    lblunitname_sale = saleUnit->label();
    sale->addRow(QStringLiteral("หน่วยขาย"), saleUnit->row());
    txtsale_price_level1 = numberBox(Frame3, "txtsale_price_level1");
    sale->addRow(QStringLiteral("ราคาขาย ระดับ 1"), txtsale_price_level1);
    txtsale_price_level2 = numberBox(Frame3, "txtsale_price_level2");
    sale->addRow(QStringLiteral("ราคาขาย ระดับ 2"), txtsale_price_level2);
    txtsale_price_level3 = numberBox(Frame3, "txtsale_price_level3");
    sale->addRow(QStringLiteral("ราคาขาย ระดับ 3"), txtsale_price_level3);
    txtSale_last_day = namedTextBox(Frame3, "txtSale_last_day");
    txtSale_last_day->setEnabled(false);
    lastSale->addRow(QStringLiteral("วันที่ขายล่าสุด:"), txtSale_last_day);
    txtSale_last_qty = numberBox(Frame3, "txtSale_last_qty", true);
    lastSale->addRow(QStringLiteral("จำนวนขายล่าสุด:"), txtSale_last_qty);
    txtSale_last_price = numberBox(Frame3, "txtSale_last_price", true);
    lastSale->addRow(QStringLiteral("ราคาขายล่าสุด:"), txtSale_last_price);
    SSTab1->addTab(Frame3, QStringLiteral("รายละเอียดขาย "));

    auto* fraDescription = new QWidget(SSTab1);
    fraDescription->setObjectName(QStringLiteral("fraDescription"));
    auto* descPage = new QVBoxLayout(fraDescription);
    GrdDescription = new Matrixpad(fraDescription);
    GrdDescription->setObjectName(QStringLiteral("GrdDescription"));
    GrdDescription->setCols(2);
    // One row more than there are lines: row 0 is the heading, so description line k sits in row
    // k.
    GrdDescription->setRows(kDescriptionLines + 1);
    descPage->addWidget(GrdDescription);
    SSTab1->addTab(fraDescription, QStringLiteral("คำอธิบายการขาย"));

    // The base unit is also the purchase and the sale unit as soon as it is typed.
    connect(txtdefault_unit, &Inkfield::Change, this, &frm_Ic_Product::defaultUnitChanged);
    // toggled also fires when code changes the tick, so the units page follows a loaded product.
    // clicked fires for the user alone, so loading a product does not mark it as changed.
    connect(chkmany_unit_yn, &QCheckBox::toggled, fraManyunit, &QWidget::setEnabled);
    connect(chkmany_unit_yn, &QCheckBox::clicked, this, [this] { MarkChanged(); });
    // Every change of the path passes through here, whether from a loaded record or one of the
    // buttons, so none of them has to call showPicture itself.
    connect(txtPictureName, &QLineEdit::textChanged, this, &frm_Ic_Product::showPicture);
    connect(cmdAddPicture, &QPushButton::clicked, this, &frm_Ic_Product::cmdAddPicture_Click);
    connect(cmdClearPicture, &QPushButton::clicked, this, &frm_Ic_Product::cmdClearPicture_Click);
    connect(cmdStretch, &QPushButton::clicked, this, &frm_Ic_Product::cmdStretch_Click);
    // A QLabel has no click signal; eventFilter turns the mouse release into imgProduct_Click.
    imgProduct->installEventFilter(this);
    connect(Matrixpad1, &Matrixpad::CellFindClick, this, &frm_Ic_Product::Matrixpad1_FindClick);
    connect(Matrixpad1, &Matrixpad::CellAddClick, this, &frm_Ic_Product::Matrixpad1_AddClick);
    connect(Matrixpad1, &Matrixpad::CellUpdate, this, [this](int) { Matrixpad1_CellUpdate(); });
    connect(Matrixpad1, &Matrixpad::GridKeyDown, this, [this](int& keyCode, int) {
        if (keyCode == 118 && Matrixpad1->Col() == colUnitID) Matrixpad1_FindClick();  // F7
        if (keyCode == 119) Matrixpad1_AddClick();                                     // F8
        // Control codes up to 31, such as Enter (13), leave the record unmarked. F7 and F8 are 118
        // and 119, so they pass this test as well.
        if (keyCode > 31) MarkChanged();
    });
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int page) {
        // While a record is being filled a page change comes from code, and the focus should stay
        // where it is.
        if (IsFilling()) return;
        // Pages 1 and 2 start at the first number box, because the unit box above it is disabled.
        // Page 0 has no target while its grid is locked. The casts give the branches of the
        // conditional one common pointer type.
        QWidget* target = page == 0   ? (fraManyunit->isEnabled() ? Matrixpad1 : nullptr)
                          : page == 1 ? static_cast<QWidget*>(txtpur_min_qty)
                          : page == 2 ? static_cast<QWidget*>(txtsale_price_level1)
                                      : GrdDescription;
        if (target) target->setFocus(Qt::OtherFocusReason);
    });
}

// ---- opening ----------------------------------------------------------------------------------

void frm_Ic_Product::PrepareForm() {
    // The history reads these views at every product shown; they are made once here.
    for (const char* view :
         {"v_pur_aunion_purchase", "v_pur_aunion_purchase_sub", "v_sal_aunion_sale", "v_sal_aunion_sale_sub"})
        uf_isexists_view(conn(), QLatin1String(view));
    us_set_grid_moreunit();
    us_set_grid_desc();
    // Clearing first keeps the list at two items if the form is prepared again. Index 0 means N
    // and index 1 means V, an order that MoveDb2FM, MoveFM2DB and ClearData depend on.
    cboVatType->clear();
    cboVatType->addItems({QStringLiteral("N - ยกเว้นภาษี"), QStringLiteral("V - คำนวนภาษี")});
    cboVatType->setCurrentIndex(1);
    SSTab1->setCurrentIndex(0);
    // The purchase and sale units follow the base unit.
    for (Inkfield* box : {txtpur_unit, txtsale_unit}) {
        // The user cannot type in these two; their text comes from defaultUnitChanged and from the
        // detail row.
        box->setEnabled(false);
        box->setBackColor(QColor(0xC0, 0xC0, 0xC0));
    }
    // Matches the unticked box of a new form. The tick's toggled signal would not do it, as it
    // fires on a change of state only.
    fraManyunit->setEnabled(false);
}

void frm_Ic_Product::us_set_grid_moreunit() {
    Matrixpad& g = *Matrixpad1;
    g.setTextMatrix(0, colUnitID, QStringLiteral("รหัส"));
    g.setTextMatrix(0, colUnitName, QStringLiteral("ชื่อหน่วยนับ"));
    g.setTextMatrix(0, colRatio, QStringLiteral("อัตราส่วน"));
    g.setColWidth(0, 375);
    g.setColWidth(colUnitID, 1200);
    g.setColWidth(colUnitName, 3265);
    g.setColWidth(colRatio, 1200);
    g.setColAlignment(colUnitID, Matrixpad::AlignCenter);
    for (int r = 1; r < g.Rows(); ++r) g.setRowHeight(r, 330);
    g.setRowHeight(0, 330);
    for (int c = 1; c < g.Cols(); ++c) {
        // Alignment and bold act on the current cell, so the cursor has to visit each heading. The
        // last line of the function brings it back to the first unit row.
        g.GotoCell(0, c);
        g.setCellAlignment(Matrixpad::AlignCenter);
        g.setCellFontBold(true);
    }
    g.setColKind(colUnitID, Matrixpad::KindCode);
    g.setColKind(colRatio, Matrixpad::KindNumber);
    // The name is looked up from the code rather than typed. It matters beyond display, since
    // moveDetails2DB skips a row whose name is blank.
    g.setColEditable(colUnitName, false);
    g.setColEditable(colUnitID, true);
    g.GotoCell(1, colUnitID);
}

// Row 0 carries the heading and column 0 is a narrow margin, so all the text lives in column 1.
// The cursor ends on the first line, ready for typing.
void frm_Ic_Product::us_set_grid_desc() {
    Matrixpad& g = *GrdDescription;
    g.setTextMatrix(0, 1, QStringLiteral("คำอธิบาย (จำเป็นต้องระบุ ลำดับที่ 1)"));
    g.setColWidth(1, 5665);
    g.setColWidth(0, 375);
    g.setColAlignment(1, Matrixpad::AlignLeft);
    for (int r = 0; r < g.Rows(); ++r) g.setRowHeight(r, 330);
    g.GotoCell(0, 1);
    g.setCellAlignment(Matrixpad::AlignCenter);
    g.setCellFontBold(true);
    g.GotoCell(1, 1);
}

void frm_Ic_Product::AfterAddNew() {
    SSTab1->setCurrentIndex(0);
    // A disabled box cannot take the focus, so when the code box is locked the entry starts at the
    // name.
    if (txtProductID->isEnabled())
        txtProductID->setFocus(Qt::OtherFocusReason);
    else
        txtProductName->setFocus(Qt::OtherFocusReason);
}

// ---- moves ----------------------------------------------------------------------------------

void frm_Ic_Product::MoveDb2FM(Recordset& rs) {
    // This must come first: it sets the base unit, whose change copies the code into the purchase
    // and sale units. The detail row loaded below then replaces those copies with the stored
    // units. In the reverse order the base unit would overwrite them.
    RecordForm::MoveDb2FM(rs);
    // Anything but "V", an empty column included, shows as N; in the same way a caltype other than
    // 1 shows as FIFO, and a tick needs exactly "Y".
    cboVatType->setCurrentIndex(textFromDb(rs.Value(QStringLiteral("vattype"))) == QLatin1String("V") ? 1 : 0);
    cboCalType->setCurrentIndex(toInteger(rs.Value(QStringLiteral("caltype"))) == 1 ? 1 : 0);
    chkmany_unit_yn->setChecked(textFromDb(rs.Value(QStringLiteral("many_unit_yn"))) == QLatin1String("Y"));
    chkSaleFlag->setChecked(textFromDb(rs.Value(QStringLiteral("sale_flag"))) == QLatin1String("Y"));
    // The companion rows are looked up by the key of the record just loaded, not by the text in
    // the code box, which the user may edit.
    const QString code = LoadedKey();
    us_Move_ProductDetail2FM(code);
    us_Move_MoreUnit2FM(code);
    us_Move_ProductHistory2FM(code);
    us_MoveDesc2FM(code);
}

// Fills the product's own row only; the detail, units and description go to their tables in
// moveDetails2DB.
void frm_Ic_Product::MoveFM2DB(Recordset& rs) {
    RecordForm::MoveFM2DB(rs);
    // The test is for index 1, so a combo box with nothing selected (-1) is stored as N, and
    // likewise as caltype 0 below.
    rs.SetValue(QStringLiteral("vattype"), cboVatType->currentIndex() == 1 ? QStringLiteral("V") : QStringLiteral("N"));
    rs.SetValue(QStringLiteral("caltype"), cboCalType->currentIndex() == 1 ? 1 : 0);
    rs.SetValue(QStringLiteral("many_unit_yn"),
                chkmany_unit_yn->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    rs.SetValue(QStringLiteral("sale_flag"), chkSaleFlag->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
}

void frm_Ic_Product::ClearData() {
    RecordForm::ClearData();  // empties the boxes and both grids
    // A product with many units leaves the grid longer: nine units end with 11 rows, the heading,
    // the nine and a free one. The grid goes back to its starting size, and the row heights are
    // set again after the resize.
    if (Matrixpad1->Rows() != kUnitRows) {
        Matrixpad1->setRows(kUnitRows);
        for (int r = 1; r < kUnitRows; ++r) Matrixpad1->setRowHeight(r, 330);
    }
    // A company setting of 0 or 1 starts a new product at V, any other value at N.
    const int companyVat = gobjKeelwork().vattype();
    cboVatType->setCurrentIndex(companyVat == 0 || companyVat == 1 ? 1 : 0);
    cboCalType->setCurrentIndex(0);
    chkmany_unit_yn->setChecked(false);
    // Set directly because setChecked(false) emits nothing when the box was already unticked.
    fraManyunit->setEnabled(false);
    txtPur_last_day->setText(kNoDate);
    txtSale_last_day->setText(kNoDate);
}

// Both units are replaced, even one loaded from the detail row with a different code, and emptying
// the base unit empties them too.
void frm_Ic_Product::defaultUnitChanged() {
    const QString unit = txtdefault_unit->Text().trimmed();
    txtpur_unit->setText(unit);
    txtsale_unit->setText(unit);
}

// The detail row; without one the boxes keep 0 and the base unit.
void frm_Ic_Product::us_Move_ProductDetail2FM(const QString& productId) {
    try {
        const std::optional<ProductDetail> d = productCompanions::detail(conn(), productId, shownRows());
        // Returning here leaves the boxes untouched, so the units copied from the base unit stay
        // in place.
        if (!d) return;
        txtpur_min_qty->setValue(d->purMinQty);
        txtpur_max_qty->setValue(d->purMaxQty);
        txtpur_unit->setText(d->purUnit);
        txtsale_price_level1->setValue(d->salePriceLevel1);
        txtsale_price_level2->setValue(d->salePriceLevel2);
        txtsale_price_level3->setValue(d->salePriceLevel3);
        txtsale_unit->setText(d->saleUnit);
    } catch (const std::exception& e) {
        // The error is shown here and not passed on, so a failed detail row does not keep
        // MoveDb2FM from loading the units, history and description.
        us_show_error(QStringLiteral("us_Move_ProductDetail2FM"), e);
    }
}

void frm_Ic_Product::us_Move_MoreUnit2FM(const QString& productId) {
    Matrixpad& g = *Matrixpad1;
    try {
        const QVector<ProductUnit> rows = productCompanions::units(conn(), productId, shownRows());
        g.Clear();
        for (int r = 1; r <= rows.size(); ++r) {
            // Makes sure row r exists before it is written. The grid starts with rows 0 to 5; when
            // the sixth unit comes, row 5 is filled, so the grid grows to seven rows and row 6 can
            // take it. Without this call the sixth unit would have no row.
            ensureFreeUnitRow();
            const ProductUnit& u = rows[r - 1];
            g.setTextMatrix(r, colUnitID, u.unitId);
            g.setTextMatrix(r, colUnitName, u.unitName);
            g.setTextMatrix(r, colRatio, showRatio(u.ratio));
        }
        // The loop checks before writing, so the last unit may have filled the final row; this
        // call adds the free row after it.
        ensureFreeUnitRow();
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("us_Move_MoreUnit2FM"), e);
    }
}

// The newest cash or credit purchase line and sale line of the product.
void frm_Ic_Product::us_Move_ProductHistory2FM(const QString& productId) {
    // Pairs a finder with the three boxes it fills, so purchases and sales go through the same
    // loop. The finder is a plain function pointer, so each must keep exactly this signature.
    struct Target {
        std::optional<ProductLastLine> (*find)(Connection&, const QString&);
        QLineEdit* day;
        TallyField* qty;
        TallyField* price;
    };
    const Target targets[] = {
        {&productCompanions::lastPurchase, txtPur_last_day, txtPur_last_qty, txtPur_last_price},
        {&productCompanions::lastSale, txtSale_last_day, txtSale_last_qty, txtSale_last_price},
    };
    try {
        for (const Target& t : targets) {
            const std::optional<ProductLastLine> line = t.find(conn(), productId);
            if (!line) {
                // Without a line the boxes are reset rather than skipped, otherwise figures of a
                // product shown earlier could remain.
                t.qty->setValue(Decimal());
                t.price->setValue(Decimal());
                t.day->setText(kNoDate);
                continue;
            }
            t.qty->setValue(line->quantity);
            t.price->setValue(line->pricePerUnit);
            const QString day = gobjKeelwork().Date2Str(line->docDate);
            // A document date that converts to empty text gets the blank date as well, so the box
            // is never left empty.
            t.day->setText(day.isEmpty() ? kNoDate : day);
        }
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("us_Move_ProductHistory2FM"), e);
    }
}

void frm_Ic_Product::us_MoveDesc2FM(const QString& productId) {
    Matrixpad& g = *GrdDescription;
    try {
        const QStringList lines = productCompanions::description(conn(), productId, shownRows());
        // Cleared before filling, because a product may have fewer lines than the one shown
        // before, or none. Unlike the units grid this one is not grown here, so the list must not
        // hold more than kDescriptionLines entries.
        g.Clear();
        for (int k = 1; k <= lines.size(); ++k) g.setTextMatrix(k, 1, lines[k - 1]);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("us_MoveDesc2FM"), e);
    }
}

// ---- save and delete ------------------------------------------------------------------------

RecordChecks frm_Ic_Product::Checks() {
    // Each reference may be left empty; one that is given must exist, looked for in the
    // save's own transaction.
    auto reference = [this](Inkfield* box, CodeKind kind, const QString& what, int page) {
        // Only the box and the code kind are captured, not the text: the box is read when the
        // check runs, so it tests what is on the form at that moment.
        RecordCheck c;
        c.holds = [this, box, kind] { return codeKnown(conn(), kind, box->Text()); };
        c.inSave = true;
        c.messageText = [this, box, what, page] {
            // Building the message also turns to the page that holds the box, so that the user
            // sees it. Page 1 is purchase and page 2 is sale; -1 marks the boxes above the pages,
            // which are visible from each of them.
            if (page >= 0) SSTab1->setCurrentIndex(page);
            return QStringLiteral("ไม่พบ ") + what + QStringLiteral(" [") + box->Text() + QLatin1Char(']');
        };
        c.focus = box;
        return c;
    };
    RecordChecks checks{reference(txtacc_dr, CodeKind::Account, QStringLiteral("ผังบัญชี Dr"), -1),
                        reference(txtacc_cr, CodeKind::Account, QStringLiteral("ผังบัญชี Cr"), -1),
                        reference(txtGroupID, CodeKind::ProductGroup, QStringLiteral("รหัสหมวด"), -1),
                        reference(txtdefault_unit, CodeKind::Unit, QStringLiteral("หน่วยนับ"), -1),
                        reference(txtpur_unit, CodeKind::Unit, QStringLiteral("หน่วยซื้อ"), 1),
                        reference(txtsale_unit, CodeKind::Unit, QStringLiteral("หน่วยขาย"), 2)};
    // A description line holds no more than its column (desc_1 to desc_5).
    const schema::Table* descTable = schema::Registry::instance().table(QStringLiteral("tb_ic_productdesc"));
    // If the registry does not know the table the loop does not run and the lines go unchecked
    // here; a column that is absent or has no length is passed over in the same way.
    for (int k = 1; k <= kDescriptionLines && descTable; ++k) {
        const schema::Column* column = descTable->column(QStringLiteral("desc_%1").arg(k));
        if (!column || column->length <= 0) continue;
        const int limit = column->length;
        RecordCheck c;
        // The trimmed text is measured because moveDetails2DB stores it trimmed: with a limit of
        // 3, "abc" followed by two spaces passes.
        c.holds = [this, k, limit] { return GrdDescription->TextMatrix(k, 1).trimmed().size() <= limit; };
        // The line number and limit are captured by value, since the check is called after the
        // loop that made it has ended. Only a reference to the grid's text, through this, stays
        // live.
        c.messageText = [this, k, limit] {
            SSTab1->setCurrentIndex(3);
            GrdDescription->GotoCell(k, 1);
            return QStringLiteral("คำอธิบายการขาย บรรทัดที่ %1 ยาว %2 ตัวอักษร เกินกว่าที่เก็บได้ %3 ตัวอักษร โปรดระบุใหม่ ")
                .arg(k)
                .arg(GrdDescription->TextMatrix(k, 1).trimmed().size())
                .arg(limit);
        };
        // The cell was chosen while the message was built, so focusing the grid puts the user on
        // the offending line.
        c.focus = GrdDescription;
        checks << c;
    }
    return checks;
}

// The companion rows replace those of the product as it was loaded, in the save's
// transaction: the detail row, the extra units (a row counts when its unit name is
// filled) and the description lines (stored when the first line is given).
void frm_Ic_Product::moveDetails2DB(RecordWrite& write) {
    // The values are matched to the struct by position. The two quantities and three prices share
    // a type, so two swapped entries would still compile. The last purchase and sale are left out,
    // as they are read from the documents.
    const ProductDetail detail{txtpur_min_qty->Value(),       txtpur_max_qty->Value(),
                               txtpur_unit->Text().trimmed(), txtsale_price_level1->Value(),
                               txtsale_price_level2->Value(), txtsale_price_level3->Value(),
                               txtsale_unit->Text().trimmed()};
    QVector<ProductUnit> units;
    const Matrixpad& g = *Matrixpad1;
    for (int r = 1; r < g.Rows(); ++r) {
        // This also drops the free row that ensureFreeUnitRow keeps at the end.
        if (g.TextMatrix(r, colUnitName).trimmed().isEmpty()) continue;
        // gridRatio throws when a ratio is too large. That happens while the list is still being
        // gathered, before productCompanions::save has written anything.
        units.append({g.TextMatrix(r, colUnitID).trimmed(), g.TextMatrix(r, colUnitName).trimmed(),
                      gridRatio(g.TextMatrix(r, colRatio))});
    }
    QStringList description;
    // Blank lines are kept in the list, so its length is fixed and line k stays at position k;
    // skipping them would move later lines up.
    for (int k = 1; k <= kDescriptionLines; ++k) description << GrdDescription->TextMatrix(k, 1).trimmed();
    // Both keys are needed when the product code itself is edited: changing A1 to B2 passes A1 as
    // the rows to replace and B2 as the code to store them under.
    productCompanions::save(write.conn, write.oldKey.value(0), write.newKey.value(0), write.isNew, detail, units,
                            description);
}

// Uses the old key, so the rows removed are those of the stored product and not of whatever the
// code box holds.
void frm_Ic_Product::deleteDetails(RecordWrite& write) { productCompanions::remove(write.conn, write.oldKey.value(0)); }

// ---- the units grid -------------------------------------------------------------------------

void frm_Ic_Product::Matrixpad1_FindClick() {
    Matrixpad& g = *Matrixpad1;
    const int row = g.Row();
    // Leaves the heading row alone, as well as a position outside the grid.
    if (row < 1 || row >= g.Rows()) return;
    // Starting from the cell's own text means that after a failed search the same code is written
    // back and only its name is looked up again.
    QString picked = g.TextMatrix(row, colUnitID);
    try {
        picked = searchCode(CodeKind::Unit, picked);
    } catch (const std::exception&) {
        // The search reports its own failures; the cell keeps its text.
    }
    g.setTextMatrix(row, colUnitID, picked);
    g.setTextMatrix(row, colUnitName, codeName(CodeKind::Unit, picked));
    ensureFreeUnitRow();
    // Writing cells from code is not a key press, and a click on the find button sends none, so
    // the change has to be marked here.
    MarkChanged();
}

// Opens the window where units are maintained. Nothing is brought back into the grid from here; a
// new unit still has to be typed or searched for.
void frm_Ic_Product::Matrixpad1_AddClick() { showMasterForm(codeLookup(CodeKind::Unit).window); }

void frm_Ic_Product::Matrixpad1_CellUpdate() {
    Matrixpad& g = *Matrixpad1;
    const int row = g.Row();
    if (row < 1 || row >= g.Rows()) return;
    // Only an edit in the code column renews the name; an edited ratio leaves it alone. The
    // current cell is taken to be the one just edited.
    if (g.Col() == colUnitID) g.setTextMatrix(row, colUnitName, codeName(CodeKind::Unit, g.TextMatrix(row, colUnitID)));
    ensureFreeUnitRow();
}

// The last row of the units grid is always empty, so there is room for one more unit.
void frm_Ic_Product::ensureFreeUnitRow() {
    Matrixpad& g = *Matrixpad1;
    const int last = g.Rows() - 1;
    bool used = false;
    // With the heading as the only row the loop is skipped, so the heading text is never mistaken
    // for a unit, and the code below adds the first row.
    for (int c = colUnitID; c <= colRatio && last > 0; ++c)
        if (!g.TextMatrix(last, c).trimmed().isEmpty()) used = true;
    if (!used && last > 0) return;
    // last is Rows() - 1, so last + 2 is one row more than before and last + 1 is the index of the
    // new row. A call adds one row at most, which is why the loader calls it again for each unit.
    g.setRows(last + 2);
    g.setRowHeight(last + 1, 330);
}

QString frm_Ic_Product::showRatio(const Decimal& value) {
    for (int places = 2; places < Decimal::kScale; ++places)
        if (value.rounded(places) == value) return value.format(places);
    return value.format(Decimal::kScale);
}

Decimal frm_Ic_Product::gridRatio(const QString& text) {
    const QString t = text.trimmed();
    // An empty cell counts as zero and is not an error.
    if (t.isEmpty()) return Decimal();
    QString digits = t;
    digits.remove(QLatin1Char(','));
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) digits.remove(0, 1);
    // Sign, thousands commas and leading zeros are taken off so that only significant digits are
    // counted: "-0012,345.5" leaves "12345", five digits.
    QString whole = digits.section(QLatin1Char('.'), 0, 0);
    while (whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
    // The size test applies to plain numbers alone. Fourteen nines pass and a 1 with fourteen
    // zeros is refused. Text with a second point or another character skips the test and goes on
    // to GetNumberFromGrid.
    bool number = digits.count(QLatin1Char('.')) <= 1;
    for (const QChar ch : digits)
        if (!ch.isDigit() && ch != QLatin1Char('.')) number = false;
    // A number that does not fit the column is refused, not read as 0.
    if (number && whole.size() > kWholeDigits)
        throw SvError(kOverflow, QStringLiteral("อัตราส่วน \"%1\" มากเกินกว่าที่เก็บได้").arg(t));
    // The conversion gets the trimmed text with its commas and sign; the stripped copy served for
    // counting only.
    return gobjKeelwork().GetNumberFromGrid(t);
}

bool frm_Ic_Product::inGrid() const {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    // While a cell is edited the focus may be on a child widget of the grid, so ancestors are
    // tested as well as the grid itself.
    for (QWidget* grid : {static_cast<QWidget*>(Matrixpad1), static_cast<QWidget*>(GrdDescription)})
        if (focus == grid || grid->isAncestorOf(focus)) return true;
    return false;
}

// Keys inside a grid are the grid's; Ctrl+1 to Ctrl+4 choose the pages.
void frm_Ic_Product::Form_KeyDown(int& keyCode, int shift) {
    // Leaves before the base class sees the key, so the form's own shortcuts do not act while a
    // cell is being typed in; Ctrl+1 to Ctrl+4 are off there too.
    if (inGrid()) return;
    RecordForm::Form_KeyDown(keyCode, shift);
    // A shift of exactly 2 is Ctrl alone, and 49 to 52 are the digits 1 to 4. Ctrl+3 gives 51 - 49
    // = 2, the sale page. keyCode is a reference, so a key the base handler has altered is judged
    // by its new value.
    if (shift == 2 && keyCode >= 49 && keyCode <= 52) SSTab1->setCurrentIndex(keyCode - 49);
}

// ---- the picture ----------------------------------------------------------------------------

void frm_Ic_Product::cmdAddPicture_Click() {
    try {
        const QString file = choosePictureFile(this);
        // Cancelling keeps the present picture. The path is made absolute so that it does not
        // depend on the program's current folder when the product is opened again.
        if (!file.isEmpty()) txtPictureName->setText(QFileInfo(file).absoluteFilePath());
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("cmdAddPicture_Click"), e);
    }
}

// The emptied box emits textChanged, and showPicture then clears the image. The file itself is not
// touched.
void frm_Ic_Product::cmdClearPicture_Click() { txtPictureName->clear(); }

void frm_Ic_Product::cmdStretch_Click() {
    // The mode belongs to the form and not to the product: neither loading nor clearing in this
    // class resets it, so it carries over to the next product shown.
    m_stretch = !m_stretch;
    imgProduct->setScaledContents(m_stretch);
    showPicture();
}

bool frm_Ic_Product::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imgProduct && event->type() == QEvent::MouseButtonRelease) {
        imgProduct_Click();
        // The release is used up here; every other event goes on to the base class, which has
        // filters of its own.
        return true;
    }
    return RecordForm::eventFilter(watched, event);
}

void frm_Ic_Product::imgProduct_Click() {
    const QString name = QStringLiteral("frm_Sys_ShowPicture");
    const WindowFactory make = windowFactory(name);
    if (!make) {
        showMasterForm(name);  // says the window is not built yet
        return;
    }
    try {
        // The pointer owns the window until it is shown, so an exception on the way destroys it. A
        // dialog stays owned here and is destroyed when exec has returned.
        std::unique_ptr<QWidget> window(make());
        if (!window) return;  // refused, and said why
        // The window is known only as a QWidget, so the values go in by property name. They must
        // be set before ShowPicture is called, which is itself found by name and skipped when
        // there is no product code.
        window->setProperty("ProductID", txtProductID->text());
        window->setProperty("productname", txtProductName->text());
        if (!txtProductID->text().isEmpty()) QMetaObject::invokeMethod(window.get(), "ShowPicture");
        if (auto* dialog = qobject_cast<QDialog*>(window.get())) {
            dialog->exec();
        } else {
            // A plain window outlives this function, so Qt has to delete it on closing and the
            // pointer must let go of it. Setting this for the dialog as well would delete it
            // twice. The modality is set before show, as it takes no effect on a window already
            // visible.
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->setWindowModality(Qt::ApplicationModal);
            window.release()->show();
        }
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("imgProduct_Click"), e);
    }
}

// The file named by the picture box, at its own size (cut to the box) or stretched to it.
// A missing file is said; one that is no picture leaves the box as it was.
void frm_Ic_Product::showPicture() {
    const QString name = txtPictureName->text().trimmed();
    if (name.isEmpty()) {
        imgProduct->clear();
        return;
    }
    if (!QFileInfo::exists(name)) {
        MsgBox(QStringLiteral("ไม่พบไฟล์รูปภาพใน ") + name + QStringLiteral("\nโปรดตรวจสอบที่อยู่ของไฟล์ดังกล่าว.."),
               MsgStyle::Information, kAppTitle);
        return;
    }
    QImageReader reader(name);
    // Has to be set before read, which then turns the image by the orientation stored in the file,
    // as cameras write it.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) return;
    // The pixmap is handed over unscaled; whether the label stretches it or cuts it off depends on
    // the setScaledContents state chosen in cmdStretch_Click.
    imgProduct->setPixmap(QPixmap::fromImage(image));
}
