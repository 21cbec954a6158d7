#pragma once
// The lines of a sales document (cash sale, credit sale, sales return, sales increase) as
// typed values: a DocumentLine per line over the sales line descriptor, stored in the
// document's "_sub" table.
#include "documents/DocumentLines.h"

namespace salesline {
// Descriptor columns, in grid order (grid column = column + 1, after the marker).
enum Column : int {
    ProductCode = 0,  // productid
    Name,             // productname: the product's name or the line's own text
    VatMark,          // vattype: "V" when the line bears VAT (any case)
    Store,            // storeid
    Quantity,         // quantity
    Price,            // priceperunit
    Discount,         // discount: the line's discount as money
    Amount,           // total: quantity x price - discount, four places
    Unit,             // unit
    LineVat,          // vat: the line's share of the document VAT
    Desc1,            // desc_1 .. desc_5: description lines printed under the line
    Desc2,
    Desc3,
    Desc4,
    Desc5,
    ColumnCount
};
}  // namespace salesline

// The columns of a sales line, as the line table names them, with the grid's headings and
// widths; the text may be typed over when editName, the amount when editAmount (the sales
// options). The first form: the text editable, the amount computed only.
LineDescriptor salesLineDescriptor();
LineDescriptor salesLineDescriptor(bool editName, bool editAmount);

class Connection;

// The lines of a document a trading document refers to (a quotation, a purchase order),
// stored in `lineTable` under `docno`, in row order over `d` (a sales or purchase line: the
// same columns): product, text, VAT mark, unit, descriptions, quantity, price and discount.
// Throws SvError on failure.
DocumentLines referencedLines(Connection& conn, const QString& lineTable, const QString& docno,
                              const LineDescriptor& d);
