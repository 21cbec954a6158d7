// An office under load on PostgreSQL: eight workstations, each on a connection and a thread
// of its own, save bank transfers (each staging its 4-line voucher in the bank module) while
// a ninth transfers the module's staged vouchers into the journal three times over, in a
// company of 20,000 stored transfers (small: 2,000). A save's time beside the transfers is
// timed against its time with no transfer running; the saves a second and the longest single
// save are noted. After the load, a last transfer brings every staged voucher into the journal.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "documents/DocumentFault.h"
#include "documents/bank/BankDocument.h"
#include "ledger/LedgerRuns.h"
#include "runs/LedgerRun.h"
#include "schema/CompanySchema.h"

#include <QDate>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {

namespace {

constexpr int kWorkstations = 8;
constexpr int kTransfers = 3;
constexpr int kBooks = 10;

// Stored transfers [0, n), each with its 4-line staged voucher.
void fillTransfers(Connection& conn, int n) {
    fillBankTransfers(conn, 0, n, kBooks);
    settleTables(conn, {"tb_chq_transfer", "tb_gl_trans2plm", "tb_gl_transsub2plm"});
}

BankDocument transferNumbered(const QString& docno, int i) {
    BankDocument d;
    d.kind = BankKind::Transfer;
    d.docno = docno;
    d.docdate = QDate(2024, 3, 1 + i % 28);
    d.bookId = QStringLiteral("B%1").arg(i % kBooks);
    d.otherBookId = QStringLiteral("B%1").arg((i + 1) % kBooks);
    d.amount = Decimal(1000 + i);
    d.accountFee = Decimal(20);
    d.cashFee = Decimal(15);
    d.description = QStringLiteral("office");
    d.emprec = QStringLiteral("E1");
    return d;
}

// What the workstations did: every save's milliseconds, and the saves refused.
struct Load {
    std::vector<double> saves;
    int refused = 0;
    double ms = 0;
};

// Each workstation saves new transfers numbered by `round`, one transaction a save: `each`
// of them, or while `going` holds when it is given.
Load saveAtWorkstations(const QString& text, int each, const QString& round, const std::atomic<bool>* going = nullptr) {
    Load load;
    std::mutex guard;
    std::vector<std::thread> workstations;
    std::atomic<int> failed{0}, ready{0};
    std::unique_ptr<Stopwatch> wall;
    for (int w = 0; w < kWorkstations; ++w)
        workstations.emplace_back([&, w] {
            Connection c;
            const bool open = c.Open(text);
            // Timed from the moment every workstation is logged in.
            if (++ready == kWorkstations) {
                const std::lock_guard<std::mutex> hold(guard);
                wall = std::make_unique<Stopwatch>();
            }
            while (ready < kWorkstations) std::this_thread::yield();
            if (!open) {
                ++failed;
                return;
            }
            BankDocumentStore store(c);
            for (int i = 0; going ? bool(*going) : i < each; ++i) {
                const BankDocument d = transferNumbered(QStringLiteral("%1-%2-%3").arg(round).arg(w).arg(i), i + w);
                Stopwatch t;
                bool refused = false;
                try {
                    Transaction tx(c);
                    store.save(d, QString());
                    tx.commit();
                } catch (const DbLockTimeout&) {
                    refused = true;
                } catch (const DocumentFault&) {
                    ++failed;
                } catch (const std::exception&) {
                    ++failed;
                }
                const double ms = t.lap();
                const std::lock_guard<std::mutex> hold(guard);
                load.saves.push_back(ms);
                if (refused) ++load.refused;
            }
        });
    for (std::thread& t : workstations) t.join();
    load.ms = wall->lap();
    require(failed == 0, QStringLiteral("%1 saves failed").arg(int(failed)));
    return load;
}

TransferOptions bankModule() {
    TransferOptions o;
    o.modules = {QStringLiteral("CHQ")};
    o.dateFrom = {2024, 1, 1};
    o.dateTo = {2024, 12, 31};
    o.employee = QStringLiteral("E1");
    return o;
}

// One journal transfer of the bank module on `c`.
RunOutcome transferOnce(Connection& c, QString* message) {
    LedgerRun run(c, QStringLiteral("gl_transfer"), 1);
    const RunOutcome o = run.run([&] { transferJournal(run, bankModule(), nullptr); });
    *message = run.message();
    return o;
}

double longest(const Load& l) { return l.saves.empty() ? 0 : *std::max_element(l.saves.begin(), l.saves.end()); }

Result run(BenchDatabase& db, Size size) {
    Result r;
    if (!db.isPg()) {
        r.skipped << QStringLiteral("on SQLite: an office of workstations is measured on the server");
        return r;
    }
    const int stored = size == Size::Small ? 2000 : 20000;
    const int each = size == Size::Small ? 50 : 250;  // saves each with no transfer
    Connection& conn = db.conn;
    schema::createSchema(conn);
    schema::InitialAdmin admin;
    admin.passwordHash = QStringLiteral("-");  // nobody logs in
    schema::insertInitialValues(conn, admin);
    fillBankTransferMasters(conn, kBooks);
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0"));  // numbers as typed
    fillTransfers(conn, stored);
    const QString text = db.connectionText().toString();
    QString message;
    Stopwatch one;
    require(transferOnce(conn, &message) == RunOutcome::Done, [&] { return message; });
    const double transferMs = one.lap();

    const Load quiet = saveAtWorkstations(text, each, QStringLiteral("Q"));
    std::atomic<bool> transferring{true};
    QString runFailure;
    Stopwatch runs;
    std::thread runner([&] {
        Connection c;
        if (c.Open(text)) {
            c.setLockTimeout(60000);
            for (int n = 0; n < kTransfers && runFailure.isEmpty(); ++n) {
                QString m;
                if (transferOnce(c, &m) != RunOutcome::Done) runFailure = m;
            }
        } else {
            runFailure = c.lastError();
        }
        transferring = false;
    });
    const Load busy = saveAtWorkstations(text, each, QStringLiteral("L"), &transferring);
    runner.join();
    const double runsMs = runs.lap();
    require(runFailure.isEmpty(), QStringLiteral("a transfer failed: ") + runFailure);
    // The journal follows every document once the last transfer has run.
    require(transferOnce(conn, &message) == RunOutcome::Done, [&] { return message; });
    const qint64 staged =
        conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm WHERE app_rec = 'CHQ'")).toLongLong();
    const qint64 copied =
        conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE apprecord = 'CHQ'")).toLongLong();
    require(staged == copied, QStringLiteral("%1 staged vouchers, %2 in the journal").arg(staged).arg(copied));

    const qsizetype saves = qsizetype(busy.saves.size());
    require(saves > 0, QStringLiteral("no save was made beside the transfers"));
    r.notes << QStringLiteral(
                   "%1 stored transfers; one journal transfer of them %2 ms alone, %3 transfers %4 ms "
                   "beside the saves")
                   .arg(count(stored))
                   .arg(transferMs, 0, 'f', 0)
                   .arg(kTransfers)
                   .arg(runsMs, 0, 'f', 0);
    r.notes << QStringLiteral(
                   "%1 workstations: %2 saves a second alone, %3 (%4 saves, %5 refused) beside the "
                   "transfers")
                   .arg(kWorkstations)
                   .arg(double(quiet.saves.size()) * 1000.0 / quiet.ms, 0, 'f', 1)
                   .arg(double(saves) * 1000.0 / busy.ms, 0, 'f', 1)
                   .arg(saves)
                   .arg(busy.refused);
    r.notes << QStringLiteral("longest save: %1 ms alone, %2 ms beside the transfers")
                   .arg(longest(quiet), 0, 'f', 0)
                   .arg(longest(busy), 0, 'f', 0);
    r.figures << Figure{QStringLiteral("a save beside transfers, %1 workstations").arg(kWorkstations),
                        busy.ms / double(saves),
                        {{QStringLiteral("a save, no transfer"), quiet.ms / double(quiet.saves.size())}}};
    return r;
}

}  // namespace

Benchmark officeLoadBenchmark() {
    return {QStringLiteral("office-load"),
            QStringLiteral("workstations saving bank transfers while journal transfers run"), run};
}

}  // namespace bench
