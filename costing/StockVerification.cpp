/*
 * Selects the lines of v_ic_cal that fail the chosen master's NOT IN test within the optional
 * dates, and turns each into seven strings.
 */
#include "costing/StockVerification.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

QVector<QStringList> missingCodes(Connection& conn, StockCodeCheck check, const QDate& from, const QDate& to) {
    // Each kind of check adds one condition first, so the WHERE clause has content even when both
    // dates are open.
    QStringList where;
    switch (check) {
        case StockCodeCheck::Product:
            where << QStringLiteral("PRODUCTID NOT IN (SELECT productid FROM tb_ic_product)");
            break;
        case StockCodeCheck::Unit:
            where << QStringLiteral("UNITID NOT IN (SELECT unitid FROM tb_ic_unit)");
            break;
        case StockCodeCheck::Store:
            where << QStringLiteral("STOREID NOT IN (SELECT storeid FROM tb_ic_store)");
            break;
    }
    QVariantList values;
    // A line without a date fails either comparison, so it is listed only when both bounds are
    // open.
    if (from.isValid()) {
        where << QStringLiteral("DOCDATE >= ?");
        values << from;
    }
    if (to.isValid()) {
        // A date with a time of day still belongs to its day.
        where << QStringLiteral("DOCDATE < ?");
        // With an end of 31 January the bound is before 1 February, which keeps a line stamped 31
        // January 15:30.
        values << to.addDays(1);
    }
    QSqlQuery q = conn.Query(QStringLiteral("SELECT DOCDATE, DOCNO, PRODUCTID, PRODUCTNAME, UNITID, STOREID, "
                                            "DESCRIPTION FROM v_ic_cal WHERE %1 ORDER BY DOCTYPE, DOCDATE, DOCNO, "
                                            "PRODUCTID")
                                 .arg(where.join(QStringLiteral(" AND "))),
                             values);
    QVector<QStringList> rows;
    while (nextRow(q)) {
        const QDate d = dateFromDb(q.value(0));
        // An undated line gets an empty string, so the other six values keep their places.
        QStringList r{d.isValid() ? gobjKeelwork().Date2Str(d) : QString()};
        for (int c = 1; c < 7; ++c) r << textFromDb(q.value(c));
        rows << r;
    }
    return rows;
}
