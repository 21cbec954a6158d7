// The bank documents through their real windows on both engines: every kind typed, saved
// with its voucher, shown, changed, copied, printed from the saved document and deleted;
// a save that fails keeps the typed document; a posted voucher is refused; the pattern's
// description fills an empty description only; every change marks the document and
// loading ends copy mode.
#include "bank/BankDocumentForm.h"
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/cKeelwork.h"
#include "documents/PostedState.h"
#include "formprint/frmFormPrint.h"
#include "forms/AccountAmountGrid.h"
#include "pages/LedgerTab.h"
#include "support/MasterFormFixture.h"
#include "support/OpenPeriods.h"
#include "upkeep/copying/DemoRows.h"
#include "widgets/DateBox.h"
#include "widgets/TallyField.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <tuple>

namespace {

// The parsed value is dereferenced unchecked, so callers pass only well-formed decimal literals
// such as "1000.01".
Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

// Runs the external pdftotext program with "-" as its target, so the text arrives on standard
// output. All whitespace is then removed, because page layout can split or pad a value; a string
// searched for in the result must therefore hold no spaces. When the program cannot start, the
// result is empty and the caller's text checks fail.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

// Each test starts from the small company that SetUp writes: two bank books, one voucher book, one
// branch and the patterns pointed at known accounts. The expected voucher lines in the tests
// depend on these rows, so a changed account number here must be changed there too.
class BankDocumentFormTest : public MasterFormTest {
protected:
    BankDocumentFormTest() : MasterFormTest(rightsKeys(), true) {}

    // Static because the constructor calls it for the base class's argument, before this object is
    // built. Taking the keys from bankKinds() gives a new kind its right here without an edit.
    static QStringList rightsKeys() {
        QStringList keys;
        for (BankKind k : bankKinds()) keys << bankKind(k).rightsKey;
        return keys;
    }

    void SetUp() override {
        MasterFormTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function. Without
        // this check the inserts below would still run.
        if (HasFatalFailure() || IsSkipped()) return;
        gd_defaultdate = QDate(2024, 3, 15);
        // The program path is a global that outlives the test, so its value is kept before it is
        // pointed at the temporary folder.
        m_savedAppPath = gs_apppath;
        gs_apppath = tempPath();
        QDir().mkpath(tempPath() + QStringLiteral("/FormPrint"));
        // QFile::copy does not create folders, so the FormPrint folder is made first. The file
        // name is the formname given to book JV below, and every voucher in these tests uses that
        // book.
        QFile::copy(QStringLiteral(SUMVERA_SOURCE_DIR "/demo/FormPrint/VOUCHER.VOU"),
                    tempPath() + QStringLiteral("/FormPrint/VOUCHER.VOU"));
        openPeriods(conn);
        // Account names are built from the numbers, "acc1110" for 1110. 1110 and 1120 belong to
        // the bank books B1 and B2 below; the others are the opposite sides of the vouchers.
        for (const char* a : {"1010", "1110", "1120", "1150", "2150", "4100", "5100", "5200"})
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, flag) VALUES (?, ?, 0)"),
                         {QLatin1String(a), QStringLiteral("acc") + QLatin1String(a)});
        exec("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', 'bangkok')");
        exec("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('B01', 'silom')");
        exec(
            "INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no, bankid, bankbranchid) "
            "VALUES ('B1', 'SAV', 'bookone', '1110', 'BBL', 'B01')");
        // B2 has no bank or branch. It serves only as the paying book of a transfer, where its
        // account 1120 is credited.
        exec(
            "INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no) VALUES ('B2', 'CUR', 'booktwo', '1120')");
        exec("INSERT INTO tb_gl_book (bookid, bookname, formname) VALUES ('JV', 'general', 'VOUCHER.VOU')");
        exec("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('00000', 'head')");
        exec("UPDATE tb_gl_pattern_voucher SET bookid = 'JV', branchid = '00000' WHERE patternid LIKE '$CQ%'");
        // Only the listed pattern rows get an account; the bank book's line comes from the
        // document instead. For $CQ01, the deposit, row 2 is set to 1010, and a deposit into B1
        // then gives 1110 debit against 1010 credit.
        const struct {
            const char* id;
            int row;
            const char* accno;
        } accounts[] = {{"$CQ01", 2, "1010"}, {"$CQ02", 1, "1010"}, {"$CQ07", 2, "5100"}, {"$CQ07", 3, "1010"},
                        {"$CQ08", 2, "1150"}, {"$CQ08", 3, "4100"}, {"$CQ09", 1, "5200"}, {"$CQ09", 3, "2150"}};
        for (const auto& a : accounts)
            conn.Execute(QStringLiteral("UPDATE tb_gl_pattern_voucher_sub SET accno = ? WHERE patternid = ? "
                                        "AND rowitem = ?"),
                         {QLatin1String(a.accno), QLatin1String(a.id), a.row});
    }
    void TearDown() override {
        gs_apppath = m_savedAppPath;
        MasterFormTest::TearDown();
    }

    void exec(const char* sql) { conn.Execute(QString::fromUtf8(sql)); }

    // An insert of a staged line fails while broken.
    void breakStagedLines(bool broken) {
        // PostgreSQL triggers run a separate function, while SQLite takes the failing statement in
        // the trigger body. Calls must come in pairs: the trigger stays in the database until the
        // call with false, and creating it twice is an error.
        if (isPg()) {
            if (broken) {
                // Dropping the trigger later leaves this function in place, so OR REPLACE lets the
                // failure be set up again in the same database.
                exec(
                    "CREATE OR REPLACE FUNCTION injected_failure() RETURNS trigger AS $$ BEGIN "
                    "RAISE EXCEPTION 'injected'; END $$ LANGUAGE plpgsql");
                exec(
                    "CREATE TRIGGER injected BEFORE INSERT ON tb_gl_transsub2plm FOR EACH ROW "
                    "EXECUTE FUNCTION injected_failure()");
            } else {
                // PostgreSQL names a trigger together with its table; SQLite drops it by its name
                // alone.
                exec("DROP TRIGGER injected ON tb_gl_transsub2plm");
            }
        } else if (broken) {
            exec(
                "CREATE TRIGGER injected BEFORE INSERT ON tb_gl_transsub2plm BEGIN SELECT RAISE(ABORT, 'injected'); "
                "END");
        } else {
            exec("DROP TRIGGER injected");
        }
    }
    qint64 count(const QString& sql) { return toInteger(conn.Scalar(sql)); }

    BankDocumentForm* open(BankKind kind) {
        // The form's constructor needs the kind, so openForm gets a factory that holds a copy of
        // it.
        return openForm<BankDocumentForm>([kind] { return new BankDocumentForm(kind); });
    }

    // Types a document of the kind: book B1 (and B2 paying), 1,000 with a fee of 20 or
    // 10 withheld.
    void typeDocument(BankDocumentForm* f) {
        type(f->txtacc_id, QStringLiteral("B1"));
        // The paying book, the fee and the withheld amount exist only in some kinds, and their
        // pointers are null in the others. With these values a transfer credits B2 with 1000 + 20
        // = 1020, and an income debits B1 with 1000 - 10 = 990.
        if (f->txtAcc_id_out) type(f->txtAcc_id_out, QStringLiteral("B2"));
        type(f->txtAmount, QStringLiteral("1000"));
        if (f->txtFee_account) type(f->txtFee_account, QStringLiteral("20"));
        if (f->txtAmountPSD) type(f->txtAmountPSD, QStringLiteral("10"));
        type(f->txtDescription, QStringLiteral("typed"));
    }

    // Reads the voucher back from the database, not from the form, with one text per line:
    // account, debit and credit, such as "1110 1000.00 0.00". The list is empty when no voucher is
    // staged, which the delete check relies on.
    QStringList staged(const BankDocument& d) {
        QStringList out;
        const std::optional<postings::StagedVoucher> v = stagedVoucherOf(conn, d.postingSource());
        if (!v) return out;
        for (const postings::VoucherLine& l : v->lines)
            out << QStringLiteral("%1 %2 %3").arg(l.accno, l.debit.toString(2), l.credit.toString(2));
        return out;
    }

    // Clicks the print button; the preview that opens is written to `pdf` and closed.
    bool clickPrint(BankDocumentForm* f, const QString& pdf) {
        bool previewed = false;
        // The click below does not return while the modal preview is open, so the work on the
        // preview has to be done by a timer firing inside its event loop.
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* w = qobject_cast<formprint::frmFormPrint*>(QApplication::activeModalWidget());
            // The preview may not be up yet, or another modal window may be active; the next tick,
            // 20 ms later, looks again.
            if (!w) return;
            previewed = true;
            EXPECT_TRUE(w->printToPdfFile(pdf));
            // Closing the preview ends its loop and lets the click return. If no preview ever
            // opened, the click returns by itself and the result is false.
            w->reject();
        });
        timer.start();
        f->cmdPrintForm->click();
        timer.stop();
        return previewed;
    }

    QString m_savedAppPath;
};

TEST_P(BankDocumentFormTest, EveryKindSavesShowsChangesCopiesPrintsAndDeletes) {
    const struct {
        BankKind kind;
        QStringList lines;
    } cases[] = {
        {BankKind::Deposit, {"1110 1000.00 0.00", "1010 0.00 1000.00"}},
        {BankKind::Withdrawal, {"1010 1000.00 0.00", "1110 0.00 1000.00"}},
        {BankKind::Transfer, {"1110 1000.00 0.00", "5100 20.00 0.00", "1120 0.00 1020.00"}},
        {BankKind::Income, {"1110 990.00 0.00", "1150 10.00 0.00", "4100 0.00 1000.00"}},
        {BankKind::Charge, {"5200 1000.00 0.00", "1110 0.00 990.00", "2150 0.00 10.00"}},
    };
    // The cases share one database, and each leaves its first document stored. The "last" button
    // of a later form must therefore find a document of its own kind, which the number checks
    // below would show.
    for (const auto& c : cases) {
        const BankKindRow& k = bankKind(c.kind);
        SCOPED_TRACE(k.windowName.toStdString());
        BankDocumentForm* f = open(c.kind);
        EXPECT_EQ(f->Label1->text(), k.title);
        EXPECT_FALSE(f->txtDocno->isEnabled()) << "the series numbers the document";
        const QString number = f->txtDocno->text();
        ASSERT_FALSE(number.isEmpty());
        typeDocument(f);
        EXPECT_EQ(f->lblaccname->text(), QStringLiteral("bookone"));
        EXPECT_EQ(f->lblBankName->text(), QStringLiteral("bangkok / silom"));
        // The voucher page proposes the pattern's voucher from what is typed.
        f->SSTab1->setCurrentIndex(1);
        // Only the number of proposed lines is compared here; accounts and amounts are checked on
        // the voucher read back after the save.
        EXPECT_EQ(f->ledgerTab->grid->lines().size(), c.lines.size());
        EXPECT_EQ(f->ledgerTab->entry().book, QStringLiteral("JV"));
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        std::optional<BankDocument> saved = BankDocumentStore(conn).load(c.kind, number);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->amount, dec("1000"));
        EXPECT_EQ(saved->description, QStringLiteral("typed"));
        EXPECT_EQ(staged(*saved), c.lines);
        EXPECT_NE(f->txtDocno->text(), number) << "a blank document with the next number";

        // Shown again with its staged voucher, changed and saved under its number.
        f->cmdLast_Click();
        EXPECT_EQ(f->txtDocno->text(), number);
        EXPECT_EQ(f->txtAmount->Value(), dec("1000"));
        EXPECT_FALSE(f->IsChanged());
        retype(f->txtAmount, QStringLiteral("2000"));
        EXPECT_TRUE(f->IsChanged());
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        saved = BankDocumentStore(conn).load(c.kind, number);
        EXPECT_EQ(saved->amount, dec("2000"));
        const std::optional<postings::StagedVoucher> restaged = stagedVoucherOf(conn, saved->postingSource());
        ASSERT_TRUE(restaged);
        // The fee stays 20 when the amount is doubled, so a transfer debits 2000 + 20 = 2020. The
        // withheld 10 only moves between lines: an income debits 1990 + 10 = 2000.
        EXPECT_EQ(postings::totalsOf(restaged->lines).debit, k.twoBooks ? dec("2020") : dec("2000"));

        // Copied: F12 starts a new document holding the shown one's values.
        f->cmdLast_Click();
        f->txtAmount->setFocus();
        press(Qt::Key_F12);
        EXPECT_TRUE(f->lb_IsCopyMode);
        EXPECT_TRUE(f->IsAddNew());
        EXPECT_EQ(f->txtAmount->Value(), dec("2000"));
        const QString copyNumber = f->txtDocno->text();
        EXPECT_NE(copyNumber, number);
        ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
        EXPECT_FALSE(f->lb_IsCopyMode);
        ASSERT_TRUE(BankDocumentStore(conn).load(c.kind, copyNumber));

        // Printed from the saved document: every line of its staged voucher, also below a
        // line staged without its account's name.
        exec("UPDATE tb_gl_transsub2plm SET accname = NULL WHERE rowitem = 1");
        f->cmdLast_Click();
        ASSERT_EQ(f->txtDocno->text(), copyNumber);
        const QString pdf = tempPath() + QStringLiteral("/v.pdf");
        // All cases write to the same path; removing the file first keeps one case's text from
        // satisfying the checks of the next.
        QFile::remove(pdf);
        ASSERT_TRUE(clickPrint(f, pdf)) << shownList() << noErrors();
        const QString text = pdfText(pdf);
        // The first section of "1110 1000.00 0.00" is "1110", so the account numbers are looked
        // for and the amounts are not.
        for (const QString& line : c.lines) EXPECT_TRUE(text.contains(line.section(QLatin1Char(' '), 0, 0)));
        EXPECT_TRUE(text.contains(copyNumber));

        // Deleted with its voucher.
        answers.push_back(MsgAnswer::Yes);
        // The answer is queued before the click because the question is asked and answered while
        // the click runs.
        f->cmdDelete_Click();
        EXPECT_FALSE(BankDocumentStore(conn).load(c.kind, copyNumber));
        // Nothing can be loaded any more, so the voucher is looked up through a document built by
        // hand with the kind and number of the deleted one.
        BankDocument gone;
        gone.kind = c.kind;
        gone.docno = copyNumber;
        EXPECT_TRUE(staged(gone).isEmpty());
        EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
    }
}

// A save whose staged voucher cannot be written stores nothing and keeps the typed
// document and its proposed number on the form.
TEST_P(BankDocumentFormTest, AFailedSaveKeepsTheTypedDocument) {
    BankDocumentForm* f = open(BankKind::Transfer);
    const QString number = f->txtDocno->text();
    typeDocument(f);
    breakStagedLines(true);
    EXPECT_FALSE(f->cmdSave_Click());
    // The trigger is dropped before the checks, so that the second save at the end meets a working
    // table.
    breakStagedLines(false);
    EXPECT_FALSE(errorTexts.isEmpty());
    // Both tables are empty: neither the document nor the voucher's header may remain when a
    // voucher line fails, so they have to be written in one transaction.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_transfer")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm")), 0);
    EXPECT_EQ(f->txtDocno->text(), number);
    EXPECT_EQ(f->txtacc_id->Text(), QStringLiteral("B1"));
    EXPECT_EQ(f->txtAcc_id_out->Text(), QStringLiteral("B2"));
    EXPECT_EQ(f->txtAmount->Value(), dec("1000"));
    EXPECT_EQ(f->txtDescription->text(), QStringLiteral("typed"));
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_TRUE(f->IsChanged());
    errorTexts.clear();
    // The same form saves again with nothing retyped, and the document is stored under the number
    // it was first offered.
    EXPECT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    EXPECT_EQ(BankDocumentStore(conn).load(BankKind::Transfer, number)->amount, dec("1000"));
}

// A voucher posted from another workstation refuses the change and the delete; a refused
// rule shows its message where it lies.
TEST_P(BankDocumentFormTest, APostedVoucherAndABrokenRuleAreRefusedOnTheForm) {
    BankDocumentForm* f = open(BankKind::Income);
    const QString number = f->txtDocno->text();
    typeDocument(f);
    // The smallest excess at two decimals: 1000.01 withheld from an amount of 1000.
    retype(f->txtAmountPSD, QStringLiteral("1000.01"));
    shown.clear();
    EXPECT_FALSE(f->cmdSave_Click());
    EXPECT_EQ(shownTexts(), QStringList{QString::fromUtf8("ถูกหัก ณ ที่จ่าย ต้องไม่มากกว่า จำนวนเงิน")});
    EXPECT_EQ(QApplication::focusWidget(), f->txtAmountPSD);
    retype(f->txtAmountPSD, QStringLiteral("10"));
    ASSERT_TRUE(f->cmdSave_Click()) << shownList();

    // A connection of its own stands for the other workstation; the open form is not told of the
    // posting and has to find it in the database when it saves or deletes.
    Connection second;
    ASSERT_TRUE(second.Open(connectionText()));
    second.Execute(
        QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, postgl) VALUES ('CHQ', 'JV', ?, 1)"),
        {number});
    second.Close();
    f->cmdLast_Click();
    retype(f->txtAmount, QStringLiteral("2000"));
    shown.clear();
    EXPECT_FALSE(f->cmdSave_Click());
    EXPECT_EQ(shownTexts(), QStringList{kBankPostedEdit});
    // The refused 2000 is still on the form, so moving to another document asks about it; No drops
    // it. Without this answer first, the Yes meant for the delete would meet the wrong question.
    answers.push_back(MsgAnswer::No);  // the unsaved change
    f->cmdLast_Click();
    answers.push_back(MsgAnswer::Yes);
    shown.clear();
    f->cmdDelete_Click();
    EXPECT_TRUE(shownTexts().contains(kBankPostedDelete)) << shownList();
    // The amount is still 1000: neither the refused change nor the refused delete reached the
    // stored document.
    EXPECT_EQ(BankDocumentStore(conn).load(BankKind::Income, number)->amount, dec("1000"));
}

// The pattern's description goes into an empty description only; a date picked marks the
// document changed; closing ends copy mode.
TEST_P(BankDocumentFormTest, TheFormKeepsWhatTheUserTyped) {
    exec("UPDATE tb_gl_pattern_voucher SET description = 'ฝากเข้า @per_name' WHERE patternid = '$CQ01'");
    BankDocumentForm* f = open(BankKind::Deposit);
    type(f->txtacc_id, QStringLiteral("B1"));
    type(f->txtAmount, QStringLiteral("50"));
    f->SSTab1->setCurrentIndex(1);
    // The placeholder @per_name in the pattern's text becomes the bank book's name, bookone, once
    // the voucher page is shown.
    EXPECT_EQ(f->txtDescription->text(), QString::fromUtf8("ฝากเข้า bookone"));

    f->SSTab1->setCurrentIndex(0);
    // Typing adds to the text already in a field, so the filled-in description is cleared before
    // the user's own is typed.
    f->txtDescription->clear();
    type(f->txtDescription, QStringLiteral("mine"));
    f->SSTab1->setCurrentIndex(1);
    EXPECT_EQ(f->txtDescription->text(), QStringLiteral("mine"));
    ASSERT_TRUE(f->cmdSave_Click()) << shownList();

    f->cmdLast_Click();
    EXPECT_FALSE(f->IsChanged());
    f->txtDocdate->setDate(QDate(2024, 3, 20));  // as the calendar sets it
    EXPECT_TRUE(f->IsChanged());

    // The picked date left the form changed, so the move asks first; No discards the date before
    // the copy is started.
    answers.push_back(MsgAnswer::No);
    f->cmdLast_Click();
    f->txtAmount->setFocus();
    press(Qt::Key_F12);
    ASSERT_TRUE(f->lb_IsCopyMode);
    answers.push_back(MsgAnswer::No);
    f->close();
    // The same window object is shown again after closing, so copy mode left over from before
    // would still be visible here.
    f->show();
    QApplication::processEvents();
    EXPECT_FALSE(f->lb_IsCopyMode);
    EXPECT_FALSE(f->lblCopyMode->isVisible());
}

// A voucher kept by hand stays as it was staged when the document changes without its
// voucher being shown again.
TEST_P(BankDocumentFormTest, AVoucherKeptByHandStaysWhenTheDocumentChanges) {
    BankDocument d;
    d.kind = BankKind::Deposit;
    d.docno = QStringLiteral("H-1");
    d.docdate = QDate(2024, 3, 15);
    d.bookId = QStringLiteral("B1");
    d.amount = dec("100");
    d.ledger.edit = true;
    postings::StagedVoucher typed;
    typed.book = QStringLiteral("JV");
    typed.branchid = QStringLiteral("00000");
    // Balanced at 100 = 40 + 60, but with three lines where the deposit pattern gives two. A
    // voucher proposed afresh from the pattern would therefore differ and be noticed.
    for (const auto& [accno, debit, credit] :
         {std::tuple{"1110", "100", "0"}, std::tuple{"5100", "0", "40"}, std::tuple{"1010", "0", "60"}}) {
        postings::VoucherLine l;
        l.accno = QLatin1String(accno);
        l.debit = dec(debit);
        l.credit = dec(credit);
        typed.lines << l;
    }
    {
        // Stored and committed in a block of its own, so the transaction has ended before the form
        // opens and reads the document.
        Transaction tx(conn);
        d.ledger.setStored(typed);
        BankDocumentStore(conn).save(d, {}, {});
        tx.commit();
    }
    BankDocumentForm* f = open(BankKind::Deposit);
    f->cmdLast_Click();
    ASSERT_EQ(f->txtDocno->text(), d.docno);
    EXPECT_TRUE(f->chkEditGL->isChecked());
    retype(f->txtDescription, QStringLiteral("changed"));
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    EXPECT_EQ(staged(d), (QStringList{"1110 100.00 0.00", "5100 0.00 40.00", "1010 0.00 60.00"}));
    // The lines stay as typed, while the voucher's description still follows the document's.
    EXPECT_EQ(stagedVoucherOf(conn, d.postingSource())->description, QStringLiteral("changed"));
}

// A new document needs the insert right, a stored one the edit right.
TEST_P(BankDocumentFormTest, ASaveNeedsItsRight) {
    setRights(bankKind(BankKind::Withdrawal).rightsKey, QStringLiteral("ME"));
    BankDocumentForm* f = open(BankKind::Withdrawal);
    typeDocument(f);
    shown.clear();
    EXPECT_FALSE(f->cmdSave_Click());
    EXPECT_EQ(shownTexts(), QStringList{QString::fromUtf8("คุณไม่มีสิทธิ์ในการเพิ่มข้อมูล..")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_chq_depositdraw")), 0);

    setRights(bankKind(BankKind::Withdrawal).rightsKey, QStringLiteral("MI"));
    f = open(BankKind::Withdrawal);
    typeDocument(f);
    ASSERT_TRUE(f->cmdSave_Click()) << shownList();
    f->cmdLast_Click();
    retype(f->txtAmount, QStringLiteral("5"));
    shown.clear();
    EXPECT_FALSE(f->cmdSave_Click());
    EXPECT_EQ(shownTexts(), QStringList{QString::fromUtf8("คุณไม่มีสิทธิ์ในการแก้ไขข้อมูล ..")});
    // The query names no document: the first save was refused, so the table holds a single row. It
    // still reads 1000, not the refused 5.
    EXPECT_EQ(toInteger(conn.Scalar(QStringLiteral("SELECT amount FROM tb_chq_depositdraw"))), 1000);
}

// The demo company deposits cash at once: its bank book, patterns and branch stage a
// balanced voucher.
TEST_P(BankDocumentFormTest, TheDemoCompanyDepositsCash) {
    // The rows SetUp wrote are removed so that the demo company's own books, accounts, periods and
    // branch take their place and the voucher is built from them alone.
    exec("DELETE FROM tb_sys_bankbook");
    exec("DELETE FROM tb_sys_bank");
    exec("DELETE FROM tb_sys_bankbranch");
    exec("DELETE FROM tb_sys_branch");
    exec("DELETE FROM tb_gl_book");
    exec("DELETE FROM tb_gl_periodsub");
    exec("DELETE FROM tb_gl_period");
    exec("DELETE FROM tb_gl_accchart");
    gd_defaultdate = QDate::currentDate();
    ASSERT_GT(demo::loadRows(conn, QStringLiteral(SUMVERA_SOURCE_DIR "/demo/company.rows")), 0);
    // The book is taken from the loaded rows, so the test does not depend on the identifier the
    // demo company uses.
    const QString book = conn.Scalar(QStringLiteral("SELECT MIN(acc_id) FROM tb_sys_bankbook")).toString();
    BankDocumentForm* f = open(BankKind::Deposit);
    const QString number = f->txtDocno->text();
    type(f->txtacc_id, book);
    type(f->txtAmount, QStringLiteral("2500"));
    f->SSTab1->setCurrentIndex(1);
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    BankDocument d;
    d.kind = BankKind::Deposit;
    d.docno = number;
    // In the demo chart the deposit debits 1120 and credits 1110; the accounts SetUp gave to B1
    // and B2 no longer apply.
    EXPECT_EQ(staged(d), (QStringList{QStringLiteral("1120 2500.00 0.00"), QStringLiteral("1110 0.00 2500.00")}));
    // Nine characters are exactly the length of the expected Thai words, so whatever the pattern
    // adds after them is not compared.
    EXPECT_EQ(BankDocumentStore(conn).load(BankKind::Deposit, number)->description.left(9),
              QString::fromUtf8("ฝากเงินสด"));
}

// The shared ledger page of a deposit: the branch is a look-up with its name, find and add
// buttons; the voucher description follows the document's until locked by a key typed in it,
// and the lock, shown again with the stored voucher, keeps it through later edits and saves;
// outside real time the page cannot be typed, and the amounts still propose the voucher.
TEST_P(BankDocumentFormTest, TheLedgerPageLocksItsDescriptionAndFollowsOutsideRealTime) {
    gbGlRealTime = false;
    exec("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('00001', 'second')");
    BankDocumentForm* f = open(BankKind::Deposit);
    LedgerTab* t = f->ledgerTab;
    typeDocument(f);
    f->SSTab1->setCurrentIndex(1);
    EXPECT_FALSE(t->fraPost2gl->isEnabled());
    // The proposal exists only on the form so far; nothing is staged until the document is saved.
    EXPECT_EQ(staged(f->document()), QStringList{});
    ASSERT_EQ(t->entry().lines.size(), 2);
    EXPECT_EQ(t->entry().lines.value(0).debit, dec("1000"));
    EXPECT_EQ(t->lblBranchName->text(), QStringLiteral("head"));
    EXPECT_TRUE(t->txtBranchID->AllowSearch());
    EXPECT_TRUE(t->txtBranchID->AllowAddnew());
    f->SSTab1->setCurrentIndex(0);
    // The amount changes while the voucher page is hidden, and the proposed debit must still move
    // from 1000 to 1500.
    retype(f->txtAmount, QStringLiteral("1500"));
    EXPECT_EQ(t->entry().lines.value(0).debit, dec("1500"));  // followed outside real time
    EXPECT_EQ(t->txtDescription_GL->text(), QStringLiteral("typed"));
    EXPECT_FALSE(t->chkFixValue->isChecked());
    EXPECT_EQ(t->chkFixValue->toolTip(), QStringLiteral("UnLock คำอธิบาย"));
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    const QString number = conn.Scalar(QStringLiteral("SELECT docno FROM tb_chq_depositdraw")).toString().trimmed();

    // In real time the page is typed: the branch by its look-up, a key in the description locks it.
    gbGlRealTime = true;
    f->close();
    f = open(BankKind::Deposit);
    t = f->ledgerTab;
    f->cmdFirst_Click();
    ASSERT_EQ(f->txtDocno->text(), number);
    EXPECT_FALSE(t->chkFixValue->isChecked());
    f->SSTab1->setCurrentIndex(1);
    ASSERT_TRUE(t->fraPost2gl->isEnabled());
    t->txtBranchID->setText(QString());
    type(t->txtBranchID, QStringLiteral("00001"));
    EXPECT_EQ(t->lblBranchName->text(), QStringLiteral("second"));
    // The keys are added to the followed text, giving "typed own", and typing in this field is
    // what ticks the lock.
    type(t->txtDescription_GL, QStringLiteral(" own"));
    EXPECT_TRUE(t->chkFixValue->isChecked());
    EXPECT_EQ(t->chkFixValue->toolTip(), QStringLiteral("Lock คำอธิบาย"));
    f->SSTab1->setCurrentIndex(0);
    // The document's description becomes "typed more" while the locked voucher keeps "typed own";
    // the two texts differ from here on.
    type(f->txtDescription, QStringLiteral(" more"));
    EXPECT_EQ(t->txtDescription_GL->text(), QStringLiteral("typed own"));
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    // Read afresh at each call, since the header is compared after two different saves. The
    // columns come back joined by a bar, as in "00001|typed own".
    const auto header = [&] {
        return rowsOf(QStringLiteral("SELECT branchid, description FROM tb_gl_trans2plm WHERE docno_ref = ?"),
                      {number});
    };
    EXPECT_EQ(header(), QStringList{QStringLiteral("00001|typed own")});

    // Shown again the lock is ticked; the description edited and saved, the page never opened.
    f->cmdFirst_Click();
    EXPECT_TRUE(t->chkFixValue->isChecked());
    type(f->txtDescription, QStringLiteral("!"));
    retype(f->txtAmount, QStringLiteral("1600"));
    ASSERT_TRUE(f->cmdSave_Click()) << shownList() << noErrors();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT description FROM tb_chq_depositdraw WHERE docno = ?"), {number}),
              QStringList{QStringLiteral("typed more!")});
    // Everything after the first bar is the description: the lock has to survive a save made
    // without opening the voucher page.
    EXPECT_EQ(header().value(0).section(QLatin1Char('|'), 1), QStringLiteral("typed own"));

    // Emptying the voucher description unlocks it, and it follows the document's again.
    f->cmdFirst_Click();
    f->SSTab1->setCurrentIndex(1);
    t->txtDescription_GL->setFocus();
    t->txtDescription_GL->selectAll();
    // The selected text is removed by a real key press, as a user would do it, and the emptied
    // field releases the lock.
    QTest::keyClick(t->txtDescription_GL, Qt::Key_Delete);
    EXPECT_FALSE(t->chkFixValue->isChecked());
    f->SSTab1->setCurrentIndex(0);
    type(f->txtDescription, QStringLiteral("?"));
    // The voucher takes the document's whole text, "typed more!" with the new "?", and nothing of
    // its former "typed own" returns.
    EXPECT_EQ(t->txtDescription_GL->text(), QStringLiteral("typed more!?"));
    // The real-time switch is a global, so it is turned off again for the tests that follow.
    gbGlRealTime = false;
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// Parameterised tests run only once they are instantiated; this gives every test above its run on
// each database engine.
INSTANTIATE_DB_TEST(BankDocumentFormTest);

}  // namespace
