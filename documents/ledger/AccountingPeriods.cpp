/*
 * Reads a year's periods in their order and replaces the stored year with another. Both loads give
 * the same periods; one filters the year in the statement, the other reads the whole table into
 * the shown rows and filters afterwards. A save empties both tables before it writes, so the
 * periods of one year at most are on file after it.
 */
#include "documents/ledger/AccountingPeriods.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/ShownRows.h"

#include <QSqlQuery>

namespace accountingPeriods {

QVector<StoredPeriod> load(Connection& conn, int year) {
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT bdate, ndate, gllock FROM tb_gl_periodsub WHERE glyear = ? ORDER BY glperiod"), {year});
    QVector<StoredPeriod> periods;
    while (nextRow(q)) periods.append({q.value(0).toDate(), q.value(1).toDate(), toInteger(q.value(2)) == 1});
    return periods;
}

QVector<StoredPeriod> load(Connection& conn, int year, ShownRows& shown) {
    const ShownRead read{QStringLiteral("tb_gl_periodsub"),
                         {QStringLiteral("glyear"), QStringLiteral("glperiod"), QStringLiteral("bdate"),
                          QStringLiteral("ndate"), QStringLiteral("gllock")},
                         {},
                         {},
                         QStringLiteral("t.glyear, t.glperiod")};
    // The rows of other years are read too, since a save removes them with the rest, but they are
    // left out of the answer.
    QVector<StoredPeriod> periods;
    for (const QVariantList& r : shown.read(conn, read))
        if (toInteger(r[0]) == year) periods.append({r[2].toDate(), r[3].toDate(), toInteger(r[4]) == 1});
    return periods;
}

void save(Connection& conn, int year, int month, int day, const QVector<StoredPeriod>& periods) {
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_period"));
    removePeriods(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (?, ?, ?)"),
                 {year, month, day});
    // The period number is the place in the list counted from 1: the first entry is stored as
    // glperiod 1, a twelfth as 12.
    for (int n = 0; n < periods.size(); ++n)
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     {year, n + 1, periods[n].begin, periods[n].end, periods[n].locked ? 1 : 0});
}

void removePeriods(Connection& conn) { conn.Execute(QStringLiteral("DELETE FROM tb_gl_periodsub")); }

}  // namespace accountingPeriods
