#pragma once
// The stock movement sources every book quantity sums (opening stock, the trading
// documents' movements, goods issues and finished-goods receipts with their returns,
// stock adjustments and store transfers), and the book stock of a count sheet over them.
#include "core/Decimal.h"

#include <QDate>
#include <QString>
#include <QVector>

class Connection;

// One movement source: its lines s with their header h (for the date), the store column,
// and the expressions of the quantity in and out of a line.
struct StockMovementSource {
    const char* from;
    const char* store;
    const char* qtyIn;
    const char* qtyOut;
};

const QVector<StockMovementSource>& stockMovementSources();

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

// Every product of the product range, by product code and store code, with the
// quantities of its movements in the stores of the store range dated on or before asAt
// or undated, summed in one statement. Throws when the statement fails: no sheet is
// shown then.
QVector<BookStockLine> countSheetBookStock(Connection& conn, const QDate& asAt, const CodeRange& products,
                                           const CodeRange& stores);
