// An other expense reaches the books on both engines: its staged voucher goes into the
// journal by the transfer run of module "SYS" and posts; the posted VAT line is the VAT
// register's to the satang, and the posted expense can then be neither changed nor deleted.
#include "db/DbValue.h"
#include "documents/otherincome/OtherIncomeExpense.h"
#include "ledger/LedgerRuns.h"
#include "postings/TaxRowWriter.h"
#include "runs/LedgerRun.h"
#include "support/CompanyDbFixture.h"
#include "support/OpenPeriods.h"

#include <QSqlQuery>

namespace {

// Dereferences the parse result unchecked, so it must only be given literals that are valid
// decimals.
Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

// Sets up the least a posting needs: accounts, periods, a book, a branch, a supplier and a
// template. The test's document refers to these rows by id (S1, TE, EB, BR1), so an id changed
// here must change there too.
class OtherExpenseToLedgerTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        // Opened on the same company as conn, for code that reaches for gobjConnection() instead
        // of a connection passed to it.
        ASSERT_TRUE(gobjConnection().Open(connectionText()));
        // Parents stand before their children. The level 1 headings carry flag 1, and the level 2
        // accounts that the template uses carry flag 0.
        const struct {
            const char *accno, *parent;
            int level, type, flag;
        } chart[] = {{"1000", "", 1, 1, 1},     {"1300", "1000", 2, 1, 0}, {"2000", "", 1, 2, 1},
                     {"2010", "2000", 2, 2, 0}, {"2200", "2000", 2, 2, 0}, {"5000", "", 1, 5, 1},
                     {"5100", "5000", 2, 5, 0}};
        for (const auto& a : chart)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {a.accno, a.accno, a.parent, a.level, a.type, a.flag});
        openPeriods(conn, monthlyPeriods(QDate(2024, 1, 1)));
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('EB', 'expenses')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('BR1', 'main')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('S1', 'supplier')"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_template (tempid, tempname, branchid, bookid, description) "
                           "VALUES ('TE', 'expense', 'BR1', 'EB', 'expense')"));
        // Each row ties an account and a side to one of the document's amounts by varid. 1300
        // takes C4, the amount the test later compares with the VAT register.
        const struct {
            const char *accno, *drcr, *varid;
        } rows[] = {{"5100", "DR", "C3"}, {"1300", "DR", "C4"}, {"2200", "CR", "C5"}, {"2010", "CR", "C7"}};
        int n = 0;
        for (const auto& r : rows)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_template_sub (tempid, rowitem, accno, accname, drcr, varid) "
                                        "VALUES ('TE', ?, ?, ?, ?, ?)"),
                         {++n, r.accno, r.accno, r.drcr, r.varid});
    }

    // The message is copied out before the run goes out of scope, so that a failed assertion can
    // still print why the run ended as it did.
    RunOutcome runOn(const QString& name, const std::function<void(LedgerRun&)>& body) {
        LedgerRun run(conn, name, 1, {}, RunLockMode::Shared);
        const RunOutcome o = run.run([&] { body(run); });
        message = run.message();
        return o;
    }
    QString message;
};

TEST_P(OtherExpenseToLedgerTest, AnExpenseTransfersPostsAndKeepsTheRegistersVat) {
    OtherIncomeExpense d;
    d.kind = OtherKind::Expense;
    d.docno = QStringLiteral("OE-1");
    d.docdate = d.taxdate = QDate(2024, 3, 15);
    d.taxno = QStringLiteral("INV-1");
    d.personid = QStringLiteral("S1");
    d.amounts.vat = VatMode::Inclusive;
    d.amounts.vatRate = dec("7");
    d.amounts.total = dec("1000");
    // Only 600 of the 1000 bears VAT. Less the 10 percent discount that is 540, VAT included, and
    // 540 * 7 / 107 = 35.327, kept as 35.33.
    d.amounts.calvat = dec("600");
    d.amounts.discount = DocumentDiscount::percent(dec("10"));
    d.amounts.withholdingPercent = dec("3");
    d.tempid = QStringLiteral("TE");
    d.ledger.book = QStringLiteral("EB");
    d.ledger.branch = QStringLiteral("BR1");
    // Comes after the amounts and tempid are set, since the proposed lines are worked out from
    // both.
    d.ledger.lines = postings::proposeFromTemplate(conn, d.tempid, d.templateAmounts())->lines;
    {
        // The block commits the document and closes its transaction before the runs start on the
        // same connection.
        Transaction tx(conn);
        OtherIncomeExpenseStore(conn).save(d, {});
        tx.commit();
    }

    TransferOptions o;
    o.modules = {QStringLiteral("SYS")};
    o.dateFrom = QDate(2024, 1, 1);
    o.dateTo = QDate(2024, 12, 31);
    o.employee = QStringLiteral("E1");
    ASSERT_EQ(runOn(QStringLiteral("transfer"), [&](LedgerRun& r) { transferJournal(r, o, nullptr); }),
              RunOutcome::Done)
        << message.toStdString();
    ASSERT_EQ(runOn(QStringLiteral("post"), [&](LedgerRun& r) { postVouchers(r, {}, true); }), RunOutcome::Done)
        << message.toStdString();
    // Exactly one: the transfer made a single voucher of the expense and the post marked it.
    EXPECT_EQ(toInteger(conn.Scalar(
                  QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans WHERE apprecord = 'SYS' AND postgl = 1"))),
              1);

    const postings::PostingSource source{QStringLiteral("SYS"), otherKind(OtherKind::Expense).postingKind, d.docno,
                                         QString()};
    const QVector<postings::TaxRow> tax = postings::TaxRowWriter(conn).find(source);
    ASSERT_EQ(tax.size(), 1);
    EXPECT_EQ(tax[0].vat, dec("35.33"));
    // Debits less credits on 1300. EXISTS matches book and number together and counts lines of
    // posted vouchers only, without repeating a line as a join could.
    const Decimal postedVat = decimalFromDb(conn.Scalar(QStringLiteral(
        "SELECT SUM(s.amountdr) - SUM(s.amountcr) FROM tb_gl_transsub s WHERE s.accno = '1300' AND EXISTS (SELECT 1 "
        "FROM tb_gl_trans j WHERE j.bookid = s.bookid AND j.docno = s.docno AND j.postgl = 1)")));
    EXPECT_EQ(postedVat, tax[0].vat);

    // Posted: the expense stays as it is.
    for (const bool deleting : {false, true}) {
        // Each attempt, first the change and then the delete, has its own transaction, which is
        // never committed.
        Transaction tx(conn);
        try {
            if (deleting) {
                OtherIncomeExpenseStore(conn).remove(d.kind, d.docno,
                                                     OtherIncomeExpenseStore(conn).load(d.kind, d.docno)->version);
            } else {
                // The version is read afresh so that the refusal comes from the posting and not
                // from a stale version.
                d.version = OtherIncomeExpenseStore(conn).load(d.kind, d.docno)->version;
                OtherIncomeExpenseStore(conn).save(d, d.docno);
            }
            // Reached only when nothing was thrown; an exception other than DocumentFault leaves
            // the loop and fails the test too.
            ADD_FAILURE() << "a posted expense was " << (deleting ? "deleted" : "changed");
        } catch (const DocumentFault& f) {
            EXPECT_EQ(f.message, deleting ? kOtherPostedDelete : kOtherPostedEdit);
        }
    }
    EXPECT_EQ(toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_expense"))), 1);
}

INSTANTIATE_DB_TEST(OtherExpenseToLedgerTest);

}  // namespace
