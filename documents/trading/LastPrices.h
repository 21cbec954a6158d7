#pragma once
// The most recent document lines of one product for one customer or supplier up to a
// date: selling prices from the cash and credit sales, buying prices from the cash and
// credit purchases.
#include "core/Decimal.h"
#include "core/Side.h"

#include <QDate>
#include <QString>
#include <QVector>

class Connection;

namespace priceHistory {

struct LastPriceLine {
    QDate docDate;
    QString docNo;
    QString unitName;
    Decimal quantity;  // a null reads as 0
    Decimal pricePerUnit;
    Decimal discount;
    Decimal total;
};

struct LastPriceQuery {
    Side side = Side::Sales;
    QString personId;   // empty: any person
    QString productId;  // empty: any product
    QDate asAt;         // invalid: no date limit; lines without a date always count
};

inline constexpr int kLastPriceLines = 10;

// At most kLastPriceLines lines, newest document date first; throws SvError when the
// query fails.
QVector<LastPriceLine> lastPrices(Connection& conn, const LastPriceQuery& query);

}  // namespace priceHistory
