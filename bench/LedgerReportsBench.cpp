// The ledger balance reports on a busy journal: the full trial balance and the general
// ledger of half a year through the report engine to PDF and to .xlsx, against the bare
// grouped query (the general ledger: the bare query of its lines) drawn by QPainter or
// written by libxlsxwriter; the general ledger's first preview page against the bare
// query's first rows; the twelve-month trial balance against its bare query drawn. Each
// figure at a tenth of the journal and at the whole, so that the ratios can be compared.
#include "bench/BareReports.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "bench/ReportRuns.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportOutput.h"
#include "reports/ledger/LedgerLayouts.h"
#include "reports/ledger/LedgerQueries.h"
#include "schema/BankBookMonths.h"
#include "schema/CompanySchema.h"

#include <QSqlQuery>

#include <iterator>
#include <tuple>
#include <vector>

namespace bench {

namespace {

constexpr int kLinesPerVoucher = 10;
constexpr int kAccounts = 500;

void fillChart(Connection& conn) {
    Transaction tx(conn);
    conn.Execute(numbersBelow(5) +
                 QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, "
                                "flag) SELECT 'C' || x, 'คุม ' || x, '', 1, 1 + x, 1 FROM n"));
    conn.Execute(numbersBelow(kAccounts) +
                 QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) "
                                "SELECT 'A' || (1000 + x), 'บัญชี ' || x, 'C' || (x % 5), 2, 1 + x % 5, 0 FROM n"));
    conn.Execute(numbersBelow(kAccounts) +
                 QStringLiteral("INSERT INTO tb_gl_beginterm (accno, depid, projectid, amountdr, amountcr, rowitem) "
                                "SELECT 'A' || (1000 + x), '-', '-', CASE WHEN x % 2 = 0 THEN 1000.5 ELSE 0 END, "
                                "CASE WHEN x % 2 = 1 THEN 1000.5 ELSE 0 END, x FROM n"));
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 1, 1)"));
    for (int p = 1; p <= 12; ++p) {
        const QDate b(2024, p, 1);
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) "
                                    "VALUES (2024, ?, ?, ?, 0)"),
                     {p, b, b.addMonths(1).addDays(-1)});
    }
    conn.Execute(QStringLiteral("CREATE TABLE bench_days (n INTEGER, d %1, m INTEGER)")
                     .arg(conn.dialect().columnType(ColumnType::DateTime)));
    int i = 0;
    for (QDate x(2024, 1, 1); x.year() == 2024; x = x.addDays(1), ++i)
        conn.Execute(QStringLiteral("INSERT INTO bench_days (n, d, m) VALUES (?, ?, ?)"), {i, x, x.month()});
    tx.commit();
}

// Vouchers [from, to) through the year, nine in ten posted; each line pair balances.
void fillVouchers(Connection& conn, qint64 from, qint64 to) {
    Transaction tx(conn);
    conn.Execute(numbersBelow(to - from) +
                 QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                                "postgl) SELECT 'GL', 'JV', 'V' || (x + %1), (SELECT d FROM bench_days WHERE "
                                "bench_days.n = (x + %1) % 366), 'รายการ ' || (x + %1), 0, CASE WHEN (x + %1) % 10 = 9 "
                                "THEN 0 ELSE 1 END FROM n")
                     .arg(from));
    conn.Execute(numbersBelow((to - from) * kLinesPerVoucher) +
                 QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, "
                                "amountdr, amountcr, rowitem) SELECT 'GL', 'JV', 'V' || (x / %1 + %2), "
                                "'A' || (1000 + ((x % 100003) * 7919 + x / %1) % %3), 'D' || (x % 3), '-', "
                                "CASE WHEN x % 2 = 0 THEN ((x / 2) % 1000) + 0.25 ELSE 0 END, "
                                "CASE WHEN x % 2 = 1 THEN ((x / 2) % 1000) + 0.25 ELSE 0 END, x % %1 + 1 FROM n")
                     .arg(kLinesPerVoucher)
                     .arg(from)
                     .arg(kAccounts));
    // The period balances as the accumulation run leaves them: posted lines by account,
    // department and project, per month.
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_accum"));
    QStringList periods, sums;
    for (int p = 1; p <= 12; ++p) {
        periods << QStringLiteral("period%1").arg(p);
        sums << QStringLiteral("SUM(CASE WHEN d.m = %1 THEN s.amountdr - s.amountcr END)").arg(p);
    }
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_accum (accno, depid, projectid, %1) SELECT s.accno, s.depid, "
                                "s.projectid, %2 FROM tb_gl_transsub s JOIN tb_gl_trans h ON h.bookid = s.bookid "
                                "AND h.docno = s.docno JOIN bench_days d ON d.d = h.docdate WHERE h.postgl = 1 "
                                "GROUP BY s.accno, s.depid, s.projectid")
                     .arg(periods.join(QStringLiteral(", ")), sums.join(QStringLiteral(", "))));
    tx.commit();
    settleTables(
        conn, {"tb_gl_trans", "tb_gl_transsub", "tb_gl_accum", "tb_gl_beginterm", "tb_gl_accchart", "tb_gl_bookmonth"});
}

const QDate kFrom(2024, 7, 1);
const QDate kTo(2024, 12, 31);

reports::LedgerBalanceOptions halfYear() {
    reports::LedgerBalanceOptions o;
    o.from = kFrom;
    o.to = kTo;
    o.posting = reports::Posting::Posted;
    return o;
}

rpt::ReportParams params(const QString& caption, const QString& from = QStringLiteral("01/07/2024")) {
    rpt::ReportParams p;
    p.caption = caption;
    rpt::RangeValue d;
    d.name = QStringLiteral("txtDate");
    d.caption = QStringLiteral("วันที่เอกสาร");
    d.kind = rpt::RangeKind::Date;
    d.from = from;
    d.to = QStringLiteral("31/12/2024");
    p.ranges << d;
    p.options.insert(QStringLiteral("cboYear.text"), QStringLiteral("2024"));
    return p;
}

// The bare roads: the same figures by the plainest query the engine runs.
const QString kJournal = QStringLiteral(
    "FROM tb_gl_trans h JOIN tb_gl_transsub s ON s.bookid = h.bookid AND s.docno = h.docno "
    "JOIN tb_gl_accchart a ON a.accno = s.accno WHERE h.postgl = 1 ");

// The trial balance's rows summed per account on their own, then joined to the chart, as
// the program groups before it joins: the brought-forward (part 0) from the opening balances
// and the kept months of the posted vouchers (tb_gl_bookmonth) before the first month, and the
// range's (part 1). The half year is whole months, whose sums the kept months hold: the
// engine's best road reads them and no journal line, each month's row read once for both parts.
rpt::ReportQuery bareTrial() {
    return {QStringLiteral(
                "SELECT a.accno, a.accname, t.bdr, t.bcr, t.dr, t.cr FROM (SELECT u.accno, SUM(CASE WHEN u.part = 0 "
                "THEN u.dr END) AS bdr, SUM(CASE WHEN u.part = 0 THEN u.cr END) AS bcr, SUM(CASE WHEN u.part = 1 THEN "
                "u.dr END) AS dr, SUM(CASE WHEN u.part = 1 THEN u.cr END) AS cr FROM (SELECT o.accno, 0 AS part, "
                "o.amountdr AS dr, o.amountcr AS cr FROM tb_gl_beginterm o UNION ALL SELECT m.accno, CASE WHEN "
                "m.monthno < ? THEN 0 ELSE 1 END, m.amountdr, m.amountcr FROM tb_gl_bookmonth m WHERE m.postgl = 1 "
                "AND m.monthno > 0 AND m.monthno <= ?) u GROUP BY u.accno) t JOIN tb_gl_accchart a ON a.accno = "
                "t.accno ORDER BY a.accno"),
            {schema::bookMonthOf(kFrom), schema::bookMonthOf(kTo)}};
}

// The general ledger's rows: each account with lines in the range or a balance brought
// forward, and its lines. The balance brought forward as the first page's bare read and the
// program read it: the opening balance, the kept months of the posted vouchers before the
// first month (tb_gl_bookmonth) and that month's earlier lines.
rpt::ReportQuery bareLedger() {
    const QDate monthStart(kFrom.year(), kFrom.month(), 1);
    return {QStringLiteral(
                "SELECT a.accno, a.accname, b.bf, l.docdate, l.docno, l.bookid, l.depid, l.projectid, l.description, "
                "l.amountdr, l.amountcr FROM tb_gl_accchart a LEFT JOIN (SELECT r.accno, SUM(r.dr) - SUM(r.cr) AS bf "
                "FROM (SELECT o.accno, o.amountdr AS dr, o.amountcr AS cr FROM tb_gl_beginterm o UNION ALL SELECT "
                "m.accno, m.amountdr, m.amountcr FROM tb_gl_bookmonth m WHERE m.monthno > 0 AND m.monthno < ? AND "
                "m.postgl = 1 UNION ALL SELECT e.accno, e.amountdr, e.amountcr FROM tb_gl_trans f JOIN "
                "tb_gl_transsub e ON e.bookid = f.bookid AND e.docno = f.docno WHERE f.postgl = 1 AND f.docdate >= ? "
                "AND f.docdate < ?) r GROUP BY r.accno) b ON b.accno = a.accno LEFT JOIN (SELECT s.accno, "
                "h.docdate, h.docno, h.bookid, s.depid, s.projectid, h.description, s.amountdr, s.amountcr, "
                "s.rowitem FROM tb_gl_trans h JOIN tb_gl_transsub s ON s.bookid = h.bookid AND s.docno = h.docno "
                "WHERE h.postgl = 1 AND h.docdate BETWEEN ? AND ?) l ON l.accno = a.accno WHERE a.flag = 0 AND "
                "(l.accno IS NOT NULL OR COALESCE(b.bf, 0) <> 0) ORDER BY a.accno, l.depid, l.projectid, l.docdate, "
                "l.docno, l.rowitem"),
            {schema::bookMonthOf(kFrom), monthStart, kFrom, kFrom, kTo}};
}

// The general ledger drawn bare in its bands: each account's head with the balance brought
// forward, its lines with the running balance (debit and credit blank when nought, none on
// an account without lines), its foot of sums, balance carried and closing total; the count
// and the total at the end. The places, captions and formats are the ledger's layout's.
class BareLedgerBands {
public:
    BareLedgerBands(const rpt::Layout& l, double marginLeft)
        : m_head(l.groups.at(0).header, marginLeft,
                 {QStringLiteral("txtAccno"), QStringLiteral("txtaccname"), QStringLiteral("txtBF_Dr"),
                  QStringLiteral("txtBF_Cr"), QStringLiteral("txtBF_Bl")}),
          m_line(l.detail, marginLeft,
                 {QStringLiteral("txtDocdate"), QStringLiteral("txtDocno"), QStringLiteral("txtBookid"),
                  QStringLiteral("txtDepid"), QStringLiteral("txtProjectid"), QStringLiteral("txtDescription"),
                  QStringLiteral("txtDr"), QStringLiteral("txtCr"), QStringLiteral("txtBl")}),
          m_foot(l.groups.at(0).footer, marginLeft,
                 {QStringLiteral("txtSumDr"), QStringLiteral("txtSumCr"), QStringLiteral("txtDiffDr"),
                  QStringLiteral("txtDiffCr"), QStringLiteral("txtBalanceDr"), QStringLiteral("txtBalanceCr")}),
          m_end(l.reportFooter, marginLeft,
                {QStringLiteral("txtCount_Grand"), QStringLiteral("txtGrandDr"), QStringLiteral("txtGrandCr")}) {}

    QVector<double> lefts() const { return m_head.lefts() + m_line.lefts() + m_foot.lefts() + m_end.lefts(); }

    // The rows of bareLedger() read once into the pages or cells.
    template <typename Out>
    void read(QSqlQuery& s, Out& out) const {
        QString account;
        bool first = true;
        Decimal balance, sumDr, sumCr, grand;
        qint64 accounts = 0;
        const auto foot = [&] {
            const Decimal diff = sumDr - sumCr;
            const Decimal closing = diff.isNegative() ? sumCr : sumDr;
            m_foot.put(out, {sumDr, sumCr, blankZero(diff.isNegative() ? diff.abs() : Decimal()),
                             blankZero(diff.isNegative() ? Decimal() : diff), closing, closing});
            grand += closing;
        };
        while (s.next()) {
            const QString id = s.value(0).toString();
            if (first || id != account) {
                if (!first) foot();
                first = false;
                account = id;
                ++accounts;
                balance = bareAmount(s.value(2));
                sumDr = balance.isNegative() ? Decimal() : balance;
                sumCr = balance.isNegative() ? balance.abs() : Decimal();
                m_head.put(out, {id, s.value(1).toString(), blankZero(sumDr), blankZero(sumCr), balance});
            }
            const Decimal dr = bareAmount(s.value(9)), cr = bareAmount(s.value(10));
            balance += dr - cr;
            sumDr += dr;
            sumCr += cr;
            const bool line = !s.value(4).isNull();
            m_line.put(out, {bareDate(s.value(3)), s.value(4).toString(), s.value(5).toString(), s.value(6).toString(),
                             s.value(7).toString(), s.value(8).toString(), line ? blankZero(dr) : BareValue(),
                             line ? blankZero(cr) : BareValue(), balance});
        }
        if (!first) foot();
        m_end.put(out, {Decimal(accounts), accounts > 0 ? BareValue(grand) : BareValue(),
                        accounts > 0 ? BareValue(grand) : BareValue()});
    }

private:
    BareBand m_head, m_line, m_foot, m_end;
};

double bareLedgerFile(Connection& conn, const rpt::ReportQuery& q, const PrintedBands& ledger,
                      const QVector<PageText>& page, const QString& path, rpt::ExportKind kind) {
    const BareLedgerBands bands(ledger.layout, ledger.margins.left);
    return bareBandedFile(conn, q, ledger, page, bands.lefts(), path, kind,
                          [&](QSqlQuery& s, auto& out) { bands.read(s, out); });
}

// The whole general ledger on PostgreSQL as its first page reads it: per account (lateral),
// the balance brought forward and the lines each through their indexes.
rpt::ReportQuery bareLedgerByAccount() {
    const QDate monthStart(kFrom.year(), kFrom.month(), 1);
    return {
        QStringLiteral("SELECT a.accno, a.accname, b.bf, l.docdate, l.docno, l.bookid, l.depid, l.projectid, "
                       "l.description, l.amountdr, l.amountcr FROM tb_gl_accchart a CROSS JOIN LATERAL (SELECT "
                       "SUM(r.dr) - SUM(r.cr) AS bf FROM (SELECT o.amountdr AS dr, o.amountcr AS cr FROM "
                       "tb_gl_beginterm o WHERE o.accno = a.accno UNION ALL SELECT m.amountdr, m.amountcr FROM "
                       "tb_gl_bookmonth m WHERE m.accno = a.accno AND m.monthno > 0 AND m.monthno < ? AND m.postgl = 1 "
                       "UNION ALL SELECT e.amountdr, e.amountcr FROM tb_gl_trans f JOIN tb_gl_transsub e ON e.bookid = "
                       "f.bookid AND e.docno = f.docno WHERE f.docdate >= ? AND f.docdate < ? AND f.postgl = 1 AND "
                       "e.accno = a.accno) r) b LEFT JOIN LATERAL (SELECT s.accno, "
                       "h.docdate, h.docno, h.bookid, s.depid, s.projectid, h.description, s.amountdr, s.amountcr, "
                       "s.rowitem FROM tb_gl_transsub s CROSS JOIN LATERAL (SELECT h.docdate, h.docno, h.bookid, "
                       "h.description FROM tb_gl_trans h WHERE h.bookid = s.bookid AND h.docno = s.docno AND "
                       "h.postgl = 1 AND h.docdate BETWEEN ? AND ? OFFSET 0) h WHERE s.accno = a.accno ORDER BY "
                       "s.depid, s.projectid, h.docdate, h.docno, s.rowitem) l ON true WHERE a.flag = 0 AND "
                       "(l.accno IS NOT NULL OR COALESCE(b.bf, 0) <> 0) ORDER BY a.accno"),
        {schema::bookMonthOf(kFrom), monthStart, kFrom, kFrom, kTo}};
}

// The general ledger's first page by the engine's best bare way: the chart in key order,
// each account's brought-forward sum (opening balances, the kept months of its posted
// vouchers before the first month, tb_gl_bookmonth, and that month's earlier lines through
// the vouchers' date index) read through the account's key, and its lines through the
// account index, voucher by key. PostgreSQL runs both per account (lateral), the lines in
// department and project order, each one's voucher looked up by its number (as the program
// reads them, which sorts no more than a department's lines); SQLite merges the accounts with
// the lines in order.
rpt::ReportQuery bareLedgerFirstPage(DbEngine engine) {
    const QDate monthStart(kFrom.year(), kFrom.month(), 1);
    if (engine == DbEngine::PostgreSQL) {
        rpt::ReportQuery q = bareLedgerByAccount();
        q.sql += QStringLiteral(" LIMIT 40");
        return q;
    }
    return {QStringLiteral(
                "SELECT a.accno, 0, a.accname, (SELECT SUM(r.dr) - SUM(r.cr) FROM (SELECT o.amountdr AS dr, "
                "o.amountcr AS cr FROM tb_gl_beginterm o WHERE o.accno = a.accno UNION ALL SELECT m.amountdr, "
                "m.amountcr FROM tb_gl_bookmonth m WHERE m.accno = a.accno AND m.monthno > 0 AND m.monthno < ? AND "
                "m.postgl = 1 UNION ALL SELECT e.amountdr, e.amountcr FROM tb_gl_trans f CROSS JOIN tb_gl_transsub e "
                "WHERE f.docdate >= ? AND f.docdate < ? AND f.postgl = 1 AND e.bookid = f.bookid AND e.docno = "
                "f.docno AND e.accno = a.accno) r), NULL, NULL, NULL, NULL, "
                "NULL, NULL, NULL, NULL, NULL FROM tb_gl_accchart a WHERE a.flag = 0 UNION ALL SELECT s.accno, 1, "
                "NULL, NULL, h.docdate, h.docno, h.bookid, s.depid, s.projectid, h.description, s.amountdr, "
                "s.amountcr, s.rowitem FROM tb_gl_transsub s CROSS JOIN tb_gl_trans h WHERE h.bookid = s.bookid "
                "AND h.docno = s.docno AND h.postgl = 1 AND +h.docdate BETWEEN ? AND ? ORDER BY 1, 2, 8, 9, 5, 6, "
                "13 LIMIT 40"),
            {schema::bookMonthOf(kFrom), monthStart, kFrom, kFrom, kTo}};
}

rpt::ReportQuery bareTwelve() {
    QStringList sums;
    for (int p = 1; p <= 12; ++p) sums << QStringLiteral("SUM(m.period%1)").arg(p);
    return {QStringLiteral("SELECT a.accno, MAX(a.accname), %1 FROM tb_gl_accum m JOIN tb_gl_accchart a ON a.accno = "
                           "m.accno WHERE a.flag = 0 GROUP BY a.accno ORDER BY a.accno")
                .arg(sums.join(QStringLiteral(", "))),
            {}};
}

// The trial balance of the year previewed as its menu shows it: the fastest first page of the
// preview window, its sums read for every account. The year's months are whole: their sums are
// the kept months', whatever the journal's length.
double yearTrialPreview(BenchDatabase& db, const QString& dir) {
    reports::LedgerBalanceOptions o;
    o.from = QDate(2024, 1, 1);
    o.to = QDate(2024, 12, 31);
    o.posting = reports::Posting::Posted;
    o.broughtForward = true;
    o.zero = reports::LedgerBalanceOptions::Zero::Movement;
    const rpt::ReportParams p = params(QStringLiteral("trial"), QStringLiteral("01/01/2024"));
    return firstPreviewMs(
        db.conn, [&] { return reports::makeTrialBalance(p); }, QStringLiteral("Rep_Gl_Trial"), dir,
        reports::ledgerBalances(db.conn.dialect(), o));
}

// Trial balances of part months previewed as the menu shows them, brought forward from the
// year's start: 1-15 March, whose days no kept month serves; 17 February to 11 September, whose
// whole months the kept months serve and its first and last days the kept days; and 10-20
// June, days inside one month.
struct PartMonths {
    QDate from, to;
    QString caption;
};
const PartMonths kPartMonths[] = {{{2024, 3, 1}, {2024, 3, 15}, QStringLiteral("1-15 March")},
                                  {{2024, 2, 17}, {2024, 9, 11}, QStringLiteral("17 February to 11 September")},
                                  {{2024, 6, 10}, {2024, 6, 20}, QStringLiteral("10-20 June")}};
reports::LedgerBalanceOptions partMonthOptions(const PartMonths& range) {
    reports::LedgerBalanceOptions o;
    o.from = range.from;
    o.to = range.to;
    o.posting = reports::Posting::Posted;
    o.broughtForward = true;
    o.zero = reports::LedgerBalanceOptions::Zero::Movement;
    return o;
}
rpt::ReportParams partMonthParams(const PartMonths& range) {
    return params(QStringLiteral("trial"), range.from.toString(QStringLiteral("dd/MM/yyyy")));
}
double partMonthTrialPreview(BenchDatabase& db, const QString& dir, const PartMonths& range) {
    const rpt::ReportParams p = partMonthParams(range);
    return firstPreviewMs(
        db.conn, [&] { return reports::makeTrialBalance(p); }, QStringLiteral("Rep_Gl_Trial"), dir,
        reports::ledgerBalances(db.conn.dialect(), partMonthOptions(range)));
}

// The posted rows of a part-month trial balance by the engine's plainest road, each a select
// of accno, part (0 brought forward, 1 the range), dr and cr: the opening balances; the kept
// months before the first date's month and that month's kept (posted) days before it; the
// range's whole months from the kept months and its other days from the kept days. With `account`, each
// select gives that account's rows alone.
struct BareRows {
    QStringList selects;
    QVariantList values;
};
BareRows barePartMonthRows(const PartMonths& range, const QString& account = QString()) {
    BareRows out;
    const QString own = account.isEmpty() ? QString() : QStringLiteral(" AND accno = ") + account;
    const auto months = [&](int part, const QDate& first, const QDate& past) {
        out.selects << QStringLiteral(
                           "SELECT accno, %1 AS part, amountdr AS dr, amountcr AS cr FROM tb_gl_bookmonth WHERE "
                           "postgl = 1 AND monthno >= ? AND monthno < ?%2")
                           .arg(part)
                           .arg(own);
        out.values << schema::bookMonthOf(first) << schema::bookMonthOf(past);
    };
    const auto days = [&](int part, const QDate& first, const QDate& last) {
        out.selects << QStringLiteral(
                           "SELECT accno, %1 AS part, amountdr AS dr, amountcr AS cr FROM tb_gl_bookday WHERE "
                           "dayno >= ? AND dayno <= ?%2")
                           .arg(part)
                           .arg(own);
        out.values << schema::bookDayOf(first) << schema::bookDayOf(last);
    };
    out.selects << QStringLiteral("SELECT accno, 0 AS part, amountdr AS dr, amountcr AS cr FROM tb_gl_beginterm") +
                       (account.isEmpty() ? QString() : QStringLiteral(" WHERE accno = ") + account);
    const QDate month(range.from.year(), range.from.month(), 1);
    months(0, QDate(2024, 1, 1), month);
    if (month < range.from) days(0, month, range.from.addDays(-1));
    const QDate first = range.from.day() == 1 ? range.from : month.addMonths(1);
    const QDate past = range.to.day() == range.to.daysInMonth()
                           ? QDate(range.to.year(), range.to.month(), 1).addMonths(1)
                           : QDate(range.to.year(), range.to.month(), 1);
    if (first >= past) {
        days(1, range.from, range.to);
        return out;
    }
    if (range.from < first) days(1, range.from, first.addDays(-1));
    months(1, first, past);
    if (past <= range.to) days(1, past, range.to);
    return out;
}
// The engine's best bare read of the same figures whole: the rows above summed per account in
// one plain grouped statement, joined to the chart, every row read.
double barePartMonthRead(Connection& conn, const PartMonths& range) {
    const BareRows rows = barePartMonthRows(range);
    const QString sql =
        QStringLiteral(
            "SELECT a.accno, a.accname, t.bdr, t.bcr, t.dr, t.cr FROM (SELECT accno, SUM(CASE WHEN part = 0 "
            "THEN dr END) AS bdr, SUM(CASE WHEN part = 0 THEN cr END) AS bcr, SUM(CASE WHEN part = 1 THEN dr "
            "END) AS dr, SUM(CASE WHEN part = 1 THEN cr END) AS cr FROM (%1) u GROUP BY accno) t JOIN "
            "tb_gl_accchart a ON a.accno = t.accno ORDER BY a.accno")
            .arg(rows.selects.join(QStringLiteral(" UNION ALL ")));
    return fastestMsOf(
        [&] {
            QSqlQuery q = conn.Query(sql, rows.values);
            while (q.next()) {}
        },
        5);
}
// The engine's best bare road to the same first page: the chart's detail accounts in key
// order, each account's figures read through its key (on PostgreSQL joined laterally, on
// SQLite a subquery a figure), as many accounts as the page holds, drawn to a page image.
rpt::ReportQuery barePartMonthFirstPage(const Dialect& d, const PartMonths& range, int rows) {
    const BareRows own = barePartMonthRows(range, QStringLiteral("a.accno"));
    const QString union_ = own.selects.join(QStringLiteral(" UNION ALL "));
    const QString moved = QStringLiteral("(s.bdr <> 0 OR s.bcr <> 0 OR s.dr <> 0 OR s.cr <> 0)");
    rpt::ReportQuery q;
    if (d.lateralJoins()) {
        q.sql = QStringLiteral(
                    "SELECT a.accno, a.accname, s.bdr, s.bcr, s.dr, s.cr FROM (SELECT accno, accname FROM "
                    "tb_gl_accchart WHERE flag = 0 ORDER BY accno OFFSET 0) a CROSS JOIN LATERAL (SELECT "
                    "COALESCE(SUM(CASE WHEN part = 0 THEN dr END), 0) AS bdr, COALESCE(SUM(CASE WHEN part = 0 THEN "
                    "cr END), 0) AS bcr, COALESCE(SUM(CASE WHEN part = 1 THEN dr END), 0) AS dr, COALESCE(SUM(CASE "
                    "WHEN part = 1 THEN cr END), 0) AS cr FROM (%1) r) s WHERE %2 ORDER BY a.accno LIMIT %3")
                    .arg(union_, moved)
                    .arg(rows);
        q.values = own.values;
        return q;
    }
    QStringList sums;
    for (const auto& [part, side, name] : {std::tuple{0, "dr", "bdr"}, std::tuple{0, "cr", "bcr"},
                                           std::tuple{1, "dr", "dr"}, std::tuple{1, "cr", "cr"}}) {
        QStringList selects;
        for (qsizetype i = 0; i < own.selects.size(); ++i)
            if (own.selects[i].contains(QStringLiteral(" %1 AS part").arg(part))) selects << own.selects[i];
        sums << QStringLiteral("COALESCE((SELECT SUM(%1) FROM (%2) r), 0) AS %3")
                    .arg(QLatin1String(side), selects.join(QStringLiteral(" UNION ALL ")), QLatin1String(name));
    }
    // Each figure's values in the order its subquery takes them.
    for (int part : {0, 0, 1, 1})
        for (qsizetype i = 0, v = 0; i < own.selects.size(); ++i) {
            const int marks = int(own.selects[i].count(QLatin1Char('?')));
            if (own.selects[i].contains(QStringLiteral(" %1 AS part").arg(part)))
                for (int m = 0; m < marks; ++m) q.values << own.values[v + m];
            v += marks;
        }
    q.sql = QStringLiteral(
                "SELECT s.accno, s.accname, s.bdr, s.bcr, s.dr, s.cr FROM (SELECT a.accno, a.accname, %1 FROM "
                "tb_gl_accchart a WHERE a.flag = 0 ORDER BY a.accno LIMIT -1 OFFSET 0) s WHERE %2 LIMIT %3")
                .arg(sums.join(QStringLiteral(", ")), moved)
                .arg(rows);
    return q;
}

// The bare first page of a part-month trial balance: as many accounts as the report's first
// page holds, read by key and drawn with its page texts (from a document of the same report).
double barePartMonthPage(Connection& conn, const PartMonths& range) {
    const std::unique_ptr<rpt::Report> rep = reports::makeTrialBalance(partMonthParams(range));
    const int rows = rpt::rowsOnFirstPage(rep->layout);
    const rpt::ReportDocument doc =
        rpt::ReportEngine(*rep, std::make_unique<rpt::QueryRows>(
                                    conn, reports::ledgerBalances(conn.dialect(), partMonthOptions(range))))
            .run();
    return bareFirstPageImage(conn, barePartMonthFirstPage(conn.dialect(), range, rows), rows, pageTexts(doc));
}

// The one value an item shows on the report's last page.
void measure(BenchDatabase& db, const QString& dir, qint64 lines, Result& r) {
    Connection& conn = db.conn;
    const Dialect& d = conn.dialect();
    const QString at = QStringLiteral(" at %1 lines").arg(count(lines));
    const rpt::ReportQuery trial = [&] {
        reports::LedgerBalanceOptions o = halfYear();
        o.broughtForward = true;
        o.zero = reports::LedgerBalanceOptions::Zero::Movement;
        return reports::ledgerBalances(d, o);
    }();
    const rpt::ReportQuery ledger = reports::generalLedgerQuery(d, halfYear(), false);
    const rpt::ReportQuery twelve = reports::trialTwelveQuery(d, 2024, true, QString(), QString(), false);
    const rpt::ReportParams p = params(QStringLiteral("trial"));
    // The preview before anything reads the ledger's query, so that its first run finds none
    // of its texts shaped and its statement not yet run, as a user's first preview does.
    double firstPreview = 0;
    const double preview = firstPreviewMs(
        *coldConnection(db), [&] { return reports::makeGeneralLedger(p); }, QStringLiteral("Rep_Gl_GeneralLedger"), dir,
        ledger, &firstPreview);
    for (const rpt::ReportQuery* q : {&trial, &ledger, &twelve}) {
        rpt::QueryRows rows(conn, *q);
        QVector<QVariant> row;
        while (rows.next(row)) {}
    }
    // Every report's figures against the engine's own sums of the same lines.
    const Decimal periodDebits = decimalFromDb(conn.Scalar(
        QStringLiteral("SELECT SUM(s.amountdr) ") + kJournal + QStringLiteral("AND h.docdate BETWEEN ? AND ?"),
        {kFrom, kTo}));
    const Decimal yearNet = decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(period1) FROM tb_gl_accum")));

    PrintedBands printed;
    QVector<PageText> heads;
    const auto run = [&](std::unique_ptr<rpt::Report> rep, const rpt::ReportQuery& q, rpt::ExportKind kind,
                         const QString& name, const char* item, const Decimal& expected) {
        const rpt::ReportDocument doc = exportReport(conn, *rep, q, kind, dir + name);
        if (kind == rpt::ExportKind::Pdf) {
            heads = pageTexts(doc);
            printed = PrintedBands(*rep, doc);
        }
        require(lastValue(doc, item) == expected, QStringLiteral("%1 does not add up").arg(name));
    };
    // The trial balance and its bare side read the same lines, a few pages from them: taken
    // in turns once both are warm, so that neither is timed alone in a busy or a quiet spell.
    QVector<PageText> trialHeads;
    const auto [trialPdf, barePdfTrial] = fastestInTurns(
        3,
        [&] {
            const double ms = msOf([&] {
                run(reports::makeTrialBalance(p), trial, rpt::ExportKind::Pdf, QStringLiteral("trial.pdf"),
                    "txtGrandDr", periodDebits);
            });
            trialHeads = heads;
            return ms;
        },
        [&] { return barePdf(conn, bareTrial(), dir + QStringLiteral("bare-trial.pdf"), trialHeads); });
    const auto [trialXlsx, bareXlsxTrial] = fastestInTurns(
        3,
        [&] {
            return msOf([&] {
                run(reports::makeTrialBalance(p), trial, rpt::ExportKind::Xlsx, QStringLiteral("trial.xlsx"),
                    "txtGrandDr", periodDebits);
            });
        },
        [&] { return bareXlsx(conn, bareTrial(), dir + QStringLiteral("bare-trial.xlsx")); });
    const Decimal grand = [&] {
        const rpt::ReportDocument doc =
            rpt::ReportEngine(*reports::makeGeneralLedger(p), std::make_unique<rpt::QueryRows>(conn, ledger)).run();
        return lastValue(doc, "txtGrandDr");
    }();
    const double ledgerPdf = msOf([&] {
        run(reports::makeGeneralLedger(p), ledger, rpt::ExportKind::Pdf, QStringLiteral("ledger.pdf"), "txtGrandCr",
            grand);
    });
    const PrintedBands ledgerPrint = printed;
    const QVector<PageText> ledgerHeads = heads;
    const double ledgerXlsx = msOf([&] {
        run(reports::makeGeneralLedger(p), ledger, rpt::ExportKind::Xlsx, QStringLiteral("ledger.xlsx"), "txtGrandCr",
            grand);
    });
    // The twelve-month trial balance, a few pages read from the period balances, taken in
    // turns with its bare side once both are warm.
    QVector<PageText> twelveHeads;
    const auto [twelvePdf, barePdfTwelve] = fastestInTurns(
        7,
        [&] {
            const double ms = msOf([&] {
                // As its menu prints it: A4 landscape.
                run(asTheMenuPrints(reports::makeTrialTwelve(p), QStringLiteral("Rep_Gl_Trial_12"), 9, 2), twelve,
                    rpt::ExportKind::Pdf, QStringLiteral("twelve.pdf"), "txtGrandMonth1", yearNet);
            });
            twelveHeads = heads;
            return ms;
        },
        [&] { return barePdf(conn, bareTwelve(), dir + QStringLiteral("bare-twelve.pdf"), twelveHeads); });
    const double barePdfLedger = bareLedgerFile(conn, bareLedger(), ledgerPrint, ledgerHeads,
                                                dir + QStringLiteral("bare-ledger.pdf"), rpt::ExportKind::Pdf);
    const double bareXlsxLedger = bareLedgerFile(conn, bareLedger(), ledgerPrint, ledgerHeads,
                                                 dir + QStringLiteral("bare-ledger.xlsx"), rpt::ExportKind::Xlsx);
    QVector<Figure> ledgerFiles =
        bandedFileFigures(QStringLiteral("general ledger"), at, ledgerPdf, barePdfLedger, ledgerXlsx, bareXlsxLedger);
    // On PostgreSQL the same rows read account by account too, as the first page reads them.
    if (conn.dialect().lateralJoins()) {
        const QString read = QStringLiteral("the same read by account (lateral)");
        ledgerFiles[0].baselines << Baseline{
            read, bareLedgerFile(conn, bareLedgerByAccount(), ledgerPrint, ledgerHeads,
                                 dir + QStringLiteral("bare-lateral.pdf"), rpt::ExportKind::Pdf)};
        ledgerFiles[1].baselines << Baseline{
            read, bareLedgerFile(conn, bareLedgerByAccount(), ledgerPrint, ledgerHeads,
                                 dir + QStringLiteral("bare-lateral.xlsx"), rpt::ExportKind::Xlsx)};
    }
    const double firstRows = bareFirstPage(conn, bareLedgerFirstPage(conn.engine()), 40);
    double firstImageCold = 0;
    const double firstImage =
        bareFirstPageImage(*coldConnection(db), bareLedgerFirstPage(conn.engine()), 40, ledgerHeads, &firstImageCold);

    r.notes << QStringLiteral("general ledger%1: %2 pages").arg(at).arg(ledgerPrint.pages);
    const QString drawn = QStringLiteral("bare grouped query, shaped runs");
    const QString cells = QStringLiteral("bare grouped query, libxlsxwriter cells");
    r.figures << Figure{QStringLiteral("trial balance to PDF") + at, trialPdf, {{drawn, barePdfTrial}}}
              << Figure{QStringLiteral("trial balance to .xlsx") + at, trialXlsx, {{cells, bareXlsxTrial}}}
              << ledgerFiles
              << Figure{QStringLiteral("general ledger preview, first page") + at,
                        preview,
                        {{QStringLiteral("bare query of the first 40 rows"), firstRows},
                         {QStringLiteral("bare first 40 rows drawn to a page image"), firstImage},
                         firstPageGoal()}}
              << Figure{QStringLiteral("twelve-month trial balance to PDF") + at, twelvePdf, {{drawn, barePdfTwelve}}};
    addFirstPreview(r, preview, firstPreview, firstImageCold);
}

Result run(BenchDatabase& db, Size size) {
    const qint64 vouchers = size == Size::Full ? 100000 : 500;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    fillChart(conn);
    Result r;
    const QString dir = db.tempPath() + QLatin1Char('/');
    // A hundredth of the journal first: the year's trial balance previewed there stands beside
    // the same at the whole.
    fillVouchers(conn, 0, vouchers / 100);
    const double yearAtFew = yearTrialPreview(db, dir);
    std::vector<double> partsAtFew, bareAtFew;
    for (const PartMonths& range : kPartMonths) {
        partsAtFew.push_back(partMonthTrialPreview(db, dir, range));
        bareAtFew.push_back(barePartMonthPage(conn, range));
    }
    double fill = msOf([&] { fillVouchers(conn, vouchers / 100, vouchers / 10); });
    r.notes << QStringLiteral("%1 journal lines written in %2 ms")
                   .arg(count(vouchers / 10 * kLinesPerVoucher))
                   .arg(fill, 0, 'f', 0);
    r.notes << firstPageNote(QStringLiteral("general ledger"), QStringLiteral("anything reads its query"));
    measure(db, dir, vouchers / 10 * kLinesPerVoucher, r);
    fill = msOf([&] { fillVouchers(conn, vouchers / 10, vouchers); });
    r.notes << QStringLiteral("%1 journal lines in all, the rest written in %2 ms")
                   .arg(count(vouchers * kLinesPerVoucher))
                   .arg(fill, 0, 'f', 0);
    measure(db, dir, vouchers * kLinesPerVoucher, r);
    r.figures << Figure{QStringLiteral("trial balance of a year previewed, first page at %1 lines")
                            .arg(count(vouchers * kLinesPerVoucher)),
                        yearTrialPreview(db, dir),
                        {{QStringLiteral("the same at %1 lines").arg(count(vouchers / 100 * kLinesPerVoucher)),
                          yearAtFew, Judge::Smaller}}};
    const QString few = count(vouchers / 100 * kLinesPerVoucher);
    for (std::size_t i = 0; i < std::size(kPartMonths); ++i) {
        const PartMonths& range = kPartMonths[i];
        r.figures << Figure{
            QStringLiteral("trial balance of %1 previewed, first page at %2 lines")
                .arg(range.caption, count(vouchers * kLinesPerVoucher)),
            partMonthTrialPreview(db, dir, range),
            {{QStringLiteral("the same at %1 lines").arg(few), partsAtFew[i], Judge::Smaller},
             {QStringLiteral("bare grouped read of the same kept months and days, every account"),
              barePartMonthRead(conn, range), Judge::Other},
             {QStringLiteral("the bare first page below at %1 lines").arg(few), bareAtFew[i], Judge::Other},
             {QStringLiteral("bare first page by account key, kept months and days, drawn"),
              barePartMonthPage(conn, range)},
             firstPageGoal()}};
    }
    return r;
}

}  // namespace

Benchmark ledgerReportsBenchmark() {
    return {QStringLiteral("ledger-reports"),
            QStringLiteral("the full trial balance and the general ledger of half a year to PDF and .xlsx, the general "
                           "ledger's first preview page and the twelve-month trial balance, at 100,000 and 1,000,000 "
                           "journal lines (small: 500 and 5,000), against the bare grouped query drawn by QPainter or "
                           "written by libxlsxwriter and the bare query's first rows; the trial balance of a year "
                           "previewed at 1,000,000 lines against the same at 10,000 (small: 5,000 and 50)"),
            run};
}

}  // namespace bench
