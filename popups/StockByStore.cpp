#include "popups/StockByStore.h"

#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>
#include <QStringList>

namespace popups {

namespace {

// One movement source: its lines with their header (for the date), the store column, and
// the expressions of the quantity in and out of a line.
struct MovementSource {
    const char* from;
    const char* store;
    const char* qtyIn;
    const char* qtyOut;
};

constexpr MovementSource kSources[] = {
    {"tb_ic_beginterm h INNER JOIN tb_ic_beginterm_sub s ON h.docno = s.docno", "s.storeid", "s.qty", "0"},
    {"tb_ic_warehouse h INNER JOIN tb_ic_warehouse_sub s ON h.docno = s.docno AND h.doctype = s.doctype", "s.storeid",
     "CASE WHEN h.effactstock = '+' THEN s.amount ELSE 0 END",
     "CASE WHEN h.effactstock = '-' THEN s.amount ELSE 0 END"},
    {"tb_ic_transdraw h INNER JOIN tb_ic_transdraw_sub s ON h.docno = s.docno AND h.flagdraw = s.flagdraw", "s.storeid",
     "CASE WHEN h.flagdraw = 'O' THEN 0 ELSE s.qty END", "CASE WHEN h.flagdraw = 'O' THEN s.qty ELSE 0 END"},
    {"tb_ic_trans h INNER JOIN tb_ic_trans_sub s ON h.docno = s.docno AND h.flagdraw = s.flagdraw", "s.storeid",
     "CASE WHEN h.flagdraw = 'O' THEN 0 ELSE s.qty END", "CASE WHEN h.flagdraw = 'O' THEN s.qty ELSE 0 END"},
    {"tb_ic_adjuststock h INNER JOIN tb_ic_adjuststock_sub s ON h.doctype = s.doctype AND h.docno = s.docno",
     "s.storeid", "CASE WHEN h.doctype = '-' THEN 0 ELSE s.qty END", "CASE WHEN h.doctype = '-' THEN s.qty ELSE 0 END"},
    // A transfer moves its lines out of one store and into the other.
    {"tb_ic_transfer h INNER JOIN tb_ic_transfer_sub s ON h.docno = s.docno", "s.stockout", "0", "s.qty"},
    {"tb_ic_transfer h INNER JOIN tb_ic_transfer_sub s ON h.docno = s.docno", "s.stockin", "s.qty", "0"},
};

}  // namespace

StockByStoreQuery stockByStoreQuery(const QString& productId, const QDate& asAt) {
    StockByStoreQuery q;
    QStringList parts;
    for (const MovementSource& m : kSources) {
        QString part =
            QStringLiteral(
                "SELECT %1 AS storeid, COALESCE(%2, 0) AS qtyin, COALESCE(%3, 0) AS qtyout FROM %4 "
                "WHERE s.productid = ?")
                .arg(QLatin1String(m.store), QLatin1String(m.qtyIn), QLatin1String(m.qtyOut), QLatin1String(m.from));
        q.values << productId;
        if (asAt.isValid()) {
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
