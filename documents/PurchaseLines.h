#pragma once
// The purchase descriptor: the lines of a purchase document (cash purchase, credit
// purchase, purchase return, purchase increase) as typed values over the columns of the
// document's "_sub" table. Only the columns as stored, in grid order; the purchase line
// rules (product fill, prices, totals) are not here.
#include "documents/DocumentLines.h"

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

// The columns of a purchase line, as the line table names them.
LineDescriptor purchaseLineDescriptor();
