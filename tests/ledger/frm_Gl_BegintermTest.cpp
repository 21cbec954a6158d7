// Opening balances on both engines, typed into the account amount grid: names follow the
// typed accounts, totals follow the amounts, a set that does not balance or names no
// detail account is refused with the row, duplicates are refused, a save replaces the table
// in one transaction, the account list fills every detail account, and the delete asks and
// empties the table.
#include "forms/AccountAmountGrid.h"
#include "ledger/frm_Gl_Beginterm.h"
#include "support/MasterFormFixture.h"
#include "widgets/Matrixpad.h"
#include "widgets/RecordToolbar.h"
#include "widgets/TallyField.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

using G = AccountAmountGrid;

// Fixture for the opening balance form. It sends real key events to the amount grid, so that cell
// editing, name look-up and totals run as they do for a user, and reads the stored table back as
// text. For sets longer than the grid reads at the open, it stores a generated set whose sums are
// known.
class BegintermTest : public MasterFormTest {
protected:
    BegintermTest() : MasterFormTest({QStringLiteral("A01_S1")}, true) {}

    void SetUp() override {
        MasterFormTest::SetUp();
        // The accounts below need a working connection, and a failed or skipped base SetUp does
        // not end this method by itself.
        if (HasFatalFailure() || IsSkipped()) return;
        // Account 1000 has flag 1 and is a control account; the other four are detail accounts,
        // the only kind that may carry an opening balance.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, flag) VALUES "
                           "('1000', 'Assets', 1), ('1110', 'Cash', 0), ('1120', 'Bank', 0), "
                           "('2110', 'Payables', 0), ('3100', 'Capital', 0)"));
    }

    frm_Gl_Beginterm* open() { return openForm<frm_Gl_Beginterm>(); }

    // The cell editor is a line edit inside the table's viewport and exists only while a cell is
    // edited. Hidden ones are passed over, and null means that no cell is being edited.
    QWidget* gridEditor(frm_Gl_Beginterm* f) {
        for (QLineEdit* e : f->grid->grd_Post2gl->table()->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }

    // Sends one key to the open editor, or to the table when there is none. The target is looked
    // up for each key, because the first key of a cell can open the editor that must receive the
    // rest.
    void gridKey(frm_Gl_Beginterm* f, int key, const QString& text = QString()) {
        QWidget* target = gridEditor(f);
        if (!target) target = f->grid->grd_Post2gl->table();
        target->setFocus();
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &e);
        // Lets queued work, such as opening or closing an editor, finish before the next key looks
        // for its target.
        QApplication::processEvents();
    }

    void typeCell(frm_Gl_Beginterm* f, int row, int col, const QString& text) {
        f->grid->grd_Post2gl->table()->setFocus();
        f->grid->grd_Post2gl->GotoCell(row, col);
        for (const QChar c : text) {
            const char16_t u = c.toUpper().unicode();
            // Qt's key codes for letters and digits equal their upper-case character codes, so a
            // and A both send key 65. Other characters, such as the point and the comma, send
            // their own code.
            const int key = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ? int(u) : int(c.unicode());
            gridKey(f, key, QString(c));
        }
        // Return ends the editing, which hands the typed text over to the grid.
        gridKey(f, Qt::Key_Return, QStringLiteral("\r"));
    }

    // An empty text skips its cell and does not clear it, so a caller can change one amount and
    // leave the account as it stands.
    void typeLine(frm_Gl_Beginterm* f, int row, const char* acc, const char* dr, const char* cr) {
        if (*acc) typeCell(f, row, G::colAccno, QString::fromLatin1(acc));
        if (*dr) typeCell(f, row, G::colDebit, QString::fromLatin1(dr));
        if (*cr) typeCell(f, row, G::colCredit, QString::fromLatin1(cr));
    }

    // The stored lines in row item order, amounts with two decimals, so that both engines give the
    // same text.
    QStringList balances() {
        QStringList rows;
        QSqlQuery q = conn.Query(QStringLiteral(
            "SELECT accno, depid, projectid, amountdr, amountcr, rowitem FROM tb_gl_beginterm ORDER BY rowitem"));
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                        .arg(textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(2)),
                             decimalFromDb(q.value(3)).toString(2), decimalFromDb(q.value(4)).toString(2))
                        .arg(q.value(5).toInt());
        return rows;
    }

    // kLongSet balances on accounts of their own, in an order of their own (not the codes'):
    // line i a debit of k.25 when odd, a credit of k.25 when even (k = (i + 1) / 2).
    void storeLongSet() {
        // A single transaction and two prepared statements carry all 3,000 inserts, which keeps
        // the setup short.
        conn.BeginTrans();
        QSqlQuery account =
            conn.Prepare(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, flag) VALUES (?, ?, 0)"));
        QSqlQuery balance = conn.Prepare(
            QStringLiteral("INSERT INTO tb_gl_beginterm (accno, depid, projectid, amountdr, amountcr, rowitem) "
                           "VALUES (?, '-', '-', ?, ?, ?)"));
        for (int i = 1; i <= kLongSet; ++i) {
            const QString accno = longSetAccount(i);
            const QVariant amount = QVariant::fromValue(*Decimal::parse(QStringLiteral("%1.25").arg((i + 1) / 2)));
            const QVariant zero = QVariant::fromValue(Decimal());
            conn.ExecutePrepared(account, {accno, QStringLiteral("Account ") + accno});
            conn.ExecutePrepared(balance, {accno, i % 2 ? amount : zero, i % 2 ? zero : amount, i});
        }
        conn.CommitTrans();
    }
    static QString longSetAccount(int line) { return QString::number(10000 + line * 7 % kLongSet); }

    // Many times the lines in sight.
    static constexpr int kLongSet = 1500;
    // Each side's sum: 1.25 + 2.25 + ... + (kLongSet / 2).25.
    const Decimal kLongSetSum = Decimal(kLongSet / 2 * (kLongSet / 2 + 1) / 2) +
                                *Decimal::parse(QStringLiteral("0.25")) * Decimal(kLongSet / 2);
};

// Types a balanced set with a gap and a line without amounts, saves it, and checks the stored rows
// and then the grid of a new form.
TEST_P(BegintermTest, ABalancedSetIsSavedWholeAndReadBack) {
    auto* f = open();
    EXPECT_EQ(f->lblHeading->text(), u8("ข้อมูลยอดบัญชียกมา"));
    // The grid counts its heading as a row, hence one more than the lines it offers. Data lines
    // start at row 1.
    EXPECT_EQ(f->grid->grd_Post2gl->Rows(), frm_Gl_Beginterm::kRows + 1);
    EXPECT_FALSE(f->cmdFind->isVisible());
    EXPECT_EQ(f->grid->txtSumDr->Value(), Decimal());

    // The amount may be typed with a thousands separator and one decimal; the cell then shows it
    // as 1,000.50.
    typeLine(f, 1, "1110", "1,000.5", "");
    EXPECT_EQ(f->grid->grd_Post2gl->TextMatrix(1, G::colAccname), QStringLiteral("Cash"));
    EXPECT_EQ(f->grid->grd_Post2gl->TextMatrix(1, G::colDebit), QStringLiteral("1,000.50"));
    typeLine(f, 3, "1120", "0.25", "");  // an empty row between is not stored
    typeLine(f, 4, "3100", "", "1000.75");
    typeLine(f, 5, "2110", "", "");  // an account without amounts is kept with 0
    // 1000.50 and 0.25 give 1000.75, equal to the single credit, so the set balances and the save
    // is accepted.
    EXPECT_EQ(f->grid->txtSumDr->Value().toString(2), QStringLiteral("1000.75"));
    EXPECT_EQ(f->grid->txtSumCr->Value().toString(2), QStringLiteral("1000.75"));
    EXPECT_TRUE(f->IsChanged());
    f->cmdSave->click();
    ASSERT_TRUE(shown.empty()) << shownList();
    EXPECT_FALSE(f->isVisible());  // a save closes the form
    // Row items are numbered anew without gaps: grid rows 1, 3, 4 and 5 are stored as 1 to 4.
    // Department and project, which were not entered, are stored as a dash.
    EXPECT_EQ(balances(),
              (QStringList{QStringLiteral("1110|-|-|1000.50|0.00|1"), QStringLiteral("1120|-|-|0.25|0.00|2"),
                           QStringLiteral("3100|-|-|0.00|1000.75|3"), QStringLiteral("2110|-|-|0.00|0.00|4")}));

    f = open();
    // The third stored line now stands on grid row 3, since the empty row of the first typing was
    // not kept.
    EXPECT_EQ(f->grid->grd_Post2gl->TextMatrix(3, G::colAccno), QStringLiteral("3100"));
    EXPECT_EQ(f->grid->grd_Post2gl->TextMatrix(3, G::colCredit), QStringLiteral("1,000.75"));
    // A stored 0 is shown as an empty cell.
    EXPECT_EQ(f->grid->grd_Post2gl->TextMatrix(4, G::colDebit), QString());
    EXPECT_EQ(f->grid->txtSumCr->Value().toString(2), QStringLiteral("1000.75"));
    // Filling the grid from the table does not count as a change by the user.
    EXPECT_FALSE(f->IsChanged());
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(BegintermTest, RowsThatCannotBeStoredAreRefusedNamingTheRow) {
    struct Case {
        const char* account;
        const char* dr;
        const char* cr;
        const char* message;
    };
    // Row 1 holds 1110 with a debit of 100 in each case. The first three sets do not balance
    // either, yet the message names the row, so the row checks come before the balance. The last
    // set does balance, 100 against 100, so only the repeated account can refuse it.
    const Case cases[] = {
        {"", "5", "", "ลำดับที่  2  ไม่มีรหัสผังบัญชี"},
        {"9999", "5", "", "รหัสผังบัญชี [9999]\nลำดับที่  2  ไม่พบในผังบัญชี"},
        {"1000", "5", "", "รหัสผังบัญชี [1000]\nลำดับที่  2  เป็นบัญชีคุม ใช้ได้เฉพาะบัญชีย่อย"},
        {"1120", "", "", "ยอดไม่สมดุล โปรดตรวจสอบอีกครั้ง..\nผลต่าง 100.00"},
        {"1110", "", "100", "รหัสผังบัญชี [1110]\nลำดับที่  2  ซ้ำ\nโปรดตรวจสอบรายการดังกล่าว.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        shown.clear();
        // A new form for each case keeps the lines of a refused set out of the next one.
        auto* f = open();
        typeLine(f, 1, "1110", "100", "");
        typeLine(f, 2, c.account, c.dr, c.cr);
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{u8(c.message)});
        EXPECT_TRUE(balances().isEmpty());
        // A refused save leaves the form open with the lines still in it, unlike a successful one.
        EXPECT_TRUE(f->isVisible());
    }
    // Text that is no amount (the cell editor takes none; pasted rows may bring it).
    shown.clear();
    auto* f = open();
    typeLine(f, 1, "1110", "100", "");
    // Writing to the cells directly goes round the editor. The amount set next has two letters O
    // in place of zeros.
    f->grid->grd_Post2gl->setTextMatrix(2, G::colAccno, QStringLiteral("3100"));
    f->grid->grd_Post2gl->setTextMatrix(2, G::colCredit, QStringLiteral("1OO"));
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("ลำดับที่  2  จำนวนเงินไม่ถูกต้อง")});
    // The grid's current row moves to the refused line.
    EXPECT_EQ(f->grid->grd_Post2gl->Row(), 2);
    EXPECT_TRUE(balances().isEmpty());
}

TEST_P(BegintermTest, TheAccountListFillsEveryDetailAccount) {
    auto* f = open();
    // This line is there to be replaced: its amount of 5 must be gone once the account list has
    // filled the grid.
    typeLine(f, 1, "1110", "5", "");
    f->cmdShowAcc->click();
    const Matrixpad* g = f->grid->grd_Post2gl;
    QStringList listed;
    // Reading one row more than there are detail accounts shows where the list ends. Account 1000
    // does not appear, being a control account.
    for (int r = 1; r <= 5; ++r) listed << g->TextMatrix(r, G::colAccno) + u'|' + g->TextMatrix(r, G::colDebit);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("1110|"), QStringLiteral("1120|"), QStringLiteral("2110|"),
                                   QStringLiteral("3100|"), QStringLiteral("|")}));
    EXPECT_EQ(f->grid->txtSumDr->Value(), Decimal());
    EXPECT_TRUE(f->IsChanged());
    f->cmdSave->click();
    ASSERT_TRUE(shown.empty()) << shownList();
    // All four accounts are stored although none has an amount; a set of zeros balances.
    EXPECT_EQ(balances().size(), 4);
}

TEST_P(BegintermTest, DeleteAsksAndEmptiesTheTable) {
    // The lines are stored before the form opens, so that it reads them and has something to
    // delete.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_beginterm (accno, depid, projectid, amountdr, amountcr, rowitem) "
                       "VALUES ('1110', '-', '-', 5, 0, 1), ('3100', '-', '-', 0, 5, 2)"));
    auto* f = open();
    EXPECT_EQ(f->grid->grd_Post2gl->TextMatrix(2, G::colAccname), QStringLiteral("Capital"));
    answers = {MsgAnswer::No};
    f->cmdDelete->click();
    // The answer No leaves both lines in the table.
    EXPECT_EQ(balances().size(), 2);
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    // The collected messages are not cleared between the two clicks, so the same question stands
    // twice.
    EXPECT_EQ(shownTexts(), (QStringList{u8("คุณต้องการลบรายการนี้แน่ใจหรือไม่?"), u8("คุณต้องการลบรายการนี้แน่ใจหรือไม่?")}));
    EXPECT_TRUE(balances().isEmpty());
    // The form stays open after a delete, with an empty grid, zero totals and nothing marked as
    // changed.
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->grid->grd_Post2gl->TextMatrix(1, G::colAccno).isEmpty());
    EXPECT_EQ(f->grid->txtSumDr->Value(), Decimal());
    EXPECT_FALSE(f->IsChanged());
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

TEST_P(BegintermTest, WithoutTheEditRightNothingIsWritten) {
    // The rights are set before the form is opened, because the state of its buttons is checked
    // right after the open.
    grant(QStringLiteral("A01_S1"), QStringLiteral("MI"));
    auto* f = open();
    // Save stays enabled without the edit right; the refusal comes when it is clicked. Delete is
    // disabled from the start.
    EXPECT_TRUE(f->cmdSave->isEnabled());
    EXPECT_FALSE(f->cmdDelete->isEnabled());
    typeLine(f, 1, "1110", "", "");
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("คุณไม่มีสิทธิ์ในการแก้ไขข้อมูล ..")});
    EXPECT_TRUE(balances().isEmpty());
}

// More lines than the grid shows: the totals count every line at once, and a save before
// the rest is read, or after a change typed meanwhile, stores every line.
TEST_P(BegintermTest, ALongSetIsTotalledAndSavedWholeBeforeItIsAllRead) {
    storeLongSet();
    // The table as first stored is the reference for both passes. The pass without typing comes
    // first and must leave the table equal to it.
    const QStringList stored = balances();
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "a change typed first" : "saved at once");
        shown.clear();
        auto* f = open();
        // The test means something only while lines are still unread, so a grid that is already
        // complete ends it here.
        ASSERT_FALSE(f->grid->isComplete());  // lines are still to read
        // Each side is 281,812.50: the whole numbers 1 to 750 add up to 281,625, and 750 quarters
        // add 187.50. The first lines alone would show less.
        EXPECT_EQ(f->grid->txtSumDr->Value(), kLongSetSum);
        EXPECT_EQ(f->grid->txtSumCr->Value(), kLongSetSum);
        QStringList expected = stored;
        if (typed) {
            typeLine(f, 1, "", "2.25", "");
            typeLine(f, 2, "", "", "2.25");
            const Decimal sum = kLongSetSum + Decimal(1);
            EXPECT_EQ(f->grid->txtSumDr->Value(), sum);
            EXPECT_EQ(f->grid->txtSumCr->Value(), sum);
            // Only the two typed lines differ from the stored set; the accounts and row items stay
            // as they were.
            expected[0] = longSetAccount(1) + QStringLiteral("|-|-|2.25|0.00|1");
            expected[1] = longSetAccount(2) + QStringLiteral("|-|-|0.00|2.25|2");
        }
        f->cmdSave->click();
        ASSERT_TRUE(shown.empty()) << shownList();
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(balances(), expected);
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// Lines another workstation saves between the open and the reading of the rest come whole:
// the first lines read at the open are read again with the rest, and none of them is saved
// as it was.
TEST_P(BegintermTest, ALongSetChangedAfterTheOpenIsReadAndSavedAsItIsNow) {
    storeLongSet();
    auto* f = open();
    ASSERT_FALSE(f->grid->isComplete());
    // One debit and one credit both change from 1.25 to 1.5, so the set stays balanced and the
    // save is not refused for that reason.
    conn.Execute(QStringLiteral("UPDATE tb_gl_beginterm SET amountdr = 1.5 WHERE rowitem = 1"));
    conn.Execute(QStringLiteral("UPDATE tb_gl_beginterm SET amountcr = 1.5 WHERE rowitem = 2"));
    // Read after the updates: this is the state the save must keep. Writing the lines held since
    // the open would bring 1.25 back.
    const QStringList now = balances();
    f->cmdSave->click();
    ASSERT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(balances(), now);
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

// The lines not read at the open come when their rows are scrolled into sight, and in idle
// time.
TEST_P(BegintermTest, ALongSetShowsItsLastLinesScrolledOrInIdleTime) {
    storeLongSet();
    for (const bool scrolled : {true, false}) {
        SCOPED_TRACE(scrolled ? "scrolled" : "idle time");
        auto* f = open();
        ASSERT_FALSE(f->grid->isComplete());
        const Matrixpad* g = f->grid->grd_Post2gl;
        // After the scroll no events are processed here, so the rest must be read by the scroll
        // itself. The idle branch stops after 100 rounds, so a grid that never completes fails the
        // check below and does not hang the test.
        if (scrolled)
            g->table()->scrollToBottom();
        else
            for (int i = 0; i < 100 && !f->grid->isComplete(); ++i) QApplication::processEvents();
        EXPECT_TRUE(f->grid->isComplete());
        EXPECT_EQ(g->TextMatrix(kLongSet, G::colAccno), longSetAccount(kLongSet));
        EXPECT_EQ(g->TextMatrix(kLongSet, G::colAccname), QStringLiteral("Account ") + longSetAccount(kLongSet));
        const QString last = QStringLiteral("%1.25").arg(kLongSet / 2);
        EXPECT_EQ(g->TextMatrix(kLongSet, G::colCredit), last);
        EXPECT_EQ(g->TextMatrix(kLongSet - 1, G::colDebit), last);
        // The row after the last line is empty, so no line was added twice when the rest was read.
        EXPECT_TRUE(g->TextMatrix(kLongSet + 1, G::colAccno).isEmpty());
        // The totals already counted the unread lines at the open, so reading them must not add
        // them again or mark the form as changed.
        EXPECT_EQ(f->grid->txtSumDr->Value(), kLongSetSum);
        EXPECT_FALSE(f->IsChanged());
    }
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
}

INSTANTIATE_DB_TEST(BegintermTest);
