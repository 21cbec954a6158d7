/*
 * Writes an accounting year and its periods as table rows, and builds a list of twelve monthly
 * periods that can be passed in.
 */
#include "support/OpenPeriods.h"

#include "db/Connection.h"

void openPeriods(Connection& conn, const QVector<TestPeriod>& periods) {
    // The list must not be empty: its first period gives the start, whose year goes on every
    // period row.
    const QDate start = periods.front().first;
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (?, ?, ?)"),
                 {start.year(), start.month(), start.day()});
    for (const TestPeriod& p : periods)
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     {start.year(), p.number, p.first, p.last, p.locked ? 1 : 0});
}

void openPeriods(Connection& conn) { openPeriods(conn, {{1, QDate(2024, 1, 1), QDate(2024, 12, 31)}}); }

QVector<TestPeriod> monthlyPeriods(const QDate& start) {
    QVector<TestPeriod> v;
    for (int n = 1; n <= 12; ++n) {
        const QDate b = start.addMonths(n - 1);
        // A start of 1 February 2024 makes the first period 1 to 29 February.
        v.append({n, b, b.addMonths(1).addDays(-1)});
    }
    return v;
}
