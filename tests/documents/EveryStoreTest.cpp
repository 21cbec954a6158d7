// Every store of the documents layer, one case per kind of every family's kind table: two
// workstations show the same stored document. When B saved it first, A's save of what it was
// shown is refused and B's change stays; when B deleted it, A's save is refused and writes
// nothing; a save with no transaction open is refused before anything is written; every save
// and delete claims before it locks, a delete its stored header first. A kind added to a table
// without a case here fails.
#include "core/Utf8.h"
#include "db/Dialect.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentVersion.h"
#include "documents/bank/BankDocument.h"
#include "documents/cheques/ChequeDeposit.h"
#include "documents/cheques/ChequeRegister.h"
#include "documents/cheques/ChequeResult.h"
#include "documents/debts/BillDocument.h"
#include "documents/debts/DebtDocument.h"
#include "documents/debts/Settlement.h"
#include "documents/debts/SettlementStore.h"
#include "documents/ledger/JournalVoucher.h"
#include "documents/ledger/LedgerLines.h"
#include "documents/orders/OrderDocument.h"
#include "documents/orders/SalesPriceList.h"
#include "documents/otherincome/OtherIncomeExpense.h"
#include "documents/stock/StockCount.h"
#include "documents/stock/StockDocument.h"
#include "documents/tax/VatRegister.h"
#include "documents/trading/CashPayment.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/TradingDocument.h"
#include "numbering/DocumentNumbering.h"
#include "numbering/cRuning.h"
#include "opendebts/OpenDebts.h"
#include "support/CommitBetweenReads.h"
#include "support/CompanyDbFixture.h"
#include "support/LockWaits.h"
#include "support/OpenPeriods.h"
#include "support/PlainDocuments.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using postings::ChequeDirection;
using J = JournalVoucher;

// The document as one workstation read it: saved with its text set to `text`, inside a
// transaction of the connection when `inTransaction`; deleted or cancelled, each in a
// transaction of the connection, as shown then.
struct Shown {
    // The read document is held by value inside these functions, so it stays as it was shown
    // whatever is saved or deleted afterwards; that is how a test comes to hold a stale one. With
    // inTransaction false the store is called bare, which serves both a test that already holds a
    // transaction open and one that wants none open.
    std::function<void(Connection&, const QString& text, bool inTransaction)> save;
    std::function<void(Connection&)> remove;
    // Calling an empty std::function throws std::bad_function_call, so the tests look at
    // StoreCase::cancels before they use this one.
    std::function<void(Connection&)> cancel;  // none where the store cancels nothing
    // Lets a test write the save as a call on the shown document: a(conn, text, true) saves what A
    // was shown, changed to that text, through A's connection.
    void operator()(Connection& c, const QString& text, bool inTransaction) const { save(c, text, inTransaction); }
};

// Reduces one kind of document and its store to functions, so that one test body runs over types
// that share no base class. Each function takes the connection it acts on, so the same case serves
// workstation A on conn, workstation B on other, and a thread on a connection of its own.
struct StoreCase {
    QString name;
    // The order matters: the header's table comes first and, where the kind has lines, their table
    // second. Tests take first() as the header to drop, lock or look for in a trace, and [1] as
    // the table whose read is held back; a list with one entry counts as a kind without lines.
    QStringList tables;                                              // what its save writes
    // The text "first" is a marker: it leaves the fresh document's own text alone. Another text
    // replaces it, so that a document made again under the same number can be told from the one
    // before.
    std::function<void(Connection&, const QString& text)> createAs;  // a new document saved with its text
    std::function<Shown(Connection&)> show;                          // the stored document read
    // Read through the store and trimmed. It is empty when the store finds no document, which the
    // race tests take to mean that a delete won.
    std::function<QString(Connection&)> storedText;                  // its text as stored
    // The stored document deleted as a workstation shows it now.
    std::function<void(Connection&, bool inTransaction)> remove;
    bool cancels = false;  // the store cancels a document
    // The stored document read as its store reads it: none when not found, else how many lines
    // it was read with.
    std::function<std::optional<qsizetype>(Connection&)> linesRead;
    // Carries the module, kind and number under which a staged voucher is looked up. Cases that
    // leave it empty are passed over by the test of a change and a delete at once.
    std::optional<postings::PostingSource> staged;  // where its kind stages a voucher

    // A price list keeps its unit U1 under this marker, as its text member is the unit; the other
    // cases keep the description "first" they were built with. A test that compares the stored
    // text has to allow for both.
    void create(Connection& c) const { createAs(c, QStringLiteral("first")); }
    // Cancelled in a transaction as a workstation shows it now.
    void cancel(Connection& c) const { show(c).cancel(c); }
};

// Runs `work` in a transaction of the connection that commits unless it throws.
template <class Work>
void committed(Connection& c, Work work) {
    // An exception from the work skips the commit, and the transaction ends as the scope unwinds.
    // The tests lean on this: after a refusal they expect TransactionLevel() to be 0 and the
    // tables to be as they were.
    Transaction tx(c);
    work();
    tx.commit();
}

// A case over a document type: `save(c, doc, isNew)` writes inside the caller's transaction,
// `load(c)` reads the stored document, `remove(c, shown)` deletes it as `shown` holds it (and
// `cancel`, where given, cancels it so), `text` is the member a change edits.
template <class Doc, class Save, class Load, class Remove, class Cancel = std::nullptr_t>
StoreCase storeCase(QString name, QStringList tables, Doc fresh, Save save, Load load, Remove remove,
                    QString Doc::*text = &Doc::description, Cancel cancel = nullptr) {
    // The functions below capture by copy, since they outlive this call: the case is returned,
    // kept in a vector and run later, on other threads too. A reference to a parameter would
    // dangle by then.
    StoreCase k;
    k.name = std::move(name);
    k.tables = std::move(tables);
    k.createAs = [=](Connection& c, const QString& t) {
        Doc d = fresh;
        // The fresh document is copied for each creation, so a case can create it again and again
        // under the same number with a different text and leave the original as it was built.
        if (t != QLatin1String("first")) d.*text = t;
        committed(c, [&] { save(c, d, true); });
    };
    // Decided from the type, not from a value: without a cancel the parameter is nullptr, which
    // cannot be called, so the branch that would call it has to be discarded at compile time by if
    // constexpr.
    k.cancels = !std::is_same_v<Cancel, std::nullptr_t>;
    k.show = [=](Connection& c) -> Shown {
        // Reads at once and on the connection given. Two calls before either side saves therefore
        // give two workstations the same stored version, which is how the stale cases are set up.
        const std::optional<Doc> d = load(c);
        // Thrown rather than asserted, because a value has to be returned here. forEachCase
        // reports it as a failure of this case and goes on with the next one.
        if (!d) throw std::runtime_error("the document was not read back");
        Shown shown;
        // Each call edits its own copy of what was read, so one Shown can be saved more than once
        // and carries the version it was read with each time. The last argument false tells the
        // store that this is a change, not a new document.
        shown.save = [=, d = *d](Connection& on, const QString& t, bool inTransaction) {
            Doc changed = d;
            changed.*text = t;
            if (inTransaction)
                committed(on, [&] { save(on, changed, false); });
            else
                save(on, changed, false);
        };
        // Deletes by what was read at show time. The member remove of the case reads the document
        // afresh just before deleting, so only this one can present a version that is out of date.
        shown.remove = [=, d = *d](Connection& on) { committed(on, [&] { remove(on, d); }); };
        if constexpr (!std::is_same_v<Cancel, std::nullptr_t>)
            shown.cancel = [=, d = *d](Connection& on) { committed(on, [&] { cancel(on, d); }); };
        return shown;
    };
    k.storedText = [=](Connection& c) {
        // Goes through the store's own load, so a document the store no longer finds gives an
        // empty text even if rows of it were left in another table; the tests count the rows
        // separately for that.
        const std::optional<Doc> d = load(c);
        return d ? ((*d).*text).trimmed() : QString();
    };
    k.linesRead = [=](Connection& c) -> std::optional<qsizetype> {
        // The member that holds the lines differs by type, and the first form that compiles is
        // used: rules for a price list, the function lines(Ledger) for a journal voucher, a member
        // lines for the others that have them. A type with none of these gives 0, which is still
        // different from not found.
        const std::optional<Doc> d = load(c);
        if (!d) return std::nullopt;
        if constexpr (requires { d->rules.size(); })
            return d->rules.size();
        else if constexpr (requires { d->lines(JournalVoucher::Ledger); })
            return d->lines(JournalVoucher::Ledger).size();
        else if constexpr (requires { d->lines.size(); })
            return d->lines.size();
        else
            return 0;
    };
    // Reads the document now and deletes it as read, so the version fits and a refusal means
    // something else is wrong. When nothing is stored the fresh document stands in, so the store
    // is still asked to delete and can refuse it as gone. With inTransaction false the caller must
    // hold the transaction, or wants the store to throw.
    k.remove = [=](Connection& c, bool inTransaction) {
        // Gone: deleted as it was first shown.
        const Doc d = load(c).value_or(fresh);
        if (inTransaction)
            committed(c, [&] { remove(c, d); });
        else
            remove(c, d);
    };
    return k;
}

// The kinds numbered from their series, each new document saved as the window saves it:
// the proposal read first and typed, its tax and delivery numbers following it.
struct SeriesKind {
    QString name;
    // Its row in tb_sys_docruning is found through cRuning::fGetRuningID, and fromTheSeries sets
    // that row back before each use, so that the expected numbers can be written out in the tests.
    RuningKind series;
    // The table that holds the numbers given. The checks read docno from it, so fromTheSeries has
    // to empty it first or numbers of an earlier use would be listed too.
    QString table;
    // Reads the number the window would show. Two workstations that ask before either saves are
    // both shown the same one; the save then settles who gets it.
    std::function<QString(Connection&)> proposal;
    // Saves a new document with its number box holding `typed` (the proposal, or left blank)
    // under the proposal inside the caller's transaction; its number.
    std::function<QString(Connection&, const QString& typed, const QString& proposal)> save;
    // The numbers that follow the document's, as stored (empty: none follow).
    QString followers;
    // Whether its window saves a new document with the number box left blank (a kind whose
    // tax number follows its number asks for the tax number first).
    bool blankAllowed() const { return followers == QLatin1String("docno"); }
    // What its documents need stored before they are saved (a bill's open debt); none: nothing.
    std::function<void(Connection&)> before = nullptr;
};

class EveryStoreTest : public CompanyDbTest {
protected:
    // Builds the company in the base class, opens its periods, stores the masters the cases refer
    // to and only then opens B's connection. The cases name these rows by code, such as P01, B1
    // and G1, so a code changed here has to be changed there as well.
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip in the base class only returns from its own SetUp, not from
        // this one. Without this test the setup would go on against a company that was never
        // opened.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        openPeriods(conn);
        // Two bank books serve the bank kinds that move money between books, and two stores serve
        // the stock transfers. The two cheques, 101 received and 201 issued, are the ones the
        // cheque result and deposit cases list, so they have to be here before those cases run.
        const char* masters[] = {
            "INSERT INTO tb_ar_person (id, name) VALUES ('P01', 'customer')",
            "INSERT INTO tb_ap_person (id, name) VALUES ('P01', 'supplier')",
            "INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'unit')",
            "INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', 'store')",
            "INSERT INTO tb_ic_store (storeid, storename) VALUES ('S2', 'second store')",
            "INSERT INTO tb_sys_person (id, name) VALUES ('E1', 'employee')",
            "INSERT INTO tb_ic_product (productid, productname, default_unit) VALUES ('G1', 'goods', 'U1')",
            "INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'general')",
            "INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES ('1100', 'cash', 1, 0)",
            "INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES ('2100', 'payable', 1, 0)",
            "INSERT INTO tb_sys_bank (BankID, BankName) VALUES ('BBL', 'bangkok')",
            "INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no, bankid) VALUES ('B1', 'SAV', 'one', "
            "'1100', 'BBL')",
            "INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no, bankid) VALUES ('B2', 'CUR', 'two', "
            "'1100', 'BBL')",
            "INSERT INTO tb_gl_template (tempid, tempname, bookid) VALUES ('TI', 'income', 'JV')",
            "INSERT INTO tb_gl_template (tempid, tempname, bookid) VALUES ('TE', 'expense', 'JV')",
            // A received cheque and an issued one in the register.
            "INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, docdate, personid, acc_id, "
            "bankid, chqno, chqdate, chqstatus, amount, inout, depositchq, status) VALUES ('CHQ', '', 'R1', '', 1, "
            "'2024-03-01', 'P01', NULL, 'BBL', '101', '2024-03-01', 'W', 1000, 'I', 'N', 'N')",
            "INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, docdate, personid, acc_id, "
            "bankid, chqno, chqdate, chqstatus, amount, inout, depositchq, status) VALUES ('CHQ', '', 'P1', '', 1, "
            "'2024-03-01', 'P01', 'B1', 'BBL', '201', '2024-03-01', 'W', 1000, 'O', NULL, 'N')",
            // Numbers as typed.
            "UPDATE tb_sys_docruning SET running_yn = 0",
        };
        for (const char* sql : masters) conn.Execute(QString::fromUtf8(sql));
        // A connection of its own, so that B sees only what A has committed and the two can wait
        // on each other's locks. It is opened last, when the masters are already stored.
        ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    }

    void TearDown() override {
        // Closed before the base class is torn down, so that no second connection is still open on
        // the company while that runs.
        other.Close();
        CompanyDbTest::TearDown();
    }

    // Every row of the case's tables, for "nothing written".
    QStringList rowsOfTables(const StoreCase& k) {
        // Gives one entry for each table, its name and its count, as in tb_vat_doctax=1. The tests
        // for a document gone wholly look for entries ending in "=0"; the equals sign keeps a
        // count of 10 from passing as 0.
        QStringList out;
        for (const QString& t : k.tables)
            out << t + QLatin1Char('=') + rowsOf(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).join(u8(","));
        return out;
    }

    // Every row of the case's tables, whole and sorted: what a refused save, delete or cancel
    // leaves as it was.
    QStringList contentsOfTables(const StoreCase& k) {
        // The statement names no order and an engine may return rows in another one after a write,
        // so they are sorted before they are compared. The table's name in front keeps equal rows
        // of two tables apart.
        QStringList out;
        for (const QString& t : k.tables) {
            QStringList rows = rowsOf(QStringLiteral("SELECT * FROM %1").arg(t));
            rows.sort();
            for (const QString& r : rows) out << t + QLatin1Char(':') + r;
        }
        return out;
    }

    // Empties the case's own tables directly, with no store involved, so it works whatever state a
    // failed case left behind. It also removes seeded rows when the table holds some: the cheque
    // register and the debt cases do that, which is why cases() lists them after the cases that
    // need those rows.
    void clear(const StoreCase& k) {
        for (const QString& t : k.tables) conn.Execute(QStringLiteral("DELETE FROM %1").arg(t));
    }

    // One debt of 1,000 the bills list.
    void openDebt(Side side) {
        // The number D1 and the amount 1,000 are relied on elsewhere: a settlement pays exactly
        // 1,000 in cash or by cheque, and the series tests remove and store D1 again by its
        // number.
        conn.Execute(QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, personid, taxno, afterdiscount, "
                                    "amountvat) VALUES ('M', 'D1', '2024-02-01', 'P01', 'T-D1', 1000, 0)")
                         .arg(side == Side::Sales ? u8("tb_ar_createar") : u8("tb_ap_createap")));
    }

    // Stores two open debts as it builds the list, so it is meant to be called once in a test and
    // its result kept or passed on.
    QVector<StoreCase> cases();

    // The kind's documents and the tax rows gone, its series numbering from N-0001.
    void fromTheSeries(const SeriesKind& k) {
        // Not each kind has a table named after its own with _sub, hence the look before the
        // delete. The tax rows go too, since the numbers start again from N-0001 and a tax number
        // left from the kind before would stand in the way.
        for (const QString& t : {k.table, k.table + u8("_sub"), u8("tb_vat_doctax")})
            if (conn.TableExists(t)) conn.Execute(QStringLiteral("DELETE FROM %1").arg(t));
        // Runs after the deletes and outside a transaction, so what it stores is committed and
        // both workstations see it.
        if (k.before) k.before(conn);
        // lastdocno holds the number to be given next: the first document becomes N-0001 and the
        // one after it N-0002. SetUp switched running_yn off for the company so that the other
        // tests keep the numbers they type; here it is switched on for this one series.
        conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = 'N-0001', pattern = NULL, running_yn = 1 "
                                    "WHERE id = ?"),
                     {cRuning::fGetRuningID(k.series)});
    }

    Connection other;  // workstation B
};

// Builds the cases in an order that matters, since forEachCase runs them as listed and a case
// clears its own tables: cheque results and deposits come before the cheque register, bills and
// settlements before the debts. Documents with lines taken from open debts read them here, at
// build time, and not when the case runs.
QVector<StoreCase> EveryStoreTest::cases() {
    QVector<StoreCase> out;
    // One number is enough for all the kinds, because each test body clears the case's tables
    // before it creates the document.
    const QString no = QStringLiteral("D-1");

    for (BankKind kind : bankKinds()) {
        // The table's row gives the kind's table and whether it needs a second bank book. Looping
        // over the kind table and not over a list of names is what brings a new kind under test
        // without an edit here.
        const BankKindRow& k = bankKind(kind);
        BankDocument d;
        d.kind = kind;
        d.docno = no;
        d.docdate = QDate(2024, 3, 15);
        d.bookId = QStringLiteral("B1");
        // Set only for the kinds that name two books; the first is B1, so the second has to be
        // another one.
        if (k.twoBooks) d.otherBookId = QStringLiteral("B2");
        d.amount = Decimal(1000);
        d.description = QStringLiteral("first");
        d.ledger.post = false;
        d.emprec = QStringLiteral("E1");
        out << storeCase(
            u8("bank ") + k.table, {k.table}, d,
            [](Connection& c, const BankDocument& b, bool isNew) {
                BankDocumentStore(c).save(b, isNew ? QString() : b.docno);
            },
            [kind, no](Connection& c) { return BankDocumentStore(c).load(kind, no); },
            [kind, no](Connection& c, const auto& shown) { BankDocumentStore(c).remove(kind, no, shown.version); });
        // Taken from the document after its number and kind are set, so that the source names D-1.
        // The test of a change and a delete at once builds its staged row from it.
        out.back().staged = d.postingSource();
    }

    for (const TradingKindRow& k : tradingKinds()) {
        // Copied out of the row, as the lambdas below capture the kind by value and run long after
        // the loop has moved on.
        const TradingKind kind = k.kind;
        out << storeCase(
            u8("trading ") + k.table, {k.table, k.table + u8("_sub")}, plainTradingDocument(kind),
            [](Connection& c, const TradingDocument& d, bool isNew) {
                TradingDocumentStore(c).save(d, isNew ? QVariantList() : d.key());
            },
            [kind, no](Connection& c) { return TradingDocumentStore(c).load(kind, no); },
            [kind, no](Connection& c, const auto& shown) {
                TradingDocumentStore(c).remove(kind, {no}, shown.version);
            });
        // Built from another plain document of the same kind; it names the same source as the one
        // saved, provided plainTradingDocument numbers it D-1, the number the load and the delete
        // above use.
        out.back().staged = plainTradingDocument(kind).postingSource();
    }

    // Before the cheque register cases, which clear the register.
    for (const ChequeResultDocKind kind : chequeResultKinds()) {
        // The side decides which seeded cheque the document may list: a result of received cheques
        // takes 101, the others the issued cheque 201.
        const ChequeResultKindRow& k = chequeResultKind(kind);
        ChequeResultDocument d;
        d.kind = kind;
        d.docno = no;
        d.docdate = QDate(2024, 3, 15);
        d.bookId = QStringLiteral("B1");
        d.description = QStringLiteral("first");
        d.emprec = QStringLiteral("E1");
        d.ledger.post = false;
        ChequeResultLine l;
        l.chqno = k.side == Side::Sales ? QStringLiteral("101") : QStringLiteral("201");
        l.bankid = QStringLiteral("BBL");
        d.lines << l;
        out << storeCase(
            u8("cheque result ") + k.doctype, {u8("tb_chq_chequeresult"), u8("tb_chq_chequeresult_sub")}, d,
            [](Connection& c, const ChequeResultDocument& x, bool isNew) {
                ChequeResultStore(c).save(x, isNew ? QString() : x.docno);
            },
            [kind, no](Connection& c) { return ChequeResultStore(c).load(kind, no); },
            [kind, no](Connection& c, const auto& shown) { ChequeResultStore(c).remove(kind, no, shown.version); });
        out.back().staged = d.postingSource();
    }
    {
        // Lists cheque 101 as the results of received cheques do. That works because each case
        // ends by deleting its document through the store before the next case begins.
        ChequeDeposit d;
        d.docno = no;
        d.docdate = QDate(2024, 3, 15);
        d.bookId = QStringLiteral("B1");
        d.description = QStringLiteral("first");
        d.emprec = QStringLiteral("E1");
        ChequeDepositLine l;
        l.chqno = QStringLiteral("101");
        l.bankid = QStringLiteral("BBL");
        d.lines << l;
        out << storeCase(
            u8("cheque deposit"), {u8("tb_chq_depositchq"), u8("tb_chq_depositchq_sub")}, d,
            [](Connection& c, const ChequeDeposit& x, bool isNew) {
                ChequeDepositStore(c).save(x, isNew ? QString() : x.docno);
            },
            [no](Connection& c) { return ChequeDepositStore(c).load(no); },
            [no](Connection& c, const auto& shown) { ChequeDepositStore(c).remove(no, shown.version); });
    }

    // Before the debt cases, which clear the debt tables.
    for (const Side side : {Side::Sales, Side::Purchase}) {
        const BillKind& k = billKind(side);
        // Stored just before the lines are read from it, and left in place: the settlement of the
        // same side reads the same debt further on.
        openDebt(side);
        BillDocument b;
        b.side = side;
        b.docno = no;
        b.docdate = QDate(2024, 3, 1);
        b.duedate = QDate(2024, 3, 31);
        b.personid = QStringLiteral("P01");
        b.description = QStringLiteral("first");
        b.emprec = QStringLiteral("E1");
        // Lines are made from what OpenDebts lists for P01, so the bill refers to the debt as
        // stored. A debt stored later for the same person would not be in this document, as the
        // list is read only once.
        for (const OpenDebt& d : OpenDebts(conn, side).list({QStringLiteral("P01"), {}, {}, {}}))
            b.lines << BillDocument::lineOf(side, d);
        out << storeCase(
            u8("bill ") + k.table, {k.table, k.lineTable}, b,
            [side](Connection& c, const BillDocument& x, bool isNew) {
                BillStore(c, side).save(x, isNew ? QString() : x.docno);
            },
            [side, no](Connection& c) { return BillStore(c, side).load(no); },
            [side, no](Connection& c, const auto& shown) { BillStore(c, side).remove(no, shown.version); });
    }

    for (const Side side : {Side::Sales, Side::Purchase}) {
        const SettlementKind& k = settlementKind(side);
        Settlement x;
        // Settles the whole of D1: one line for the debt of 1,000 and 1,000 in cash, so that the
        // payment and the lines agree and a refusal in a test is about the version and not about
        // the sums.
        x.side = side;
        x.productType = 1;
        x.docno = no;
        x.docdate = QDate(2024, 3, 1);
        x.taxno = QStringLiteral("TX-1");
        x.personid = QStringLiteral("P01");
        x.description = QStringLiteral("first");
        x.emprec = QStringLiteral("E1");
        x.ledger.post = false;
        for (const OpenDebt& d : OpenDebts(conn, side).list({QStringLiteral("P01"), {}, {}, {}}))
            x.lines << Settlement::lineOf(d);
        x.payCash = Decimal(1000);
        out << storeCase(
            u8("settlement ") + k.table, {k.table, k.lineTable}, x,
            [side](Connection& c, const Settlement& y, bool isNew) {
                SettlementStore(c, side).save(y, isNew ? QString() : y.docno);
            },
            [side, no](Connection& c) { return SettlementStore(c, side).load(no); },
            [side, no](Connection& c, const auto& shown) { SettlementStore(c, side).remove(no, shown.version); });
        out.back().staged = x.postingSource();
    }

    for (const DebtKindRow& k : debtKinds()) {
        const DebtKind kind = k.kind;
        // Starts from the kind's blank document and then sets what a save needs. The amounts are
        // derived last but for the posting and the employee: applyAmounts works from the total,
        // the VAT base and the rate, so these have to be set before it is called.
        DebtDocument d = DebtDocument::blank(kind);
        d.docno = no;
        d.docdate = QDate(2024, 3, 15);
        d.sendno = no;
        d.taxno = QStringLiteral("T-1");
        d.taxdate = QDate(2024, 3, 15);
        d.personid = QStringLiteral("P01");
        d.description = QStringLiteral("first");
        d.total = Decimal(1000);
        d.calvat = Decimal(1000);
        d.vatRate = Decimal(7);
        d.applyAmounts(debtAmounts(d.amountTerms()));
        d.ledger.post = false;
        d.emprec = QStringLiteral("E1");
        // The key is taken once the number and the other fields are filled in, and captured for
        // the load and the delete. A change in the tests edits only the description, so the key
        // stays good for the whole case.
        const DebtDocumentKey key = d.key();
        out << storeCase(
            u8("debt ") + k.table, {k.table}, d,
            [](Connection& c, const DebtDocument& x, bool isNew) {
                DebtDocumentStore(c).save(x, isNew ? DebtDocumentKey() : x.key());
            },
            [kind, key](Connection& c) { return DebtDocumentStore(c).load(kind, key); },
            [kind, key](Connection& c, const auto& shown) { DebtDocumentStore(c).remove(kind, key, shown.version); });
        out.back().staged = d.postingSource();
    }

    for (const OtherKindRow& k : otherKinds()) {
        const OtherKind kind = k.kind;
        OtherIncomeExpense d;
        // Income and expense share one type and differ here by the template they name, TI or TE,
        // both stored by SetUp.
        d.kind = kind;
        d.docno = no;
        d.docdate = QDate(2024, 3, 15);
        d.taxno = QStringLiteral("TX-1");
        d.taxdate = QDate(2024, 3, 15);
        d.personid = QStringLiteral("P01");
        d.description = QStringLiteral("first");
        d.amounts.vat = VatMode::Exclusive;
        d.amounts.vatRate = Decimal(7);
        d.amounts.total = Decimal(1000);
        d.amounts.calvat = Decimal(1000);
        d.tempid = kind == OtherKind::Income ? QStringLiteral("TI") : QStringLiteral("TE");
        d.ledger.post = false;
        d.emprec = QStringLiteral("E1");
        out << storeCase(
            u8("other ") + k.table, {k.table}, d,
            [](Connection& c, const OtherIncomeExpense& x, bool isNew) {
                OtherIncomeExpenseStore(c).save(x, isNew ? QString() : x.docno);
            },
            [kind, no](Connection& c) { return OtherIncomeExpenseStore(c).load(kind, no); },
            [kind, no](Connection& c, const auto& shown) {
                OtherIncomeExpenseStore(c).remove(kind, no, shown.version);
            });
        out.back().staged = d.postingSource();
        out.back().staged->book.clear();
    }

    for (const ChequeDirection direction : {ChequeDirection::Received, ChequeDirection::Issued}) {
        // An issued cheque is drawn on a bank book of the company, so it names B1 and the type
        // that book was stored with; a received one has no book and leaves both blank.
        ChequeRegisterEntry e;
        e.direction = direction;
        e.docno = no;
        e.docdate = QDate(2024, 3, 1);
        e.personid = QStringLiteral("P01");
        e.paydesc = QStringLiteral("payer");
        if (direction == ChequeDirection::Issued) {
            e.bankBook = QStringLiteral("B1");
            e.accType = QStringLiteral("SAV");
        }
        e.bankid = QStringLiteral("BBL");
        e.chqno = QStringLiteral("111");
        e.chqdate = QDate(2024, 3, 31);
        e.amount = Decimal(1000);
        e.description = QStringLiteral("first");
        e.emprec = QStringLiteral("E1");
        out << storeCase(
            direction == ChequeDirection::Issued ? u8("cheque register issued") : u8("cheque register received"),
            {u8("tb_chq_chequetrans")}, e,
            [direction](Connection& c, const ChequeRegisterEntry& x, bool isNew) {
                ChequeRegisterStore(c, direction).save(x, isNew ? QString() : x.docno);
            },
            [direction, no](Connection& c) { return ChequeRegisterStore(c, direction).load(no); },
            [direction, no](Connection& c, const auto& shown) {
                ChequeRegisterStore(c, direction).remove(no, shown.version);
            });
    }

    for (const StockKindRow& k : stockKinds()) {
        const StockKind kind = k.kind;
        // Transfers and the other stock documents keep their quantity and store in different
        // columns, so the column is chosen by the kind's line shape. A transfer fills two stores,
        // S1 out and S2 in; the rest only S1.
        StockDocument d;
        d.kind = kind;
        d.docno = no;
        d.docdate = QDate(2024, 3, 15);
        d.description = QStringLiteral("first");
        d.emprec = QStringLiteral("E1");
        if (k.hasEmployee) d.empid = QStringLiteral("E1");
        // Two lines of goods: a transfer's from one store into another.
        DocumentLine l = blankLine(StockDocument::lineDescriptor(kind));
        const bool transfer = k.shape == StockLineShape::Transfer;
        l.setText(0, QStringLiteral("G1"));
        l.setText(1, QStringLiteral("goods"));
        l.setAmount(transfer ? int(transferline::Quantity) : int(stockline::Quantity), Decimal(1));
        l.setText(transfer ? int(transferline::StoreOut) : int(stockline::Store), QStringLiteral("S1"));
        if (transfer) l.setText(transferline::StoreIn, QStringLiteral("S2"));
        // Two equal lines rather than one, so that the test of reading beside a delete has more
        // than a single row to find missing.
        d.lines = {l, l};
        const StockDocumentKey key = d.key();
        out << storeCase(
            u8("stock ") + k.table, {k.table, k.lineTable()}, d,
            [](Connection& c, const StockDocument& x, bool isNew) {
                StockDocumentStore(c).save(x, isNew ? StockDocumentKey() : x.key());
            },
            [kind, key](Connection& c) { return StockDocumentStore(c).load(kind, key); },
            [kind, key](Connection& c, const auto& shown) { StockDocumentStore(c).remove(kind, key, shown.version); });
    }

    for (const CountKind kind : {CountKind::Sheet, CountKind::Result}) {
        const CountKindRow& k = countKind(kind);
        // The sheet and the result use different column lists, and a count result also names the
        // employee who counted. The columns filled below are in both lists.
        CountDocument d;
        d.kind = kind;
        d.docno = no;
        d.docdate = QDate(2024, 3, 15);
        d.description = QStringLiteral("first");
        d.emprec = QStringLiteral("E1");
        if (kind == CountKind::Result) d.empcount = QStringLiteral("E1");
        DocumentLine l(kind == CountKind::Sheet ? countline::kSheetColumns : countline::kResultColumns);
        l.setText(countline::ProductCode, QStringLiteral("G1"));
        l.setText(countline::Name, QStringLiteral("goods"));
        l.setText(countline::Store, QStringLiteral("S1"));
        l.setAmount(countline::Book, Decimal(3));
        d.lines = {l, l};
        out << storeCase(
            u8("count ") + k.table, {k.table, k.lineTable()}, d,
            [](Connection& c, const CountDocument& x, bool isNew) {
                CountDocumentStore(c).save(x, isNew ? QString() : x.docno);
            },
            [kind, no](Connection& c) { return CountDocumentStore(c).load(kind, no); },
            [kind, no](Connection& c, const auto& shown) { CountDocumentStore(c).remove(kind, no, shown.version); });
    }

    for (const OrderKindRow& k : orderKinds()) {
        const OrderKind kind = k.kind;
        // One line of one unit at 100, with the amount of 100 set outright: nothing here works it
        // out from quantity and price.
        OrderDocument d;
        d.kind = kind;
        d.docno = no;
        d.docdate = QDate(2024, 3, 15);
        d.personid = QStringLiteral("P01");
        d.description = QStringLiteral("first");
        d.emprec = QStringLiteral("E1");
        DocumentLine l = blankLine(OrderDocument::lineDescriptor(kind));
        l.setText(salesline::ProductCode, QStringLiteral("G1"));
        l.setText(salesline::Name, QStringLiteral("goods"));
        l.setText(salesline::Unit, QStringLiteral("U1"));
        l.setAmount(salesline::Quantity, Decimal(1));
        l.setAmount(salesline::Price, Decimal(100));
        l.setAmount(salesline::Amount, Decimal(100));
        d.lines << l;
        // Orders are the family here that passes a cancel. The text member has to be written out
        // to reach that last parameter, although it is the default one.
        out << storeCase(
            u8("order ") + k.table, {k.table, OrderDocument::lineTable(kind).table}, d,
            [](Connection& c, const OrderDocument& x, bool isNew) {
                OrderDocumentStore(c).save(x, isNew ? QString() : x.docno);
            },
            [kind, no](Connection& c) { return OrderDocumentStore(c).load(kind, no); },
            [kind, no](Connection& c, const auto& shown) { OrderDocumentStore(c).remove(kind, no, shown.version); },
            &OrderDocument::description,
            [kind, no](Connection& c, const auto& shown) { OrderDocumentStore(c).cancel(kind, no, shown.version); });
    }

    {
        // The voucher is keyed by a list of values and not by a number alone, so the key is taken
        // from the document and used for the load, the change and the delete.
        const JournalVoucher v = plainJournalVoucher();
        const QVariantList key = v.key();
        out << storeCase(
            u8("journal voucher"), {u8("tb_gl_trans"), u8("tb_gl_transsub")}, v,
            [](Connection& c, const JournalVoucher& x, bool isNew) {
                JournalVoucherStore(c).save(x, isNew ? QVariantList() : x.key());
            },
            [key](Connection& c) { return JournalVoucherStore(c).load(key); },
            [key](Connection& c, const auto& shown) { JournalVoucherStore(c).remove(key, shown.version); });
    }

    for (const Side side : {Side::Sales, Side::Purchase}) {
        // A tax row is stored with no header and lines apart, and its store is handed the whole
        // row as it was shown instead of a version. The amounts agree with each other: 100 at 7
        // per cent gives 7, and 107 in all.
        VatInvoice v;
        v.side = side;
        v.taxno = QStringLiteral("IV-1");
        v.taxdate = QDate(2024, 3, 15);
        v.personid = QStringLiteral("P01");
        v.description = QStringLiteral("first");
        v.taxMonth = 3;
        v.taxYear = 2024;
        v.vatRate = Decimal(7);
        v.amount = Decimal(100);
        v.vat = Decimal(7);
        v.total = Decimal(107);
        v.emprec = QStringLiteral("E1");
        const VatKey key = v.key();
        out << storeCase(
            u8("tax register ") + vatRegisterKind(side).title, {u8("tb_vat_doctax")}, v,
            [](Connection& c, const VatInvoice& x, bool isNew) {
                // A change carries the row as it was read beside it (its stored text in emprec).
                std::optional<VatInvoice> shown;
                // Rebuilds what was shown from the changed row. The read put the stored
                // description into emprec as well; after a change to U3 the row holds U3 in
                // description and "first" in emprec, and copying that back gives the row as read.
                // It works only because the tests change nothing but the description.
                if (!isNew) {
                    shown = x;
                    shown->description = x.emprec;
                }
                VatRegisterStore(c).save(x, shown);
            },
            [key](Connection& c) -> std::optional<VatInvoice> {
                // The copy into emprec is made at read time, before a test edits the description,
                // so the two differ only after an edit. The row saved later carries that text as
                // its emprec.
                std::optional<VatInvoice> r = VatRegisterStore(c).read(key);
                if (r) r->emprec = r->description;
                return r;
            },
            [](Connection& c, const VatInvoice& shown) {
                // The row as it was shown (its stored text kept in emprec by the read).
                VatInvoice row = shown;
                row.description = shown.emprec;
                VatRegisterStore(c).remove(row);
            });
    }

    {
        // Keyed by the product, not by a document number, and it has no description. The unit
        // therefore plays the part of the text: a change to U2 stores U2 as the unit.
        SalesPriceList l;
        l.productId = QStringLiteral("G1");
        l.unitId = QStringLiteral("U1");
        // One rule is needed, because the test of reading beside a delete asserts that a kind with
        // a second table was stored with lines.
        DocumentLine r = blankLine(SalesPriceList::ruleDescriptor());
        r.setAmount(priceline::FromQty, Decimal(1));
        r.setAmount(priceline::ToQty, Decimal(10));
        r.setDate(priceline::FromDate, QDate(2024, 1, 1));
        r.setDate(priceline::ToDate, QDate(2024, 1, 31));
        r.setText(priceline::Customer, QStringLiteral("P01"));
        r.setAmount(priceline::Price, Decimal(90));
        l.rules << r;
        out << storeCase(
            u8("sales price list"), {u8("tb_sal_pricelist"), u8("tb_sal_pricelist_sub")}, l,
            [](Connection& c, const SalesPriceList& x, bool isNew) {
                SalesPriceListStore(c).save(x, isNew ? QString() : x.productId);
            },
            [](Connection& c) { return SalesPriceListStore(c).load(QStringLiteral("G1")); },
            [](Connection& c, const auto& shown) {
                SalesPriceListStore(c).remove(QStringLiteral("G1"), shown.version);
            },
            &SalesPriceList::unitId);
    }
    return out;
}

// A refusal of the save; empty when it was saved.
QString refusalOf(const std::function<void()>& save) {
    // Only the two kinds of refusal a store gives are turned into text. A std::logic_error or an
    // engine's failure passes through to forEachCase and fails the case, so it cannot be taken for
    // a refusal. A refusal with no message still gives "refused", which keeps empty for a save
    // that went through.
    try {
        save();
    } catch (const DocumentFault& r) {
        return r.message.isEmpty() ? u8("refused") : r.message;
    } catch (const NumberRefused& r) {
        return r.message.isEmpty() ? u8("refused") : r.message;
    }
    return QString();
}

// Joins a thread however the scope ends, so that a refusal or failure on the way never ends
// the test program.
struct Joined {
    // A reference, so the guard can be set up over a thread that has not started yet. It has to be
    // declared outside the block that holds the transaction: on an early exit the transaction then
    // ends first and frees the waiting thread, where the other order would join a thread that
    // waits for a lock still held.
    std::thread& thread;
    ~Joined() {
        // A std::thread destroyed while joinable ends the program. The test is false when the
        // thread was never started and when the body joined it already, so both are harmless here.
        if (thread.joinable()) thread.join();
    }
};

// Runs `body` for every case, a case that throws reported and the next one run.
template <class Body>
void forEachCase(const QVector<StoreCase>& cases, Body body) {
    // Runs in the order of the list, which cases() depends on. The trace names the case in each
    // failure reported from the body, also those from lambdas it calls.
    for (const StoreCase& k : cases) {
        SCOPED_TRACE(k.name.toStdString());
        try {
            // A fatal assertion in the body returns from the body alone, so the loop goes on as it
            // does after an exception. The next case starts by clearing its own tables and does
            // not depend on this one having finished.
            body(k);
        } catch (const DocumentFault& r) {
            ADD_FAILURE() << "refused: " << r.message.toStdString();
        } catch (const NumberRefused& r) {
            ADD_FAILURE() << "number refused: " << r.message.toStdString();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST_P(EveryStoreTest, AStaleSaveIsRefusedAndTheOtherWorkstationsChangeStays) {
    forEachCase(cases(), [&](const StoreCase& k) {
        clear(k);
        k.create(conn);
        // Both read before either saves, so they hold the same version. B's save then makes A's
        // the stale one.
        const Shown a = k.show(conn);
        const Shown b = k.show(other);
        b(other, QStringLiteral("U2"), true);
        EXPECT_FALSE(refusalOf([&] { a(conn, QStringLiteral("U3"), true); }).isEmpty()) << "A's save was not refused";
        // A refused save must not leave the connection inside a transaction, or the reads after it
        // would run there and the next save would nest in it.
        EXPECT_EQ(conn.TransactionLevel(), 0);
        // Read through A's connection after its refusal: U2 shows that B's change was committed
        // and that nothing of U3 was.
        EXPECT_EQ(k.storedText(conn), QStringLiteral("U2"));
        // The case ends with the store's own delete and not with clear, since several cases use
        // the same cheques and debts and clear empties only this case's tables.
        k.remove(conn, true);
    });
}

TEST_P(EveryStoreTest, ASaveOverADocumentDeletedMeanwhileIsRefusedAndWritesNothing) {
    forEachCase(cases(), [&](const StoreCase& k) {
        clear(k);
        k.create(conn);
        const Shown a = k.show(conn);
        // B deletes what it reads at that moment, so its delete goes through, while A still holds
        // the document as it was before.
        k.remove(other, true);
        // Counts are enough here: the document is gone, so a save that wrote it again, or wrote
        // lines without a header, would raise one of them.
        const QStringList before = rowsOfTables(k);
        EXPECT_FALSE(refusalOf([&] { a(conn, QStringLiteral("U3"), true); }).isEmpty()) << "A's save was not refused";
        EXPECT_EQ(conn.TransactionLevel(), 0);
        EXPECT_EQ(rowsOfTables(k), before);
    });
}

// A workstation's save, delete or cancel of what it was shown never replaces or removes another
// version of it: one another workstation saved since, nor a document another deleted and made
// again under its number, though its version would count as the one shown did (both as made,
// or both changed once). Refused in Thai as a stale save is, each act told as itself (a delete
// is not told "before saving the change"); the other's document stays whole.
TEST_P(EveryStoreTest, WhatAWorkstationShowedNeverReplacesOrRemovesAnotherVersionOfIt) {
    // Names the act tried by the test; it is turned into the store's ShownAct below, which decides
    // the wording expected.
    enum class Act { Save, Delete, Cancel };
    // In the second and third rows B's document has been through as many saves as the one A holds:
    // made once each, or made and changed once each. A version that merely counted the saves would
    // take one for the other, so these rows need versions that are not used again for the same
    // number.
    const struct {
        const char* name;
        bool shownChanged;  // A shows it after a change
        bool madeAgain;     // B deletes it and makes another under its number
        bool changedByB;    // B then changes what it shows
    } meanwhile[] = {{"changed by B", false, false, true},
                     {"made again by B", false, true, false},
                     {"changed once, made again and changed once by B", true, true, true}};
    forEachCase(cases(), [&](const StoreCase& k) {
        // A kind that cancels goes through nine runs, three histories by three acts; the others
        // through six.
        for (const auto& m : meanwhile)
            for (const Act act : {Act::Save, Act::Delete, Act::Cancel}) {
                if (act == Act::Cancel && !k.cancels) continue;
                SCOPED_TRACE(std::string(m.name) + (act == Act::Save     ? ", A saves"
                                                    : act == Act::Delete ? ", A deletes"
                                                                         : ", A cancels"));
                clear(k);
                k.create(conn);
                // Saved on A's own connection before A's last read, so A holds the changed
                // document with the version of that change.
                if (m.shownChanged) k.show(conn)(conn, QStringLiteral("U1"), true);
                const Shown a = k.show(conn);
                if (m.madeAgain) {
                    k.remove(other, true);
                    // Made with the text U2, so that the check at the end of the run reads the
                    // same in the three histories: whatever B did last, U2 is what has to be
                    // stored.
                    k.createAs(other, QStringLiteral("U2"));
                }
                if (m.changedByB) k.show(other)(other, QStringLiteral("U2"), true);
                // Whole rows are kept and not counts, since a save over another version would
                // change the content of rows and leave their number alone.
                const QStringList before = contentsOfTables(k);
                const QString refusal = refusalOf([&] {
                    if (act == Act::Save)
                        a(conn, QStringLiteral("U3"), true);
                    else if (act == Act::Delete)
                        a.remove(conn);
                    else
                        a.cancel(conn);
                });
                const ShownAct told = act == Act::Save     ? ShownAct::Save
                                      : act == Act::Delete ? ShownAct::Delete
                                                           : ShownAct::Cancel;
                // The tax register has no document number to name, so it answers with a message of
                // its own. The others are checked in pieces, as the text between them holds the
                // number and the name of the user, which differ from case to case.
                if (k.name.startsWith(u8("tax register")))
                    EXPECT_EQ(refusal, vatChangedMessage(told));
                else
                    EXPECT_TRUE(refusal.startsWith(u8("เอกสารเลขที่ ")) && refusal.contains(u8(" ถูกแก้ไขโดย ")) &&
                                refusal.contains(u8("\r\nโปรดเปิดเอกสารนี้ใหม่อีกครั้ง ")))
                        << "A was not refused as of a stale version: " << refusal.toStdString();
                // Each act told as itself, the tax register's too.
                const char* const words = act == Act::Save ? " ก่อนบันทึกการแก้ไข.."
                                          : act == Act::Delete ? " ก่อนลบ.."
                                                               : " ก่อนยกเลิก..";
                EXPECT_TRUE(refusal.endsWith(u8(words))) << refusal.toStdString();
                EXPECT_EQ(conn.TransactionLevel(), 0);
                EXPECT_EQ(contentsOfTables(k), before);
                // Tells a refusal that left B's document in place from one that came after A had
                // already removed or replaced it.
                EXPECT_EQ(k.storedText(conn), QStringLiteral("U2"));
                k.remove(conn, true);
            }
    });
}

// The company's counter one short of 2,147,483,647: the first store's new document takes that
// number, its change and every later store's saves pass it. Every store saves a new document
// and a change of it, and refuses a stale save and delete of it as it does below that number;
// a save of what it shows now goes through.
TEST_P(EveryStoreTest, VersionsPastTheLargest32BitNumberAreStoredAndComparedWhole) {
    // The value is 2,147,483,646. The next stamp is still within 32 bits and the one after that is
    // not, so both sides of the limit come up within the first case.
    const qint64 counter = qint64(INT32_MAX) - 1;
    // Raises the counter for the company and is done before any case runs; the cases after the
    // first start beyond the limit.
    schema::keepVersionStampsAhead(conn, counter);
    const auto stamp = [&] { return schema::lastVersionStamp(conn).value_or(0); };
    forEachCase(cases(), [&](const StoreCase& k) {
        clear(k);
        k.create(conn);
        // A's version is taken before B's save, so in the first case the two versions compared lie
        // on either side of the limit. If either were cut to 32 bits the stale save could pass or
        // the good one be refused.
        const Shown a = k.show(conn);
        k.show(other)(other, QStringLiteral("U2"), true);
        EXPECT_EQ(k.storedText(conn), QStringLiteral("U2"));
        const QStringList before = contentsOfTables(k);
        EXPECT_FALSE(refusalOf([&] { a(conn, QStringLiteral("U3"), true); }).isEmpty()) << "A's save was not refused";
        EXPECT_FALSE(refusalOf([&] { a.remove(conn); }).isEmpty()) << "A's delete was not refused";
        EXPECT_EQ(contentsOfTables(k), before);
        // The other half of the check: a save of what is stored now has to be let through, or a
        // store that refused each large version would pass the lines above.
        EXPECT_EQ(refusalOf([&] { k.show(conn)(conn, QStringLiteral("U4"), true); }), QString());
        EXPECT_EQ(k.storedText(conn), QStringLiteral("U4"));
        k.remove(conn, true);
    });
    // Guards the test itself: if the stamps never went past the limit, the cases would have shown
    // nothing about it.
    EXPECT_GT(stamp(), qint64(INT32_MAX));
}

// A document is read with its lines at one moment, in every store: another workstation's
// delete that commits between the read of its header and that of its lines (held at its
// commit until the lines' read is about to start, or on a server with its lines' table locked
// so that the read waits there for the commit) leaves it read whole as it was, never its header
// with no lines. SQLite in its write-ahead log and in its rollback journal.
TEST_P(EveryStoreTest, ADocumentIsReadWithItsLinesAtOneMomentBesideADelete) {
    // Built once and used for both journal modes. The cheque register and debt cases have one
    // table and return before they clear it, so the seeded cheques and the open debts are still
    // there for the second round.
    const QVector<StoreCase> every = cases();
    for (const bool rollbackJournal : isPg() ? std::vector<bool>{false} : std::vector<bool>{false, true}) {
        SCOPED_TRACE(rollbackJournal ? "in its rollback journal" : "as the company keeps it");
        // SQLite leaves its write-ahead log only while no other connection has the file open, so B
        // is closed for the switch and opened again after it.
        if (rollbackJournal) {
            other.Close();
            keepRollbackJournal();
            ASSERT_TRUE(other.Open(connectionText()));
        }
        forEachCase(every, [&](const StoreCase& k) {
            // Tested before the clear, so a kind without lines leaves its tables untouched.
            if (k.tables.size() < 2) return;  // no lines
            clear(k);
            k.create(conn);
            // Taken while nothing else runs, this is the count a whole read must give. The
            // assertion that it is above 0 keeps the test from passing on a document stored
            // without lines.
            const std::optional<qsizetype> stored = k.linesRead(conn);
            ASSERT_TRUE(stored && *stored > 0);
            // A workstation that has not read the kind yet: its server plans each statement as
            // it first sends it, and a plan of the lines waits for the delete's lock.
            Connection reader;
            ASSERT_TRUE(reader.Open(connectionText()));
            // The server's number for the reader's session, so that the held delete can tell when
            // this reader, and not some other session, waits. SQLite has no such number and gets
            // -1.
            const qint64 pid = isPg() ? reader.Scalar(u8("SELECT pg_backend_pid()")).toLongLong() : -1;
            // The delete runs without a transaction of its own here, as HeldWrite keeps one open
            // around it and decides when it commits. The lines' table is passed because the commit
            // has to fall between the read of the header and that of the lines.
            HeldWrite held(
                connectionText(), [&](Connection& c) { k.remove(c, false); }, k.tables[1], pid);
            // Either answer is right: not found when the read saw the time after the delete, or
            // all the lines when it saw the time before it. What must not come back is a header
            // with fewer lines than were stored.
            std::optional<qsizetype> read;
            if (isPg()) {
                read = k.linesRead(reader);
                EXPECT_TRUE(held.readerWaited()) << "the read did not wait for the delete";
            } else {
                // Without a server to make the reader wait, the commit is set off from the
                // reader's own statements: it happens as the reader is about to read the lines'
                // table. fired() shows that this point was reached, so a load that never read the
                // lines does not pass unnoticed.
                const CommitBeforeRead between(reader, k.tables[1], held);
                read = k.linesRead(reader);
                EXPECT_TRUE(between.fired()) << "the lines were not read";
            }
            EXPECT_EQ(held.failure(), QString());
            // The message reads the count only when the check fails, and then the count exists, as
            // a read that found nothing passes.
            EXPECT_TRUE(!read || *read == *stored) << "read with " << *read << " of its " << *stored << " lines";
            // The delete must be stored by now. If it had been rolled back, the reader would have
            // seen the document whole for no reason that matters here.
            EXPECT_FALSE(k.linesRead(conn)) << "the delete was not committed";
        });
    }
}

TEST_P(EveryStoreTest, ASaveOrDeleteWithNoTransactionOpenWritesNothing) {
    forEachCase(cases(), [&](const StoreCase& k) {
        clear(k);
        k.create(conn);
        const Shown a = k.show(conn);
        const QStringList before = rowsOfTables(k);
        // A missing transaction is a mistake of the calling program and comes as std::logic_error,
        // not as a refusal meant for the user. It is thrown although what A was shown is current,
        // so the state of the document plays no part.
        EXPECT_THROW(a(conn, QStringLiteral("U3"), false), std::logic_error);
        EXPECT_THROW(k.remove(conn, false), std::logic_error);
        EXPECT_EQ(rowsOfTables(k), before);
        // Read on B's connection, which sees only what is committed. The price list answers with
        // its unit, U1, the others with the description they were made with.
        EXPECT_EQ(k.storedText(other), k.name.startsWith(u8("sales price")) ? u8("U1") : u8("first"));
        k.remove(conn, true);
    });
}

// A new document whose number a header dropped outside the program left to its lines and
// postings is saved, refused in the store's own words, or fails on the lines' key told in
// Thai, never in the engine's words.
TEST_P(EveryStoreTest, ANewDocumentOverAHeaderDroppedWithItsRowsLeftIsToldInThai) {
    forEachCase(cases(), [&](const StoreCase& k) {
        clear(k);
        k.create(conn);
        // The first table is the header's, and only that one is emptied below. Lines, postings and
        // tax rows stay behind as they would after a header was removed by hand.
        const QString header = k.tables.first();
        // A plain copy with the same columns in the same order, which is what lets the rows be put
        // back with SELECT * further down.
        conn.Execute(QStringLiteral("CREATE TABLE dropped_header AS SELECT * FROM %1").arg(header));
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(header));
        QString refusal;
        try {
            // refusalOf turns only the stores' refusals into text, so a duplicate key is caught
            // apart and its description taken. Another failure of the engine reaches forEachCase
            // and fails the case.
            refusal = refusalOf([&] { k.create(conn); });
        } catch (const DbDuplicateKey& e) {
            refusal = e.description();
        }
        EXPECT_EQ(conn.TransactionLevel(), 0);
        // The first document deleted whole, for the next case.
        if (!refusal.isEmpty()) conn.Execute(QStringLiteral("INSERT INTO %1 SELECT * FROM dropped_header").arg(header));
        // Dropped in either outcome, as the next case makes a table of the same name. When the
        // second create went through, its own header is stored and the copy is not put back.
        conn.Execute(QStringLiteral("DROP TABLE dropped_header"));
        k.remove(conn, true);
        if (!refusal.isEmpty()) {
            // One Thai letter or sign, U+0E01 to U+0E5B, is enough to pass; the loop below then
            // makes sure that no English word of the engine was carried along inside the text.
            EXPECT_TRUE(std::any_of(refusal.cbegin(), refusal.cend(), [](QChar c) {
                return c.unicode() >= 0x0E01 && c.unicode() <= 0x0E5B;
            })) << refusal.toStdString();
            for (const char* engine : {"duplicate", "unique", "constraint"})
                EXPECT_FALSE(refusal.contains(QLatin1String(engine), Qt::CaseInsensitive)) << refusal.toStdString();
        }
    });
}

// A delete of a document another workstation deleted meanwhile is refused as gone, in one
// answer for every store (the tax register's row as changed), and writes nothing.
TEST_P(EveryStoreTest, ADeleteOfADocumentDeletedMeanwhileIsRefusedAsGone) {
    forEachCase(cases(), [&](const StoreCase& k) {
        clear(k);
        k.create(conn);
        // Deleted by B, so that A's delete finds nothing. The case's remove then uses the fresh
        // document in place of the one it cannot read.
        k.remove(other, true);
        const QStringList before = rowsOfTables(k);
        // The answer must name the document: the text may not end at the blank where the number
        // belongs, as in a message that finishes with D-1.
        const QString refusal = refusalOf([&] { k.remove(conn, true); });
        if (k.name.startsWith(u8("tax register")))
            EXPECT_EQ(refusal, vatChangedMessage(ShownAct::Delete));
        else
            EXPECT_TRUE(refusal.startsWith(u8("ไม่พบเอกสารเลขที่ ")) && !refusal.endsWith(u8(" ")))
                << refusal.toStdString();
        EXPECT_EQ(conn.TransactionLevel(), 0);
        EXPECT_EQ(rowsOfTables(k), before);
    });
}

// Two workstations at once: A's save or delete is held uncommitted while B's save or delete of
// what it was shown runs; B waits and, once A commits, is refused in the store's own words:
// what it was shown is gone or changed. Never a deadlock nor an engine's text, and never lines
// left without their header.
TEST_P(EveryStoreTest, ASaveOrDeleteHeldOpenMakesTheOtherWaitAndRefuse) {
    // Cancel is left out here: the races are between the two acts that each kind has.
    enum class Act { Save, Delete };
    struct Race {
        const char* name;
        Act a, b;
    };
    // The first act is held uncommitted and the second runs meanwhile. Two deletes are not among
    // the pairs.
    const Race races[] = {{"two saves", Act::Save, Act::Save},
                          {"a save, then a delete", Act::Save, Act::Delete},
                          {"a delete, then a save", Act::Delete, Act::Save}};
    forEachCase(cases(), [&](const StoreCase& k) {
        for (const Race& r : races) {
            SCOPED_TRACE(r.name);
            clear(k);
            k.create(conn);
            const Shown a = k.show(conn);
            // Read through B's connection before A acts, but carried out later on a third
            // connection opened in the thread. What is shown is plain data and can move between
            // connections.
            const Shown b = k.show(other);
            // Says only that the thread has its connection and is about to act, not that it waits;
            // the check after it shows the wait. It is also set when no connection could be had,
            // or the loop below would spin for ever.
            std::atomic<bool> held{false};
            // Written by the thread and read after the join, so it needs no lock of its own.
            QString bOutcome;  // empty: done; else the refusal or the failure
            std::thread run;
            const Joined joined{run};
            {
                Transaction tx(conn);
                // Neither act opens a transaction, because the one above is already open and has
                // to stay uncommitted while B runs.
                if (r.a == Act::Save)
                    a(conn, QStringLiteral("U2"), false);
                else
                    k.remove(conn, false);
                run = std::thread([&] {
                    // Opened inside the thread, as a Qt database connection may be used only from
                    // the thread that made it.
                    Connection c;
                    if (!c.Open(connectionText())) {
                        bOutcome = u8("failed: no second connection");
                        held = true;
                        return;
                    }
                    held = true;
                    try {
                        if (r.b == Act::Save)
                            b(c, QStringLiteral("U3"), true);
                        else
                            b.remove(c);
                    } catch (const DocumentFault& f) {
                        bOutcome = u8("refused: ") + f.message;
                    } catch (const NumberRefused& f) {
                        bOutcome = u8("failed: refused as a numbering failure: ") + f.message;
                    } catch (const std::exception& e) {
                        bOutcome = u8("failed: ") + QString::fromUtf8(e.what());
                    } catch (...) {
                        // Nothing may leave the thread's function, since an exception that did
                        // would end the whole program. The last handler is there for what does not
                        // derive from std::exception.
                        bOutcome = u8("failed: an unknown exception");
                    }
                });
                while (!held) std::this_thread::yield();
                // Checked before the commit: once A commits, B goes on and there is no wait left
                // to see. A miss is reported but does not stop the run, so the commit and the join
                // still follow.
                EXPECT_TRUE(anotherWaitsFor(conn)) << "B did not wait";
                tx.commit();
            }
            run.join();
            EXPECT_FALSE(bOutcome.startsWith(u8("failed"))) << bOutcome.toStdString();
            EXPECT_TRUE(bOutcome.startsWith(u8("refused"))) << "B's save or delete went through";
            const QString text = k.storedText(conn);
            // Where A saved first its text must have outlived B's act, a delete as well as a save.
            // Where A deleted there is no text to compare and the counts below are checked.
            if (r.a == Act::Save) {
                EXPECT_EQ(text, QStringLiteral("U2"));
            }
            if (text.isEmpty()) {
                // Gone wholly: no line of it stays.
                for (const QString& t : rowsOfTables(k)) EXPECT_TRUE(t.endsWith(u8("=0"))) << t.toStdString();
            } else {
                k.remove(conn, true);
            }
        }
    });
}

// A workstation's work on a connection and a thread of its own, begun at once: its backend
// (below 0 where the engine has none to name), then what came of it (empty: done; else the
// refusal or the failure).
class AtItsDesk {
public:
    // Starts the thread and returns only when it has its connection or has failed to get one, so
    // pid() can be used straight away. The text and the work are captured by value, as the
    // caller's arguments may be gone before the thread ends.
    AtItsDesk(const QString& connectionText, std::function<void(Connection&)> work)
        : m_thread([this, connectionText, work = std::move(work)] { run(connectionText, work); }) {
        while (m_pid == 0) std::this_thread::yield();
    }
    // Waits for the work to end. Whatever the work waits on has to be let go before this runs,
    // which is why the test declares its two desks outside the block with the connections that
    // hold the locks.
    ~AtItsDesk() { join(); }
    // The thread keeps a pointer to this object, so it must stay where it was made; the test
    // builds it in place with emplace.
    AtItsDesk(const AtItsDesk&) = delete;
    AtItsDesk& operator=(const AtItsDesk&) = delete;

    qint64 pid() const { return m_pid; }
    bool done() const { return m_done; }
    // Joins first, so the text is complete and safe to read from the calling thread. The call
    // waits as long as the work does.
    QString outcome() {
        join();
        return m_outcome;
    }

private:
    void join() {
        if (m_thread.joinable()) m_thread.join();
    }
    void run(const QString& text, const std::function<void(Connection&)>& work) {
        Connection c;
        if (!c.Open(text)) {
            m_outcome = u8("failed: no connection");
            m_done = true;
            // Set last on this path. The constructor goes on as soon as the number is no longer 0,
            // and by then done() and the outcome already tell of the failure.
            m_pid = -1;
            return;
        }
        // An engine other than PostgreSQL gets -1 and not 0, because the constructor waits for 0
        // to change.
        m_pid = c.engine() == DbEngine::PostgreSQL ? c.Scalar(u8("SELECT pg_backend_pid()")).toLongLong() : -1;
        try {
            work(c);
        } catch (const DocumentFault& f) {
            m_outcome = u8("refused: ") + f.message;
        } catch (const NumberRefused& f) {
            // A numbering refusal counts as a failure here and not as a refusal: the document is a
            // stored one, so its change or delete has no number to take.
            m_outcome = u8("failed: refused as a numbering failure: ") + f.message;
        } catch (const std::exception& e) {
            m_outcome = u8("failed: ") + QString::fromUtf8(e.what());
        } catch (...) {
            m_outcome = u8("failed: an unknown exception");
        }
        // Set after the outcome in each way out, which lets waitsBehind stop watching a desk that
        // has finished.
        m_done = true;
    }

    // These members stand before the thread on purpose: members are set up in the order they are
    // declared, and the thread starts using them at once.
    std::atomic<qint64> m_pid{0};
    std::atomic<bool> m_done{false};
    QString m_outcome;
    std::thread m_thread;
};

// Waits until the workstation's backend waits on a lock another holds (on `holder`'s, when
// given), or until its work has ended; whether it waited so.
bool waitsBehind(Connection& watch, const AtItsDesk& desk, qint64 holder = 0) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);  // a guard, not a measure
    while (!desk.done() && std::chrono::steady_clock::now() < giveUp) {
        // PostgreSQL lists here the sessions that the given one waits for, for row locks and
        // advisory locks alike; unnest makes a row of each. No rows means that it does not wait at
        // this moment, and the loop asks again.
        QSqlQuery q = watch.Query(u8("SELECT unnest(pg_blocking_pids(CAST(? AS integer)))"), {desk.pid()});
        while (q.next())
            if (holder == 0 || q.value(0).toLongLong() == holder) return true;
        std::this_thread::yield();
    }
    // Reached when the work ended or the time ran out without the wait being seen. The callers
    // expect true, so both show up as a failure.
    return false;
}

// A change and a delete of one document at once, on every kind that stages a voucher. The one
// begun first waits on the staged voucher's rows behind another workstation that writes them
// again (as a change of the document does) and commits, then behind a workstation holding the
// stored header; the other begins meanwhile. Once the header is let go they take turns: the
// first acts, the other, of what was shown before the first acted, is refused. Never a
// deadlock between them: each takes its locks in one order, the document's own claim first.
TEST_P(EveryStoreTest, AChangeAndADeleteOfOneDocumentAtOnceTakeTurns) {
    // On an engine that claims names the order of the waits can be staged step by step. On the
    // other the writers take turns as a whole, so only the outcome is checked.
    const bool server = conn.claimsNames();
    const QString stageIt = u8(
        "INSERT INTO tb_gl_trans2plm (branchid, docdate, bookid, docno, description, totalbalance, post_yn, recdate, "
        "commitpost, docno_ref, app_rec, doctype) VALUES ('', '2024-03-15', 'JV', ?, 'staged', 0, 0, '2024-03-15', 0, "
        "?, ?, ?)");
    const QString itsStaged = u8(" FROM tb_gl_trans2plm WHERE app_rec = ? AND doctype = ? AND docno_ref = ?");
    forEachCase(cases(), [&](const StoreCase& k) {
        if (!k.staged) return;
        const postings::PostingSource& s = *k.staged;
        // Two lists because the two statements take their values in different orders: the insert
        // wants number, number, module and kind, the search module, kind and number.
        const QVariantList staged{s.docno, s.docno, s.module, s.kind};
        const QVariantList source{s.module, s.kind, s.docno};
        for (const bool deleteFirst : {true, false}) {
            SCOPED_TRACE(deleteFirst ? "the delete first" : "the change first");
            clear(k);
            k.create(conn);
            // Staged outside the store, so the row is there whatever the case's own save staged.
            // It carries the document's number as its reference, which is how the delete has to
            // find it.
            conn.Execute(stageIt, staged);
            const Shown shown = k.show(conn);
            // Both acts use the one document read above, so whichever goes second holds what is
            // out of date. shown is captured by reference and is declared before the two desks, so
            // it outlives their threads.
            const auto act = [&](bool change) -> std::function<void(Connection&)> {
                if (change) return [&](Connection& c) { shown(c, QStringLiteral("U3"), true); };
                return [&](Connection& c) { shown.remove(c); };
            };
            // Declared ahead of the connections that hold the locks. On the way out of the block
            // those go first, and the desks are joined with nothing left to hold them up.
            std::optional<AtItsDesk> first, second;
            if (server) {
                Connection header, stager, watch;
                ASSERT_TRUE(header.Open(connectionText()) && stager.Open(connectionText()) &&
                            watch.Open(connectionText()));
                const qint64 headerPid = header.Scalar(u8("SELECT pg_backend_pid()")).toLongLong();
                const qint64 stagerPid = stager.Scalar(u8("SELECT pg_backend_pid()")).toLongLong();
                header.BeginTrans();
                // Locks the header's row and changes nothing, so letting it go with a rollback
                // leaves the document as it was.
                header.Execute(QStringLiteral("SELECT 1 FROM %1 WHERE docno = ? FOR UPDATE").arg(k.tables.first()),
                               {s.docno});
                stager.BeginTrans();
                // Deleted and inserted again without a commit: the row the first act finds is
                // locked, and after the commit it is another row under the same reference.
                stager.Execute(u8("DELETE") + itsStaged, source);
                stager.Execute(stageIt, staged);
                // With deleteFirst true this passes false, a delete, and the second desk below
                // gets true, a change; with deleteFirst false it is the other way round.
                first.emplace(connectionText(), act(!deleteFirst));
                // Asks for this holder by its number, so that a wait on the header instead does
                // not count. The two waits in turn show that the staged rows come before the
                // stored header in the order of the locks.
                EXPECT_TRUE(waitsBehind(watch, *first, stagerPid)) << "the first did not wait on the staged voucher";
                stager.CommitTrans();
                EXPECT_TRUE(waitsBehind(watch, *first, headerPid)) << "the first did not wait on the header";
                second.emplace(connectionText(), act(deleteFirst));
                // No holder is given: it may wait on the first desk's claim or on the header, and
                // either keeps it behind the first.
                EXPECT_TRUE(waitsBehind(watch, *second)) << "the second did not wait";
                header.RollbackTrans();
            } else {
                // The writers take turns: the staged voucher written again, then both at once.
                committed(conn, [&] {
                    conn.Execute(u8("DELETE") + itsStaged, source);
                    conn.Execute(stageIt, staged);
                });
                first.emplace(connectionText(), act(!deleteFirst));
                second.emplace(connectionText(), act(deleteFirst));
            }
            const QString firstOutcome = first->outcome(), secondOutcome = second->outcome();
            EXPECT_FALSE(firstOutcome.startsWith(u8("failed"))) << firstOutcome.toStdString();
            EXPECT_FALSE(secondOutcome.startsWith(u8("failed"))) << secondOutcome.toStdString();
            // Both of what was shown before either: a change after the delete finds it gone, a
            // delete after the change finds another version than it was shown.
            if (server) {
                EXPECT_EQ(firstOutcome, QString()) << "the first was not done";
                EXPECT_TRUE(secondOutcome.startsWith(u8("refused"))) << secondOutcome.toStdString();
            } else {
                // Which of the two gets in first is left to the engine, so exactly one empty
                // outcome is asked for: one done, one refused.
                EXPECT_NE(firstOutcome.isEmpty(), secondOutcome.isEmpty())
                    << firstOutcome.toStdString() << " / " << secondOutcome.toStdString();
            }
            const QString text = k.storedText(conn);
            // Empty when the delete was the one done. The staged voucher and the rows of the
            // document must then be gone together; otherwise the document stays with its change
            // and is deleted for the next round.
            if (text.isEmpty()) {
                EXPECT_EQ(conn.Scalar(u8("SELECT COUNT(*)") + itsStaged, source).toInt(), 0)
                    << "a staged voucher stayed without its document";
                for (const QString& t : rowsOfTables(k)) EXPECT_TRUE(t.endsWith(u8("=0"))) << t.toStdString();
            } else {
                k.remove(conn, true);
            }
        }
    });
}

// Two workstations each save a new document numbered from its series at once, A's held
// uncommitted: B waits and takes the next number; both are stored. Every store whose kinds
// number from a series of the documents' own tables.
TEST_P(EveryStoreTest, TwoNewDocumentsNumberedAtOnceTakeTwoNumbers) {
    // A shape of its own, apart from SeriesKind, because a save here needs a separate tax number
    // for each workstation.
    struct Numbered {
        QString name;
        std::optional<RuningKind> series;
        // Saves a new document of the proposal, its tax number `n`, inside the caller's transaction.
        std::function<QString(Connection&, const QString& proposal, int n)> save;
        std::function<QString(Connection&)> proposal;
        QString table;
    };
    QVector<Numbered> numbered;
    for (const TradingKindRow& k : tradingKinds()) {
        const TradingKind kind = k.kind;
        numbered << Numbered{
            u8("trading ") + k.table, k.series,
            [kind](Connection& c, const QString& proposal, int n) {
                TradingDocument d = plainTradingDocument(kind);
                d.docno = proposal;
                // Built from the kind and the workstation, as in T3-1 for A and T3-2 for B, so
                // that only the document numbers compete. With the same tax number B could be
                // refused for that instead.
                d.taxno = QStringLiteral("T%1-%2").arg(int(kind)).arg(n);
                return TradingDocumentStore(c).save(d, {}, proposal).number;
            },
            [kind](Connection& c) { return DocumentNumbering(c).proposal(plainTradingDocument(kind).numberSource()); },
            k.table};
    }
    // Stored before the bills are saved, as their lines come from the open debts. Both
    // workstations list the same debt; only the number has to differ.
    openDebt(Side::Sales);
    const BillKind& bills = billKind(Side::Sales);
    numbered << Numbered{
        u8("bill ") + bills.table, bills.series,
        [](Connection& c, const QString& proposal, int) {
            BillDocument b;
            b.side = Side::Sales;
            b.docno = proposal;
            b.docdate = QDate(2024, 3, 1);
            b.personid = QStringLiteral("P01");
            b.emprec = QStringLiteral("E1");
            for (const OpenDebt& d : OpenDebts(c, Side::Sales).list({QStringLiteral("P01"), {}, {}, {}}))
                b.lines << BillDocument::lineOf(Side::Sales, d);
            return BillStore(c, Side::Sales).save(b, {}, proposal).number;
        },
        [](Connection& c) { return DocumentNumbering(c).proposal(BillStore(c, Side::Sales).numberSource()); },
        bills.table};
    for (const Numbered& k : numbered) {
        SCOPED_TRACE(k.name.toStdString());
        ASSERT_TRUE(k.series);
        // Set back to N-0001 and switched on, as SetUp turned running numbers off for the other
        // tests.
        conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = 'N-0001', pattern = NULL, "
                                    "running_yn = 1 WHERE id = ?"),
                     {cRuning::fGetRuningID(*k.series)});
        // Read once and handed to both saves, as if both windows had been opened before either was
        // saved.
        const QString proposal = k.proposal(conn);
        ASSERT_FALSE(proposal.isEmpty());
        std::atomic<bool> held{false};
        QString bNumber, bFailure;
        QString aNumber;
        std::thread run;
        const Joined joined{run};
        {
            Transaction tx(conn);
            try {
                aNumber = k.save(conn, proposal, 1);
            } catch (const DocumentFault& f) {
                ADD_FAILURE() << "A refused: " << f.message.toStdString();
                // Leaves the block with the transaction not committed and the thread not started,
                // so the guard has nothing to join and the next kind can go on.
                continue;
            } catch (const NumberRefused& f) {
                ADD_FAILURE() << "A's number refused: " << f.message.toStdString();
                continue;
            }
            run = std::thread([&] {
                Connection c;
                if (!c.Open(connectionText())) {
                    bFailure = u8("no second connection");
                    held = true;
                    return;
                }
                held = true;
                try {
                    Transaction btx(c);
                    // Given the same proposal as A. It waits for the series A has taken and, after
                    // A's commit, finds the proposal used and takes the next number.
                    bNumber = k.save(c, proposal, 2);
                    btx.commit();
                } catch (const DocumentFault& f) {
                    bFailure = f.message;
                } catch (const NumberRefused& f) {
                    bFailure = f.message;
                } catch (const std::exception& e) {
                    bFailure = QString::fromUtf8(e.what());
                } catch (...) {
                    bFailure = u8("an unknown exception");
                }
            });
            while (!held) std::this_thread::yield();
            EXPECT_TRUE(anotherWaitsFor(conn)) << "B did not wait";
            // Committed only after the wait was looked for. Until then B cannot know whether the
            // number A took is used or free again.
            tx.commit();
        }
        run.join();
        EXPECT_TRUE(bFailure.isEmpty()) << bFailure.toStdString();
        // A took its number first, so in the order of the table A's comes before B's; the list
        // below checks the order and that there are two rows.
        EXPECT_NE(aNumber, bNumber);
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM %1 ORDER BY docno").arg(k.table)),
                  (QStringList{aNumber, bNumber}));
    }
}

// Whether a traced statement locks or writes the series (a number's source) ...
bool touchesSeries(const QString& sql) {
    // The blank after tb_gl_book keeps out tables whose names merely begin that way. A plain
    // SELECT of the series takes no lock and does not count.
    const bool series = sql.contains(u8("tb_sys_docruning")) || sql.contains(u8("tb_gl_book "));
    return series && (sql.startsWith(u8("UPDATE")) || sql.contains(u8(" FOR UPDATE")));
}
// ... claims names ...
bool claims(const QString& sql) {
    return sql.contains(u8("pg_advisory_xact_lock")) || sql.contains(u8("pg_try_advisory_xact_lock"));
}
// ... or locks or writes any other row.
bool locksRows(const QString& sql) {
    // The series is left out because lockOrderFault judges it apart, and a traced preparation
    // because it locks nothing yet. A statement starting with WITH counts as a write, though it
    // need not be one.
    if (touchesSeries(sql) || sql.startsWith(u8("prepare: "))) return false;
    for (const char* w : {"INSERT", "UPDATE", "DELETE", "WITH "})
        if (sql.startsWith(QLatin1String(w))) return true;
    return sql.contains(u8(" FOR UPDATE"));
}

// The order every save keeps, so that two saves never wait on each other in a ring: the
// series row (and the number) first, then every claim in one statement, then the stored and
// named rows; no claim after that (the connection refuses one).
QString lockOrderFault(const QStringList& sent) {
    // Positions in the trace, -1 while nothing of that kind was sent. A trace with the series at
    // 0, the claim at 1 and an insert at 2 is in order; with the insert at 0 and the claim at 1
    // the answer names the insert.
    int claimAt = -1, firstLock = -1, lastSeries = -1;
    for (int i = 0; i < sent.size(); ++i) {
        const QString& sql = sent[i];
        if (sql.startsWith(u8("prepare: "))) continue;
        if (claims(sql)) {
            // A second claim is a fault even in the right place: two saves that each took their
            // names in two steps could hold one and wait for the other's.
            if (claimAt >= 0) return u8("claimed twice: ") + sql;
            claimAt = i;
        } else if (touchesSeries(sql)) {
            lastSeries = i;
            // Found as soon as it is met, since the positions seen so far already show a claim or
            // a row ahead of it.
            if (claimAt >= 0 || firstLock >= 0) return u8("the series after a claim or a row: ") + sql;
        } else if (locksRows(sql) && firstLock < 0) {
            firstLock = i;
        }
    }
    // Holds only where claims are sent. On an engine without advisory locks claimAt stays at -1
    // and the order of the series and the rows is what is left to check.
    if (claimAt >= 0 && firstLock >= 0 && firstLock < claimAt) return u8("a row before the claim: ") + sent[firstLock];
    if (lastSeries >= 0 && claimAt >= 0 && claimAt < lastSeries) return u8("a claim before the series");
    return QString();
}

TEST_P(EveryStoreTest, EverySaveTakesItsSeriesClaimsAndRowsInOneOrder) {
    forEachCase(cases(), [&](const StoreCase& k) {
        clear(k);
        QStringList sent;
        // The connection keeps a pointer to this list and adds to it, so tracing has to be
        // switched off before the list goes out of scope.
        conn.traceStatements(&sent);
        k.create(conn);
        conn.traceStatements(nullptr);
        EXPECT_EQ(lockOrderFault(sent), QString()) << "new: " << sent.join(u8("\n")).toStdString();
        // Read with tracing off: the trace should hold the statements of the save alone, and the
        // list is emptied for the change that follows.
        const Shown a = k.show(conn);
        sent.clear();
        conn.traceStatements(&sent);
        a(conn, QStringLiteral("U2"), true);
        conn.traceStatements(nullptr);
        EXPECT_EQ(lockOrderFault(sent), QString()) << "change: " << sent.join(u8("\n")).toStdString();
        k.remove(conn, true);
    });
}

// The order every delete and cancel keeps, the save's: every claim in one statement, then
// the stored header locked by its key before any other row is locked or written, so that a
// delete and a save of one document wait on the header, and a delete and another document's
// save on the names both claim first.
QString deleteOrderFault(const QStringList& sent, const QString& header, bool rowsLocked) {
    // The save's order is required first; what follows only adds the place of the header to it.
    if (QString fault = lockOrderFault(sent); !fault.isEmpty()) return fault;
    if (!rowsLocked) return QString();  // the engine's writers take turns
    // An underscore counts as part of a word, so a header named tb_gl_trans is not found inside
    // tb_gl_trans2plm or inside a longer name such as tb_sal_salecash_sub for tb_sal_salecash.
    const QRegularExpression named(u8("\\b") + header + u8("\\b"), QRegularExpression::CaseInsensitiveOption);
    // The document's staged voucher claimed by its rows is one of its claims.
    const QRegularExpression stagedClaim(u8("^SELECT 1 FROM tb_gl_trans2plm WHERE "));
    // The first statement that locks or writes a row decides, claims and the staged voucher's lock
    // passed over: it either names the header or is the fault. What comes after it is not looked
    // at.
    for (const QString& sql : sent)
        if (locksRows(sql) && !claims(sql) && !stagedClaim.match(sql).hasMatch())
            return named.match(sql).hasMatch() ? QString() : u8("a row before the header: ") + sql;
    return QString();
}

TEST_P(EveryStoreTest, EveryDeleteAndCancelTakesItsClaimsThenItsStoredHeaderFirst) {
    forEachCase(cases(), [&](const StoreCase& k) {
        // An engine whose dialect has no clause for locking rows sends no such statement, so the
        // place of the header cannot be seen there and only the order of the claims is checked.
        const bool lockingEngine = !conn.dialect().lockRowsClause().isEmpty();
        const auto traced = [&](const char* what, const std::function<void()>& act) {
            QStringList sent;
            conn.traceStatements(&sent);
            act();
            conn.traceStatements(nullptr);
            EXPECT_EQ(deleteOrderFault(sent, k.tables.first(), lockingEngine), QString())
                << what << ": " << sent.join(u8("\n")).toStdString();
        };
        clear(k);
        k.create(conn);
        // The cancel goes first, while the document is still stored.
        if (k.cancels) {
            const Shown shown = k.show(conn);
            traced("cancel", [&] { shown.cancel(conn); });
        }
        // Read again after the cancel, so that the delete is given what is stored now.
        const Shown shown = k.show(conn);
        traced("delete", [&] { shown.remove(conn); });
    });
}

// The delete's steps in their order, inside a transaction only: the claims, then with claims
// closed the stored rows, the checks and the removal; nothing past the lock when none is stored
// or the one stored holds another version than the one shown.
TEST_P(EveryStoreTest, TheDeleteSkeletonClaimsFirstAndClosesTheClaimsBeforeItsLocks) {
    // Each hook adds its name, so the list tells both which steps ran and in what order.
    // DocumentDelete is tried here without a store, on hooks that touch no table.
    QStringList steps;
    bool stored = true;
    DocumentDelete d;
    d.claims = [&] {
        steps << u8("claims");
        return QStringList{u8("a")};
    };
    d.lockStored = [&]() -> std::optional<StoredVersion> {
        steps << u8("lock");
        // The name claimed in the step before is held already and may be asked for again; a new
        // one throws. This shows that the claims were closed between the two hooks.
        EXPECT_NO_THROW(conn.claim({u8("a")}));
        EXPECT_THROW(conn.claim({u8("b")}), std::logic_error);
        if (!stored) return std::nullopt;
        return StoredVersion{QVariant::fromValue(qint64(7)), QVariant()};
    };
    d.check = [&] { steps << u8("check"); };
    d.remove = [&] { steps << u8("remove"); };
    // No transaction is open here, so the run throws before its first hook, and the list stays
    // empty.
    EXPECT_THROW(d.run(conn, "a test delete"), std::logic_error);
    EXPECT_TRUE(steps.isEmpty());
    // The stored version is 7 in each run that finds one. Shown as 7 it goes through; with nothing
    // stored it is gone; shown as 6, or with no version at all, it counts as changed by another.
    const struct {
        bool found;
        std::optional<qint64> shown;
        QString refusal;
    } runs[] = {{true, 7, QString()},
                {false, 7, u8("ไม่พบเอกสารเลขที่ D-1")},
                {true, 6, changedByAnother(u8("D-1"), QVariant(), ShownAct::Delete).message},
                {true, std::nullopt, changedByAnother(u8("D-1"), QVariant(), ShownAct::Delete).message}};
    for (const auto& r : runs) {
        stored = r.found;
        steps.clear();
        d.number = u8("D-1");
        d.shown = r.shown;
        EXPECT_EQ(refusalOf([&] { committed(conn, [&] { d.run(conn, "a test delete"); }); }), r.refusal);
        // A refused run ends after the lock: neither the check nor the removal is reached, so
        // nothing has to be undone.
        EXPECT_EQ(steps, r.refusal.isEmpty() ? (QStringList{u8("claims"), u8("lock"), u8("check"), u8("remove")})
                                             : (QStringList{u8("claims"), u8("lock")}));
    }
}

TEST_P(EveryStoreTest, AClaimAfterTheSavesLocksIsRefused) {
    Transaction tx(conn);
    // Claimed while claims are open; it is held until the transaction ends, which is why it can be
    // named again inside the closed part.
    conn.claim({QStringLiteral("a")});
    {
        const ClaimsClosed closed(conn);
        EXPECT_NO_THROW(conn.claim({QStringLiteral("a")}));  // held already
        EXPECT_THROW(conn.claim({QStringLiteral("b")}), std::logic_error);
    }
    // The guard's scope has ended, so new names may be claimed again in the same transaction.
    EXPECT_NO_THROW(conn.claim({QStringLiteral("b")}));
}

QVector<SeriesKind> seriesKinds() {
    QVector<SeriesKind> out;
    for (const TradingKindRow& k : tradingKinds()) {
        // A kind without a series is numbered by hand and has nothing to show here. The test of
        // the full race checks that each family is still present in the list.
        if (!k.series) continue;
        const TradingKind kind = k.kind;
        out << SeriesKind{
            u8("trading ") + k.table,
            *k.series,
            k.table,
            [kind](Connection& c) { return DocumentNumbering(c).proposal(plainTradingDocument(kind).numberSource()); },
            [kind](Connection& c, const QString& typed, const QString& proposal) {
                TradingDocument d = plainTradingDocument(kind);
                // The number box and the tax number start out the same, as in the window, and the
                // flag says that the tax number follows. If the store takes another number, both
                // have to change.
                d.docno = d.taxno = typed;
                d.taxnoFollowsDocno = true;
                return TradingDocumentStore(c).save(d, {}, proposal).number;
            },
            u8("taxno")};
    }
    for (const DebtKindRow& k : debtKinds()) {
        // Only the kinds that create a debt are taken, those with isCreation() true, and of these
        // the ones that have a series.
        if (!k.series || !k.isCreation()) continue;
        const DebtKind kind = k.kind;
        out << SeriesKind{
            u8("debt ") + k.table,
            *k.series,
            k.table,
            [kind](Connection& c) { return DocumentNumbering(c).proposal(DebtDocumentStore(c).numberSource(kind)); },
            [kind](Connection& c, const QString& typed, const QString& proposal) {
                DebtDocument d = DebtDocument::blank(kind);
                // The delivery number starts as the typed number too; only the tax number is
                // compared with the number taken in the checks, as that is the column named below.
                d.docno = d.taxno = d.sendno = typed;
                d.docdate = d.taxdate = QDate(2024, 3, 15);
                d.personid = QStringLiteral("P01");
                d.description = QStringLiteral("first");
                d.total = d.calvat = Decimal(1000);
                d.emprec = QStringLiteral("E1");
                return DebtDocumentStore(c).save(d, {}, proposal).number;
            },
            u8("taxno")};
    }
    for (const BankKind kind : bankKinds()) {
        const BankKindRow& k = bankKind(kind);
        if (!k.series) continue;
        // Nothing follows a bank document's number, so the column given at the end is docno
        // itself. The checks then compare the number with itself, and blankAllowed() answers true.
        out << SeriesKind{
            u8("bank ") + k.table,
            *k.series,
            k.table,
            [kind](Connection& c) { return DocumentNumbering(c).proposal(BankDocumentStore(c).numberSource(kind)); },
            [kind](Connection& c, const QString& typed, const QString& proposal) {
                BankDocument d;
                d.kind = kind;
                d.docno = typed;
                d.docdate = QDate(2024, 3, 15);
                d.bookId = QStringLiteral("B1");
                if (d.row().twoBooks) d.otherBookId = QStringLiteral("B2");
                d.amount = Decimal(1000);
                d.ledger.post = false;
                d.emprec = QStringLiteral("E1");
                return BankDocumentStore(c).save(d, QString(), proposal).number;
            },
            u8("docno")};
    }
    for (const OtherKindRow& k : otherKinds()) {
        if (!k.series) continue;
        const OtherKind kind = k.kind;
        out << SeriesKind{u8("other ") + k.table,
                          *k.series,
                          k.table,
                          [kind](Connection& c) {
                              return DocumentNumbering(c).proposal(OtherIncomeExpenseStore(c).numberSource(kind));
                          },
                          [kind](Connection& c, const QString& typed, const QString& proposal) {
                              OtherIncomeExpense d;
                              d.kind = kind;
                              d.docno = d.taxno = typed;
                              d.taxnoFollowsDocno = true;
                              d.docdate = d.taxdate = QDate(2024, 3, 15);
                              d.personid = QStringLiteral("P01");
                              d.amounts.vat = VatMode::Exclusive;
                              d.amounts.vatRate = Decimal(7);
                              d.amounts.total = d.amounts.calvat = Decimal(1000);
                              d.tempid = kind == OtherKind::Income ? QStringLiteral("TI") : QStringLiteral("TE");
                              d.ledger.post = false;
                              d.emprec = QStringLiteral("E1");
                              return OtherIncomeExpenseStore(c).save(d, QString(), proposal).number;
                          },
                          u8("taxno")};
    }
    for (const StockKindRow& k : stockKinds()) {
        if (!k.series) continue;
        const StockKind kind = k.kind;
        out << SeriesKind{
            u8("stock ") + k.table,
            *k.series,
            k.table,
            [kind](Connection& c) { return DocumentNumbering(c).proposal(StockDocumentStore(c).numberSource(kind)); },
            [kind](Connection& c, const QString& typed, const QString& proposal) {
                // Saved without lines, as only the numbering is under test for these kinds.
                StockDocument d;
                d.kind = kind;
                d.docno = typed;
                d.docdate = QDate(2024, 3, 15);
                d.emprec = QStringLiteral("E1");
                return StockDocumentStore(c).save(d, StockDocumentKey(), proposal).number;
            },
            u8("docno")};
    }
    for (const CountKind kind : {CountKind::Sheet, CountKind::Result}) {
        const CountKindRow& k = countKind(kind);
        out << SeriesKind{
            u8("count ") + k.table,
            *k.series,
            k.table,
            [kind](Connection& c) { return DocumentNumbering(c).proposal(CountDocumentStore(c).numberSource(kind)); },
            [kind](Connection& c, const QString& typed, const QString& proposal) {
                CountDocument d;
                d.kind = kind;
                d.docno = typed;
                d.docdate = QDate(2024, 3, 15);
                d.description = QStringLiteral("first");
                d.emprec = QStringLiteral("E1");
                return CountDocumentStore(c).save(d, QString(), proposal).number;
            },
            u8("docno")};
    }
    for (const ChequeDirection direction : {ChequeDirection::Received, ChequeDirection::Issued}) {
        out << SeriesKind{
            direction == ChequeDirection::Issued ? u8("cheque register issued") : u8("cheque register received"),
            direction == ChequeDirection::Issued ? rkCHQ05 : rkCHQ02,
            u8("tb_chq_chequetrans"),
            [direction](Connection& c) {
                return DocumentNumbering(c).proposal(ChequeRegisterStore(c, direction).numberSource());
            },
            [direction](Connection& c, const QString& typed, const QString& proposal) {
                // A static of a lambda is shared by its copies, so both directions and both
                // threads count on together: S1, S2 and so on. It is atomic because two
                // workstations save at once in the race.
                static std::atomic<int> cheques{0};  // each entry its own cheque
                ChequeRegisterEntry e;
                e.direction = direction;
                e.docno = typed;
                e.docdate = QDate(2024, 3, 1);
                e.personid = QStringLiteral("P01");
                e.paydesc = QStringLiteral("payer");
                if (direction == ChequeDirection::Issued) {
                    e.bankBook = QStringLiteral("B1");
                    e.accType = QStringLiteral("SAV");
                }
                e.bankid = QStringLiteral("BBL");
                e.chqno = QStringLiteral("S%1").arg(++cheques);
                e.chqdate = QDate(2024, 3, 31);
                e.amount = Decimal(1000);
                e.emprec = QStringLiteral("E1");
                return ChequeRegisterStore(c, direction).save(e, QString(), proposal).number;
            },
            u8("docno")};
    }
    for (const Side side : {Side::Sales, Side::Purchase}) {
        const SettlementKind& k = settlementKind(side);
        if (!k.series) continue;
        out << SeriesKind{
            u8("settlement ") + k.table,
            *k.series,
            k.table,
            [side](Connection& c) { return DocumentNumbering(c).proposal(SettlementStore(c, side).numberSource()); },
            [side](Connection& c, const QString& typed, const QString& proposal) {
                // Each settlement pays a debt of its own, stored in its transaction.
                static std::atomic<int> debts{0};
                // Taken once into a variable: the number is used for the debt's number, its tax
                // number and the search below, and another thread may raise the counter in
                // between.
                const int n = ++debts;
                c.Execute(QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, personid, taxno, afterdiscount, "
                                         "amountvat) VALUES ('M', ?, '2024-02-01', 'P01', ?, 1000, 0)")
                              .arg(side == Side::Sales ? u8("tb_ar_createar") : u8("tb_ap_createap")),
                          {QStringLiteral("SD%1").arg(n), QStringLiteral("T-SD%1").arg(n)});
                Settlement x;
                x.side = side;
                x.productType = 1;
                x.docno = x.taxno = typed;
                x.taxnoFollowsDocno = true;
                x.docdate = QDate(2024, 3, 1);
                x.personid = QStringLiteral("P01");
                x.emprec = QStringLiteral("E1");
                x.ledger.post = false;
                for (const OpenDebt& d : OpenDebts(c, side).list({QStringLiteral("P01"), {}, {}, {}}))
                    if (d.key.docno.trimmed() == QStringLiteral("SD%1").arg(n)) x.lines << Settlement::lineOf(d);
                x.payCash = Decimal(1000);
                return SettlementStore(c, side).save(x, QString(), proposal).number;
            },
            u8("taxno")};
    }
    // A cheque of its own for each deposit, clearing or return, registered in its transaction.
    const auto registered = [](Connection& c, const QString& inout) {
        // Counted apart from the cheques of the register entries and with another letter, Q1, Q2
        // and so on. Being shared by the copies of this lambda, it also keeps deposits and results
        // from using one cheque twice.
        static std::atomic<int> cheques{0};
        const QString chqno = QStringLiteral("Q%1").arg(++cheques);
        // Written as SetUp writes its two cheques: a received one has no bank book and is marked N
        // for not deposited, an issued one has B1 and no mark. Cheque Q1 is registered under the
        // number RQ1.
        c.Execute(
            QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, docdate, "
                           "personid, acc_id, bankid, chqno, chqdate, chqstatus, amount, inout, depositchq, "
                           "status) VALUES ('CHQ', '', ?, '', 1, '2024-03-01', 'P01', ?, 'BBL', ?, "
                           "'2024-03-01', 'W', 1000, ?, ?, 'N')"),
            {QStringLiteral("R") + chqno, inout == QLatin1String("O") ? QVariant(QStringLiteral("B1")) : QVariant(),
             chqno, inout, inout == QLatin1String("I") ? QVariant(QStringLiteral("N")) : QVariant()});
        return chqno;
    };
    out << SeriesKind{u8("cheque deposit"),
                      rkCHQ01,
                      u8("tb_chq_depositchq"),
                      [](Connection& c) { return DocumentNumbering(c).proposal(ChequeDepositStore(c).numberSource()); },
                      [registered](Connection& c, const QString& typed, const QString& proposal) {
                          ChequeDeposit d;
                          d.docno = typed;
                          d.docdate = QDate(2024, 3, 15);
                          d.bookId = QStringLiteral("B1");
                          d.emprec = QStringLiteral("E1");
                          ChequeDepositLine l;
                          // Registered in the caller's transaction, so the cheque and the deposit
                          // are stored or rolled back together and a save tried in vain leaves no
                          // cheque behind.
                          l.chqno = registered(c, QStringLiteral("I"));
                          l.bankid = QStringLiteral("BBL");
                          d.lines << l;
                          return ChequeDepositStore(c).save(d, QString(), proposal).number;
                      },
                      u8("docno")};
    for (const ChequeResultDocKind kind : chequeResultKinds()) {
        const ChequeResultKindRow& k = chequeResultKind(kind);
        if (!k.series) continue;
        out << SeriesKind{
            u8("cheque result ") + k.doctype,
            *k.series,
            u8("tb_chq_chequeresult"),
            [kind](Connection& c) { return DocumentNumbering(c).proposal(ChequeResultStore(c).numberSource(kind)); },
            [kind, registered](Connection& c, const QString& typed, const QString& proposal) {
                ChequeResultDocument d;
                d.kind = kind;
                d.docno = typed;
                d.docdate = QDate(2024, 3, 15);
                d.bookId = QStringLiteral("B1");
                d.emprec = QStringLiteral("E1");
                d.ledger.post = false;
                ChequeResultLine l;
                // The kind tells which direction of cheque it takes, so the cheque is registered
                // to suit the document.
                l.chqno = registered(c, chequeResultKind(kind).inout());
                l.bankid = QStringLiteral("BBL");
                d.lines << l;
                return ChequeResultStore(c).save(d, QString(), proposal).number;
            },
            u8("docno")};
    }
    for (const OrderKindRow& k : orderKinds()) {
        if (!k.series) continue;
        const OrderKind kind = k.kind;
        out << SeriesKind{
            u8("order ") + k.table,
            *k.series,
            k.table,
            [kind](Connection& c) { return DocumentNumbering(c).proposal(OrderDocumentStore(c).numberSource(kind)); },
            [kind](Connection& c, const QString& typed, const QString& proposal) {
                OrderDocument d;
                d.kind = kind;
                d.docno = typed;
                d.docdate = QDate(2024, 3, 15);
                d.personid = QStringLiteral("P01");
                d.description = QStringLiteral("first");
                d.emprec = QStringLiteral("E1");
                return OrderDocumentStore(c).save(d, QString(), proposal).number;
            },
            u8("docno")};
    }
    for (const Side side : {Side::Sales, Side::Purchase}) {
        const BillKind& k = billKind(side);
        if (!k.series) continue;
        // Built as a variable and not in place, because the hook that stores the debt is set
        // afterwards.
        SeriesKind bills{
            u8("bill ") + k.table,
            *k.series,
            k.table,
            [side](Connection& c) { return DocumentNumbering(c).proposal(BillStore(c, side).numberSource()); },
            [side](Connection& c, const QString& typed, const QString& proposal) {
                BillDocument b;
                b.side = side;
                b.docno = typed;
                b.docdate = QDate(2024, 3, 1);
                b.personid = QStringLiteral("P01");
                b.emprec = QStringLiteral("E1");
                for (const OpenDebt& d : OpenDebts(c, side).list({QStringLiteral("P01"), {}, {}, {}}))
                    b.lines << BillDocument::lineOf(side, d);
                return BillStore(c, side).save(b, QString(), proposal).number;
            },
            u8("docno")};
        // The debt the bills list, open.
        bills.before = [side](Connection& c) {
            const QString debts = side == Side::Sales ? u8("tb_ar_createar") : u8("tb_ap_createap");
            // Removed first, since the hook runs each time the kind is set up and D1 may be stored
            // from before.
            c.Execute(QStringLiteral("DELETE FROM %1 WHERE docno = 'D1'").arg(debts));
            c.Execute(QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, personid, taxno, afterdiscount, "
                                     "amountvat) VALUES ('M', 'D1', '2024-02-01', 'P01', 'T-D1', 1000, 0)")
                          .arg(debts));
        };
        out << bills;
    }
    return out;
}

// What went wrong of a save, in the store's words or the failure's.
template <class Work>
QString outcomeOf(Work work) {
    // Unlike refusalOf it also catches failures and puts in front what kind it was. A thread can
    // therefore run its work through this without an exception leaving it, and a test can ask for
    // "refused" and not take an engine's error for one.
    try {
        work();
    } catch (const DocumentFault& f) {
        return u8("refused: ") + f.message;
    } catch (const NumberRefused& f) {
        return u8("number refused: ") + f.message;
    } catch (const std::exception& e) {
        return u8("failed: ") + QString::fromUtf8(e.what());
    }
    return QString();
}

// A new document whose proposal another workstation took meanwhile takes the next number,
// and its tax and delivery numbers that followed the proposal follow the number taken:
// never refused as a tax invoice held; so does one whose number box was left blank.
TEST_P(EveryStoreTest, ANewDocumentWhoseProposalWasTakenMeanwhileTakesTheNextWithItsFollowers) {
    for (const SeriesKind& k : seriesKinds()) {
        SCOPED_TRACE(k.name.toStdString());
        fromTheSeries(k);
        // Read before B saves and not read again, so that it is used by the time A saves.
        const QString proposal = k.proposal(conn);  // shown at A
        QString bNumber, aNumber;
        const auto saveAtB = [&] {
            committed(other, [&] {
                // B asks for its own proposal and gets the same one, as nothing has been saved
                // since A asked.
                const QString shown = k.proposal(other);
                bNumber = k.save(other, shown, shown);
            });
        };
        EXPECT_EQ(outcomeOf(saveAtB), QString());
        EXPECT_EQ(outcomeOf([&] { committed(conn, [&] { aNumber = k.save(conn, proposal, proposal); }); }), QString());
        EXPECT_EQ(bNumber, proposal);
        // A typed N-0001, found it taken and has to be given the next one without being asked.
        EXPECT_EQ(aNumber, QStringLiteral("N-0002"));
        // Number and follower are joined into one text, so a tax number left at the old proposal
        // would show as N-0002/N-0001. Where nothing follows, the number stands on both sides.
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno || '/' || %1 FROM %2 ORDER BY docno").arg(k.followers, k.table)),
                  (QStringList{u8("N-0001/N-0001"), u8("N-0002/N-0002")}));
        if (!k.blankAllowed()) continue;
        // The number box left blank under a proposal taken meanwhile: the next number, the same.
        const QString blankShown = k.proposal(conn);
        EXPECT_EQ(outcomeOf(saveAtB), QString());
        EXPECT_EQ(bNumber, blankShown);
        // A is shown N-0003 and B takes it; A then saves with the box empty and gets N-0004, just
        // as it would had it left the proposal standing.
        EXPECT_EQ(outcomeOf([&] { committed(conn, [&] { aNumber = k.save(conn, QString(), blankShown); }); }),
                  QString());
        EXPECT_EQ(aNumber, QStringLiteral("N-0004"));
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno || '/' || %1 FROM %2 ORDER BY docno").arg(k.followers, k.table)),
                  (QStringList{u8("N-0001/N-0001"), u8("N-0002/N-0002"), u8("N-0003/N-0003"), u8("N-0004/N-0004")}));
    }
}

// Two workstations each saving new documents of a kind from its series at the same time, as
// fast as the store goes, one of them leaving every other number box blank: every save
// taken, the numbers unique and without a gap, no deadlock nor an engine's text.
TEST_P(EveryStoreTest, TwoWorkstationsSavingNewDocumentsFromTheSeriesAtOnceAllSave) {
    // Kept short for CI; SUMVERA_RACE_EACH runs the office's full race by hand.
    const int asked = qEnvironmentVariableIntValue("SUMVERA_RACE_EACH");
    // An unset variable or one that is not a number reads as 0 and leaves the default: 25 saves
    // for each workstation on the server, 8 on SQLite, where the writers take turns.
    const int each = asked > 0 ? asked : isPg() ? 25 : 8;
    QStringList families;
    // The first word of the name is the family, so the register, deposit and result of cheques
    // count as one. The fixed list below fails the test if a family has no kind left with a
    // series, which would otherwise go unnoticed.
    for (const SeriesKind& k : seriesKinds()) families << k.name.section(u' ', 0, 0);
    families.removeDuplicates();
    EXPECT_EQ(families, (QStringList{u8("trading"), u8("debt"), u8("bank"), u8("other"), u8("stock"), u8("count"),
                                     u8("cheque"), u8("settlement"), u8("order"), u8("bill")}));
    for (const SeriesKind& k : seriesKinds()) {
        SCOPED_TRACE(k.name.toStdString());
        fromTheSeries(k);
        // One list for each workstation, so the two threads write to different ones and need no
        // lock. They are read only after the join.
        QStringList failures[2];
        auto run = [&](int w) {
            Connection c;
            if (!c.Open(connectionText())) {
                failures[w] << u8("no connection");
                return;
            }
            for (int i = 0; i < each; ++i) {
                // Read outside the transaction and before it, as a window does; the other
                // workstation may well have taken the number by the time of the save.
                const QString proposal = k.proposal(c);
                // One workstation leaves every other number box blank.
                const QString typed = k.blankAllowed() && w == 1 && i % 2 == 1 ? QString() : proposal;
                const QString why = outcomeOf([&] { committed(c, [&] { k.save(c, typed, proposal); }); });
                if (!why.isEmpty()) failures[w] << why;
            }
        };
        // One workstation has a thread and the other runs on the test's own, so both save at the
        // same time.
        std::thread a(run, 0);
        const Joined joined{a};
        run(1);
        a.join();
        EXPECT_EQ(failures[0] + failures[1], QStringList());
        QStringList wanted;
        // Padded to four digits, 7 as N-0007 and 50 as N-0050, which makes the order of the text
        // that of the numbers. With 25 saves each the list runs from N-0001 to N-0050, so a gap or
        // a number given twice shows at once.
        for (int i = 1; i <= 2 * each; ++i) wanted << QStringLiteral("N-%1").arg(i, 4, 10, QLatin1Char('0'));
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM %1 ORDER BY docno").arg(k.table)), wanted);
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 <> docno").arg(k.table, k.followers)),
                  QStringList{u8("0")});
    }
}

// A receipt or payment and a cash sale or purchase registering the same new cheque at once,
// either first and held uncommitted: the later waits for it and is refused, so the register
// holds the cheque of one document only. Both sides.
TEST_P(EveryStoreTest, ANewChequeRegisteredByTwoDocumentsAtOnceIsRegisteredOnce) {
    struct Registering {
        const char* name;
        std::function<void(Connection&, const QString& docno)> save;  // inside the caller's transaction
    };
    for (const Side side : {Side::Sales, Side::Purchase}) {
        SCOPED_TRACE(side == Side::Sales ? "received" : "issued");
        const bool in = side == Side::Sales;
        // Each side has its own kind of cash document, and the two kinds of registering are tried
        // on both.
        const TradingKind cashKind = in ? TradingKind::CashSale : TradingKind::CashPurchase;
        const Registering kinds[] = {
            {"settlement",
             [side, in](Connection& c, const QString& docno) {
                 Settlement x;
                 x.side = side;
                 x.productType = 1;
                 x.docno = docno;
                 x.docdate = QDate(2024, 3, 1);
                 x.personid = QStringLiteral("P01");
                 x.emprec = QStringLiteral("E1");
                 x.ledger.post = false;
                 for (const OpenDebt& d : OpenDebts(c, side).list({QStringLiteral("P01"), {}, {}, {}}))
                     x.lines << Settlement::lineOf(d);
                 // The columns of a received and an issued cheque lie in different places, so each
                 // one is chosen by the side. Bank BBL and number NEW are the same in both
                 // documents, and that is what makes them one cheque.
                 DocumentLine q = blankLine(Settlement::chequeDescriptor(side));
                 q.setText(in ? int(J::ciBank) : int(J::coBank), QStringLiteral("BBL"));
                 q.setText(in ? int(J::ciChqno) : int(J::coChqno), QStringLiteral("NEW"));
                 q.setDate(in ? int(J::ciDate) : int(J::coDate), QDate(2024, 3, 5));
                 for (const int col : in ? std::vector<int>{J::ciAmount, J::ciRemain, J::ciPaid}
                                         : std::vector<int>{J::coAmount, J::coRemain, J::coPaid})
                     q.setAmount(col, Decimal(1000));
                 if (!in) q.setText(J::coBook, QStringLiteral("B1"));
                 x.cheques << q;
                 // Pays the debt of 1,000 in full by the cheque, so the settlement has no other
                 // reason to be refused.
                 x.payCheque = Decimal(1000);
                 SettlementStore(c, side).save(x, QString());
             }},
            {"cash document",
             [cashKind, in](Connection& c, const QString& docno) {
                 TradingDocument d = plainTradingDocument(cashKind);
                 d.docno = docno;
                 d.taxno = docno;
                 // Cash is set to nothing and the cheque to 107, so that the document is paid by
                 // the cheque alone.
                 d.payCash = Decimal();
                 d.payCheque = Decimal(107);
                 const cashpayment::ChequeColumns col = cashpayment::chequeColumns(cashKind);
                 DocumentLine q = blankLine(cashpayment::chequeDescriptor(cashKind));
                 if (!in) q.setText(J::coBook, QStringLiteral("B1"));
                 q.setText(col.bank, QStringLiteral("BBL"));
                 q.setText(col.chqno, QStringLiteral("NEW"));
                 q.setDate(in ? int(J::ciDate) : int(J::coDate), QDate(2024, 3, 20));
                 for (const int a : {col.amount, col.remain, col.paid}) q.setAmount(a, Decimal(107));
                 d.cheques << q;
                 TradingDocumentStore(c).save(d, {});
             }},
        };
        for (const Registering& first : kinds)
            for (const Registering& then : kinds) {
                // The same kind twice is passed over, which leaves two orders: the settlement
                // first and the cash document first.
                if (&first == &then) continue;
                SCOPED_TRACE(std::string(first.name) + ", then " + then.name);
                for (const char* t : {"tb_chq_chequetrans", "tb_ar_receipt", "tb_ar_receipt_sub", "tb_ap_payment",
                                      "tb_ap_payment_sub", "tb_sal_salecash", "tb_sal_salecash_sub", "tb_pur_purcash",
                                      "tb_pur_purcash_sub", "tb_ar_createar", "tb_ap_createap"})
                    if (conn.TableExists(QString::fromUtf8(t)))
                        conn.Execute(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(t)));
                // The settlement needs an open debt to pay and the tables of debts were just
                // emptied.
                openDebt(side);
                std::atomic<bool> held{false};
                QString later;
                std::thread run;
                const Joined joined{run};
                {
                    Transaction tx(conn);
                    // Not committed yet: the row of the cheque is written and held, and the other
                    // save has to come up against it.
                    ASSERT_EQ(outcomeOf([&] { first.save(conn, QStringLiteral("A-1")); }), QString());
                    run = std::thread([&] {
                        Connection c;
                        if (!c.Open(connectionText())) {
                            later = u8("failed: no connection");
                            held = true;
                            return;
                        }
                        held = true;
                        later = outcomeOf([&] { committed(c, [&] { then.save(c, QStringLiteral("B-1")); }); });
                    });
                    while (!held) std::this_thread::yield();
                    EXPECT_TRUE(anotherWaitsFor(conn)) << "B did not wait";
                    tx.commit();
                }
                run.join();
                EXPECT_TRUE(later.startsWith(u8("refused"))) << later.toStdString();
                // Only the first document's number may stand against the cheque. The later save
                // was refused inside its transaction, so a row it may have written is gone with
                // it.
                EXPECT_EQ(rowsOf(QStringLiteral("SELECT DISTINCT docno FROM tb_chq_chequetrans WHERE chqno = 'NEW'")),
                          QStringList{u8("A-1")});
            }
    }
}

// A cheque another document registered, typed again as new on a receipt or payment of the
// same person with another face, one after the other: refused as the cash documents refuse
// it, the register keeping the first document's row only. Against each kind that registers
// cheques, both sides.
TEST_P(EveryStoreTest, AChequeAnotherDocumentRegisteredIsRefusedAsNewOnASettlement) {
    struct Registering {
        const char* name;
        std::function<void(Connection&)> save;  // registers the cheque NEW under "A-1"
    };
    for (const Side side : {Side::Sales, Side::Purchase}) {
        SCOPED_TRACE(side == Side::Sales ? "received" : "issued");
        const bool in = side == Side::Sales;
        const ChequeDirection direction = in ? ChequeDirection::Received : ChequeDirection::Issued;
        const TradingKind cashKind = in ? TradingKind::CashSale : TradingKind::CashPurchase;
        // The cheque NEW on a settlement paying 100 of the debt D1, its face given.
        auto settlement = [side, in](Connection& c, const QString& docno, int face) {
            Settlement x;
            x.side = side;
            x.productType = 1;
            x.docno = docno;
            x.docdate = QDate(2024, 3, 1);
            x.personid = QStringLiteral("P01");
            x.emprec = QStringLiteral("E1");
            x.ledger.post = false;
            for (const OpenDebt& d : OpenDebts(c, side).list({QStringLiteral("P01"), {}, {}, {}})) {
                DocumentLine l = Settlement::lineOf(d);
                // Only 100 of the 1,000 is paid, which leaves D1 open with 900. The second
                // settlement can then still list it, and the cheque is the only thing the two have
                // in common.
                l.setAmount(settleline::Payment, Decimal(100));
                x.lines << l;
            }
            DocumentLine q = blankLine(Settlement::chequeDescriptor(side));
            q.setText(in ? int(J::ciBank) : int(J::coBank), QStringLiteral("BBL"));
            q.setText(in ? int(J::ciKind) : int(J::coKind), QStringLiteral("N"));
            q.setText(in ? int(J::ciChqno) : int(J::coChqno), QStringLiteral("NEW"));
            q.setDate(in ? int(J::ciDate) : int(J::coDate), QDate(2024, 3, 5));
            // The face is the amount printed on the cheque and is also given as what remains of
            // it; 100 is what this document uses. The first settlement gives a face of 1,000 and
            // the second one of 5,000.
            q.setAmount(in ? int(J::ciAmount) : int(J::coAmount), Decimal(face));
            q.setAmount(in ? int(J::ciRemain) : int(J::coRemain), Decimal(face));
            q.setAmount(in ? int(J::ciPaid) : int(J::coPaid), Decimal(100));
            if (!in) q.setText(J::coBook, QStringLiteral("B1"));
            x.cheques << q;
            x.payCheque = Decimal(100);
            SettlementStore(c, side).save(x, QString());
        };
        const Registering kinds[] = {
            {"settlement", [&](Connection& c) { settlement(c, QStringLiteral("A-1"), 1000); }},
            {"cash document",
             [cashKind, in](Connection& c) {
                 TradingDocument d = plainTradingDocument(cashKind);
                 d.docno = d.taxno = QStringLiteral("A-1");
                 d.payCash = Decimal();
                 d.payCheque = Decimal(107);
                 const cashpayment::ChequeColumns col = cashpayment::chequeColumns(cashKind);
                 DocumentLine q = blankLine(cashpayment::chequeDescriptor(cashKind));
                 if (!in) q.setText(J::coBook, QStringLiteral("B1"));
                 q.setText(col.bank, QStringLiteral("BBL"));
                 q.setText(col.kind, QStringLiteral("N"));
                 q.setText(col.chqno, QStringLiteral("NEW"));
                 q.setDate(in ? int(J::ciDate) : int(J::coDate), QDate(2024, 3, 20));
                 for (const int a : {col.amount, col.remain, col.paid}) q.setAmount(a, Decimal(107));
                 d.cheques << q;
                 TradingDocumentStore(c).save(d, {});
             }},
            {"journal voucher",
             [in](Connection& c) {
                 // Its number is not set here: the register is expected to show the cheque under
                 // A-1, so this relies on the number plainJournalVoucher gives.
                 JournalVoucher v = plainJournalVoucher();
                 // The voucher keeps received and issued cheques in two lists, each with its own
                 // columns.
                 const J::List tab = in ? J::ChequesIn : J::ChequesOut;
                 DocumentLine q = blankLine(J::descriptor(tab));
                 if (!in) q.setText(J::coBook, QStringLiteral("B1"));
                 q.setText(in ? int(J::ciBank) : int(J::coBank), QStringLiteral("BBL"));
                 q.setText(in ? int(J::ciKind) : int(J::coKind), QStringLiteral("N"));
                 q.setText(in ? int(J::ciChqno) : int(J::coChqno), QStringLiteral("NEW"));
                 q.setDate(in ? int(J::ciDate) : int(J::coDate), QDate(2024, 3, 20));
                 q.setAmount(in ? int(J::ciAmount) : int(J::coAmount), Decimal(107));
                 q.setAmount(in ? int(J::ciPaid) : int(J::coPaid), Decimal(107));
                 v.lines(tab) << q;
                 JournalVoucherStore(c).save(v, {});
             }},
            {"cheque register",
             [direction, in](Connection& c) {
                 ChequeRegisterEntry e;
                 e.direction = direction;
                 e.docno = QStringLiteral("A-1");
                 e.docdate = QDate(2024, 3, 1);
                 e.personid = QStringLiteral("P01");
                 e.paydesc = QStringLiteral("payer");
                 if (!in) {
                     e.bankBook = QStringLiteral("B1");
                     e.accType = QStringLiteral("SAV");
                 }
                 e.bankid = QStringLiteral("BBL");
                 e.chqno = QStringLiteral("NEW");
                 e.chqdate = QDate(2024, 3, 31);
                 e.amount = Decimal(1000);
                 ChequeRegisterStore(c, direction).save(e, QString());
             }},
        };
        for (const Registering& first : kinds) {
            SCOPED_TRACE(first.name);
            for (const char* t :
                 {"tb_chq_chequetrans", "tb_ar_receipt", "tb_ar_receipt_sub", "tb_ap_payment", "tb_ap_payment_sub",
                  "tb_sal_salecash", "tb_sal_salecash_sub", "tb_pur_purcash", "tb_pur_purcash_sub", "tb_ar_createar",
                  "tb_ap_createap", "tb_gl_trans", "tb_gl_transsub", "tb_vat_doctax"})
                if (conn.TableExists(QString::fromUtf8(t)))
                    conn.Execute(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(t)));
            openDebt(side);
            ASSERT_EQ(outcomeOf([&] { committed(conn, [&] { first.save(conn); }); }), QString());
            // Makes sure the first document really registered the cheque. Without this row the
            // second save would rightly go through and the test would say nothing.
            ASSERT_EQ(rowsOf(QStringLiteral("SELECT docno FROM tb_chq_chequetrans WHERE chqno = 'NEW'")),
                      QStringList{u8("A-1")});
            // Saved by B after A has committed, so there is no wait and the refusal rests on the
            // stored row alone. The whole text is compared, as both sides have to name the cheque
            // and its bank in the words used for the cash documents.
            EXPECT_EQ(outcomeOf([&] { committed(other, [&] { settlement(other, QStringLiteral("B-1"), 5000); }); }),
                      in ? u8("refused: รายการเช็ครับซ้ำ(เลขที่เช็ค/รหัสธนาคาร) ดังต่อไปนี้..\r\nNEW/BBL")
                         : u8("refused: รายการเช็คจ่ายซ้ำ(เลขที่เช็ค/รหัสธนาคาร) ดังต่อไปนี้..\r\nNEW/BBL"));
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM tb_chq_chequetrans WHERE chqno = 'NEW'")),
                      QStringList{u8("A-1")});
            // The settlement must not be stored without its cheque either; the refusal has to undo
            // the document as a whole.
            EXPECT_FALSE(SettlementStore(conn, side).load(QStringLiteral("B-1")));
        }
    }
}

// A received cheque that a later document holds (deposited, or cleared by a cheque result)
// stays on every document that registered it: saved again without the cheque, or deleted,
// the document is refused and the register, the holder and the document stay as they were.
// One after the other, and at once with the holder held uncommitted (the later waits).
TEST_P(EveryStoreTest, AChequeAnotherDocumentHoldsIsNeitherDroppedNorDeletedByTheDocumentThatRegisteredIt) {
    using Work = std::function<void(Connection&)>;  // inside the caller's transaction
    struct Registering {
        const char* name;
        QString table;
        Work save, drop, remove;  // drop: none where the document is the cheque itself
    };
    const QString docno = QStringLiteral("A-1");
    // The number DEP and the bank BBL make the cheque. The holders below list it by these two, so
    // each registering document has to use the same ones.
    auto chequeLine = [](const LineDescriptor& d, int bank, int chqno, int date, std::vector<int> amounts,
                         const Decimal& amount) {
        DocumentLine q = blankLine(d);
        q.setText(bank, QStringLiteral("BBL"));
        q.setText(chqno, QStringLiteral("DEP"));
        q.setDate(date, QDate(2024, 3, 5));
        for (const int a : amounts) q.setAmount(a, amount);
        return q;
    };
    const QVariantList journalKey{QStringLiteral("JV"), docno};
    const Registering registering[] = {
        {"journal voucher", u8("tb_gl_trans"),
         [&](Connection& c) {
             J v = plainJournalVoucher();
             DocumentLine q = chequeLine(J::descriptor(J::ChequesIn), J::ciBank, J::ciChqno, J::ciDate,
                                         {J::ciAmount, J::ciPaid}, Decimal(107));
             q.setText(J::ciKind, QStringLiteral("N"));
             v.lines(J::ChequesIn) << q;
             JournalVoucherStore(c).save(v, {});
         },
         [&](Connection& c) {
             std::optional<J> v = JournalVoucherStore(c).load(journalKey);
             // Taken off and saved again with the document's own key: a change, which the store
             // has to compare with the cheques it registered before.
             v->lines(J::ChequesIn).clear();
             JournalVoucherStore(c).save(*v, journalKey);
         },
         [&](Connection& c) {
             // The version is read in the same transaction just before, so a delete that runs
             // after the holder was stored is refused for the cheque and not as out of date.
             JournalVoucherStore(c).remove(journalKey, JournalVoucherStore(c).loadHeader(journalKey)->version);
         }},
        {"cash sale", u8("tb_sal_salecash"),
         [&](Connection& c) {
             TradingDocument d = plainTradingDocument(TradingKind::CashSale);
             d.docno = docno;
             d.payCash = Decimal();
             d.payCheque = Decimal(107);
             const cashpayment::ChequeColumns col = cashpayment::chequeColumns(TradingKind::CashSale);
             d.cheques << chequeLine(cashpayment::chequeDescriptor(TradingKind::CashSale), col.bank, col.chqno,
                                     J::ciDate, {col.amount, col.remain, col.paid}, Decimal(107));
             TradingDocumentStore(c).save(d, {});
         },
         [&](Connection& c) {
             std::optional<TradingDocument> d = TradingDocumentStore(c).load(TradingKind::CashSale, docno);
             // The payment moves from the cheque to cash, 107 for 107, so the amounts still agree
             // and the only thing wrong with the change is the cheque it leaves out.
             d->cheques.clear();
             d->payCheque = Decimal();
             d->payCash = Decimal(107);
             TradingDocumentStore(c).save(*d, d->key());
         },
         [&](Connection& c) {
             TradingDocumentStore(c).remove(TradingKind::CashSale, {docno},
                                            TradingDocumentStore(c).loadHeader(TradingKind::CashSale, docno)->version);
         }},
        {"receipt", u8("tb_ar_receipt"),
         [&](Connection& c) {
             Settlement x;
             x.side = Side::Sales;
             x.productType = 1;
             x.docno = docno;
             x.docdate = QDate(2024, 3, 1);
             x.personid = QStringLiteral("P01");
             x.emprec = QStringLiteral("E1");
             x.ledger.post = false;
             for (const OpenDebt& d : OpenDebts(c, Side::Sales).list({QStringLiteral("P01"), {}, {}, {}}))
                 x.lines << Settlement::lineOf(d);
             x.cheques << chequeLine(Settlement::chequeDescriptor(Side::Sales), J::ciBank, J::ciChqno, J::ciDate,
                                     {J::ciAmount, J::ciRemain, J::ciPaid}, Decimal(1000));
             x.payCheque = Decimal(1000);
             SettlementStore(c, Side::Sales).save(x, QString());
         },
         [&](Connection& c) {
             std::optional<Settlement> x = SettlementStore(c, Side::Sales).load(docno);
             // As with the cash sale, cash takes the place of the cheque, here 1,000, the whole of
             // the debt.
             x->cheques.clear();
             x->payCheque = Decimal();
             x->payCash = Decimal(1000);
             SettlementStore(c, Side::Sales).save(*x, docno);
         },
         [&](Connection& c) {
             SettlementStore(c, Side::Sales).remove(docno, SettlementStore(c, Side::Sales).load(docno)->version);
         }},
        {"cheque register",
         u8("tb_chq_chequetrans"),
         [&](Connection& c) {
             ChequeRegisterEntry e;
             e.direction = ChequeDirection::Received;
             e.docno = docno;
             e.docdate = QDate(2024, 3, 1);
             e.personid = QStringLiteral("P01");
             e.paydesc = QStringLiteral("payer");
             e.bankid = QStringLiteral("BBL");
             e.chqno = QStringLiteral("DEP");
             e.chqdate = QDate(2024, 3, 5);
             e.amount = Decimal(1000);
             e.emprec = QStringLiteral("E1");
             ChequeRegisterStore(c, ChequeDirection::Received).save(e, QString());
         },
         {},
         [&](Connection& c) {
             ChequeRegisterStore(c, ChequeDirection::Received)
                 .remove(docno, ChequeRegisterStore(c, ChequeDirection::Received).load(docno)->version);
         }},
    };
    const ChequeResultDocKind cleared = [] {
        // Picks the first kind that deals with received cheques, whichever that is. It throws when
        // there is none, as the cleared cases would have nothing to save.
        for (const ChequeResultDocKind kind : chequeResultKinds())
            if (chequeResultKind(kind).side == Side::Sales) return kind;
        throw std::logic_error("no result of received cheques");
    }();
    const struct {
        const char* name;
        Work hold;
    } holders[] = {
        {"deposited",
         [](Connection& c) {
             // Dated after the cheque and after the documents that register it, and numbered H-1,
             // so that its rows are told from those of A-1 in the state compared below.
             ChequeDeposit d;
             d.docno = QStringLiteral("H-1");
             d.docdate = QDate(2024, 3, 25);
             d.bookId = QStringLiteral("B1");
             d.emprec = QStringLiteral("E1");
             ChequeDepositLine l;
             l.chqno = QStringLiteral("DEP");
             l.bankid = QStringLiteral("BBL");
             d.lines << l;
             ChequeDepositStore(c).save(d, QString());
         }},
        {"cleared",
         [cleared](Connection& c) {
             ChequeResultDocument d;
             d.kind = cleared;
             d.docno = QStringLiteral("H-1");
             d.docdate = QDate(2024, 3, 25);
             d.bookId = QStringLiteral("B1");
             d.emprec = QStringLiteral("E1");
             d.ledger.post = false;
             ChequeResultLine l;
             l.chqno = QStringLiteral("DEP");
             l.bankid = QStringLiteral("BBL");
             d.lines << l;
             ChequeResultStore(c).save(d, QString());
         }},
    };
    // One text for each row of interest, such as document:A-1 or deposit:H-1, from the register,
    // the holders' lines and the table put in for %1. The register's rows also carry the mark of
    // deposit and the status, so a holder's mark taken back would show. Sorted, so two states can
    // be compared as lists.
    const QString state = QStringLiteral(
        "SELECT 'cheque:' || docno || '/' || chqno || '/' || COALESCE(depositchq, '') || '/' || chqstatus FROM "
        "tb_chq_chequetrans UNION ALL SELECT 'deposit:' || docno FROM tb_chq_depositchq_sub UNION ALL SELECT "
        "'result:' || docno FROM tb_chq_chequeresult_sub UNION ALL SELECT 'document:' || docno FROM %1 ORDER BY 1");
    // Makes 28 runs: three documents with two holders, dropped or deleted, in turn or at once, are
    // 24, and the register entry, which can only be deleted, adds 4.
    for (const Registering& r : registering)
        for (const auto& h : holders)
            for (const bool drop : {true, false})
                for (const bool atOnce : {false, true}) {
                    if (drop && !r.drop) continue;
                    SCOPED_TRACE(std::string(r.name) + ", " + h.name + (drop ? ", dropped" : ", deleted") +
                                 (atOnce ? ", at once" : ""));
                    for (const char* t : {"tb_chq_chequetrans", "tb_chq_depositchq", "tb_chq_depositchq_sub",
                                          "tb_chq_chequeresult", "tb_chq_chequeresult_sub", "tb_gl_trans",
                                          "tb_gl_transsub", "tb_ar_receipt", "tb_ar_receipt_sub", "tb_sal_salecash",
                                          "tb_sal_salecash_sub", "tb_ar_createar", "tb_vat_doctax"})
                        conn.Execute(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(t)));
                    openDebt(Side::Sales);
                    ASSERT_EQ(outcomeOf([&] { committed(conn, [&] { r.save(conn); }); }), QString());
                    const Work& act = drop ? r.drop : r.remove;
                    QString outcome;
                    if (!atOnce) {
                        ASSERT_EQ(outcomeOf([&] { committed(conn, [&] { h.hold(conn); }); }), QString());
                        // Read after the holder is stored, so it includes the marks the holder
                        // left on the cheque; the refused act must leave these too.
                        const QStringList before = rowsOf(state.arg(r.table));
                        outcome = outcomeOf([&] { committed(conn, [&] { act(conn); }); });
                        EXPECT_EQ(rowsOf(state.arg(r.table)), before);
                    } else {
                        std::atomic<bool> held{false};
                        std::thread run;
                        // Outside the block of the transaction, so that a fatal assertion within
                        // it ends the transaction before the thread is joined.
                        const Joined joined{run};
                        QStringList before;
                        {
                            Transaction tx(conn);
                            ASSERT_EQ(outcomeOf([&] { h.hold(conn); }), QString());
                            run = std::thread([&] {
                                Connection c;
                                if (!c.Open(connectionText())) {
                                    outcome = u8("failed: no connection");
                                    held = true;
                                    return;
                                }
                                held = true;
                                outcome = outcomeOf([&] { committed(c, [&] { act(c); }); });
                            });
                            while (!held) std::this_thread::yield();
                            EXPECT_TRUE(anotherWaitsFor(conn)) << "the act did not wait";
                            // Read on the connection that holds the transaction, so it already
                            // includes the holder's rows that are not committed. The act is
                            // waiting and has stored nothing, so the same state is expected once
                            // both have ended.
                            before = rowsOf(state.arg(r.table));
                            tx.commit();
                        }
                        // The outcome is written by the thread and is read only after this.
                        run.join();
                        EXPECT_EQ(rowsOf(state.arg(r.table)), before);
                    }
                    EXPECT_TRUE(outcome.startsWith(u8("refused"))) << outcome.toStdString();
                    // The exact words are checked for one pair only; they differ by act, a change
                    // or a delete. The other pairs need only be refused.
                    if (QString(r.name) == u8("journal voucher") && QString(h.name) == u8("deposited")) {
                        EXPECT_EQ(outcome, u8("refused: ได้มีการนำฝากเช็คแล้ว ไม่อนุญาติให้ทำการ") +
                                               (drop ? u8("แก้ไข") : u8("ลบ")) + u8("ข้อมูล .."));
                    }
                }
}

}  // namespace

INSTANTIATE_DB_TEST(EveryStoreTest);
