/*
 * Builds the twelve periods of a year, checks a list of periods that may have been edited since,
 * and counts rows in the ledger tables to tell whether a year is in use. Problems come back as
 * text or a list, empty when there is none.
 */
#include "ledger/AccountingYear.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"

int christianYear(const QString& typed) { return gobjKeelwork().Year2Eng(typed); }

QVector<PeriodDates> generatePeriods(const QDate& start) {
    QVector<PeriodDates> periods(12);
    QDate begin = start;
    for (int n = 0; n < 12; ++n) {
        // Steps from the previous begin, not from the start date: 31 January 2023 leads to 28
        // February, then 28 March, so the first period ends on 27 February.
        const QDate next = begin.addMonths(1);  // the last day of a shorter month
        periods[n] = {begin, next.addDays(-1)};
        begin = next;
    }
    return periods;
}

QString periodsProblem(const QVector<PeriodDates>& periods) {
    for (int n = 0; n < periods.size(); ++n) {
        const PeriodDates& p = periods[n];
        if (!p.begin.isValid() || !p.end.isValid()) return QStringLiteral("งวดที่ %1 ไม่มีวันที่เริ่มต้นหรือวันที่สิ้นสุด").arg(n + 1);
        if (p.end < p.begin) return QStringLiteral("งวดที่ %1 วันที่สิ้นสุดก่อนวันที่เริ่มต้น").arg(n + 1);
        if (n == 0) continue;
        // The previous end is known to be valid here, as the pass before would have returned
        // otherwise.
        const QDate expected = periods[n - 1].end.addDays(1);
        if (p.begin < expected) return QStringLiteral("งวดที่ %1 และงวดที่ %2 มีวันที่ซ้อนกัน").arg(n).arg(n + 1);
        if (p.begin > expected) return QStringLiteral("ระหว่างงวดที่ %1 และงวดที่ %2 มีวันที่ขาดหาย").arg(n).arg(n + 1);
    }
    return {};
}

QStringList yearInUse(Connection& conn) {
    struct Place {
        const char* table;
        const char* caption;
    };
    static const Place places[] = {
        {"tb_gl_trans", "รายวันทั่วไป"},        {"tb_gl_trans2plm", "รายวันรอโอน"}, {"tb_gl_accum", "ยอดสะสม"},
        {"tb_gl_accum_year", "ยอดสะสมรายปี"}, {"tb_gl_beginterm", "ยอดบัญชียกมา"},
    };
    QStringList found;
    for (const Place& p : places) {
        // A table name cannot be a bound parameter; these come from the fixed list above.
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(p.table));
        if (toInteger(conn.Scalar(sql)) > 0) found << QString::fromUtf8(p.caption);
    }
    return found;
}
