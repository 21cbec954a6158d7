// The voucher check every posting family's save runs, on a company database of either
// engine: the family's book texts, accounts on the chart, a voucher of nothing, the codes
// the save knew already, and every code asked in one statement.
#include "documents/LedgerEntry.h"
#include "documents/cheques/ChequeResult.h"
#include "support/CompanyDbFixture.h"
#include "support/SentStatements.h"

namespace {

// The parse result is dereferenced unchecked, so every literal handed in must be a valid decimal.
Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

postings::VoucherLine row(const char* acc, const char* dr, const char* cr) {
    postings::VoucherLine l;
    l.accno = QString::fromUtf8(acc);
    l.debit = dec(dr);
    l.credit = dec(cr);
    return l;
}

// Takes the lines by value and moves them into the voucher. Codes go in exactly as written, blanks
// included, because several cases depend on the check doing the trimming.
postings::StagedVoucher voucher(const char* book, const char* branch, postings::VoucherLines lines) {
    postings::StagedVoucher v;
    v.book = QString::fromUtf8(book);
    v.branchid = QString::fromUtf8(branch);
    v.lines = std::move(lines);
    return v;
}

// The families' shapes of the check, as their stores fill it in.
VoucherCheck judgedWithRows() { return {}; }
// Leaves the book refusal unset, so only the chart lookup and the text for an empty voucher differ
// from the default shape. A voucher whose single row is 0/0 is refused with this noRows text, as a
// warning on row 0.
VoucherCheck withAccounts() {
    VoucherCheck c;
    c.rules.negativeRowsRefused = true;
    c.accounts = true;
    c.noRows = QStringLiteral("no rows");
    return c;
}
// Sets its own texts for a missing and an unknown book. The %1 takes the trimmed code: " GONE " is
// told as "book [GONE] unknown". The cases using it also leave the branch empty, yet expect the
// book to be the fault reported.
VoucherCheck bookFirst() {
    VoucherCheck c;
    c.book = VoucherBookRefusal{QStringLiteral("no book"), QStringLiteral("book [%1] unknown"),
                                QStringLiteral("bookid"), DocumentPage::Ledger, false};
    c.accounts = true;
    return c;
}
// Names no field and no page for the book refusal, unlike the shape above. Its refusal cases all
// carry a book on file and an empty branch, so the fault they expect comes from the rows.
VoucherCheck atFirstRowWithoutAccount() {
    VoucherCheck c;
    c.book = VoucherBookRefusal{QStringLiteral("no book"), QStringLiteral("book [%1] unknown"), QString(),
                                DocumentPage::None, true};
    // Ties faults to the first row with a blank account: incomplete accounts and an imbalance are
    // both expected at row 2 when that row's account is blanks. A fault in a voucher whose rows
    // all have accounts stays at row 0.
    c.atFirstRowWithoutAccount = true;
    return c;
}

class VoucherCheckTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be tested here before the connection is used.
        if (HasFatalFailure() || IsSkipped()) return;
        schema::createSchema(conn);
        // JV and 00000 are the only book and branch on file, which is what makes GONE and 99
        // misses in the cases below.
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'general')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('00000', 'head')"));
        // The chart holds just these three accounts. 9999 and the "-" mark must stay off it, or
        // their refusal cases would pass the check.
        for (const char* acc : {"1110", "1140", "4100"})
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname) VALUES (?, 'a')"),
                         {QString::fromLatin1(acc)});
    }
};

TEST_P(VoucherCheckTest, RefusesAsTheFamilySays) {
    const struct Case {
        const char* name;
        VoucherCheck check;
        // With true, a voucher whose only row is 0/0 is refused as unbalanced even under the
        // default shape, which has no noRows text of its own.
        bool amountPosts;
        // Answers the save already has for the book and the branch, in that order. {false, true}
        // refuses JV as not found although it is on file, which shows that the given answer
        // replaces the lookup; {} leaves both to be asked.
        VoucherCodesKnown known;
        postings::StagedVoucher v;
        QString message;
        // Counted from 1 in the voucher as given; 0 means the fault belongs to no single row. 9999
        // on the second line is told as row 2.
        int row;
        bool warning;
        QString field;
        DocumentPage page;
    } cases[] = {
        {"a book off file, judged with the rows",
         judgedWithRows(),
         false,
         {},
         voucher("GONE", "00000", {row("1110", "10", "0"), row("1140", "0", "10")}),
         QString::fromUtf8("ไม่พบ สมุดรายวัน [GONE]"),
         0,
         false,
         QStringLiteral("bookid"),
         DocumentPage::Ledger},
        {"a branch off file",
         judgedWithRows(),
         false,
         {},
         voucher("JV", "99", {row("1110", "10", "0"), row("1140", "0", "10")}),
         QString::fromUtf8("ไม่พบ สาขา [99]"),
         0,
         false,
         QStringLiteral("branchid"),
         DocumentPage::Ledger},
        {"the save's answers stand for the codes",
         judgedWithRows(),
         false,
         {false, true},
         voucher("JV", "00000", {row("1110", "10", "0"), row("1140", "0", "10")}),
         QString::fromUtf8("ไม่พบ สมุดรายวัน [JV]"),
         0,
         false,
         QStringLiteral("bookid"),
         DocumentPage::Ledger},
        {"an account off the chart",
         withAccounts(),
         false,
         {},
         voucher("JV", "00000", {row("1110", "10", "0"), row("9999", "0", "10")}),
         QString::fromUtf8("ไม่พบ รหัสบัญชี [9999]"),
         2,
         false,
         QString(),
         DocumentPage::Ledger},
        {"the proposer's mark of an account not found",
         withAccounts(),
         false,
         {},
         voucher("JV", "00000", {row("-", "10", "0"), row("1140", "0", "10")}),
         QString::fromUtf8("ไม่พบ รหัสบัญชี [-]"),
         1,
         false,
         QString(),
         DocumentPage::Ledger},
        {"no row left",
         withAccounts(),
         false,
         {},
         voucher("JV", "00000", {row("1110", "0", "0")}),
         QStringLiteral("no rows"),
         0,
         true,
         QString(),
         DocumentPage::Ledger},
        {"a voucher of nothing for an amount",
         judgedWithRows(),
         true,
         {},
         voucher("JV", "00000", {row("1110", "0", "0")}),
         kVoucherUnbalanced,
         0,
         true,
         QString(),
         DocumentPage::Ledger},
        {"no book, refused first",
         bookFirst(),
         false,
         {},
         voucher("", "", {row("1110", "10", "0")}),
         QStringLiteral("no book"),
         0,
         false,
         QStringLiteral("bookid"),
         DocumentPage::Ledger},
        {"a book off file, refused first",
         bookFirst(),
         false,
         {},
         voucher(" GONE ", "", {row("1110", "10", "0")}),
         QStringLiteral("book [GONE] unknown"),
         0,
         false,
         QStringLiteral("bookid"),
         DocumentPage::Ledger},
        {"an account of blanks, told at its row",
         atFirstRowWithoutAccount(),
         false,
         {},
         voucher("JV", "", {row("1110", "10", "0"), row("  ", "0", "10")}),
         kVoucherAccountsIncomplete,
         2,
         false,
         QString(),
         DocumentPage::Ledger},
        {"an imbalance, told at the row without an account",
         atFirstRowWithoutAccount(),
         false,
         {},
         voucher("JV", "", {row("1110", "10", "0"), row(" ", "0", "5")}),
         kVoucherUnbalanced,
         2,
         true,
         QString(),
         DocumentPage::Ledger},
        {"both sides, a warning",
         atFirstRowWithoutAccount(),
         false,
         {},
         voucher("JV", "", {row("1110", "10", "10")}),
         kVoucherBothSides.arg(1),
         0,
         true,
         QString(),
         DocumentPage::Ledger},
    };
    for (const Case& c : cases) {
        // Puts the case name into each failure message, since all cases share the same assertions.
        SCOPED_TRACE(c.name);
        try {
            checkedVoucher(conn, c.v, c.check, c.amountPosts, c.known);
            // Reached only when the check did not throw. The failure is non-fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "passed";
        } catch (const DocumentFault& f) {
            // All five parts are compared with EXPECT, so one run shows every part of a fault that
            // differs.
            EXPECT_EQ(f.message, c.message);
            EXPECT_EQ(f.row, c.row);
            EXPECT_EQ(f.warning, c.warning);
            EXPECT_EQ(f.field, c.field);
            EXPECT_EQ(f.page, c.page);
        }
    }
}

// What passes is staged trimmed, without its rows of no amount.
TEST_P(VoucherCheckTest, StagesTheRowsThatPass) {
    // The same voucher must pass under every shape, with amountPosts true, so the staged result
    // may not depend on the family.
    for (const VoucherCheck& check : {judgedWithRows(), withAccounts(), bookFirst(), atFirstRowWithoutAccount()}) {
        // Debit 10 meets credit 10, and the 4100 row of 0/0 carries nothing, so three rows go in
        // and two come out, in their order.
        const postings::StagedVoucher v = checkedVoucher(
            conn, voucher(" JV ", "00000 ", {row(" 1110 ", "10", "0"), row("4100", "0", "0"), row("1140", "0", "10")}),
            check, true);
        EXPECT_EQ(v.book, QStringLiteral("JV"));
        EXPECT_EQ(v.branchid, QStringLiteral("00000"));
        // Fatal on purpose: the two lines below index into the list and need both rows to be
        // there.
        ASSERT_EQ(v.lines.size(), 2);
        EXPECT_EQ(v.lines[0].accno, QStringLiteral("1110"));
        EXPECT_EQ(v.lines[1].accno, QStringLiteral("1140"));
    }
}

// A cheque result's voucher asks its book, its branch and every account in one statement.
TEST_P(VoucherCheckTest, AChequeResultAsksItsCodesInOneStatement) {
    // Balanced at 15 a side, with 4100 on two rows, so the codes to ask are one book, one branch
    // and three distinct accounts. Asked one at a time they would take at least five statements.
    const postings::StagedVoucher v = voucher(
        "JV", "00000", {row("1110", "10", "0"), row("1140", "5", "0"), row("4100", "0", "10"), row("4100", "0", "5")});
    SentStatements sent(conn);
    // Only the statements sent while the lambda runs are counted, and the staged voucher it
    // returns is dropped. The voucher has to pass, since a refusal would throw out of the count.
    EXPECT_EQ(sent.count([&] { checkedChequeResultVoucher(conn, v, LedgerEntryRules{.negativeRowsRefused = true}); }),
              1)
        << sent.told();
}

// TEST_P bodies run only through an instantiation; this one supplies the engines for the whole
// suite.
INSTANTIATE_DB_TEST(VoucherCheckTest);

}  // namespace
