#pragma once
// The lines of a purchase document (cash purchase, credit purchase, purchase return,
// purchase increase) as typed values over the columns of the document's "_sub" table, and
// the purchase line rules. A purchase line has the sales line's columns, headings and
// widths, so the line amount, the percent discount, the totals and the VAT shares are the
// trading lines' own (documents/trading/SalesTotals.h, the one totals function behind them); what
// is the purchase side's own is the product entry.
#include "documents/DocumentLines.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/SalesTotals.h"

#include <optional>

class Connection;

namespace purchaseline {
// Descriptor columns, in grid order (grid column = column + 1, after the marker).
enum Column : int {
    ProductCode = 0,  // productid
    Name,             // productname
    VatMark,          // vattype: "V" when the line bears VAT
    Store,            // storeid
    Quantity,         // quantity
    Price,            // priceperunit
    Discount,         // discount, as money
    Amount,           // total
    Unit,             // unit
    LineVat,          // vat
    Desc1,            // desc_1 .. desc_5
    Desc2,
    Desc3,
    Desc4,
    Desc5,
    ColumnCount
};
}  // namespace purchaseline

// The columns of a purchase line, as the line table names them, with the grid's headings
// and widths; the text may be typed over when editName, the amount when editAmount (the
// purchase options). The first form: the text editable, the amount computed only.
LineDescriptor purchaseLineDescriptor();
LineDescriptor purchaseLineDescriptor(bool editName, bool editAmount);

namespace purchase {

using sales::bearsVat;
using sales::computeLineAmount;
using sales::isCounted;
using sales::lineDiscountOfPercent;
using sales::setLineVats;
using sales::totalsLinesOf;

// Product entry: the line becomes the product's code as stored, its name, VAT mark and
// default unit, the default store when one is given, quantity, price, discount and amount
// 0, no VAT share and no description lines. A purchase takes no price from the product.
// A code no product has leaves the line holding the code alone. Returns whether the
// product was found; throws SvError when the look-up fails.
bool fillProduct(Connection& conn, const std::optional<QString>& defaultStore, DocumentLine& line, const QString& code);

}  // namespace purchase
