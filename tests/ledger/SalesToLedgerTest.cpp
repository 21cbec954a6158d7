// A sale reaches the books on both engines: the credit sale's staged voucher goes into the
// journal by the ledger's transfer run, posts, and the posted lines balance per account
// as the sale's voucher said; the posted sale can then be neither changed nor deleted. A
// purchase and a sale of one product: the stock by store shows the difference, both
// vouchers transfer and post, and the trial balance is nil.
#include "costing/StockByStore.h"
#include "db/DbValue.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/TradingDocument.h"
#include "ledger/LedgerRuns.h"
#include "runs/LedgerRun.h"
#include "support/CompanyDbFixture.h"
#include "support/OpenPeriods.h"

#include <QSqlQuery>

#include <functional>
#include <tuple>

namespace {

// Fixture for ledger tests that go through save, transfer and post. SetUp lays down the accounts,
// periods, books, persons, store, unit and product that the documents refer to; fill, voucher and
// typedIn build a document with its voucher, runOn drives a ledger run, and trialBalance reads the
// outcome. Several tests use the number SD001 and read whole tables, so each relies on starting
// without another test's documents.
class SalesToLedgerTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be checked here before the connection is used.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        // A failed ASSERT here ends SetUp, and googletest then does not run the test body.
        ASSERT_TRUE(gobjConnection().Open(connectionText()));
        // Two levels: the level 1 accounts have no parent and flag 1, the level 2 accounts have
        // flag 0 and are the ones the vouchers use. Each parent stands before its children, so
        // rows go in parent first.
        const struct {
            const char *accno, *parent;
            int level, type, flag;
        } chart[] = {{"1000", "", 1, 1, 1},     {"1130", "1000", 2, 1, 0}, {"2000", "", 1, 2, 1},
                     {"2150", "2000", 2, 2, 0}, {"4000", "", 1, 4, 1},     {"4110", "4000", 2, 4, 0},
                     {"1150", "1000", 2, 1, 0}, {"2110", "2000", 2, 2, 0}, {"5000", "", 1, 5, 1},
                     {"5110", "5000", 2, 5, 0}};
        // The account number is bound twice, serving as the account's name too.
        for (const auto& a : chart)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {a.accno, a.accno, a.parent, a.level, a.type, a.flag});
        // Documents in these tests are dated 15 March 2024 and the transfers span that whole year,
        // so the periods start at 1 January 2024.
        openPeriods(conn, monthlyPeriods(QDate(2024, 1, 1)));
        // The vouchers name these books: SB for the sales, PB for the purchase.
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('SB', 'sales')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('PB', 'purchases')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('V1', 'supplier')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', 'store')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'customer')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'unit')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES ('G1', 'goods')"));
    }

    // Runs body inside a new LedgerRun and returns its outcome. The run is a local object, so its
    // message is copied to the fixture before it goes; the tests stream it after a failed check,
    // by which time it belongs to the run just made.
    RunOutcome runOn(const QString& name, const std::function<void(LedgerRun&)>& body) {
        LedgerRun run(conn, name, 1, {}, RunLockMode::Shared);
        const RunOutcome o = run.run([&] { body(run); });
        message = run.message();
        return o;
    }
    // Text of the latest runOn call; the next call overwrites it.
    QString message;

    // A document of one line of product G1 in store S1, and its voucher in the book.
    static void fill(TradingDocument& d, const QString& person, int quantity, int price) {
        // The caller must set d.kind first, because the blank line is built from that kind's
        // descriptor. Number, tax number and product type are left alone. The line is appended, so
        // a document filled a second time needs its lines cleared before.
        d.docdate = QDate(2024, 3, 15);
        d.personid = person;
        d.vatrate = Decimal(7);
        d.afterDiscount = d.basevat = Decimal(quantity * price);
        // Multiplied before dividing: 3 at 100 gives 300 * 7 / 100 = 21, and 10 at 50 gives 500 *
        // 7 / 100 = 35. Quantities and prices are chosen so that the tax is a whole number, as
        // voucher() takes integers.
        d.amountvat = Decimal(quantity * price) * Decimal(7) / Decimal(100);
        DocumentLine l = blankLine(TradingDocument::lineDescriptor(d.kind));
        l.setText(salesline::ProductCode, QStringLiteral("G1"));
        l.setText(salesline::VatMark, QStringLiteral("V"));
        l.setText(salesline::Name, QStringLiteral("goods"));
        l.setText(salesline::Store, QStringLiteral("S1"));
        l.setText(salesline::Unit, QStringLiteral("U1"));
        l.setAmount(salesline::Quantity, Decimal(quantity));
        l.setAmount(salesline::Price, Decimal(price));
        l.setAmount(salesline::Amount, Decimal(quantity * price));
        d.lines << l;
    }
    // Builds a voucher from rows of account, debit and credit in whole units, keeping their order.
    // Nothing here checks that the debits equal the credits; the caller's rows must balance, as
    // 321 = 300 + 21 does.
    static postings::StagedVoucher voucher(const char* book,
                                           std::initializer_list<std::tuple<const char*, int, int>> rows) {
        postings::StagedVoucher v;
        v.book = QLatin1String(book);
        v.description = QStringLiteral("document");
        for (const auto& [accno, debit, credit] : rows) {
            postings::VoucherLine vl;
            vl.accno = QLatin1String(accno);
            vl.debit = Decimal(debit);
            vl.credit = Decimal(credit);
            v.lines << vl;
        }
        return v;
    }
    // The document with a voucher typed on its ledger page.
    static TradingDocument typedIn(TradingDocument d, const postings::StagedVoucher& v) {
        // d is a copy, so the caller's document never gains the voucher and can be saved again
        // later with another one.
        d.ledger.setStored(v);
        d.ledger.edited = true;
        return d;
    }
    // Returns one "account net" text per account with posted lines, in account order, where net is
    // debit less credit: a credit of 21 on 2150 reads "2150 -21.00". The nets are added to total
    // without resetting it, so the caller must pass a zero.
    QStringList trialBalance(Decimal& total) {
        QStringList balance;
        // EXISTS keeps each ledger line counted once and leaves out lines whose voucher is not yet
        // posted.
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT accno, SUM(amountdr) - SUM(amountcr) FROM tb_gl_transsub s WHERE "
                                      "EXISTS (SELECT 1 FROM tb_gl_trans j WHERE j.bookid = s.bookid AND "
                                      "j.docno = s.docno AND j.postgl = 1) GROUP BY accno ORDER BY accno"));
        while (q.next()) {
            const Decimal net = decimalFromDb(q.value(1));
            total += net;
            // Trimming drops any padding the account column returns, so the texts compare equal on
            // either engine.
            balance << textFromDb(q.value(0)).trimmed() + QLatin1Char(' ') + net.toString(2);
        }
        return balance;
    }
};

TEST_P(SalesToLedgerTest, ASaleTransfersPostsAndBalancesInTheBooks) {
    TradingDocument d;
    d.kind = TradingKind::CreditSale;
    d.docno = QStringLiteral("SD001");
    d.docdate = QDate(2024, 3, 15);
    d.taxno = QStringLiteral("INV-1");
    d.personid = QStringLiteral("C1");
    d.vatrate = Decimal(7);
    d.afterDiscount = d.basevat = Decimal(300);
    d.amountvat = Decimal(21);
    DocumentLine l = blankLine(salesLineDescriptor());
    l.setText(salesline::ProductCode, QStringLiteral("G1"));
    l.setText(salesline::Name, QStringLiteral("goods"));
    l.setText(salesline::VatMark, QStringLiteral("V"));
    l.setText(salesline::Store, QStringLiteral("S1"));
    l.setText(salesline::Unit, QStringLiteral("U1"));
    l.setAmount(salesline::Quantity, Decimal(3));
    l.setAmount(salesline::Price, Decimal(100));
    l.setAmount(salesline::Amount, Decimal(300));
    d.lines << l;
    postings::StagedVoucher v;
    v.book = QStringLiteral("SB");
    v.description = QStringLiteral("credit sale");
    // The customer owes 321, which is 300 of sales and 21 of tax.
    const struct {
        const char* accno;
        int debit, credit;
    } lines[] = {{"1130", 321, 0}, {"4110", 0, 300}, {"2150", 0, 21}};
    for (const auto& x : lines) {
        postings::VoucherLine vl;
        vl.accno = QLatin1String(x.accno);
        vl.debit = Decimal(x.debit);
        vl.credit = Decimal(x.credit);
        v.lines << vl;
    }
    {
        // The block ends the transaction before the ledger runs start on the same connection.
        Transaction tx(conn);
        // The second argument is empty for a document not stored before; later saves of a stored
        // one pass its number there.
        TradingDocumentStore(conn).save(typedIn(d, v), {}, {});
        tx.commit();
    }

    // The range must take in the document's date, 15 March 2024, for the sale to be transferred.
    TransferOptions o;
    o.modules = {postings::module::Sales};
    o.dateFrom = QDate(2024, 1, 1);
    o.dateTo = QDate(2024, 12, 31);
    o.employee = QStringLiteral("E1");
    // The transfer has to come first, since posting works on the journal rows it writes. ASSERT
    // stops the test here because the later checks would mean nothing without them.
    ASSERT_EQ(runOn(QStringLiteral("transfer"), [&](LedgerRun& r) { transferJournal(r, o, nullptr); }),
              RunOutcome::Done)
        << message.toStdString();
    // No voucher is named in the list, and the sale is still expected to post.
    ASSERT_EQ(runOn(QStringLiteral("post"), [&](LedgerRun& r) { postVouchers(r, {}, true); }), RunOutcome::Done)
        << message.toStdString();
    // Columns are joined by bars: the module's mark, the book, the sale's own number and the
    // posted flag.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT apprecord, bookid, docno, postgl FROM tb_gl_trans")),
              QStringList{QStringLiteral("SAL|SB|SD001|1")});
    // The trial balance of the posted lines: each account's net as the voucher said, and nil in all.
    QStringList balance;
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT accno, SUM(amountdr) - SUM(amountcr) FROM tb_gl_transsub s WHERE "
                                  "EXISTS (SELECT 1 FROM tb_gl_trans j WHERE j.bookid = s.bookid AND "
                                  "j.docno = s.docno AND j.postgl = 1) GROUP BY accno ORDER BY accno"));
    Decimal total;
    while (q.next()) {
        const Decimal net = decimalFromDb(q.value(1));
        total += net;
        balance << textFromDb(q.value(0)).trimmed() + QLatin1Char(' ') + net.toString(2);
    }
    EXPECT_EQ(balance, (QStringList{QStringLiteral("1130 321.00"), QStringLiteral("2150 -21.00"),
                                    QStringLiteral("4110 -300.00")}));
    // 321 - 21 - 300 = 0.
    EXPECT_TRUE(total.isZero());

    // Posted: the sale stays as it is.
    for (const bool deleting : {false, true}) {
        // Each attempt gets its own transaction, and neither is committed.
        Transaction tx(conn);
        if (deleting) {
            // The version is read just before the call, so an outdated version cannot be what
            // causes the refusal.
            EXPECT_THROW(TradingDocumentStore(conn).remove(
                             d.kind, {d.docno}, TradingDocumentStore(conn).loadHeader(d.kind, d.docno)->version),
                         DocumentFault);
        } else {
            // Again the stored version, so that only the posting stands in the way of the save.
            d.version = TradingDocumentStore(conn).load(d.kind, d.docno)->version;
            EXPECT_THROW(TradingDocumentStore(conn).save(typedIn(d, v), {d.docno}, {}), DocumentFault);
        }
    }
    // The sale's row is still there after both attempts.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM tb_sal_saledebit")), QStringList{QStringLiteral("SD001")});
}

TEST_P(SalesToLedgerTest, APurchaseAndASaleMoveTheStockAndBothPostBalanced) {
    TradingDocument purchase;
    purchase.kind = TradingKind::CreditPurchase;
    purchase.docno = QStringLiteral("PD001");
    purchase.taxno = QStringLiteral("SUP-1");
    fill(purchase, QStringLiteral("V1"), 10, 50);  // 500 + 35
    TradingDocument sale;
    sale.kind = TradingKind::CreditSale;
    sale.docno = QStringLiteral("SD001");
    sale.taxno = QStringLiteral("INV-1");
    fill(sale, QStringLiteral("C1"), 3, 100);  // 300 + 21
    {
        Transaction tx(conn);
        // 500 of goods and 35 of tax are debited against 535 owed to the supplier. The purchase is
        // saved first, so ten pieces are in before three go out.
        TradingDocumentStore(conn).save(
            typedIn(purchase, voucher("PB", {{"5110", 500, 0}, {"1150", 35, 0}, {"2110", 0, 535}})), {}, {});
        TradingDocumentStore(conn).save(
            typedIn(sale, voucher("SB", {{"1130", 321, 0}, {"4110", 0, 300}, {"2150", 0, 21}})), {}, {});
        tx.commit();
    }
    // Read before any transfer or posting, so the quantity comes from the saved documents and not
    // from the journal: 10 - 3 = 7.
    const QVector<storeStock::StoreBalance> stock = storeStock::stockByStore(conn, QStringLiteral("G1"), QDate());
    // ASSERT, because stock[0] is read next and must exist.
    ASSERT_EQ(stock.size(), 1);
    EXPECT_EQ(stock[0].storeId, QStringLiteral("S1"));
    EXPECT_EQ(stock[0].quantity, Decimal(7));

    TransferOptions o;
    // Both modules go through in one run; with Sales alone the purchase would not reach the
    // journal.
    o.modules = {postings::module::Sales, postings::module::Purchase};
    o.dateFrom = QDate(2024, 1, 1);
    o.dateTo = QDate(2024, 12, 31);
    o.employee = QStringLiteral("E1");
    ASSERT_EQ(runOn(QStringLiteral("transfer"), [&](LedgerRun& r) { transferJournal(r, o, nullptr); }),
              RunOutcome::Done)
        << message.toStdString();
    ASSERT_EQ(runOn(QStringLiteral("post"), [&](LedgerRun& r) { postVouchers(r, {}, true); }), RunOutcome::Done)
        << message.toStdString();
    // Ordering by book puts PB before SB, which fixes the order of the expected rows.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT apprecord, bookid, docno, postgl FROM tb_gl_trans ORDER BY bookid")),
              (QStringList{QStringLiteral("PUR|PB|PD001|1"), QStringLiteral("SAL|SB|SD001|1")}));
    Decimal total;
    EXPECT_EQ(trialBalance(total), (QStringList{QStringLiteral("1130 321.00"), QStringLiteral("1150 35.00"),
                                                QStringLiteral("2110 -535.00"), QStringLiteral("2150 -21.00"),
                                                QStringLiteral("4110 -300.00"), QStringLiteral("5110 500.00")}));
    // Debits 321 + 35 + 500 = 856 equal credits 535 + 21 + 300 = 856.
    EXPECT_TRUE(total.isZero());

    // Posted: the purchase stays as it is.
    Transaction tx(conn);
    // The version is the stored one, so the refusal comes from the posting; the transaction is not
    // committed.
    EXPECT_THROW(TradingDocumentStore(conn).remove(
                     purchase.kind, {purchase.docno},
                     TradingDocumentStore(conn).loadHeader(purchase.kind, purchase.docno)->version),
                 DocumentFault);
}

// A sale changed or deleted after its voucher went to the journal, before posting: the
// journal's copy follows the sale, so the posted ledger is the sale as saved, goods or a
// service alike.
TEST_P(SalesToLedgerTest, PostsTheSaleAsSavedNeverTheVoucherOfItsTransfer) {
    // Every case has its own number because the loop shares one company: vouchers posted by
    // earlier cases stay in the journal while later ones run.
    const struct {
        const char* docno;
        int productType;  // 0 goods, 1 a service (no stock)
        bool deleting;
    } cases[] = {
        {"SD001", 0, false},
        {"SD002", 0, true},
        {"SD003", 1, false},
        {"SD004", 1, true},
    };
    TransferOptions o;
    o.modules = {postings::module::Sales};
    o.dateFrom = QDate(2024, 1, 1);
    o.dateTo = QDate(2024, 12, 31);
    o.employee = QStringLiteral("E1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.docno);
        TradingDocument d;
        d.kind = TradingKind::CreditSale;
        d.docno = QLatin1String(c.docno);
        d.taxno = QLatin1String(c.docno);
        // fill does not touch the product type, so it also holds for the changed sale further
        // down.
        d.productType = c.productType;
        fill(d, QStringLiteral("C1"), 3, 100);  // 300 + 21
        {
            Transaction tx(conn);
            TradingDocumentStore(conn).save(
                typedIn(d, voucher("SB", {{"1130", 321, 0}, {"4110", 0, 300}, {"2150", 0, 21}})), {}, {});
            tx.commit();
        }
        ASSERT_EQ(runOn(QStringLiteral("transfer"), [&](LedgerRun& r) { transferJournal(r, o, nullptr); }),
                  RunOutcome::Done)
            << message.toStdString();
        // Narrows the checks to this case's sale, since rows of earlier cases are still in the
        // same tables.
        const QString ofSale = QStringLiteral(" WHERE docno = '%1'").arg(d.docno);
        // Makes sure the case starts from a voucher that is in the journal but not posted;
        // otherwise the change below would not test what it is meant to.
        ASSERT_EQ(rowsOf(QStringLiteral("SELECT postgl FROM tb_gl_trans") + ofSale), QStringList{QStringLiteral("0")});
        {
            Transaction tx(conn);
            if (c.deleting) {
                TradingDocumentStore(conn).remove(d.kind, {d.docno},
                                                  TradingDocumentStore(conn).loadHeader(d.kind, d.docno)->version);
            } else {
                // fill appends, so without this the sale would keep its line of 3 beside the new
                // line of 5.
                d.lines.clear();
                fill(d, QStringLiteral("C1"), 5, 100);  // 500 + 35
                // d was built here and not read back, so its version is taken from the stored sale
                // before saving over it.
                d.version = TradingDocumentStore(conn).load(d.kind, d.docno)->version;
                TradingDocumentStore(conn).save(
                    typedIn(d, voucher("SB", {{"1130", 535, 0}, {"4110", 0, 500}, {"2150", 0, 35}})), {d.docno}, {});
            }
            tx.commit();
        }
        // The unposted copy went with the change: a posting run meets nothing of the old voucher.
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans") + ofSale),
                  QStringList{QStringLiteral("0")});
        // The lines are counted apart from the header, as a missing header alone would not show
        // lines left behind.
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub") + ofSale),
                  QStringList{QStringLiteral("0")});
        // With this sale's copy gone, the run has nothing of it to post and must still end as
        // Done.
        ASSERT_EQ(runOn(QStringLiteral("post"), [&](LedgerRun& r) { postVouchers(r, {}, true); }), RunOutcome::Done)
            << message.toStdString();
        // Brings in the sale as it now stands; for a deleted one there is nothing left to bring.
        ASSERT_EQ(runOn(QStringLiteral("transfer"), [&](LedgerRun& r) { transferJournal(r, o, nullptr); }),
                  RunOutcome::Done)
            << message.toStdString();
        ASSERT_EQ(runOn(QStringLiteral("post"), [&](LedgerRun& r) { postVouchers(r, {}, true); }), RunOutcome::Done)
            << message.toStdString();
        QStringList posted;
        // Ordered by line position, so the accounts come in the voucher's order, 1130, 4110, 2150,
        // and not in account order as in trialBalance.
        QSqlQuery q = conn.Query(QStringLiteral("SELECT j.postgl, l.accno, l.amountdr, l.amountcr FROM tb_gl_trans j "
                                                "JOIN tb_gl_transsub l ON l.bookid = j.bookid AND l.docno = j.docno "
                                                "WHERE j.docno = ? ORDER BY l.rowitem"),
                                 {d.docno});
        while (q.next())
            posted << QStringLiteral("%1 %2 %3")
                          .arg(q.value(0).toInt())
                          .arg(textFromDb(q.value(1)).trimmed(),
                               (decimalFromDb(q.value(2)) - decimalFromDb(q.value(3))).toString(2));
        EXPECT_EQ(posted, c.deleting ? QStringList{}
                                     : (QStringList{QStringLiteral("1 1130 535.00"), QStringLiteral("1 4110 -500.00"),
                                                    QStringLiteral("1 2150 -35.00")}));
    }
    // Only the two changed sales, SD001 and SD003, are left in the books: 2 * 535 = 1070, 2 * 35 =
    // 70 and 2 * 500 = 1000.
    Decimal total;
    EXPECT_EQ(trialBalance(total), (QStringList{QStringLiteral("1130 1070.00"), QStringLiteral("2150 -70.00"),
                                                QStringLiteral("4110 -1000.00")}));
    EXPECT_TRUE(total.isZero());
}

// The journal side: a transferred voucher whose staged source was rewritten or removed
// behind the journal's back (a document saved before its copy was kept in step) is refused
// by the posting run, naming it, until it is transferred again.
TEST_P(SalesToLedgerTest, PostingRefusesATransferredVoucherWhoseSourceChangedOrWent) {
    TradingDocument d;
    d.kind = TradingKind::CreditSale;
    d.docno = QStringLiteral("SD001");
    d.taxno = QStringLiteral("INV-1");
    fill(d, QStringLiteral("C1"), 3, 100);
    {
        Transaction tx(conn);
        TradingDocumentStore(conn).save(
            typedIn(d, voucher("SB", {{"1130", 321, 0}, {"4110", 0, 300}, {"2150", 0, 21}})), {}, {});
        tx.commit();
    }
    TransferOptions o;
    o.modules = {postings::module::Sales};
    o.dateFrom = QDate(2024, 1, 1);
    o.dateTo = QDate(2024, 12, 31);
    o.employee = QStringLiteral("E1");
    // Each case alters one aspect of the staged lines. The added line carries amount 0, so no
    // account's total moves and only a comparison of the lines themselves can notice it; the date
    // case leaves accounts and amounts as they were. The statements name no document, which works
    // because this sale is the only one stored.
    const struct {
        const char* name;
        const char* change;  // what happened to the staged voucher after the transfer
    } cases[] = {
        {"amount", "UPDATE tb_gl_transsub2plm SET amount = 400 WHERE accno IN ('1130', '4110')"},
        {"account", "UPDATE tb_gl_transsub2plm SET accno = '1150' WHERE accno = '1130'"},
        {"line added",
         "INSERT INTO tb_gl_transsub2plm (branchid, bookid, docno, accno, amount, docdate, drcr, "
         "rowitem, docno_ref, app_rec, doctype) SELECT branchid, bookid, docno, '5110', 0, docdate, 1, 9, "
         "docno_ref, app_rec, doctype FROM tb_gl_transsub2plm WHERE rowitem = 1"},
        {"line removed", "DELETE FROM tb_gl_transsub2plm WHERE accno = '2150'"},
        {"date", "UPDATE tb_gl_transsub2plm SET docdate = '2024-03-16'"},
        {"gone", "DELETE FROM tb_gl_transsub2plm"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        {
            // Saving the sale again writes its staged voucher afresh, undoing the previous case's
            // change, so that the next transfer starts from matching lines.
            Transaction tx(conn);
            d.version = TradingDocumentStore(conn).load(d.kind, d.docno)->version;
            TradingDocumentStore(conn).save(
                typedIn(d, voucher("SB", {{"1130", 321, 0}, {"4110", 0, 300}, {"2150", 0, 21}})), {d.docno}, {});
            tx.commit();
        }
        ASSERT_EQ(runOn(QStringLiteral("transfer"), [&](LedgerRun& r) { transferJournal(r, o, nullptr); }),
                  RunOutcome::Done)
            << message.toStdString();
        // Plain SQL goes round TradingDocumentStore, whose save would also have removed the
        // journal's copy.
        conn.Execute(QString::fromLatin1(k.change));
        // EXPECT and not ASSERT, so one failing case does not keep the others from running.
        EXPECT_EQ(runOn(QStringLiteral("post"), [&](LedgerRun& r) { postVouchers(r, {}, false); }),
                  RunOutcome::Refused);
        EXPECT_TRUE(message.startsWith(staleTransferText())) << message.toStdString();
        // The voucher is named by module mark, book and number.
        EXPECT_TRUE(message.contains(QStringLiteral("SAL SB/SD001"))) << message.toStdString();
        // The refusal must leave the single journal row unposted. The next case depends on it too,
        // since a posted sale cannot be saved again.
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT postgl FROM tb_gl_trans")), QStringList{QStringLiteral("0")});
    }
    // Transferred again, it agrees and posts.
    {
        // The last case deleted every staged line but not the sale itself, so it can still be
        // loaded, and saving it stages the voucher anew.
        Transaction tx(conn);
        d.version = TradingDocumentStore(conn).load(d.kind, d.docno)->version;
        TradingDocumentStore(conn).save(
            typedIn(d, voucher("SB", {{"1130", 321, 0}, {"4110", 0, 300}, {"2150", 0, 21}})), {d.docno}, {});
        tx.commit();
    }
    ASSERT_EQ(runOn(QStringLiteral("transfer"), [&](LedgerRun& r) { transferJournal(r, o, nullptr); }),
              RunOutcome::Done);
    // Same arguments as in the refused runs, so the difference in outcome comes from the source
    // agreeing again.
    ASSERT_EQ(runOn(QStringLiteral("post"), [&](LedgerRun& r) { postVouchers(r, {}, false); }), RunOutcome::Done)
        << message.toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT postgl FROM tb_gl_trans")), QStringList{QStringLiteral("1")});
}

}  // namespace

// TEST_P only defines the tests; they run for the parameters supplied by an instantiation such as
// this one.
INSTANTIATE_DB_TEST(SalesToLedgerTest);
