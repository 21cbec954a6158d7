// The ledger page on a document of no family of ours, through the real widgets, on both
// engines: all it needs is the document's heading, its posting source and the proposal of
// its voucher. The proposal is shown in balance with its book; refresh forgets what was
// read and proposes again over the user's edits; the voucher is typed only while the
// document posts in real time; in real time it follows the document until edited; a
// stored, unchanged document shows the voucher staged under its source; the print takes
// the page's voucher and the document's payments.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "documents/VoucherSource.h"
#include "documents/ledger/JournalVoucher.h"
#include "forms/AccountAmountGrid.h"
#include "pages/LedgerTab.h"
#include "postings/StagedVoucherWriter.h"
#include "support/MasterFormFixture.h"
#include "widgets/Matrixpad.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>

namespace {

postings::VoucherLine line(const char* accno, int debit, int credit) {
    postings::VoucherLine l;
    l.accno = QString::fromLatin1(accno);
    l.debit = Decimal(debit);
    l.credit = Decimal(credit);
    return l;
}

// Lines as "account debit credit".
QStringList texts(const postings::VoucherLines& lines) {
    QStringList out;
    for (const auto& l : lines)
        out << QStringLiteral("%1 %2 %3").arg(l.accno, l.debit.toString(2), l.credit.toString(2));
    return out;
}

// A document that is only what the page asks of it.
struct FakeDocument {
    VoucherHeading heading;
    postings::PostingSource source{QStringLiteral("XX"), QStringLiteral("K1"), QString(), QString()};
    postings::ProposedVoucher proposal;
    int proposals = 0;
    int forgets = 0;
};

class FakeVoucherSource : public VoucherSource {
public:
    explicit FakeVoucherSource(FakeDocument& d) : m_d(d) {}
    VoucherHeading heading() const override { return m_d.heading; }
    postings::PostingSource postingSource() const override { return m_d.source.withDocno(m_d.heading.docno); }
    std::optional<postings::ProposedVoucher> proposeVoucher() override {
        ++m_d.proposals;
        if (m_d.proposal.lines.isEmpty()) return std::nullopt;
        return m_d.proposal;
    }
    void forgetAccounts() override { ++m_d.forgets; }

private:
    FakeDocument& m_d;
};

}  // namespace

class LedgerPageTest : public MasterFormTest {
protected:
    void SetUp() override {
        MasterFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        doc.heading.formName = QStringLiteral("frm_Fake");
        doc.heading.docno = QStringLiteral("D1");
        doc.heading.docdate = QDate(2024, 3, 15);
        doc.heading.description = QStringLiteral("the document");
        doc.proposal.bookid = QStringLiteral("JV");
        doc.proposal.branchid = QStringLiteral("00000");
        doc.proposal.lines = {line("A1", 100, 0), line("A2", 0, 100)};
        LedgerTab::Form form;
        form.loadedDocno = [this] { return loaded; };
        form.ready = [] { return true; };
        form.changed = [this] { return changed; };
        form.markChanged = [this] { changed = true; };
        form.personName = [] { return QStringLiteral("Somchai"); };
        page = std::make_unique<LedgerTab>(conn, std::make_unique<FakeVoucherSource>(doc), std::move(form));
        page->chkPostGL->setChecked(true);
        changed = false;
    }

    void TearDown() override {
        page.reset();
        MasterFormTest::TearDown();
    }

    void deleteFirstRow() {
        page->grid->grd_Post2gl->GotoCell(1, AccountAmountGrid::colAccno);
        page->grid->cmdDelRow->click();
    }

    FakeDocument doc;
    QString loaded;
    bool changed = false;
    std::unique_ptr<LedgerTab> page;
};

TEST_P(LedgerPageTest, ShowsTheProposalAndRefreshProposesAgain) {
    page->setRealTime(true);
    page->rebuild();
    EXPECT_EQ(texts(page->entry().lines), (QStringList{"A1 100.00 0.00", "A2 0.00 100.00"}));
    EXPECT_EQ(page->grid->totalDebit(), Decimal(100));
    EXPECT_EQ(page->grid->totalCredit(), Decimal(100));
    EXPECT_EQ(page->entry().book, QStringLiteral("JV"));
    EXPECT_EQ(page->txtDocno_gl->text(), QStringLiteral("D1"));
    EXPECT_EQ(page->txtDescription_GL->text(), QStringLiteral("the document"));  // the proposal has none
    EXPECT_TRUE(page->cmdPrintVoucher->isEnabled());
    EXPECT_FALSE(changed);

    deleteFirstRow();
    EXPECT_TRUE(page->edited());
    EXPECT_TRUE(changed);
    doc.proposal.lines = {line("B1", 50, 0), line("A2", 0, 50)};
    page->cmdRefreshGL->click();
    EXPECT_EQ(doc.forgets, 1);
    EXPECT_FALSE(page->edited());
    EXPECT_EQ(texts(page->entry().lines), (QStringList{"B1 50.00 0.00", "A2 0.00 50.00"}));

    page->chkPostGL->click();  // cleared: nothing to stage
    EXPECT_TRUE(page->grid->lines().isEmpty());
    EXPECT_TRUE(page->entry().book.isEmpty());
    EXPECT_FALSE(page->cmdPrintVoucher->isEnabled());
    page->chkPostGL->click();  // ticked again: a fresh proposal
    EXPECT_EQ(page->entry().book, QStringLiteral("JV"));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// Each proposal shows its own rows, names, totals and fields, whatever the page showed
// before: rows added and removed, a name changed, amounts on the other side, no proposal.
TEST_P(LedgerPageTest, EachProposalShowsItsOwnRowsWhateverWasShownBefore) {
    const auto named = [](const char* accno, const char* name, int debit, int credit) {
        postings::VoucherLine l = line(accno, debit, credit);
        l.accname = QString::fromUtf8(name);
        return l;
    };
    const auto shown = [](const postings::VoucherLines& lines) {
        QStringList out = texts(lines);
        for (int i = 0; i < lines.size(); ++i) out[i] += QLatin1Char(' ') + lines[i].accname;
        return out;
    };
    const struct {
        const char* what;
        postings::VoucherLines lines;
        const char* book;
        const char* branch;
        const char* docno;
    } steps[] = {
        {"first", {named("A1", "เงินสด", 100, 0), named("A2", "ขาย", 0, 100)}, "JV", "00000", "D1"},
        {"rows added",
         {named("A1", "เงินสด", 107, 0), named("A2", "ขาย", 0, 100), named("A3", "ภาษี", 0, 7)},
         "JV",
         "00000",
         "D1"},
        {"rows removed", {named("B1", "ลูกหนี้", 100, 0), named("A2", "ขาย", 0, 100)}, "JV", "00000", "D1"},
        {"a name changed", {named("B1", "ลูกหนี้", 100, 0), named("A2", "ขายสินค้า", 0, 100)}, "JV", "00000", "D1"},
        {"sides swapped", {named("B1", "ลูกหนี้", 0, 100), named("A2", "ขายสินค้า", 100, 0)}, "JV", "00000", "D1"},
        {"book, branch and number", {named("B1", "ลูกหนี้", 0, 100), named("A2", "ขายสินค้า", 100, 0)}, "GV", "00001", "D2"},
        {"no proposal", {}, "", "", ""},
        {"again", {named("A1", "เงินสด", 100, 0), named("A2", "ขาย", 0, 100)}, "JV", "00000", "D2"},
    };
    page->setRealTime(true);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        doc.proposal.lines = s.lines;
        doc.proposal.bookid = QString::fromLatin1(s.book);
        doc.proposal.branchid = QString::fromLatin1(s.branch);
        if (*s.docno) doc.heading.docno = QString::fromLatin1(s.docno);
        page->followDocument();
        const LedgerEntry e = page->entry();
        EXPECT_EQ(shown(e.lines), shown(s.lines));
        Decimal debit, credit;
        for (const postings::VoucherLine& l : s.lines) {
            debit += l.debit;
            credit += l.credit;
        }
        EXPECT_EQ(page->grid->totalDebit(), debit);
        EXPECT_EQ(page->grid->totalCredit(), credit);
        EXPECT_EQ(e.book, QString::fromLatin1(s.book));
        EXPECT_EQ(e.branch, QString::fromLatin1(s.branch));
        EXPECT_EQ(e.docno, QString::fromLatin1(s.docno));
        EXPECT_EQ(page->cmdPrintVoucher->isEnabled(), *s.book != 0);
    }
    // A row typed is proposed over at the refresh.
    page->grid->grd_Post2gl->setTextMatrix(1, AccountAmountGrid::colDebit, QStringLiteral("5"));
    page->cmdRefreshGL->click();
    EXPECT_EQ(shown(page->entry().lines), shown(steps[0].lines));
    EXPECT_EQ(page->grid->totalDebit(), Decimal(100));
    EXPECT_FALSE(page->edited());
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The voucher's fields take typing only while the document posts in real time; the
// switches stay usable.
TEST_P(LedgerPageTest, TheVoucherIsTypedOnlyWhilePostingInRealTime) {
    const struct { bool realTime, post; } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.realTime << c.post);
        page->setRealTime(c.realTime);
        page->chkPostGL->setChecked(true);
        page->rebuild();
        page->chkPostGL->setChecked(c.post);
        const bool open = c.realTime && c.post;
        EXPECT_EQ(page->editable(), open);
        EXPECT_EQ(page->txtBookID->isEnabled(), open);
        EXPECT_EQ(page->grid->grd_Post2gl->isEnabled(), open);
        EXPECT_TRUE(page->chkPostGL->isEnabled());
        EXPECT_TRUE(page->cmdRefreshGL->isEnabled());
        const int before = page->grid->lines().size();
        deleteFirstRow();
        EXPECT_EQ(page->grid->lines().size() < before, open && before > 0);
    }
}

TEST_P(LedgerPageTest, InRealTimeTheVoucherFollowsTheDocumentUntilEdited) {
    page->setRealTime(true);
    page->rebuild();
    doc.proposal.lines = {line("A1", 300, 0), line("A2", 0, 300)};
    page->followDocument();
    EXPECT_EQ(texts(page->entry().lines), (QStringList{"A1 300.00 0.00", "A2 0.00 300.00"}));

    deleteFirstRow();
    const QStringList edited = texts(page->entry().lines);
    doc.proposal.lines = {line("A1", 400, 0), line("A2", 0, 400)};
    page->followDocument();
    EXPECT_EQ(texts(page->entry().lines), edited);  // the user's voucher is kept

    // Not in real time, nothing follows.
    page->reset();
    page->setRealTime(false);
    const int asked = doc.proposals;
    page->followDocument();
    EXPECT_EQ(doc.proposals, asked);
    EXPECT_TRUE(page->grid->lines().isEmpty());
}

// A proposal that fails part way (here the document refusing its new description) is
// reported, and leaves the page as fillable as before: the next voucher edited is the user's.
TEST_P(LedgerPageTest, AProposalFailingPartWayLeavesTheUsersEditsTheirs) {
    bool refuse = true;
    LedgerTab::Form form;
    form.loadedDocno = [] { return QString(); };
    form.ready = [] { return true; };
    form.changed = [this] { return changed; };
    form.markChanged = [this] { changed = true; };
    form.personName = [] { return QStringLiteral("Somchai"); };
    form.describe = [&refuse](const QString&) {
        if (refuse) throw std::runtime_error("the description was refused");
    };
    doc.heading.description.clear();
    doc.proposal.description = QStringLiteral("sold to");
    page = std::make_unique<LedgerTab>(conn, std::make_unique<FakeVoucherSource>(doc), std::move(form));
    page->chkPostGL->setChecked(true);
    page->setRealTime(true);
    page->rebuild();
    EXPECT_FALSE(errors.isEmpty());
    EXPECT_TRUE(page->grid->lines().isEmpty());

    refuse = false;
    errors.clear();
    page->rebuild();
    ASSERT_EQ(texts(page->entry().lines), (QStringList{"A1 100.00 0.00", "A2 0.00 100.00"}));
    changed = false;
    deleteFirstRow();
    EXPECT_TRUE(page->edited());
    EXPECT_TRUE(changed);
    const QStringList typed = texts(page->entry().lines);
    doc.proposal.lines = {line("A1", 400, 0), line("A2", 0, 400)};
    page->followDocument();
    EXPECT_EQ(texts(page->entry().lines), typed);
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// A stored, unchanged document shows the voucher staged under its source (its book too);
// once changed, the proposal.
TEST_P(LedgerPageTest, AStoredDocumentShowsTheVoucherStagedUnderItsSource) {
    postings::StagedVoucher staged;
    staged.branchid = QStringLiteral("00000");
    staged.docdate = QDate(2024, 2, 1);
    staged.docno = QStringLiteral("D-9");
    staged.description = QStringLiteral("staged");
    staged.lines = {line("S1", 70, 0), line("S2", 0, 70)};
    postings::PostingSource source = doc.source.withDocno(QStringLiteral("D-9"));
    source.book = QStringLiteral("GV");
    conn.BeginTrans();
    postings::StagedVoucherWriter(conn).write(source, staged);
    // Another module's voucher under the same number is not this document's.
    postings::PostingSource other = source;
    other.module = QStringLiteral("YY");
    staged.docno = QStringLiteral("Y-1");
    staged.lines = {line("O1", 1, 0), line("O2", 0, 1)};
    postings::StagedVoucherWriter(conn).write(other, staged);
    conn.CommitTrans();

    doc.heading.docno = QStringLiteral("D-9");
    loaded = QStringLiteral("D-9");
    // The form shows the entry read with its stored document.
    LedgerEntry read;
    readStoredEntry(conn, read, doc.source.withDocno(loaded));
    page->showEntry(read);
    page->rebuild();
    EXPECT_EQ(texts(page->entry().lines), (QStringList{"S1 70.00 0.00", "S2 0.00 70.00"}));
    EXPECT_EQ(page->entry().book, QStringLiteral("GV"));
    EXPECT_EQ(page->txtDescription_GL->text(), QStringLiteral("staged"));
    EXPECT_EQ(doc.proposals, 0);

    changed = true;
    page->rebuild();
    EXPECT_EQ(texts(page->entry().lines), (QStringList{"A1 100.00 0.00", "A2 0.00 100.00"}));
    EXPECT_EQ(page->entry().book, QStringLiteral("JV"));
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The print takes the voucher as the page shows it and the document's heading and cash
// payments, of whichever family.
TEST_P(LedgerPageTest, ThePrintedVoucherIsThePagesWithTheDocumentsPayments) {
    using J = JournalVoucher;
    DocumentLine cheque = blankLine(J::descriptor(J::ChequesIn));
    cheque.setText(J::ciChqno, QStringLiteral("Q1"));
    cheque.setText(J::ciBank, QStringLiteral("BBL"));
    doc.heading.taxno = QStringLiteral("T1");
    doc.heading.payments = VoucherPayments{Decimal(60), Decimal(40), QString(), true, {cheque}};
    page->rebuild();
    const printsources::PostingVoucher v = page->printedVoucher();
    EXPECT_EQ(v.formName, QStringLiteral("frm_Fake"));
    EXPECT_EQ(v.docNo, QStringLiteral("D1"));
    EXPECT_EQ(v.personName, QStringLiteral("Somchai"));
    EXPECT_EQ(v.taxNo, QStringLiteral("T1"));
    ASSERT_EQ(v.lines.size(), 2);
    EXPECT_EQ(v.sumDr, Decimal(100));
    EXPECT_EQ(v.payCash, Decimal(60));
    EXPECT_EQ(v.transferAmount, Decimal(40));
    ASSERT_EQ(v.cheques.size(), 1);
    EXPECT_EQ(v.cheques.first().number, QStringLiteral("Q1"));
}

INSTANTIATE_DB_TEST(LedgerPageTest);
