// A sale reaches the books on both engines: the credit sale's staged voucher goes into the
// journal by the ledger's transfer run, posts, and the posted lines balance per account
// as the sale's voucher said; the posted sale can then be neither changed nor deleted.
#include "db/DbValue.h"
#include "documents/SalesLines.h"
#include "documents/TradingDocument.h"
#include "ledger/LedgerRun.h"
#include "ledger/LedgerRuns.h"
#include "support/CompanyDbFixture.h"

#include <QSqlQuery>

#include <functional>

namespace {

class SalesToLedgerTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        ASSERT_TRUE(gobjConnection().Open(connectionText()));
        const struct {
            const char *accno, *parent;
            int level, type, flag;
        } chart[] = {{"1000", "", 1, 1, 1},     {"1130", "1000", 2, 1, 0}, {"2000", "", 1, 2, 1},
                     {"2150", "2000", 2, 2, 0}, {"4000", "", 1, 4, 1},     {"4110", "4000", 2, 4, 0}};
        for (const auto& a : chart)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {a.accno, a.accno, a.parent, a.level, a.type, a.flag});
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 1, 1)"));
        for (int n = 1; n <= 12; ++n) {
            const QDate b(2024, n, 1);
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) "
                                        "VALUES (2024, ?, ?, ?, 0)"),
                         {n, b, b.addMonths(1).addDays(-1)});
        }
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('SB', 'sales')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'customer')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'unit')"));
    }

    RunOutcome runOn(const QString& name, const std::function<void(LedgerRun&)>& body) {
        LedgerRun run(conn, name, 1, {}, RunLockMode::Shared);
        const RunOutcome o = run.run([&] { body(run); });
        message = run.message();
        return o;
    }
    QString message;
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
    l.setText(salesline::Unit, QStringLiteral("U1"));
    l.setAmount(salesline::Quantity, Decimal(3));
    l.setAmount(salesline::Price, Decimal(100));
    l.setAmount(salesline::Amount, Decimal(300));
    d.lines << l;
    postings::StagedVoucher v;
    v.book = QStringLiteral("SB");
    v.description = QStringLiteral("credit sale");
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
        Transaction tx(conn);
        TradingDocumentStore(conn).save(d, {}, {}, v);
        tx.commit();
    }

    TransferOptions o;
    o.modules = {postings::module::Sales};
    o.dateFrom = QDate(2024, 1, 1);
    o.dateTo = QDate(2024, 12, 31);
    o.employee = QStringLiteral("E1");
    ASSERT_EQ(runOn(QStringLiteral("transfer"), [&](LedgerRun& r) { transferJournal(r, o, nullptr); }),
              RunOutcome::Done)
        << message.toStdString();
    ASSERT_EQ(runOn(QStringLiteral("post"), [&](LedgerRun& r) { postVouchers(r, {}, true); }), RunOutcome::Done)
        << message.toStdString();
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
    EXPECT_TRUE(total.isZero());

    // Posted: the sale stays as it is.
    for (const bool deleting : {false, true}) {
        Transaction tx(conn);
        if (deleting)
            EXPECT_THROW(TradingDocumentStore(conn).remove(d.kind, {d.docno}), TradingSaveRefused);
        else
            EXPECT_THROW(TradingDocumentStore(conn).save(d, {d.docno}, {}, v), TradingSaveRefused);
    }
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM tb_sal_saledebit")), QStringList{QStringLiteral("SD001")});
}

}  // namespace

INSTANTIATE_DB_TEST(SalesToLedgerTest);
