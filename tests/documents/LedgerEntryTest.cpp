// The one rule of what a save stages, and the one check of a ledger entry, without a
// window: a table of cases each.
#include "documents/LedgerEntry.h"

#include <gtest/gtest.h>

namespace {

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

postings::VoucherLine line(const char* acc, const char* dr, const char* cr) {
    postings::VoucherLine l;
    l.accno = QString::fromLatin1(acc);
    l.debit = dec(dr);
    l.credit = dec(cr);
    return l;
}

LedgerEntry entry(bool post, bool edit, bool edited, bool stored) {
    LedgerEntry e;
    e.post = post;
    e.edit = edit;
    e.edited = edited;
    e.stored = stored;
    e.book = QStringLiteral(" GV ");
    e.branch = QStringLiteral("01");
    e.description = QStringLiteral("typed");
    e.lines = {line("1100", "10", "0"), line("2100", "0", "0"), line("", "0", "0"), line("4100", "0", "10")};
    return e;
}

TEST(LedgerEntryRule, ChoosesWhatASaveStages) {
    const struct {
        const char* name;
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
        const bool fromEntry = c.from == StagedFrom::Entry || c.from == StagedFrom::Stored;
        ASSERT_EQ(bool(typed), fromEntry);
        if (!typed) continue;
        // The book, branch and description shown are staged; rows without an amount are not.
        EXPECT_EQ(typed->book, QStringLiteral("GV"));
        EXPECT_EQ(typed->branchid, QStringLiteral("01"));
        EXPECT_EQ(typed->description, QStringLiteral("typed"));
        ASSERT_EQ(typed->lines.size(), 2);
        EXPECT_EQ(typed->lines[0].accno, QStringLiteral("1100"));
        EXPECT_EQ(typed->lines[1].accno, QStringLiteral("4100"));
    }
}

TEST(LedgerEntryRule, OneCheckOfAnEntryOnTheLedgerPage) {
    const struct {
        const char* name;
        postings::VoucherLines rows;
        bool negativeRefused;
        QVector<bool> onFile;
        const char* message;  // empty: accepted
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
        EXPECT_TRUE(f->message.contains(QString::fromUtf8(c.message))) << f->message.toStdString();
        EXPECT_EQ(f->page, DocumentPage::Ledger);
        EXPECT_EQ(f->row, c.row);
    }
    // A voucher that states nothing, for a document of an amount, is refused as trading's is.
    const std::optional<DocumentFault> empty = emptyVoucherFault({});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->message, QStringLiteral("การบันทึกบัญชีไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง.."));
    EXPECT_EQ(empty->page, DocumentPage::Ledger);
    EXPECT_FALSE(emptyVoucherFault({line("1100", "10", "0"), line("4100", "0", "10")}));
}

}  // namespace
