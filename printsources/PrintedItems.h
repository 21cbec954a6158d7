#pragma once
// The item lines and the totals that the trading and order documents print alike: the
// lines read ahead with their unit and store names, the discount of a line as a
// percentage of its gross amount, and the remarks and totals of the footer.
#include "core/Decimal.h"
#include "documents/DocumentLines.h"
#include "formprint/PrintSlots.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class Connection;

namespace printsources {
class CodeNames;
}

namespace printsources {

struct PrintedItem {
    QString code, text, unit, storeName, unitName;
    Decimal quantity, price, discount, amount;
    QStringList descriptions;  // the five description cells, as stored

    // The discount as a percentage of the gross amount (N51); none on a line without a
    // positive amount, or without a gross amount to take it of.
    Decimal discountPercent() const;
};

struct PrintedItems {
    QVector<PrintedItem> rows;  // the lines up to the first without an item text
    Decimal amountTotal;        // of every line
    Decimal quantityTotal;
};

// The lines of a document with the sales or purchase lines' columns; `withStores` reads
// the store names too. Throws SvError when a read fails.
PrintedItems readPrintedItems(Connection& conn, const DocumentLines& lines, bool withStores);
// The same, the store and unit names taken from names kept across documents.
PrintedItems readPrintedItems(CodeNames& stores, CodeNames& units, const DocumentLines& lines, bool withStores);
// The items of many documents' lines stored in `lineTable` (the sales or purchase lines'
// columns) by one statement, only the columns they print read: each document's as
// readPrintedItems gives them from its stored lines, under its number trimmed and in
// lower case (a document without lines has no entry). Without `descriptions` (no
// description lines print) only the first description cell is read, the others left
// empty. Throws SvError when a read fails.
QHash<QString, PrintedItems> readPrintedItemsOf(Connection& conn, CodeNames& stores, CodeNames& units,
                                                const QString& lineTable, const QStringList& numbers, bool withStores,
                                                bool descriptions);

// The percentage as T151 shows it: "12.50%", empty when it is not above 0.
QString discountPercentText(const Decimal& percent);

// What a footer prints of a document's remarks and totals.
struct FooterFigures {
    QString remark1, remark2, remark3;
    Decimal linesTotal, discountPercent, discount, afterDiscount, vatrate, amountvat, grandTotal;
};
// T100 to T102 the remarks, trimmed; N9 the lines' total, N10 the discount percent, N11
// the discount, N12 the total after it, N13 the VAT rate, N14 the VAT, N15 the grand total.
void fillFooterFigures(const FooterFigures& figures, formprint::PrintSlots& values);

}  // namespace printsources
