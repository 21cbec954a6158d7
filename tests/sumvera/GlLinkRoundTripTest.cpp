// Documents saved in one company go to an outside ledger on the PostgreSQL ODBC driver and
// come back into a second company on the same engine: the same journal lines, tax amounts and
// signs, and once posted and accumulated the second company's trial balance is the documents'.
#include "db/DbValue.h"
#include "db/OutsideSource.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/TradingDocument.h"
#include "ledger/LedgerRuns.h"
#include "runs/LedgerRun.h"
#include "schema/CompanySchema.h"
#include "support/CompanyDbFixture.h"
#include "support/OpenPeriods.h"
#include "support/OtherDb.h"
#include "support/OutsideLedgers.h"
#include "upkeep/copying/GlLinkExport.h"
#include "upkeep/copying/GlLinkImport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Both companies get this chart: four heading accounts at level 1 with flag 1, and six accounts at
// level 2 with flag 0 that name a heading as their parent. The vouchers in the test use level 2
// accounts alone, so an amount found later on 1000, 2000, 4000 or 5000 can come from nothing but
// the roll-up.
const struct {
    const char *accno, *parent;
    int level, type, flag;
} kChart[] = {{"1000", "", 1, 1, 1},    {"1130", "1000", 2, 1, 0}, {"1150", "1000", 2, 1, 0},
              {"2000", "", 1, 2, 1},    {"2110", "2000", 2, 2, 0}, {"2150", "2000", 2, 2, 0},
              {"4000", "", 1, 4, 1},    {"4110", "4000", 2, 4, 0}, {"5000", "", 1, 5, 1},
              {"5110", "5000", 2, 5, 0}};

// Works on the connection it is given, because the second company needs the same accounts and
// periods as the first. The account number is stored as the account name too.
void chartAndYear(Connection& c) {
    for (const auto& a : kChart)
        c.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  {a.accno, a.accno, a.parent, a.level, a.type, a.flag});
    // Monthly periods from 1 January make March the third one, so documents dated 15 March 2024
    // end up in the column period3.
    openPeriods(c, monthlyPeriods(QDate(2024, 1, 1)));
}

// Rows as text, sorted; the columns from `amounts` on as amounts of two places.
QStringList rowsIn(Connection& c, const QString& sql, int amounts) {
    // Rows from two databases and from differently shaped tables are compared as plain strings.
    // Amounts are brought to two places first, so that 500 and 500.0000 both read 500.00.
    QStringList out;
    QSqlQuery q = c.Query(sql);
    while (q.next()) {
        QStringList cells;
        // With amounts = 3, columns 0 to 2 are trimmed text and column 3 onwards are decimals.
        for (int i = 0; i < q.record().count(); ++i)
            cells << (i < amounts ? textFromDb(q.value(i)).trimmed() : decimalFromDb(q.value(i)).toString(2));
        out << cells.join(QLatin1Char('|'));
    }
    // Sorted here and not in SQL, so the order does not depend on a database's collation.
    out.sort();
    return out;
}

// SetUp fills the sending company; the test itself builds the receiving one. The static helpers
// put together documents and vouchers in memory and write nothing.
class GlLinkRoundTripTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A failed assertion or a skip in the base SetUp returns from that function only, so it
        // has to be looked at again before a company is built on it.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        ASSERT_TRUE(gobjConnection().Open(connectionText()));
        chartAndYear(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('SB', 'sales')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('PB', 'purchases')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('V1', 'supplier')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'customer')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', 'store')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'unit')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES ('G1', 'goods')"));
    }

    // Builds a one-line document with 7 per cent tax on top: quantity 10 at price 50 gives a base
    // of 500 and a tax of 500 * 7 / 100 = 35. The voucher amounts passed to voucher() are written
    // by hand and must agree with these.
    static TradingDocument document(TradingKind kind, const char* docno, const char* person, int quantity, int price) {
        TradingDocument d;
        d.kind = kind;
        d.docno = QLatin1String(docno);
        d.taxno = QStringLiteral("T-") + QLatin1String(docno);
        d.docdate = QDate(2024, 3, 15);
        d.personid = QLatin1String(person);
        d.vatrate = Decimal(7);
        d.afterDiscount = d.basevat = Decimal(quantity * price);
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
        return d;
    }
    // Each tuple is account, debit, credit in whole units, with the unused side zero. Nothing here
    // checks that the two sides are equal, so the caller must pass rows that balance.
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
        d.ledger.setStored(v);
        d.ledger.edited = true;
        return d;
    }
};

TEST_P(GlLinkRoundTripTest, DocumentsComeBackIntoAnotherCompanyWithTheirLinesTaxAndBalance) {
    OutsideLedger ledger(OutsideKind::PostgresOdbc);
    if (!ledger.skipped().isEmpty()) GTEST_SKIP() << ledger.skipped().toStdString();
    QString error;
    ASSERT_TRUE(loadAccessFixture(ledger, QStringLiteral("outside-ledger-small.mdb"), &error)) << error.toStdString();
    // The fixture supplies the tables; its own vouchers, references and accounts are removed so
    // that the import can find nothing but what this test exported.
    for (const char* t : {"GL_Trans", "GL_TransSub", "GL_DocRef", "gl_accountchart"})
        ASSERT_TRUE(ledger.exec(QStringLiteral("DELETE FROM \"%1\"").arg(QLatin1String(t)), &error))
            << error.toStdString();
    outside::Target target;
    ASSERT_TRUE(outside::targetOf(ledger.connectionText(), target));

    {
        // All three documents are committed together, and before the export starts: the worker is
        // given connection text, not this connection, and another connection would not see
        // uncommitted rows.
        Transaction tx(conn);
        TradingDocumentStore(conn).save(typedIn(document(TradingKind::CreditPurchase, "PD001", "V1", 10, 50),
                                                voucher("PB", {{"5110", 500, 0}, {"1150", 35, 0}, {"2110", 0, 535}})),
                                        {}, {});
        TradingDocumentStore(conn).save(typedIn(document(TradingKind::CreditSale, "SD001", "C1", 3, 100),
                                                voucher("SB", {{"1130", 321, 0}, {"4110", 0, 300}, {"2150", 0, 21}})),
                                        {}, {});
        // A credit note on the sale: its tax row signed "-".
        TradingDocument note = document(TradingKind::SalesReturn, "SR001", "C1", 1, 100);
        // The note refers to the sale by its tax number, date and value of 300, while its own base
        // is 100 and its tax 7. Its voucher mirrors the sale's: 4110 and 2150 are debited and 1130
        // is credited with 107.
        note.taxnoRef = QStringLiteral("T-SD001");
        note.taxdateRef = QDate(2024, 3, 15);
        note.taxvalueRef = Decimal(300);
        TradingDocumentStore(conn).save(
            typedIn(note, voucher("SB", {{"4110", 100, 0}, {"2150", 7, 0}, {"1130", 0, 107}})), {}, {});
        tx.commit();
    }
    // Staging keeps one amount and a side, drcr 1 for debit and 2 for credit. Splitting it into
    // two columns gives the shape of the journal's amountdr and amountcr, so the list can be
    // compared directly after the import: 535 on 2110 becomes 0.00|535.00.
    const QStringList stagedLines =
        rowsIn(conn,
               QStringLiteral("SELECT bookid, docno, accno, CASE WHEN drcr = 1 THEN amount ELSE 0 END, CASE WHEN "
                              "drcr = 2 THEN amount ELSE 0 END FROM tb_gl_transsub2plm"),
               3);
    const QStringList taxes = rowsIn(
        conn, QStringLiteral("SELECT taxno, personid, statustax, effact_tax, amount, vat FROM tb_vat_doctax"), 4);
    // Three vouchers of three lines each. Fixing the sizes here keeps the later comparisons from
    // passing on two empty lists.
    ASSERT_EQ(stagedLines.size(), 9);
    ASSERT_EQ(taxes.size(), 3);
    // The amounts of the credit note stay positive; its direction is held in effact_tax alone, so
    // that column must survive the trip.
    EXPECT_TRUE(taxes.contains(QStringLiteral("T-SR001|C1|S|-|100.00|7.00")))
        << taxes.join(QLatin1Char(' ')).toStdString();

    LedgerRunWorker out(conn.reopenText(), QStringLiteral("gl_export"), 1);
    GlExportResult sent;
    ASSERT_EQ(out.exec([&](LedgerRun& run) {
        outside::Source dest;
        // Throwing leaves the body before the export is tried on a source that did not open, and
        // carries the reason along.
        if (!dest.open(target, &error)) throw SvError(SvError::InvalidCall, error);
        sent = exportGlLink(run, dest, {});
    }),
              RunOutcome::Done)
        << out.message().toStdString();
    EXPECT_EQ(sent.vouchers, 3);
    EXPECT_EQ(sent.docref, 3);

    // Declared before the second database, so it is destroyed after it and the folder is not
    // removed under an open connection.
    QTemporaryDir folder;
    OtherDb second;
    ASSERT_TRUE(second.open(conn.engine(), folder.path(), &error)) << error.toStdString();
    schema::createSchema(second.conn);
    schema::InitialAdmin admin;
    admin.passwordHash = adminHash();
    schema::insertInitialValues(second.conn, admin);
    // Unlike SetUp, the test adds no books, persons, store, unit or product of its own to this
    // company.
    chartAndYear(second.conn);

    LedgerRunWorker in(second.conn.reopenText(), QStringLiteral("gl_import"), 1, RunLockMode::Alone);
    GlLinkResult got;
    ASSERT_EQ(in.exec([&](LedgerRun& run) {
        outside::Source src;
        if (!src.open(target, &error)) throw SvError(SvError::InvalidCall, error);
        got = importGlLink(run, src, {9}, true, QStringLiteral("EMP01"));
    }),
              RunOutcome::Done)
        << in.message().toStdString();
    // The comparison below reads tb_gl_transsub, so the import must have been allowed to write the
    // journal.
    EXPECT_FALSE(got.journalRefused);

    // The same lines, the same tax amounts and signs.
    EXPECT_EQ(
        rowsIn(second.conn, QStringLiteral("SELECT bookid, docno, accno, amountdr, amountcr FROM tb_gl_transsub"), 3),
        stagedLines);
    EXPECT_EQ(
        rowsIn(second.conn,
               QStringLiteral("SELECT taxno, personid, statustax, effact_tax, amount, vat FROM tb_vat_doctax"), 4),
        taxes);

    // Posted and accumulated there, the trial balance is the documents'.
    LedgerRun post(second.conn, QStringLiteral("post"), 1);
    PostResult posted;
    // Posting comes before accumulation, since the balances are to be those of posted vouchers.
    ASSERT_EQ(post.run([&] { posted = postVouchers(post, {}, true); }), RunOutcome::Done)
        << post.message().toStdString();
    EXPECT_EQ(posted.posted, 3);
    EXPECT_TRUE(posted.problems.isEmpty());
    LedgerRun accumulate(second.conn, QStringLiteral("acc"), 1);
    ASSERT_EQ(accumulate.run([&] { accumulatePeriods(accumulate, 1, 12); }), RunOutcome::Done)
        << accumulate.message().toStdString();
    // Debits count as positive and credits as negative. 1130 is 321 - 107 = 214, 2150 is -21 + 7 =
    // -14 and 4110 is -300 + 100 = -200; heading 1000 is 214 + 35 = 249. The level 2 accounts add
    // up to zero.
    EXPECT_EQ(
        rowsIn(second.conn,
               QStringLiteral("SELECT accno, period3 FROM tb_gl_accum WHERE depid = '-' AND "
                              "projectid = '-' AND period3 <> 0"),
               1),
        (QStringList{QStringLiteral("1000|249.00"), QStringLiteral("1130|214.00"), QStringLiteral("1150|35.00"),
                     QStringLiteral("2000|-549.00"), QStringLiteral("2110|-535.00"), QStringLiteral("2150|-14.00"),
                     QStringLiteral("4000|-200.00"), QStringLiteral("4110|-200.00"), QStringLiteral("5000|500.00"),
                     QStringLiteral("5110|500.00")}));
}

}  // namespace

// A TEST_P body does not run until its suite is instantiated.
INSTANTIATE_DB_TEST(GlLinkRoundTripTest);
