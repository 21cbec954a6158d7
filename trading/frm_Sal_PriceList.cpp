/*
 * Puts the price list of one product on a DocumentForm and moves it between the widgets and a
 * SalesPriceList value. The constructor ties the product box to its default unit, the grid to its
 * line rule, and a line set to a load that remembers the version shown. On a save, AcceptDocument
 * notes the rules without a customer, writeDocument hands the value of priceList() to the store,
 * and AfterSave reports what was noted. Saving a stored list and deleting one both pass the
 * remembered version, so the load has to set it first.
 */
#include "trading/frm_Sal_PriceList.h"

#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/Utf8.h"
#include "core/mUtil.h"
#include "forms/LineGrid.h"
#include "forms/LookupBox.h"
#include "forms/NamedWidgets.h"
#include "forms/mLookup.h"
#include "forms/mMasterForm.h"
#include "popups/frm_Sys_ShowPicture.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

RecordFormDescriptor frm_Sal_PriceList::Descriptor() {
    RecordFormDescriptor d;
    d.formName = u8("frm_Sal_PriceList");
    d.heading = u8("กำหนดราคาขาย");
    d.table = u8("tb_sal_pricelist");
    d.keyColumns = {u8("productid")};
    d.findSearch = CodeSearch{priceListSearchSql(), u8("productid"),
                              u8("รหัสกลุ่ม,รหัสสินค้า,ชื่อสินค้า|groupid,productid,productname"), 77, 1};
    d.emptyKeyMessage = u8("ไม่มีการบันทึก รหัสสินค้า");
    // Passing %1 as the product leaves a placeholder in the message where the code belongs.
    d.duplicateKeyMessage = priceListHeldMessage(u8("%1"));
    d.noInsertRightMessage = u8("คุณไม่มีสิทธิ์ในการเพิ่มข้อมูล..");
    return d;
}

frm_Sal_PriceList::frm_Sal_PriceList(QWidget* parent) : DocumentForm(Descriptor(), parent) {
    Label1 = lblHeading;
    cmdPrintForm->hide();  // the price list has no paper form

    LookupBox* product =
        AddLookupField(u8("รหัสสินค้า"), u8("txtProductID"), u8("lblProductName"), CodeKind::Product, u8("productid"));
    txtProductID = product->box();
    lblProductName = product->label();
    LookupBox* unit = AddLookupField(u8("รหัสหน่วยนับ"), u8("txtUnitID"), u8("lblUnitName"), CodeKind::Unit, u8("unitid"));
    txtUnitID = unit->box();
    lblUnitName = unit->label();
    // Filled from the product's default unit only.
    txtUnitID->setEnabled(false);
    txtUnitID->setBackColor(QColor(192, 192, 192));
    txtUnitID->setAllowSearch(false);
    txtUnitID->setAllowAddnew(false);
    IgnoreChanges(txtUnitID);
    // A product typed or picked brings its default unit; a stored price list shows its own.
    connect(txtProductID, &Inkfield::Change, this, [this] {
        // While a stored list fills the boxes its saved unit must stand, even if the product's
        // default has changed since.
        if (IsFilling() || !IsLoaded()) return;
        // A product without a default unit, or a failed read, empties the box, so the former
        // product's unit does not stay beside the new code.
        txtUnitID->setText(uf_get_unitid(txtProductID->Text()));
    });

    Matrixpad1 = new LineGrid(SalesPriceList::ruleDescriptor(), u8("Matrixpad1"), Body());
    Matrixpad1->setMinimumHeight(220);
    AddRow(Matrixpad1, true);
    // The product's picture beside the grid's row tools.
    cmdPicture = namedToolButton(Matrixpad1, "cmdPicture", u8("รูปสินค้า"));
    Matrixpad1->tools->addWidget(cmdPicture);
    connect(cmdPicture, &QPushButton::clicked, this, &frm_Sal_PriceList::cmdPicture_Click);
    Matrixpad1->setLineRule([this](DocumentLine& rule, int column, const QVariant&) { followRule(rule, column); });
    connect(Matrixpad1, &LineGrid::changed, this, [this] { MarkChanged(); });
    // F8 opens the customer master from every column, not only from the customer's.
    constexpr int kF8 = 119;
    for (int c = 0; c < priceline::ColumnCount; ++c)
        if (c != priceline::Customer)
            Matrixpad1->setLineKey(kF8, c, [](DocumentLine&) { showMasterForm(u8("frm_Ar_Person")); });

    DocumentLineSet set;
    set.name = u8("us_MoveDetail2DB");
    set.loadName = u8("us_MoveDetail2FM");
    set.rowsName = u8("ราคาขาย");
    set.lines = SalesPriceList::ruleDescriptor();
    set.editor = Matrixpad1;
    set.lengthsFrom = u8("tb_sal_pricelist_sub");
    set.load = [this](Connection& c, const QVariantList& key) {
        const std::optional<SalesPriceList> l = SalesPriceListStore(c).load(key.value(0).toString());
        // Finding no list resets the version too; otherwise the version of the list loaded before
        // would go out with the next save or delete.
        m_shownVersion = l ? l->version : std::nullopt;  // what the save compares with the stored header
        return l ? l->rules : DocumentLines();
    };
    // The index by which lines() finds the grid's rules; it is -1 until this call.
    m_rulesSet = addLineSet(set);
}

SalesPriceList frm_Sal_PriceList::priceList() const {
    SalesPriceList l;
    l.productId = txtProductID->Text().trimmed();
    l.unitId = txtUnitID->Text().trimmed();
    l.rules = lines(m_rulesSet);
    // A new list carries no version: only the load sets m_shownVersion, so it may still belong to
    // a list shown earlier.
    if (!IsAddNew()) l.version = m_shownVersion;
    return l;
}

// Rules that name no customer are not kept: the save says which.
bool frm_Sal_PriceList::AcceptDocument() {
    // Cleared first, because a save that stops before AfterSave leaves its numbers behind.
    // Customers "", "C1", "" in three rows give 1 and 3.
    m_unkept.clear();
    const DocumentLines rules = lines(m_rulesSet);
    for (int r = 0; r < rules.size(); ++r)
        if (rules[r].text(priceline::Customer).trimmed().isEmpty()) m_unkept << QString::number(r + 1);
    // A rule without a customer does not stop the save; the user is told afterwards.
    return true;
}

void frm_Sal_PriceList::AfterSave() {
    if (m_unkept.isEmpty()) return;
    MsgBox(u8("ราคาขาย ลำดับที่ %1 ไม่มีรหัสลูกค้า จึงไม่ได้บันทึก ..").arg(m_unkept.join(u8(", "))), MsgStyle::Information,
           kAppTitle);
    m_unkept.clear();
}

// A customer's name with its title prefix.
void frm_Sal_PriceList::followRule(DocumentLine& rule, int column) {
    // Only the customer column matters here, and rows being filled are left alone, so showing a
    // stored list looks up no names.
    if (column != priceline::Customer || IsFilling()) return;
    const QString code = rule.text(priceline::Customer).trimmed();
    // Clearing the code clears the name as well, so no name stays without its customer.
    rule.setText(priceline::CustomerName, code.isEmpty() ? QString() : codeName(CodeKind::Customer, code, true));
}

// Called from a signal handler, which an exception must not leave under Qt, so a failed read is
// reported and answered with an empty unit.
QString frm_Sal_PriceList::uf_get_unitid(const QString& productId) {
    try {
        return productDefaultUnit(conn(), productId);
    } catch (const std::exception& e) {
        us_show_error(u8("uf_get_unitid"), e);
        return QString();
    }
}

void frm_Sal_PriceList::cmdPicture_Click() {
    frm_Sys_ShowPicture::open(txtProductID->Text().trimmed(), lblProductName->text(), this);
}

// ---- save and delete --------------------------------------------------------------------------

QVariantList frm_Sal_PriceList::writeDocument(RecordWrite& write) {
    const SalesPriceList l = priceList();
    // The old key is the product the list was stored under, which may differ from the one now in
    // the box; a new list passes an empty one.
    SalesPriceListStore(write.conn).save(l, write.isNew ? QString() : write.oldKey.value(0).toString());
    return {l.productId};
}

void frm_Sal_PriceList::removeDocument(RecordWrite& write) {
    // Deletes by the stored key rather than the box's text, which may have been edited since the
    // list was shown.
    SalesPriceListStore(write.conn).remove(write.oldKey.value(0).toString(), m_shownVersion);
}
