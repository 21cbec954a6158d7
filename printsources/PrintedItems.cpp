#include "printsources/PrintedItems.h"

#include "documents/trading/PurchaseLines.h"
#include "documents/trading/SalesLines.h"
#include "formprint/FieldFormat.h"
#include "printsources/HeaderBlocks.h"

namespace printsources {

namespace {

// The sales and purchase lines share their columns.
static_assert(int(salesline::ProductCode) == int(purchaseline::ProductCode) &&
              int(salesline::Name) == int(purchaseline::Name) && int(salesline::Store) == int(purchaseline::Store) &&
              int(salesline::Quantity) == int(purchaseline::Quantity) &&
              int(salesline::Price) == int(purchaseline::Price) &&
              int(salesline::Discount) == int(purchaseline::Discount) &&
              int(salesline::Amount) == int(purchaseline::Amount) && int(salesline::Unit) == int(purchaseline::Unit) &&
              int(salesline::Desc1) == int(purchaseline::Desc1) && int(salesline::Desc5) == int(purchaseline::Desc5));
namespace col = salesline;

}  // namespace

Decimal PrintedItem::discountPercent() const {
    const Decimal gross = quantity * price;
    return amount > Decimal() && !gross.isZero() ? discount * Decimal(100) / gross : Decimal();
}

PrintedItems readPrintedItems(Connection& conn, const DocumentLines& lines, bool withStores) {
    CodeNames stores(conn, QStringLiteral("SELECT storename FROM tb_ic_store WHERE storeid = ?"));
    CodeNames units(conn, QStringLiteral("SELECT unitname FROM tb_ic_unit WHERE unitid = ?"));
    return readPrintedItems(stores, units, lines, withStores);
}

PrintedItems readPrintedItems(CodeNames& stores, CodeNames& units, const DocumentLines& lines, bool withStores) {
    PrintedItems items;
    for (const DocumentLine& l : lines) {
        items.amountTotal += l.amount(col::Amount);
        items.quantityTotal += l.amount(col::Quantity);
    }
    items.rows.reserve(lines.size());
    for (const DocumentLine& l : lines) {
        if (l.text(col::Name).isEmpty()) break;  // the lines end at the first without a text
        PrintedItem r;
        r.code = l.text(col::ProductCode);
        r.text = l.text(col::Name);
        r.unit = l.text(col::Unit);
        if (withStores) r.storeName = stores(l.text(col::Store));
        r.unitName = units(r.unit);
        r.quantity = l.amount(col::Quantity);
        r.price = l.amount(col::Price);
        r.discount = l.amount(col::Discount);
        r.amount = l.amount(col::Amount);
        r.descriptions.reserve(col::Desc5 - col::Desc1 + 1);
        for (int c = col::Desc1; c <= col::Desc5; ++c) r.descriptions << l.text(c);
        items.rows.append(std::move(r));
    }
    return items;
}

QString discountPercentText(const Decimal& percent) {
    return percent > Decimal() ? formprint::formatNumber(percent, QStringLiteral("#0.00")) + QLatin1Char('%')
                               : QString();
}

void fillFooterFigures(const FooterFigures& f, formprint::PrintSlots& v) {
    v.t[100] = f.remark1.trimmed();
    v.t[101] = f.remark2.trimmed();
    v.t[102] = f.remark3.trimmed();
    v.n[9] = f.linesTotal;
    v.n[10] = f.discountPercent;
    v.n[11] = f.discount;
    v.n[12] = f.afterDiscount;
    v.n[13] = f.vatrate;
    v.n[14] = f.amountvat;
    v.n[15] = f.grandTotal;
}

}  // namespace printsources
