#pragma once
// Which lines move stock, and which way: opening stock, the trading documents' stock
// movements, goods issues and finished-goods receipts with their returns, stock
// adjustments and store transfers (out of one store and into the other). Stock by store,
// the count sheet's book stock and the stock reports sum these lines; nothing else states
// the rule.
#include "core/Decimal.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <QVector>

class Connection;

namespace stockmoves {

// Which lines to take. Empty bounds are open; a line without a date passes the date.
struct MovementFilter {
    QString productId;  // one product; empty: every product in the range
    QString productFrom, productTo;
    QString storeFrom, storeTo;  // the store the line moves stock in or out of
    QDate asAt;                  // lines on or before it; invalid: every line
    bool documents = false;      // also docno, description and doctype
};

// "SELECT productid, storeid, docdate, qtyin, qtyout" of every movement line passing the
// filter, one select per source joined by UNION ALL, with its bound values in order.
// qtyin and qtyout are never null; a line moves one way only. With `documents` each line
// also gives its docno, its header's description and doctype, a code that orders the
// kinds within a day as the costing input does (opening stock and purchases first,
// adjustments and then transfers last).
struct MovementLines {
    QString sql;
    QVariantList values;
};
MovementLines movementLines(const MovementFilter& filter);

}  // namespace stockmoves

struct CodeRange {
    QString first;  // empty: open
    QString last;   // empty: open
};

// One line of a count sheet's book stock: a product of the master with a store in which
// it has movements (or no store and 0 when it has none within the ranges).
struct BookStockLine {
    QString productId;
    QString productName;  // the master's name
    QString storeId;      // empty for a product without movements
    QString unitId;       // the product's default unit
    Decimal quantity;     // in minus out, at the places stored
};

// A product's stock in a store, its quantities in and out summed as wide as they add up:
// the balance, or SvError (Overflow) in Thai naming the product and store where the balance
// passes a line's quantity (decimal(18,4)), which a count sheet keeps it in.
Decimal stockBalance(const QVariant& in, const QVariant& out, const QString& productId, const QString& storeId);

// Every product of the product range, by product code and store code, with the
// quantities of its movements in the stores of the store range dated on or before asAt
// or undated, summed in one statement. Throws when the statement fails: no sheet is
// shown then.
QVector<BookStockLine> countSheetBookStock(Connection& conn, const QDate& asAt, const CodeRange& products,
                                           const CodeRange& stores);
