#pragma once
// A product's stock on hand by store as at a date: every movement source (opening stock,
// the trading documents' movements, goods issues and finished-goods receipts with their
// returns, stock adjustments and store transfers) summed in one grouped query.
#include "core/Decimal.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <QVector>

class Connection;

namespace storeStock {

struct StoreBalance {
    QString storeId;    // "-" for lines without a store
    QString storeName;  // "-" when the store master lacks the code
    QString unitName;   // the product's default unit; "-" when not found
    Decimal quantity;   // quantity in minus quantity out, at the places stored
};

// The statement and its values: one row per store (storeid, storename, unitname, qtyin,
// qtyout), ordered by store code. An invalid `asAt` counts every line; lines without a
// date always count.
struct StockByStoreQuery {
    QString sql;
    QVariantList values;
};
StockByStoreQuery stockByStoreQuery(const QString& productId, const QDate& asAt);

// The balances of the product by store; throws SvError when the query fails.
QVector<StoreBalance> stockByStore(Connection& conn, const QString& productId, const QDate& asAt);

}  // namespace storeStock
