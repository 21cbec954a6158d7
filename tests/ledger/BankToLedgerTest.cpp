// A bank book's money reaches the books on both engines: a deposit and a transfer stage
// their vouchers, the ledger's transfer run moves them into the journal and posts them,
// and each bank book's balance from the bank views equals its ledger account's in the
// trial balance, which is nil in all.
#include "db/DbValue.h"
#include "documents/bank/BankDocument.h"
#include "ledger/LedgerRuns.h"
#include "runs/LedgerRun.h"
#include "support/CompanyDbFixture.h"
#include "support/OpenPeriods.h"

#include <QSqlQuery>

#include <functional>

namespace {

// Stages a deposit and a transfer between two bank books, runs them through the ledger's transfer
// and posting, and compares the result from both sides. The fixture's setup supplies what the
// vouchers need: accounts, periods, a book, a branch, the two bank books and the accounts of the
// voucher patterns. The runs depend on order, since posting works on what the transfer put in the
// journal. The same amounts are then read from the posted journal lines and from the bank view,
// and at the end both documents must refuse a change and a delete.
class BankToLedgerTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or skip in the base setup only returns from that call, so it has to be
        // checked here before the database is used.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        ASSERT_TRUE(gobjConnection().Open(connectionText()));
        // The two level 1 accounts are parents with flag 1; the vouchers' lines fall on the level
        // 2 accounts, which have flag 0.
        const struct {
            const char *accno, *parent;
            int level, type, flag;
        } chart[] = {{"1000", "", 1, 1, 1},     {"1010", "1000", 2, 1, 0}, {"1110", "1000", 2, 1, 0},
                     {"1120", "1000", 2, 1, 0}, {"5000", "", 1, 5, 1},     {"5100", "5000", 2, 5, 0}};
        for (const auto& a : chart)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {a.accno, a.accno, a.parent, a.level, a.type, a.flag});
        openPeriods(conn, monthlyPeriods(QDate(2024, 1, 1)));
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('BK', 'bank')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('00000', 'head')"));
        // acc_no ties each bank book to its ledger account, B1 to 1110 and B2 to 1120; the
        // balances compared at the end rest on this pairing.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no) VALUES "
                           "('B1', 'SAV', 'one', '1110'), ('B2', 'CUR', 'two', '1120')"));
        conn.Execute(
            QStringLiteral("UPDATE tb_gl_pattern_voucher SET bookid = 'BK', branchid = '00000' "
                           "WHERE patternid IN ('$CQ01', '$CQ07')"));
        conn.Execute(
            QStringLiteral("UPDATE tb_gl_pattern_voucher_sub SET accno = '1010' WHERE patternid = '$CQ01' "
                           "AND rowitem = 2"));
        // Row 2 of this pattern takes both fees to 5100, and row 3 below takes the cash fee out of
        // 1010.
        conn.Execute(
            QStringLiteral("UPDATE tb_gl_pattern_voucher_sub SET accno = '5100' WHERE patternid = '$CQ07' "
                           "AND rowitem = 2"));
        conn.Execute(
            QStringLiteral("UPDATE tb_gl_pattern_voucher_sub SET accno = '1010' WHERE patternid = '$CQ07' "
                           "AND rowitem = 3"));
    }

    RunOutcome runOn(const QString& name, const std::function<void(LedgerRun&)>& body) {
        LedgerRun run(conn, name, 1, {}, RunLockMode::Shared);
        const RunOutcome o = run.run([&] { body(run); });
        // Copied out before the run object goes out of scope, so a failed assertion can still
        // print it.
        message = run.message();
        return o;
    }
    QString message;
};

TEST_P(BankToLedgerTest, ADepositAndATransferPostAndTheBooksAgree) {
    BankDocument deposit;
    deposit.kind = BankKind::Deposit;
    deposit.docno = QStringLiteral("DP-1");
    deposit.docdate = QDate(2024, 3, 1);
    deposit.bookId = QStringLiteral("B1");
    deposit.amount = Decimal(5000);
    BankDocument transfer;
    transfer.kind = BankKind::Transfer;
    transfer.docno = QStringLiteral("BT-1");
    transfer.docdate = QDate(2024, 3, 2);
    // The money goes into bookId and out of otherBookId: B2 gains 2,000, while B1 loses 2,000 and
    // the 20 account fee.
    transfer.bookId = QStringLiteral("B2");
    transfer.otherBookId = QStringLiteral("B1");
    transfer.amount = Decimal(2000);
    transfer.accountFee = Decimal(20);
    transfer.cashFee = Decimal(15);
    for (const BankDocument& d : {deposit, transfer}) {
        Transaction tx(conn);
        // The empty second argument saves a new document; the saves further down pass the number
        // of the stored one.
        BankDocumentStore(conn).save(d, {});
        tx.commit();
    }

    TransferOptions o;
    o.modules = {postings::module::Cheque};
    o.dateFrom = QDate(2024, 1, 1);
    o.dateTo = QDate(2024, 12, 31);
    o.employee = QStringLiteral("E1");
    ASSERT_EQ(runOn(QStringLiteral("transfer"), [&](LedgerRun& r) { transferJournal(r, o, nullptr); }),
              RunOutcome::Done)
        << message.toStdString();
    ASSERT_EQ(runOn(QStringLiteral("post"), [&](LedgerRun& r) { postVouchers(r, {}, true); }), RunOutcome::Done)
        << message.toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT apprecord, bookid, docno, postgl FROM tb_gl_trans ORDER BY docno")),
              (QStringList{QStringLiteral("CHQ|BK|BT-1|1"), QStringLiteral("CHQ|BK|DP-1|1")}));

    QStringList balance;
    Decimal total;
    // Debit less credit per account, so a credit balance comes out negative; only lines whose
    // voucher is posted count.
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT accno, SUM(amountdr) - SUM(amountcr) FROM tb_gl_transsub s WHERE "
                                  "EXISTS (SELECT 1 FROM tb_gl_trans j WHERE j.bookid = s.bookid AND "
                                  "j.docno = s.docno AND j.postgl = 1) GROUP BY accno ORDER BY accno"));
    while (q.next()) {
        const Decimal net = decimalFromDb(q.value(1));
        total += net;
        balance << textFromDb(q.value(0)).trimmed() + QLatin1Char(' ') + net.toString(2);
    }
    // Cash: 5,000 deposited less the 15 fee paid in cash.
    EXPECT_EQ(balance, (QStringList{QStringLiteral("1010 -5015.00"), QStringLiteral("1110 2980.00"),
                                    QStringLiteral("1120 2000.00"), QStringLiteral("5100 35.00")}));
    // -5,015 + 2,980 + 2,000 + 35 = 0, the 35 being both fees, 20 + 15.
    EXPECT_TRUE(total.isZero());
    const auto book = [this](const char* id) {
        return decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(amount) FROM v_chq_accremain WHERE acc_id = ?"),
                                         {QLatin1String(id)}));
    };
    EXPECT_EQ(book("B1"), Decimal(2980));
    EXPECT_EQ(book("B2"), Decimal(2000));

    // Posted: neither document may change or go.
    for (const BankDocument& d : {deposit, transfer}) {
        Transaction tx(conn);
        BankDocument shown = d;
        // The stored version is read afresh, so that the refusal comes from the posting and not
        // from an outdated version.
        shown.version = BankDocumentStore(conn).load(d.kind, d.docno)->version;
        EXPECT_THROW(BankDocumentStore(conn).save(shown, d.docno), DocumentFault);
        EXPECT_THROW(BankDocumentStore(conn).remove(d.kind, d.docno, shown.version), DocumentFault);
    }
}

INSTANTIATE_DB_TEST(BankToLedgerTest);

}  // namespace
