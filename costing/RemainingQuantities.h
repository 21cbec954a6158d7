#pragma once
// The remaining-quantity table tb_ic_remain rebuilt from every stock-moving document
// family: one row per product line, with the family's code ("PUR_INC" and the like, the
// column holds ten characters), its direction and the line's quantity in its own unit.
// Summed by v_ic_remain it gives what remains of each product in each store and unit.
#include "costing/StockCosting.h"

#include <QDate>
#include <QString>

#include <functional>

class Connection;

struct RemainFamily {
    const char* code;     // doctype of the rows
    const char* sign;     // flagstatus: "+" in, "-" out
    const char* source;   // header h joined to lines s
    const char* filter;   // the family's own condition on the header; empty: none
    const char* unit;     // the line's unit column
    const char* qty;      // the line's quantity column
    const char* caption;  // shown while the family is rebuilt
};

// The families in the order of the rebuild.
const QVector<RemainFamily>& remainFamilies();

// Family by family: the family's rows of the products in the range deleted, then its
// lines dated on or before asAt (or undated; an invalid date sets no limit) of those
// products written, inside the caller's transaction. `step` is called before each family
// with its caption. A line without product, store or unit gives empty text there, one
// without quantity 0. Returns the rows written.
qint64 rebuildRemainingQuantities(Connection& conn, const costing::CostingRange& range, const QDate& asAt,
                                  const std::function<void(const QString& caption)>& step = {});
