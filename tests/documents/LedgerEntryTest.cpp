// The one rule of what a save stages, and the one check of a ledger entry, without a
// window: a table of cases each; the voucher check every family's save runs, on a company
// database of either engine.
#include "documents/LedgerEntry.h"
#include "documents/cheques/ChequeResult.h"
#include "support/CompanyDbFixture.h"
#include "support/SentStatements.h"

#include <gtest/gtest.h>

namespace {

// The parse result is dereferenced unchecked, so a caller passes only text that reads as a decimal
// number.
Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

// Amounts come as text so that satang stay exact, as in "10.01". The account is stored as given,
// blanks included, which lets the cases below hand in padded or blank codes.
postings::VoucherLine line(const char* acc, const char* dr, const char* cr) {
    postings::VoucherLine l;
    l.accno = QString::fromLatin1(acc);
    l.debit = dec(dr);
    l.credit = dec(cr);
    return l;
}

// An entry that balances at 10 against 10 and carries what staging has to tidy: a padded book, a
// row with an account but no amount, and a wholly blank row. The four flags are what the rule
// under test chooses by.
LedgerEntry entry(bool post, bool edit, bool edited, bool stored) {
    LedgerEntry e;
    e.post = post;
    e.edit = edit;
    e.edited = edited;
    e.stored = stored;
    e.book = QStringLiteral(" GV ");
    e.branch = QStringLiteral("01");
    e.description = QStringLiteral("typed");
    // Only the first and last rows have an amount, so a staged voucher has two lines and 4100
    // moves from index 3 to index 1.
    e.lines = {line("1100", "10", "0"), line("2100", "0", "0"), line("", "0", "0"), line("4100", "0", "10")};
    return e;
}

// The cases fix an order of precedence. Not posting wins even with every other flag set; then an
// entry edited or kept by hand is staged as typed; then a stored voucher is reused if the document
// is unchanged; otherwise a proposal is made. Unchanged with nothing stored therefore still gives
// a proposal.
TEST(LedgerEntryRule, ChoosesWhatASaveStages) {
    const struct {
        const char* name;
        // The first four flags go into the entry; unchanged describes the document and is passed
        // to the rule separately.
        bool post, edit, edited, stored, unchanged;
        StagedFrom from;
    } cases[] = {
        {"does not post", false, true, true, true, true, StagedFrom::Nothing},
        {"edited", true, false, true, false, false, StagedFrom::Entry},
        {"kept by hand, document changed", true, true, false, true, false, StagedFrom::Entry},
        {"kept by hand, new document", true, true, false, false, false, StagedFrom::Entry},
        {"stored and unchanged", true, false, false, true, true, StagedFrom::Stored},
        {"stored, document changed", true, false, false, true, false, StagedFrom::Proposal},
        {"unchanged but nothing stored", true, false, false, false, true, StagedFrom::Proposal},
        {"new document", true, false, false, false, false, StagedFrom::Proposal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LedgerEntry e = entry(c.post, c.edit, c.edited, c.stored);
        EXPECT_EQ(stagedFrom(e, c.unchanged), c.from);
        const std::optional<postings::StagedVoucher> typed = typedVoucher(e, c.unchanged);
        // Entry and Stored both take their rows from the entry itself, so typedVoucher must return
        // a voucher for them and nothing for Nothing or Proposal.
        const bool fromEntry = c.from == StagedFrom::Entry || c.from == StagedFrom::Stored;
        ASSERT_EQ(bool(typed), fromEntry);
        if (!typed) continue;
        // The book, branch and description shown are staged; rows without an amount are not.
        EXPECT_EQ(typed->book, QStringLiteral("GV"));
        EXPECT_EQ(typed->branchid, QStringLiteral("01"));
        EXPECT_EQ(typed->description, QStringLiteral("typed"));
        // Fatal on purpose: the two lines are indexed right after it.
        ASSERT_EQ(typed->lines.size(), 2);
        EXPECT_EQ(typed->lines[0].accno, QStringLiteral("1100"));
        EXPECT_EQ(typed->lines[1].accno, QStringLiteral("4100"));
    }
}

TEST(LedgerEntryRule, OneCheckOfAnEntryOnTheLedgerPage) {
    // Apart from the satang case, the refused rows balance, so the fault comes from what the case
    // names and not from the totals. With both sides filled, for instance, debits are 10 and
    // credits 5 + 5.
    const struct {
        const char* name;
        postings::VoucherLines rows;
        // The sign is judged apart from the balance: -10 debit against -10 credit balances and is
        // still refused when this is set, while debits of 10 and -10 with no credit pass when it
        // is not.
        bool negativeRefused;
        // One answer for each row, in row order. With {true, false} the second row, 9999, is
        // refused; an empty list leaves the accounts unjudged.
        QVector<bool> onFile;
        const char* message;  // empty: accepted
        // Counted from 1; 0 means the fault concerns the voucher as a whole, as an imbalance does.
        int row;
    } cases[] = {
        {"balanced", {line("1100", "10", "0"), line("4100", "0", "10")}, true, {}, "", 0},
        {"a satang off", {line("1100", "10.01", "0"), line("4100", "0", "10")}, false, {}, "การบันทึกบัญชีไม่ถูกต้อง", 0},
        {"amount without account", {line("", "10", "0"), line("4100", "0", "10")}, false, {}, "ผังบัญชีครบถ้วน", 1},
        {"both sides", {line("1100", "10", "5"), line("4100", "0", "5")}, false, {}, "บรรทัดที่ 1 มีทั้งเดบิตและเครดิต", 1},
        {"negative where refused", {line("1100", "-10", "0"), line("4100", "-10", "0")}, true, {}, "จำนวนเงินติดลบ", 1},
        {"negative where allowed", {line("1100", "10", "0"), line("4100", "-10", "0")}, false, {}, "", 0},
        {"account not on file",
         {line("1100", "10", "0"), line("9999", "0", "10")},
         false,
         {true, false},
         "ไม่พบ รหัสบัญชี [9999]",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DocumentFault> f = ledgerEntryFault(c.rows, LedgerEntryRules{c.negativeRefused}, c.onFile);
        if (!*c.message) {
            EXPECT_FALSE(f) << f->message.toStdString();
            continue;
        }
        ASSERT_TRUE(f);
        // The table holds only a telling part of each message, so the match is by containment.
        EXPECT_TRUE(f->message.contains(QString::fromUtf8(c.message))) << f->message.toStdString();
        EXPECT_EQ(f->page, DocumentPage::Ledger);
        EXPECT_EQ(f->row, c.row);
    }
    // A voucher that states nothing, for a document of an amount, is refused as trading's is.
    const std::optional<DocumentFault> empty = emptyVoucherFault({});
    // No rows at all must give the fault, while the balanced pair at the end of this test must
    // give none.
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->message, QStringLiteral("การบันทึกบัญชีไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง.."));
    EXPECT_EQ(empty->page, DocumentPage::Ledger);
    EXPECT_FALSE(emptyVoucherFault({line("1100", "10", "0"), line("4100", "0", "10")}));
}

// The voucher check of the families' saves: their book texts, accounts on the chart, a
// voucher of nothing, the codes the save knew already, every code asked in one statement.
postings::StagedVoucher voucher(const char* book, const char* branch, postings::VoucherLines lines) {
    postings::StagedVoucher v;
    v.book = QString::fromUtf8(book);
    v.branchid = QString::fromUtf8(branch);
    v.lines = std::move(lines);
    return v;
}

// The families' shapes of the check, as their stores fill it in.
VoucherCheck judgedWithRows() { return {}; }
// This shape looks each account up on the chart and has its own text for a voucher whose rows all
// drop out, expected below as a warning at row 0.
VoucherCheck withAccounts() {
    VoucherCheck c;
    c.rules.negativeRowsRefused = true;
    c.accounts = true;
    c.noRows = QStringLiteral("no rows");
    return c;
}
// Here the book is judged before the rows. Its cases below pass a single debit of 10, which does
// not balance either, yet the book refusal is the one told.
VoucherCheck bookFirst() {
    VoucherCheck c;
    c.book = VoucherBookRefusal{QStringLiteral("no book"), QStringLiteral("book [%1] unknown"),
                                QStringLiteral("bookid"), DocumentPage::Ledger, false};
    c.accounts = true;
    return c;
}
// In this shape a fault of the whole voucher is told at the first row without an account. With 10
// against 5 and a blank account in row 2, the imbalance is reported, at row 2; with 10 against 10
// the incomplete account is reported there instead.
VoucherCheck atFirstRowWithoutAccount() {
    VoucherCheck c;
    c.book = VoucherBookRefusal{QStringLiteral("no book"), QStringLiteral("book [%1] unknown"), QString(),
                                DocumentPage::None, true};
    c.atFirstRowWithoutAccount = true;
    return c;
}

// Seeds one book, one branch and three accounts. GONE, 99 and 9999 are left out on purpose, since
// the refusal cases depend on their absence.
class VoucherCheckTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A failed or skipped base set-up does not stop this function by itself, so it returns
        // before using the connection.
        if (HasFatalFailure() || IsSkipped()) return;
        schema::createSchema(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'general')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('00000', 'head')"));
        for (const char* acc : {"1110", "1140", "4100"})
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname) VALUES (?, 'a')"),
                         {QString::fromLatin1(acc)});
    }
};

TEST_P(VoucherCheckTest, RefusesAsTheFamilySays) {
    const struct Case {
        const char* name;
        VoucherCheck check;
        // Tells the check that the document has an amount to post. A voucher whose only row is 0
        // against 0 is then refused as unbalanced.
        bool amountPosts;
        // Answers the save already has for the book and the branch. Left empty, the codes are
        // looked up; with {false, true} the book JV is refused although it is on file, because the
        // given answer is taken over the table.
        VoucherCodesKnown known;
        postings::StagedVoucher v;
        QString message;
        // A book or branch refusal has row 0 and names its field; an account refusal gives the
        // row, counted from 1, and leaves the field empty.
        int row;
        bool warning;
        QString field;
        DocumentPage page;
    } cases[] = {
        {"a book off file, judged with the rows",
         judgedWithRows(),
         false,
         {},
         voucher("GONE", "00000", {line("1110", "10", "0"), line("1140", "0", "10")}),
         QString::fromUtf8("ไม่พบ สมุดรายวัน [GONE]"),
         0,
         false,
         QStringLiteral("bookid"),
         DocumentPage::Ledger},
        {"a branch off file",
         judgedWithRows(),
         false,
         {},
         voucher("JV", "99", {line("1110", "10", "0"), line("1140", "0", "10")}),
         QString::fromUtf8("ไม่พบ สาขา [99]"),
         0,
         false,
         QStringLiteral("branchid"),
         DocumentPage::Ledger},
        {"the save's answers stand for the codes",
         judgedWithRows(),
         false,
         {false, true},
         voucher("JV", "00000", {line("1110", "10", "0"), line("1140", "0", "10")}),
         QString::fromUtf8("ไม่พบ สมุดรายวัน [JV]"),
         0,
         false,
         QStringLiteral("bookid"),
         DocumentPage::Ledger},
        {"an account off the chart",
         withAccounts(),
         false,
         {},
         voucher("JV", "00000", {line("1110", "10", "0"), line("9999", "0", "10")}),
         QString::fromUtf8("ไม่พบ รหัสบัญชี [9999]"),
         2,
         false,
         QString(),
         DocumentPage::Ledger},
        {"the proposer's mark of an account not found",
         withAccounts(),
         false,
         {},
         voucher("JV", "00000", {line("-", "10", "0"), line("1140", "0", "10")}),
         QString::fromUtf8("ไม่พบ รหัสบัญชี [-]"),
         1,
         false,
         QString(),
         DocumentPage::Ledger},
        {"no row left",
         withAccounts(),
         false,
         {},
         voucher("JV", "00000", {line("1110", "0", "0")}),
         QStringLiteral("no rows"),
         0,
         true,
         QString(),
         DocumentPage::Ledger},
        {"a voucher of nothing for an amount",
         judgedWithRows(),
         true,
         {},
         voucher("JV", "00000", {line("1110", "0", "0")}),
         kVoucherUnbalanced,
         0,
         true,
         QString(),
         DocumentPage::Ledger},
        {"no book, refused first",
         bookFirst(),
         false,
         {},
         voucher("", "", {line("1110", "10", "0")}),
         QStringLiteral("no book"),
         0,
         false,
         QStringLiteral("bookid"),
         DocumentPage::Ledger},
        {"a book off file, refused first",
         bookFirst(),
         false,
         {},
         voucher(" GONE ", "", {line("1110", "10", "0")}),
         QStringLiteral("book [GONE] unknown"),
         0,
         false,
         QStringLiteral("bookid"),
         DocumentPage::Ledger},
        {"an account of blanks, told at its row",
         atFirstRowWithoutAccount(),
         false,
         {},
         voucher("JV", "", {line("1110", "10", "0"), line("  ", "0", "10")}),
         kVoucherAccountsIncomplete,
         2,
         false,
         QString(),
         DocumentPage::Ledger},
        {"an imbalance, told at the row without an account",
         atFirstRowWithoutAccount(),
         false,
         {},
         voucher("JV", "", {line("1110", "10", "0"), line(" ", "0", "5")}),
         kVoucherUnbalanced,
         2,
         true,
         QString(),
         DocumentPage::Ledger},
        {"both sides, a warning",
         atFirstRowWithoutAccount(),
         false,
         {},
         voucher("JV", "", {line("1110", "10", "10")}),
         kVoucherBothSides.arg(1),
         0,
         true,
         QString(),
         DocumentPage::Ledger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            checkedVoucher(conn, c.v, c.check, c.amountPosts, c.known);
            // Every case expects a refusal, so a normal return is itself a failure.
            ADD_FAILURE() << "passed";
        } catch (const DocumentFault& f) {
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
    // A valid voucher must come out the same whichever family's shape judges it, so all four run
    // over one input. The amount is declared as posting, which is accepted because rows with
    // amounts remain.
    for (const VoucherCheck& check : {judgedWithRows(), withAccounts(), bookFirst(), atFirstRowWithoutAccount()}) {
        const postings::StagedVoucher v = checkedVoucher(
            conn,
            voucher(" JV ", "00000 ", {line(" 1110 ", "10", "0"), line("4100", "0", "0"), line("1140", "0", "10")}),
            check, true);
        EXPECT_EQ(v.book, QStringLiteral("JV"));
        EXPECT_EQ(v.branchid, QStringLiteral("00000"));
        // The 4100 row of 0 against 0 is dropped, which puts 1140 at index 1.
        ASSERT_EQ(v.lines.size(), 2);
        EXPECT_EQ(v.lines[0].accno, QStringLiteral("1110"));
        EXPECT_EQ(v.lines[1].accno, QStringLiteral("1140"));
    }
}

// A cheque result's voucher asks its book, its branch and every account in one statement.
TEST_P(VoucherCheckTest, AChequeResultAsksItsCodesInOneStatement) {
    // Balanced at 15 against 15, with three different accounts over four rows and 4100 named
    // twice, so a lookup made per row or per account would raise the count above 1.
    const postings::StagedVoucher v =
        voucher("JV", "00000",
                {line("1110", "10", "0"), line("1140", "5", "0"), line("4100", "0", "10"), line("4100", "0", "5")});
    SentStatements sent(conn);
    // Only statements sent while the lambda runs are counted; their text is printed if the count
    // is wrong.
    EXPECT_EQ(sent.count([&] { checkedChequeResultVoucher(conn, v, LedgerEntryRules{.negativeRowsRefused = true}); }),
              1)
        << sent.told();
}

// The TEST_P cases run only through this instantiation. The LedgerEntryRule tests need no database
// and are plain TESTs.
INSTANTIATE_DB_TEST(VoucherCheckTest);

}  // namespace
