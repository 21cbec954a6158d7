/*
 * Works out one product's balance in each store, up to a date if one is given. stockByStoreQuery
 * joins one SELECT per movement source into a single statement with its bound values, and
 * stockByStore runs it and subtracts the issues from the receipts.
 */
#include "popups/StockByStore.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/StockMovements.h"

#include <QSqlQuery>
#include <QStringList>

namespace popups {

StockByStoreQuery stockByStoreQuery(const QString& productId, const QDate& asAt) {
    StockByStoreQuery q;
    QStringList parts;
    for (const StockMovementSource& m : stockMovementSources()) {
        // Each source's FROM text has to provide the alias s with productid, and h with docdate
        // when a date is given.
        QString part =
            QStringLiteral(
                "SELECT %1 AS storeid, COALESCE(%2, 0) AS qtyin, COALESCE(%3, 0) AS qtyout FROM %4 "
                "WHERE s.productid = ?")
                .arg(QLatin1String(m.store), QLatin1String(m.qtyIn), QLatin1String(m.qtyOut), QLatin1String(m.from));
        q.values << productId;
        if (asAt.isValid()) {
            // The date itself is included, and movements without a document date are counted
            // whatever the date.
            part += QStringLiteral(" AND (h.docdate <= ? OR h.docdate IS NULL)");
            q.values << asAt;
        }
        parts << part;
    }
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
                .arg(parts.join(QStringLiteral(" UNION ALL ")));
    // The values are bound by position, so this one comes last, for the product join after the
    // union. Two sources with a date give product, date, product, date, product.
    q.values << productId;
    return q;
}

QVector<StoreBalance> stockByStore(Connection& conn, const QString& productId, const QDate& asAt) {
    const StockByStoreQuery sq = stockByStoreQuery(productId, asAt);
    QSqlQuery q = conn.Query(sq.sql, sq.values);
    QVector<StoreBalance> rows;
    while (q.next())
        rows.append({textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(2)),
                     decimalFromDb(q.value(3)) - decimalFromDb(q.value(4))});
    return rows;
}

}  // namespace popups
