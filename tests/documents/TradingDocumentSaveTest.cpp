// The save and delete of the eight trading documents on both engines, no widget created:
// each kind saves and reads back equal with its postings under its source; documents of
// other kinds (sales and purchase) with the same number keep theirs; a failure in any writer leaves the database as
// it was and the number untaken; a held cheque, a posted voucher or a document drawn into
// a billing note or supplier bill freezes the document, also when another workstation acted
// after it was read; a sale or purchase takes no more than its quotation or order holds;
// two workstations saving at once get distinct numbers.
#include "core/SvError.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "documents/DeclaredPostings.h"
#include "documents/DocumentVersion.h"
#include "documents/PostedState.h"
#include "documents/cheques/ChequeDeposit.h"
#include "documents/debts/SettlementStore.h"
#include "documents/ledger/JournalVoucher.h"
#include "documents/trading/CashPayment.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/TradingDocument.h"
#include "documents/trading/TradingVoucher.h"
#include "opendebts/OpenDebts.h"
#include "support/CompanyDbFixture.h"
#include "support/DriverMessages.h"
#include "support/LockWaits.h"
#include "support/OpenPeriods.h"
#include "support/SentStatements.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <atomic>
#include <functional>
#include <map>
#include <thread>

namespace {

using K = TradingKind;
using postings::PostingSource;
using J = JournalVoucher;

// A kind of document and the table whose writes fail in its save.
struct BrokenWriter {
    // Tells sale() and proposal() which document to build. The save of this kind must write at
    // least one row of the paired table, because the injected trigger fires per row; a pair that
    // never meets would make the expected exception fail to appear.
    K kind;
    // Spelled as the engine knows the table, since it goes into the CREATE TRIGGER text as it
    // stands and cannot be bound as a parameter.
    const char* table;
};

// The parse result is dereferenced unchecked, so the text must be a valid amount. It is used where
// a figure has decimals, such as "120.99", or comes from a table of cases as text.
Decimal money(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// The order matters to everything(), which joins the rows of the kinds in this sequence; two of
// its results can be compared as whole lists only because the sequence is fixed.
const K kAll[] = {K::CashSale,     K::CreditSale,     K::SalesReturn,    K::SalesIncrease,
                  K::CashPurchase, K::CreditPurchase, K::PurchaseReturn, K::PurchaseIncrease};

// A test builds a value with sale(), sends it through save() or remove(), each in a transaction of
// its own, and compares the text rows that stored() reads back. Tests that need two connections at
// once go through whileHeldOpen() or start their own threads, and then call the store directly on
// the connection they were given.
class TradingDocumentSaveTest : public CompanyDbTest {
protected:
    // Puts in the codes that sale() names, so that an unmodified document passes the checks and a
    // test can spoil one value at a time. A code added to sale() needs its row here too.
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip inside the base SetUp only returns from that function, not
        // from this one. Without the test the inserts below would run on a database that was never
        // made ready.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        // The code P01 exists as a debtor and, in the next insert, as a creditor, so sale() can
        // use one person code for sales and purchases alike. P99 is left out and serves as the
        // unknown person.
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('P01', ?)"), {u8("ลูกค้า")});
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('P01', ?)"), {u8("ผู้ขาย")});
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'unit')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES ('G1', 'goods')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', 'store')"));
        // One book for each stock type. voucher() takes the kind's stock type as its book code, so
        // a type without a book here would leave that kind's voucher naming a book that is not on
        // file.
        for (const char* book : {"SC", "SD", "SR", "SI", "PC", "PD", "PR", "PI"})
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES (?, 'sales')"),
                         {QLatin1String(book)});
        // The documents are dated 15 March 2024, which must fall in an open period. The tests of
        // the period message rely on 2 January 2025 lying outside what is opened here.
        openPeriods(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (BankID, BankName) VALUES ('BBL', 'bangkok')"));
        // B1 is the book a transfer goes through, the book issued cheques are drawn on, and the
        // one the cheque deposit uses. Its bank BBL is inserted first and is also the bank of each
        // cheque that sale() makes.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid, bankbranchid) "
                           "VALUES ('B1', 'saving', 'S', 'BBL', '')"));
    }

    // A document of the kind: two goods lines of 200 and 100 with 7% VAT on top; a cash
    // document is paid by cash, a transfer and a cheque (received or issued).
    static TradingDocument sale(K kind, const QString& docno) {
        // The figures agree with one another: lines of 200 and 100 make 300, 7% of that is 21, and
        // the grand total is 321. The default voucher is also 321, so a test that changes the
        // lines has to change the totals, the payments and the voucher with them, or expect a
        // refusal or a correction.
        TradingDocument d;
        d.kind = kind;
        d.docno = docno;
        d.docdate = QDate(2024, 3, 15);
        // The stock type in front keeps the tax invoices of the eight kinds apart when they share
        // a document number: X-1 gives SC-X-1 for a cash sale and SD-X-1 for a credit sale. With
        // the bare number the second sale would be refused as a repeated tax invoice.
        d.taxno = d.row().stockType + QLatin1Char('-') + docno;
        d.personid = QStringLiteral("P01");
        d.description = u8("ขาย ") + docno;
        d.vatrate = Decimal(7);
        d.afterDiscount = Decimal(300);
        d.basevat = Decimal(300);
        d.amountvat = Decimal(21);
        // 15 March plus the 30 days of credit is 14 April. It is set for each kind, cash ones
        // included, although a cash document reads back without a due date.
        d.duedate = QDate(2024, 4, 14);
        d.creditTerm = 30;
        d.emprec = QStringLiteral("E1");
        // A credit or debit note must name the invoice it corrects, with that invoice's date and
        // value; leaving the date or the value empty is refused.
        if (d.row().terms == TradingTerms::Adjustment) {
            d.taxnoRef = QStringLiteral("INV-1");
            d.taxdateRef = QDate(2024, 2, 1);
            d.taxvalueRef = Decimal(1000);
        }
        // The set of columns depends on the kind, so the blank line is made from the kind's own
        // descriptor before its cells are filled by column.
        const LineDescriptor ld = TradingDocument::lineDescriptor(kind);
        for (const char* total : {"200", "100"}) {
            DocumentLine l = blankLine(ld);
            l.setText(salesline::ProductCode, QStringLiteral("G1"));
            l.setText(salesline::Name, u8("สินค้า ") + QLatin1String(total));
            l.setText(salesline::VatMark, QStringLiteral("V"));
            l.setText(salesline::Store, QStringLiteral("S1"));
            l.setText(salesline::Unit, QStringLiteral("U1"));
            // With a quantity of 1 the price equals the amount, and the two lines together carry 2
            // units of G1. The order and quotation tests count on that 2.
            l.setAmount(salesline::Quantity, Decimal(1));
            l.setAmount(salesline::Price, money(total));
            l.setAmount(salesline::Amount, money(total));
            // 200 gives 14 and 100 gives 7, together the 21 set as the header's VAT. The store
            // compares the header with the lines, so the two must be kept in step.
            l.setAmount(salesline::LineVat, money(total) * Decimal(7) / Decimal(100));
            d.lines << l;
        }
        // The three payments add up to the grand total: 121 in cash, 100 by transfer and 100 by
        // cheque make 321. One satang less in cash is refused, as another test shows. The transfer
        // fee of 15 stands outside this sum.
        if (d.row().terms == TradingTerms::Cash) {
            d.payCash = Decimal(121);
            d.payTransfer = Decimal(100);
            d.transferBookId = QStringLiteral("B1");
            d.transferFee = Decimal(15);
            d.feeBySeller = true;
            d.payCheque = Decimal(100);
            // A sale receives its cheque and a purchase issues one. The two have different line
            // layouts, so the columns come from the kind, and only the date column is chosen by
            // hand.
            const bool in = d.row().isSale();
            const cashpayment::ChequeColumns col = cashpayment::chequeColumns(kind);
            DocumentLine c = blankLine(cashpayment::chequeDescriptor(kind));
            // An issued cheque names the bank book it is drawn on, which a received one does not
            // have here.
            if (!in) c.setText(J::coBook, QStringLiteral("B1"));
            c.setText(col.bank, QStringLiteral("BBL"));
            // The document number makes the cheque number unique, so document A-1 has cheque
            // C-A-1. Cheques are told apart by number and bank, and since the bank is BBL
            // throughout, two documents with a fixed cheque number would collide.
            c.setText(col.chqno, QStringLiteral("C-") + docno);
            c.setDate(in ? int(J::ciDate) : int(J::coDate), QDate(2024, 3, 20));
            // Face value, remainder and paid amount are all 100, so the cheque is used up by this
            // document and agrees with payCheque. A test that splits it over two lines gives each
            // a paid amount of 50.
            c.setAmount(col.amount, Decimal(100));
            c.setAmount(col.remain, Decimal(100));
            c.setAmount(col.paid, Decimal(100));
            d.cheques << c;
        }
        return d;
    }

    // A voucher in the kind's own book.
    static postings::StagedVoucher voucher(K kind, const char* amount = "321") {
        // Two lines of the same amount, debit 1130 and credit 4110, so the voucher balances for
        // whatever amount is passed. The default 321 matches the grand total of sale(); "0" gives
        // a voucher that balances but says nothing.
        postings::StagedVoucher v;
        v.book = tradingKind(kind).stockType;
        v.description = QStringLiteral("sale");
        // The debit pass runs first, so lines[0] is the debit and lines[1] the credit. The test of
        // unbalanced vouchers changes them by these positions.
        for (const bool debit : {true, false}) {
            postings::VoucherLine l;
            l.accno = debit ? QStringLiteral("1130") : QStringLiteral("4110");
            (debit ? l.debit : l.credit) = money(amount);
            v.lines << l;
        }
        return v;
    }

    // The document with a voucher typed on its ledger page; none: the pattern's proposal.
    static TradingDocument typedIn(TradingDocument d, const std::optional<postings::StagedVoucher>& v) {
        // The document is taken by value, so the caller's copy keeps its ledger page untouched and
        // can be saved again with another voucher or none.
        if (v) {
            d.ledger.setStored(v);
            d.ledger.edited = true;
        }
        return d;
    }
    // `stored` is the number the document is held under now, and an empty one means a new
    // document. The voucher is an optional inside an optional: left out, it becomes the balanced
    // 321; given as an empty inner optional, no voucher is typed; given with a value, that one is
    // used. `proposed` is the number the series offered, passed on so that the store can tell it
    // from a typed one.
    TakenNumber save(const TradingDocument& d, const QString& stored = QString(),
                     std::optional<std::optional<postings::StagedVoucher>> v = std::nullopt,
                     const QString& proposed = QString()) {
        // Only a missing outer optional is filled in. An inner empty one passes through to
        // typedIn(), which is how a test asks for a document with no voucher typed.
        if (!v) v = voucher(d.kind);
        // When the store throws, the commit is skipped and the transaction ends with this scope.
        // The tests of refusals then check that the connection's transaction level is back to 0.
        Transaction tx(conn);
        try {
            // An empty key list marks a new document, while a list with the old number marks a
            // change. With a different docno in the value the change is also a renumbering, for
            // example stored A-1 and docno A-2.
            const TakenNumber n = TradingDocumentStore(conn).save(
                typedIn(d, *v), stored.isEmpty() ? QVariantList() : QVariantList{stored}, proposed);
            tx.commit();
            return n;
        } catch (const NumberRefused& r) {
            // Turned into another exception type on purpose of the callers' checks: a test waiting
            // for a DocumentFault does not accept a refused number in its place, and the text
            // still shows in the failure.
            throw std::runtime_error("number refused: " + r.message.toStdString());
        } catch (const DocumentFault& r) {
            // Reported here with its text, because the exception that goes on to the test body
            // would otherwise show little of why a save expected to pass was refused.
            if (reportRefusals) ADD_FAILURE() << "refused: " << r.message.toStdString();
            throw;
        }
    }

    // On by default, so an unexpected refusal is reported where it happens. A test that expects
    // refusals turns it off first, otherwise each expected one would count as a failure.
    bool reportRefusals = true;

    // The value with the version of the stored header, as a window holds it once it read the document.
    TradingDocument asShown(TradingDocument d, const QString& stored) {
        // Only the version is taken from the database; the other fields stay as the caller set
        // them. When nothing is stored under the number the value is returned with the version it
        // came with. sale() sets no version, so a change built from it goes through here first.
        if (const std::optional<TradingDocument> s = TradingDocumentStore(conn).load(d.kind, stored))
            d.version = s->version;
        return d;
    }

    // Deleted as a window showing it now deletes it, or as one showed it at `shown`.
    void remove(K kind, const QString& docno) {
        // Reads the version immediately before deleting, so the delete is not taken for one based
        // on an older reading. In the freeze tests this means that the refusal comes from the
        // freeze itself. If no document is found the version is empty.
        const auto stored = TradingDocumentStore(conn).loadHeader(kind, docno);
        removeShown(kind, docno, stored ? stored->version : std::nullopt);
    }
    // Takes the version as given, so a test can read it beforehand. The count of statements of a
    // delete needs that, since the reading would otherwise be counted along with it.
    void removeShown(K kind, const QString& docno, std::optional<qint64> shown) {
        Transaction tx(conn);
        TradingDocumentStore(conn).remove(kind, {docno}, shown);
        tx.commit();
    }

    // Everything stored for a document: header, lines and each writer's rows by its source.
    QStringList stored(K kind, const QString& docno) {
        // The order is fixed: the header, the goods lines, then tax, debt, stock, voucher,
        // transfer and cheque. With the two lines of sale() the first three entries are header and
        // lines, so mid(3) gives the postings alone. An empty list means that nothing is kept for
        // the document under this kind.
        const TradingKindRow& k = tradingKind(kind);
        // Postings are found by module, stock type and number together. A cash sale and a cash
        // purchase may both be X-1, and this is what keeps their rows apart in the tables they
        // share.
        const PostingSource s{k.isSale() ? postings::module::Sales : postings::module::Purchase, k.stockType, docno,
                              QString()};
        QStringList out;
        // Gives one entry with its fields joined by a bar, as in "A-2|SC-A-1|changed|1". The tests
        // pick the description as section 2, counted from 0, so a new column belongs at the end.
        out << rowsOf(QStringLiteral("SELECT docno, taxno, description, postgl FROM %1 WHERE docno = ?").arg(k.table),
                      {docno});
        // Sorted by rowitem, because without an ORDER BY the engines may give the lines in any
        // order and the comparisons of whole lists would depend on chance.
        out << rowsOf(QStringLiteral("SELECT productid, productname, total, rowitem FROM %1 WHERE docno = ? ORDER BY "
                                     "rowitem")
                          .arg(k.lineTable()),
                      {docno});
        // The effect is the sign: a sale gives "tax SD-A-1 + 300.00 21.00" and a return has a
        // minus in its place. The amounts are rounded to two decimals so that both engines give
        // the same text.
        for (const postings::TaxRow& t : postings::TaxRowWriter(conn).find(s))
            out << QStringLiteral("tax %1 %2 %3 %4").arg(t.taxno, t.effect, t.amount.toString(2), t.vat.toString(2));
        // A kind without a debt table has no debt to look up, so the search is left out. Of the
        // others a credit document creates a debt while a note adjusts one, and the two records
        // are asked for separately.
        if (!k.debtTable.isEmpty()) {
            const auto record =
                k.terms == TradingTerms::Credit ? postings::DebtRecord::Creation : postings::DebtRecord::Adjustment;
            // The reference is empty for a credit document, which leaves two blanks in a row:
            // "debt + $AR01  300.00" against "debt - $AR03 INV-1 300.00" for a note. The expected
            // texts are written with both blanks.
            if (const auto r = postings::DebtRowWriter(conn).find(s, k.side, record))
                out << QStringLiteral("debt %1 %2 %3 %4")
                           .arg(r->docEffect, r->sysVoucher, r->taxnoRef, r->afterDiscount.toString(2));
        }
        // The last figure is the number of movement lines and not the quantity, so "stock - 2"
        // reads as two lines going out.
        if (const auto m = postings::StockMovementWriter(conn).find(s))
            out << QStringLiteral("stock %1 %2")
                       .arg(m->effect == postings::StockEffect::In ? QStringLiteral("+") : QStringLiteral("-"))
                       .arg(m->lines.size());
        // Counts the voucher's lines and leaves out its amounts, so the default voucher of one
        // debit and one credit ends in 2. Tests concerned with the amounts or the description read
        // the voucher itself.
        for (const postings::StagedVoucher& v : postings::StagedVoucherWriter(conn).find(s))
            out << QStringLiteral("voucher %1 %2 %3").arg(v.book, v.docno).arg(v.lines.size());
        for (const postings::TransferRow& t : postings::TransferWriter(conn).find(s))
            out << QStringLiteral("transfer %1 %2 %3").arg(t.bankBook, t.amount.toString(2), t.fee.toString(2));
        for (const postings::ChequeRow& c : postings::ChequeWriter(conn).find(s))
            out << QStringLiteral("cheque %1 %2 %3").arg(c.chqno, c.bankid, c.amount.toString(2));
        return out;
    }

    // Counts the whole table, whatever document the rows belong to. It therefore also finds rows
    // left under a source that stored() would not look for. The table name is put into the text,
    // as a name cannot be bound.
    int count(const QString& table) {
        return int(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong());
    }

    // Asks all eight kinds for one number. An empty result shows that a refused save left nothing
    // under this number, not even as a document of another kind.
    QStringList everything(const QString& docno) {
        QStringList out;
        for (K kind : kAll) out << stored(kind, docno);
        return out;
    }

    // Reads the next number without taking it: asked again after a failed save it gives the same
    // one. Only the kind is set, since that is what the choice of series needs here.
    QString proposal(K kind) {
        TradingDocument d;
        d.kind = kind;
        return DocumentNumbering(conn).proposal(d.numberSource());
    }

    // Runs `first` and holds its transaction open while another workstation runs `second`;
    // the first commits once the second waits on a lock (on SQLite, whose writers take
    // turns, at once). The second's refusal; empty when it was stored.
    QString whileHeldOpen(const std::function<void(Connection&)>& first,
                          const std::function<void(Connection&)>& second) {
        // Hands the single workstation on as a list of one and returns its refusal.
        return whileHeldOpen(first, QVector<std::function<void(Connection&)>>{second}).value(0);
    }
    // The same with several other workstations, each started once the one before waits on a
    // lock; the first commits once all of them wait. Each one's refusal in order (a conflict
    // with another workstation's change by its text).
    QStringList whileHeldOpen(const std::function<void(Connection&)>& first,
                              const QVector<std::function<void(Connection&)>>& others) {
        // Opened on the fixture's connection before any thread starts, so the first piece of work
        // already holds its locks when the others arrive. Both are done on the main thread; the
        // other workstations have a thread and a connection each.
        auto held = std::make_unique<Transaction>(conn);
        first(conn);
        const int n = int(others.size());
        // Sized once and never grown. An atomic can be neither copied nor moved, and the threads
        // hold references to the elements while they run.
        std::vector<std::atomic<qint64>> pids(n);
        std::vector<std::atomic<bool>> done(n);
        // A refusal is an outcome the test wants to see and is returned. Anything else that goes
        // wrong in a thread is kept in `failures`, because a gtest assertion of the caller cannot
        // see an exception on another thread.
        QStringList refusals(n), failures(n);
        std::vector<std::thread> workstations;
        // Watches one workstation through its backend number and its finished flag, so the wait
        // ends both for one that is held by a lock and for one that has already gone through or
        // failed.
        auto waiting = [&](int i) { waitedOnALock(conn, pids[i], done[i]); };
        for (int i = 0; i < n; ++i) {
            pids[i] = 0;
            done[i] = false;
            // The index is captured by value because the loop goes on counting while the thread
            // runs. The rest is captured by reference and outlives the threads, which are joined
            // before the function returns.
            workstations.emplace_back([&, i] {
                // The flag is set by a destructor, so it is raised on each way out of the thread,
                // the early return included. Being declared before the connection it is destroyed
                // after it, and by then the transaction is over and its locks are gone.
                struct Done {
                    std::atomic<bool>& flag;
                    ~Done() { flag = true; }
                } finished{done[i]};
                Connection c;
                if (!c.Open(connectionText())) {
                    failures[i] = c.lastError();
                    // Written also when the connection does not open: the main thread would
                    // otherwise keep looking at a backend number of 0. The error text goes to
                    // `failures` and is reported after the join.
                    pids[i] = -1;
                    return;
                }
                // Asked on the workstation's own connection and before its work starts, since a
                // connection that waits on a lock cannot answer. SQLite has no server process to
                // watch, hence the -1.
                pids[i] = isPg() ? c.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
                try {
                    // The transaction lives inside the try block, so it has ended before a handler
                    // records the refusal. A commit is reached only when the work threw nothing.
                    Transaction tx(c);
                    others[i](c);
                    tx.commit();
                } catch (const DocumentFault& r) {
                    refusals[i] = r.message;
                } catch (const NumberRefused& r) {
                    refusals[i] = r.message;
                } catch (const DbConflict& e) {
                    // A conflict with another workstation's change is an expected outcome here and
                    // counts as a refusal, told by its description. The handler for std::exception
                    // stands last and takes what is left as a failure.
                    refusals[i] = e.description();
                } catch (const std::exception& e) {
                    failures[i] = QString::fromUtf8(e.what());
                }
            });
            // Inside the loop, so the next workstation starts only when this one waits. That gives
            // the waiting ones a known order, which the test of two settlements turns round by
            // swapping its receipts.
            waiting(i);
        }
        // The commit comes before the joins. The other way round the main thread would wait for
        // workstations that wait for the very lock it holds.
        held->commit();
        for (std::thread& t : workstations) t.join();
        // A list of n empty strings is what n workstations without an error leave, so a difference
        // shows which one failed and with what text.
        EXPECT_EQ(failures, QStringList(n));
        return refusals;
    }

    // A statement on the table fails from now on, until healed.
    void failureInEachWriterRollsBack(std::initializer_list<BrokenWriter> cases);

    // The failure comes from the engine in the middle of the save, after earlier writers have done
    // their part, which is what makes it a test of the rollback. The trigger fires for each row,
    // so a statement that touches no row still passes.
    void breakTable(const QString& table) {
        if (isPg()) {
            // healTable() drops the trigger but not this function, so the next table broken in the
            // same test finds it there. CREATE OR REPLACE lets it be declared again.
            conn.Execute(
                QStringLiteral("CREATE OR REPLACE FUNCTION injected_failure() RETURNS trigger AS $$ BEGIN "
                               "RAISE EXCEPTION 'injected'; END $$ LANGUAGE plpgsql"));
            conn.Execute(QStringLiteral("CREATE TRIGGER injected BEFORE INSERT OR UPDATE OR DELETE ON %1 FOR EACH ROW "
                                        "EXECUTE FUNCTION injected_failure()")
                             .arg(table));
        } else {
            // A trigger on SQLite answers to a single event, so three are made and named after
            // theirs. RAISE(ABORT) undoes the failing statement but leaves the transaction open,
            // so undoing the earlier writes is left to the save's own transaction.
            for (const char* event : {"INSERT", "UPDATE", "DELETE"})
                conn.Execute(QStringLiteral("CREATE TRIGGER injected_%1 BEFORE %1 ON %2 BEGIN SELECT "
                                            "RAISE(ABORT, 'injected'); END")
                                 .arg(QLatin1String(event), table));
        }
    }
    // Must run before the test deletes or saves anything in the table again. PostgreSQL drops a
    // trigger by name and table; on SQLite the name alone is enough, which also means that only
    // one table can be broken at a time there.
    void healTable(const QString& table) {
        if (isPg()) {
            conn.Execute(QStringLiteral("DROP TRIGGER injected ON %1").arg(table));
        } else {
            for (const char* event : {"INSERT", "UPDATE", "DELETE"})
                conn.Execute(QStringLiteral("DROP TRIGGER injected_%1").arg(QLatin1String(event)));
        }
    }
};

// Each kind saves, reads back equal and keeps its postings; a change under a new number
// moves every row to it.
TEST_P(TradingDocumentSaveTest, EachKindSavesReadsBackAndMovesWithItsNumber) {
    // The postings stand in the order in which stored() lists them. A sale takes goods out and a
    // purchase brings them in; a return turns round the signs of tax, debt and stock, while an
    // increase keeps those of the document it adds to.
    const struct {
        K kind;
        QStringList postings;
    } cases[] = {
        {K::CashSale,
         {"tax SC-A-1 + 300.00 21.00", "stock - 2", "voucher SC A-1 2", "transfer B1 100.00 15.00",
          "cheque C-A-1 BBL 100.00"}},
        {K::CreditSale, {"tax SD-A-1 + 300.00 21.00", "debt + $AR01  300.00", "stock - 2", "voucher SD A-1 2"}},
        {K::SalesReturn, {"tax SR-A-1 - 300.00 21.00", "debt - $AR03 INV-1 300.00", "stock + 2", "voucher SR A-1 2"}},
        {K::SalesIncrease, {"tax SI-A-1 + 300.00 21.00", "debt + $AR01 INV-1 300.00", "stock - 2", "voucher SI A-1 2"}},
        {K::CashPurchase,
         {"tax PC-A-1 + 300.00 21.00", "stock + 2", "voucher PC A-1 2", "transfer B1 100.00 15.00",
          "cheque C-A-1 BBL 100.00"}},
        {K::CreditPurchase, {"tax PD-A-1 + 300.00 21.00", "debt + $AP04  300.00", "stock + 2", "voucher PD A-1 2"}},
        {K::PurchaseReturn,
         {"tax PR-A-1 - 300.00 21.00", "debt - $AP12 INV-1 300.00", "stock - 2", "voucher PR A-1 2"}},
        {K::PurchaseIncrease,
         {"tax PI-A-1 + 300.00 21.00", "debt + $AP04 INV-1 300.00", "stock + 2", "voucher PI A-1 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(tradingKind(c.kind).table.toStdString());
        const TradingDocument d = sale(c.kind, QStringLiteral("A-1"));
        EXPECT_EQ(save(d).number, QStringLiteral("A-1"));
        const QStringList rows = stored(c.kind, QStringLiteral("A-1"));
        // Stops here when header and lines are not there, as the comparison that follows skips the
        // first three entries and would otherwise report a confusing difference.
        ASSERT_GE(rows.size(), 3);
        EXPECT_EQ(rows.mid(3), c.postings);

        const std::optional<TradingDocument> back = TradingDocumentStore(conn).load(c.kind, QStringLiteral("A-1"));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->docdate, d.docdate);
        EXPECT_EQ(back->taxno, d.taxno);
        EXPECT_EQ(back->personid, d.personid);
        EXPECT_EQ(back->description, d.description);
        EXPECT_EQ(back->grandTotal(), d.grandTotal());
        EXPECT_EQ(back->taxnoRef, d.taxnoRef);
        // The due date is kept for credit documents and notes only. sale() sets one for cash kinds
        // too, and this shows that it does not come back for them.
        EXPECT_EQ(back->duedate, d.row().terms == TradingTerms::Cash ? QDate() : d.duedate);
        EXPECT_EQ(back->payCash, d.payCash);
        EXPECT_EQ(back->transferBookId, d.transferBookId);
        EXPECT_EQ(back->transferFee, d.transferFee);
        EXPECT_EQ(back->feeBySeller, d.feeBySeller);
        EXPECT_EQ(back->cheques.size(), d.cheques.size());
        // An assertion that ends the test, because the loop below reads both lines by index.
        ASSERT_EQ(back->lines.size(), 2);
        // Compares each column through its text, so the types the engines hand back do not matter.
        // The trace prints line and column, for example "1/4", to show which cell differs.
        for (int i = 0; i < 2; ++i)
            for (int col = 0; col < salesline::ColumnCount; ++col)
                EXPECT_EQ(back->lines[i].values[col].toString(), d.lines[i].values[col].toString()) << i << "/" << col;

        // Changed and renumbered: nothing stays under the old number.
        TradingDocument changed = *back;
        // Built from the document as read back, so it carries the stored version. Number,
        // description, line count and cheque number all change together, and each writer has
        // something it must replace.
        changed.docno = QStringLiteral("A-2");
        changed.description = QStringLiteral("changed");
        changed.lines.removeLast();
        // Cash documents only. A cheque with a new number shows that the rows are rewritten for
        // A-2, and that C-A-1 does not stay behind under the old source.
        if (!changed.cheques.isEmpty())
            changed.cheques.first().setText(cashpayment::chequeColumns(c.kind).chqno, QStringLiteral("C-A-2"));
        save(changed, QStringLiteral("A-1"));
        // The rows still found under A-1 are printed with the failure, so the writer that left
        // them can be seen at once.
        EXPECT_TRUE(stored(c.kind, QStringLiteral("A-1")).isEmpty())
            << stored(c.kind, QStringLiteral("A-1")).join(';').toStdString();
        const QStringList moved = stored(c.kind, QStringLiteral("A-2"));
        ASSERT_GE(moved.size(), 2);
        // The tax number stays that of A-1, for instance "A-2|SC-A-1|changed|1": renumbering a
        // document does not touch its tax invoice number.
        EXPECT_EQ(moved[0], QStringLiteral("A-2|%1|changed|1").arg(d.taxno));
        // One line was removed, so the movement must have one line now. A leftover of the earlier
        // save would show as 2 or as a second stock entry.
        EXPECT_EQ(moved.filter(QStringLiteral("stock ")),
                  QStringList{QStringLiteral("stock %1 1").arg(tradingKind(c.kind).stockSign)});
    }
}

// The staged voucher carries the document's own description, whatever the ledger tab's
// box held, and follows it when the document is changed.
TEST_P(TradingDocumentSaveTest, TheStagedVoucherSaysWhatTheDocumentSays) {
    for (K kind : kAll) {
        const TradingKindRow& k = tradingKind(kind);
        SCOPED_TRACE(k.table.toStdString());
        const PostingSource source{k.isSale() ? postings::module::Sales : postings::module::Purchase, k.stockType,
                                   QStringLiteral("D-1"), QString()};
        TradingDocument d = sale(kind, QStringLiteral("D-1"));
        // Differs from the text "sale" that voucher() types, so the comparison can tell which of
        // the two descriptions was staged.
        d.description = u8("ขายเชื่อ ลูกค้า");
        save(d);  // the typed voucher says "sale"
        QVector<postings::StagedVoucher> staged = postings::StagedVoucherWriter(conn).find(source);
        ASSERT_EQ(staged.size(), 1);
        EXPECT_EQ(staged[0].description, u8("ขายเชื่อ ลูกค้า"));
        // The second save is a change of a stored document, so the value takes the version of the
        // first save before its description is altered.
        d = asShown(d, QStringLiteral("D-1"));
        // Typed with blanks on both sides. The staged text is expected without them, which shows
        // that the description is trimmed on its way to the voucher.
        d.description = u8("  แก้ไข  ");
        save(d, QStringLiteral("D-1"));
        staged = postings::StagedVoucherWriter(conn).find(source);
        ASSERT_EQ(staged.size(), 1);
        EXPECT_EQ(staged[0].description, u8("แก้ไข"));
        remove(kind, QStringLiteral("D-1"));
    }
}

// The period message gives the date as the date box shows it, in the era of the settings;
// a note without its invoice's date or value is refused.
TEST_P(TradingDocumentSaveTest, ThePeriodMessageAndTheNotesReference) {
    TradingDocument d = sale(K::CreditSale, QStringLiteral("P-1"));
    d.docdate = QDate(2025, 1, 2);
    // The Thai year is 543 ahead, so 2025 shows as 2568. The setting is shared by the whole
    // program; it is put back right after the check and before the assertion, which could leave
    // the test with the era still changed.
    gobjKeelwork().setYearLang(kLangThai);
    const std::optional<DocumentFault> f = checkTradingDocument(conn, d, TradingCheckContext());
    gobjKeelwork().setYearLang(0);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message, u8("วันที่เอกสาร  [02/01/2568] \r\nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ..."));

    for (K kind : {K::SalesReturn, K::SalesIncrease, K::PurchaseReturn, K::PurchaseIncrease}) {
        // Three ways of leaving the reference out: a null date, the program's own empty date, and
        // a value of zero. The check has to treat the two kinds of empty date alike.
        for (const auto& mend : std::initializer_list<std::function<void(TradingDocument&)>>{
                 [](TradingDocument& n) { n.taxdateRef = QDate(); },
                 [](TradingDocument& n) { n.taxdateRef = cKeelwork::EmptyDate(); },
                 [](TradingDocument& n) { n.taxvalueRef = Decimal(); }}) {
            TradingDocument note = sale(kind, QStringLiteral("N-1"));
            // The untouched note passes first, so the refusal that follows can only come from the
            // one value taken away.
            EXPECT_FALSE(checkTradingDocument(conn, note, TradingCheckContext()));
            mend(note);
            const std::optional<DocumentFault> refused = checkTradingDocument(conn, note, TradingCheckContext());
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->message, kNoTaxInvoiceReference);
            reportRefusals = false;
            // Reporting is off for this statement alone, so a refusal elsewhere in the loop is
            // still reported with its text.
            EXPECT_THROW(save(note), DocumentFault);
            reportRefusals = true;
            EXPECT_TRUE(stored(kind, QStringLiteral("N-1")).isEmpty());
        }
    }
}

// A service document and a note marked as not affecting stock keep no movement; a credit
// sale of services no tax row; a document that does not post no voucher.
TEST_P(TradingDocumentSaveTest, WhatADocumentDoesNotCallForIsNotKept) {
    // The expected lists hold what remains. The credit sale of services has lost its tax and stock
    // entries, while the note has kept its tax and debt and lost its stock and voucher.
    const struct {
        K credit, note;
        QStringList creditRows, noteRows;
    } cases[] = {
        {K::CreditSale,
         K::SalesReturn,
         {"debt + $AR01  300.00", "voucher SD B-1 2"},
         {"tax SR-B-1 - 300.00 21.00", "debt - $AR03 INV-1 300.00"}},
        {K::CreditPurchase,
         K::PurchaseReturn,
         {"debt + $AP04  300.00", "voucher PD B-1 2"},
         {"tax PR-B-1 - 300.00 21.00", "debt - $AP12 INV-1 300.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(tradingKind(c.credit).table.toStdString());
        TradingDocument services = sale(c.credit, QStringLiteral("B-1"));
        services.productType = 1;
        save(services);
        TradingDocument noStock = sale(c.note, QStringLiteral("B-1"));
        noStock.affectsStock = false;
        noStock.ledger.post = false;
        // The empty voucher has to be passed explicitly. Left out, save() would type the balanced
        // 321 on the ledger page, and the document would no longer be one without a voucher.
        save(noStock, QString(), std::optional<postings::StagedVoucher>());
        EXPECT_EQ(stored(c.credit, QStringLiteral("B-1")).mid(3), c.creditRows);
        EXPECT_EQ(stored(c.note, QStringLiteral("B-1")).mid(3), c.noteRows);
        // The choice is kept on the header too, so a note opened again still says that it does not
        // move stock.
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT effactstock FROM %1").arg(tradingKind(c.note).table)),
                  QStringList{"N"});
    }
}

// Eight kinds, sales and purchase, under one number: saving one again and deleting another
// leaves the rows of the others as they were; a return and an increase of one side keep a
// debt row each.
TEST_P(TradingDocumentSaveTest, OtherKindsWithTheSameNumberKeepTheirPostings) {
    // The document number is the same for all eight while their tax numbers and books differ by
    // kind. The rows of the shared tables can then be told apart only by their source.
    for (K kind : kAll) save(sale(kind, QStringLiteral("X-1")));
    std::map<K, QStringList> before;
    for (K kind : kAll) before[kind] = stored(kind, QStringLiteral("X-1"));
    // A cash document has a header, two lines, tax, stock, voucher, transfer and cheque, which is
    // 8 entries. The other six kinds have a debt in place of transfer and cheque, which is 7. The
    // counts make sure that the comparisons below have something to compare.
    for (K cash : {K::CashSale, K::CashPurchase}) EXPECT_EQ(before[cash].size(), 8);
    for (K kind :
         {K::CreditSale, K::SalesReturn, K::SalesIncrease, K::CreditPurchase, K::PurchaseReturn, K::PurchaseIncrease})
        EXPECT_EQ(before[kind].size(), 7) << tradingKind(kind).table.toStdString();

    const struct {
        K changed, removed;
        QStringList rows;
    } sides[] = {
        {K::SalesReturn,
         K::SalesIncrease,
         {"tax SR-X-1b - 300.00 21.00", "debt - $AR03 INV-1 300.00", "voucher SR X-1 2"}},
        {K::PurchaseReturn,
         K::PurchaseIncrease,
         {"tax PR-X-1b - 300.00 21.00", "debt - $AP12 INV-1 300.00", "voucher PR X-1 2"}},
    };
    for (const auto& side : sides) {
        TradingDocument ret = sale(side.changed, QStringLiteral("X-1"));
        // The return loses its stock movement and gets another tax number. A tax row that was
        // merely left alone would still show the old number, so the new one proves that the row
        // was replaced.
        ret.affectsStock = false;
        ret.taxno = tradingKind(side.changed).stockType + QStringLiteral("-X-1b");
        save(asShown(ret, QStringLiteral("X-1")), QStringLiteral("X-1"));
        remove(side.removed, QStringLiteral("X-1"));
        // Nothing may remain of the deleted increase, so its expected list is emptied before the
        // eight kinds are compared.
        before[side.removed].clear();
        for (K kind : kAll) {
            SCOPED_TRACE(tradingKind(kind).table.toStdString());
            if (kind == side.changed)
                EXPECT_EQ(stored(kind, QStringLiteral("X-1")).mid(3), side.rows);
            else
                EXPECT_EQ(stored(kind, QStringLiteral("X-1")), before[kind]);
        }
        // The changed rows become the expected ones for the next round, where the purchase side is
        // handled and the sales return has to stay as it is now.
        before[side.changed] = stored(side.changed, QStringLiteral("X-1"));
    }

    // The delete of the others removes their rows and only theirs.
    for (K kind : {K::CashSale, K::CreditSale, K::CashPurchase, K::CreditPurchase}) remove(kind, QStringLiteral("X-1"));
    // The two returns are left, each with a header, two lines, tax, debt and voucher: 6 entries
    // each, since their stock movement was dropped above.
    EXPECT_EQ(everything(QStringLiteral("X-1")).size(), 12);
    for (K kind : {K::SalesReturn, K::PurchaseReturn}) remove(kind, QStringLiteral("X-1"));
    EXPECT_TRUE(everything(QStringLiteral("X-1")).isEmpty());
    // Adds up whole tables. stored() finds only rows under the sources it asks for, so a row
    // orphaned under a wrong source would escape it but not this sum.
    int left = 0;
    for (const char* table :
         {"tb_vat_doctax", "tb_ar_adjustar", "tb_ar_createar", "tb_ap_adjustap", "tb_ap_createap",
          "tb_ic_warehouse_sub", "tb_gl_transsub2plm", "tb_chq_chequetrans", "tb_Sys_TransferMoney"})
        left += count(QLatin1String(table));
    EXPECT_EQ(left, 0);
}

// A new document's postings replace the rows its source already holds (left by a document
// removed without them), each writer's alone: none is doubled, none makes the save fail.
TEST_P(TradingDocumentSaveTest, ANewDocumentReplacesThePostingsLeftUnderItsNumber) {
    // "debt" is not a table but a mark that where() replaces with the debt table of the kind in
    // hand, as that differs between a credit sale and a purchase return.
    const QStringList postingTables{QStringLiteral("tb_vat_doctax"),       QStringLiteral("tb_gl_trans2plm"),
                                    QStringLiteral("tb_gl_transsub2plm"),  QStringLiteral("tb_ic_warehouse"),
                                    QStringLiteral("tb_ic_warehouse_sub"), QStringLiteral("debt")};
    const QString number = QStringLiteral("S-1");
    for (const K kind : {K::CreditSale, K::PurchaseReturn}) {
        const TradingKindRow& k = tradingKind(kind);
        auto where = [&](const QString& table) {
            const QString t = table == QLatin1String("debt") ? k.debtTable : table;
            // The tax and ledger tables name the document they belong to in docno_ref, the stock
            // and debt tables in docno. A wrong column here would make the deletes below miss
            // their rows.
            const bool byRef = t == QLatin1String("tb_vat_doctax") || t.startsWith(QLatin1String("tb_gl_"));
            return QStringLiteral("%1 WHERE %2 = ?")
                .arg(t, byRef ? QStringLiteral("docno_ref") : QStringLiteral("docno"));
        };
        // Adds a plain count of each table to what stored() shows. A finder that returns a single
        // row would hide a doubled one, and the count does not.
        auto rowsUnder = [&] {
            QStringList out = stored(kind, number);
            for (const QString& t : postingTables)
                out << QStringLiteral("%1 %2").arg(t).arg(
                    conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + where(t), {number}).toLongLong());
            return out;
        };
        // The stray rows are an earlier document's of another tax invoice.
        TradingDocument d = sale(kind, number);
        // The expected rows are those of a save on an empty number with the tax invoice ending in
        // b. The strays come from a document without the b, so a stray that survives differs in
        // content as well as in count.
        d.taxno += QLatin1Char('b');
        save(d);
        const QStringList expected = rowsUnder();
        remove(kind, number);
        // One entry for each group of rows left behind. The voucher's header and lines stay
        // together, while the stock header and its lines are tried one without the other.
        const QStringList strays[] = {{QStringLiteral("tb_vat_doctax")},
                                      {QStringLiteral("tb_gl_trans2plm"), QStringLiteral("tb_gl_transsub2plm")},
                                      {QStringLiteral("tb_ic_warehouse")},
                                      {QStringLiteral("tb_ic_warehouse_sub")},
                                      {QStringLiteral("debt")}};
        for (const QStringList& stray : strays) {
            SCOPED_TRACE(stray.join(QLatin1Char(' ')).toStdString() + " of " + k.table.toStdString());
            save(sale(kind, number));
            // Deletes header, lines and each posting except the stray group, which imitates a
            // document removed without its postings. The store then sees no document under the
            // number and treats the next save as a new one.
            for (const QString& t : QStringList{k.table, k.lineTable()} + postingTables)
                if (!stray.contains(t)) conn.Execute(QStringLiteral("DELETE FROM ") + where(t), {number});
            save(d);
            EXPECT_EQ(rowsUnder(), expected);
            remove(kind, number);
        }
    }
}

// A failure in any step rolls the whole save back: a stored document keeps what it had,
// a new one leaves nothing and its number is not taken. The sales and the purchases are
// two tests, so that the test run takes them side by side.
void TradingDocumentSaveTest::failureInEachWriterRollsBack(std::initializer_list<BrokenWriter> cases) {
    for (const BrokenWriter& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QLatin1String(c.table);
        // Switches on the running numbers of the kind's series. Without that a save would not move
        // the proposal on, and the test could not tell a taken number from a free one.
        conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 1 WHERE id = ?"),
                     {seriesId(*tradingKind(c.kind).series)});
        const QString one = proposal(c.kind);
        const TradingDocument first = sale(c.kind, one);
        // The number is passed as the proposed one and not as typed, so the save takes it from the
        // series and the next proposal differs.
        save(first, QString(), std::nullopt, one);
        const QString two = proposal(c.kind);
        ASSERT_NE(two, one);
        const QStringList before = everything(one);
        // Prepared before the table is broken, with the version of the stored row, so that the
        // injected failure is the only reason for this save to fail.
        TradingDocument changed = asShown(first, one);
        changed.description = QStringLiteral("changed");
        TradingDocument next = sale(c.kind, two);

        breakTable(table);
        // A change and a new document fail for different parts: the first has rows to put back,
        // the second has rows to remove and a number to give up.
        EXPECT_THROW(save(changed, one), std::exception);
        EXPECT_THROW(save(next, QString(), std::nullopt, two), std::exception);
        EXPECT_EQ(conn.TransactionLevel(), 0);
        // Reading works with the trigger in place, but the delete at the end of the round writes
        // to the same table and would fail.
        healTable(table);

        EXPECT_EQ(everything(one), before);
        EXPECT_TRUE(everything(two).isEmpty());
        // The number was reserved in the transaction that was rolled back, so the series offers it
        // again and no gap is left.
        EXPECT_EQ(proposal(c.kind), two);
        // Frees the tables for the next case, which may use the same kind.
        remove(c.kind, one);
    }
}

// Each table is paired with a kind that writes it: transfer and cheque rows come only with cash
// documents, created debts with credit ones and adjustments with notes. Header and lines are tried
// for the credit sale.
TEST_P(TradingDocumentSaveTest, AFailureInAnyWriterRollsBackTheWholeSalesDocument) {
    failureInEachWriterRollsBack({
        {K::CreditSale, "tb_sal_saledebit"},
        {K::CreditSale, "tb_sal_saledebit_sub"},
        {K::CashSale, "tb_Sys_TransferMoney"},
        {K::CashSale, "tb_chq_chequetrans"},
        {K::SalesReturn, "tb_vat_doctax"},
        {K::CreditSale, "tb_ar_createar"},
        {K::SalesIncrease, "tb_ar_adjustar"},
        {K::SalesReturn, "tb_ic_warehouse_sub"},
        {K::CashSale, "tb_gl_transsub2plm"},
    });
}

// Several tables are shared with the sales, such as the tax, stock, cheque and voucher tables.
// They are tried again because the rows come from a purchase here and the header and debt tables
// differ.
TEST_P(TradingDocumentSaveTest, AFailureInAnyWriterRollsBackTheWholePurchaseDocument) {
    failureInEachWriterRollsBack({
        {K::CreditPurchase, "tb_pur_purchase_debit"},
        {K::CashPurchase, "tb_pur_purchase_cash_sub"},
        {K::CashPurchase, "tb_Sys_TransferMoney"},
        {K::CashPurchase, "tb_chq_chequetrans"},
        {K::PurchaseReturn, "tb_vat_doctax"},
        {K::CreditPurchase, "tb_ap_createap"},
        {K::PurchaseIncrease, "tb_ap_adjustap"},
        {K::PurchaseReturn, "tb_ic_warehouse_sub"},
        {K::CreditPurchase, "tb_gl_transsub2plm"},
    });
}

// What freezes a stored document, each also when another workstation acted after the
// document was read: the save and the delete are refused and nothing changes.
TEST_P(TradingDocumentSaveTest, AFrozenDocumentIsNeitherChangedNorDeleted) {
    // The document is F-1 in each case, so its cheque is C-F-1, and the rows inserted by the acts
    // refer to it by these names. A renamed document would no longer be met by them and would not
    // be frozen.
    reportRefusals = false;
    const struct {
        const char* name;
        K kind;
        const char* act;  // run by another connection after the document is read
        const char* edit;
        const char* del;
    } cases[] = {
        {"cheque deposited", K::CashSale, "UPDATE tb_chq_chequetrans SET depositchq = 'Y'",
         "ได้มีการนำฝากเช็คแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..", "ได้มีการนำฝากเช็คแล้ว ไม่อนุญาติให้ทำการลบข้อมูล .."},
        {"cheque cleared", K::CashSale,
         "INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, rowitem) VALUES ('R1', 'P', 'C-F-1', "
         "'BBL', 1)",
         "ได้มีการปรับปรุงสถานะเช็คแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..", "ได้มีการปรับปรุงสถานะเช็คแล้ว ไม่อนุญาติให้ทำการลบข้อมูล .."},
        {"voucher posted", K::CreditSale,
         "INSERT INTO tb_gl_trans (apprecord, bookid, docno, postgl) VALUES ('SAL', 'SD', 'F-1', 1)",
         "เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..", "เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการลบข้อมูล .."},
        {"drawn into a billing note", K::SalesReturn,
         "INSERT INTO tb_ar_bill_sub (docno, docno_ref, rowitem) VALUES ('BL1', 'F-1', 1)",
         "เลขที่เอกสาร  F-1\r\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ",
         "เลขที่เอกสาร  F-1\r\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. "},
        {"period locked", K::SalesIncrease, "UPDATE tb_gl_periodsub SET gllock = 1",
         "ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน..",
         "ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน.."},
        {"issued cheque cleared", K::CashPurchase,
         "INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, rowitem) VALUES ('R2', 'P', 'C-F-1', "
         "'BBL', 1)",
         "ได้มีการปรับปรุงสถานะเช็คแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..", "ได้มีการปรับปรุงสถานะเช็คแล้ว ไม่อนุญาติให้ทำการลบข้อมูล .."},
        {"purchase voucher posted", K::PurchaseReturn,
         "INSERT INTO tb_gl_trans (apprecord, bookid, docno, postgl) VALUES ('PUR', 'PR', 'F-1', 1)",
         "เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..", "เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการลบข้อมูล .."},
        {"drawn into a supplier bill", K::CreditPurchase,
         "INSERT INTO tb_ap_bill_sub (docno, docno_ref, rowitem) VALUES ('BL2', 'F-1', 1)",
         "เลขที่เอกสาร  F-1\r\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ",
         "เลขที่เอกสาร  F-1\r\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. "},
        {"settled by a supplier payment", K::PurchaseIncrease,
         "INSERT INTO tb_ap_payment_sub (docno, docno_ref, rowitem) VALUES ('PY1', 'F-1', 1)",
         "เลขที่เอกสาร  F-1\r\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ",
         "เลขที่เอกสาร  F-1\r\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        save(sale(c.kind, QStringLiteral("F-1")));
        // Read before the other workstation acts, so the value holds the version and the state
        // from before the freeze, as an open window would.
        std::optional<TradingDocument> shown = TradingDocumentStore(conn).load(c.kind, QStringLiteral("F-1"));
        ASSERT_TRUE(shown);
        shown->description = QStringLiteral("changed");
        {
            // The inner block closes the second connection before the test goes on. Its statement
            // is then finished and holds no lock that the save would wait for.
            Connection other;
            ASSERT_TRUE(other.Open(connectionText()));
            other.Execute(QString::fromUtf8(c.act));
        }
        // Taken after the act, so that only the refused save and delete are measured by the
        // comparison.
        const QStringList before = stored(c.kind, QStringLiteral("F-1"));
        // The change is tried first. It has to leave the document in place, otherwise the delete
        // that follows would have nothing to be refused on.
        for (const bool deleting : {false, true}) {
            try {
                if (deleting)
                    remove(c.kind, QStringLiteral("F-1"));
                else
                    save(*shown, QStringLiteral("F-1"));
                ADD_FAILURE() << (deleting ? "deleted" : "saved");
            } catch (const DocumentFault& r) {
                EXPECT_EQ(r.message, u8(deleting ? c.del : c.edit));
            }
            // A refusal ends the transaction as well. One left open would carry over into the next
            // attempt on the same connection.
            EXPECT_EQ(conn.TransactionLevel(), 0);
            EXPECT_EQ(stored(c.kind, QStringLiteral("F-1")), before);
        }
        // Undoes all the acts without asking which case it was. That the delete then succeeds
        // shows that nothing but the freeze had stood in its way.
        for (const char* heal :
             {"UPDATE tb_chq_chequetrans SET depositchq = 'N'", "DELETE FROM tb_chq_chequeresult_sub",
              "DELETE FROM tb_gl_trans", "DELETE FROM tb_ar_bill_sub", "DELETE FROM tb_ap_bill_sub",
              "DELETE FROM tb_ap_payment_sub", "UPDATE tb_gl_periodsub SET gllock = 0"})
            conn.Execute(QLatin1String(heal));
        remove(c.kind, QStringLiteral("F-1"));
        EXPECT_TRUE(stored(c.kind, QStringLiteral("F-1")).isEmpty());
    }
}

// A settlement line is a use of the debt it names by identity: lines on another debt of the
// number (another module or kind, or another person's) neither refuse a new credit document
// nor its change or delete; a line on its own debt does.
TEST_P(TradingDocumentSaveTest, ADocumentIsDrawnIntoUseByItsDebtsIdentity) {
    reportRefusals = false;
    for (const K kind : {K::CreditSale, K::SalesReturn, K::CreditPurchase, K::PurchaseIncrease}) {
        const TradingKindRow& k = tradingKind(kind);
        SCOPED_TRACE(k.table.toStdString());
        const QString settled = k.isSale() ? QStringLiteral("tb_ar_receipt") : QStringLiteral("tb_ap_payment");
        const QString module = k.isSale() ? postings::module::Sales : postings::module::Purchase;
        // A debt's identity differs with the way it arose. A credit document is class B with an
        // empty kind, a note is class C with its stock type as the kind; the module says whether
        // it is a sale or a purchase.
        const bool creation = k.terms == TradingTerms::Credit;
        const QString cls = creation ? QStringLiteral("B") : QStringLiteral("C");
        const QString kindRef = creation ? u8("") : k.stockType;
        // R8 belongs to the same person as the document and R9 to somebody else. The person stands
        // on the settlement's header, so the lines alone do not show whose debt they name.
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, personid) VALUES ('R8', 'P01')").arg(settled));
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, personid) VALUES ('R9', 'P09')").arg(settled));
        const QString line = QStringLiteral(
                                 "INSERT INTO %1_sub (docno, rowitem, docno_ref, doctype_ref, apprecord_ref, kind_ref) "
                                 "VALUES (?, ?, 'F-2', ?, ?, ?)")
                                 .arg(settled);
        // The same number and a class of B, but with AR or AP in place of the document's module,
        // so it is a debt from elsewhere.
        conn.Execute(line, {QStringLiteral("R8"), 1, QStringLiteral("B"), k.isSale() ? u8("AR") : u8("AP"), u8("")});
        // The module is right but the class is the other one: an adjustment for a credit document
        // and a created debt for a note.
        conn.Execute(line,
                     {QStringLiteral("R8"), 2, creation ? u8("C") : u8("B"), module, creation ? k.stockType : u8("")});
        // The full identity of this document's debt, on the settlement of another person. Only the
        // person tells it apart, so a check that looked at the line alone would refuse here.
        conn.Execute(line, {QStringLiteral("R9"), 1, cls, module, kindRef});  // another person's

        save(sale(kind, QStringLiteral("F-2")));
        TradingDocument changed = asShown(sale(kind, QStringLiteral("F-2")), QStringLiteral("F-2"));
        changed.description = QStringLiteral("changed");
        save(changed, QStringLiteral("F-2"));
        // Section 2 of the header entry is the description, so this shows that the change was
        // really stored and not merely accepted.
        EXPECT_EQ(stored(kind, QStringLiteral("F-2")).value(0).section(QLatin1Char('|'), 2, 2), u8("changed"));
        remove(kind, QStringLiteral("F-2"));
        EXPECT_TRUE(stored(kind, QStringLiteral("F-2")).isEmpty());

        // Its own debt settled: the new document, its change and its delete are refused.
        save(sale(kind, QStringLiteral("F-2")));
        // The document was deleted and saved anew, so the value gets the version of the new row
        // before it is used again.
        changed = asShown(changed, QStringLiteral("F-2"));
        // Differs from the R9 line in nothing but the settlement it hangs on, which is now the
        // person's own.
        conn.Execute(line, {QStringLiteral("R8"), 3, cls, module, kindRef});
        const QString drawn = u8("เลขที่เอกสาร  F-2\r\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
        for (const bool deleting : {false, true}) {
            try {
                if (deleting)
                    remove(kind, QStringLiteral("F-2"));
                else
                    save(changed, QStringLiteral("F-2"));
                ADD_FAILURE() << (deleting ? "deleted" : "saved");
            } catch (const DocumentFault& r) {
                EXPECT_EQ(r.message, drawn);
            }
        }
        // The lines go before their headers, and with them the use of the debt. The delete below
        // can then pass, and the next kind can insert R8 and R9 again.
        conn.Execute(QStringLiteral("DELETE FROM %1_sub").arg(settled));
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(settled));
        remove(kind, QStringLiteral("F-2"));
    }
}

// A credit sale or purchase deleted or lowered while another workstation settles it, in
// either order: the one that comes second is refused, so no settlement line names a debt
// that is gone and no debt is paid beyond its amount.
TEST_P(TradingDocumentSaveTest, ADocumentAndItsSettlementAtOnceLeaveNoLineWithoutItsDebt) {
    reportRefusals = false;
    const QString drawn = u8("เลขที่เอกสาร  F-1\r\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    const struct {
        const char* name;
        K kind;
        bool deleting;
        bool settledFirst;  // the settlement holds its transaction open, else the document does
        // A null pointer stands for the common message that the document is already drawn into
        // use. The cases with a text of their own are those in which the settlement comes second.
        const char* refused;
    } cases[] = {
        {"sale deleted while settled", K::CreditSale, true, true, nullptr},
        {"sale lowered while settled", K::CreditSale, false, true, nullptr},
        {"purchase deleted while settled", K::CreditPurchase, true, true, nullptr},
        {"purchase lowered while settled", K::CreditPurchase, false, true, nullptr},
        {"settled while the sale is deleted", K::CreditSale, true, false,
         "ไม่พบเอกสารค้างชำระ [F-1] ของลูกหนี้รายนี้ โปรดตรวจสอบอีกครั้ง .."},
        {"settled while the purchase is lowered", K::CreditPurchase, false, false,
         "รายการเอกสาร ลำดับที่ 1 ยอดชำระ เกินยอดค้างชำระ 214.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TradingKindRow& k = tradingKind(c.kind);
        const Side side = k.side;
        save(sale(c.kind, QStringLiteral("F-1")));
        // The whole 321 paid, as read while it was open.
        Settlement receipt;
        receipt.side = side;
        receipt.productType = 1;
        receipt.docno = QStringLiteral("R-1");
        receipt.docdate = QDate(2024, 3, 20);
        receipt.taxno = QStringLiteral("TX-R-1");
        receipt.personid = QStringLiteral("P01");
        receipt.emprec = QStringLiteral("E2");
        for (const OpenDebt& d : OpenDebts(conn, side).list({QStringLiteral("P01"), {}, {}, {}}))
            if (d.key.docno.trimmed() == QLatin1String("F-1")) receipt.lines << Settlement::lineOf(d);
        ASSERT_EQ(receipt.lines.size(), 1);
        receipt.payCash = Decimal(321);
        // Keeps the line of 200 only: with VAT of 14 the total is 214. That is the amount of the
        // voucher used below, and the open amount the refusal names when a payment of 321 meets
        // the lowered purchase.
        TradingDocument lowered = *TradingDocumentStore(conn).load(c.kind, QStringLiteral("F-1"));
        lowered.lines.removeLast();
        lowered.afterDiscount = lowered.basevat = Decimal(200);
        lowered.amountvat = Decimal(14);
        const QStringList before = stored(c.kind, QStringLiteral("F-1"));

        // Calls the store directly on the connection it is handed, because whileHeldOpen()
        // supplies the transaction. The fixture's save() would open its own on the fixture's
        // connection.
        const std::function<void(Connection&)> settle = [&](Connection& on) {
            SettlementStore(on, side).save(receipt, {});
        };
        // Deletes or saves with the version read before the other side began, so the refusal has
        // to come from the waiting and the look at the current rows.
        const std::function<void(Connection&)> change = [&](Connection& on) {
            if (c.deleting)
                TradingDocumentStore(on).remove(c.kind, {QStringLiteral("F-1")}, lowered.version);
            else
                TradingDocumentStore(on).save(typedIn(lowered, voucher(c.kind, "214")), {QStringLiteral("F-1")}, {});
        };
        // The first argument runs to its end and stays uncommitted while the second arrives, so
        // swapping the two tries both orders with the same pieces of work.
        const QString refusal = c.settledFirst ? whileHeldOpen(settle, change) : whileHeldOpen(change, settle);
        EXPECT_EQ(refusal, c.refused ? u8(c.refused) : drawn);

        const bool settled = SettlementStore(conn, side).load(QStringLiteral("R-1")).has_value();
        // The receipt exists exactly when it came first. A receipt beside a deleted or lowered
        // document would be the line without its debt that must not occur.
        EXPECT_EQ(settled, c.settledFirst);
        // The document has to be as it was. The receipt is then removed in a transaction of its
        // own, since the document below cannot be deleted while a settlement names it.
        if (c.settledFirst) {
            EXPECT_EQ(stored(c.kind, QStringLiteral("F-1")), before);
            Transaction tx(conn);
            SettlementStore(conn, side)
                .remove(QStringLiteral("R-1"), SettlementStore(conn, side).load(QStringLiteral("R-1"))->version);
            tx.commit();
        }
        // In one case the document itself was deleted, so it is looked up before it is removed.
        if (TradingDocumentStore(conn).load(c.kind, QStringLiteral("F-1"))) remove(c.kind, QStringLiteral("F-1"));
    }
}

// A credit document saved again (unchanged) at one workstation while two others each pay
// 60% of it: once it commits, at most one payment is stored and the other is refused, in
// either order the two began; a debt row another program deleted and inserted again
// meanwhile is refused as changed by another workstation.
TEST_P(TradingDocumentSaveTest, TwoSettlementsWaitingOnADocumentsSaveNeverPayPastIt) {
    reportRefusals = false;
    // Without its last part, the amount still open, which is why the comparison below looks at the
    // beginning of the message only.
    const QString overpaid = u8("รายการเอกสาร ลำดับที่ 1 ยอดชำระ เกินยอดค้างชำระ ");
    const QString changed = changedByAnother(QStringLiteral("F-1")).message;
    const struct {
        K kind;
        bool rewritten;  // the row deleted and inserted again, not saved through the store
    } cases[] = {{K::CreditSale, false},     {K::CreditPurchase, false}, {K::SalesReturn, false},
                 {K::PurchaseReturn, false}, {K::CreditSale, true},      {K::SalesReturn, true}};
    for (const auto& c : cases)
        for (const bool secondFirst : {false, true}) {
            const TradingKindRow& k = tradingKind(c.kind);
            SCOPED_TRACE(k.table.toStdString() + (c.rewritten ? " rewritten" : "") +
                         (secondFirst ? " R-2 first" : " R-1 first"));
            const Side side = k.side;
            save(sale(c.kind, QStringLiteral("F-1")));
            const TradingDocument shown = *TradingDocumentStore(conn).load(c.kind, QStringLiteral("F-1"));
            // Both receipts are made out before the document is saved again, and each sees the
            // full debt. With 321 open each pays 192.60; after the first 128.40 is left, which is
            // less than the second wants.
            QVector<Settlement> receipts;
            for (const char* number : {"R-1", "R-2"}) {
                Settlement r;
                r.side = side;
                r.productType = 1;
                r.docno = QLatin1String(number);
                r.docdate = QDate(2024, 3, 20);
                r.taxno = QStringLiteral("TX-") + r.docno;
                r.personid = QStringLiteral("P01");
                r.emprec = QStringLiteral("E2");
                // The list may hold other debts of the person, so the line is picked by number.
                // The number is trimmed in case it comes back padded.
                for (const OpenDebt& d : OpenDebts(conn, side).list({QStringLiteral("P01"), {}, {}, {}}))
                    if (d.key.docno.trimmed() == QLatin1String("F-1")) {
                        DocumentLine l = Settlement::lineOf(d);
                        // Payment on the line and cash on the receipt are set to the same figure,
                        // so the receipt is sound in itself and can be refused only for the debt.
                        r.payCash = d.open * Decimal(6) / Decimal(10);
                        l.setAmount(settleline::Payment, r.payCash);
                        r.lines << l;
                    }
                ASSERT_EQ(r.lines.size(), 1);
                receipts << r;
            }
            // The first in the list starts first and waits first. Both orders are tried, as the
            // outcome may not depend on which receipt is at the head of the queue.
            if (secondFirst) std::swap(receipts[0], receipts[1]);
            const QString table = side == Side::Sales
                                      ? (k.terms == TradingTerms::Credit ? u8("tb_ar_createar") : u8("tb_ar_adjustar"))
                                      : (k.terms == TradingTerms::Credit ? u8("tb_ap_createap") : u8("tb_ap_adjustap"));
            // Either the document is saved through the store, or its debt row is replaced by an
            // identical one. The second stands for a program that does not keep the row in place.
            const std::function<void(Connection&)> change = [&](Connection& on) {
                if (!c.rewritten) {
                    TradingDocumentStore(on).save(typedIn(shown, voucher(c.kind)), {QStringLiteral("F-1")}, {});
                    return;
                }
                // The copy is dropped in the same transaction, so the name is free for the next
                // round on this connection. The rows put back equal the old ones, and only their
                // being new rows can be noticed.
                on.Execute(QStringLiteral("CREATE TEMPORARY TABLE kept_row AS SELECT * FROM %1 WHERE docno = 'F-1'")
                               .arg(table));
                on.Execute(QStringLiteral("DELETE FROM %1 WHERE docno = 'F-1'").arg(table));
                on.Execute(QStringLiteral("INSERT INTO %1 SELECT * FROM kept_row").arg(table));
                on.Execute(QStringLiteral("DROP TABLE kept_row"));
            };
            QVector<std::function<void(Connection&)>> settle;
            for (const Settlement& r : receipts)
                settle << [r, side](Connection& on) { SettlementStore(on, side).save(r, {}); };
            const QStringList refusals = whileHeldOpen(change, settle);

            int stored = 0;
            // Receipts and refusals share their index, also after the swap, since the pieces of
            // work were made from the swapped list.
            for (int i = 0; i < 2; ++i) {
                const bool saved = SettlementStore(conn, side).load(receipts[i].docno).has_value();
                stored += saved ? 1 : 0;
                if (saved) {
                    EXPECT_EQ(refusals[i], QString());
                    // The stored receipt is deleted so that the document is free again for the
                    // delete at the end of the round.
                    Transaction tx(conn);
                    SettlementStore(conn, side)
                        .remove(receipts[i].docno, SettlementStore(conn, side).load(receipts[i].docno)->version);
                    tx.commit();
                } else if (!isPg() || !c.rewritten) {
                    EXPECT_TRUE(refusals[i].startsWith(overpaid)) << refusals[i].toStdString();
                } else {
                    // On PostgreSQL a statement waiting for a row that is then deleted does not go
                    // on to the row inserted in its place. It finds its row gone, and the
                    // settlement is refused as changed by another workstation.
                    EXPECT_EQ(refusals[i], changed);
                }
            }
            // After the rewriting on PostgreSQL both receipts had waited for the vanished row, so
            // none is stored. On SQLite they run after the commit and see the new row, so the
            // first is paid and the second refused.
            EXPECT_EQ(stored, isPg() && c.rewritten ? 0 : 1);
            remove(c.kind, QStringLiteral("F-1"));
        }
}

// A sale or purchase whose tax invoice a credit or debit note corrects is not deleted:
// the refusal names the notes; a supplier's note counts only on that supplier's invoice.
TEST_P(TradingDocumentSaveTest, AnInvoiceThatNotesCorrectIsNotDeleted) {
    reportRefusals = false;
    // The second supplier, needed for the note that names an invoice of the same number but not of
    // the same supplier.
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('P02', 'other')"));
    const struct {
        K invoice, reduction, increase;
    } cases[] = {{K::CashSale, K::SalesReturn, K::SalesIncrease},
                 {K::CreditSale, K::SalesReturn, K::SalesIncrease},
                 {K::CashPurchase, K::PurchaseReturn, K::PurchaseIncrease},
                 {K::CreditPurchase, K::PurchaseReturn, K::PurchaseIncrease}};
    for (const auto& c : cases) {
        SCOPED_TRACE(tradingKind(c.invoice).table.toStdString());
        const TradingDocument invoice = sale(c.invoice, QStringLiteral("N-1"));
        save(invoice);
        for (const auto& [kind, docno] : {std::pair{c.reduction, "RN-1"}, std::pair{c.increase, "IN-1"}}) {
            TradingDocument note = sale(kind, QLatin1String(docno));
            // The link is the tax invoice number and not the document number, so a note corrects
            // N-1 by naming for example SC-N-1.
            note.taxnoRef = invoice.taxno;
            save(note);
        }
        const QStringList before = stored(c.invoice, QStringLiteral("N-1"));
        try {
            remove(c.invoice, QStringLiteral("N-1"));
            ADD_FAILURE() << "deleted";
        } catch (const DocumentFault& r) {
            // The notes are listed as IN-1, RN-1 although RN-1 was saved first, so the text does
            // not follow the order of saving.
            EXPECT_EQ(r.message, u8("เลขที่เอกสาร  N-1\r\nมีใบลดหนี้/ใบเพิ่มหนี้ IN-1, RN-1 อ้างอิงอยู่ ไม่อนุญาติให้ทำการ ลบ .. "));
        }
        EXPECT_EQ(stored(c.invoice, QStringLiteral("N-1")), before);

        // One note is taken away and the other is dealt with below, so that by the time of the
        // last delete no note counts on this invoice any more.
        remove(c.increase, QStringLiteral("IN-1"));
        if (!tradingKind(c.invoice).isSale()) {
            // Another supplier's invoice of the same number.
            TradingDocument note = sale(c.reduction, QStringLiteral("RN-1"));
            // The note keeps the invoice's number and changes only its person. That the purchase
            // can be deleted afterwards shows that the supplier is part of the link.
            note.personid = QStringLiteral("P02");
            note.taxnoRef = invoice.taxno;
            save(asShown(note, QStringLiteral("RN-1")), QStringLiteral("RN-1"));
        } else {
            remove(c.reduction, QStringLiteral("RN-1"));
        }
        remove(c.invoice, QStringLiteral("N-1"));
        EXPECT_TRUE(stored(c.invoice, QStringLiteral("N-1")).isEmpty());
        // The other supplier's note is still stored at this point. It is removed so that RN-1 can
        // be used again by the next round.
        if (!tradingKind(c.invoice).isSale()) remove(c.reduction, QStringLiteral("RN-1"));
    }
}

// A line that moves stock names its store, whatever the option; a service document, or a
// note that moves no stock, needs none.
TEST_P(TradingDocumentSaveTest, AStockMovingLineWithoutAStoreIsRefused) {
    reportRefusals = false;
    for (K kind : kAll) {
        SCOPED_TRACE(tradingKind(kind).table.toStdString());
        TradingDocument d = sale(kind, QStringLiteral("W-1"));
        // Only the second line loses its store. The fault is expected to name row 2, as rows are
        // counted from 1 while the list is indexed from 0.
        d.lines[1].setText(salesline::Store, QString());
        const std::optional<DocumentFault> f = checkTradingDocument(conn, d);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->message, u8("โปรดระบุคลังสินค้า .."));
        EXPECT_EQ(f->row, 2);
        EXPECT_THROW(save(d), DocumentFault);
        EXPECT_TRUE(everything(QStringLiteral("W-1")).isEmpty());

        // The same lines, still without a store, pass once the document is one of services, so it
        // is the movement that calls for the store.
        TradingDocument services = d;
        services.productType = 1;
        EXPECT_FALSE(checkTradingDocument(conn, services));
        if (d.row().terms == TradingTerms::Adjustment) {
            TradingDocument unmoved = d;
            unmoved.affectsStock = false;
            EXPECT_FALSE(checkTradingDocument(conn, unmoved));
        }
    }
}

// A text longer than its column is refused naming the field (and the line), and an
// amount past the range is a refusal with its message, never the engine's or an escaping
// overflow; nothing is written.
TEST_P(TradingDocumentSaveTest, OverlongTextsAndAmountsPastTheRangeAreRefused) {
    reportRefusals = false;
    // The largest amount taken, 14 digits before the point and 4 after it. One line may reach it;
    // the sums formed with it are what leave the range.
    const QString max = QStringLiteral("99999999999999.9999");
    const struct {
        const char* name;
        K kind;
        // Spoils one thing in an otherwise sound document. The length cases go one past the limit,
        // except the typed number with 26 for 20, and the product name uses Thai letters to show
        // that characters are counted and not their bytes.
        std::function<void(TradingDocument&)> change;
        QString message;
    } cases[] = {
        {"description", K::CreditSale, [](TradingDocument& d) { d.description = QString(201, QLatin1Char('d')); },
         u8("อธิบาย ยาว 201 ตัวอักษร เกินกว่าที่เก็บได้ 200 ตัวอักษร โปรดระบุใหม่ ")},
        {"typed number", K::CashPurchase, [](TradingDocument& d) { d.docno = QString(26, QLatin1Char('9')); },
         u8("เลขที่เอกสาร ยาว 26 ตัวอักษร เกินกว่าที่เก็บได้ 20 ตัวอักษร โปรดระบุใหม่ ")},
        {"tax number", K::SalesReturn, [](TradingDocument& d) { d.taxno = QString(21, QLatin1Char('T')); },
         u8("เลขที่ใบกำกับ ยาว 21 ตัวอักษร เกินกว่าที่เก็บได้ 20 ตัวอักษร โปรดระบุใหม่ ")},
        {"product name", K::CashSale,
         [](TradingDocument& d) { d.lines[1].setText(salesline::Name, QString(201, QChar(0x0e01))); },
         u8("รายการสินค้า ลำดับที่ 2 รายการ ยาว 201 ตัวอักษร เกินกว่าที่เก็บได้ 200 ตัวอักษร โปรดระบุใหม่ ")},
        {"description line", K::PurchaseIncrease,
         [](TradingDocument& d) { d.lines[0].setText(salesline::Desc1, QString(201, QLatin1Char('x'))); },
         u8("รายการสินค้า ลำดับที่ 1 อธิบายรายการ 1 ยาว 201 ตัวอักษร เกินกว่าที่เก็บได้ 200 ตัวอักษร โปรดระบุใหม่ ")},
        {"a line at the maximum", K::CreditSale,
         [max](TradingDocument& d) {
             // Price and amount agree for a quantity of 1, so the line is consistent. The other
             // line of 100 then takes the total past the largest amount.
             d.lines[0].setAmount(salesline::Price, *Decimal::parse(max));
             d.lines[0].setAmount(salesline::Amount, *Decimal::parse(max));
         },
         decimalOutOfRangeMessage()},
        {"lines summing past it", K::CreditPurchase,
         [max](TradingDocument& d) {
             // Each line is at the maximum with no VAT of its own, so the overflow arises in
             // adding the two lines and not in the tax.
             for (DocumentLine& l : d.lines) {
                 l.setAmount(salesline::Price, *Decimal::parse(max));
                 l.setAmount(salesline::Amount, *Decimal::parse(max));
                 l.setAmount(salesline::LineVat, Decimal());
             }
         },
         decimalOutOfRangeMessage()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TradingDocument d = sale(c.kind, QStringLiteral("L-1"));
        c.change(d);
        try {
            save(d);
            ADD_FAILURE() << "saved";
        } catch (const DocumentFault& r) {
            EXPECT_EQ(r.message, c.message);
        }
        EXPECT_EQ(conn.TransactionLevel(), 0);
        // Both numbers are looked up because one case changes the document number itself; nothing
        // may be left under L-1 or under the overlong one.
        EXPECT_TRUE(everything(QStringLiteral("L-1")).isEmpty());
        EXPECT_TRUE(everything(d.docno).isEmpty());
    }
}

// The store takes no value the document forbids, whatever the form handed it; nothing
// is written.
TEST_P(TradingDocumentSaveTest, TheStoreRefusesValuesADocumentForbids) {
    reportRefusals = false;
    // The three cases of a wrong rate differ only in the figure shown, which the message gives
    // with two decimals.
    const auto rate = [](const char* shown) {
        return u8("อัตราภาษี [") + QLatin1String(shown) + u8("] ไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง ...");
    };
    const struct {
        const char* name;
        K kind;
        std::function<void(TradingDocument&)> change;
        QString message;
        // 0 for a fault of the header, otherwise the goods line counted from 1. A window can use
        // it to go to the place, so it is checked along with the text.
        int row;
    } cases[] = {
        {"discount over the total", K::CreditSale,
         [](TradingDocument& d) {
             // 300 less 1,000 is -700, and 7% of that is -49. The amounts are worked out
             // consistently, so the discount larger than the total is the only thing left to
             // refuse.
             d.discount = Decimal(1000);
             d.afterDiscount = Decimal(-700);
             d.basevat = Decimal(-700);
             d.amountvat = Decimal(-49);
         },
         u8("ส่วนลด [1,000.00] เกินกว่ายอดรวม [300.00] โปรดตรวจสอบอีกครั้ง ..."), 0},
        {"VAT rate 100", K::CreditSale, [](TradingDocument& d) { d.vatrate = Decimal(100); }, rate("100.00"), 0},
        {"VAT rate 150", K::PurchaseIncrease, [](TradingDocument& d) { d.vatrate = Decimal(150); }, rate("150.00"), 0},
        {"VAT rate -7", K::CreditPurchase, [](TradingDocument& d) { d.vatrate = Decimal(-7); }, rate("-7.00"), 0},
        {"no lines", K::CreditSale, [](TradingDocument& d) { d.lines.clear(); }, u8("ไม่มีการบันทึก รายการสินค้า"), 0},
        {"negative quantity", K::SalesIncrease,
         [](TradingDocument& d) { d.lines[0].setAmount(salesline::Quantity, Decimal(-1)); },
         u8("รายการสินค้า ลำดับที่ 1 จำนวนติดลบ โปรดตรวจสอบอีกครั้ง .."), 1},
        {"negative price", K::CashSale,
         [](TradingDocument& d) { d.lines[1].setAmount(salesline::Price, Decimal(-100)); },
         u8("รายการสินค้า ลำดับที่ 2 ราคาต่อหน่วยติดลบ โปรดตรวจสอบอีกครั้ง .."), 2},
        {"due in year 1", K::CreditSale, [](TradingDocument& d) { d.duedate = QDate(1, 1, 1); },
         u8("วันที่ครบกำหนด [01/01/0001] ไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง ..."), 0},
        {"due in year 9999", K::CreditPurchase, [](TradingDocument& d) { d.duedate = QDate(9999, 12, 31); },
         u8("วันที่ครบกำหนด [31/12/9999] ไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง ..."), 0},
        {"unknown product", K::CreditPurchase,
         [](TradingDocument& d) { d.lines[1].setText(salesline::ProductCode, QStringLiteral("NOPE")); },
         u8("ไม่พบ รหัสสินค้า [NOPE]"), 2},
        {"VAT past its base", K::CreditSale, [](TradingDocument& d) { d.amountvat = Decimal(999); },
         u8("ภาษีมูลค่าเพิ่ม [999.00] ไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง ..."), 0},
        {"VAT of the other sign", K::CreditPurchase, [](TradingDocument& d) { d.amountvat = Decimal(-21); },
         u8("ภาษีมูลค่าเพิ่ม [-21.00] ไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง ..."), 0},
        {"VAT without a VAT line", K::CashSale,
         [](TradingDocument& d) {
             // The header keeps its VAT of 21 while no line is marked for VAT any more, so the
             // amount has nothing it could come from.
             for (DocumentLine& l : d.lines) l.setText(salesline::VatMark, QString());
         },
         u8("ภาษีมูลค่าเพิ่ม [21.00] ไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง ..."), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TradingDocument d = sale(c.kind, QStringLiteral("V-1"));
        c.change(d);
        // Check and save have to give the same message. The first shows what a form is told
        // beforehand, the second that the store looks for itself and does not depend on the form
        // having asked.
        const std::optional<DocumentFault> f = checkTradingDocument(conn, d);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->message, c.message);
        EXPECT_EQ(f->row, c.row);
        try {
            save(d);
            ADD_FAILURE() << "saved";
        } catch (const DocumentFault& r) {
            EXPECT_EQ(r.message, c.message);
        }
        EXPECT_EQ(conn.TransactionLevel(), 0);
        EXPECT_TRUE(everything(QStringLiteral("V-1")).isEmpty());
    }
}

// A voucher of nothing is no voucher of a document of an amount.
TEST_P(TradingDocumentSaveTest, AVoucherOfNothingIsRefused) {
    reportRefusals = false;
    for (const K kind : {K::CreditSale, K::CashPurchase}) {
        SCOPED_TRACE(tradingKind(kind).table.toStdString());
        try {
            // Debit and credit are both 0 and so are equal. A mere comparison of the two sides
            // would let this voucher through, yet it is refused with the text for an unbalanced
            // one, on the ledger page.
            save(sale(kind, QStringLiteral("Z-1")), QString(), voucher(kind, "0"));
            ADD_FAILURE() << "saved";
        } catch (const DocumentFault& r) {
            EXPECT_EQ(r.message, kVoucherUnbalanced);
            EXPECT_EQ(r.page, DocumentPage::Ledger);
        }
        EXPECT_TRUE(everything(QStringLiteral("Z-1")).isEmpty());
    }
}

// The save replaces the document's earlier voucher (in any book, and under its old number
// when renumbered), removes it when the document no longer posts, and writes nothing when
// the rows are refused.
TEST_P(TradingDocumentSaveTest, TheSaveReplacesTheDocumentsVoucherAndRefusesBadRows) {
    // A book that is no kind's own, so that a voucher can move between books while the document
    // stays the same.
    conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('GV', 'general')"));
    const K kind = K::CreditSale;
    // Debit and credit are given separately, so a test can make them differ. The book is free as
    // well, and an empty one makes a voucher without a book.
    auto voucherIn = [](const char* book, const char* dr, const char* cr) {
        postings::StagedVoucher v;
        v.book = QString::fromLatin1(book);
        postings::VoucherLine a;
        a.accno = QStringLiteral("1130");
        a.debit = money(dr);
        postings::VoucherLine b;
        b.accno = QStringLiteral("4110");
        b.credit = money(cr);
        v.lines = {a, b};
        return v;
    };
    // The posting source is worked out from the kind and number of a freshly built document, which
    // need not be stored. This also allows asking for a number that is already given up.
    auto staged = [&](const QString& docno) { return stagedVoucherOf(conn, sale(kind, docno).postingSource()); };
    auto staging = [&] { return count(QStringLiteral("tb_gl_transsub2plm")); };
    const QString first = QStringLiteral("D-1");
    const QString renumbered = QStringLiteral("D-9");

    save(sale(kind, first), QString(), voucherIn("SD", "100", "100"));
    save(sale(kind, QStringLiteral("D-2")), QString(), voucherIn("SD", "5", "5"));
    // Two documents with two voucher lines each. The count stays at 4 after the first voucher
    // moves to another book, which shows that the old one was replaced and not added to.
    EXPECT_EQ(staging(), 4);
    save(asShown(sale(kind, first), first), first, voucherIn("GV", "107", "107"));  // another book: the SD one goes
    ASSERT_TRUE(staged(first));
    EXPECT_EQ(staged(first)->book, QStringLiteral("GV"));
    EXPECT_EQ(staging(), 4);

    reportRefusals = false;
    // A difference of 0.0001 is enough for a refusal, so the two sides are compared without
    // rounding to satang. The next statement leaves the book empty.
    EXPECT_THROW(save(asShown(sale(kind, first), first), first, voucherIn("GV", "107", "107.0001")), DocumentFault);
    EXPECT_THROW(save(asShown(sale(kind, first), first), first, voucherIn("", "1", "1")), DocumentFault);
    reportRefusals = true;
    // The voucher of the last good save is still there with its 107, so a refused save does not
    // remove the earlier voucher first and lose it.
    EXPECT_EQ(staged(first)->lines.first().debit, money("107"));

    // The version is read under the old number, as nothing is stored under the new one yet.
    save(asShown(sale(kind, renumbered), first), first, voucherIn("SD", "1", "1"));
    EXPECT_FALSE(staged(first));
    EXPECT_TRUE(staged(renumbered));
    TradingDocument noPost = asShown(sale(kind, renumbered), renumbered);
    // Turning off posting and typing no voucher go together here, as save() would otherwise put
    // its default voucher on the page.
    noPost.ledger.post = false;
    save(noPost, renumbered, std::optional<postings::StagedVoucher>());  // no longer posts
    EXPECT_FALSE(staged(renumbered));
    EXPECT_TRUE(staged(QStringLiteral("D-2")));  // another document keeps its own
    // The two lines that remain belong to D-2.
    EXPECT_EQ(staging(), 2);
}

// The header's amounts are the lines': totals handed in otherwise are corrected before
// the tax row, the debt row and the header are written.
TEST_P(TradingDocumentSaveTest, TheAmountsWrittenAreTheLines) {
    for (const K kind : {K::CreditSale, K::CreditPurchase}) {
        SCOPED_TRACE(tradingKind(kind).table.toStdString());
        TradingDocument d = sale(kind, QStringLiteral("T-1"));
        // Both figures are wrong while the lines still add up to 300. VAT and voucher are left at
        // 21 and 321, so they agree with the corrected total and nothing else stands in the way of
        // the save.
        d.afterDiscount = Decimal(1);
        d.basevat = Decimal(1);
        save(d);
        const QStringList rows = stored(kind, QStringLiteral("T-1"));
        // The base is the fourth word of an entry such as "tax SD-T-1 + 300.00 21.00", hence
        // section 3 counted from 0.
        EXPECT_EQ(rows.filter(QStringLiteral("tax ")).value(0).section(QLatin1Char(' '), 3, 3),
                  QStringLiteral("300.00"));
        EXPECT_TRUE(rows.filter(QStringLiteral("debt ")).value(0).endsWith(QStringLiteral(" 300.00")));
        const std::optional<TradingDocument> back = TradingDocumentStore(conn).load(kind, QStringLiteral("T-1"));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->afterDiscount, Decimal(300));
        EXPECT_EQ(back->basevat, Decimal(300));
        EXPECT_EQ(back->amountvat, Decimal(21));
    }
}

// The rules a new document breaks come first, one at a time, and nothing is written.
TEST_P(TradingDocumentSaveTest, TheChecksRefuseBeforeAnythingIsWritten) {
    // These two hold what the cases below run into: the tax invoices SC-Z-1 and PC-Z-1, and the
    // received cheque C-Z-1 at bank BBL. Both have to be saved before reporting is switched off.
    save(sale(K::CashSale, QStringLiteral("Z-1")));
    save(sale(K::CashPurchase, QStringLiteral("Z-1")));
    reportRefusals = false;
    const struct {
        const char* name;
        K kind;
        std::function<void(TradingDocument&)> change;
        QString message;
    } cases[] = {
        {"date outside the periods", K::CreditSale, [](TradingDocument& d) { d.docdate = QDate(2025, 1, 2); },
         u8("วันที่เอกสาร  [02/01/2025] \r\nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ...")},
        {"no date", K::CreditSale, [](TradingDocument& d) { d.docdate = QDate(); },
         u8("วันที่เอกสาร  [__/__/____] \r\nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ...")},
        {"no tax number", K::CreditSale, [](TradingDocument& d) { d.taxno.clear(); }, u8("ไม่มีการบันทึก เลขที่ใบกำกับ")},
        {"unknown debtor", K::SalesReturn, [](TradingDocument& d) { d.personid = QStringLiteral("P99"); },
         u8("ไม่พบ รหัสลูกหนี้ [P99]")},
        {"unknown unit", K::CreditSale,
         [](TradingDocument& d) { d.lines[1].setText(salesline::Unit, QStringLiteral("U9")); },
         u8("ไม่พบ รหัสหน่วยนับ [U9]")},
        {"payments short by a satang", K::CashSale, [](TradingDocument& d) { d.payCash = money("120.99"); },
         cashpayment::kPaymentsDiffer},
        {"tax invoice already held", K::CreditSale, [](TradingDocument& d) { d.taxno = QStringLiteral("SC-Z-1"); },
         u8("เลขที่ใบกำกับ SC-Z-1\r\nซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..")},
        // The number as it is kept, without the blanks typed after it.
        {"tax invoice already held, typed with blanks after it", K::CreditSale,
         [](TradingDocument& d) { d.taxno = QStringLiteral("SC-Z-1   "); },
         u8("เลขที่ใบกำกับ SC-Z-1\r\nซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..")},
        {"a cheque on two lines", K::CashSale,
         [](TradingDocument& d) {
             // The cheque of 100 is split into two halves, so the payments still add up to 321 and
             // the repetition is the only fault. The second line is the one named.
             d.cheques << d.cheques[0];
             d.cheques[0].setAmount(J::ciPaid, Decimal(50));
             d.cheques[1].setAmount(J::ciPaid, Decimal(50));
         },
         u8("รายการเช็ครับ ลำดับที่ 2 ซ้ำ โปรดระบุใหม่ ")},
        {"cheque already held", K::CashSale,
         [](TradingDocument& d) { d.cheques[0].setText(J::ciChqno, QStringLiteral("C-Z-1")); },
         u8("รายการเช็ครับซ้ำ(เลขที่เช็ค/รหัสธนาคาร) ดังต่อไปนี้..\r\nC-Z-1/BBL")},
        {"unknown seller", K::CashPurchase, [](TradingDocument& d) { d.personid = QStringLiteral("P99"); },
         u8("ไม่พบ รหัสผู้ขาย [P99]")},
        {"no creditor", K::PurchaseIncrease, [](TradingDocument& d) { d.personid.clear(); }, u8("ไม่มีการบันทึก รหัสเจ้าหนี้")},
        {"purchase payments short by a satang", K::CashPurchase,
         [](TradingDocument& d) { d.payCash = money("120.99"); }, cashpayment::kPaidDiffers},
        {"supplier's tax invoice already held", K::CreditPurchase,
         [](TradingDocument& d) { d.taxno = QStringLiteral("PC-Z-1"); },
         u8("เลขที่ใบกำกับ PC-Z-1\r\nซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..")},
        {"supplier's tax invoice already held, typed with blanks after it", K::CreditPurchase,
         [](TradingDocument& d) { d.taxno = QStringLiteral("PC-Z-1 "); },
         u8("เลขที่ใบกำกับ PC-Z-1\r\nซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..")},
        {"an issued cheque on two lines", K::CashPurchase,
         [](TradingDocument& d) {
             // The same with the columns of issued cheques, which are laid out differently from
             // those of received ones.
             d.cheques << d.cheques[0];
             d.cheques[0].setAmount(J::coPaid, Decimal(50));
             d.cheques[1].setAmount(J::coPaid, Decimal(50));
         },
         u8("รายการเช็คจ่าย ลำดับที่ 2 ซ้ำ โปรดระบุใหม่ ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TradingDocument d = sale(c.kind, QStringLiteral("Z-2"));
        c.change(d);
        // The check is asked first for the exact text, then the save is tried with the same value
        // to show that it stops before writing.
        const std::optional<DocumentFault> f = checkTradingDocument(conn, d);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->message, c.message);
        EXPECT_THROW(save(d), DocumentFault);
        EXPECT_TRUE(everything(QStringLiteral("Z-2")).isEmpty());
    }
    // A voucher that does not balance, or a row with both sides, is refused.
    for (const char* amount : {"320.99", "321"}) {
        // "320.99" ends up with a debit of 320.99 against a credit of 321 and does not balance.
        // "321" balances at first and then gets a credit of 1 on its debit row, so that row has
        // both sides.
        postings::StagedVoucher v = voucher(K::CreditSale, amount);
        if (QLatin1String(amount) == QLatin1String("321"))
            v.lines[0].credit = Decimal(1);
        else
            v.lines[1].credit = money("321");
        EXPECT_THROW(save(sale(K::CreditSale, QStringLiteral("Z-3")), QString(), v), DocumentFault);
    }
    EXPECT_TRUE(everything(QStringLiteral("Z-3")).isEmpty());
    // A sales tax invoice of the same number is no purchase one.
    TradingDocument other = sale(K::CreditPurchase, QStringLiteral("Z-4"));
    // SC-Z-1 is held by the cash sale saved above. A purchase may carry it, since the number on a
    // purchase is the supplier's.
    other.taxno = QStringLiteral("SC-Z-1");
    EXPECT_FALSE(checkTradingDocument(conn, other).has_value());
}

// A cash document names a bank book on file whenever it names one, and one when money goes
// through the bank; a book named with nothing transferred is kept with a transfer of 0, and
// a document paid without the bank has neither book nor transfer row.
TEST_P(TradingDocumentSaveTest, ACashDocumentNamesItsBankBookWhenTheBankHasAPart) {
    reportRefusals = false;
    const struct {
        const char* book;
        const char* transfer;
        const char* refusal;  // empty: saved
        const char* row;      // the transfer row kept, empty: none
    } cases[] = {{"", "0", "", ""},
                 {"B1", "0", "", "B1 0.00"},
                 {"B1", "100", "", "B1 100.00"},
                 {"", "100", "ไม่พบ รหัสสมุดบัญชี []", ""},
                 {"NOPE", "0", "ไม่พบ รหัสสมุดบัญชี [NOPE]", ""}};
    for (const K kind : {K::CashSale, K::CashPurchase})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(tradingKind(kind).windowName.toStdString()) + " [" + c.book + "] " + c.transfer);
            TradingDocument d = sale(kind, QStringLiteral("T-1"));
            d.transferBookId = QLatin1String(c.book);
            d.payTransfer = money(c.transfer);
            d.transferFee = Decimal();
            // Cash takes up what cheque and transfer leave: 221 when nothing is transferred and
            // 121 when 100 is. The payments always come to 321 in these cases, and only the bank
            // book decides about the refusal.
            d.payCash = d.grandTotal() - d.payCheque - d.payTransfer;
            // The lambda is called on the spot and gives the refusal's text, or an empty one when
            // the document was saved. Both outcomes can then be compared in one line.
            const QString refusal = [&] {
                try {
                    save(d);
                } catch (const DocumentFault& f) {
                    return f.message;
                }
                return QString();
            }();
            EXPECT_EQ(refusal, u8(c.refusal));
            QStringList rows;
            // Reads the table itself by the number of the document, so a row with an empty book or
            // an amount of 0 would be seen. For "B1" with nothing transferred the row is expected
            // and reads "B1 0.00".
            for (QSqlQuery q = conn.Query(QStringLiteral("SELECT acc_bookid, amount FROM tb_Sys_TransferMoney WHERE "
                                                         "docno_ref = 'T-1'"));
                 q.next();)
                rows << textFromDb(q.value(0)).trimmed() + QLatin1Char(' ') + decimalFromDb(q.value(1)).toString(2);
            EXPECT_EQ(rows, *c.row ? QStringList{QLatin1String(c.row)} : QStringList());
            if (refusal.isEmpty()) remove(kind, QStringLiteral("T-1"));
        }
}

// Purchases taken from an order receive no more than it holds, counting a purchase another
// workstation saved after this one was typed; the order is marked used while a stored
// purchase names it, and freed when none does.
TEST_P(TradingDocumentSaveTest, APurchaseReceivesNoMoreThanItsOrderHolds) {
    // Order PO1 gets 2 and 1 of product G1 on two lines, so it holds 3 in all, and PO2 holds 5.
    // Splitting the quantity shows that the lines of one product are added up.
    for (const char* order : {"PO1", "PO2"})
        conn.Execute(QStringLiteral("INSERT INTO tb_pur_purchase_sheet (docno, iscancel, use_yn) VALUES (?, 0, 'N')"),
                     {QLatin1String(order)});
    conn.Execute(
        QStringLiteral("INSERT INTO tb_pur_purchase_sheet_sub (docno, productid, productname, quantity, rowitem) "
                       "VALUES ('PO1', 'G1', 'g', 2, 1), ('PO1', 'G1', 'g', 1, 2), ('PO2', 'G1', 'g', 5, 1)"));
    auto used = [&](const char* order) {
        return rowsOf(QStringLiteral("SELECT use_yn FROM tb_pur_purchase_sheet WHERE docno = ?"),
                      {QLatin1String(order)})
            .value(0);
    };
    // Each line of sale() is one unit of G1, so the number of lines is the quantity received. For
    // a single line the total is 214, and a cash purchase then pays 14 in cash beside its cheque
    // and transfer of 100 each.
    auto fromOrder = [](K kind, const QString& docno, int lines) {
        TradingDocument d = sale(kind, docno);
        d.docnoPo = QStringLiteral("PO1");
        d.lines.resize(lines);
        d.afterDiscount = d.basevat = lines == 1 ? Decimal(200) : Decimal(300);
        d.amountvat = lines == 1 ? Decimal(14) : Decimal(21);
        if (kind == K::CashPurchase) d.payCash = d.grandTotal() - d.payCheque - d.payTransfer;
        return d;
    };
    const TradingDocument first = fromOrder(K::CreditPurchase, QStringLiteral("R-1"), 2);  // 2 of the 3
    const TradingDocument typed = fromOrder(K::CashPurchase, QStringLiteral("R-2"), 2);
    // At this moment the order is untouched, and taking 2 of 3 is allowed. The refusal further
    // down therefore comes from the state at the time of the save and not from the document as
    // typed.
    ASSERT_FALSE(checkTradingDocument(conn, typed).has_value());
    {
        Connection other;
        ASSERT_TRUE(other.Open(connectionText()));
        Transaction tx(other);
        // Another connection saves first and commits, after which 1 of the 3 is left for the
        // purchase typed here.
        TradingDocumentStore(other).save(typedIn(first, voucher(K::CreditPurchase)), {}, {});
        tx.commit();
    }
    EXPECT_EQ(used("PO1"), QStringLiteral("Y"));
    reportRefusals = false;
    try {
        save(typed);
        ADD_FAILURE() << "saved";
    } catch (const DocumentFault& r) {
        EXPECT_EQ(r.message, u8("สินค้า G1 เกินจำนวนคงเหลือของใบสั่งซื้อ PO1\r\nคงเหลือ 1.00 รับ 2.00 .."));
    }
    EXPECT_TRUE(stored(K::CashPurchase, QStringLiteral("R-2")).isEmpty());
    reportRefusals = true;
    save(fromOrder(K::CashPurchase, QStringLiteral("R-2"), 1));  // what is left: 1
    TradingDocument again = asShown(first, QStringLiteral("R-1"));
    again.description = QStringLiteral("again");
    // The order is fully received now, 2 by this purchase and 1 by the cash purchase. Saving again
    // passes only because the purchase's own 2 are left out of what has been used.
    save(again, QStringLiteral("R-1"));
    EXPECT_EQ(stored(K::CreditPurchase, QStringLiteral("R-1")).value(0), QStringLiteral("R-1|PD-R-1|again|1"));

    // Moved to another order: the first stays used while the cash purchase names it.
    again = asShown(again, QStringLiteral("R-1"));
    // The change has to deal with both orders: PO2 becomes used, while PO1 stays so for as long as
    // the cash purchase still names it.
    again.docnoPo = QStringLiteral("PO2");
    save(again, QStringLiteral("R-1"));
    EXPECT_EQ(used("PO1"), QStringLiteral("Y"));
    EXPECT_EQ(used("PO2"), QStringLiteral("Y"));
    // The last purchase on PO1 goes, so the order is set back to unused. PO2 follows when R-1 is
    // deleted.
    remove(K::CashPurchase, QStringLiteral("R-2"));
    EXPECT_EQ(used("PO1"), QStringLiteral("N"));
    remove(K::CreditPurchase, QStringLiteral("R-1"));
    EXPECT_EQ(used("PO2"), QStringLiteral("N"));
}

// Sales taken from a quotation deliver no more than it holds, counting a sale another
// workstation saved after this one was typed; a stored sale's own lines do not count
// against it when it is saved again.
TEST_P(TradingDocumentSaveTest, ASaleDeliversNoMoreThanItsQuotationHolds) {
    // The quotation has lines of 2 and 1 of the same product, 3 in all, and is drawn on by a
    // credit sale of 2 and a cash sale typed with 2.
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_quotation (docno, iscancel) VALUES ('Q1', 0)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sal_quotation_sub (docno, productid, productname, quantity, rowitem) "
                       "VALUES ('Q1', 'G1', 'g', 2, 1), ('Q1', 'G1', 'g', 1, 2)"));
    // Works as for the orders, with the reference in docnoRef. One line stands for one unit, and
    // the totals and the cash part follow the number of lines so that nothing else is refused.
    auto fromQuotation = [](K kind, const QString& docno, int lines) {
        TradingDocument d = sale(kind, docno);
        d.docnoRef = QStringLiteral("Q1");
        d.lines.resize(lines);
        d.afterDiscount = d.basevat = lines == 1 ? Decimal(200) : Decimal(300);
        d.amountvat = lines == 1 ? Decimal(14) : Decimal(21);
        if (kind == K::CashSale) d.payCash = d.grandTotal() - d.payCheque - d.payTransfer;
        return d;
    };
    const TradingDocument first = fromQuotation(K::CreditSale, QStringLiteral("Q-1"), 2);  // 2 of the 3
    const TradingDocument typed = fromQuotation(K::CashSale, QStringLiteral("Q-2"), 2);
    // Passes because the other sale has not been saved yet, and is refused later without any
    // change to the document.
    ASSERT_FALSE(checkTradingDocument(conn, typed).has_value());
    {
        Connection other;
        ASSERT_TRUE(other.Open(connectionText()));
        Transaction tx(other);
        TradingDocumentStore(other).save(typedIn(first, voucher(K::CreditSale)), {}, {});
        tx.commit();
    }
    reportRefusals = false;
    try {
        save(typed);
        ADD_FAILURE() << "saved";
    } catch (const DocumentFault& r) {
        EXPECT_EQ(r.message, u8("สินค้า G1 เกินจำนวนคงเหลือของใบเสนอราคา Q1\r\nคงเหลือ 1.00 ขาย 2.00 .."));
    }
    EXPECT_TRUE(stored(K::CashSale, QStringLiteral("Q-2")).isEmpty());
    reportRefusals = true;
    save(fromQuotation(K::CashSale, QStringLiteral("Q-2"), 1));  // what is left: 1
    TradingDocument again = asShown(first, QStringLiteral("Q-1"));
    again.description = QStringLiteral("again");
    // With 2 and 1 delivered the quotation is used up. The sale can be stored again because its
    // own 2 units are not held against it.
    save(again, QStringLiteral("Q-1"));
    EXPECT_EQ(stored(K::CreditSale, QStringLiteral("Q-1")).value(0), QStringLiteral("Q-1|SD-Q-1|again|1"));
}

// A sale or purchase draws only on a quotation or order that stands: none of the number,
// or a cancelled one, is refused and nothing is written.
TEST_P(TradingDocumentSaveTest, ASaleOrPurchaseDrawsOnlyOnAStandingQuotationOrOrder) {
    // Q9 and PO9 exist but are cancelled. They are told to the user in the same words as a number
    // that was never there.
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_quotation (docno, iscancel) VALUES ('Q1', 0), ('Q9', 1)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_pur_purchase_sheet (docno, iscancel, use_yn) VALUES ('PO1', 0, 'N'), "
                       "('PO9', 1, 'N')"));
    const struct {
        K kind;
        const char* reference;
        const char* refusal;  // empty: saved
    } cases[] = {
        {K::CreditSale, "NOPE-1", "ไม่พบ ใบเสนอราคา [NOPE-1]"},
        {K::CashSale, "Q9", "ไม่พบ ใบเสนอราคา [Q9]"},
        {K::CreditSale, "Q1", ""},
        {K::CreditPurchase, "NOPE-1", "ไม่พบ ใบสั่งซื้อ [NOPE-1]"},
        {K::CashPurchase, "PO9", "ไม่พบ ใบสั่งซื้อ [PO9]"},
        {K::CreditPurchase, "PO1", ""},
    };
    reportRefusals = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reference) + " " + tradingKind(c.kind).table.toStdString());
        TradingDocument d = sale(c.kind, QStringLiteral("D-1"));
        (d.row().isSale() ? d.docnoRef : d.docnoPo) = QLatin1String(c.reference);
        QString refusal;
        try {
            save(d);
        } catch (const DocumentFault& r) {
            // The field is checked along with the text; it names the reference box, which is a
            // different one for a quotation and for an order.
            refusal = r.message;
            EXPECT_EQ(r.field, d.row().isSale() ? QStringLiteral("docno_ref") : QStringLiteral("docno_po"));
        }
        EXPECT_EQ(refusal, u8(c.refusal));
        // The document must be there exactly when no refusal was expected, so the comparison
        // covers both outcomes.
        EXPECT_EQ(stored(c.kind, QStringLiteral("D-1")).isEmpty(), *c.refusal != 0);
        if (!*c.refusal) remove(c.kind, QStringLiteral("D-1"));
    }
}

// Two workstations receiving one order at once: the second waits for the first and is
// refused, so the order is never received beyond its quantity.
TEST_P(TradingDocumentSaveTest, TwoReceiptsOfOneOrderAtOnceDoNotExceedIt) {
    if (!isPg()) GTEST_SKIP() << "one writer at a time on SQLite";
    conn.Execute(QStringLiteral("INSERT INTO tb_pur_purchase_sheet (docno, iscancel, use_yn) VALUES ('PO1', 0, 'N')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_pur_purchase_sheet_sub (docno, productid, productname, quantity, rowitem) "
                       "VALUES ('PO1', 'G1', 'g', 3, 1)"));
    // Counted from two threads, hence atomic. Which of the two gets through is left open; the test
    // asks only for one saved, one refused and no other error.
    std::atomic<int> saved{0}, refused{0}, failures{0};
    auto run = [&](int i) {
        Connection c;
        if (!c.Open(connectionText())) {
            ++failures;
            return;
        }
        // Different numbers give different tax invoices too, so the two purchases have nothing in
        // common but the order they draw on.
        TradingDocument d = sale(K::CreditPurchase, QStringLiteral("W-%1").arg(i));
        d.docnoPo = QStringLiteral("PO1");
        // 2 units each against an order of 3: either one fits alone, the two together would make
        // 4.
        for (DocumentLine& l : d.lines) l.setAmount(salesline::Quantity, Decimal(1));  // 2 of the 3
        try {
            Transaction tx(c);
            TradingDocumentStore(c).save(typedIn(d, voucher(K::CreditPurchase)), {}, {});
            tx.commit();
            ++saved;
        } catch (const DocumentFault&) {
            ++refused;
        } catch (const std::exception&) {
            ++failures;
        }
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(refused, 1);
    // The two lines of the one purchase that was stored.
    EXPECT_EQ(count(QStringLiteral("tb_pur_purchase_debit_sub")), 2);
}

// A cheque deposited at another workstation while a cash sale is changed or deleted: the
// sale waits for the deposit and is then refused; the deposit stays.
TEST_P(TradingDocumentSaveTest, AChequeDepositedMeanwhileIsNeverLost) {
    if (!isPg()) GTEST_SKIP() << "one writer at a time on SQLite";
    reportRefusals = false;
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "delete" : "change");
        save(sale(K::CashSale, QStringLiteral("F-1")));
        const TradingDocument d = asShown(sale(K::CashSale, QStringLiteral("F-1")), QStringLiteral("F-1"));
        // Its own connection, kept open with the cheque's row updated but not committed. The other
        // workstation cannot see the deposit yet and can only run into its lock.
        Connection depositing;
        ASSERT_TRUE(depositing.Open(connectionText()));
        auto deposit = std::make_unique<Transaction>(depositing);
        depositing.Execute(QStringLiteral("UPDATE tb_chq_chequetrans SET depositchq = 'Y' WHERE chqno = 'C-F-1'"));

        // Set by the thread and read by the main thread. It also gets a value when the connection
        // fails to open, so that it does not stay at 0.
        std::atomic<qint64> pid{0};
        QString refusal;
        bool failed = false;
        std::thread workstation([&] {
            Connection c;
            if (!c.Open(connectionText())) {
                failed = true;
                pid = -1;
                return;
            }
            pid = c.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
            try {
                Transaction tx(c);
                // Starts from the document with the version read before the deposit, and tries
                // either the change or the delete with it.
                TradingDocument changed = d;
                changed.description = QStringLiteral("changed");
                if (deleting)
                    TradingDocumentStore(c).remove(K::CashSale, {d.docno}, d.version);
                else
                    TradingDocumentStore(c).save(typedIn(changed, voucher(K::CashSale)), {d.docno}, {});
                tx.commit();
            } catch (const DocumentFault& r) {
                refusal = r.message;
            } catch (const std::exception&) {
                failed = true;
            }
        });
        // The deposit commits once the other workstation waits on the cheque's row.
        const std::atomic<bool> running{false};
        waitedOnALock(conn, pid, running);
        // Committed only while the other one is waiting. Earlier, the sale would simply find the
        // cheque deposited and the wait would not be tested; after the join, both would wait for
        // each other.
        deposit->commit();
        workstation.join();
        EXPECT_FALSE(failed);
        EXPECT_EQ(refusal, deleting ? u8("ได้มีการนำฝากเช็คแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..")
                                    : u8("ได้มีการนำฝากเช็คแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล .."));
        // The cheque still shows its deposit, and the next check finds the sale's original
        // description, so neither row was overwritten by the refused attempt.
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT chqno, depositchq FROM tb_chq_chequetrans")),
                  QStringList{QStringLiteral("C-F-1|Y")});
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT description FROM tb_sal_salecash")), QStringList{u8("ขาย F-1")});
        // Takes the deposit back, as the sale could not be deleted for the next round otherwise.
        conn.Execute(QStringLiteral("UPDATE tb_chq_chequetrans SET depositchq = 'N'"));
        remove(K::CashSale, d.docno);
    }
}

// A cash sale saved again (unchanged) while another workstation deposits its cheque: the
// deposit waits on the cheque's row and, once the sale commits, holds that row as changed
// and deposits the cheque.
TEST_P(TradingDocumentSaveTest, AChequeDepositedWhileItsSaleIsSavedAgainIsHeld) {
    save(sale(K::CashSale, QStringLiteral("F-1")));
    // Loaded whole and saved as it is, so the second save writes the same cheque again. The
    // deposit can succeed only if it still finds the cheque's row after waiting.
    const TradingDocument shown = *TradingDocumentStore(conn).load(K::CashSale, QStringLiteral("F-1"));
    ChequeDeposit d;
    d.docno = QStringLiteral("DP-1");
    d.docdate = QDate(2024, 3, 25);
    d.bookId = QStringLiteral("B1");
    d.emprec = QStringLiteral("E2");
    // Number and bank identify the cheque; C-F-1 at BBL is the one that sale() made for F-1.
    ChequeDepositLine l;
    l.chqno = QStringLiteral("C-F-1");
    l.bankid = QStringLiteral("BBL");
    d.lines << l;
    const QString refusal = whileHeldOpen(
        [&](Connection& on) {
            TradingDocumentStore(on).save(typedIn(shown, voucher(K::CashSale)), {QStringLiteral("F-1")}, {});
        },
        [&](Connection& on) { ChequeDepositStore(on).save(d, {}); });
    // An empty refusal means that the deposit went through, and the row checked next shows one
    // cheque, deposited, and no second copy of it.
    EXPECT_EQ(refusal, QString());
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT chqno, depositchq FROM tb_chq_chequetrans")),
              QStringList{QStringLiteral("C-F-1|Y")});
}

// Two workstations save at once what one document only may hold: the later waits for the
// first and is refused as when the first had been saved before it (on SQLite, whose writers
// take turns, it is), never with the engine's own text; only the first is stored.
TEST_P(TradingDocumentSaveTest, TheLaterOfTwoSavesOfOneKeyAtOnceIsRefusedInThai) {
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('P02', 'another')"));
    struct Case {
        const char* name;
        K firstKind, secondKind;
        // Alters the two documents so that they meet in one key. Everything else about them stays
        // different, so the refusal expected can be traced to that key.
        std::function<void(TradingDocument& first, TradingDocument& second)> meet;
        QString refusal;
    };
    const QString taxHeld = u8("เลขที่ใบกำกับ T-1\r\nซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..");
    auto sameTax = [](TradingDocument& a, TradingDocument& b) { a.taxno = b.taxno = QStringLiteral("T-1"); };
    std::vector<Case> cases;
    // The rule on tax invoices is tried for each kind, since each stores its documents in its own
    // tables.
    for (const K kind : {K::CreditSale, K::SalesReturn, K::SalesIncrease, K::CreditPurchase, K::PurchaseReturn,
                         K::PurchaseIncrease, K::CashSale, K::CashPurchase})
        cases.push_back({"one person's tax invoice", kind, kind, sameTax, taxHeld});
    // The two sales name different customers and still may not share the number: the seller issues
    // it, so the customer makes no difference.
    cases.push_back({"a sales tax invoice of another customer", K::CreditSale, K::CreditSale,
                     [&](TradingDocument& a, TradingDocument& b) {
                         sameTax(a, b);
                         b.personid = QStringLiteral("P02");
                     },
                     taxHeld});
    // The second document is renumbered after it was built, so it keeps its own tax number SD-R-2
    // and meets the first in the document number alone.
    cases.push_back({"a typed number", K::CreditSale, K::CreditSale,
                     [](TradingDocument&, TradingDocument& b) { b.docno = QStringLiteral("R-1"); },
                     u8("เลขที่เอกสาร R-1 ซ้ำกับเลขที่เอกสารที่มีอยู่แล้ว โปรดระบุใหม่..")});
    // The second sale brings the very cheque of the first, C-R-1 at BBL. Its amounts are the same,
    // so its payments still add up.
    cases.push_back({"a received cheque", K::CashSale, K::CashSale,
                     [](TradingDocument& a, TradingDocument& b) { b.cheques = a.cheques; },
                     u8("รายการเช็ครับซ้ำ(เลขที่เช็ค/รหัสธนาคาร) ดังต่อไปนี้..\r\nC-R-1/BBL")});
    cases.push_back({"an issued cheque", K::CashPurchase, K::CashPurchase,
                     [](TradingDocument& a, TradingDocument& b) { b.cheques = a.cheques; },
                     u8("รายการเช็คจ่ายซ้ำ(เลขที่เช็ค/รหัสธนาคาร) ดังต่อไปนี้..\r\nC-R-1/BBL")});
    // Documents of different kinds may share the number R-1. They meet because both vouchers below
    // are put into one book, where a voucher number may occur once.
    cases.push_back({"a voucher number in its book", K::CreditSale, K::CreditPurchase,
                     [](TradingDocument&, TradingDocument& b) { b.docno = QStringLiteral("R-1"); },
                     u8("เลขที่เอกสาร [R-1]\r\nมีการใช้บันทึกบัญชีแล้ว โปรดเปลี่ยนเลขที่เอกสารใหม่..")});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(c.firstKind)));
        TradingDocument first = sale(c.firstKind, QStringLiteral("R-1"));
        TradingDocument second = sale(c.secondKind, QStringLiteral("R-2"));
        c.meet(first, second);
        // Both vouchers in the first one's book.
        const postings::StagedVoucher v = voucher(c.firstKind);
        // The first has written all its rows and holds them uncommitted when the second arrives.
        // The second cannot see them and learns of the key only by waiting on it.
        const QString refusal =
            whileHeldOpen([&](Connection& on) { TradingDocumentStore(on).save(typedIn(first, v), {}, {}); },
                          [&](Connection& on) { TradingDocumentStore(on).save(typedIn(second, v), {}, {}); });
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(stored(c.firstKind, first.docno).value(0).section(u'|', 0, 0), first.docno);
        // Left out when both have the same kind and number, because the lookup would then find the
        // first document's rows.
        if (c.secondKind != c.firstKind || second.docno != first.docno) {
            EXPECT_EQ(stored(c.secondKind, second.docno), QStringList());
        }
        remove(c.firstKind, first.docno);
    }
}

// A line the save finds stored already under its own key is the save's own fault: it fails
// as such, never told as its number taken, and nothing is written.
TEST_P(TradingDocumentSaveTest, ALineMeetingItsKeyIsAFaultNotANumberTaken) {
    const QString lines = tradingKind(K::CreditSale).lineTable();
    // The trigger puts in a line with the same key just before the save's own line, which then
    // meets it. On PostgreSQL the depth test keeps the trigger from firing on its own insert;
    // SQLite does not fire a trigger recursively unless told to.
    if (isPg()) {
        conn.Execute(
            QStringLiteral("CREATE FUNCTION line_first() RETURNS trigger AS $$ BEGIN IF pg_trigger_depth() = 1 "
                           "THEN INSERT INTO %1 (docno, productid, rowitem) VALUES (NEW.docno, NEW.productid, "
                           "NEW.rowitem); END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                .arg(lines));
        conn.Execute(QStringLiteral("CREATE TRIGGER line_first BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION "
                                    "line_first()")
                         .arg(lines));
    } else {
        conn.Execute(QStringLiteral("CREATE TRIGGER line_first BEFORE INSERT ON %1 BEGIN INSERT INTO %1 (docno, "
                                    "productid, rowitem) VALUES (NEW.docno, NEW.productid, NEW.rowitem); END")
                         .arg(lines));
    }
    reportRefusals = false;
    try {
        save(sale(K::CreditSale, QStringLiteral("L-1")));
        ADD_FAILURE() << "saved";
    } catch (const DocumentFault& f) {
        // Getting here means that the clash was explained to the user as a matter of the document.
        // A refused number would not be caught below either, since save() passes it on as a
        // std::runtime_error, and the test would fail.
        ADD_FAILURE() << "told as a refusal: " << f.message.toStdString();
    } catch (const SvError&) {}
    EXPECT_EQ(conn.TransactionLevel(), 0);
    conn.Execute(isPg() ? QStringLiteral("DROP TRIGGER line_first ON %1").arg(lines)
                        : QStringLiteral("DROP TRIGGER line_first"));
    EXPECT_TRUE(everything(QStringLiteral("L-1")).isEmpty());
}

// A save behind another workstation's save of the same document, still open, waits no
// longer than its limit and is refused in Thai as that conflict; nothing of it is written.
TEST_P(TradingDocumentSaveTest, ASaveBehindAnotherWorkstationsSaveIsRefusedInThaiWithinItsWait) {
    Connection other;
    ASSERT_TRUE(other.Open(connectionText()));
    {
        // Left without a commit, so leaving the block rolls it back. That is why the document is
        // expected to be gone at the end, the other workstation's version included.
        Transaction held(other);
        TradingDocument theirs = sale(K::CreditSale, QStringLiteral("W-1"));
        theirs.description = QStringLiteral("theirs");
        TradingDocumentStore(other).save(typedIn(theirs, voucher(K::CreditSale)), {}, {});
        // A limit of one second for this connection. It is set back to 0 further down, so that the
        // reading after the block is not under the same limit.
        conn.setLockTimeout(1000);
        reportRefusals = false;
        QElapsedTimer clock;
        clock.start();
        // Has to exist before the save, as it gathers the driver's messages from then on.
        const DriverMessages messages;
        try {
            save(sale(K::CreditSale, QStringLiteral("W-1")));
            ADD_FAILURE() << "saved";
        } catch (const DbLockTimeout& e) {
            EXPECT_EQ(e.description(), u8("เครื่องอื่นกำลังบันทึกข้อมูลเดียวกันนี้อยู่ ข้อมูลยังไม่ได้บันทึก "
                                          "โปรดลองบันทึกใหม่อีกครั้ง.."));
        }
        // Nothing of the statement that waited is freed while the transaction refuses statements.
        EXPECT_EQ(messages.containing(QStringLiteral("Unable to free statement")), QStringList());
        // A little under the second that was set, to allow for the timer's grain. The upper bound
        // shows that the save gave up by its own limit and did not wait for the other transaction
        // to end.
        EXPECT_GE(clock.elapsed(), 900);
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(conn.TransactionLevel(), 0);
        conn.setLockTimeout(0);
    }
    EXPECT_TRUE(everything(QStringLiteral("W-1")).isEmpty());
}

// A key met that the engine's text does not name (a server in another language) is the
// save's own fault, never told as its number taken; nothing is written.
TEST_P(TradingDocumentSaveTest, AKeyMetInAnUnreadTextIsAFaultNotANumberTaken) {
    const QString header = tradingKind(K::CreditSale).table;
    // The German wording of a key violation, with the header's key name in it. A program that
    // looks for the English wording finds no key it can name here.
    const QString met =
        QString::fromUtf8("doppelter Schl\xc3\xbcsselwert verletzt Unique-Constraint \xc2\xbb%1_pkey\xc2\xab")
            .arg(header);
    if (isPg()) {
        // The quotes inside close and reopen the SQL literal, so the number of the row being
        // inserted is joined in when the trigger runs. The code 23505 used below is PostgreSQL's
        // unique violation, so by its code the error is a genuine key clash.
        const QString detail = QString::fromUtf8(
            "Schl\xc3\xbcssel \xc2\xbb(docno)=(' || NEW.docno || ')\xc2\xab "
            "existiert bereits.");
        conn.Execute(QStringLiteral("CREATE FUNCTION key_met() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION '%1' "
                                    "USING ERRCODE = '23505', DETAIL = '%2'; END $$ LANGUAGE plpgsql")
                         .arg(met, detail));
        conn.Execute(
            QStringLiteral("CREATE TRIGGER key_met BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION key_met()")
                .arg(header));
    } else {
        conn.Execute(QStringLiteral("CREATE TRIGGER key_met BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, '%2'); END")
                         .arg(header, met));
    }
    reportRefusals = false;
    try {
        save(sale(K::CreditSale, QStringLiteral("U-1")));
        ADD_FAILURE() << "saved";
    } catch (const DocumentFault& f) {
        ADD_FAILURE() << "told as a refusal: " << f.message.toStdString();
    } catch (const SvError& e) {
        // The engine's own text has to be kept in the error, since it is the only hint of the
        // cause when the message could not be read.
        EXPECT_TRUE(e.description().contains(met)) << e.description().toStdString();
    }
    EXPECT_EQ(conn.TransactionLevel(), 0);
    conn.Execute(isPg() ? QStringLiteral("DROP TRIGGER key_met ON %1").arg(header)
                        : QStringLiteral("DROP TRIGGER key_met"));
    EXPECT_TRUE(everything(QStringLiteral("U-1")).isEmpty());
}

// Two workstations saving the same kind at once take distinct numbers.
TEST_P(TradingDocumentSaveTest, TwoWorkstationsSavingAtOnceTakeDistinctNumbers) {
    if (!isPg()) GTEST_SKIP() << "one writer at a time on SQLite";
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 1 WHERE id = ?"),
                 {seriesId(*tradingKind(K::CreditSale).series)});
    // Both threads offer this one number for all their saves, as two windows opened at the same
    // moment would. The number actually taken is what save() returns.
    const QString proposed = proposal(K::CreditSale);
    std::atomic<int> failures{0};
    // One list for each thread, so neither writes to the other's; they are put together after the
    // join.
    QStringList taken[2];
    auto run = [&](int i) {
        Connection c;
        if (!c.Open(connectionText())) {
            ++failures;
            return;
        }
        for (int n = 0; n < 5; ++n) {
            try {
                TradingDocument d = sale(K::CreditSale, proposed);
                // Gives T0-0, T0-1 and so on, distinct over both threads, so that the running
                // number is the only thing they compete for.
                d.taxno = QStringLiteral("T%1-%2").arg(i).arg(n);
                Transaction tx(c);
                taken[i] << TradingDocumentStore(c).save(typedIn(d, voucher(K::CreditSale)), {}, proposed).number;
                tx.commit();
            } catch (const std::exception&) {
                ++failures;
            }
        }
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    QStringList all = taken[0] + taken[1];
    all.removeDuplicates();
    // Two threads with five saves each. A number given out twice would leave fewer than 10 after
    // the duplicates are removed.
    EXPECT_EQ(all.size(), 10);
    EXPECT_EQ(count(QStringLiteral("tb_sal_saledebit")), 10);
}

}  // namespace

// A credit sale or purchase of 100 lines over 20 products asks its codes in one look-up,
// not one a line: its save, change and delete send a bounded number of statements, and a
// product or unit not on file is still named on its own line.
TEST_P(TradingDocumentSaveTest, ADocumentOfManyLinesSendsFewStatements) {
    // G1 is there from the set-up, and with G2 to G20 there are 20 products. Each is named by five
    // of the 100 lines.
    for (int i = 2; i <= 20; ++i)
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES (?, 'goods')"),
                     {QStringLiteral("G%1").arg(i)});
    // A change or a delete on a server claims the document's name and its staged voucher by its
    // rows in one statement; a delete removes the lines, the postings, the debt record and the
    // header in one.
    const StatementCaps c = isPg() ? StatementCaps{20, 17, 6} : StatementCaps{28, 29, 14};
    for (const K kind : {K::CreditSale, K::CreditPurchase}) {
        SCOPED_TRACE(int(kind));
        TradingDocument d = sale(kind, QStringLiteral("M-1"));
        // The first goods line serves as the pattern, so store, unit and VAT mark are valid on all
        // the lines made from it.
        const DocumentLine first = d.lines[0];
        d.lines.clear();
        for (int i = 0; i < 100; ++i) {
            DocumentLine l = first;
            // Codes as typed: another case and trailing blanks name the same product.
            l.setText(salesline::ProductCode,
                      i % 3 == 0 ? QStringLiteral("g%1 ").arg(i % 20 + 1) : QStringLiteral("G%1").arg(i % 20 + 1));
            // 100 lines of 3.00 give 300 and 100 times 0.21 gives 21, so the totals and the
            // default voucher of 321 still fit.
            l.setAmount(salesline::Price, Decimal(3));
            l.setAmount(salesline::Amount, Decimal(3));
            l.setAmount(salesline::LineVat, money("0.21"));
            d.lines << l;
        }
        d.afterDiscount = d.basevat = Decimal(300);
        d.amountvat = Decimal(21);
        SentStatements sent(conn);
        EXPECT_LE(sent.count([&] { save(d); }), c.save) << sent.told();
        // One header, 100 lines and the four postings of a credit document: tax, debt, stock and
        // voucher. The small number of statements must not come from leaving something out.
        EXPECT_EQ(stored(kind, QStringLiteral("M-1")).size(), 1 + 100 + 4);
        d = asShown(d, QStringLiteral("M-1"));
        d.description = QStringLiteral("changed");
        EXPECT_LE(sent.count([&] { save(d, QStringLiteral("M-1")); }), c.change) << sent.told();
        // Tells the check that the document is already stored under this number, so that it is
        // looked at as a change and not as a new document meeting itself.
        TradingCheckContext asStored;
        asStored.storedNumber = QStringLiteral("M-1");
        for (const int column : {int(salesline::ProductCode), int(salesline::Unit)}) {
            TradingDocument wrong = d;
            wrong.lines[76].setText(column, QStringLiteral("X9"));
            const std::optional<DocumentFault> f = checkTradingDocument(conn, wrong, asStored);
            ASSERT_TRUE(f);
            EXPECT_EQ(f->message, column == salesline::Unit ? u8("ไม่พบ รหัสหน่วยนับ [X9]") : u8("ไม่พบ รหัสสินค้า [X9]"));
            EXPECT_EQ(f->row, 77);
            EXPECT_EQ(f->column, column);
        }
        // Read before the counting starts, so the statements that fetch the version are not
        // charged to the delete.
        const std::optional<qint64> shown = asShown(d, QStringLiteral("M-1")).version;
        EXPECT_LE(sent.count([&] { removeShown(kind, QStringLiteral("M-1"), shown); }), c.remove) << sent.told();
        EXPECT_TRUE(stored(kind, QStringLiteral("M-1")).isEmpty());
    }
}

// Runs the tests above once for each engine the fixture offers. Without this line the
// parameterised tests would be compiled but have nothing to run with.
INSTANTIATE_DB_TEST(TradingDocumentSaveTest);
