#pragma once
// Which lines move stock, and which way: opening stock, the trading documents' stock
// movements, goods issues and finished-goods receipts with their returns, stock
// adjustments and store transfers (out of one store and into the other). Stock by store
// and the stock reports sum these lines; nothing else states the rule.
#include <QDate>
#include <QString>
#include <QVariantList>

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
