#include "balances/PeriodBalances.h"
#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "ledger/LedgerRunRows.h"
#include "ledger/LedgerRuns.h"
#include "postings/JournalLock.h"
#include "schema/MenuIds.h"
#include "schema/MenuTable.h"
#include "upkeep/backup/BackupRestore.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

using namespace ledgerrows;

namespace {

const QString kSource = QStringLiteral("LedgerRuns");

QString allPeriods(const QString& pattern) { return periodList(1, 12, pattern); }
QString periodColumns() { return allPeriods(QStringLiteral("period%1")); }
QString zeros() { return QStringList(12, QStringLiteral("0")).join(QStringLiteral(", ")); }

struct YearSpan {
    QDate begin, end;
};

YearSpan yearSpan(Connection& conn) { return {periodSpan(conn, 1).begin, periodSpan(conn, 12).end}; }

}  // namespace

int unpostedInYear(Connection& conn) {
    const YearSpan y = yearSpan(conn);
    if (!y.begin.isValid() || !y.end.isValid()) return 0;
    return int(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE (postgl = 0 OR postgl IS NULL) "
                                          "AND docdate >= ? AND docdate <= ?"),
                           {y.begin, y.end})
                   .toLongLong());
}

namespace {

QString shownYear(int year) { return QString::number(kw().Year2Default(year)); }
QString dateText(const QDate& d) { return kw().Date2Str(d); }

// What the close needs before it changes anything: the open year itself, not closed yet
// and after every closed one, its twelve periods one after another, the account a detail
// account of the chart, and every voucher of the year posted. Returns the year's dates.
YearSpan checkYearToClose(Connection& conn, const CloseYearOptions& o) {
    const qint64 open = toInteger(conn.Scalar(QStringLiteral("SELECT MAX(glyear) FROM tb_gl_period")));
    if (open != o.year)
        throw RunRefusal(QStringLiteral("ปีบัญชี %1 ไม่ใช่ปีบัญชีปัจจุบัน (%2) ไม่สามารถประมวลผลสิ้นปีได้..")
                             .arg(shownYear(o.year), open > 0 ? shownYear(int(open)) : QStringLiteral("-")));
    const QVariant lastClosed = conn.Scalar(QStringLiteral("SELECT MAX(glyear) FROM tb_gl_accum_year"));
    if (!lastClosed.isNull() && toInteger(lastClosed) >= o.year)
        throw RunRefusal(QStringLiteral("ปีบัญชี %1 ประมวลผลสิ้นปีไปแล้ว ไม่สามารถประมวลผลซ้ำได้..")
                             .arg(shownYear(int(toInteger(lastClosed)))));

    const QVector<PeriodDates> spans = periodSpans(conn, 1, 12);
    for (int i = 0; i < spans.size(); ++i) {
        if (spans[i].end < spans[i].begin)
            throw RunRefusal(QStringLiteral("งวดที่ %1 สิ้นสุดก่อนวันเริ่มต้น โปรดตรวจสอบรอบบัญชี..").arg(i + 1));
        if (i > 0 && spans[i].begin != spans[i - 1].end.addDays(1))
            throw RunRefusal(QStringLiteral("งวดที่ %1 ไม่ได้เริ่มต่อจากวันสิ้นสุดของงวดที่ %2 (%3) โปรดตรวจสอบรอบบัญชี..")
                                 .arg(i + 1)
                                 .arg(i)
                                 .arg(dateText(spans[i - 1].end)));
    }
    const YearSpan y{spans.first().begin, spans.last().end};
    const QDate closed = closedThrough(conn);
    if (closed.isValid() && y.begin <= closed)
        throw RunRefusal(QStringLiteral("งวดที่ 1 เริ่มวันที่ %1 ซึ่งอยู่ในปีที่ประมวลผลสิ้นปีแล้ว (ถึงวันที่ %2) "
                                        "โปรดกำหนดรอบบัญชีของปีใหม่ก่อน..")
                             .arg(dateText(y.begin), dateText(closed)));

    const QVariant flag =
        conn.Scalar(QStringLiteral("SELECT flag FROM tb_gl_accchart WHERE accno = ?"), {o.retainedAccount});
    if (!flag.isValid()) throw RunRefusal(QStringLiteral("ไม่พบ รหัสผังบัญชี [%1]").arg(o.retainedAccount));
    if (toInteger(flag) != 0)
        throw RunRefusal(QStringLiteral("รหัสผังบัญชี [%1] เป็นบัญชีคุม โปรดระบุบัญชีย่อย..").arg(o.retainedAccount));

    const int unposted = unpostedInYear(conn);
    if (unposted > 0) throw RunRefusal(unpostedInYearText(unposted));
    return y;
}

}  // namespace

QString unpostedInYearText(int count) {
    return QStringLiteral(
               "ข้อมูลระบบบัญชีบางส่วน ไม่ได้ดำเนินการผ่านรายการแยกประเภท (%1 เอกสาร)\r\n"
               "โปรดผ่านรายการ (เมนู %2) หรือลบเอกสารเหล่านั้นก่อนประมวลผลสิ้นปี..")
        .arg(count)
        .arg(menudecl::menuNumber(menuid::kPostLedger));
}

namespace {

void backupBeforeClose(Connection& conn, const CloseYearOptions& o) {
    QString error;
    BackupRestore backup;
    if (!backup.backupDatabase(conn, o.backupPath, {}, &error))
        throw RunRefusal(QStringLiteral("สำรองข้อมูลก่อนประมวลผลสิ้นปีไม่สำเร็จ ข้อมูลยังคงเดิม\r\n") + error);
}

// Every account and every opening balance gets its row of period balances, so that
// no balance is lost from the new year.
void addOpeningRows(Connection& conn) {
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_accum (accno, depid, projectid, %1) "
                                "SELECT b.accno, b.depid, b.projectid, %2 FROM tb_gl_beginterm b "
                                "WHERE EXISTS (SELECT 1 FROM tb_gl_accchart c WHERE c.accno = b.accno) "
                                "AND NOT EXISTS (SELECT 1 FROM tb_gl_accum a WHERE a.accno = b.accno "
                                "AND a.depid = b.depid AND a.projectid = b.projectid)")
                     .arg(periodColumns(), zeros()));
}

// The year's result of the income and expense accounts goes into period 12 of the
// retained earnings, on top of what that period holds: kept sums, added as wide as they are
// kept, and refused naming the account past what a kept sum holds.
void closeIntoRetained(Connection& conn, const CloseYearOptions& o) {
    QSqlQuery q = conn.Query(QStringLiteral("SELECT %1, SUM(b.amountdr), SUM(ABS(b.amountcr)) FROM tb_gl_accum a "
                                            "JOIN tb_gl_accchart c ON c.accno = a.accno LEFT JOIN tb_gl_beginterm b "
                                            "ON b.accno = a.accno AND b.depid = a.depid AND b.projectid = a.projectid "
                                            "WHERE c.flag = 0 AND c.typeid IN (4, 5)")
                                 .arg(allPeriods(QStringLiteral("SUM(a.period%1)"))));
    const bool any = nextRow(q);
    try {
        DecimalSum result;
        if (any) {
            for (int i = 0; i < 13; ++i) result += decimalSumFromDb(q.value(i));
            result -= decimalSumFromDb(q.value(13));
        }
        const DecimalSum held = decimalSumFromDb(conn.Scalar(
            QStringLiteral("SELECT period12 FROM tb_gl_accum WHERE accno = ? AND depid = '-' AND projectid = '-'"),
            {o.retainedAccount}));
        conn.Execute(QStringLiteral("UPDATE tb_gl_accum SET period12 = ? WHERE accno = ? AND depid = '-' AND "
                                    "projectid = '-'"),
                     {QVariant::fromValue(held + result), o.retainedAccount});
    } catch (const std::overflow_error&) {
        throw RunRefusal(pastKeptSumText(o.retainedAccount, 12));
    } catch (const SvError& e) {
        if (e.number() != SvError::Overflow) throw;
        throw RunRefusal(pastKeptSumText(o.retainedAccount, 12));
    }
}

// Amounts are summed and compared exactly: each opening's debit less its credit taken
// as a positive amount, a negative credit counted as a debit, by the engine's exact
// sum; a sign read from the sum as a double (on SQLite a sum no double holds is a blob,
// which compares above every number), never from the sum itself.
QString signOf(const QString& sum) { return QStringLiteral("CAST(%1 AS DOUBLE PRECISION)").arg(sum); }

// The year's balances kept per account: what it brought forward and each period's movement.
void keepYearBalances(Connection& conn, const CloseYearOptions& o, const YearSpan& y) {
    const Dialect& dialect = conn.dialect();
    const QString negativeCredit = signOf(QStringLiteral("amountcr")) + QStringLiteral(" < 0");
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_accum_year WHERE glyear = ?"), {o.year});
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_accum_year (glyear, accno, depid, projectid, amount_bf, %1, "
                                "bdate, ndate) "
                                "SELECT ?, c.accno, COALESCE(a.depid, ''), COALESCE(a.projectid, ''), "
                                "COALESCE(b.bf, 0), %2, ?, ? "
                                "FROM tb_gl_accchart c LEFT JOIN tb_gl_accum a ON a.accno = c.accno "
                                "LEFT JOIN (SELECT accno, depid, projectid, %3 AS bf FROM (SELECT accno, depid, "
                                "projectid, amountdr AS dr, CASE WHEN %4 THEN NULL ELSE amountcr END AS cr "
                                "FROM tb_gl_beginterm UNION ALL SELECT accno, depid, projectid, amountcr, NULL "
                                "FROM tb_gl_beginterm WHERE %4) x GROUP BY accno, depid, projectid) b "
                                "ON b.accno = a.accno AND b.depid = a.depid AND b.projectid = a.projectid "
                                "WHERE c.flag = 0")
                     .arg(periodColumns(), allPeriods(QStringLiteral("a.period%1")),
                          dialect.netSum(QStringLiteral("dr"), QStringLiteral("cr")), negativeCredit),
                 {o.year, y.begin, y.end});
    if (toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_accum_year WHERE glyear = ?"), {o.year})) == 0)
        throw RunRefusal(QStringLiteral("ผังบัญชีไม่มีบัญชีย่อย ไม่สามารถประมวลผลสิ้นปีได้.."));
}

QString openingPastRangeText(const QString& account) {
    return QStringLiteral(
               "ยอดยกมาของปีใหม่ของบัญชี %1 เกินกว่าที่ยอดยกมาเก็บได้ (ไม่เกิน 99,999,999,999,999.9999) "
               "จึงประมวลผลสิ้นปีไม่ได้ ข้อมูลยังคงเดิม\nโปรดตรวจสอบรายการบัญชีของบัญชีนี้..")
        .arg(account.trimmed());
}

// The new opening balances: each row's year total, summed exactly by the engine. An opening
// is an amount of the opening balances' form, decimal(18,4): a year total past it is
// refused, naming its account, before any is written.
void writeNewOpenings(Connection& conn, const CloseYearOptions& o) {
    const Dialect& dialect = conn.dialect();
    QStringList parts{
        QStringLiteral("SELECT accno, depid, projectid, amount_bf AS v FROM tb_gl_accum_year "
                       "WHERE glyear = ?")};
    QVariantList years{o.year};
    for (int n = 1; n <= 12; ++n) {
        parts
            << QStringLiteral("SELECT accno, depid, projectid, period%1 FROM tb_gl_accum_year WHERE glyear = ?").arg(n);
        years << o.year;
    }
    // The income and expense accounts open the new year at nothing.
    const QString carried = QStringLiteral("accno NOT IN (SELECT accno FROM tb_gl_accchart WHERE typeid IN (4, 5))");
    const QString rows = QStringLiteral("(") + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") u ");
    const QString grouped = QStringLiteral(" GROUP BY accno, depid, projectid");
    // Read first as doubles, just below the bound, then each such total exactly.
    QSqlQuery large = conn.Query(QStringLiteral("SELECT accno, SUM(v) FROM ") + rows + QStringLiteral("WHERE ") +
                                     carried + grouped + QStringLiteral(" HAVING ") +
                                     signOf(QStringLiteral("ABS(SUM(v))")) + QStringLiteral(" >= 1e13 ORDER BY accno"),
                                 years);
    while (nextRow(large)) {
        bool fits = false;
        try {
            fits = decimalSumFromDb(large.value(1)).fitsNarrow();
        } catch (const SvError&) {}
        if (!fits) throw RunRefusal(openingPastRangeText(textFromDb(large.value(0))));
    }
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_beginterm"));
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_beginterm (accno, depid, projectid, amountdr, amountcr, rowitem) "
                                "SELECT accno, depid, projectid, CASE WHEN %3 AND %1 >= 0 THEN SUM(v) ELSE 0 END, "
                                "CASE WHEN %3 AND %1 < 0 THEN %2 ELSE 0 END, 0 FROM ")
                         .arg(signOf(QStringLiteral("SUM(v)")),
                              dialect.netSum(QStringLiteral("0"), QStringLiteral("v")), carried) +
                     rows + grouped,
                 years);
}

// The new year opens balanced or not at all.
void checkOpeningsBalance(Connection& conn) {
    QSqlQuery q = conn.Query(QStringLiteral("SELECT SUM(amountdr), SUM(amountcr) FROM tb_gl_beginterm"));
    const bool any = nextRow(q);
    const DecimalSum dr = any ? decimalSumFromDb(q.value(0)) : DecimalSum();
    const DecimalSum cr = any ? decimalSumFromDb(q.value(1)) : DecimalSum();
    if (dr != cr)
        throw RunRefusal(
            QStringLiteral("ยอดยกมาของปีใหม่ไม่สมดุลย์ เดบิต %1 เครดิต %2 ผลต่าง %3\r\n"
                           "โปรดตรวจสอบรายการบัญชี (เมนู %4) และยอดยกมาต้นปีก่อนประมวลผลสิ้นปี..")
                .arg(dr.format(4), cr.format(4), (dr - cr).format(4), menudecl::menuNumber(menuid::kVerifyLedger)));
}

void deleteYearVouchers(Connection& conn, const YearSpan& y) {
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_transsub WHERE (bookid, docno) IN (SELECT j.bookid, j.docno "
                                "FROM tb_gl_trans j WHERE j.postgl = 1 AND j.docdate >= ? AND j.docdate <= ?)"),
                 {y.begin, y.end});
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans WHERE postgl = 1 AND docdate >= ? AND docdate <= ?"),
                 {y.begin, y.end});
}

// Each period one calendar year on; a period ending on a month's last day ends on that
// month's last day (28 February becomes 29 February in a leap year), and a period that
// followed the one before still follows it.
void movePeriodsOn(Connection& conn, const CloseYearOptions& o) {
    QVector<PeriodDates> old, moved;
    QVector<int> numbers;
    {
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT glperiod, bdate, ndate FROM tb_gl_periodsub ORDER BY glperiod"));
        while (nextRow(q)) {
            numbers << int(toInteger(q.value(0)));
            old.push_back({dateFromDb(q.value(1)), dateFromDb(q.value(2))});
        }
    }
    for (int i = 0; i < old.size(); ++i) {
        PeriodDates m{old[i].begin.addYears(1), old[i].end.addYears(1)};
        if (old[i].end.isValid() && old[i].end.day() == old[i].end.daysInMonth())
            m.end = QDate(m.end.year(), m.end.month(), 1).addMonths(1).addDays(-1);
        if (i > 0 && old[i].begin.isValid() && old[i - 1].end.isValid() && old[i].begin == old[i - 1].end.addDays(1))
            m.begin = moved[i - 1].end.addDays(1);
        moved << m;
    }
    conn.Execute(QStringLiteral("UPDATE tb_gl_period SET glyear = ?"), {o.year + 1});
    for (int i = 0; i < moved.size(); ++i)
        conn.Execute(QStringLiteral("UPDATE tb_gl_periodsub SET glyear = ?, bdate = ?, ndate = ?, gllock = 0 "
                                    "WHERE glperiod = ?"),
                     {o.year + 1, moved[i].begin, moved[i].end, numbers[i]});
}

}  // namespace

void closeYear(LedgerRun& run, const CloseYearOptions& o) {
    Connection& conn = run.conn();
    if (run.journalMode() != RunLockMode::Alone)
        throw SvError(SvError::InvalidCall, QStringLiteral("closeYear needs the journal alone"), kSource);
    run.setSteps(1 + kAccumulateSteps + 4 + (o.movePeriods ? 1 : 0));
    const YearSpan y = checkYearToClose(conn, o);

    run.step(QStringLiteral("สำรองข้อมูล..."));
    backupBeforeClose(conn, o);

    // The year's periods are accumulated here, in the close's own snapshot, so that every
    // voucher the close deletes is in the balances it carries forward.
    accumulateWithinRun(run, 1, 12);

    run.step(QStringLiteral("ปิดเข้ากำไรขาดทุนสะสม..."));
    addOpeningRows(conn);
    closeIntoRetained(conn, o);

    run.step(QStringLiteral("ปรับปรุงยอดสะสม..."));
    keepYearBalances(conn, o, y);

    run.step(QStringLiteral("ปรับปรุงยอดยกมา..."));
    writeNewOpenings(conn, o);
    checkOpeningsBalance(conn);

    run.step(QStringLiteral("ลบรายการรายวัน..."));
    deleteYearVouchers(conn, y);

    if (!o.movePeriods) return;
    run.step(QStringLiteral("ปรับปรุงรอบบัญชี..."));
    movePeriodsOn(conn, o);
}
