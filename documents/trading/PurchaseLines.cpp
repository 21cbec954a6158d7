/*
 * Gives purchase lines the sales grid's descriptor and fills a line from the product table when a
 * code is entered. Sharing the descriptor works only while both column enums have the same
 * positions, which the assertion below enforces when compiling.
 */
#include "documents/trading/PurchaseLines.h"

#include "db/Connection.h"

using namespace purchaseline;

// The purchase grid is laid out as the sales grid, column for column.
static_assert(int(ProductCode) == int(salesline::ProductCode) && int(Name) == int(salesline::Name) &&
              int(VatMark) == int(salesline::VatMark) && int(Store) == int(salesline::Store) &&
              int(Quantity) == int(salesline::Quantity) && int(Price) == int(salesline::Price) &&
              int(Discount) == int(salesline::Discount) && int(Amount) == int(salesline::Amount) &&
              int(Unit) == int(salesline::Unit) && int(LineVat) == int(salesline::LineVat) &&
              int(Desc1) == int(salesline::Desc1) && int(ColumnCount) == int(salesline::ColumnCount));

LineDescriptor purchaseLineDescriptor() { return purchaseLineDescriptor(true, false); }

LineDescriptor purchaseLineDescriptor(bool editName, bool editAmount) {
    return salesLineDescriptor(editName, editAmount);
}

namespace purchase {

bool fillProduct(Connection& conn, const std::optional<QString>& defaultStore, DocumentLine& line,
                 const QString& code) {
    ReusedQuery q = conn.QueryReused(QStringLiteral("SELECT productid, productname, vattype, default_unit "
                                                    "FROM tb_ic_product WHERE productid = ?"),
                                     {code});
    // The blank line is built on the first call and copied afterwards, so the descriptor is not
    // rebuilt for each product entered.
    static const DocumentLine kBlank = blankLine(purchaseLineDescriptor());
    DocumentLine filled = kBlank;
    // Set before the look-up result is known, so that an unknown code stays visible in the line; a
    // product found replaces it with the code as stored.
    filled.setText(ProductCode, code);
    if (!nextRow(*q)) {
        line = std::move(filled);
        return false;
    }
    filled.setText(ProductCode, q->value(0).toString());
    filled.setText(Name, q->value(1).toString());
    filled.setText(VatMark, q->value(2).toString());
    filled.setText(Unit, q->value(3).toString());
    filled.setText(Store, defaultStore.value_or(QString()));
    computeLineAmount(filled);
    // The caller's line is replaced whole, so a quantity, price or description entered before does
    // not survive a change of product.
    line = std::move(filled);
    return true;
}

}  // namespace purchase
