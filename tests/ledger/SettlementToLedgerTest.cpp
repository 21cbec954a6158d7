// A receipt's and a payment's money reaches the books on both engines: each stages the
// voucher its pattern proposes under its own source, the ledger's transfer run moves both
// into the journal and posts them, and the trial balance shows each means of payment, the
// customer and the supplier, nil in all; posted, neither may change or go.
#include "db/DbValue.h"
#include "documents/PostedState.h"
#include "documents/debts/SettlementStore.h"
#include "documents/debts/SettlementVoucher.h"
#include "documents/ledger/JournalVoucher.h"
#include "ledger/LedgerRuns.h"
#include "runs/LedgerRun.h"
#include "support/CompanyDbFixture.h"
#include "support/OpenPeriods.h"

#include <QSqlQuery>

#include <array>
#include <functional>

namespace {

using J = JournalVoucher;

// Both tests start from the same seeded company: SetUp fills in the accounts, one debt of 1000 on
// each side and the two voucher patterns. settlement() then builds a document in memory, save()
// stores it with its voucher, and runOn() carries a ledger run and keeps its message. The first
// test takes the vouchers on through transfer and posting, in that order; the second stops at what
// is staged.
class SettlementToLedgerTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that function, so it is
        // checked here before anything touches the connection.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        ASSERT_TRUE(gobjConnection().Open(connectionText()));
        for (const char* acc : {"1010", "1110", "1130", "1200", "2100", "2140"})
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, level_acc, typeid, flag) "
                                        "VALUES (?, ?, 1, 1, 0)"),
                         {QLatin1String(acc), QLatin1String(acc)});
        openPeriods(conn, monthlyPeriods(QDate(2024, 1, 1)));
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'general')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('00000', 'head')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', 'bank')"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no) VALUES "
                           "('B1', 'SAV', 'one', '1110')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name, acc_no) VALUES ('P1', 'customer', '1200')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name, acc_no) VALUES ('P1', 'supplier', '2100')"));
        // Characters 3 and 4 of the table name give the record mark, so tb_ar_createar stores AR
        // and tb_ap_createap stores AP. D1 goes in directly, with no voucher of its own.
        for (const char* table : {"tb_ar_createar", "tb_ap_createap"})
            conn.Execute(QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, personid, taxno, afterdiscount, "
                                        "basevat, amountvat) VALUES (?, 'D1', '2024-02-01', 'P1', 'D1', 1000, 1000, 0)")
                             .arg(QLatin1String(table)),
                         {QString::fromLatin1(table).mid(3, 2).toUpper()});
        conn.Execute(
            QStringLiteral("UPDATE tb_gl_pattern_voucher SET bookid = 'JV', branchid = '00000' "
                           "WHERE patternid IN ('$SAL08', '$PUR08')"));
        // The patterns' existing rows go first, so that the rows 1 to 9 inserted below are the
        // only ones that shape the proposal.
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_voucher_sub WHERE patternid IN ('$SAL08', '$PUR08')"));
        // Every row of the two patterns, the person's and the bank book's taking their own
        // accounts; the receipt's cash and cheques are its rows 1 and 2, the payment's 5 and 6.
        const QHash<QString, const char*> accounts{{QStringLiteral("$SAL08 1"), "1010"},
                                                   {QStringLiteral("$SAL08 2"), "1130"},
                                                   {QStringLiteral("$PUR08 5"), "1010"},
                                                   {QStringLiteral("$PUR08 6"), "2140"}};
        // A row missing from the hash gets an empty account: "$SAL08 1" finds 1010, while "$SAL08
        // 3" finds nothing and stores "".
        for (const char* pattern : {"$SAL08", "$PUR08"})
            for (int row = 1; row <= 9; ++row)
                conn.Execute(
                    QStringLiteral("INSERT INTO tb_gl_pattern_voucher_sub (patternid, rowitem, accno) VALUES "
                                   "(?, ?, ?)"),
                    {QLatin1String(pattern), row,
                     QLatin1String(accounts.value(QStringLiteral("%1 %2").arg(QLatin1String(pattern)).arg(row), ""))});
    }

    // D1 settled wholly: the cash, one cheque and the transfer to the bank book B1.
    Settlement settlement(Side side, const char* cash, const char* cheque, const char* transfer) {
        // The three amounts have to add up to the 1000 of D1, as 500 + 300 + 200 do, and each text
        // must parse because the result is dereferenced at once. P1 exists as both customer and
        // supplier, so one person code serves either side.
        Settlement s;
        s.side = side;
        s.docno = side == Side::Sales ? QStringLiteral("RC-1") : QStringLiteral("PY-1");
        s.docdate = QDate(2024, 3, 1);
        s.personid = QStringLiteral("P1");
        s.description = s.docno;
        s.lines << Settlement::lineOf(OpenDebts(conn, side).list({QStringLiteral("P1"), {}, {}, {}}).value(0));
        s.payCash = *Decimal::parse(QString::fromLatin1(cash));
        s.payTransfer = *Decimal::parse(QString::fromLatin1(transfer));
        s.transferBookId = QStringLiteral("B1");
        const bool in = side == Side::Sales;
        DocumentLine q = blankLine(Settlement::chequeDescriptor(side));
        const Decimal amount = *Decimal::parse(QString::fromLatin1(cheque));
        q.setText(in ? int(J::ciBank) : int(J::coBank), QStringLiteral("BBL"));
        q.setText(in ? int(J::ciChqno) : int(J::coChqno), QStringLiteral("C-") + s.docno);
        q.setDate(in ? int(J::ciDate) : int(J::coDate), QDate(2024, 3, 5));
        // Amount, remainder and paid part are all equal: the whole cheque goes to this one
        // settlement.
        const std::array<int, 3> amounts = in ? std::array<int, 3>{J::ciAmount, J::ciRemain, J::ciPaid}
                                              : std::array<int, 3>{J::coAmount, J::coRemain, J::coPaid};
        for (const int c : amounts) q.setAmount(c, amount);
        // Only a cheque paid out names a bank book here; a received one carries just its bank.
        if (!in) q.setText(J::coBook, QStringLiteral("B1"));
        s.cheques << q;
        s.payCheque = amount;
        return s;
    }
    // Saved with the voucher its pattern proposes, as the window does.
    void save(const Settlement& s) {
        const std::optional<postings::ProposedVoucher> p = proposeSettlementVoucher(conn, s);
        ASSERT_TRUE(p);
        postings::StagedVoucher v;
        v.book = p->bookid;
        v.branchid = p->branchid;
        v.lines = p->lines;
        // The copy is marked as edited, which makes the store stage the voucher handed to it
        // instead of working out a proposal again.
        Settlement typed = s;
        typed.ledger.setStored(v);
        typed.ledger.edited = true;
        try {
            // The commit comes only after the save has returned. A DocumentFault leaves the block
            // before it, and the transaction ends before the handler reports the failure.
            Transaction tx(conn);
            SettlementStore(conn, s.side).save(typed, {}, {});
            tx.commit();
        } catch (const DocumentFault& r) {
            FAIL() << r.message.toStdString();
        }
    }
    // The body receives the run itself because the ledger functions work through it. The message
    // is copied out before the run goes out of scope, so a failed assertion can still print it.
    RunOutcome runOn(const QString& name, const std::function<void(LedgerRun&)>& body) {
        LedgerRun run(conn, name, 1, {}, RunLockMode::Shared);
        const RunOutcome o = run.run([&] { body(run); });
        message = run.message();
        return o;
    }
    QString message;
};

TEST_P(SettlementToLedgerTest, AReceiptAndAPaymentPostAndTheTrialBalanceAgrees) {
    // Cash and transfer amounts differ between the two documents, so the shared accounts 1010 and
    // 1110 keep a net that shows both took part; equal amounts would cancel out and hide a missing
    // voucher.
    const Settlement receipt = settlement(Side::Sales, "500", "300", "200");
    const Settlement payment = settlement(Side::Purchase, "400", "100", "500");
    save(receipt);
    save(payment);

    TransferOptions o;
    o.modules = {postings::module::Receivable, postings::module::Payable};
    o.dateFrom = QDate(2024, 1, 1);
    o.dateTo = QDate(2024, 12, 31);
    o.employee = QStringLiteral("E1");
    // Posting works on journal vouchers, so the staged ones must be moved there first. The date
    // range covers all of 2024, and both documents are dated 1 March.
    ASSERT_EQ(runOn(QStringLiteral("transfer"), [&](LedgerRun& r) { transferJournal(r, o, nullptr); }),
              RunOutcome::Done)
        << message.toStdString();
    ASSERT_EQ(runOn(QStringLiteral("post"), [&](LedgerRun& r) { postVouchers(r, {}, true); }), RunOutcome::Done)
        << message.toStdString();
    // Ordering by number puts PY-1 before RC-1, hence AP first; the last field is postgl, 1 once
    // posted.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT apprecord, bookid, docno, postgl FROM tb_gl_trans ORDER BY docno")),
              (QStringList{QStringLiteral("AP|JV|PY-1|1"), QStringLiteral("AR|JV|RC-1|1")}));

    QStringList balance;
    Decimal total;
    // EXISTS counts a voucher line once and only when its voucher, matched by book and number, is
    // posted. The customer ends at -1000 and the supplier at 1000, not at nil, because the
    // invoices behind D1 never entered the journal.
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT accno, SUM(amountdr) - SUM(amountcr) FROM tb_gl_transsub s WHERE "
                                  "EXISTS (SELECT 1 FROM tb_gl_trans j WHERE j.bookid = s.bookid AND "
                                  "j.docno = s.docno AND j.postgl = 1) GROUP BY accno ORDER BY accno"));
    while (q.next()) {
        const Decimal net = decimalFromDb(q.value(1));
        total += net;
        balance << textFromDb(q.value(0)).trimmed() + QLatin1Char(' ') + net.toString(2);
    }
    // Cash 500 in, 400 out; the bank 200 in, 500 out; the customer and supplier settled.
    EXPECT_EQ(balance, (QStringList{QStringLiteral("1010 100.00"), QStringLiteral("1110 -300.00"),
                                    QStringLiteral("1130 300.00"), QStringLiteral("1200 -1000.00"),
                                    QStringLiteral("2100 1000.00"), QStringLiteral("2140 -100.00")}));
    // The nets cancel: 100 - 300 + 300 - 1000 + 1000 - 100 = 0.
    EXPECT_TRUE(total.isZero());

    // Posted: neither settlement may change or go.
    for (const Settlement& s : {receipt, payment}) {
        Transaction tx(conn);
        Settlement shown = s;
        // The stored version is taken over so that an outdated one cannot be the reason for the
        // refusals below.
        shown.version = SettlementStore(conn, s.side).load(s.docno)->version;
        EXPECT_THROW(SettlementStore(conn, s.side).save(shown, s.docno), DocumentFault);
        EXPECT_THROW(SettlementStore(conn, s.side).remove(s.docno, shown.version), DocumentFault);
    }
}

// The store decides what a save stages from the value alone: the pattern's proposal for
// an entry never typed, the entry when it was typed, nothing for a settlement that does not post.
TEST_P(SettlementToLedgerTest, TheStoreStagesTheProposalUnlessTheEntryWasTypedOrDoesNotPost) {
    // Lines become "account debit credit" with two decimals, such as "1010 1000.00 0.00", so
    // proposed and staged vouchers compare as plain text.
    const auto rows = [](const postings::VoucherLines& lines) {
        QStringList out;
        for (const postings::VoucherLine& l : lines)
            out << l.accno.trimmed() + QLatin1Char(' ') + l.debit.toString(2) + QLatin1Char(' ') + l.credit.toString(2);
        return out;
    };
    const Settlement receipt = settlement(Side::Sales, "500", "300", "200");
    const std::optional<postings::ProposedVoucher> proposal = proposeSettlementVoucher(conn, receipt);
    ASSERT_TRUE(proposal);
    postings::StagedVoucher typed;
    typed.book = QStringLiteral("JV");
    // Two lines of 1000 leave out the cheque and bank accounts of the proposal, so the result
    // tells which of the two was staged.
    typed.lines = {{QStringLiteral("1010"), {}, Decimal(1000), {}, {}, {}, {}, false},
                   {QStringLiteral("1200"), {}, {}, Decimal(1000), {}, {}, {}, false}};
    // The function alters the ledger entry of a fresh copy of the receipt; an empty list of
    // expected rows means that nothing is staged.
    struct Case {
        const char* name;
        std::function<void(LedgerEntry&)> entry;
        QStringList staged;
    };
    const Case cases[] = {
        {"never typed", [](LedgerEntry&) {}, rows(stagedRows(proposal->lines))},
        {"typed",
         [&](LedgerEntry& e) {
             e.setStored(typed);
             e.edited = true;
         },
         {QStringLiteral("1010 1000.00 0.00"), QStringLiteral("1200 0.00 1000.00")}},
        {"not posting", [](LedgerEntry& e) { e.post = false; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settlement s = receipt;
        c.entry(s.ledger);
        {
            // The inner block ends this transaction before the staged voucher is read and before
            // the removal opens another.
            Transaction tx(conn);
            SettlementStore(conn, s.side).save(s, {}, {});
            tx.commit();
        }
        const std::optional<postings::StagedVoucher> staged = stagedVoucherOf(conn, s.postingSource());
        // No staged voucher compares as an empty list, which is what the case that does not post
        // expects.
        EXPECT_EQ(staged ? rows(staged->lines) : QStringList(), c.staged);
        Transaction tx(conn);
        // Removing the receipt lets the next case save RC-1 again against the same debt. Its
        // version is read from the store, since the copy in hand predates the save.
        SettlementStore(conn, s.side).remove(s.docno, SettlementStore(conn, s.side).load(s.docno)->version);
        tx.commit();
    }
}

// The tests are parameterised and run only through this instantiation.
INSTANTIATE_DB_TEST(SettlementToLedgerTest);

}  // namespace
