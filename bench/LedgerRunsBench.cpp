// The ledger batch runs over a busy company's journal: staged vouchers transferred into
// the journal, verified, posted and accumulated into the period balances, each run timed
// against the same work done by bare statements, written as the run writes: the same rows
// copied, the same lines checked, the vouchers marked, the balances grouped and written.
// One month verified, cancelled and transferred again is timed against the same rewrite by
// bare statements. Every figure at two sizes, the smaller the best of three rounds; each
// accumulation the faster of two turns with its bare side.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "db/DbValue.h"
#include "ledger/LedgerRuns.h"
#include "schema/BankBookMonths.h"
#include "schema/CompanySchema.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace bench {

namespace {

// The two bare roads of the control accounts' roll-up.
enum class RollUp { Keyed, UpdateFrom };

struct Shape {
    int vouchers;
    int linesPerVoucher;
    int controls;  // top accounts, each with its detail accounts below
    int details;   // per control account
};

// Rows numbered 0..n-1 from one recursive statement on both engines.
void fill(Connection& conn, const Shape& s) {
    conn.BeginTrans();
    conn.Execute(numbersBelow(s.controls) +
                 QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) "
                                "SELECT 'C' || x, 'control ' || x, '', 1, 1 + x % 5, 1 FROM n"));
    conn.Execute(numbersBelow(qint64(s.controls) * s.details) +
                 QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) "
                                "SELECT 'A' || x, 'account ' || x, 'C' || (x / %1), 2, 1 + (x / %1) % 5, 0 FROM n")
                     .arg(s.details));
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 1, 1)"));
    for (int p = 1; p <= 12; ++p) {
        const QDate b(2024, p, 1);
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) "
                                    "VALUES (2024, ?, ?, ?, 0)"),
                     {p, b, b.addMonths(1).addDays(-1)});
    }
    // Staged vouchers of two modules through the year; each line pair balances.
    const QStringList days = [] {
        QStringList d;
        for (QDate x(2024, 1, 1); x.year() == 2024; x = x.addDays(1)) d << x.toString(Qt::ISODate);
        return d;
    }();
    conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE bench_days (n INTEGER, d %1)")
                     .arg(conn.dialect().columnType(ColumnType::DateTime)));
    for (int i = 0; i < days.size(); ++i)
        conn.Execute(QStringLiteral("INSERT INTO bench_days (n, d) VALUES (?, ?)"),
                     {i, QDate::fromString(days[i], Qt::ISODate)});
    conn.Execute(numbersBelow(s.vouchers) +
                 QStringLiteral("INSERT INTO tb_gl_trans2plm (app_rec, bookid, docno, docno_ref, docdate, description, "
                                "totalbalance) SELECT CASE WHEN x % 2 = 0 THEN 'SAL' ELSE 'PUR' END, 'B' || (x % 4), "
                                "'V' || x, 'R' || x, (SELECT d FROM bench_days WHERE bench_days.n = x % 366), "
                                "'voucher ' || x, NULL FROM n"));
    const qint64 lines = qint64(s.vouchers) * s.linesPerVoucher;
    const qint64 accounts = qint64(s.controls) * s.details;
    conn.Execute(
        numbersBelow(lines) +
        QStringLiteral(
            "INSERT INTO tb_gl_transsub2plm (bookid, docno, docno_ref, accno, amount, drcr, rowitem) "
            "SELECT 'B' || ((x / %1) % 4), 'V' || (x / %1), 'R' || (x / %1), "
            "'A' || (((x % 100003) * 7919 + x / %1) % %2), ((x / 2) % 1000) + 0.25, 1 + x % 2, x % %1 + 1 FROM n")
            .arg(s.linesPerVoucher)
            .arg(accounts));
    conn.Execute(QStringLiteral("DROP TABLE bench_days"));
    conn.CommitTrans();
    if (conn.engine() == DbEngine::PostgreSQL)
        for (const char* t : {"tb_gl_accchart", "tb_gl_trans2plm", "tb_gl_transsub2plm"})
            conn.Execute(QStringLiteral("ANALYZE ") + QString::fromLatin1(t));
}

constexpr int kAccumulationTurns = 2;

// Bare statements timed in one transaction under the settings a run takes for its large
// work, through their commit, as each run commits. `undo`, where given, then takes their work
// back, untimed, in a transaction of its own, so that the run timed after them finds the
// journal as they found it.
double bare(Connection& conn, const std::function<void()>& statements, const std::function<void()>& undo = {}) {
    const Dialect& d = conn.dialect();
    const auto committed = [&](const std::function<void()>& work) {
        try {
            conn.BeginTrans();
            if (!d.largeWorkSql().isEmpty()) conn.Execute(d.largeWorkSql());
            work();
            conn.CommitTrans();
        } catch (...) {
            if (conn.TransactionLevel() > 0) conn.RollbackTrans();
            throw;
        }
    };
    Stopwatch sw;
    committed(statements);
    const double ms = sw.lap();
    if (undo) committed(undo);
    if (!d.largeWorkEndSql().isEmpty()) conn.Execute(d.largeWorkEndSql());
    return ms;
}

// One round's times, the program's runs and the bare statements of the same work.
struct Times {
    double transfer = 0, verify = 0, post = 0, accumulate = 0, accumulateAgain = 0;
    // On a server: the transfer whose journal statistics another session gathered as its first
    // piece ended (counting none of its rows), and its slowest piece.
    double staleTransfer = 0, staleSlowestPiece = 0;
    double verifyMonth = 0, cancelMonth = 0, transferMonth = 0;
    double bareInsert = 0, bareCheckYear = 0, barePost = 0, bareAccumulate = 0, bareGroup = 0, bareGroupBytes = 0;
    double bareVerify = 0, bareCancel = 0, bareTransfer = 0, bareCheckAndMark = 0, bareAccumulateAgain = 0;
    // The same with the control accounts' rows rolled up by one UPDATE ... FROM.
    double bareAccumulateFrom = 0, bareAccumulateAgainFrom = 0;

    // Each time the better of the two rounds', the program's and the bare engine's alike.
    void keepBest(const Times& o) {
        for (double Times::*m : {&Times::transfer,
                                 &Times::staleTransfer,
                                 &Times::staleSlowestPiece,
                                 &Times::verify,
                                 &Times::post,
                                 &Times::accumulate,
                                 &Times::accumulateAgain,
                                 &Times::verifyMonth,
                                 &Times::cancelMonth,
                                 &Times::transferMonth,
                                 &Times::bareInsert,
                                 &Times::bareCheckYear,
                                 &Times::barePost,
                                 &Times::bareAccumulate,
                                 &Times::bareGroup,
                                 &Times::bareGroupBytes,
                                 &Times::bareVerify,
                                 &Times::bareCancel,
                                 &Times::bareTransfer,
                                 &Times::bareCheckAndMark,
                                 &Times::bareAccumulateAgain,
                                 &Times::bareAccumulateFrom,
                                 &Times::bareAccumulateAgainFrom})
            this->*m = std::min(this->*m, o.*m);
    }
};

// One round at the shape on a fresh database: its times, and its counts as notes.
Times runAt(BenchDatabase& db, const Shape& s, QStringList& notes) {
    Times t;
    const qint64 lines = qint64(s.vouchers) * s.linesPerVoucher;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    const double filled = msOf([&] { fill(conn, s); });
    notes << QStringLiteral("%1 staged lines in %2 vouchers over %3 accounts written in %4 ms")
                 .arg(count(lines), count(s.vouchers), count(qint64(s.controls) * (s.details + 1)))
                 .arg(filled, 0, 'f', 0);

    // The bare engine: the same rows copied into the journal by one INSERT ... SELECT each
    // and committed, as each run commits, with the values the transfer writes (the line's
    // module from its voucher, its amount on the side its sign says); then taken out again,
    // untimed, with the kept months as a rebuild makes them (a TRUNCATE fires no trigger), and
    // on SQLite the file compacted, so that the runs find the journal and its months as they were.
    const QString stagedOf = QStringLiteral(
        "FROM tb_gl_trans2plm h CROSS JOIN tb_gl_transsub2plm l WHERE l.bookid = h.bookid AND l.docno = h.docno AND "
        "h.app_rec IN (?, ?) AND h.docdate >= ? AND h.docdate <= ?");
    const auto bareCopyLines = [&](const QVariantList& staged) {
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, amountdr, "
                           "amountcr, rowitem) SELECT h.app_rec, l.bookid, l.docno, l.accno, '-', '-', "
                           "CASE WHEN l.drcr = 1 THEN l.amount ELSE 0 END, "
                           "CASE WHEN l.drcr = 2 THEN l.amount ELSE 0 END, l.rowitem ") +
                stagedOf,
            staged);
    };
    const auto bareCopy = [&](const QVariantList& staged) {
        bareCopyLines(staged);
        return conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, postgl) "
                           "SELECT app_rec, bookid, docno, docdate, description, 0, 0 FROM tb_gl_trans2plm "
                           "WHERE app_rec IN (?, ?) AND docdate >= ? AND docdate <= ?"),
            staged);
    };
    const QVariantList stagedYear{QStringLiteral("PUR"), QStringLiteral("SAL"), QDate(2024, 1, 1), QDate(2024, 12, 31)};
    int bareCopied = 0;
    // A copy's kept months moved as the transfer moves them, the faster road for lines written
    // (on SQLite 6.8 s against 8.2 s through the row triggers at 1,000,000 lines): the
    // triggers held back and the vouchers' lines taken out of their months before and put
    // back after, in grouped statements. A mark of the headers (the posting, the cancel) stays
    // with the row triggers, its faster road on both engines (on PostgreSQL the year's mark
    // took 12.0 s through them, 18.9 s held back).
    const auto inBulk = [&](const QString& keys, const QVariantList& values, const std::function<void()>& write) {
        schema::writeJournalInBulk(conn, QStringLiteral("SELECT bookid, docno FROM ") + keys, values, write);
    };
    const QString stagedKeys =
        QStringLiteral("tb_gl_trans2plm WHERE app_rec IN (?, ?) AND docdate >= ? AND docdate <= ?");
    t.bareInsert = bare(conn, [&] { inBulk(stagedKeys, stagedYear, [&] { bareCopied = bareCopy(stagedYear); }); });
    require(bareCopied == s.vouchers, QStringLiteral("the bare copy wrote %1 vouchers").arg(bareCopied));
    // The journal emptied again and its kept months rebuilt, the space the copy took given back:
    // on SQLite the file compacted; on the server the kept months' tables vacuumed, whose rows the
    // copy's commit wrote and the rebuild deleted (a commit after it would meet every one).
    const auto takenBack = [&] {
        for (const char* t : {"tb_gl_transsub", "tb_gl_trans"})
            conn.Execute(conn.dialect().truncateSql(QString::fromLatin1(t)));
        conn.BeginTrans();
        schema::rebuildBookMonths(conn);
        conn.CommitTrans();
        if (!db.isPg()) {
            conn.Execute(QStringLiteral("VACUUM"));
            return;
        }
        QStringList kept{schema::kLedgerMonthTable};
        for (const char* suffix : {"_bulk", "_moves", "_hold", "_tb_gl_trans", "_tb_gl_transsub"})
            kept << schema::kLedgerMonthTable + QLatin1String(suffix);
        conn.Execute(QStringLiteral("VACUUM ") + kept.join(QStringLiteral(", ")));
    };
    takenBack();

    // With BENCH_STEPS set in the environment, the time of every step of a run is printed, and
    // of every statement of the bare accumulations.
    const auto timed = [&](const QString& name, const std::function<void(LedgerRun&)>& body) {
        Stopwatch sw;
        LedgerRun run(conn, name, 1, [&](int step, int, const QString& text) {
            if (qEnvironmentVariableIsSet("BENCH_STEPS"))
                qInfo("  %s step %d %s: %.1f ms", qPrintable(name), step, qPrintable(text), sw.lap());
        });
        RunOutcome outcome = RunOutcome::Failed;
        const double ms = msOf([&] { outcome = run.run([&] { body(run); }); });
        require(outcome == RunOutcome::Done, name + QStringLiteral(": ") + run.message());
        return ms;
    };

    TransferOptions o;
    o.modules = {QStringLiteral("PUR"), QStringLiteral("SAL")};
    o.dateFrom = {2024, 1, 1};
    o.dateTo = {2024, 12, 31};
    // On a server, first the same transfer while another session gathers the journal's
    // statistics as its first piece ends (as autovacuum may): its rows are uncommitted, so the
    // statistics count the tables' pages and none of their rows, and every later piece is planned
    // by them. Then the journal is emptied again (its statistics with it) for the transfer timed
    // beside the bare copy.
    if (db.isPg()) {
        Connection other;
        require(other.Open(db.connectionText().toString()), [&] { return other.lastError(); });
        // The run's own check, then a note a piece: the statistics gathered as the second piece
        // begins; every piece from then on is timed, up to the part's end.
        QElapsedTimer sw;
        sw.start();
        int notes = 0;
        qint64 pieceBegun = -1;
        LedgerRun run(conn, QStringLiteral("transfer"), 1, [&](int, int, const QString& text) {
            const bool note = text == QStringLiteral("ตรวจสอบข้อมูล...");
            if (!note && text != QStringLiteral("โอนรายการ...")) return;
            if (pieceBegun >= 0)
                t.staleSlowestPiece = std::max(t.staleSlowestPiece, (sw.nsecsElapsed() - pieceBegun) / 1e6);
            pieceBegun = -1;
            if (!note) return;
            if (++notes == 3)
                for (const char* table : {"tb_gl_trans", "tb_gl_transsub"})
                    other.Execute(QStringLiteral("ANALYZE ") + QString::fromLatin1(table));
            if (notes >= 3) pieceBegun = sw.nsecsElapsed();
        });
        RunOutcome outcome = RunOutcome::Failed;
        t.staleTransfer = msOf([&] { outcome = run.run([&] { transferJournal(run, o, nullptr); }); });
        require(outcome == RunOutcome::Done, QStringLiteral("transfer: ") + run.message());
        require(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub")).toLongLong() == lines,
                QStringLiteral("the transfer under stale statistics did not write every line"));
        takenBack();
    }
    QMap<QString, int> counts;
    t.transfer =
        timed(QStringLiteral("transfer"), [&](LedgerRun& run) { counts = transferJournal(run, o, nullptr).written; });
    require(counts.value(QStringLiteral("PUR")) + counts.value(QStringLiteral("SAL")) == s.vouchers,
            QStringLiteral("the transfer did not write every voucher"));
    require(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub")).toLongLong() == lines,
            QStringLiteral("the transfer did not write every line"));
    // Departments and projects on the lines, as entered vouchers carry them.
    conn.Execute(
        QStringLiteral("UPDATE tb_gl_transsub SET depid = 'D' || (rowitem % 4), projectid = 'P' || (rowitem % 3) "
                       "WHERE rowitem % 5 <> 0"));
    if (db.isPg())
        for (const char* t : {"tb_gl_trans", "tb_gl_transsub"})
            conn.Execute(QStringLiteral("ANALYZE ") + QString::fromLatin1(t));

    // The same checks bare: the vouchers whose debits differ from their credits or with a line
    // on an account missing from the chart or on a control account. A run over dates reads
    // the vouchers of the dates and their lines in one grouped pass. A run over the whole
    // journal reads the lines alone, as the program's does, by the engine's best road: the
    // vouchers' sums grouped in the lines' key order, and the lines' accounts, read distinct
    // from their index, looked up in the chart once each (only a fault would need its vouchers).
    const QVariantList year{QDate(2024, 1, 1), QDate(2024, 12, 31)};
    // The lines' debits less credits summed exactly per voucher, and on SQLite each line's
    // account looked up in the chart in memory, as the run sums and looks them up.
    const QString chartFlag =
        conn.dialect().keyedValue(QStringLiteral("tb_gl_accchart"), QStringLiteral("accno"), QStringLiteral("flag"),
                                  QStringLiteral("l.accno"), QStringLiteral("-1"));
    const QString dated =
        QStringLiteral(
            "SELECT h.bookid, h.docno FROM tb_gl_trans h CROSS JOIN tb_gl_transsub l%1 WHERE l.bookid = "
            "h.bookid AND l.docno = h.docno AND h.docdate >= ? AND h.docdate <= ? GROUP BY h.bookid, "
            "h.docno HAVING %2 <> 0 OR SUM(CASE WHEN %3 THEN 1 ELSE 0 END) > 0")
            .arg(chartFlag.isEmpty() ? QStringLiteral(" LEFT JOIN tb_gl_accchart c ON c.accno = l.accno") : QString(),
                 conn.dialect().netSum(QStringLiteral("l.amountdr"), QStringLiteral("l.amountcr")),
                 chartFlag.isEmpty() ? QStringLiteral("c.accno IS NULL OR c.flag = 1")
                                     : chartFlag + QStringLiteral(" IN (-1, 1)"));
    const QStringList whole{
        QStringLiteral("SELECT bookid, docno FROM tb_gl_transsub GROUP BY bookid, docno HAVING "
                       "SUM(COALESCE(amountdr, 0)) <> SUM(COALESCE(amountcr, 0))"),
        QStringLiteral("SELECT l.accno FROM (SELECT DISTINCT accno FROM tb_gl_transsub) l LEFT JOIN tb_gl_accchart c "
                       "ON c.accno = l.accno WHERE l.accno IS NOT NULL AND (c.accno IS NULL OR c.flag = 1)")};
    const auto bareFaults = [&](const QVariantList& range) {
        qint64 faults = 0;
        for (const QString& sql : range.isEmpty() ? whole : QStringList{dated}) {
            QSqlQuery q = conn.Query(sql, range);
            while (q.next()) ++faults;
        }
        require(faults == 0, QStringLiteral("the bare check found faults"));
    };
    const auto bareCheck = [&](const QVariantList& range) { return bare(conn, [&] { bareFaults(range); }); };
    t.bareCheckYear = bareCheck({});

    VerifyResult v;
    t.verify = timed(QStringLiteral("verify"), [&](LedgerRun& run) { v = verifyLedger(run, {}); });
    require(v.missingAccounts.isEmpty() && v.unbalanced.isEmpty(), QStringLiteral("the verification found faults"));
    int bareMarked = 0;
    // The posting's whole work bare: the unposted vouchers' lines compared with their staged
    // rows both ways (a voucher whose staged rows went or changed is not posted), each side's
    // lines looked for on the other by their voucher's key; the lines checked; the vouchers
    // marked.
    const QString sameLine = QStringLiteral(
        "j.rowitem = sl.rowitem AND COALESCE(j.accno, '') = COALESCE(sl.accno, '') AND COALESCE(j.amountdr, 0) = "
        "CASE WHEN sl.drcr = 1 THEN COALESCE(sl.amount, 0) ELSE 0 END AND COALESCE(j.amountcr, 0) = CASE WHEN "
        "sl.drcr = 2 THEN COALESCE(sl.amount, 0) ELSE 0 END");
    const QString staged = QStringLiteral(
        "sl.bookid = h.bookid AND sl.docno = h.docno AND sl.app_rec IN (h.apprecord, '') AND (sl.docdate IS NULL "
        "OR sl.docdate = h.docdate)");
    const QString unposted = QStringLiteral(
        "SELECT COUNT(*) FROM tb_gl_trans h CROSS JOIN %1 WHERE %2.bookid = h.bookid AND %2.docno = "
        "h.docno AND h.apprecord IN ('PUR', 'SAL') AND (h.postgl = 0 OR h.postgl IS NULL) AND NOT "
        "EXISTS (SELECT 1 FROM %3 WHERE %4)");
    const auto bareStale = [&] {
        const qint64 stale =
            conn.Scalar(unposted.arg(QStringLiteral("tb_gl_transsub j"), QStringLiteral("j"),
                                     QStringLiteral("tb_gl_transsub2plm sl"),
                                     staged + QStringLiteral(" AND ") + sameLine))
                .toLongLong() +
            conn.Scalar(unposted.arg(QStringLiteral("tb_gl_transsub2plm sl"), QStringLiteral("sl"),
                                     QStringLiteral("tb_gl_transsub j"),
                                     QStringLiteral("j.bookid = sl.bookid AND j.docno = sl.docno AND ") + sameLine) +
                        QStringLiteral(" AND sl.app_rec IN (h.apprecord, '')"))
                .toLongLong();
        require(stale == 0, QStringLiteral("the bare comparison found %1 lines changed").arg(stale));
    };
    // Committed, its marks then taken off again untimed: every voucher of the year was unposted.
    require(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE postgl = 0")).toLongLong() == s.vouchers,
            QStringLiteral("the vouchers were not all unposted before the posting"));
    t.bareCheckAndMark = bare(
        conn,
        [&] {
            bareStale();
            bareFaults({});
            Stopwatch mark;
            bareMarked =
                conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE docdate >= ? AND docdate <= ? AND "
                                            "(postgl = 0 OR postgl IS NULL)"),
                             year);
            t.barePost = mark.lap();
        },
        [&] {
            const int unmarked = conn.Execute(
                QStringLiteral("UPDATE tb_gl_trans SET postgl = 0 WHERE docdate >= ? AND docdate <= ? AND postgl = 1"),
                year);
            require(unmarked == s.vouchers, QStringLiteral("the bare posting's marks undone on %1").arg(unmarked));
        });
    require(bareMarked == s.vouchers, QStringLiteral("the bare posting marked %1 vouchers").arg(bareMarked));
    PostResult posted;
    t.post = timed(QStringLiteral("post"), [&](LedgerRun& run) { posted = postVouchers(run, {}, true); });
    require(posted.posted == s.vouchers, QStringLiteral("the posting left vouchers unposted"));
    if (db.isPg()) conn.Execute(QStringLiteral("ANALYZE tb_gl_trans"));  // as autovacuum does after the posting

    // The accumulation's same work bare, by the run's own road: each posted voucher's period
    // worked out once (on SQLite into a scratch table, on PostgreSQL in a subquery that
    // OFFSET 0 keeps from being worked out again for each line), the lines summed exactly per
    // account, department and project, the periods side by side, into a scratch table (on
    // PostgreSQL by the codes' bytes, as the run groups); then the balance rows met with the
    // sums in one join that notes the rows whose values change (on PostgreSQL a hash FULL JOIN
    // by the codes' bytes, which notes the sums that met no row too; on SQLite through the
    // sums' case-blind key, the sums that met a row counted apart), those written, and the
    // chart's rows, the control accounts' by two roads each timed in turn, the lighter judging:
    // the run's (each parent's row found by the balances' key) and one UPDATE ... FROM. The
    // first accumulation writes every group into the empty balances, committed, then emptied
    // again untimed; the accumulation again over balances that hold every sum writes none.
    const bool pg = db.isPg();
    const Dialect& d = conn.dialect();
    const auto code = [&](const QString& c) {
        return pg ? QStringLiteral("CAST(%1 AS TEXT) COLLATE \"C\"").arg(c) : c;
    };
    const bool steps = qEnvironmentVariableIsSet("BENCH_STEPS");
    Stopwatch bareSteps;
    const auto exec = [&](const char* what, const QString& sql, const QVariantList& values = {}) {
        if (steps) bareSteps.lap();
        const int n = conn.Execute(sql, values);
        if (steps) qInfo("  bare %s: %.1f ms", what, bareSteps.lap());
        return n;
    };
    QStringList periodColumns, sumColumns, netSums, voucherPeriod, typedSums, newValues, changedPeriod, setChanged,
        zeros;
    QVariantList periodDates;
    const QString net = d.netSum(QStringLiteral("l.amountdr"), QStringLiteral("l.amountcr"));
    for (int p = 1; p <= 12; ++p) {
        periodColumns << QStringLiteral("period%1").arg(p);
        sumColumns << QStringLiteral("p%1").arg(p);
        netSums << net + QStringLiteral(" FILTER (WHERE v.n = %1) AS p%1").arg(p);
        voucherPeriod << QStringLiteral("WHEN docdate >= ? AND docdate <= ? THEN %1").arg(p);
        typedSums << QStringLiteral("p%1 NUMERIC").arg(p);
        newValues << QStringLiteral("COALESCE(g.p%1, 0)").arg(p);
        changedPeriod << QStringLiteral("a.period%1 IS NULL OR a.period%1 <> COALESCE(g.p%1, 0)").arg(p);
        setChanged << QStringLiteral("period%1 = d.p%1").arg(p);
        zeros << QStringLiteral("0");
        periodDates << QDate(2024, p, 1) << QDate(2024, p, 1).addMonths(1).addDays(-1);
    }
    const QString comma = QStringLiteral(", ");
    const QString period = QStringLiteral("CASE %1 END").arg(voucherPeriod.join(QLatin1Char(' ')));
    const auto bareSums = [&] {
        if (pg) {
            exec("sums' table",
                 QStringLiteral("CREATE TEMPORARY TABLE bench_sums (accno TEXT COLLATE \"C\", depid TEXT COLLATE "
                                "\"C\", projectid TEXT COLLATE \"C\", %1)")
                     .arg(typedSums.join(comma)));
            exec(
                "sums",
                QStringLiteral("INSERT INTO bench_sums (accno, depid, projectid, %1) SELECT %2, %3, %4, %5 FROM "
                               "(SELECT bookid, docno, %6 AS n FROM tb_gl_trans WHERE postgl = 1 AND docdate >= ? "
                               "AND docdate <= ? OFFSET 0) v JOIN tb_gl_transsub l ON l.bookid = v.bookid AND "
                               "l.docno = v.docno WHERE v.n IS NOT NULL GROUP BY 1, 2, 3")
                    .arg(sumColumns.join(comma), code(QStringLiteral("l.accno")),
                         code(QStringLiteral("COALESCE(CAST(l.depid AS TEXT), '-')")),
                         code(QStringLiteral("COALESCE(CAST(l.projectid AS TEXT), '-')")), netSums.join(comma), period),
                periodDates + year);
            return;
        }
        // The CROSS JOIN reads the vouchers once and each one's lines by the journal's key.
        exec("vouchers' table",
             QStringLiteral("CREATE TEMPORARY TABLE bench_vouchers (bookid %1 NOT NULL, docno %2 NOT NULL, n INTEGER "
                            "NOT NULL)")
                 .arg(d.columnType(ColumnType::VarChar, 5), d.columnType(ColumnType::VarChar, 20)));
        // The vouchers read in the table's order, as the run reads them: read by their dates'
        // index, their lines were then looked up out of the journal's order (at 1,000,000
        // lines the sums took 1.87 s so, against the run's 1.66 s).
        exec("vouchers' periods",
             QStringLiteral("INSERT INTO bench_vouchers (bookid, docno, n) SELECT bookid, docno, %1 FROM tb_gl_trans "
                            "WHERE postgl = 1 AND bookid IS NOT NULL AND docno IS NOT NULL AND (%1) IS NOT NULL")
                 .arg(period),
             periodDates + periodDates);
        exec("vouchers' statistics", QStringLiteral("ANALYZE bench_vouchers"));
        exec("sums",
             QStringLiteral("CREATE TEMPORARY TABLE bench_sums AS SELECT l.accno AS accno, l.depid AS depid, "
                            "l.projectid AS projectid, %1 FROM bench_vouchers v CROSS JOIN tb_gl_transsub l WHERE "
                            "l.bookid = v.bookid AND l.docno = v.docno GROUP BY l.accno, "
                            "l.depid, l.projectid")
                 .arg(netSums.join(comma)));
        exec("vouchers' table dropped", QStringLiteral("DROP TABLE bench_vouchers"));
        // Lines without department or project would count as "-": the fill has none.
        require(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM bench_sums WHERE depid IS NULL OR "
                                           "projectid IS NULL LIMIT 1) x"))
                        .toLongLong() == 0,
                QStringLiteral("the bare sums hold lines without department or project"));
        exec("sums' key", QStringLiteral("CREATE INDEX bench_sums_key ON bench_sums (accno COLLATE NOCASE, depid "
                                         "COLLATE NOCASE, projectid COLLATE NOCASE)"));
    };
    // A control account's row without department and project is left to the chart's rows,
    // which sum it from its children's.
    const QString controlRow =
        QStringLiteral("%1 = '-' AND %2 = '-' AND %3 IN (SELECT parent FROM tb_gl_accchart WHERE parent <> '')");
    const QString sameRow =
        QStringLiteral("%1 = g.accno AND %2 = g.depid AND %3 = g.projectid")
            .arg(code(QStringLiteral("a.accno")), code(QStringLiteral("a.depid")), code(QStringLiteral("a.projectid")));
    const QString changedRow = QStringLiteral("(%1) AND NOT (%2)")
                                   .arg(changedPeriod.join(QStringLiteral(" OR ")),
                                        controlRow.arg(code(QStringLiteral("a.depid")),
                                                       code(QStringLiteral("a.projectid")), QStringLiteral("a.accno")));
    // Returns the balance rows written and added.
    const auto bareWriteSums = [&] {
        int written = 0;
        if (pg) {
            exec("changed rows' table",
                 QStringLiteral("CREATE TEMPORARY TABLE bench_changed (place tid, accno TEXT COLLATE \"C\", depid "
                                "TEXT COLLATE \"C\", projectid TEXT COLLATE \"C\", %1)")
                     .arg(typedSums.join(comma)));
            exec("hashed", QStringLiteral("SET LOCAL enable_mergejoin = off"));
            const int noted =
                exec("changed rows noted",
                     QStringLiteral("INSERT INTO bench_changed (place, accno, depid, projectid, %1) SELECT a.ctid, "
                                    "g.accno, g.depid, g.projectid, %2 FROM tb_gl_accum a FULL JOIN bench_sums g ON "
                                    "%3 WHERE a.ctid IS NULL OR (%4)")
                         .arg(sumColumns.join(comma), newValues.join(comma), sameRow, changedRow));
            exec("hashed no more", QStringLiteral("SET LOCAL enable_mergejoin TO DEFAULT"));
            if (noted > 0) {
                written += exec("changed rows written",
                                QStringLiteral("UPDATE tb_gl_accum SET %1 FROM bench_changed d WHERE d.place IS "
                                               "NOT NULL AND tb_gl_accum.ctid = d.place")
                                    .arg(setChanged.join(comma)));
                written += exec("new rows",
                                QStringLiteral("INSERT INTO tb_gl_accum (accno, depid, projectid, %1) SELECT g.accno, "
                                               "g.depid, g.projectid, %2 FROM bench_changed g JOIN tb_gl_accchart c "
                                               "ON c.accno = CAST(g.accno AS citext) WHERE g.place IS NULL AND NOT "
                                               "(%3)")
                                    .arg(periodColumns.join(comma), sumColumns.join(comma),
                                         controlRow.arg(QStringLiteral("g.depid"), QStringLiteral("g.projectid"),
                                                        QStringLiteral("CAST(g.accno AS citext)"))));
            }
        } else {
            exec(
                "changed rows' table",
                QStringLiteral("CREATE TEMPORARY TABLE bench_changed (place INTEGER, %1)").arg(sumColumns.join(comma)));
            if (exec("changed rows noted",
                     QStringLiteral("INSERT INTO bench_changed (place, %1) SELECT a.rowid, %2 FROM tb_gl_accum a "
                                    "LEFT JOIN bench_sums g ON %3 WHERE %4")
                         .arg(sumColumns.join(comma), newValues.join(comma), sameRow, changedRow)) > 0)
                written += exec("changed rows written",
                                QStringLiteral("UPDATE tb_gl_accum SET %1 FROM bench_changed d WHERE tb_gl_accum.rowid "
                                               "= d.place")
                                    .arg(setChanged.join(comma)));
            // The sums that met a row counted, each balance row looking for its own; the
            // chart looked up in memory, as the run looks it up.
            if (steps) bareSteps.lap();
            const qint64 met = conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_accum a CROSS JOIN bench_sums "
                                                          "g WHERE %1")
                                               .arg(sameRow))
                                   .toLongLong();
            if (steps) qInfo("  bare sums that met a row: %.1f ms", bareSteps.lap());
            const qint64 all = conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM bench_sums")).toLongLong();
            const QString chartCode =
                d.keyedValue(QStringLiteral("tb_gl_accchart"), QStringLiteral("accno"), QStringLiteral("accno"),
                             QStringLiteral("g.accno"), QStringLiteral("NULL"));
            if (met < all)
                written += exec(
                    "new rows",
                    QStringLiteral("INSERT INTO tb_gl_accum (accno, depid, projectid, %1) SELECT g.accno, "
                                   "g.depid, g.projectid, %2 FROM bench_sums g WHERE %3 IS NOT NULL AND NOT (%4)%5")
                        .arg(periodColumns.join(comma), newValues.join(comma), chartCode,
                             controlRow.arg(QStringLiteral("g.depid"), QStringLiteral("g.projectid"),
                                            QStringLiteral("g.accno")),
                             met == 0 ? QString()
                                      : QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM tb_gl_accum a WHERE %1)")
                                            .arg(sameRow)));
        }
        exec("scratch dropped", QStringLiteral("DROP TABLE bench_changed"));
        exec("scratch dropped", QStringLiteral("DROP TABLE bench_sums"));
        return written;
    };
    // The rows of accounts no longer in the chart dropped first, as the run drops them.
    const auto bareRowsOffChart = [&] {
        return exec(
            "rows off the chart",
            QStringLiteral("DELETE FROM tb_gl_accum WHERE accno IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
                           "tb_gl_accchart c WHERE c.accno = %1)")
                .arg(pg ? QStringLiteral("CAST(tb_gl_accum.accno AS citext)") : QStringLiteral("tb_gl_accum.accno")));
    };
    // The rows of the chart, as the run writes them: every account given its row without
    // department and project, and the control accounts' rows: those with a department or
    // project holding nothing, the one without them the sum of its children's rows (each
    // account's rows summed first, then the accounts by their parent). Returns the rows added
    // and changed.
    const auto bareChartRows = [&](RollUp road) {
        QStringList childSums, accountSums, nonZero, zeroed, set, differs;
        for (int p = 1; p <= 12; ++p) {
            childSums << QStringLiteral("SUM(s.p%1) AS p%1").arg(p);
            accountSums << QStringLiteral("SUM(period%1) AS p%1").arg(p);
            nonZero << QStringLiteral("period%1 IS NULL OR period%1 <> 0").arg(p);
            zeroed << QStringLiteral("period%1 = 0").arg(p);
            set << QStringLiteral("period%1 = g.p%1").arg(p);
            differs << QStringLiteral("tb_gl_accum.period%1 IS NULL OR tb_gl_accum.period%1 <> g.p%1").arg(p);
        }
        // On PostgreSQL the codes compared by their bytes, as the run compares them.
        int changed = exec("chart's rows",
                           QStringLiteral("INSERT INTO tb_gl_accum (accno, depid, projectid, %1) SELECT c.accno, '-', "
                                          "'-', %2 FROM tb_gl_accchart c WHERE NOT EXISTS (SELECT 1 FROM tb_gl_accum a "
                                          "WHERE a.accno = c.accno AND %3 = '-' AND %4 = '-')")
                               .arg(periodColumns.join(comma), zeros.join(comma), code(QStringLiteral("a.depid")),
                                    code(QStringLiteral("a.projectid"))));
        changed += exec("control accounts' other rows",
                        QStringLiteral("UPDATE tb_gl_accum SET %1 WHERE accno IN (SELECT parent FROM tb_gl_accchart "
                                       "WHERE parent <> '') AND NOT (%2 = '-' AND %3 = '-') AND (%4)")
                            .arg(zeroed.join(comma), code(QStringLiteral("depid")), code(QStringLiteral("projectid")),
                                 nonZero.join(QStringLiteral(" OR "))));
        // The control accounts' rows without department and project in one UPDATE ... FROM:
        // each account's rows summed, the accounts by their parent, each parent's row changed
        // where its sums differ.
        if (road == RollUp::UpdateFrom)
            return changed + exec("control accounts' rows",
                                  QStringLiteral(
                                      "UPDATE tb_gl_accum SET %1 FROM (SELECT c.parent AS accno, %2 FROM (SELECT %4 AS "
                                      "accno, %5 FROM tb_gl_accum GROUP BY %4) s JOIN tb_gl_accchart c ON c.accno = %6 "
                                      "WHERE c.parent <> '' GROUP BY c.parent) g WHERE tb_gl_accum.accno = g.accno AND "
                                      "%7 = '-' AND %8 = '-' AND (%3)")
                                      .arg(set.join(comma), childSums.join(comma), differs.join(QStringLiteral(" OR ")),
                                           code(QStringLiteral("accno")), accountSums.join(comma),
                                           pg ? QStringLiteral("CAST(s.accno AS citext)") : QStringLiteral("s.accno"),
                                           code(QStringLiteral("tb_gl_accum.depid")),
                                           code(QStringLiteral("tb_gl_accum.projectid"))));
        // The same by the run's road: each account's rows summed, each account's parent found
        // by the chart's key and each parent's row by the balances' key (a scratch table of the
        // rows whose sums change, with their places), those written by their places.
        const QString place = pg ? QStringLiteral("ctid") : QStringLiteral("rowid");
        QStringList scratch{QStringLiteral("place ") + (pg ? QStringLiteral("tid") : QStringLiteral("INTEGER"))},
            periodsOfT, rolledSums, rolledChanged, setRolled;
        for (int p = 1; p <= 12; ++p) {
            rolledSums << QStringLiteral("g.p%1").arg(p);
            scratch << QStringLiteral("p%1 %2").arg(p).arg(d.columnType(ColumnType::Numeric, 38, 4));
            periodsOfT << QStringLiteral("t.period%1").arg(p);
            rolledChanged << QStringLiteral("t.period%1 IS NULL OR t.period%1 <> g.p%1").arg(p);
            setRolled << QStringLiteral("period%1 = r.p%1").arg(p);
        }
        exec("control accounts' rows' table",
             QStringLiteral("CREATE TEMPORARY TABLE bench_rolled (%1)").arg(scratch.join(comma)));
        const QString parentOf = d.keyedRowsSql(
            QStringLiteral("tb_gl_accchart"), QStringLiteral("c"), QStringLiteral("c.parent"),
            {QStringLiteral("accno")},
            QStringLiteral("c.accno = %1")
                .arg(pg ? QStringLiteral("CAST((s.accno) COLLATE \"default\" AS citext)") : QStringLiteral("s.accno")),
            QString());
        const QString rowOf =
            d.keyedRowsSql(QStringLiteral("tb_gl_accum"), QStringLiteral("t"),
                           QStringLiteral("t.") + place + comma + periodsOfT.join(comma),
                           {QStringLiteral("accno"), QStringLiteral("depid"), QStringLiteral("projectid")},
                           QStringLiteral("t.accno = g.accno AND t.depid = '-' AND t.projectid = '-'"), QString());
        const int rolled =
            exec("control accounts' rows noted",
                 QStringLiteral("INSERT INTO bench_rolled (place, %1) SELECT t.%2, %3 FROM (SELECT c.parent AS accno, "
                                "%4 FROM (SELECT %5 AS accno, %6 FROM tb_gl_accum GROUP BY %5) s%7 WHERE c.parent <> "
                                "'' GROUP BY c.parent) g%8 WHERE %9")
                     .arg(sumColumns.join(comma), place, rolledSums.join(comma), childSums.join(comma),
                          code(QStringLiteral("accno")), accountSums.join(comma), parentOf, rowOf,
                          rolledChanged.join(QStringLiteral(" OR "))));
        if (rolled > 0)
            changed +=
                exec("control accounts' rows written",
                     QStringLiteral("UPDATE tb_gl_accum SET %1 FROM bench_rolled r WHERE tb_gl_accum.%2 = r.place")
                         .arg(setRolled.join(comma), place));
        exec("control accounts' rows' table dropped", QStringLiteral("DROP TABLE bench_rolled"));
        return changed;
    };
    const auto bareAccumulation = [&](RollUp road) {
        const int dropped = bareRowsOffChart();
        bareSums();
        return dropped + bareWriteSums() + bareChartRows(road);
    };
    // The posted lines read once before both sides, by the read-only GROUP BY (a note): the
    // side timed first would otherwise read them cold and the other warm.
    // The same work, case-blind as the codes compare; and on PostgreSQL, as a floor, grouped
    // by the codes' bytes, which gives other sums when two codes differ only in case.
    const QString grouped = QStringLiteral(
        "SELECT %1, %2, %3, SUM(COALESCE(l.amountdr, 0) - COALESCE(l.amountcr, 0)) "
        "FROM tb_gl_transsub l JOIN tb_gl_trans h ON h.bookid = l.bookid AND h.docno = l.docno "
        "WHERE h.postgl = 1 AND h.docdate >= ? AND h.docdate <= ? GROUP BY 1, 2, 3");
    const auto bareGrouped = [&](const QString& codeAs, qint64* groups) {
        QStringList codes;
        for (const char* c : {"l.accno", "l.depid", "l.projectid"}) codes << codeAs.arg(QString::fromLatin1(c));
        return bare(conn, [&] {
            QSqlQuery q = conn.Query(grouped.arg(codes[0], codes[1], codes[2]), year);
            *groups = 0;
            while (q.next()) ++*groups;
        });
    };
    qint64 groups = 0, byteGroups = 0;
    t.bareGroup = bareGrouped(QStringLiteral("%1"), &groups);
    t.bareGroupBytes = db.isPg() ? bareGrouped(QStringLiteral("CAST(%1 AS TEXT) COLLATE \"C\""), &byteGroups) : 0;
    require(!db.isPg() || byteGroups == groups, QStringLiteral("the codes' bytes grouped otherwise"));
    // Each accumulation is timed in turns with its bare side, each the faster of its turns:
    // timed once, a busy moment of the shared machine moved the first accumulation at
    // 1,000,000 lines between 0.70x and 1.09x from one run to the next.
    // Both bare roll-ups of the control accounts in turns, each checked to leave the same
    // balances as the other.
    // The balances as their count of rows and each period's sum of magnitudes: what two roads
    // writing the same rows leave alike.
    QStringList magnitudes;
    for (int p = 1; p <= 12; ++p) magnitudes << QStringLiteral("SUM(ABS(period%1))").arg(p);
    const auto balances = [&] {
        QSqlQuery q = conn.Query(
            QStringLiteral("SELECT COUNT(*), %1 FROM tb_gl_accum").arg(magnitudes.join(QStringLiteral(", "))));
        QStringList v;
        if (q.next())
            for (int i = 0; i <= 12; ++i) v << decimalFromDb(q.value(i)).toString();
        return v;
    };
    t.bareAccumulate = t.bareAccumulateFrom = t.accumulate = std::numeric_limits<double>::max();
    for (int turn = 0; turn < kAccumulationTurns; ++turn) {
        if (turn > 0) conn.Execute(conn.dialect().truncateSql(QStringLiteral("tb_gl_accum")));
        qint64 bareRows = 0;
        t.bareAccumulate = std::min(t.bareAccumulate, bare(conn, [&] { bareRows = bareAccumulation(RollUp::Keyed); }));
        require(bareRows > 0, QStringLiteral("the bare accumulation wrote no rows"));
        const QStringList keyed = balances();
        conn.Execute(conn.dialect().truncateSql(QStringLiteral("tb_gl_accum")));
        t.bareAccumulateFrom =
            std::min(t.bareAccumulateFrom, bare(conn, [&] { bareRows = bareAccumulation(RollUp::UpdateFrom); }));
        require(balances() == keyed, QStringLiteral("the bare roll-ups left other balances"));
        conn.Execute(conn.dialect().truncateSql(QStringLiteral("tb_gl_accum")));
        t.accumulate = std::min(
            t.accumulate, timed(QStringLiteral("accumulate"), [&](LedgerRun& run) { accumulatePeriods(run, 1, 12); }));
    }

    // The balances: every detail row's year against the posted lines, and the trial balance.
    const qint64 rows =
        conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_accum a JOIN tb_gl_accchart c ON c.accno = a.accno "
                                   "WHERE c.flag = 0 AND NOT (a.depid = '-' AND a.projectid = '-' AND a.period1 = 0 "
                                   "AND a.period12 = 0)"))
            .toLongLong();
    require(rows >= groups - qint64(s.controls) * s.details && groups > 0,
            QStringLiteral("the period balances hold %1 rows for %2 groups").arg(rows).arg(groups));
    QStringList sums;
    for (int p = 1; p <= 12; ++p) sums << QStringLiteral("SUM(a.period%1)").arg(p);
    Decimal tb;
    {
        // Read whole and closed: an open read would hold off the runs below.
        QSqlQuery q = conn.Query(QStringLiteral("SELECT %1 FROM tb_gl_accum a JOIN tb_gl_accchart c ON c.accno = "
                                                "a.accno WHERE c.flag = 0")
                                     .arg(sums.join(QStringLiteral(", "))));
        require(q.next(), QStringLiteral("no period balances"));
        for (int p = 0; p < 12; ++p) tb += decimalFromDb(q.value(p));
    }
    require(tb.isZero(), QStringLiteral("the trial balance of the periods is %1").arg(tb.toString()));
    notes << QStringLiteral("%1 vouchers posted; %2 account, department and project groups")
                 .arg(count(posted.posted), count(groups));

    // One month of a full journal: verified, its posting cancelled, then transferred again
    // (replacing the month's vouchers, now unposted), each against the same work by bare
    // statements just before it.
    VoucherRanges january;
    january.dateFrom = QStringLiteral("01/01/2024");
    january.dateTo = QStringLiteral("31/01/2024");
    const QVariantList month{QDate(2024, 1, 1), QDate(2024, 1, 31)};
    const QString monthLinesFrom = QStringLiteral(
        "FROM tb_gl_trans h CROSS JOIN tb_gl_transsub l WHERE l.bookid = h.bookid AND l.docno = h.docno AND "
        "h.docdate >= ? AND h.docdate <= ?");
    const qint64 monthLines = conn.Scalar(QStringLiteral("SELECT COUNT(*) ") + monthLinesFrom, month).toLongLong();
    // Verification: the month's lines checked by the same bare grouped pass.
    t.bareVerify = bareCheck(month);
    t.verifyMonth = timed(QStringLiteral("verify January"), [&](LedgerRun& run) { v = verifyLedger(run, january); });
    require(v.missingAccounts.isEmpty() && v.unbalanced.isEmpty() && v.controlAccounts.isEmpty(),
            QStringLiteral("January's verification found faults"));
    // Cancellation: the month's posted lines and headers copied into the archive and the
    // headers marked unposted.
    int bareCancelled = 0;
    const auto archived = [&] {
        return conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_cancel")).toLongLong() +
               conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_cancelsub")).toLongLong();
    };
    // Committed, then taken back untimed: the archive was empty and the month's vouchers posted.
    require(archived() == 0, QStringLiteral("the archive held vouchers before the cancel"));
    const auto uncancel = [&] {
        for (const char* t : {"tb_gl_cancelsub", "tb_gl_cancel"})
            conn.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        const int marked = conn.Execute(
            QStringLiteral("UPDATE tb_gl_trans SET postgl = 1 WHERE docdate >= ? AND docdate <= ? AND postgl = 0"),
            month);
        require(marked == bareCancelled, QStringLiteral("the bare cancel undone on %1 vouchers").arg(marked));
    };
    t.bareCancel = bare(
        conn,
        [&] {
            conn.Execute(
                QStringLiteral(
                    "INSERT INTO tb_gl_cancelsub (apprecord, bookid, docno, accno, depid, projectid, amountdr, "
                    "amountcr, desc_1, desc_2, desc_3, desc_4, desc_5, rowitem) "
                    "SELECT h.apprecord, h.bookid, h.docno, l.accno, l.depid, l.projectid, l.amountdr, "
                    "l.amountcr, l.desc_1, l.desc_2, l.desc_3, l.desc_4, l.desc_5, l.rowitem ") +
                    monthLinesFrom + QStringLiteral(" AND h.postgl = 1"),
                month);
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_cancel (apprecord, bookid, docno, docdate, docno_ref, "
                                        "docdate_ref, patterngl, description, total, recdate, desccancel, emprec) "
                                        "SELECT apprecord, bookid, docno, docdate, docno_ref, docdate_ref, patterngl, "
                                        "description, total, ?, 'bench', emprec FROM tb_gl_trans "
                                        "WHERE docdate >= ? AND docdate <= ? AND postgl = 1"),
                         QVariantList{QDate::currentDate()} + month);
            bareCancelled = conn.Execute(
                QStringLiteral("UPDATE tb_gl_trans SET postgl = 0 WHERE docdate >= ? AND docdate <= ? AND postgl = 1"),
                month);
        },
        uncancel);
    require(archived() == 0, QStringLiteral("the bare cancel's archive rows were not taken back"));
    int cancelled = 0;
    t.cancelMonth = timed(QStringLiteral("cancel January"),
                          [&](LedgerRun& run) { cancelled = cancelPosting(run, january, QStringLiteral("bench")); });
    require(cancelled == bareCancelled &&
                conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_cancelsub")).toLongLong() == monthLines,
            QStringLiteral("January's cancellation archived otherwise than its lines"));
    // The transfer again: the month's journal lines replaced by their staged rows, and its
    // headers, each of which a staged voucher replaces, changed in place to the staged ones
    // (the next version), as the transfer keeps them for the saves waiting on them; a header
    // no staged voucher replaces goes, a staged voucher without one is inserted.
    const QVariantList stagedMonth{QStringLiteral("PUR"), QStringLiteral("SAL"), QDate(2024, 1, 1), QDate(2024, 1, 31)};
    int bareTransferred = 0, bareDropped = 0;
    const QString monthKeys =
        QStringLiteral("tb_gl_trans WHERE docdate >= ? AND docdate <= ? UNION SELECT bookid, docno FROM ") + stagedKeys;
    // Committed, then taken back untimed from a copy of the month's headers and lines kept
    // before it: the lines as they were (their departments and projects), the headers' values
    // and versions.
    const QString keptHeads = QStringLiteral("bench_kept_heads"), keptLines = QStringLiteral("bench_kept_lines");
    conn.Execute(QStringLiteral("CREATE TEMPORARY TABLE %1 AS SELECT * FROM tb_gl_trans WHERE 1 = 0").arg(keptHeads));
    conn.Execute(
        QStringLiteral("CREATE TEMPORARY TABLE %1 AS SELECT * FROM tb_gl_transsub WHERE 1 = 0").arg(keptLines));
    conn.Execute(
        QStringLiteral("INSERT INTO %1 SELECT * FROM tb_gl_trans WHERE docdate >= ? AND docdate <= ?").arg(keptHeads),
        month);
    conn.Execute(QStringLiteral("INSERT INTO %1 SELECT l.* FROM tb_gl_transsub l WHERE (l.bookid, l.docno) IN "
                                "(SELECT bookid, docno FROM %2)")
                     .arg(keptLines, keptHeads));
    // The rows that differ between a kept copy and the journal's rows now, both ways.
    const auto differing = [&](const QString& kept, const QString& rows, const QVariantList& values) {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM (SELECT * FROM %1 EXCEPT SELECT * FROM %2) d");
        return conn.Scalar(sql.arg(rows, kept), values).toLongLong() +
               conn.Scalar(sql.arg(kept, rows), values).toLongLong();
    };
    const auto untransfer = [&] {
        inBulk(monthKeys, month + stagedMonth, [&] {
            conn.Execute(QStringLiteral("DELETE FROM tb_gl_transsub WHERE (bookid, docno) IN (SELECT bookid, docno "
                                        "FROM %1)")
                             .arg(keptHeads));
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub SELECT * FROM %1").arg(keptLines));
            conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET apprecord = k.apprecord, docdate = k.docdate, "
                                        "description = k.description, total = k.total, postgl = k.postgl, "
                                        "docversion = k.docversion FROM %1 k WHERE k.bookid = tb_gl_trans.bookid "
                                        "AND k.docno = tb_gl_trans.docno")
                             .arg(keptHeads));
        });
    };
    t.bareTransfer = bare(
        conn,
        [&] {
            inBulk(monthKeys, month + stagedMonth, [&] {
                conn.Execute(QStringLiteral("DELETE FROM tb_gl_transsub WHERE (bookid, docno) IN (SELECT bookid, "
                                            "docno FROM tb_gl_trans WHERE docdate >= ? AND docdate <= ?)"),
                             month);
                bareCopyLines(stagedMonth);
                const QString staged = QStringLiteral(
                    "s.app_rec IN (?, ?) AND s.docdate >= ? AND s.docdate <= ? AND s.bookid = "
                    "tb_gl_trans.bookid AND s.docno = tb_gl_trans.docno");
                bareTransferred = conn.Execute(
                    QStringLiteral(
                        "UPDATE tb_gl_trans SET apprecord = s.app_rec, docdate = s.docdate, description = "
                        "s.description, total = 0, postgl = 0, docversion = COALESCE(tb_gl_trans.docversion, "
                        "0) + 1 FROM tb_gl_trans2plm s WHERE tb_gl_trans.docdate >= ? AND "
                        "tb_gl_trans.docdate <= ? AND ") +
                        staged,
                    month + stagedMonth);
                bareDropped =
                    conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans WHERE docdate >= ? AND docdate <= ? AND NOT "
                                                "EXISTS (SELECT 1 FROM tb_gl_trans2plm s WHERE ") +
                                     staged + QStringLiteral(")"),
                                 month + stagedMonth);
                bareTransferred += conn.Execute(
                    QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                                   "postgl) SELECT s.app_rec, s.bookid, s.docno, s.docdate, s.description, 0, 0 FROM "
                                   "tb_gl_trans2plm s WHERE s.app_rec IN (?, ?) AND s.docdate >= ? AND s.docdate <= ? "
                                   "AND NOT EXISTS (SELECT 1 FROM tb_gl_trans j WHERE j.bookid = s.bookid AND "
                                   "j.docno = s.docno)"),
                    stagedMonth);
            });
        },
        [&] {
            // Every header of the month replaced in place: none went, none came.
            require(
                bareDropped == 0 &&
                    bareTransferred == conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + keptHeads).toLongLong(),
                QStringLiteral("the bare transfer again took out or added headers"));
            untransfer();
        });
    require(
        differing(keptHeads, QStringLiteral("tb_gl_trans WHERE docdate >= ? AND docdate <= ?"), month) == 0 &&
            differing(
                keptLines,
                QStringLiteral("tb_gl_transsub WHERE (bookid, docno) IN (SELECT bookid, docno FROM %1)").arg(keptHeads),
                {}) == 0,
        QStringLiteral("the bare transfer again was not taken back"));
    for (const QString& kept : {keptHeads, keptLines}) conn.Execute(QStringLiteral("DROP TABLE ") + kept);
    TransferOptions jan = o;
    jan.dateTo = {2024, 1, 31};
    t.transferMonth = timed(QStringLiteral("transfer January"),
                            [&](LedgerRun& run) { counts = transferJournal(run, jan, nullptr).written; });
    require(cancelled > 0 && counts.value(QStringLiteral("PUR")) + counts.value(QStringLiteral("SAL")) == cancelled &&
                bareTransferred == cancelled,
            QStringLiteral("January's vouchers were not cancelled and transferred again"));
    require(conn.Scalar(QStringLiteral("SELECT COUNT(*) ") + monthLinesFrom, month).toLongLong() == monthLines,
            QStringLiteral("January's lines were not all transferred again"));
    notes << QStringLiteral("January: %1 vouchers, %2 lines").arg(count(cancelled), count(monthLines));

    // January's lines given their departments and projects again and posted, untimed, and
    // the periods accumulated over balances that already hold every sum: the run's work
    // beside the same work by bare statements.
    const QStringList accumulated = balances();
    conn.Execute(
        QStringLiteral("UPDATE tb_gl_transsub SET depid = 'D' || (rowitem % 4), projectid = 'P' || (rowitem % 3) "
                       "WHERE rowitem % 5 <> 0 AND (bookid, docno) IN (SELECT bookid, docno FROM tb_gl_trans "
                       "WHERE docdate <= ?)"),
        {QDate(2024, 1, 31)});
    timed(QStringLiteral("post January"), [&](LedgerRun& run) { posted = postVouchers(run, january, false); });
    require(posted.posted == cancelled, QStringLiteral("January's vouchers were not posted again"));
    // The same work bare, by the same statements as the first accumulation's: over balances
    // that hold every sum it writes none.
    {
        qint64 read = 0;
        bareGrouped(QStringLiteral("%1"), &read);  // the posted lines read once before both sides
        t.bareAccumulateAgain = t.bareAccumulateAgainFrom = t.accumulateAgain = std::numeric_limits<double>::max();
        for (int turn = 0; turn < kAccumulationTurns; ++turn) {
            int changed = -1;
            t.bareAccumulateAgain =
                std::min(t.bareAccumulateAgain, bare(conn, [&] { changed = bareAccumulation(RollUp::Keyed); }));
            require(changed == 0, QStringLiteral("the bare accumulation again changed %1 balance rows").arg(changed));
            t.bareAccumulateAgainFrom = std::min(t.bareAccumulateAgainFrom,
                                                 bare(conn, [&] { changed = bareAccumulation(RollUp::UpdateFrom); }));
            require(changed == 0, QStringLiteral("the bare accumulation again changed %1 balance rows").arg(changed));
            t.accumulateAgain = std::min(
                t.accumulateAgain,
                timed(QStringLiteral("accumulate again"), [&](LedgerRun& run) { accumulatePeriods(run, 1, 12); }));
            require(balances() == accumulated, QStringLiteral("the balances changed when accumulated again"));
        }
    }

    return t;
}

// The figures of the times at the size, and the parts of the bare work with the floor they
// set: the same work done by bare statements against the goals' own baselines.
void report(const Times& t, bool pg, const QString& at, Result& r) {
    const double bareAccumulate = std::min(t.bareAccumulate, t.bareAccumulateFrom);
    const double bareSameWork = t.bareInsert + t.bareCheckYear + t.bareCheckAndMark + bareAccumulate;
    r.notes << QStringLiteral(
                   "the bare work of the four runs%1: copy %2 ms, check %3 ms, posting (comparison, check and "
                   "mark) %4 ms, of which the mark's statement %5 ms, balances written %6 ms")
                   .arg(at)
                   .arg(t.bareInsert, 0, 'f', 1)
                   .arg(t.bareCheckYear, 0, 'f', 1)
                   .arg(t.bareCheckAndMark, 0, 'f', 1)
                   .arg(t.barePost, 0, 'f', 1)
                   .arg(bareAccumulate, 0, 'f', 1)
            << QStringLiteral(
                   "read only, no figure's floor%1: the bare GROUP BY of the posted lines %2 ms%3; the "
                   "balances written at %4x of it")
                   .arg(at)
                   .arg(t.bareGroup, 0, 'f', 1)
                   .arg(pg ? QStringLiteral(", by the codes' bytes %1 ms").arg(t.bareGroupBytes, 0, 'f', 1) : QString())
                   .arg(bareAccumulate / t.bareGroup, 0, 'f', 2);
    r.figures << Figure{QStringLiteral("transfer") + at,
                        t.transfer,
                        {{QStringLiteral("bare INSERT ... SELECTs of the rows"), t.bareInsert}}}
              << Figure{QStringLiteral("verify") + at,
                        t.verify,
                        {{QStringLiteral("bare checks of the lines"), t.bareCheckYear}}}
              << Figure{QStringLiteral("post (with the checks)") + at,
                        t.post,
                        {{QStringLiteral("bare comparison, check and mark"), t.bareCheckAndMark}}}
              << Figure{QStringLiteral("accumulate periods 1-12") + at, t.accumulate,
                        lightestLast({{QStringLiteral("bare sums, balance and chart rows, written, the control "
                                                      "accounts' by the run's keyed road"),
                                       t.bareAccumulate},
                                      {QStringLiteral("the same, the control accounts' rows by one UPDATE ... FROM"),
                                       t.bareAccumulateFrom}})}
              << Figure{QStringLiteral("accumulate periods 1-12 again") + at, t.accumulateAgain,
                        lightestLast({{QStringLiteral("bare statements of the same work, written, the control "
                                                      "accounts' by the run's keyed road"),
                                       t.bareAccumulateAgain},
                                      {QStringLiteral("the same, the control accounts' rows by one UPDATE ... FROM"),
                                       t.bareAccumulateAgainFrom}})}
              << Figure{QStringLiteral("the four runs together") + at,
                        t.transfer + t.verify + t.post + t.accumulate,
                        {{QStringLiteral("bare statements of the same work"), bareSameWork}}}
              << Figure{QStringLiteral("verify January") + at,
                        t.verifyMonth,
                        {{QStringLiteral("bare grouped check of its lines"), t.bareVerify}}}
              << Figure{QStringLiteral("cancel January's posting") + at,
                        t.cancelMonth,
                        {{QStringLiteral("bare archive copy and update"), t.bareCancel}}}
              << Figure{QStringLiteral("transfer January again") + at,
                        t.transferMonth,
                        {{QStringLiteral("bare UPDATE ... FROM, DELETEs and INSERT ... SELECTs"), t.bareTransfer}}};
}

QString linesAt(const Shape& s) {
    return QStringLiteral(" [%1 lines]").arg(count(qint64(s.vouchers) * s.linesPerVoucher));
}

// The smaller size runs in three rounds, each on a fresh database, and every time, the
// program's and the bare engine's alike, is its best round's: one busy moment of the machine
// does not decide a ratio. The larger size runs once.
constexpr int kRounds = 3;

Result run(BenchDatabase& db, Size size) {
    const Shape smaller = size == Size::Full ? Shape{10000, 10, 50, 100} : Shape{200, 10, 10, 20};
    const Shape larger = size == Size::Full ? Shape{100000, 10, 50, 100} : Shape{2000, 10, 10, 20};
    Result r;
    Times best;
    for (int round = 0; round < kRounds; ++round) {
        BenchDatabase fresh(db.engine());
        QStringList notes;
        const Times t = runAt(fresh, smaller, notes);
        if (round == 0) {
            best = t;
            r.notes << notes;
        } else {
            best.keepBest(t);
        }
    }
    r.notes << QStringLiteral(
                   "at %1 lines every time is the best of %2 rounds, the program's and the bare engine's alike")
                   .arg(count(qint64(smaller.vouchers) * smaller.linesPerVoucher))
                   .arg(kRounds);
    report(best, db.isPg(), linesAt(smaller), r);
    const Times once = runAt(db, larger, r.notes);
    report(once, db.isPg(), linesAt(larger), r);
    // Flat per line whatever the server's statistics: a transfer whose journal statistics were
    // gathered as it began (counting none of its rows) against the same at the smaller size,
    // ten times over, and its bare copy.
    if (db.isPg()) {
        const double times = double(larger.vouchers) / smaller.vouchers;
        r.notes << QStringLiteral(
                       "the transfer under statistics gathered as it began: its slowest piece %1 ms at %2 lines, "
                       "%3 ms at %4")
                       .arg(once.staleSlowestPiece, 0, 'f', 1)
                       .arg(count(qint64(larger.vouchers) * larger.linesPerVoucher))
                       .arg(best.staleSlowestPiece, 0, 'f', 1)
                       .arg(count(qint64(smaller.vouchers) * smaller.linesPerVoucher));
        r.figures << Figure{QStringLiteral("transfer, its journal's statistics gathered as it began") + linesAt(larger),
                            once.staleTransfer,
                            {{QStringLiteral("bare INSERT ... SELECTs of the rows"), once.bareInsert, Judge::Bare},
                             {QStringLiteral("the same at %1 lines, times %2")
                                  .arg(count(qint64(smaller.vouchers) * smaller.linesPerVoucher))
                                  .arg(times, 0, 'f', 0),
                              best.staleTransfer * times, Judge::Smaller}}};
    }
    return r;
}

}  // namespace

Benchmark ledgerRunsBenchmark() {
    return {QStringLiteral("ledger-runs"),
            QStringLiteral("transfer, verification, posting and period accumulation of 100,000 and 1,000,000 "
                           "journal lines over 5,050 accounts (small: 2,000 and 20,000 lines) against the bare "
                           "engine"),
            run};
}

}  // namespace bench
