// An office under load: several workstations, each on a connection of its own, saving hand
// journal vouchers (a new one, then a change of it) while a posting run posts what is
// unposted, again and again, until the saves are done. It counts the posts taken and those
// refused because every try met another workstation's change, the saves taken and refused, and
// the changes left out because their voucher was posted meanwhile.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "core/Decimal.h"
#include "db/DbValue.h"
#include "ledger/LedgerRuns.h"
#include "runs/LedgerRun.h"
#include "schema/CompanySchema.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace bench {

namespace {

// A workstation's pause between two saves (the typing of the next one, cut short), and the
// posting workstation's between two posts.
constexpr int kThinkMs = 12;
constexpr int kPostPauseMs = 100;

struct Load {
    int workstations;
    int savesEach;  // a new voucher and its change count two
};

struct Tally {
    std::atomic<int> posts{0};
    std::atomic<int> tries{0};         // of the posts, each conflict's try again counted
    std::atomic<int> postsRefused{0};  // every try met another workstation's change
    std::atomic<int> postsFailed{0};   // any other failure
    std::atomic<int> saves{0};
    std::atomic<int> savesRefused{0};
    std::atomic<int> changesSkipped{0};  // the voucher was posted before its change came
};

void fillMasters(Connection& conn) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral(
        "INSERT INTO tb_gl_book (bookid, bookname, runyn, prefix, docno) VALUES ('JV', 'journal', 0, 'JV', '0001')"));
    for (const char* acc : {"1100", "2100"})
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES (?, 'a', 1, 0)"),
                     {QLatin1String(acc)});
    tx.commit();
}

// One workstation's saves: a new voucher, then a change of its amounts while it is unposted.
void saveVouchers(const QString& text, int station, int saves, Tally& t) {
    Connection conn;
    if (!conn.Open(text)) return;
    const QString header = QStringLiteral(
        "INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, postgl) "
        "VALUES ('GL', 'JV', ?, ?, 'load', ?, 0)");
    const QString line = QStringLiteral(
        "INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, amountdr, amountcr, rowitem) "
        "VALUES ('GL', 'JV', ?, ?, '-', '-', ?, ?, ?)");
    QString docno;
    for (int n = 0; n < saves; ++n) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kThinkMs));
        const Decimal amount(100 + n);
        const QVariant money = QVariant::fromValue(amount);
        const QVariant zero = QVariant::fromValue(Decimal());
        try {
            Transaction tx(conn);
            if (n % 2 == 0) {
                docno = QStringLiteral("W%1-%2").arg(station).arg(n, 5, 10, QLatin1Char('0'));
                conn.Execute(header, {docno, QDate(2024, 1, 1 + n % 28), money});
                conn.Execute(line, {docno, QStringLiteral("1100"), money, zero, 1});
                conn.Execute(line, {docno, QStringLiteral("2100"), zero, money, 2});
            } else {
                const QVariant posted =
                    conn.Scalar(QStringLiteral("SELECT postgl FROM tb_gl_trans WHERE bookid = 'JV' AND docno = ? ") +
                                    conn.dialect().lockRowsClause(),
                                {docno});
                if (posted.isNull() || toInteger(posted) != 0) {
                    ++t.changesSkipped;
                    continue;
                }
                conn.Execute(QStringLiteral("UPDATE tb_gl_transsub SET amountdr = ?, amountcr = ? WHERE bookid = 'JV' "
                                            "AND docno = ? AND rowitem = 1"),
                             {money, zero, docno});
                conn.Execute(QStringLiteral("UPDATE tb_gl_transsub SET amountdr = ?, amountcr = ? WHERE bookid = 'JV' "
                                            "AND docno = ? AND rowitem = 2"),
                             {zero, money, docno});
                conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET total = ? WHERE bookid = 'JV' AND docno = ?"),
                             {money, docno});
            }
            tx.commit();
            ++t.saves;
        } catch (const std::exception&) {
            ++t.savesRefused;
        }
    }
}

Result run(BenchDatabase& db, Size size) {
    Result r;
    if (!db.isPg()) {
        r.skipped << QStringLiteral("the office under load: SQLite's writers take turns, no run meets a change");
        return r;
    }
    const Load load = size == Size::Full ? Load{8, 500} : Load{6, 150};
    schema::createSchema(db.conn);
    fillMasters(db.conn);
    const QString text = db.connectionText().toString();
    Tally t;
    std::atomic<int> going{load.workstations};
    Stopwatch sw;
    std::vector<std::thread> stations;
    for (int s = 0; s < load.workstations; ++s)
        stations.emplace_back([&, s] {
            saveVouchers(text, s, load.savesEach, t);
            --going;
        });
    std::thread posting([&] {
        Connection conn;
        if (!conn.Open(text)) return;
        while (going > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPostPauseMs));
            LedgerRun run(conn, QStringLiteral("gl_post"), 2);
            const RunOutcome o = run.run([&] {
                ++t.tries;
                postVouchers(run, {}, false);
            });
            if (o == RunOutcome::Done)
                ++t.posts;
            else if (run.message().startsWith(conflictRetriedText(0).left(40)))
                ++t.postsRefused;
            else
                ++t.postsFailed;
        }
    });
    for (std::thread& s : stations) s.join();
    posting.join();
    const double ms = sw.lap();
    const int posts = t.posts + t.postsRefused + t.postsFailed;
    require(t.postsFailed == 0, QStringLiteral("%1 posts failed otherwise").arg(int(t.postsFailed)));
    const int asked = load.workstations * load.savesEach;
    require(t.saves + t.savesRefused + t.changesSkipped == asked,
            QStringLiteral("%1 saves asked for, %2 taken, %3 refused and %4 skipped")
                .arg(asked)
                .arg(int(t.saves))
                .arg(int(t.savesRefused))
                .arg(int(t.changesSkipped)));
    r.notes << QStringLiteral(
                   "%1 workstations x %2 saves: %3 saves taken, %4 refused, %5 changes skipped because their "
                   "voucher was posted meanwhile")
                   .arg(load.workstations)
                   .arg(load.savesEach)
                   .arg(count(t.saves), count(t.savesRefused), count(t.changesSkipped));
    r.notes << QStringLiteral(
                   "%1 posts in %2 tries: %3 taken, %4 refused after every try met another workstation's "
                   "change")
                   .arg(count(posts), count(t.tries), count(t.posts), count(t.postsRefused));
    r.figures << Figure{
        QStringLiteral("office of %1 workstations saving while posts run").arg(load.workstations), ms, {}};
    return r;
}

}  // namespace

Benchmark postingLoadBenchmark() {
    return {QStringLiteral("posting-load"),
            QStringLiteral("posting runs while 8 workstations save journal vouchers (small: 6), counting the posts "
                           "refused after conflicts (PostgreSQL)"),
            run};
}

}  // namespace bench
