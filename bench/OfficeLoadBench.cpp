// An office under load, on SQLite and on PostgreSQL: eight workstations, each on a connection
// and a thread of its own, save, change and delete documents while two more transfer the
// journal and post it again and again, in a company of 20,000 stored bank transfers (small:
// 2,000). In turn each workstation saves a new bank transfer and a new other expense, changes a
// stored transfer, saves a credit sale, a receipt of its customer's first open debt by cheque
// and a payment of its supplier's first open debt by cheque or transfer, changes its last sale
// and deletes its last receipt or payment, each voucher typed on its ledger page. The saves
// are timed once with nothing beside them and once beside the runs: the saves a second, the
// longest save against what a save may wait for (on a server a tenth of a second, and a part's
// end, where one writer works a whole part or post, and a save alone), one transfer beside the
// saves against it alone, a second transfer of the same range against the first, the runs
// refused as busy; at the end every voucher of the journal is checked against its document.
// Then the same saves beside one workstation posting the journal a week at a time with the checks
// on (the stored transfers' vouchers, transferred and unposted, and as many hand vouchers the
// checks leave unposted, read again by every post), and beside one costing every product of a
// stock of 50,000 movements (small: 5,000) again and again: each the saves a second against the
// saves alone, and the longest save against what it may wait for (a part's time and a save); a
// costing's time beside the saves against a costing alone, before and after them.
// Last, for reading, the same saves again with nothing beside them, after every run.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "costing/StockCosting.h"
#include "db/DbValue.h"
#include "documents/DocumentFault.h"
#include "documents/bank/BankDocument.h"
#include "documents/debts/Settlement.h"
#include "documents/debts/SettlementStore.h"
#include "documents/ledger/JournalVoucher.h"
#include "documents/otherincome/OtherIncomeExpense.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/TradingDocument.h"
#include "ledger/LedgerRuns.h"
#include "opendebts/OpenDebts.h"
#include "postings/VoucherPattern.h"
#include "runs/LedgerRun.h"
#include "schema/CompanySchema.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

using J = JournalVoucher;

constexpr int kWorkstations = 8;
// The workstations that run the journal's transfers and posts, each pausing between its runs,
// and the transfers' time alone the saves go on beside them.
constexpr int kRunners = 2;
constexpr int kRunPauseMs = 200;
constexpr double kTransfersBeside = 6;
// The costings' round lasts as long as this many costings alone take.
constexpr double kCostingsBeside = 5;
constexpr int kBooks = 10;
const QDate kDay(2024, 3, 15);

// Stored transfers [0, n), each with its 4-line staged voucher.
void fillTransfers(Connection& conn, int n) {
    fillBankTransfers(conn, 0, n, kBooks);
    settleTables(conn, {"tb_chq_transfer", "tb_gl_trans2plm", "tb_gl_transsub2plm"}, true);
}

// The workstations' customers and suppliers (Cw, Vw), `payables` open payables of 1,000 each
// supplier, the goods sold, the bank BBL and the accounts and books the typed vouchers name.
void fillTradeMasters(Connection& conn, int payables) {
    Transaction tx(conn);
    for (const char* a : {"1130", "1140", "2110", "2120", "2150", "4110"})
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, flag) VALUES (?, ?, 0)"),
                     {QLatin1String(a), QLatin1String(a)});
    for (const char* b : {"SB", "RB", "PB"})
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES (?, ?)"),
                     {QLatin1String(b), QLatin1String(b)});
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (BankID, BankName) VALUES ('BBL', 'bank')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'unit')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', 'store')"));
    conn.Execute(QStringLiteral(
        "INSERT INTO tb_ic_product (productid, productname, default_unit) VALUES ('G1', 'goods', 'U1')"));
    for (int w = 0; w < kWorkstations; ++w) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, 'customer')"),
                     {QStringLiteral("C%1").arg(w)});
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES (?, 'supplier')"),
                     {QStringLiteral("V%1").arg(w)});
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_createap (apprecord, docno, docdate, personid, taxno, "
                                    "afterdiscount, basevat, amountvat) ") +
                         numbersFrom(0, payables) +
                         QStringLiteral("SELECT 'AP', 'OP' || ? || '-' || CAST(i AS TEXT), ?, ?, 'OP' || ? || '-' || "
                                        "CAST(i AS TEXT), 1000, 1000, 0 FROM n"),
                     {w, QDate(2024, 2, 1), QStringLiteral("V%1").arg(w), w});
    }
    tx.commit();
    settleTables(conn, {"tb_ap_createap"}, true);
}

// The stock the costing runs cost: `products` products (Kn, every other one by moving
// average) and `lines` movement lines of ten a document, every third document a sale of twice
// what a purchase line brings.
void fillStock(Connection& conn, int products, int lines) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, caltype, default_unit) ") +
                 numbersFrom(0, products) +
                 QStringLiteral("SELECT 'K' || SUBSTR(CAST(100000 + i AS TEXT), 2), 'stock', i % 2, 'U1' FROM n"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_warehouse (docno, doctype, docdate, effactstock) ") +
                     numbersFrom(0, lines / 10) +
                     QStringLiteral("SELECT 'K' || CAST(i AS TEXT), CASE WHEN i % 3 = 0 THEN 'SC' ELSE 'PC' END, ?, "
                                    "CASE WHEN i % 3 = 0 THEN '-' ELSE '+' END FROM n"),
                 {QDate(2024, 2, 1)});
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_warehouse_sub (docno, doctype, rowitem, productid, storeid, unitid, "
                                "amount, costperunit) ") +
                 numbersFrom(0, lines) +
                 QStringLiteral("SELECT 'K' || CAST(i / 10 AS TEXT), CASE WHEN (i / 10) % 3 = 0 THEN 'SC' ELSE 'PC' "
                                "END, i % 10 + 1, 'K' || SUBSTR(CAST(100000 + i % %1 AS TEXT), 2), 'S1', 'U1', CASE "
                                "WHEN (i / 10) % 3 = 0 THEN 2 * (i % 5 + 1) ELSE i % 5 + 1 END, (i % 13) + 0.25 FROM n")
                     .arg(products));
    tx.commit();
    settleTables(conn, {"tb_ic_product", "tb_ic_warehouse", "tb_ic_warehouse_sub"}, true);
}

// Hand vouchers [0, n) of March that a post with its checks on leaves unposted, every one
// read again by each such post: one of their two lines names an account the chart lacks.
void fillFlaggedVouchers(Connection& conn, int n) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                                "postgl) ") +
                 numbersFrom(0, n) +
                 QStringLiteral("SELECT 'GL', 'XB', 'X' || CAST(i AS TEXT), %1, 'flagged', 100, 0 FROM n")
                     .arg(conn.dialect().addDays(QStringLiteral("'2024-03-01'"), QStringLiteral("i % 28"))));
    for (const auto& [accno, row, dr, cr] : {std::tuple{"9999", 1, 100, 0}, std::tuple{"1110", 2, 0, 100}})
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, "
                                    "amountdr, amountcr, rowitem) ") +
                         numbersFrom(0, n) +
                         QStringLiteral("SELECT 'GL', 'XB', 'X' || CAST(i AS TEXT), ?, '-', '-', ?, ?, ? FROM n"),
                     {QLatin1String(accno), dr, cr, row});
    tx.commit();
    settleTables(conn, {"tb_gl_trans", "tb_gl_transsub"}, true);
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

postings::VoucherLine line(const char* accno, const Decimal& debit, const Decimal& credit) {
    postings::VoucherLine l;
    l.accno = QLatin1String(accno);
    l.debit = debit;
    l.credit = credit;
    return l;
}

// The voucher typed on a document's ledger page in `book`, numbered as the document.
LedgerEntry typed(const char* book, const QString& docno, postings::VoucherLines lines) {
    LedgerEntry e;
    e.post = e.edit = e.edited = true;
    e.book = QLatin1String(book);
    e.branch = QStringLiteral("BR1");
    e.docno = docno;
    e.description = docno;
    e.lines = std::move(lines);
    return e;
}

// A credit sale of one line of `price` with 7% VAT to the customer.
TradingDocument saleOf(const QString& docno, const QString& customer, int price) {
    TradingDocument d;
    d.kind = TradingKind::CreditSale;
    d.docno = docno;
    d.docdate = kDay;
    d.taxno = docno;
    d.personid = customer;
    d.description = QStringLiteral("office");
    d.vatrate = Decimal(7);
    const Decimal net(price), vat = net * Decimal(7) / Decimal(100);
    d.afterDiscount = d.basevat = net;
    d.amountvat = vat;
    d.duedate = kDay.addDays(30);
    d.creditTerm = 30;
    d.emprec = QStringLiteral("E1");
    DocumentLine l = blankLine(TradingDocument::lineDescriptor(d.kind));
    l.setText(salesline::ProductCode, QStringLiteral("G1"));
    l.setText(salesline::Name, QStringLiteral("goods"));
    l.setText(salesline::VatMark, QStringLiteral("V"));
    l.setText(salesline::Store, QStringLiteral("S1"));
    l.setText(salesline::Unit, QStringLiteral("U1"));
    l.setAmount(salesline::Quantity, Decimal(1));
    l.setAmount(salesline::Price, net);
    l.setAmount(salesline::Amount, net);
    l.setAmount(salesline::LineVat, vat);
    d.lines << l;
    d.ledger = typed("SB", docno, {line("1130", net + vat, {}), line("4110", {}, net), line("2150", {}, vat)});
    return d;
}

// A receipt or a payment of the person's first open debt, by cheque (a payment on `byTransfer`
// by a transfer from the bank book B0 instead); none when nothing is open.
std::optional<Settlement> settlementOf(Connection& conn, Side side, const QString& docno, const QString& person,
                                       bool byTransfer) {
    const QVector<OpenDebt> open = OpenDebts(conn, side).list({person, {}, {}, {}});
    const auto first = std::find_if(open.begin(), open.end(),
                                    [](const OpenDebt& d) { return !d.open.isZero() && !d.open.isNegative(); });
    if (first == open.end()) return std::nullopt;
    Settlement s;
    s.side = side;
    s.productType = 1;
    s.docno = docno;
    s.docdate = kDay;
    s.taxno = docno;
    s.personid = person;
    s.description = QStringLiteral("office");
    s.emprec = QStringLiteral("E1");
    s.lines << Settlement::lineOf(*first);
    const Decimal total = first->open;
    const bool in = side == Side::Sales;
    if (!in && byTransfer) {
        s.payTransfer = total;
        s.transferBookId = QStringLiteral("B0");
        s.ledger = typed("PB", docno, {line("2110", total, {}), line("1110", {}, total)});
        return s;
    }
    DocumentLine q = blankLine(Settlement::chequeDescriptor(side));
    q.setText(in ? int(J::ciBank) : int(J::coBank), QStringLiteral("BBL"));
    q.setText(in ? int(J::ciChqno) : int(J::coChqno), docno);
    q.setDate(in ? int(J::ciDate) : int(J::coDate), kDay);
    const std::array<int, 3> amounts = in ? std::array<int, 3>{J::ciAmount, J::ciRemain, J::ciPaid}
                                          : std::array<int, 3>{J::coAmount, J::coRemain, J::coPaid};
    for (const int c : amounts) q.setAmount(c, total);
    if (!in) q.setText(J::coBook, QStringLiteral("B0"));
    s.cheques << q;
    s.payCheque = total;
    s.ledger = in ? typed("RB", docno, {line("1140", total, {}), line("1130", {}, total)})
                  : typed("PB", docno, {line("2110", total, {}), line("2120", {}, total)});
    return s;
}

// What the workstations did: every save's milliseconds, the refusals of a document's own
// (a settled sale changed) and the waits past the limit.
struct Load {
    std::vector<double> saves;
    int refused = 0, busy = 0;
    double ms = 0;
    QString failure;  // the first save that failed
};

// One workstation's documents of the round: the work of its i-th save.
class Desk {
public:
    Desk(Connection& conn, int w, QString round, int storedTransfers)
        : m_conn(conn), m_w(w), m_round(std::move(round)), m_stored(storedTransfers) {}

    void work(int i) {
        const QString docno = QStringLiteral("%1%2-%3").arg(m_round).arg(m_w).arg(i);
        const QString customer = QStringLiteral("C%1").arg(m_w), supplier = QStringLiteral("V%1").arg(m_w);
        switch (i % 8) {
            case 0:
                BankDocumentStore(m_conn).save(transferNumbered(docno, i + m_w), QString());
                break;
            case 1:
                OtherIncomeExpenseStore(m_conn).save(expenseNumbered(m_conn, docno, i + m_w), QString());
                break;
            case 2: {
                // One of the stored transfers, each workstation its own ones.
                const QString stored = QStringLiteral("T%1").arg((m_w + kWorkstations * i) % m_stored);
                std::optional<BankDocument> d = BankDocumentStore(m_conn).load(BankKind::Transfer, stored);
                if (!d) throw std::runtime_error("a stored transfer was not read");
                d->amount = d->amount + Decimal(1);
                BankDocumentStore(m_conn).save(*d, stored);
                break;
            }
            case 3:
                TradingDocumentStore(m_conn).save(saleOf(docno, customer, 100 * (1 + i % 7)), {});
                m_sale = docno;
                break;
            case 4:
            case 5: {
                const Side side = i % 8 == 4 ? Side::Sales : Side::Purchase;
                const std::optional<Settlement> s =
                    settlementOf(m_conn, side, docno, side == Side::Sales ? customer : supplier, i % 16 == 5);
                if (!s) break;
                SettlementStore(m_conn, side).save(*s, QString());
                m_settlements.push_back({side, docno});
                break;
            }
            case 6:
                // The last sale repriced (refused once a receipt settled it).
                if (!m_sale.isEmpty()) {
                    std::optional<TradingDocument> d =
                        TradingDocumentStore(m_conn).load(TradingKind::CreditSale, m_sale);
                    if (!d) throw std::runtime_error("a stored sale was not read");
                    const TradingDocument again = saleOf(m_sale, customer, 100 * (1 + (i + 3) % 7));
                    d->afterDiscount = again.afterDiscount;
                    d->basevat = again.basevat;
                    d->amountvat = again.amountvat;
                    d->lines = again.lines;
                    d->ledger = again.ledger;
                    TradingDocumentStore(m_conn).save(*d, d->key());
                }
                break;
            default:
                // The last receipt or payment deleted.
                if (!m_settlements.empty()) {
                    const auto [side, no] = m_settlements.back();
                    m_settlements.pop_back();
                    // As the workstation shows it before its delete.
                    const std::optional<Settlement> shown = SettlementStore(m_conn, side).load(no);
                    SettlementStore(m_conn, side).remove(no, shown ? shown->version : std::nullopt);
                }
        }
    }

private:
    Connection& m_conn;
    int m_w;
    QString m_round;
    int m_stored;
    QString m_sale;
    std::vector<std::pair<Side, QString>> m_settlements;
};

// Each workstation saves `each` documents, or as long as `going` holds when it is given, one
// transaction a save.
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
            Desk desk(c, w, round, storedTransfers);
            for (int i = 0; going ? bool(*going) : i < each; ++i) {
                Stopwatch t;
                bool refused = false, busy = false;
                try {
                    Transaction tx(c);
                    desk.work(i);
                    tx.commit();
                } catch (const DbLockTimeout&) {
                    busy = true;
                } catch (const DocumentFault&) {
                    refused = true;
                } catch (const std::exception& e) {
                    const std::lock_guard<std::mutex> hold(guard);
                    if (load.failure.isEmpty()) load.failure = QString::fromLocal8Bit(e.what());
                    ++failed;
                }
                const double ms = t.lap();
                const std::lock_guard<std::mutex> hold(guard);
                load.saves.push_back(ms);
                load.refused += refused ? 1 : 0;
                load.busy += busy ? 1 : 0;
            }
        });
    for (std::thread& t : workstations) t.join();
    load.ms = wall->lap();
    require(failed == 0, QStringLiteral("%1 saves failed: %2").arg(int(failed)).arg(load.failure));
    return load;
}

TransferOptions officeModules() {
    TransferOptions o;
    o.modules = {QStringLiteral("SAL"), QStringLiteral("AP"), QStringLiteral("AR"), QStringLiteral("CHQ"),
                 QStringLiteral("SYS")};
    o.dateFrom = {2024, 1, 1};
    o.dateTo = {2024, 12, 31};
    o.employee = QStringLiteral("E1");
    return o;
}

// What the runs beside the saves came to: each kind's done and busy, each done transfer's
// milliseconds, and the longest stretch a save could have waited for: on a server a part's end
// (from its claims to its commit), where one writer works at a time a part or a post whole.
struct Runs {
    int transfers = 0, transfersBusy = 0, posts = 0, postsBusy = 0;
    std::vector<double> transferMs, postMs;
    qint64 copied = 0;  // vouchers the done transfers copied
    double longestHold = 0;
    double longestPart = 0, longestPost = 0;  // the same, told apart
    QString failure;
};

// A journal transfer (or a post of the expenses' book) on `c`; its stretches noted in `runs`.
RunOutcome runOnce(Connection& c, bool transfer, Runs& runs, std::mutex& guard, QString* message = nullptr) {
    const bool claims = c.dialect().claimsRows();
    Stopwatch wall;
    QElapsedTimer since;
    since.start();
    // The stretch going that a save may wait for, since when: a post whole (its commit adds its
    // months, as a save's does); a transfer from one point where it commits if writers wait to
    // the next (a part's start, and where rows are claimed also its copy's start).
    const QString check = QStringLiteral("ตรวจสอบข้อมูล...");
    qint64 holding = 0;
    bool copying = false;
    double longest = 0;
    const auto close = [&] {
        longest = std::max(longest, double(since.nsecsElapsed() - holding) / 1e6);
        holding = since.nsecsElapsed();
    };
    LedgerRun run(c, transfer ? QStringLiteral("gl_transfer") : QStringLiteral("gl_post"), 1,
                  [&](int, int, const QString& text) {
                      if (!transfer) return;
                      if (text == check) {
                          close();
                          copying = false;
                      } else if (claims && !copying) {
                          close();
                          copying = true;
                      }
                  });
    VoucherRanges expenses;
    expenses.bookFrom = expenses.bookTo = QStringLiteral("EB");
    qint64 copied = 0;
    const RunOutcome o = run.run([&] {
        copied = 0;
        if (transfer)
            for (const int n : transferJournal(run, officeModules(), nullptr).written) copied += n;
        else
            postVouchers(run, expenses, false);
    });
    close();
    const double ms = wall.lap();
    if (message) *message = run.message();
    const std::lock_guard<std::mutex> hold(guard);
    if (o == RunOutcome::Done) {
        (transfer ? runs.transfers : runs.posts) += 1;
        (transfer ? runs.transferMs : runs.postMs).push_back(ms);
        if (transfer) runs.copied += copied;
        runs.longestHold = std::max(runs.longestHold, longest);
        (transfer ? runs.longestPart : runs.longestPost) =
            std::max(transfer ? runs.longestPart : runs.longestPost, longest);
    } else if (o == RunOutcome::Busy) {
        (transfer ? runs.transfersBusy : runs.postsBusy) += 1;
    } else if (runs.failure.isEmpty()) {
        runs.failure = run.message();
    }
    return o;
}

double longest(const Load& l) { return l.saves.empty() ? 0 : *std::max_element(l.saves.begin(), l.saves.end()); }

// The journal vouchers of the office's modules that are not a copy of their staged voucher as
// it stands: none staged, another date, total or line.
qint64 vouchersUnlikeTheirDocuments(Connection& conn) {
    const QString sameLine = QStringLiteral(
        "x.rowitem = y.rowitem AND x.accno = y.accno AND COALESCE(x.amountdr, 0) = CASE WHEN y.drcr = 1 THEN "
        "y.amount ELSE 0 END AND COALESCE(x.amountcr, 0) = CASE WHEN y.drcr = 2 THEN y.amount ELSE 0 END");
    return conn
        .Scalar(QStringLiteral(
                    "SELECT COUNT(*) FROM tb_gl_trans j LEFT JOIN tb_gl_trans2plm s ON s.bookid = j.bookid AND "
                    "s.docno = j.docno AND s.app_rec = j.apprecord WHERE j.apprecord IN ('SAL', 'AP', 'AR', 'CHQ', "
                    "'SYS') AND (s.bookid IS NULL OR s.docdate <> j.docdate OR COALESCE(s.totalbalance, 0) <> "
                    "j.total OR EXISTS (SELECT 1 FROM tb_gl_transsub x WHERE x.bookid = j.bookid AND x.docno = "
                    "j.docno AND NOT EXISTS (SELECT 1 FROM tb_gl_transsub2plm y WHERE y.bookid = x.bookid AND "
                    "y.docno = x.docno AND %1)) OR EXISTS (SELECT 1 FROM tb_gl_transsub2plm y WHERE y.bookid = "
                    "j.bookid AND y.docno = j.docno AND NOT EXISTS (SELECT 1 FROM tb_gl_transsub x WHERE x.bookid "
                    "= y.bookid AND x.docno = y.docno AND %1)))")
                    .arg(sameLine))
        .toLongLong();
}

// What the saves came to beside one workstation running `body` again and again, a pause
// between two runs, for `ms`: the saves, the runs done and their milliseconds.
struct Beside {
    Load load;
    int runs = 0, busy = 0;
    double runMs = 0;
};

Beside besideRuns(const QString& text, int stored, const QString& round, const QString& name, double ms,
                  const std::function<void(LedgerRun&, int)>& body) {
    Beside b;
    std::atomic<bool> saving{true};
    QString failure;
    std::thread runner([&] {
        Connection c;
        if (!c.Open(text)) {
            failure = c.lastError();
            return;
        }
        c.setLockTimeout(60000);
        for (int i = 0; saving; ++i) {
            LedgerRun run(c, name, 1);
            Stopwatch t;
            const RunOutcome o = run.run([&] { body(run, i); });
            const double took = t.lap();
            if (o == RunOutcome::Done) {
                ++b.runs;
                b.runMs += took;
            } else if (o == RunOutcome::Busy) {
                ++b.busy;
            } else if (failure.isEmpty()) {
                failure = run.message();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kRunPauseMs));
        }
    });
    std::atomic<bool> going{true};
    std::thread clock([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(qint64(ms)));
        going = false;
    });
    struct Joined {
        std::thread &runner, &clock;
        std::atomic<bool>& saving;
        ~Joined() {
            saving = false;
            if (clock.joinable()) clock.join();
            if (runner.joinable()) runner.join();
        }
    } joined{runner, clock, saving};
    b.load = saveAtWorkstations(text, 0, stored, round, &going);
    clock.join();
    saving = false;
    runner.join();
    require(failure.isEmpty(), QStringLiteral("a run beside the saves failed: ") + failure);
    require(b.runs > 0, QStringLiteral("no %1 ran beside the saves").arg(name));
    return b;
}

// The office's day on the company of `conn` (its connection text `text`), its figures and notes
// added to `r`.
void officeIn(Connection& conn, const QString& text, Size size, Result& r) {
    const int stored = size == Size::Small ? 2000 : 20000;
    const int each = size == Size::Small ? 48 : 248;  // saves each with no run beside
    schema::createSchema(conn);
    schema::InitialAdmin admin;
    admin.passwordHash = QStringLiteral("-");  // nobody logs in
    schema::insertInitialValues(conn, admin);
    fillBankTransferMasters(conn, kBooks);
    fillExpenseMasters(conn);
    fillTradeMasters(conn, each);
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0"));  // numbers as typed
    fillTransfers(conn, stored);
    const int stockLines = size == Size::Small ? 5000 : 50000;
    fillStock(conn, stockLines / 50, stockLines);
    fillFlaggedVouchers(conn, stored);
    std::mutex guard;
    Runs alone;
    QString message;
    // The first transfer of the stored vouchers, then the same range again, nothing changed.
    require(runOnce(conn, true, alone, guard, &message) == RunOutcome::Done, [&] { return message; });
    const double firstMs = alone.transferMs.back();
    const qint64 firstCopied = alone.copied;
    require(runOnce(conn, true, alone, guard, &message) == RunOutcome::Done, [&] { return message; });
    const double againMs = alone.transferMs.back();

    const Load quiet = saveAtWorkstations(text, each, stored, QStringLiteral("Q"));
    std::atomic<bool> saving{true};
    Runs beside;
    // Two workstations of the office transfer, then post, in turn, the second starting with a
    // post, each its next run a moment after its last ended or was refused (a run of the same
    // name going at the other).
    std::vector<std::thread> runners;
    for (int n = 0; n < kRunners; ++n)
        runners.emplace_back([&, n] {
            Connection c;
            if (!c.Open(text)) {
                const std::lock_guard<std::mutex> hold(guard);
                beside.failure = c.lastError();
                return;
            }
            c.setLockTimeout(60000);
            for (int i = n; saving; ++i) {
                runOnce(c, i % 2 == 0, beside, guard);
                std::this_thread::sleep_for(std::chrono::milliseconds(kRunPauseMs));
            }
        });
    std::atomic<bool> going{true};
    std::thread clock([&] {
        // The workstations save as long as the first round took, and for a few transfers at
        // the least, the runs going meanwhile.
        const double ms = std::max({quiet.ms, kTransfersBeside * firstMs, 2000.0});
        std::this_thread::sleep_for(std::chrono::milliseconds(qint64(ms)));
        going = false;
    });
    // The runners and the clock end and are joined however the saves end, so that a failed save
    // is told rather than ending the program over a thread still going.
    struct Joined {
        std::vector<std::thread>& runners;
        std::thread& clock;
        std::atomic<bool>& going;
        ~Joined() {
            going = false;
            if (clock.joinable()) clock.join();
            for (std::thread& t : runners)
                if (t.joinable()) t.join();
        }
    } joined{runners, clock, saving};
    const Load busy = saveAtWorkstations(text, each, stored, QStringLiteral("L"), &going);
    clock.join();
    saving = false;
    for (std::thread& t : runners) t.join();
    require(beside.failure.isEmpty(), QStringLiteral("a run failed: ") + beside.failure);
    require(!beside.transferMs.empty(), QStringLiteral("no transfer ran beside the saves"));
    require(!beside.postMs.empty(), QStringLiteral("no post ran beside the saves"));
    // The journal follows every document once the last transfer has run.
    require(runOnce(conn, true, alone, guard, &message) == RunOutcome::Done, [&] { return message; });
    const qint64 staged = conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm WHERE app_rec IN ('SAL', "
                                                     "'AP', 'AR', 'CHQ', 'SYS')"))
                              .toLongLong();
    const qint64 copied = conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE apprecord IN ('SAL', "
                                                     "'AP', 'AR', 'CHQ', 'SYS')"))
                              .toLongLong();
    require(staged == copied, QStringLiteral("%1 staged vouchers, %2 in the journal").arg(staged).arg(copied));
    const qint64 unlike = vouchersUnlikeTheirDocuments(conn);
    require(unlike == 0, QStringLiteral("%1 journal vouchers differ from their documents").arg(unlike));

    // The same saves beside posts of the transferred vouchers a week at a time, then beside
    // costings of every product, each after the same saves with no run beside for as long: each
    // round leaves every customer more sales and receipts, which a receipt's open debts are read
    // from, and more rows the server has yet to clean, so a later round's saves cost more whatever
    // goes beside them, and each round is judged against the saves alone just before it.
    const double besideMsEach = std::max(quiet.ms, 2000.0);
    const auto savesAlone = [&](const QString& round, double ms) {
        std::atomic<bool> aloneGoing{true};
        std::thread aloneClock([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(qint64(ms)));
            aloneGoing = false;
        });
        Load l = saveAtWorkstations(text, 0, stored, round, &aloneGoing);
        aloneClock.join();
        return l;
    };
    const Load beforePosts = savesAlone(QStringLiteral("W"), besideMsEach);
    const Beside posts = besideRuns(text, stored, QStringLiteral("P"), QStringLiteral("gl_post"), besideMsEach,
                                    [](LedgerRun& run, int i) {
                                        VoucherRanges week;
                                        const QDate first(2024, 3, 1 + 7 * (i % 4));
                                        week.dateFrom = first.toString(QStringLiteral("dd/MM/yyyy"));
                                        week.dateTo = first.addDays(6).toString(QStringLiteral("dd/MM/yyyy"));
                                        postVouchers(run, week, true);
                                    });
    // A costing of every product with nothing beside it: the first writes every card, each later
    // one what the saves changed since the one before, as a costing beside them does.
    const auto costingAlone = [&] {
        LedgerRun run(conn, QStringLiteral("ic_cal"), 1);
        Stopwatch t;
        require(run.run([&] { costing::costStock(run.conn(), {}, {}, &run); }) == RunOutcome::Done,
                [&] { return run.message(); });
        return t.lap();
    };
    costingAlone();
    const double costingBeforeMs = costingAlone();
    // The saves alone, then beside costings, each for as long as several costings alone take.
    const double costingRoundMs = std::max(besideMsEach, kCostingsBeside * costingBeforeMs);
    const Load beforeCostings = savesAlone(QStringLiteral("Y"), costingRoundMs);
    const Beside costings = besideRuns(text, stored, QStringLiteral("K"), QStringLiteral("ic_cal"), costingRoundMs,
                                       [](LedgerRun& run, int) { costing::costStock(run.conn(), {}, {}, &run); });
    const double costingAfterMs = costingAlone();
    r.notes << QStringLiteral("a costing of every product alone %1 ms before the saves beside costings, %2 ms after")
                   .arg(costingBeforeMs, 0, 'f', 0)
                   .arg(costingAfterMs, 0, 'f', 0);
    // The same saves again with no run beside, once the runs are over, for reading.
    const Load after = savesAlone(QStringLiteral("Z"), besideMsEach);

    const qsizetype saves = qsizetype(busy.saves.size());
    require(saves > 0, QStringLiteral("no save was made beside the runs"));
    double transfersMs = 0;
    for (const double ms : beside.transferMs) transfersMs += ms;
    const double besideMs = transfersMs / double(beside.transferMs.size());
    double postsMs = 0;
    for (const double ms : beside.postMs) postsMs += ms;
    const double quietRate = double(quiet.saves.size()) * 1000.0 / quiet.ms;
    const double busyRate = double(saves) * 1000.0 / busy.ms;
    const bool claims = conn.dialect().claimsRows();
    r.notes << QStringLiteral(
                   "%1 stored transfers; the first journal transfer of them %2 ms, the same again %3 ms; %4 "
                   "transfers beside the saves (%5 ms each, %6 vouchers copied), %7 refused as busy; %8 posts (%9 ms "
                   "each), %10 refused as busy")
                   .arg(count(stored))
                   .arg(firstMs, 0, 'f', 0)
                   .arg(againMs, 0, 'f', 0)
                   .arg(beside.transfers)
                   .arg(besideMs, 0, 'f', 0)
                   .arg(count(beside.copied))
                   .arg(beside.transfersBusy)
                   .arg(beside.posts)
                   .arg(beside.postMs.empty() ? 0.0 : postsMs / double(beside.postMs.size()), 0, 'f', 0)
                   .arg(beside.postsBusy);
    r.notes << QStringLiteral(
                   "%1 workstations: %2 saves a second alone, %3 (%4%) beside the runs (%5 saves, %6 refused by "
                   "their documents, %7 past their wait)")
                   .arg(kWorkstations)
                   .arg(quietRate, 0, 'f', 1)
                   .arg(busyRate, 0, 'f', 1)
                   .arg(100.0 * busyRate / quietRate, 0, 'f', 0)
                   .arg(saves)
                   .arg(busy.refused)
                   .arg(busy.busy);
    r.notes << QStringLiteral(
                   "longest save: %1 ms alone, %2 ms beside the runs; the longest %3 %4 ms, post %5 ms; %6 "
                   "journal vouchers checked against their documents")
                   .arg(longest(quiet), 0, 'f', 0)
                   .arg(longest(busy), 0, 'f', 0)
                   .arg(claims ? QStringLiteral("part's end") : QStringLiteral("part"))
                   .arg(beside.longestPart, 0, 'f', 0)
                   .arg(beside.longestPost, 0, 'f', 0)
                   .arg(count(copied));
    struct Round {
        QString what;
        const Beside* b;
        const Load* alone;
    };
    for (const Round& round : {Round{QStringLiteral("posts a week at a time"), &posts, &beforePosts},
                               Round{QStringLiteral("costings of every product"), &costings, &beforeCostings}}) {
        const QString& what = round.what;
        const Beside* b = round.b;
        const Load& justBefore = *round.alone;
        const double rate = double(b->load.saves.size()) * 1000.0 / b->load.ms;
        const double aloneRate = double(justBefore.saves.size()) * 1000.0 / justBefore.ms;
        r.notes << QStringLiteral(
                       "beside %1: %2 saves a second (%3% of the same saves alone just before, %11 a second, %12% "
                       "of the first round alone; %4 saves, %5 refused by their documents, %6 past "
                       "their wait), the longest %7 ms; %8 runs (%9 ms each), %10 refused as busy")
                       .arg(what)
                       .arg(rate, 0, 'f', 1)
                       .arg(100.0 * rate / aloneRate, 0, 'f', 0)
                       .arg(b->load.saves.size())
                       .arg(b->load.refused)
                       .arg(b->load.busy)
                       .arg(longest(b->load), 0, 'f', 0)
                       .arg(b->runs)
                       .arg(b->runMs / double(std::max(b->runs, 1)), 0, 'f', 0)
                       .arg(b->busy)
                       .arg(aloneRate, 0, 'f', 1)
                       .arg(100.0 * rate / quietRate, 0, 'f', 0);
        r.figures << Figure{
            QStringLiteral("a save beside %1, %2 workstations").arg(what).arg(kWorkstations),
            b->load.ms / double(std::max<qsizetype>(qsizetype(b->load.saves.size()), 1)),
            {{QStringLiteral("the same saves in the first round, no run beside"), quiet.ms / double(quiet.saves.size()),
              Judge::Other},
             {QStringLiteral("the same saves just before, no run beside"),
              justBefore.ms / double(std::max<qsizetype>(qsizetype(justBefore.saves.size()), 1)), Judge::Smaller}}};
        // Where one writer works at a time a save waits at most for a part of the run (its time,
        // LedgerRun::setPartMs) and its own turn; on a server a tenth of a second.
        r.figures << informative(Figure{QStringLiteral("the longest save beside %1").arg(what),
                                        longest(b->load),
                                        {{claims ? QStringLiteral("a tenth of a second and a save alone")
                                                 : QStringLiteral("a part's time (200 ms) and the longest save alone"),
                                          (claims ? 100.0 : 200.0) + longest(quiet), Judge::Other}}});
    }
    const double afterRate = double(after.saves.size()) * 1000.0 / after.ms;
    r.notes << QStringLiteral(
                   "the same saves with no run beside once the runs are over: %1 saves a second (%2% of the "
                   "first round alone), the longest %3 ms")
                   .arg(afterRate, 0, 'f', 1)
                   .arg(100.0 * afterRate / quietRate, 0, 'f', 0)
                   .arg(longest(after), 0, 'f', 0);
    r.figures << informative(Figure{
        QStringLiteral("a save with no run beside once the runs are over, %1 workstations").arg(kWorkstations),
        after.ms / double(std::max<qsizetype>(qsizetype(after.saves.size()), 1)),
        {{QStringLiteral("the same saves in the first round"), quiet.ms / double(quiet.saves.size()), Judge::Other}}});
    r.figures << Figure{
        QStringLiteral("a save beside transfers and posts, %1 workstations").arg(kWorkstations),
        busy.ms / double(saves),
        {{QStringLiteral("the same saves, no run beside"), quiet.ms / double(quiet.saves.size()), Judge::Smaller}}};
    // The longest save's bound, for reading (at most 1.00x): on a server a tenth of a second;
    // where a writer works a whole part, the longest part or post and a save's turn.
    Figure longestSave{QStringLiteral("the longest save beside transfers and posts"), longest(busy), {}};
    if (claims) longestSave.baselines << Baseline{QStringLiteral("a tenth of a second"), 100.0, Judge::Other};
    longestSave.baselines << Baseline{claims ? QStringLiteral("the longest part's end or post and save alone")
                                             : QStringLiteral("the longest part or post and save alone"),
                                      beside.longestHold + longest(quiet), Judge::Other};
    r.figures << informative(longestSave);
    // A transfer beside the saves copies what they staged too: timed per thousand vouchers copied.
    r.figures << Figure{
        QStringLiteral("a transfer beside %1 saving workstations, a thousand vouchers").arg(kWorkstations),
        transfersMs * 1000.0 / double(std::max<qint64>(beside.copied, 1)),
        {{QStringLiteral("the transfer alone"), firstMs * 1000.0 / double(std::max<qint64>(firstCopied, 1))}}};
    r.figures << Figure{QStringLiteral("a second transfer of the same range"),
                        againMs,
                        {{QStringLiteral("the first transfer"), firstMs, Judge::Smaller}}};
    // A costing beside the saves costs again, at its end, what they changed meanwhile.
    r.figures << Figure{
        QStringLiteral("a costing of every product beside %1 saving workstations").arg(kWorkstations),
        costings.runMs / double(std::max(costings.runs, 1)),
        {{QStringLiteral("a costing alone, before and after them"), (costingBeforeMs + costingAfterMs) / 2}}};
}

// A folder the office's accounts share, as README.md's office set-up makes the companies' folder:
// of a group that holds another account (the system's "nobody" has one), its members' files made
// its group's (set-group-id, 2770). Only root may give the folder that group here; elsewhere no
// such folder is made (empty).
QString sharedFolderIn(const QString& parent) {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody) return QString();
    const QString folder = QDir(parent).filePath(QStringLiteral("office"));
    const QByteArray path = QFile::encodeName(folder);
    require(::mkdir(path.constData(), 0700) == 0, QStringLiteral("the office's folder was not made"));
    require(::chown(path.constData(), uid_t(-1), nobody->pw_gid) == 0 && ::chmod(path.constData(), 02770) == 0,
            QStringLiteral("the office's folder was not given its group"));
    return folder;
}

Result run(BenchDatabase& db, Size size) {
    Result r;
    officeIn(db.conn, db.connectionText().toString(), size, r);
    if (db.isPg()) return r;
    // The same office with its company in a folder the office's accounts share, where it keeps
    // its rollback journal (emptied at each commit, never removed): a reader there holds off the
    // writer's commit, as it never does in the log.
    const qsizetype own = r.figures.size(), ownNotes = r.notes.size();
    const QString folder = sharedFolderIn(db.tempPath());
    if (folder.isEmpty()) {
        r.skipped << QStringLiteral("office-load with its company in a shared folder: only root may make one here");
        return r;
    }
    ConnectionText t = db.connectionText();
    t.dataSource = QDir(folder).filePath(QStringLiteral("office.db"));
    {
        // The company file the group's members may write, as the office's companies are.
        const QByteArray file = QFile::encodeName(t.dataSource);
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        require(fd >= 0 && ::fchmod(fd, 0660) == 0 && ::close(fd) == 0,
                QStringLiteral("the company file of the shared folder was not made"));
    }
    Connection conn;
    require(conn.Open(t.toString()), [&] { return conn.lastError(); });
    officeIn(conn, t.toString(), size, r);
    const QString mode = conn.Scalar(QStringLiteral("PRAGMA journal_mode")).toString();
    require(mode.compare(QLatin1String("truncate"), Qt::CaseInsensitive) == 0,
            QStringLiteral("the company of the shared folder keeps its changes in %1").arg(mode));
    conn.Close();
    for (qsizetype i = own; i < r.figures.size(); ++i)
        r.figures[i].name += QStringLiteral(" (its company in a shared folder)");
    for (qsizetype i = ownNotes; i < r.notes.size(); ++i)
        r.notes[i] = QStringLiteral("in a shared folder, its rollback journal: ") + r.notes[i];
    return r;
}

}  // namespace

Benchmark officeLoadBenchmark() {
    return {QStringLiteral("office-load"),
            QStringLiteral("workstations saving, changing and deleting bank transfers, other expenses, credit sales, "
                           "receipts and payments while journal transfers and posts run, then beside posts alone "
                           "and beside costings alone"),
            run};
}

}  // namespace bench
