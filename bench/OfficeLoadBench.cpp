// An office under load, on SQLite and on PostgreSQL: eight workstations, each on a connection
// and a thread of its own, save documents while a ninth transfers the staged vouchers of their
// modules into the journal three times over, in a company of 20,000 stored bank transfers
// (small: 2,000). Each workstation in turn saves a new bank transfer (staging its 4-line
// voucher in the bank module), a new other expense (its voucher in the income and expense
// module), and every third save changes one of the stored transfers, whose voucher a transfer
// may be copying at that moment. A save's time beside the transfers is timed against its time
// with no transfer running; the saves a second and the longest single save are noted, and one
// transfer's time beside the saves against its time alone. After the load, a last transfer
// brings every staged voucher into the journal.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "documents/DocumentFault.h"
#include "documents/bank/BankDocument.h"
#include "documents/otherincome/OtherIncomeExpense.h"
#include "ledger/LedgerRuns.h"
#include "postings/VoucherPattern.h"
#include "runs/LedgerRun.h"
#include "schema/CompanySchema.h"

#include <QDate>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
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
    settleTables(conn, {"tb_chq_transfer", "tb_gl_trans2plm", "tb_gl_transsub2plm"}, true);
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

OtherIncomeExpense expenseNumbered(Connection& conn, const QString& docno, int i) {
    OtherIncomeExpense d;
    d.kind = OtherKind::Expense;
    d.docno = docno;
    d.docdate = d.taxdate = QDate(2024, 3, 1 + i % 28);
    d.taxno = QStringLiteral("X-") + docno;
    d.personid = QStringLiteral("S1");
    d.description = QStringLiteral("office");
    d.amounts.total = d.amounts.calvat = Decimal(1000 + i);
    d.amounts.withholdingPercent = Decimal(3);
    d.tempid = QStringLiteral("TE");
    d.ledger.book = QStringLiteral("EB");
    d.ledger.branch = QStringLiteral("BR1");
    d.ledger.description = d.description;
    d.ledger.lines = postings::proposeFromTemplate(conn, d.tempid, d.templateAmounts())->lines;
    d.emprec = QStringLiteral("E1");
    return d;
}

// What the workstations did: every save's milliseconds, and the saves refused.
struct Load {
    std::vector<double> saves;
    int refused = 0;
    double ms = 0;
    QString failure;  // the first save that failed
};

// Each workstation saves new transfers numbered by `round`, one transaction a save: `each`
// of them, or while `going` holds when it is given.
Load saveAtWorkstations(const QString& text, int each, int storedTransfers, const QString& round,
                        const std::atomic<bool>* going = nullptr) {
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
            OtherIncomeExpenseStore expenses(c);
            for (int i = 0; going ? bool(*going) : i < each; ++i) {
                const QString docno = QStringLiteral("%1-%2-%3").arg(round).arg(w).arg(i);
                Stopwatch t;
                bool refused = false;
                try {
                    Transaction tx(c);
                    if (i % 3 == 2) {
                        // One of the stored transfers, each workstation its own ones.
                        const QString stored = QStringLiteral("T%1").arg((w + kWorkstations * i) % storedTransfers);
                        std::optional<BankDocument> d = store.load(BankKind::Transfer, stored);
                        if (!d) throw std::runtime_error("a stored transfer was not read");
                        d->amount = d->amount + Decimal(1);
                        store.save(*d, stored);
                    } else if (i % 3 == 1) {
                        expenses.save(expenseNumbered(c, docno, i + w), QString());
                    } else {
                        store.save(transferNumbered(docno, i + w), QString());
                    }
                    tx.commit();
                } catch (const DbLockTimeout&) {
                    refused = true;
                } catch (const DocumentFault& f) {
                    const std::lock_guard<std::mutex> hold(guard);
                    if (load.failure.isEmpty()) load.failure = f.message;
                    ++failed;
                } catch (const std::exception& e) {
                    const std::lock_guard<std::mutex> hold(guard);
                    if (load.failure.isEmpty()) load.failure = QString::fromLocal8Bit(e.what());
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
    require(failed == 0, QStringLiteral("%1 saves failed: %2").arg(int(failed)).arg(load.failure));
    return load;
}

TransferOptions officeModules() {
    TransferOptions o;
    o.modules = {QStringLiteral("CHQ"), QStringLiteral("SYS")};
    o.dateFrom = {2024, 1, 1};
    o.dateTo = {2024, 12, 31};
    o.employee = QStringLiteral("E1");
    return o;
}

// One journal transfer of the bank and the income and expense modules on `c`.
RunOutcome transferOnce(Connection& c, QString* message) {
    LedgerRun run(c, QStringLiteral("gl_transfer"), 1);
    const RunOutcome o = run.run([&] { transferJournal(run, officeModules(), nullptr); });
    *message = run.message();
    return o;
}

double longest(const Load& l) { return l.saves.empty() ? 0 : *std::max_element(l.saves.begin(), l.saves.end()); }

Result run(BenchDatabase& db, Size size) {
    Result r;
    const int stored = size == Size::Small ? 2000 : 20000;
    const int each = size == Size::Small ? 50 : 250;  // saves each with no transfer
    Connection& conn = db.conn;
    schema::createSchema(conn);
    schema::InitialAdmin admin;
    admin.passwordHash = QStringLiteral("-");  // nobody logs in
    schema::insertInitialValues(conn, admin);
    fillBankTransferMasters(conn, kBooks);
    fillExpenseMasters(conn);
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0"));  // numbers as typed
    fillTransfers(conn, stored);
    const QString text = db.connectionText().toString();
    QString message;
    Stopwatch one;
    require(transferOnce(conn, &message) == RunOutcome::Done, [&] { return message; });
    const double transferMs = one.lap();

    const Load quiet = saveAtWorkstations(text, each, stored, QStringLiteral("Q"));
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
    // The runner ends and is joined however the saves end.
    struct Joined {
        std::thread& t;
        std::atomic<bool>& going;
        ~Joined() {
            if (t.joinable()) t.join();
        }
    } joined{runner, transferring};
    const Load busy = saveAtWorkstations(text, each, stored, QStringLiteral("L"), &transferring);
    runner.join();
    const double runsMs = runs.lap();
    require(runFailure.isEmpty(), QStringLiteral("a transfer failed: ") + runFailure);
    // The journal follows every document once the last transfer has run.
    require(transferOnce(conn, &message) == RunOutcome::Done, [&] { return message; });
    // Every staged voucher in the journal once, as it is staged.
    const qint64 staged =
        conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm WHERE app_rec IN ('CHQ', 'SYS')"))
            .toLongLong();
    const qint64 copied =
        conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE apprecord IN ('CHQ', 'SYS')")).toLongLong();
    require(staged == copied, QStringLiteral("%1 staged vouchers, %2 in the journal").arg(staged).arg(copied));
    const qint64 unlike = conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm s JOIN tb_gl_trans j ON "
                                                     "j.bookid = s.bookid AND j.docno = s.docno WHERE "
                                                     "j.total <> s.totalbalance AND s.app_rec IN ('CHQ', 'SYS')"))
                              .toLongLong();
    require(unlike == 0, QStringLiteral("%1 journal vouchers differ from their documents").arg(unlike));

    const qsizetype saves = qsizetype(busy.saves.size());
    require(saves > 0, QStringLiteral("no save was made beside the transfers"));
    r.notes << QStringLiteral(
                   "%1 stored transfers; one journal transfer of them %2 ms alone, %3 transfers %4 ms "
                   "beside the saves (%5 ms each)")
                   .arg(count(stored))
                   .arg(transferMs, 0, 'f', 0)
                   .arg(kTransfers)
                   .arg(runsMs, 0, 'f', 0)
                   .arg(runsMs / kTransfers, 0, 'f', 0);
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
    r.figures << Figure{QStringLiteral("a transfer beside %1 saving workstations").arg(kWorkstations),
                        runsMs / kTransfers,
                        {{QStringLiteral("the transfer alone"), transferMs}}};
    return r;
}

}  // namespace

Benchmark officeLoadBenchmark() {
    return {QStringLiteral("office-load"),
            QStringLiteral("workstations saving bank transfers and other expenses while journal transfers run"), run};
}

}  // namespace bench
