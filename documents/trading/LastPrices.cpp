/*
 * Builds one SELECT over the sales or purchase price view from up to three optional conditions and
 * turns its rows into typed lines. The condition text and its values grow together in one
 * SqlCondition, so the values stay matched to their question marks.
 */
#include "documents/trading/LastPrices.h"

#include "core/SqlCondition.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

namespace priceHistory {

QVector<LastPriceLine> lastPrices(Connection& conn, const LastPriceQuery& query) {
    SqlCondition where;
    if (query.asAt.isValid()) where = {QStringLiteral(" (docdate <=? or docdate IS NULL)"), {query.asAt}};
    const cKeelwork& k = gobjKeelwork();
    where = k.GetfindText(QStringLiteral("personid"), query.personId, query.personId, where);
    where = k.GetfindText(QStringLiteral("productid"), query.productId, query.productId, where);
    const QString view =
        query.side == Side::Sales ? QStringLiteral("v_sal_lastprice") : QStringLiteral("v_po_lastprice");
    const QString sql = QStringLiteral(
                            "SELECT docno, docdate, unitname, quantity, priceperunit, discount, total FROM %1 %2 "
                            "ORDER BY docdate DESC LIMIT %3")
                            .arg(view, where.isEmpty() ? QString() : QStringLiteral("WHERE") + where.text)
                            .arg(kLastPriceLines);
    QSqlQuery q = conn.Query(sql, where.values);
    QVector<LastPriceLine> lines;
    // Columns are read by position, and the struct takes the date (column 1) before the number
    // (column 0). A change to the SELECT list must be carried over here.
    while (nextRow(q))
        lines.append({dateFromDb(q.value(1)), textFromDb(q.value(0)), textFromDb(q.value(2)), decimalFromDb(q.value(3)),
                      decimalFromDb(q.value(4)), decimalFromDb(q.value(5)), decimalFromDb(q.value(6))});
    return lines;
}

}  // namespace priceHistory
