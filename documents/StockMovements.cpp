/*
 * Works out the book stock of products per store for a count sheet by adding up document lines.
 * stockMovementSources holds the rule of what moves stock and which way, as pieces of SQL;
 * countSheetBookStock turns each source into a SELECT, joins them by UNION ALL, sums them per
 * product and store, and attaches the sums to the product table. Conditions and bound values are
 * collected side by side and must stay in the same order.
 */
#include "documents/StockMovements.h"

#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>
#include <QStringList>

const QVector<StockMovementSource>& stockMovementSources() {
    // Each entry gives the joined tables, the store column, the quantity in and the quantity out.
    // The aliases h and s are required, because the query names h.docdate and s.productid. Mind
    // the ELSE branches: a tb_ic_warehouse line moves nothing unless effactstock is + or -,
    // whereas in the flagdraw and adjustment tables everything but O or - counts as incoming.
    static const QVector<StockMovementSource> sources = {
        {"tb_ic_beginterm h INNER JOIN tb_ic_beginterm_sub s ON h.docno = s.docno", "s.storeid", "s.qty", "0"},
        {"tb_ic_warehouse h INNER JOIN tb_ic_warehouse_sub s ON h.docno = s.docno AND h.doctype = s.doctype",
         "s.storeid", "CASE WHEN h.effactstock = '+' THEN s.amount ELSE 0 END",
         "CASE WHEN h.effactstock = '-' THEN s.amount ELSE 0 END"},
        {"tb_ic_transdraw h INNER JOIN tb_ic_transdraw_sub s ON h.docno = s.docno AND h.flagdraw = s.flagdraw",
         "s.storeid", "CASE WHEN h.flagdraw = 'O' THEN 0 ELSE s.qty END",
         "CASE WHEN h.flagdraw = 'O' THEN s.qty ELSE 0 END"},
        {"tb_ic_trans h INNER JOIN tb_ic_trans_sub s ON h.docno = s.docno AND h.flagdraw = s.flagdraw", "s.storeid",
         "CASE WHEN h.flagdraw = 'O' THEN 0 ELSE s.qty END", "CASE WHEN h.flagdraw = 'O' THEN s.qty ELSE 0 END"},
        {"tb_ic_adjuststock h INNER JOIN tb_ic_adjuststock_sub s ON h.doctype = s.doctype AND h.docno = s.docno",
         "s.storeid", "CASE WHEN h.doctype = '-' THEN 0 ELSE s.qty END",
         "CASE WHEN h.doctype = '-' THEN s.qty ELSE 0 END"},
        // A transfer moves its lines out of one store and into the other.
        {"tb_ic_transfer h INNER JOIN tb_ic_transfer_sub s ON h.docno = s.docno", "s.stockout", "0", "s.qty"},
        {"tb_ic_transfer h INNER JOIN tb_ic_transfer_sub s ON h.docno = s.docno", "s.stockin", "s.qty", "0"},
    };
    return sources;
}

namespace {

// An empty bound adds neither condition nor value, which keeps question marks and values in step:
// a first code with no last one gives only the >= condition.
void addRange(QStringList& where, QVariantList& values, const QString& column, const CodeRange& r) {
    if (!r.first.isEmpty()) {
        where << column + QStringLiteral(" >= ?");
        values << r.first;
    }
    if (!r.last.isEmpty()) {
        where << column + QStringLiteral(" <= ?");
        values << r.last;
    }
}

QString whereText(const QStringList& where) {
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
}

}  // namespace

QVector<BookStockLine> countSheetBookStock(Connection& conn, const QDate& asAt, const CodeRange& products,
                                           const CodeRange& stores) {
    QStringList parts;
    QVariantList values;
    for (const StockMovementSource& m : stockMovementSources()) {
        QStringList where;
        // An invalid date drops the condition, so lines of every date count.
        if (asAt.isValid()) {
            where << QStringLiteral("(h.docdate <= ? OR h.docdate IS NULL)");
            values << asAt;
        }
        addRange(where, values, QLatin1String(m.store), stores);
        addRange(where, values, QStringLiteral("s.productid"), products);
        parts << QStringLiteral(
                     "SELECT s.productid AS productid, %1 AS storeid, COALESCE(%2, 0) AS qtyin, "
                     "COALESCE(%3, 0) AS qtyout FROM %4%5")
                     .arg(QLatin1String(m.store), QLatin1String(m.qtyIn), QLatin1String(m.qtyOut),
                          QLatin1String(m.from), whereText(where));
    }
    // The product range is applied again to the outer query, or the left join would also list
    // products outside it. Its values come last, as the outer WHERE follows the joined parts. The
    // store range limits movements only, so a product with none in those stores still gets a line,
    // without a store.
    QStringList where;
    addRange(where, values, QStringLiteral("p.productid"), products);
    // The sums stay apart until they are read: the engine adds exactly, the subtraction
    // is done in fixed point.
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT p.productid, p.productname, p.default_unit, m.storeid, m.qtyin, m.qtyout "
                       "FROM tb_ic_product p LEFT OUTER JOIN (SELECT productid, storeid, SUM(qtyin) AS qtyin, "
                       "SUM(qtyout) AS qtyout FROM (%1) x GROUP BY productid, storeid) m ON m.productid = p.productid"
                       "%2 ORDER BY p.productid, COALESCE(m.storeid, '')")
            .arg(parts.join(QStringLiteral(" UNION ALL ")), whereText(where)),
        values);
    QVector<BookStockLine> lines;
    // A transfer of 5 from S1 to S2 arrives as 5 out at S1 and 5 in at S2, adding -5 and 5 to
    // their balances. The store is column 3 and the unit column 2, so they are read out of select
    // order.
    while (q.next())
        lines.push_back({textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(3)), textFromDb(q.value(2)),
                         decimalFromDb(q.value(4)) - decimalFromDb(q.value(5))});
    return lines;
}
