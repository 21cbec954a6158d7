#include "balances/PeriodBalances.h"

#include "balances/BalancesDialect.h"
#include "core/Decimal.h"
#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "runs/LedgerRun.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>

QString periodList(int from, int to, const QString& pattern) {
    QStringList parts;
    for (int n = from; n <= to; ++n) parts << pattern.arg(n);
    return parts.join(QStringLiteral(", "));
}

QString anyPeriod(int from, int to, const QString& pattern) {
    QStringList parts;
    for (int n = from; n <= to; ++n) parts << pattern.arg(n);
    return parts.join(QStringLiteral(" OR "));
}

PeriodDates periodSpan(Connection& conn, int period) {
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT bdate, ndate FROM tb_gl_periodsub WHERE glperiod = ? ORDER BY glyear DESC LIMIT 1"),
        {period});
    if (!nextRow(q)) return {};
    return {dateFromDb(q.value(0)), dateFromDb(q.value(1))};
}

QVector<PeriodDates> periodSpans(Connection& conn, int from, int to) {
    QVector<PeriodDates> spans;
    for (int n = from; n <= to; ++n) {
        const PeriodDates s = periodSpan(conn, n);
        if (!s.begin.isValid() || !s.end.isValid())
            throw RunRefusal(QStringLiteral("ไม่พบวันที่ของงวดที่ %1 โปรดกำหนดรอบบัญชีก่อน..").arg(n));
        spans << s;
    }
    return spans;
}

bool periodsDated(Connection& conn) {
    for (int n = 1; n <= 12; ++n) {
        const PeriodDates s = periodSpan(conn, n);
        if (!s.begin.isValid() || !s.end.isValid()) return false;
    }
    return true;
}

QString pastKeptSumText(const QString& account, int period) {
    return QStringLiteral(
               "ยอดสะสมงวดที่ %1 ของบัญชี %2 เกินกว่าที่เก็บได้ (ไม่เกิน 9,999,999,999,999,999,999,999,999,999,999.9999) "
               "จึงคำนวนยอดสะสมไม่ได้ ข้อมูลยังคงเดิม\nโปรดตรวจสอบรายการบัญชีของบัญชีนี้..")
        .arg(period)
        .arg(account.trimmed());
}

void refusePastKeptSums(Connection& conn, const QString& rows, int from, int to, const QString& pattern,
                        const QVariantList& params) {
    // Read first roughly, a decade below the bound, then each such sum exactly.
    const QString roughly = balancesDialect(conn.dialect()).atLeastInSize(pattern, QStringLiteral("1e33"));
    QSqlQuery q = conn.Query(QStringLiteral("SELECT accno, %1 FROM (%2) x WHERE %3 ORDER BY accno")
                                 .arg(periodList(from, to, pattern), rows, anyPeriod(from, to, roughly)),
                             params);
    while (nextRow(q))
        for (int n = from; n <= to; ++n) {
            bool fits = true;
            try {
                (void)decimalSumFromDb(q.value(1 + n - from));
            } catch (const SvError&) {
                fits = false;
            }
            if (!fits) throw RunRefusal(pastKeptSumText(textFromDb(q.value(0)), n));
        }
}

namespace {

QString zeros() { return QStringList(12, QStringLiteral("0")).join(QStringLiteral(", ")); }
QString periodColumns() { return periodList(1, 12, QStringLiteral("period%1")); }
QString allPeriods(const QString& pattern) { return periodList(1, 12, pattern); }

// Rows of accounts that left the chart go. Each row is looked up in the chart's key, a plan
// that stays linear whatever the statistics say of a table just filled (a semi-join over a
// grouped subquery was planned as a nested loop re-running the subquery for every row).
void dropRowsOffChart(Connection& conn, const BalancesDialect& part) {
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_accum WHERE accno IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
                                "tb_gl_accchart c WHERE c.accno = %1)")
                     .arg(part.asCode(QStringLiteral("tb_gl_accum.accno"))));
}

// Every account of the chart gets its row without department and project.
void addAccountRows(Connection& conn, const BalancesDialect& part) {
    const auto none = [&part](const QString& column) { return part.codeKey(column) + QStringLiteral(" = '-'"); };
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_accum (accno, depid, projectid, %1) "
                       "SELECT c.accno, '-', '-', %2 FROM tb_gl_accchart c WHERE NOT EXISTS "
                       "(SELECT 1 FROM tb_gl_accum a WHERE a.accno = c.accno AND %3 AND %4)")
            .arg(periodColumns(), zeros(), none(QStringLiteral("a.depid")), none(QStringLiteral("a.projectid"))));
}

// The posted lines of the periods' vouchers summed exactly per account, department and
// project, the periods side by side; returns the table holding the sums.
QString sumPostedLines(LedgerRun& run, const BalancesDialect& part, int from, int to,
                       const QVector<PeriodDates>& spans) {
    // A voucher's period: the first period of the range holding its date, from the bound
    // period dates; a voucher outside them all stays out.
    run.step(QStringLiteral("คำนวนยอดสะสม งวดที่ [%1-%2]").arg(from).arg(to));
    PostedPeriods posted;
    posted.from = from;
    posted.to = to;
    posted.period = QStringLiteral("CASE");
    posted.first = spans.first().begin;
    posted.last = spans.first().end;
    for (int i = 0; i < spans.size(); ++i) {
        posted.period += QStringLiteral(" WHEN docdate >= ? AND docdate <= ? THEN %1").arg(from + i);
        posted.dates << spans[i].begin << spans[i].end;
        posted.first = qMin(posted.first, spans[i].begin);
        posted.last = qMax(posted.last, spans[i].end);
    }
    posted.period += QStringLiteral(" END");
    posted.net = run.conn().dialect().netSum(QStringLiteral("l.amountdr"), QStringLiteral("l.amountcr"));
    return part.sumPostedLines(run, posted);
}

// Writes the balance rows whose values change and adds those the sums lack, then gives
// every account of the chart its row.
void writeBalanceRows(LedgerRun& run, const BalancesDialect& part, int from, int to, const QString& sums) {
    Connection& conn = run.conn();
    run.step(QStringLiteral("คำนวนยอดสะสม"));
    refusePastKeptSums(conn, QStringLiteral("SELECT * FROM %1").arg(sums), from, to, QStringLiteral("p%1"), {});
    part.writeBalanceRows(conn, from, to, sums);
    // The accounts without such a row yet, their row of nothing.
    addAccountRows(conn, part);
}

void rollUpControlAccounts(LedgerRun& run, const BalancesDialect& part) {
    Connection& conn = run.conn();
    const Dialect& d = conn.dialect();
    const auto key = [&part](const QString& column) { return part.codeKey(column); };
    // Control accounts: their row without department and project holds the sums of their
    // children, level by level from the bottom; their other rows hold nothing, found through
    // the key. Again only rows whose values change are written.
    const QString parents = QStringLiteral("SELECT DISTINCT parent FROM tb_gl_accchart WHERE parent <> ''");
    conn.Execute(QStringLiteral("UPDATE tb_gl_accum SET %1 WHERE accno %2 AND NOT (%3 = '-' AND %4 = '-') AND (%5)")
                     .arg(allPeriods(QStringLiteral("period%1 = 0")), part.oneOf(parents), key(QStringLiteral("depid")),
                          key(QStringLiteral("projectid")),
                          anyPeriod(1, 12, QStringLiteral("period%1 IS NULL OR period%1 <> 0"))));
    // Only the levels whose accounts have a parent hold anything to roll up.
    QSet<qint64> childLevels;
    {
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT DISTINCT level_acc FROM tb_gl_accchart WHERE parent <> '' "
                                      "AND level_acc IS NOT NULL"));
        while (nextRow(q)) childLevels.insert(toInteger(q.value(0)));
    }
    // Each account's rows summed first, by the codes as written, then the accounts of the
    // level by their parent, each account finding its place in the chart by the chart's key.
    const QString rolled =
        QStringLiteral(
            "SELECT c.parent AS accno, %1 FROM (SELECT %2 AS accno, %3 FROM tb_gl_accum GROUP BY %2) s%4 "
            "WHERE c.parent <> '' AND c.level_acc = ? GROUP BY c.parent")
            .arg(allPeriods(QStringLiteral("COALESCE(SUM(s.p%1), 0) AS p%1")), key(QStringLiteral("accno")),
                 allPeriods(QStringLiteral("SUM(period%1) AS p%1")),
                 d.keyedRowsSql(QStringLiteral("tb_gl_accchart"), QStringLiteral("c"),
                                QStringLiteral("c.parent, c.level_acc"), {QStringLiteral("accno")},
                                QStringLiteral("c.accno = %1").arg(part.asCode(QStringLiteral("s.accno"))), QString()));
    // Each parent's sums then find the parent's row by the balances' key, whatever the server's
    // statistics say of a table just written (joined as tables are, its rows counted as none,
    // the sums were summed again for every row of it); those whose values change are noted
    // with their place, and written by it.
    const QString place = QStringLiteral("t.") + part.placeColumn();
    // The sums as summed, of any size: one past what a kept sum holds is refused, naming the
    // account, before any is written (such a sum differs from what its row holds).
    QStringList columns{QStringLiteral("place ") + part.placeType(),
                        QStringLiteral("accno ") + d.columnType(ColumnType::VarChar, 15)};
    for (int n = 1; n <= 12; ++n) columns << QStringLiteral("p%1 NUMERIC").arg(n);
    conn.Execute(
        QStringLiteral("CREATE TEMPORARY TABLE %1 (%2)").arg(kBalanceRolled, columns.join(QStringLiteral(", "))));
    const QString noted =
        QStringLiteral("INSERT INTO %1 (place, accno, %2) SELECT %3, g.accno, %4 FROM (%5) g%6 WHERE %7")
            .arg(kBalanceRolled, allPeriods(QStringLiteral("p%1")), place, allPeriods(QStringLiteral("g.p%1")), rolled,
                 d.keyedRowsSql(QStringLiteral("tb_gl_accum"), QStringLiteral("t"),
                                place + QStringLiteral(", ") + allPeriods(QStringLiteral("t.period%1")),
                                {QStringLiteral("accno"), QStringLiteral("depid"), QStringLiteral("projectid")},
                                QStringLiteral("t.accno = g.accno AND t.depid = '-' AND t.projectid = '-'"), QString()),
                 anyPeriod(1, 12, QStringLiteral("t.period%1 IS NULL OR t.period%1 <> g.p%1")));
    const QString written =
        QStringLiteral("UPDATE tb_gl_accum SET %1 FROM %2 d WHERE tb_gl_accum.%3 = d.place")
            .arg(allPeriods(QStringLiteral("period%1 = d.p%1")), kBalanceRolled, part.placeColumn());
    for (int level = 5; level >= 1; --level) {
        run.step(QStringLiteral("ปรับปรุงผังบัญชีคุม ลำดับที่ [%1]").arg(level));
        if (!childLevels.contains(level)) continue;
        if (conn.Execute(noted, {level}) == 0) continue;
        refusePastKeptSums(conn, QStringLiteral("SELECT * FROM %1").arg(kBalanceRolled), 1, 12, QStringLiteral("p%1"),
                           {});
        conn.Execute(written);
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(kBalanceRolled));
    }
    conn.Execute(QStringLiteral("DROP TABLE %1").arg(kBalanceRolled));
}

}  // namespace

void accumulateWithinRun(LedgerRun& run, int from, int to) {
    run.step(QStringLiteral("คำนวนยอดสะสม"));
    const QVector<PeriodDates> spans = periodSpans(run.conn(), from, to);
    const BalancesDialect& part = balancesDialect(run.conn().dialect());
    dropRowsOffChart(run.conn(), part);
    writeBalanceRows(run, part, from, to, sumPostedLines(run, part, from, to, spans));
    rollUpControlAccounts(run, part);
}

void accumulatePeriods(LedgerRun& run, int from, int to) {
    run.setSteps(kAccumulateSteps);
    accumulateWithinRun(run, from, to);
}
