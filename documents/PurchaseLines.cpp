/*
 * Builds the typed description of a purchase line, tying each grid column to its database column,
 * Thai caption and kind of value. Entries are placed by the Column enum, so the enum decides the
 * grid order and the order of the set calls does not. Whatever is not set here keeps the default
 * of LineDescriptor.
 */
#include "documents/PurchaseLines.h"

using namespace purchaseline;

LineDescriptor purchaseLineDescriptor() {
    LineDescriptor d;
    // Sized before set is used, since set writes into existing entries by index.
    d.columns.resize(ColumnCount);
    auto set = [&](int c, const char* column, const QString& caption, LineKind kind) {
        d.columns[c].column = QString::fromLatin1(column);
        d.columns[c].caption = caption;
        d.columns[c].kind = kind;
    };
    set(ProductCode, "productid", QStringLiteral("รหัสสินค้า"), LineKind::Code);
    d.columns[ProductCode].code = CodeKind::Product;
    set(Name, "productname", QStringLiteral("ชื่อสินค้า"), LineKind::Text);
    set(VatMark, "vattype", QStringLiteral("V"), LineKind::Text);
    d.columns[VatMark].upper = true;
    set(Store, "storeid", QStringLiteral("คลัง"), LineKind::Code);
    d.columns[Store].code = CodeKind::Store;
    set(Quantity, "quantity", QStringLiteral("จำนวน"), LineKind::Amount);
    set(Price, "priceperunit", QStringLiteral("ราคา/หน่วย"), LineKind::Amount);
    set(Discount, "discount", QStringLiteral("ส่วนลด"), LineKind::Amount);
    set(Amount, "total", QStringLiteral("จำนวนเงิน"), LineKind::Amount);
    d.columns[Amount].editable = false;
    set(Unit, "unit", QStringLiteral("หน่วย"), LineKind::Code);
    d.columns[Unit].code = CodeKind::Unit;
    set(LineVat, "vat", QStringLiteral("ภาษี"), LineKind::Amount);
    d.columns[LineVat].width = 0;
    d.columns[LineVat].editable = false;
    const char* descs[] = {"desc_1", "desc_2", "desc_3", "desc_4", "desc_5"};
    // Relies on Desc1 to Desc5 being consecutive in the enum: i = 2 fills Desc3 with desc_3 and a
    // caption ending in 3.
    for (int i = 0; i < 5; ++i) {
        set(Desc1 + i, descs[i], QStringLiteral("รายละเอียด %1").arg(i + 1), LineKind::Text);
        d.columns[Desc1 + i].width = 0;
    }
    d.rows = 100;
    return d;
}
