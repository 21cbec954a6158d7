// A company transferred on the four engine pairs takes new documents: in the destination a
// credit sale, a credit purchase, a receipt settling a transferred invoice, a deposit of a
// transferred cheque in hand, a journal voucher in a transferred book and the return of a
// transferred goods issue each save through its store with the number its series or book
// gives, its voucher goes into the journal, balances and posts, and the trial balance
// moves by exactly the voucher's lines.
#include "core/Decimal.h"
#include "core/PasswordHash.h"
#include "costing/StockByStore.h"
#include "db/DbValue.h"
#include "documents/cheques/ChequeDeposit.h"
#include "documents/debts/SettlementStore.h"
#include "documents/ledger/JournalVoucher.h"
#include "documents/ledger/LedgerLines.h"
#include "documents/stock/StockDocument.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/TradingDocument.h"
#include "ledger/LedgerRuns.h"
#include "opendebts/OpenDebts.h"
#include "runs/LedgerRun.h"
#include "schema/CompanySchema.h"
#include "support/OpenPeriods.h"
#include "upkeep/TransferPairFixture.h"
#include "upkeep/transfer/CompanyTransfer.h"

#include <QSqlQuery>

#include <functional>
#include <map>

using namespace transfer;
using J = JournalVoucher;

namespace {

Decimal money(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// An account's net and the accounts it moves, as "accno net" in account order.
using Lines = std::map<QString, Decimal>;
QStringList asText(const Lines& lines) {
    QStringList out;
    for (const auto& [accno, net] : lines)
        if (!net.isZero()) out << accno + QLatin1Char(' ') + net.toString();
    return out;
}

// The trial balance of the posted journal: each account's debits less its credits.
Lines trialBalance(Connection& c) {
    Lines out;
    QSqlQuery q = c.Query(
        "SELECT s.accno, SUM(s.amountdr) - SUM(s.amountcr) FROM tb_gl_transsub s WHERE EXISTS (SELECT 1 FROM "
        "tb_gl_trans j WHERE j.bookid = s.bookid AND j.docno = s.docno AND j.postgl = 1) GROUP BY s.accno");
    while (q.next()) out[textFromDb(q.value(0)).trimmed()] = decimalFromDb(q.value(1));
    return out;
}

Lines movedBetween(const Lines& before, const Lines& after) {
    Lines out = after;
    for (const auto& [accno, net] : before) out[accno] -= net;
    return out;
}

postings::StagedVoucher voucher(const char* book, std::initializer_list<std::pair<const char*, const char*>> rows) {
    postings::StagedVoucher v;
    v.book = QLatin1String(book);
    v.description = QStringLiteral("document");
    for (const auto& [accno, net] : rows) {
        postings::VoucherLine l;
        l.accno = QLatin1String(accno);
        const Decimal amount = money(net);
        (amount.isNegative() ? l.credit : l.debit) = amount.isNegative() ? -amount : amount;
        v.lines << l;
    }
    return v;
}

// The document with a voucher typed on its ledger page.
template <class Document>
Document typedIn(Document d, const postings::StagedVoucher& v) {
    d.ledger.setStored(v);
    d.ledger.edited = true;
    return d;
}

// A credit document of one line of goods G1 in store S1, 7% VAT on top.
TradingDocument credit(TradingKind kind, const char* docno, const char* person, int quantity, int price) {
    TradingDocument d;
    d.kind = kind;
    d.docno = QLatin1String(docno);
    d.docdate = QDate(2024, 3, 15);
    d.taxno = QStringLiteral("T-") + d.docno;
    d.personid = QLatin1String(person);
    d.description = d.docno;
    d.vatrate = Decimal(7);
    d.afterDiscount = d.basevat = Decimal(quantity * price);
    d.amountvat = Decimal(quantity * price) * Decimal(7) / Decimal(100);
    d.duedate = QDate(2024, 4, 14);
    d.creditTerm = 30;
    DocumentLine l = blankLine(TradingDocument::lineDescriptor(kind));
    l.setText(salesline::ProductCode, QStringLiteral("G1"));
    l.setText(salesline::Name, QStringLiteral("goods"));
    l.setText(salesline::VatMark, QStringLiteral("V"));
    l.setText(salesline::Store, QStringLiteral("S1"));
    l.setText(salesline::Unit, QStringLiteral("U1"));
    l.setAmount(salesline::Quantity, Decimal(quantity));
    l.setAmount(salesline::Price, Decimal(price));
    l.setAmount(salesline::Amount, Decimal(quantity * price));
    d.lines << l;
    return d;
}

DocumentLine ledgerLine(const char* accno, const char* dr, const char* cr) {
    DocumentLine l = blankLine(J::descriptor(J::Ledger));
    l.setText(ledgerline::accno, QLatin1String(accno));
    l.setAmount(ledgerline::amountdr, money(dr));
    l.setAmount(ledgerline::amountcr, money(cr));
    return l;
}

// A voucher of the ledger in the book JV.
J journalVoucher(const char* docno, std::initializer_list<DocumentLine> lines) {
    J v;
    v.book = QStringLiteral("JV");
    v.docno = QLatin1String(docno);
    v.docdate = QDate(2024, 3, 18);
    v.description = v.docno;
    v.emprec = QStringLiteral("E1");
    v.lines(J::Ledger) = lines;
    return v;
}

// A store's save in a transaction of its own; the number it took (empty when refused).
template <class Save>
QString saved(Connection& c, Save save) {
    Transaction tx(c);
    QString number;
    try {
        number = save().number;
    } catch (const DocumentFault& f) {
        ADD_FAILURE() << "refused: " << f.message.toStdString();
        return {};
    } catch (const NumberRefused& r) {
        ADD_FAILURE() << "number refused: " << r.message.toStdString();
        return {};
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return {};
    }
    tx.commit();
    return number;
}

// The staged vouchers of the modules into the journal (the posted ones left alone), then
// every unposted voucher posted.
void post(Connection& c, const QStringList& modules) {
    if (!modules.isEmpty()) {
        TransferOptions o;
        o.modules = modules;
        o.dateFrom = QDate(2024, 1, 1);
        o.dateTo = QDate(2024, 12, 31);
        o.employee = QStringLiteral("E1");
        LedgerRun move(c, QStringLiteral("gl_transfer"), 1);
        ASSERT_EQ(move.run([&] { transferJournal(move, o, nullptr); }), RunOutcome::Done)
            << move.message().toStdString();
    }
    LedgerRun run(c, QStringLiteral("gl_post"), 1);
    PostResult posted;
    ASSERT_EQ(run.run([&] { posted = postVouchers(run, {}, true); }), RunOutcome::Done) << run.message().toStdString();
    EXPECT_TRUE(posted.problems.isEmpty());
}

// The journal voucher (book, number): "posted debits credits".
QString journalEntry(Connection& c, const QString& book, const QString& docno) {
    QSqlQuery q = c.Query(
        "SELECT MIN(j.postgl), SUM(s.amountdr), SUM(s.amountcr) FROM tb_gl_trans j JOIN tb_gl_transsub s ON "
        "s.bookid = j.bookid AND s.docno = j.docno WHERE j.bookid = ? AND j.docno = ?",
        {book, docno});
    if (!q.next() || q.isNull(0)) return QStringLiteral("none");
    return QStringLiteral("%1 %2 %3")
        .arg(toInteger(q.value(0)))
        .arg(decimalFromDb(q.value(1)).toString(), decimalFromDb(q.value(2)).toString());
}

// A new document's number as its window fills it: the proposal of its series or book, or
// one typed where these number nothing. Answers the proposal.
QString numberFor(Connection& c, const NumberSource& source, QString& docno, const char* typed) {
    const QString proposal = DocumentNumbering(c).proposal(source);
    docno = proposal.isEmpty() ? QLatin1String(typed) : proposal;
    return proposal;
}

// What the source's documents took as numbers.
struct Transferred {
    QString sale;   // the credit sale to C1, 321 open
    QString issue;  // the goods issue of 5 of G1 from S1
    // Whether the trading documents' stock movements came (they travel with links only).
    bool movements = true;
    DebtKey saleDebt() const { return {DebtClass::Creation, QStringLiteral("SAL"), QString(), sale}; }
};

// A line of `qty` of G1 from store S1 at 10.
DocumentLine stockLine(StockKind kind, const char* qty) {
    DocumentLine l = blankLine(StockDocument::lineDescriptor(kind));
    l.setText(stockline::ProductCode, QStringLiteral("G1"));
    l.setText(stockline::Name, QStringLiteral("goods"));
    l.setText(stockline::Store, QStringLiteral("S1"));
    l.setText(stockline::Unit, QStringLiteral("U1"));
    l.setAmount(stockline::Quantity, money(qty));
    l.setAmount(stockline::Cost, Decimal(10));
    StockDocument::followLine(kind, l, stockline::Cost);
    return l;
}

StockDocument stockDocument(StockKind kind, const QString& ref, const char* qty) {
    StockDocument d;
    d.kind = kind;
    d.docdate = QDate(2024, 3, 12);
    d.empid = QStringLiteral("E1");
    d.emprec = QStringLiteral("E1");
    d.description = QStringLiteral("stock");
    d.docnoRef = ref;
    d.lines = {stockLine(kind, qty)};
    return d;
}

Decimal inStore(Connection& c) {
    Decimal q;
    for (const storeStock::StoreBalance& b : storeStock::stockByStore(c, QStringLiteral("G1"), QDate()))
        if (b.storeId == QLatin1String("S1")) q += b.quantity;
    return q;
}

class TransferredDocumentsSaveTest : public TransferPairTest {
protected:
    void SetUp() override {
        TransferPairTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // Two companies as the program creates them: series, patterns and settings.
        static const QString hash = makePassword(QStringLiteral("transfer"));
        schema::InitialAdmin admin;
        admin.passwordHash = hash;
        schema::insertInitialValues(src(), admin);
        schema::insertInitialValues(dst(), admin);
    }

    // A company's own rows no item copies: the periods of 2024.
    static void periods(Connection& c) { openPeriods(c, monthlyPeriods(QDate(2024, 1, 1))); }

    // The source's masters, and its documents saved through their stores and posted: a
    // credit sale to C1 (321 open), a voucher JV001 receiving cheque Q-1 of 500, a purchase
    // of 10 of G1 and an issue of 5 of them.
    Transferred sourceCompany() {
        Connection& s = src();
        const struct {
            const char *accno, *parent;
            int level, type, flag;
        } chart[] = {{"1000", "", 1, 1, 1},     {"1010", "1000", 2, 1, 0}, {"1100", "1000", 2, 1, 0},
                     {"1130", "1000", 2, 1, 0}, {"1150", "1000", 2, 1, 0}, {"1200", "1000", 2, 1, 0},
                     {"2000", "", 1, 2, 1},     {"2110", "2000", 2, 2, 0}, {"2150", "2000", 2, 2, 0},
                     {"4000", "", 1, 4, 1},     {"4110", "4000", 2, 4, 0}, {"5000", "", 1, 5, 1},
                     {"5110", "5000", 2, 5, 0}};
        for (const auto& a : chart)
            s.Execute(
                "INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) VALUES (?, ?, ?, ?, ?, "
                "?)",
                {a.accno, a.accno, a.parent, a.level, a.type, a.flag});
        for (const char* book : {"SB", "PB", "JV"})
            s.Execute("INSERT INTO tb_gl_book (bookid, bookname, runyn, prefix, docno) VALUES (?, ?, 1, ?, '001')",
                      {book, book, book});
        s.Execute("INSERT INTO tb_ar_person (id, name, acc_no) VALUES ('C1', 'customer', '1130')");
        s.Execute("INSERT INTO tb_ap_person (id, name, acc_no) VALUES ('V1', 'supplier', '2110')");
        s.Execute("INSERT INTO tb_sys_person (id, name) VALUES ('E1', 'clerk')");
        s.Execute("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'unit')");
        s.Execute("INSERT INTO tb_ic_product (productid, productname) VALUES ('G1', 'goods')");
        s.Execute("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', 'store')");
        s.Execute("INSERT INTO tb_sys_bank (BankID, BankName) VALUES ('BBL', 'bangkok')");
        s.Execute(
            "INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, acc_no, bankid, bankbranchid) "
            "VALUES ('B1', 'saving', 'S', '1100', 'BBL', '')");
        periods(s);
        periods(dst());

        Transferred t;
        t.sale = saved(s, [&] {
            return TradingDocumentStore(s).save(
                typedIn(credit(TradingKind::CreditSale, "SD001", "C1", 3, 100),
                        voucher("SB", {{"1130", "321"}, {"4110", "-300"}, {"2150", "-21"}})),
                {}, {});
        });
        saved(s, [&] {
            return TradingDocumentStore(s).save(
                typedIn(credit(TradingKind::CreditPurchase, "PD001", "V1", 10, 10),
                        voucher("PB", {{"5110", "100"}, {"1150", "7"}, {"2110", "-107"}})),
                {}, {});
        });
        t.issue = saved(s, [&] {
            StockDocument d = stockDocument(StockKind::GoodsIssue, {}, "5");
            d.docno = QStringLiteral("GI001");
            return StockDocumentStore(s).save(d, {});
        });
        J v = journalVoucher("JV001", {ledgerLine("1200", "500", "0"), ledgerLine("4110", "0", "500")});
        DocumentLine c = blankLine(J::descriptor(J::ChequesIn));
        c.setText(J::ciBank, QStringLiteral("BBL"));
        c.setText(J::ciKind, QStringLiteral("N"));
        c.setText(J::ciChqno, QStringLiteral("Q-1"));
        c.setDate(J::ciDate, QDate(2024, 3, 10));
        c.setAmount(J::ciAmount, Decimal(500));
        c.setAmount(J::ciPaid, Decimal(500));
        v.lines(J::ChequesIn) = {c};
        m_voucher = saved(s, [&] { return JournalVoucherStore(s).save(v, {}); });
        post(s, {QStringLiteral("SAL"), QStringLiteral("PUR")});
        EXPECT_EQ(journalEntry(s, "SB", t.sale), QStringLiteral("1 321.0000 321.0000"));
        EXPECT_EQ(journalEntry(s, "JV", m_voucher), QStringLiteral("1 500.0000 500.0000"));
        return t;
    }
    QString m_voucher;
};

// A document of a family saved in the destination (answering the number it took), the
// modules whose staged vouchers go to the journal (none: a voucher of the ledger), the book
// of the voucher it posts as under its number (none: it posts none), the accounts it
// moves, and what else it changes in the destination.
struct Family {
    const char* name;
    std::function<TakenNumber(Connection&, const Transferred&)> save;
    QStringList modules;
    QString book;
    QStringList moves;
    std::function<void(Connection&, const Transferred&, const QString& number)> after;
};

QVector<Family> families() {
    QVector<Family> v;
    v << Family{"credit sale",
                [](Connection& c, const Transferred&) {
                    TradingDocument d = credit(TradingKind::CreditSale, "", "C1", 2, 50);
                    const QString p = numberFor(c, d.numberSource(), d.docno, "SD002");
                    return TradingDocumentStore(c).save(
                        typedIn(d, voucher("SB", {{"1130", "107"}, {"4110", "-100"}, {"2150", "-7"}})), {}, p);
                },
                {QStringLiteral("SAL")},
                QStringLiteral("SB"),
                {QStringLiteral("1130 107.0000"), QStringLiteral("2150 -7.0000"), QStringLiteral("4110 -100.0000")},
                [](Connection& c, const Transferred& t, const QString& number) {
                    EXPECT_NE(number.toUpper(), t.sale.toUpper());
                    const auto d = OpenDebts(c, Side::Sales)
                                       .find(QStringLiteral("C1"),
                                             {DebtClass::Creation, QStringLiteral("SAL"), QString(), number});
                    ASSERT_TRUE(d);
                    EXPECT_EQ(d->open.toString(2), QStringLiteral("107.00"));
                    if (t.movements) {
                        EXPECT_EQ(inStore(c), Decimal(0));
                    }
                }};
    v << Family{"credit purchase",
                [](Connection& c, const Transferred&) {
                    TradingDocument d = credit(TradingKind::CreditPurchase, "", "V1", 10, 50);
                    const QString p = numberFor(c, d.numberSource(), d.docno, "PD002");
                    return TradingDocumentStore(c).save(
                        typedIn(d, voucher("PB", {{"5110", "500"}, {"1150", "35"}, {"2110", "-535"}})), {}, p);
                },
                {QStringLiteral("PUR")},
                QStringLiteral("PB"),
                {QStringLiteral("1150 35.0000"), QStringLiteral("2110 -535.0000"), QStringLiteral("5110 500.0000")},
                [](Connection& c, const Transferred& t, const QString& number) {
                    const auto d = OpenDebts(c, Side::Purchase)
                                       .find(QStringLiteral("V1"),
                                             {DebtClass::Creation, QStringLiteral("PUR"), QString(), number});
                    ASSERT_TRUE(d);
                    EXPECT_EQ(d->open.toString(2), QStringLiteral("535.00"));
                    if (t.movements) {
                        EXPECT_EQ(inStore(c), Decimal(10));
                    }
                }};
    // The transferred invoice settled by identity: its open amount falls to nothing.
    v << Family{"receipt",
                [](Connection& c, const Transferred& t) {
                    const auto debt = OpenDebts(c, Side::Sales).find(QStringLiteral("C1"), t.saleDebt());
                    if (!debt) throw std::runtime_error("the transferred invoice is not open");
                    EXPECT_EQ(debt->open.toString(2), QStringLiteral("321.00"));
                    Settlement s;
                    s.side = Side::Sales;
                    s.docdate = QDate(2024, 3, 20);
                    s.personid = QStringLiteral("C1");
                    s.description = QStringLiteral("receipt");
                    s.lines << Settlement::lineOf(*debt);
                    s.payCash = Decimal(321);
                    SettlementStore store(c, Side::Sales);
                    const QString p = numberFor(c, store.numberSource(), s.docno, "RC001");
                    return store.save(typedIn(s, voucher("JV", {{"1010", "321"}, {"1130", "-321"}})), {}, p);
                },
                {QStringLiteral("AR")},
                QStringLiteral("JV"),
                {QStringLiteral("1010 321.0000"), QStringLiteral("1130 -321.0000")},
                [](Connection& c, const Transferred& t, const QString&) {
                    const auto d = OpenDebts(c, Side::Sales).find(QStringLiteral("C1"), t.saleDebt());
                    ASSERT_TRUE(d);
                    EXPECT_TRUE(d->open.isZero()) << d->open.toString(2).toStdString();
                }};
    // A deposit stages no voucher: the ledger stays as it was, the cheque leaves the hand.
    v << Family{"cheque deposit",
                [](Connection& c, const Transferred&) {
                    ChequeDeposit d;
                    d.docdate = QDate(2024, 3, 21);
                    d.bookId = QStringLiteral("B1");
                    d.emprec = QStringLiteral("E1");
                    ChequeDepositLine l;
                    l.chqno = QStringLiteral("Q-1");
                    l.bankid = QStringLiteral("BBL");
                    d.lines << l;
                    ChequeDepositStore store(c);
                    const QString p = numberFor(c, store.numberSource(), d.docno, "DP001");
                    return store.save(d, {}, p);
                },
                {},
                {},
                {},
                [](Connection& c, const Transferred&, const QString& number) {
                    EXPECT_TRUE(ChequeDepositStore(c).inHand({}).isEmpty());
                    const auto d = ChequeDepositStore(c).load(number);
                    ASSERT_TRUE(d);
                    EXPECT_EQ(d->amount().toString(2), QStringLiteral("500.00"));
                }};
    v << Family{
        "journal voucher",
        [](Connection& c, const Transferred&) {
            J v = journalVoucher("", {ledgerLine("5110", "1234.5678", "0"), ledgerLine("1100", "0", "1234.5678")});
            const QString p = numberFor(c, v.numberSource(), v.docno, "JV002");
            return JournalVoucherStore(c).save(v, {}, p);
        },
        {},
        QStringLiteral("JV"),
        {QStringLiteral("1100 -1234.5678"), QStringLiteral("5110 1234.5678")},
        {}};
    // All the transferred issue took may come back, no more.
    v << Family{"goods issue return",
                [](Connection& c, const Transferred& t) {
                    StockDocument d = stockDocument(StockKind::IssueReturn, t.issue, "5");
                    StockDocumentStore store(c);
                    const QString p = numberFor(c, store.numberSource(d.kind), d.docno, "IR001");
                    return store.save(d, {}, p);
                },
                {},
                {},
                {},
                [](Connection& c, const Transferred& t, const QString&) {
                    if (t.movements) {
                        EXPECT_EQ(inStore(c), Decimal(15));
                    }
                    Transaction tx(c);
                    StockDocument more = stockDocument(StockKind::IssueReturn, t.issue, "0.0001");
                    more.docno = QStringLiteral("IR999");
                    EXPECT_THROW(StockDocumentStore(c).save(more, {}), DocumentFault);
                }};
    return v;
}

}  // namespace

// First without links into the new company, then, after its new documents, with links
// over them: N takes the destination back to the source's documents each time.
TEST_P(TransferredDocumentsSaveTest, NewDocumentsOfEveryFamilySaveAndPostAfterTheTransfer) {
    Transferred t = sourceCompany();
    if (HasFailure()) return;
    QVector<TransferRow> items = initialTransferRows();
    for (TransferRow& r : items) {
        r.ticked = true;
        r.option = QStringLiteral("N");
    }
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "links" : "no links");
        t.movements = link;
        for (const ItemOutcome& o : runTransfer(items, link))
            ASSERT_EQ(o.status, ItemOutcome::Status::Copied) << o.text().toStdString();
        ASSERT_EQ(asText(trialBalance(dst())), asText(trialBalance(src())));
        ASSERT_EQ(ChequeDepositStore(dst()).inHand({}).size(), 1);
        if (link) {
            ASSERT_EQ(inStore(dst()), Decimal(2));  // 10 bought, 3 sold, 5 issued
        }

        for (const Family& f : families()) {
            SCOPED_TRACE(f.name);
            const Lines before = trialBalance(dst());
            const QString number = saved(dst(), [&] { return f.save(dst(), t); });
            ASSERT_FALSE(number.isEmpty());
            post(dst(), f.modules);
            EXPECT_EQ(asText(movedBetween(before, trialBalance(dst()))), f.moves);
            if (!f.book.isEmpty()) {
                const QStringList entry = journalEntry(dst(), f.book, number).split(QLatin1Char(' '));
                ASSERT_EQ(entry.size(), 3) << entry.join(' ').toStdString();
                EXPECT_EQ(entry[0], QStringLiteral("1")) << "posted";
                EXPECT_EQ(entry[1], entry[2]) << "balanced";
            }
            if (f.after) f.after(dst(), t, number);
        }
    }
}

INSTANTIATE_TRANSFER_PAIRS(TransferredDocumentsSaveTest);
