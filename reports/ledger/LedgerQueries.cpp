#include "reports/ledger/LedgerQueries.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "reportengine/ReportData.h"
#include "reports/ledger/LedgerLayouts.h"
#include "schema/BankBookMonths.h"
#include "settings/CompanySettings.h"

#include <QSqlQuery>

#include <optional>

using namespace rpt;

namespace reports {

namespace {

// A statement part with its bound values, in the order they appear.
struct Part {
    QString sql;
    QVariantList values;
};

QString whereOf(const Criteria& c) { return c.isEmpty() ? QString() : QStringLiteral(" WHERE ") + c.text; }

// The journal lines of the options' posting state and ranges, dated by `dates`.
Criteria lineCriteria(const LedgerBalanceOptions& o, const Criteria& dates) {
    Criteria c;
    c.add(QStringLiteral("accno IS NOT NULL"));
    if (o.posting != Posting::All) c.add(QStringLiteral("postgl = ?"), {static_cast<int>(o.posting)});
    c.add(dates);
    c.textRange(QStringLiteral("accno"), o.accountFrom, o.accountTo);
    c.textRange(QStringLiteral("bookid"), o.bookFrom, o.bookTo);
    return c;
}

// The kept months (schema/BankBookMonths.h) of the options' posting state and ranges.
Criteria monthCriteria(const LedgerBalanceOptions& o) {
    Criteria months;
    if (o.posting != Posting::All) months.add(QStringLiteral("postgl = ?"), {static_cast<int>(o.posting)});
    months.textRange(QStringLiteral("accno"), o.accountFrom, o.accountTo);
    months.textRange(QStringLiteral("bookid"), o.bookFrom, o.bookTo);
    return months;
}

bool realDate(const QDate& d) { return d.isValid() && d != cKeelwork::EmptyDate(); }

// The amount columns' dates as whole months, which the kept months hold summed, and the days
// before and after them: a range from the first of a month to the last of one reads no day.
// Null when no whole month lies in the dates (or the as-at date is none).
struct PeriodMonths {
    Criteria months;  // of the kept months
    struct Days {
        QDate first, last;
    };
    QVector<Days> days;  // stretches of days, both ends real dates
};
std::optional<PeriodMonths> periodMonths(const LedgerBalanceOptions& o) {
    const bool asAt = o.lines == LedgerBalanceOptions::Lines::AsAt;
    const bool hasFrom = !asAt && realDate(o.from);
    const bool hasTo = realDate(o.to);
    if (asAt && !hasTo) return std::nullopt;
    if (hasFrom && hasTo && o.from > o.to) return std::nullopt;
    // The first day of the first whole month, and of the month after the last.
    const QDate first = !hasFrom            ? QDate()
                        : o.from.day() == 1 ? o.from
                                            : QDate(o.from.year(), o.from.month(), 1).addMonths(1);
    const QDate past = !hasTo                             ? QDate()
                       : o.to.day() == o.to.daysInMonth() ? QDate(o.to.year(), o.to.month(), 1).addMonths(1)
                                                          : QDate(o.to.year(), o.to.month(), 1);
    if (hasFrom && hasTo && first >= past) return std::nullopt;
    PeriodMonths p;
    p.months = monthCriteria(o);
    // Undated lines (month 0) count where no first date leaves them out.
    if (hasFrom) p.months.add(QStringLiteral("monthno >= ?"), {schema::bookMonthOf(first)});
    if (hasTo) p.months.add(QStringLiteral("monthno < ?"), {schema::bookMonthOf(past)});
    if (hasTo && !hasFrom && !asAt) p.months.add(QStringLiteral("monthno > 0"));
    if (hasFrom && o.from < first) p.days.push_back({o.from, first.addDays(-1)});
    if (hasTo && past <= o.to) p.days.push_back({past, o.to});
    return p;
}

// The rows that count, in one long form: accno, part (0 brought forward, 1 the amount
// columns), dr, cr; of one part alone when `onlyPart` is 0 or 1. With `account` (a column of
// the statement around) each side gives that account's rows alone, read through its key.
// Empty when a part alone is asked that no side gives.
Part ledgerRows(const LedgerBalanceOptions& o, int onlyPart = -1, const QString& account = QString()) {
    QStringList parts;
    QVariantList values;
    const auto table = [&](int part, const QString& from, Criteria c) {
        if (onlyPart >= 0 && part != onlyPart) return;
        if (!account.isEmpty()) c.add(QStringLiteral("accno = ") + account);
        parts << QStringLiteral("SELECT accno, %1 AS part, amountdr AS dr, amountcr AS cr FROM %2%3")
                     .arg(part)
                     .arg(from, whereOf(c));
        values << c.values;
    };
    const auto opening = [&](int part) {
        Criteria c;
        c.textRange(QStringLiteral("accno"), o.accountFrom, o.accountTo);
        table(part, QStringLiteral("tb_gl_beginterm"), c);
    };
    const auto lines = [&](int part, const Criteria& dates) {
        table(part, QStringLiteral("v_gl_listtrans"), lineCriteria(o, dates));
    };
    const auto months = [&](int part, const Criteria& c) { table(part, schema::kLedgerMonthTable, c); };
    // The days first..last: of the posted vouchers from the kept days (a row an account and
    // day), else from the lines, and from them where a book range is asked, which the kept
    // days do not keep.
    const auto days = [&](int part, const QDate& first, const QDate& last) {
        if (o.posting != Posting::Posted || !o.bookFrom.isEmpty() || !o.bookTo.isEmpty()) {
            Criteria dates;
            dates.add(QStringLiteral("docdate >= ?"), {first});
            dates.add(QStringLiteral("docdate < ?"), {last.addDays(1)});
            lines(part, dates);
            return;
        }
        Criteria c;
        c.textRange(QStringLiteral("accno"), o.accountFrom, o.accountTo);
        c.add(QStringLiteral("dayno >= ?"), {schema::bookDayOf(first)});
        c.add(QStringLiteral("dayno <= ?"), {schema::bookDayOf(last)});
        table(part, schema::kLedgerDayTable, c);
    };
    // No side at all (a reversed range of nothing else): no row, unless a part alone is asked.
    const auto done = [&]() -> Part {
        if (parts.isEmpty() && onlyPart < 0)
            parts << QStringLiteral(
                "SELECT accno, 1 AS part, amountdr AS dr, amountcr AS cr FROM tb_gl_beginterm "
                "WHERE 1 = 0");
        return {parts.join(QStringLiteral(" UNION ALL ")), values};
    };
    const bool range = o.lines == LedgerBalanceOptions::Lines::Range;
    if (o.broughtForward) {
        opening(0);
        // The earlier lines from the kept months before the first date's month
        // (schema/BankBookMonths.h) and that month's days before the date; nothing is dated
        // before no date.
        if (o.from.isValid()) {
            Criteria before;
            before.add(QStringLiteral("monthno > 0"));  // undated lines are never brought forward
            before.add(QStringLiteral("monthno < ?"), {schema::bookMonthOf(o.from)});
            before.add(monthCriteria(o));
            months(0, before);
            const QDate monthStart(o.from.year(), o.from.month(), 1);
            if (monthStart < o.from) days(0, monthStart, o.from.addDays(-1));
        }
    } else if (o.opening) {
        opening(1);
    }
    if (const std::optional<PeriodMonths> p = periodMonths(o)) {
        months(1, p->months);
        for (const PeriodMonths::Days& d : p->days) days(1, d.first, d.last);
        return done();
    }
    // No whole month: the range's days, or the odd range (reversed, an as-at date of none) by
    // its lines.
    if (range && realDate(o.from) && realDate(o.to)) {
        if (o.from <= o.to) days(1, o.from, o.to);
        return done();
    }
    Criteria dates;
    if (range)
        dates.dateRange(QStringLiteral("docdate"), o.from, o.to);
    else
        dates.add(QStringLiteral("(docdate <= ? OR docdate IS NULL)"), {o.to});
    lines(1, dates);
    return done();
}

// Per account: bf_dr, bf_cr, dr, cr and net (debit less credit of every row).
Part accountSums(const Dialect& d, const LedgerBalanceOptions& o) {
    const Part rows = ledgerRows(o);
    return {QStringLiteral("SELECT accno, SUM(CASE WHEN part = 0 THEN dr END) AS bf_dr, "
                           "SUM(CASE WHEN part = 0 THEN cr END) AS bf_cr, SUM(CASE WHEN part = 1 THEN dr END) AS dr, "
                           "SUM(CASE WHEN part = 1 THEN cr END) AS cr, %1 AS net FROM (%2) r GROUP BY accno")
                .arg(d.netSum(QStringLiteral("dr"), QStringLiteral("cr")), rows.sql),
            rows.values};
}

QString zeroRule(LedgerBalanceOptions::Zero z) {
    switch (z) {
        case LedgerBalanceOptions::Zero::Balance:
            return QStringLiteral("COALESCE(s.net, 0) <> 0");
        case LedgerBalanceOptions::Zero::Movement:
            return QStringLiteral(
                "(COALESCE(s.bf_dr, 0) <> 0 OR COALESCE(s.bf_cr, 0) <> 0 OR COALESCE(s.dr, 0) <> 0 OR "
                "COALESCE(s.cr, 0) <> 0)");
        case LedgerBalanceOptions::Zero::Keep:
            break;
    }
    return QString();
}

const QString kFigures = QStringLiteral(
    "COALESCE(s.bf_dr, 0) AS amountbf_dr, COALESCE(s.bf_cr, 0) AS amountbf_cr, COALESCE(s.dr, 0) AS amountdr, "
    "COALESCE(s.cr, 0) AS amountcr");

// The detail accounts' rows read account by account in the chart's order, each account's
// figures through its key as the account is reached, so that a first page reads the figures of
// its own accounts alone, however long the journal. PostgreSQL joins each account's sums
// laterally. SQLite takes each sum by a subquery of the account, and the rows are given as
// the chart's subquery gives them, in key order: a sort of its own would read every account
// before the first.
ReportQuery balancesByAccount(const Dialect& d, const LedgerBalanceOptions& o, const Criteria& chart,
                              const Criteria& zero) {
    ReportQuery q;
    const QString chartColumns = QStringLiteral("a.accno, a.accname, a.accname_eng, a.typeid");
    if (d.lateralJoins()) {
        const Part rows = ledgerRows(o, -1, QStringLiteral("a.accno"));
        q.sql = QStringLiteral(
                    "SELECT %1, %2 FROM (SELECT %1 FROM tb_gl_accchart a WHERE %3 ORDER BY a.accno OFFSET 0) a "
                    "CROSS JOIN LATERAL (SELECT SUM(CASE WHEN part = 0 THEN dr END) AS bf_dr, SUM(CASE WHEN part "
                    "= 0 THEN cr END) AS bf_cr, SUM(CASE WHEN part = 1 THEN dr END) AS dr, SUM(CASE WHEN part = 1 "
                    "THEN cr END) AS cr, %4 AS net FROM (%5) r) s%6 ORDER BY a.accno")
                    .arg(chartColumns, kFigures, chart.text, d.netSum(QStringLiteral("dr"), QStringLiteral("cr")),
                         rows.sql, whereOf(zero));
        q.values << chart.values << rows.values << zero.values;
        return q;
    }
    QStringList sums;
    const auto sum = [&](int part, const QString& of, const QString& name) {
        const Part rows = ledgerRows(o, part, QStringLiteral("a.accno"));
        if (rows.sql.isEmpty()) {
            sums << QStringLiteral("NULL AS ") + name;
            return;
        }
        sums << QStringLiteral("(SELECT %1 FROM (%2) r) AS %3").arg(of, rows.sql, name);
        q.values << rows.values;
    };
    sum(0, QStringLiteral("SUM(dr)"), QStringLiteral("bf_dr"));
    sum(0, QStringLiteral("SUM(cr)"), QStringLiteral("bf_cr"));
    sum(1, QStringLiteral("SUM(dr)"), QStringLiteral("dr"));
    sum(1, QStringLiteral("SUM(cr)"), QStringLiteral("cr"));
    if (o.zero == LedgerBalanceOptions::Zero::Balance)
        sum(-1, d.netSum(QStringLiteral("dr"), QStringLiteral("cr")), QStringLiteral("net"));
    else
        sums << QStringLiteral("NULL AS net");
    // The chart's subquery is kept whole (LIMIT with OFFSET), so that each sum is taken once a
    // row, and given as it goes.
    q.sql = QStringLiteral(
                "SELECT s.accno, s.accname, s.accname_eng, s.typeid, %1 FROM (SELECT %2, %3 FROM tb_gl_accchart a "
                "WHERE %4 ORDER BY a.accno LIMIT -1 OFFSET 0) s%5")
                .arg(kFigures, chartColumns, sums.join(QStringLiteral(", ")), chart.text, whereOf(zero));
    q.values << chart.values << zero.values;
    return q;
}

}  // namespace

ReportQuery ledgerBalances(const Dialect& d, const LedgerBalanceOptions& o) {
    const Part sums = accountSums(d, o);
    ReportQuery q;
    // A row an account: the days of a part month are read from the kept days by one grouped
    // statement, planned whole (on PostgreSQL in parallel).
    q.fewRows = true;
    Criteria c;
    c.add(zeroRule(o.zero));
    if (o.accounts == LedgerBalanceOptions::Accounts::Detail) {
        Criteria chart;
        chart.add(QStringLiteral("a.flag = 0"));
        if (!o.types.isEmpty()) {
            QStringList marks(o.types.size(), QStringLiteral("?"));
            QVariantList types;
            for (int t : o.types) types << t;
            chart.add(QStringLiteral("a.typeid IN (%1)").arg(marks.join(QLatin1Char(','))), types);
        }
        chart.textRange(QStringLiteral("a.accno"), o.accountFrom, o.accountTo);
        // A first page's rows account by account.
        q.firstRows = std::make_shared<const ReportQuery>(balancesByAccount(d, o, chart, c));
        chart.add(c);
        q.sql = QStringLiteral(
                    "SELECT a.accno, a.accname, a.accname_eng, a.typeid, %1 FROM tb_gl_accchart a "
                    "LEFT OUTER JOIN (%2) s ON s.accno = a.accno WHERE %3 ORDER BY a.accno")
                    .arg(kFigures, sums.sql, chart.text);
        q.values << sums.values << chart.values;
        return q;
    }
    if (o.accounts == LedgerBalanceOptions::Accounts::Moved) {
        q.sql = QStringLiteral(
                    "SELECT s.accno, a.accname, a.accname_eng, a.typeid, %1 FROM (%2) s "
                    "LEFT OUTER JOIN tb_gl_accchart a ON a.accno = s.accno%3 ORDER BY s.accno")
                    .arg(kFigures, sums.sql, whereOf(c));
        q.values << sums.values << c.values;
        return q;
    }
    // The accounts that moved and the chart's other accounts, once each.
    q.sql = QStringLiteral(
                "SELECT k.accno, a.accname, a.accname_eng, a.typeid, %1 FROM "
                "(SELECT accno FROM tb_gl_accchart UNION SELECT accno FROM (%2) m) k "
                "LEFT OUTER JOIN tb_gl_accchart a ON a.accno = k.accno "
                "LEFT OUTER JOIN (%2) s ON s.accno = k.accno%3 ORDER BY k.accno")
                .arg(kFigures, sums.sql, whereOf(c));
    q.values << sums.values << sums.values << c.values;
    return q;
}

namespace {

// The general ledger's rows on an engine without lateral joins: the query gives each
// account of the chart (part 0, with its brought-forward sums) before its lines (part 1),
// both in the report's order; each account's figures go onto its lines here.
class LedgerAccountMerge : public RowMerge {
public:
    explicit LedgerAccountMerge(bool everyAccount) : m_everyAccount(everyAccount) {}

    QStringList columns(const ColumnIndex& q) override {
        for (const char* name : {"accno", "part", "accname", "accname_eng", "bf"})
            m_in << q.column(QLatin1String(name));
        for (const char* name :
             {"apprecord", "depid", "projectid", "bookid", "docno", "docdate", "description", "amountdr", "amountcr"})
            m_lines << q.column(QLatin1String(name));
        return {QStringLiteral("accno"),     QStringLiteral("accname"),     QStringLiteral("accname_eng"),
                QStringLiteral("balancebf"), QStringLiteral("apprecord"),   QStringLiteral("depid"),
                QStringLiteral("projectid"), QStringLiteral("bookid"),      QStringLiteral("docno"),
                QStringLiteral("docdate"),   QStringLiteral("description"), QStringLiteral("amountdr"),
                QStringLiteral("amountcr")};
    }

    bool next(const std::function<bool(QVector<QVariant>&)>& read, QVector<QVariant>& row) override {
        for (;;) {
            if (!m_pending && !(m_pending = read(m_raw))) return accountAlone(row);
            if (m_raw[m_in[1]].toInt() == 0) {
                if (accountAlone(row)) return true;  // the new account is taken at the next call
                m_account = m_raw;
                m_balance = decimalSumFromDb(m_raw[m_in[4]]);
                m_open = true;
                m_shown = false;
                m_pending = false;
                continue;
            }
            m_pending = false;
            // Lines of an account that is not a detail account of the chart's range are not listed.
            if (!m_open || m_account[m_in[0]].toString().compare(m_raw[m_in[0]].toString(), Qt::CaseInsensitive) != 0)
                continue;
            m_shown = true;
            fill(row, &m_raw);
            return true;
        }
    }

private:
    // The account just read, when it ends without lines and is listed: one row without line columns.
    bool accountAlone(QVector<QVariant>& row) {
        if (!m_open || m_shown) return false;
        m_open = false;
        if (!m_everyAccount && m_account[m_in[4]].isNull()) return false;
        fill(row, nullptr);
        return true;
    }

    void fill(QVector<QVariant>& row, const QVector<QVariant>* line) {
        row.resize(4 + m_lines.size());
        row[0] = m_account[m_in[0]];
        row[1] = m_account[m_in[2]];
        row[2] = m_account[m_in[3]];
        row[3] = QVariant::fromValue(m_balance);
        for (int i = 0; i < m_lines.size(); ++i) row[4 + i] = line ? line->value(m_lines[i]) : QVariant();
    }

    const bool m_everyAccount;
    QVector<int> m_in, m_lines;
    QVector<QVariant> m_raw, m_account;
    DecimalSum m_balance;
    bool m_pending = false;  // m_raw holds a row not yet taken
    bool m_open = false;     // m_account holds the account being listed
    bool m_shown = false;    // it has given a line
};

}  // namespace

namespace {

// What the account a.accno brings forward to the options' first date, as rows of (dr, cr):
// its opening balances, its kept months of the posting state and books before the date's
// month (schema/BankBookMonths.h) and the lines of that month before the date, read through
// the account's key and the voucher date index. However long the journal's history, a
// month's vouchers at most are read. `values` takes the statement's bound values. With
// `joinPlanned` the month's lines are read through v_gl_listtrans, whose join the engine
// plans itself (PostgreSQL); without, the vouchers are kept first by a CROSS JOIN (SQLite).
QString broughtForwardRows(const LedgerBalanceOptions& o, QVariantList& values, bool joinPlanned) {
    QStringList rows{
        QStringLiteral("SELECT amountdr AS dr, amountcr AS cr FROM tb_gl_beginterm WHERE accno = a.accno")};
    if (!o.from.isValid()) return rows.first();  // nothing is dated before no date
    Criteria months;
    months.add(QStringLiteral("m.accno = a.accno"));
    months.add(QStringLiteral("m.monthno > 0"));  // undated lines are never brought forward
    months.add(QStringLiteral("m.monthno < ?"), {schema::bookMonthOf(o.from)});
    if (o.posting != Posting::All) months.add(QStringLiteral("m.postgl = ?"), {static_cast<int>(o.posting)});
    months.textRange(QStringLiteral("m.bookid"), o.bookFrom, o.bookTo);
    rows << QStringLiteral("SELECT m.amountdr, m.amountcr FROM %1 m WHERE %2")
                .arg(schema::kLedgerMonthTable, months.text);
    // The vouchers come first: the account's lines would be every line of its history.
    const QString h = joinPlanned ? QStringLiteral("v.") : QStringLiteral("h.");
    Criteria lines;
    lines.add(h + QStringLiteral("docdate >= ?"), {QDate(o.from.year(), o.from.month(), 1)});
    lines.add(h + QStringLiteral("docdate < ?"), {o.from});
    if (o.posting != Posting::All) lines.add(h + QStringLiteral("postgl = ?"), {static_cast<int>(o.posting)});
    lines.textRange(h + QStringLiteral("bookid"), o.bookFrom, o.bookTo);
    if (joinPlanned) {
        lines.add(QStringLiteral("v.accno = a.accno"));
        rows << QStringLiteral("SELECT v.amountdr, v.amountcr FROM v_gl_listtrans v WHERE %1").arg(lines.text);
    } else {
        lines.add(QStringLiteral("s.bookid = h.bookid AND s.docno = h.docno AND s.accno = a.accno"));
        rows << QStringLiteral("SELECT s.amountdr, s.amountcr FROM tb_gl_trans h CROSS JOIN tb_gl_transsub s WHERE %1")
                    .arg(lines.text);
    }
    values << months.values << lines.values;
    return rows.join(QStringLiteral(" UNION ALL "));
}

}  // namespace

ReportQuery generalLedgerQuery(const Dialect& d, const LedgerBalanceOptions& o, bool everyAccount) {
    QVariantList earlier;
    const QString bfRows = broughtForwardRows(o, earlier, d.lateralJoins());
    Criteria chart;
    chart.add(QStringLiteral("a.flag = 0"));
    chart.textRange(QStringLiteral("a.accno"), o.accountFrom, o.accountTo);
    ReportQuery q;
    if (d.lateralJoins()) {
        // Per account of the chart in its order, its sums and then its lines, each read
        // through the account's key. An account's lines come through the account index in
        // department and project order, so that only a department's and project's lines are
        // sorted before their first row; each line's voucher is looked up by its number (a
        // join would hash every voucher of the range before the first row).
        Criteria voucher;
        voucher.add(QStringLiteral("h.bookid = s.bookid AND h.docno = s.docno"));
        if (o.posting != Posting::All) voucher.add(QStringLiteral("h.postgl = ?"), {static_cast<int>(o.posting)});
        voucher.dateRange(QStringLiteral("h.docdate"), o.from, o.to);
        voucher.textRange(QStringLiteral("h.bookid"), o.bookFrom, o.bookTo);
        // The chart is put in order before the sums are taken, so that an account's sums
        // are read when the account is reached, not all of them before the first row.
        const QString listed =
            everyAccount
                ? QStringLiteral("1 = 1")
                : QStringLiteral("(l.accno IS NOT NULL OR COALESCE(b.bf_dr, 0) <> 0 OR COALESCE(b.bf_cr, 0) <> 0)");
        // The joins run per account in the chart's order and give each account's lines in
        // the order of their own statement: the rows need no sort of their own.
        q.sql = QStringLiteral(
                    "SELECT a.accno, a.accname, a.accname_eng, COALESCE(b.net, 0) AS balancebf, l.apprecord, "
                    "l.depid, l.projectid, l.bookid, l.docno, l.docdate, l.description, l.amountdr, l.amountcr "
                    "FROM (SELECT a.accno, a.accname, a.accname_eng FROM tb_gl_accchart a WHERE %4 "
                    "ORDER BY a.accno OFFSET 0) a CROSS JOIN LATERAL (SELECT SUM(r.dr) AS bf_dr, SUM(r.cr) AS "
                    "bf_cr, %1 AS net FROM (%2) r) b LEFT OUTER JOIN LATERAL (SELECT h.apprecord, s.accno, s.depid, "
                    "s.projectid, h.bookid, h.docno, h.docdate, h.description, s.amountdr, s.amountcr, s.rowitem "
                    "FROM tb_gl_transsub s CROSS JOIN LATERAL (SELECT h.apprecord, h.bookid, h.docno, h.docdate, "
                    "h.description FROM tb_gl_trans h WHERE %3 OFFSET 0) h WHERE s.accno = a.accno "
                    "ORDER BY s.depid, s.projectid, h.docdate, h.docno, s.rowitem) l ON 1 = 1 WHERE %5 "
                    "ORDER BY a.accno")
                    .arg(d.netSum(QStringLiteral("r.dr"), QStringLiteral("r.cr")), bfRows, voucher.text, chart.text,
                         listed);
        q.values << chart.values << earlier << voucher.values;
        return q;
    }
    // The chart's accounts in key order, each with its brought-forward balance, and the lines
    // through the account index, merged in the report's order without sorting the journal
    // (the date bound is kept off the voucher date index, "+", so that the lines are read
    // in account order).
    Criteria dates;
    dates.dateRange(QStringLiteral("+docdate"), o.from, o.to);
    // The earlier rows are read once per account: bf is their balance, NULL when neither
    // side adds up to anything (the account is then listed only for its lines).
    const Criteria lines = lineCriteria(o, dates);
    q.sql =
        QStringLiteral(
            "SELECT a.accno AS accno, 0 AS part, a.accname AS accname, a.accname_eng AS accname_eng, "
            "(SELECT CASE WHEN SUM(r.dr) <> 0 OR SUM(r.cr) <> 0 THEN %4 END FROM (%1) r) AS bf, NULL AS apprecord, "
            "NULL AS depid, NULL AS projectid, NULL AS bookid, NULL AS docno, NULL AS docdate, NULL AS description, "
            "NULL AS amountdr, NULL AS amountcr, NULL AS rowitem FROM tb_gl_accchart a WHERE %2 UNION ALL "
            "SELECT accno, 1, NULL, NULL, NULL, apprecord, depid, projectid, bookid, docno, docdate, "
            "description, amountdr, amountcr, rowitem FROM v_gl_listtrans WHERE %3 "
            "ORDER BY 1, 2, 7, 8, 11, 10, 15")
            .arg(bfRows, chart.text, lines.text, d.netSum(QStringLiteral("r.dr"), QStringLiteral("r.cr")));
    q.values << earlier << chart.values << lines.values;
    q.merge = [everyAccount] { return std::make_unique<LedgerAccountMerge>(everyAccount); };
    return q;
}

ReportQuery trialThreeQuery(const Dialect& d, int period, const QString& accountFrom, const QString& accountTo) {
    const int p = qBound(1, period, 12);
    QStringList parts{QStringLiteral("SELECT accno, 0 AS part, amountdr AS dr, amountcr AS cr FROM tb_gl_beginterm")};
    for (int n = 1; n <= p; ++n)
        parts << QStringLiteral("SELECT accno, %1 AS part, period%1 AS dr, 0 AS cr FROM tb_gl_accum").arg(n);
    const auto month = [&](int n) {
        return n < 1 ? QStringLiteral("0") : QStringLiteral("SUM(CASE WHEN part = %1 THEN dr END)").arg(n);
    };
    const QString sums =
        QStringLiteral(
            "SELECT accno, %1 AS balancebf, %2 AS month1, %3 AS month2, %4 AS month3, %5 AS closing "
            "FROM (%6) r GROUP BY accno")
            .arg(d.netSum(QStringLiteral("CASE WHEN part <= %1 THEN dr END").arg(p - 3),
                          QStringLiteral("CASE WHEN part <= %1 THEN cr END").arg(p - 3)),
                 month(p - 2), month(p - 1), month(p), d.netSum(QStringLiteral("dr"), QStringLiteral("cr")),
                 parts.join(QStringLiteral(" UNION ALL ")));
    Criteria c;
    c.add(QStringLiteral("a.flag = 0"));
    c.textRange(QStringLiteral("a.accno"), accountFrom, accountTo);
    c.add(QStringLiteral("COALESCE(s.closing, 0) <> 0"));
    ReportQuery q;
    q.sql = QStringLiteral(
                "SELECT a.accno, a.accname, COALESCE(s.balancebf, 0) AS balancebf, COALESCE(s.month1, 0) AS month1, "
                "COALESCE(s.month2, 0) AS month2, COALESCE(s.month3, 0) AS month3 FROM tb_gl_accchart a "
                "INNER JOIN (%1) s ON s.accno = a.accno WHERE %2 ORDER BY a.accno")
                .arg(sums, c.text);
    q.values = c.values;
    return q;
}

ReportQuery trialTwelveQuery(const Dialect& d, int year, bool openYear, const QString& accountFrom,
                             const QString& accountTo, bool keepZero) {
    // Each account's period balances summed once, each month in its own column and the year
    // in all of them.
    QStringList columns, months;
    for (int n = 1; n <= 12; ++n) {
        columns << QStringLiteral("SUM(period%1) AS period%1").arg(n);
        months << QStringLiteral("COALESCE(period%1, 0)").arg(n);
    }
    QVariantList values;
    if (!openYear) values << year;
    const QString sums =
        QStringLiteral("SELECT accno, %1, %2 AS total FROM %3 GROUP BY accno")
            .arg(columns.join(QStringLiteral(", ")), QStringLiteral("SUM(%1)").arg(d.exactAdd(months)),
                 openYear ? QStringLiteral("tb_gl_accum") : QStringLiteral("tb_gl_accum_year WHERE glyear = ?"));
    Criteria c;
    c.add(QStringLiteral("a.flag = 0"));
    c.textRange(QStringLiteral("a.accno"), accountFrom, accountTo);
    if (!keepZero) c.add(QStringLiteral("COALESCE(s.total, 0) <> 0"));
    QStringList figures;
    for (int n = 1; n <= 12; ++n) figures << QStringLiteral("COALESCE(s.period%1, 0) AS period%1").arg(n);
    ReportQuery q;
    q.sql = QStringLiteral(
                "SELECT a.accno, a.accname, a.accname_eng, %1 FROM tb_gl_accchart a INNER JOIN (%2) s "
                "ON s.accno = a.accno WHERE %3 ORDER BY a.accno")
                .arg(figures.join(QStringLiteral(", ")), sums, c.text);
    q.values << values << c.values;
    return q;
}

QDate closedYearStart(Connection& conn, int year) {
    QSqlQuery q = conn.Query(QStringLiteral("SELECT MIN(bdate) FROM tb_gl_accum_year WHERE glyear = ?"), {year});
    return nextRow(q) ? dateFromDb(q.value(0)) : QDate();
}

ReportQuery journalLinesQuery(const Criteria& c, const QString& orderBy) {
    // The columns the detailed listing prints, and no others: a year's journal is a million
    // lines, and each column more is read, sent and kept for every one of them. The line's
    // department and project stand hidden in the layout, so they are not read.
    return buildQuery(QStringLiteral("SELECT bookid, docno, docdate, docno_ref, description, accno, accname, "
                                     "amountdr, amountcr FROM v_gl_rep_gltrans"),
                      c, orderBy);
}

}  // namespace reports
