/*
 * Builds one statement that sums a product's movements by store, runs it and turns the two sums of
 * each row into a balance. The movement lines come from stockmoves as a subquery, together with
 * the values that subquery binds.
 */
#include "costing/StockByStore.h"

#include "costing/StockMovements.h"
#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

namespace storeStock {

StockByStoreQuery stockByStoreQuery(const QString& productId, const QDate& asAt) {
    StockByStoreQuery q;
    stockmoves::MovementFilter f;
    f.productId = productId;
    f.asAt = asAt;
    const stockmoves::MovementLines lines = stockmoves::movementLines(f);
    q.values = lines.values;
    // The sums stay apart until they are read: the engine adds exactly, the subtraction
    // is done in fixed point.
    q.sql = QStringLiteral(
                "SELECT COALESCE(m.storeid, '-') AS storeid, COALESCE(st.storename, '-') AS storename, "
                "COALESCE(u.unitname, '-') AS unitname, m.qtyin, m.qtyout "
                "FROM (SELECT storeid, SUM(qtyin) AS qtyin, SUM(qtyout) AS qtyout FROM (%1) x GROUP BY storeid) m "
                "LEFT OUTER JOIN tb_ic_store st ON st.storeid = m.storeid "
                "LEFT OUTER JOIN tb_ic_product p ON p.productid = ? "
                "LEFT OUTER JOIN tb_ic_unit u ON u.unitid = p.default_unit "
                "ORDER BY COALESCE(m.storeid, '')")
                .arg(lines.sql);
    // The product's own ? stands after the subquery, so its value must follow those of the
    // movement lines.
    q.values << productId;
    return q;
}

QVector<StoreBalance> stockByStore(Connection& conn, const QString& productId, const QDate& asAt) {
    const StockByStoreQuery sq = stockByStoreQuery(productId, asAt);
    QSqlQuery q = conn.Query(sq.sql, sq.values);
    QVector<StoreBalance> rows;
    // Columns are read by position, so the order of the SELECT list and these indexes must change
    // together.
    while (nextRow(q))
        rows.append({textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(2)),
                     stockBalance(q.value(3), q.value(4), productId, textFromDb(q.value(0)))});
    return rows;
}

}  // namespace storeStock
