// System voucher patterns: the catalogue shown as stored (sides, colours, names), only
// branch, book, description and the row accounts editable, the rows rewritten in order
// with the document-filled rows keeping no account, and the catalogue locked.
#include "control/Inkfield.h"
#include "ledger/PatternFormFixture.h"
#include "ledger/frm_Gl_Pattern_SYS.h"

#include <QLabel>
#include <QToolButton>

namespace {
using G = PatternRowGrid;
}  // namespace

// Checks the form for system voucher patterns against a small catalogue that SetUp() puts in place
// of whatever the tables held. Pattern $T1 has four rows that cover the sides and fill types, and
// $T2 has none, which decides whether the form locks the rows or takes new ones. The tests edit
// through the form and its row grid, then read the stored rows of $T1 through patternRows().
// Unlike an ordinary record form it opens on an existing pattern, so a test can edit straight
// after open().
class PatternSysTest : public PatternFormTest {
protected:
    PatternSysTest() : PatternFormTest(QStringLiteral("115_S1")) {}

    void SetUp() override {
        PatternFormTest::SetUp();
        // A fatal failure or a skip in the base set-up returns from that function alone, so
        // without this check the statements below would run on a connection that may not be there.
        if (HasFatalFailure() || IsSkipped()) return;
        // Both tables are emptied, rows before headings, so that $T1 is the first pattern and the
        // counts below are exact.
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_voucher_sub"));
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_pattern_voucher"));
        // $T2 gets a blank branch and book; they have to be filled in before it can be saved.
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_pattern_voucher (patternid, patternname, branchid, bookid, "
                                    "description) VALUES ('$T1', ?, 'B1', 'JV', 'desc'), ('$T2', 'two', '', '', '')"),
                     {u8("รับชำระ")});
        // One catalogue row as stored: its number, text, account, side and fill type, with the odd
        // cases kept in.
        struct Row {
            int item;
            const char* text;
            const char* acc;
            const char* side;
            const char* fill;
        };
        // Stored out of order and with gaps: the save renumbers them.
        const Row rows[] = {{2, "customer", "", "d", "S"},
                            {5, "fee", "1100", "D", "U"},
                            {7, "bank", "9999", "c", "U"},
                            {9, "other", "", "X", ""}};
        for (const Row& r : rows)
            conn.Execute(
                QStringLiteral("INSERT INTO tb_gl_pattern_voucher_sub (patternid, rowitem, row_desc, accno, "
                               "drcr, filltype) VALUES ('$T1', ?, ?, ?, ?, ?)"),
                {r.item, QLatin1String(r.text), QLatin1String(r.acc), QLatin1String(r.side), QLatin1String(r.fill)});
    }

    frm_Gl_Pattern_SYS* open() { return openForm<frm_Gl_Pattern_SYS>(); }

    QStringList patternRows() {
        return rowsOf(
            QStringLiteral("SELECT rowitem, row_desc, accno, drcr, filltype FROM tb_gl_pattern_voucher_sub "
                           "WHERE patternid = '$T1' ORDER BY rowitem"));
    }
};

TEST_P(PatternSysTest, ShowsTheFirstPatternAndLocksTheCatalogue) {
    auto* f = open();
    Matrixpad* g = f->rows->Matrixpad1;
    EXPECT_FALSE(f->IsAddNew());
    EXPECT_EQ(f->txtPatternID->text(), QStringLiteral("$T1"));
    EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("lblbranchname"))->text(), u8("สำนักงานใหญ่"));
    // The side is read in either case: "d" and "D" show as DR, "c" as an indented CR, and "X" is
    // no side and stays blank. A missing or unknown account such as 9999 shows "-" for its name.
    EXPECT_EQ(gridRows(g), (QStringList{QStringLiteral("DR|customer||-|S"), u8("DR|fee|1100|เงินสด|U"),
                                        QStringLiteral("   CR|bank|9999|-|U"), QStringLiteral("|other||-|")}));
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Col(), G::colSysAccno);
    // The table widget counts rows and columns from 0 and has no heading row among them, so grid
    // row 1 is item row 0 and the column is one less. Row 1 has fill type S and takes the colour;
    // row 2 has U and stays white.
    EXPECT_EQ(g->table()->item(0, G::colRowDesc - 1)->background().color(), PatternRowGrid::sourceRowColor());
    EXPECT_EQ(g->table()->item(1, G::colRowDesc - 1)->background().color(), QColor(Qt::white));
    // Adding, deleting and renaming are closed, and so are inserting and pasting rows, because $T1
    // already has rows. The object name tells which widget failed.
    for (QWidget* w : std::initializer_list<QWidget*>{f->cmdAddNew, f->cmdDelete, f->cmdRefresh, f->txtPatternID,
                                                      f->txtPatternName, f->rows->cmdInsertRow, f->rows->cmdPasteRow})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(f->cmdSave->isEnabled());
    EXPECT_FALSE(g->ColEditable(G::colRowDesc));
    EXPECT_TRUE(g->ColEditable(G::colSysAccno));

    // Ctrl+D deletes nothing; F12 and a save meet the duplicate id.
    press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT patternid FROM tb_gl_pattern_voucher ORDER BY patternid")).size(), 2);
    // The form opens with the cursor in the grid; the focus moves to a field of the form so that
    // F12 starts the copy.
    f->txtBranchID->setFocus();
    press(Qt::Key_F12);
    // isVisibleTo() asks whether the label would show with its form, whatever the state of the
    // window on screen.
    EXPECT_TRUE(f->lblCopyMode->isVisibleTo(f));
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("รหัสรูปแบบ $T1 ซ้ำกับรหัสรูปแบบที่มีอยู่แล้ว โปรดระบุใหม่..")});
    answers = {MsgAnswer::No};
}

TEST_P(PatternSysTest, SaveRewritesRowsInOrderAndStaysOnThePattern) {
    auto* f = open();
    Matrixpad* g = f->rows->Matrixpad1;
    typeCell(g, 1, G::colSysAccno, QStringLiteral("2100"));  // a document-filled row keeps no account
    EXPECT_EQ(g->TextMatrix(1, G::colSysAccno), QString());
    // The unknown 9999 is replaced by an account on file, and the name beside it follows.
    typeCell(g, 3, G::colSysAccno, QStringLiteral("4100"));
    EXPECT_EQ(g->TextMatrix(3, G::colSysAccname), u8("รายได้"));
    typeCell(g, 4, G::colSysAccno, QStringLiteral("1100"));
    // Typing into this row was blanked by the grid; writing the cell directly leaves 2100
    // standing. Row 1 is still stored without an account below, so the save does its own check of
    // the fill type.
    g->setTextMatrix(1, G::colSysAccno, QStringLiteral("2100"));  // written past the grid's update
    retype(static_cast<QLineEdit*>(f->txtDescription), QStringLiteral("x"));
    EXPECT_TRUE(f->IsChanged());
    f->cmdSave->click();
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
    EXPECT_EQ(shownTexts(), QStringList{u8("ทำการบันทึกข้อมูลเรียบร้อย..")});
    // Row numbers 2, 5, 7 and 9 become 1 to 4 in the same order. Sides are stored as capital
    // letters, and the "X" that is neither side is stored empty.
    EXPECT_EQ(patternRows(), (QStringList{QStringLiteral("1|customer||D|S"), QStringLiteral("2|fee|1100|D|U"),
                                          QStringLiteral("3|bank|4100|C|U"), QStringLiteral("4|other|1100||")}));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT description FROM tb_gl_pattern_voucher WHERE patternid = '$T1'")),
              QStringList{QStringLiteral("x")});
    // The save stays on $T1 with nothing pending, so the user can go on editing the same pattern.
    EXPECT_FALSE(f->IsAddNew());
    EXPECT_FALSE(f->IsChanged());
    EXPECT_EQ(f->txtPatternID->text(), QStringLiteral("$T1"));
    EXPECT_EQ(gridRows(g).value(2), u8("   CR|bank|4100|รายได้|U"));
}

TEST_P(PatternSysTest, SaveChecksAndRights) {
    // What is typed as branch and book, and the one message the save must answer with.
    struct Case {
        const char* branch;
        const char* book;
        const char* message;
    };
    const Case cases[] = {
        {"", "JV", "ไม่มีการบันทึก รหัสสาขา"},
        {"B1", "", "ไม่มีการบันทึก รหัสสมุดรายวัน"},
        {"B1XXX", "JV", "ไม่พบ รหัสสาขา [B1XXX]"},
        {"B1", "ZZ", "ไม่พบ รหัสสมุดรายวัน [ZZ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto* f = open();
        // The form opens with B1 and JV loaded; both are cleared first so that an empty string in
        // a case really means an empty field.
        f->txtBranchID->setText(QString());
        f->txtBookID->setText(QString());
        type(f->txtBranchID, u8(c.branch));
        type(f->txtBookID, u8(c.book));
        // Messages raised while the codes were typed are dropped, so that the save's own is the
        // only one compared.
        shown.clear();
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{u8(c.message)});
        // A refused save leaves the stored branch and book as they were.
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT branchid, bookid FROM tb_gl_pattern_voucher WHERE patternid = '$T1'")),
                  QStringList{QStringLiteral("B1|JV")});
        answers = {MsgAnswer::No};
    }

    // The insert right alone enables the save, which refuses the edit and forgets it.
    setRights(QStringLiteral("MI"));
    auto* f = open();
    EXPECT_TRUE(f->cmdSave->isEnabled());
    type(f->txtDescription, QStringLiteral("y"));
    shown.clear();
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("คุณไม่มีสิทธิ์ในการแก้ไขข้อมูล ..")});
    // The refusal also drops the pending edit, so no answer has to be prepared for closing this
    // form.
    EXPECT_FALSE(f->IsChanged());
}

// The first Escape leaves the grid and the second reaches the form. Nothing was edited, so it
// closes without a question.
TEST_P(PatternSysTest, EscapeInTheGridClosesOnTheSecondStroke) {
    auto* f = open();
    Matrixpad* g = f->rows->Matrixpad1;
    g->GotoCell(2, G::colSysAccno);
    gridKey(g, Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    gridKey(g, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
}

// F7 finds an account into the row; Yes to the question on exit saves and keeps the form.
TEST_P(PatternSysTest, FindIntoTheAccountCellAndSaveOnExit) {
    auto* f = open();
    Matrixpad* g = f->rows->Matrixpad1;
    g->table()->setFocus();
    g->GotoCell(2, G::colSysAccno);
    // The choice is set up before the key is sent, because the search runs and takes its answer
    // while F7 is being handled.
    pickInSearch(0, QStringLiteral("4100"));
    gridKey(g, Qt::Key_F7);
    EXPECT_EQ(g->TextMatrix(2, G::colSysAccno), QStringLiteral("4100"));
    EXPECT_EQ(g->TextMatrix(2, G::colSysAccname), u8("รายได้"));
    // The single title shows that one search was opened and that it was the one for the chart of
    // accounts.
    EXPECT_EQ(searchTitles, QStringList{u8("ค้นหา ผังบัญชี...")});
    EXPECT_TRUE(f->IsChanged());
    // The answer must be waiting before the exit asks. Yes saves and cancels the exit, so the form
    // is still open and unchanged afterwards.
    answers = {MsgAnswer::Yes};
    f->cmdExit_Click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->IsChanged());
    // The list counts from 0, so this is the second row; stored as number 5, it is now 2 because
    // the exit ran the full save.
    EXPECT_EQ(patternRows().value(1), QStringLiteral("2|fee|4100|D|U"));
}

// A pattern without rows takes new ones: insert is enabled, side and text are typed, and
// the save writes them in order; a pattern with rows stays locked.
TEST_P(PatternSysTest, APatternWithoutRowsTakesNewRows) {
    auto* f = open();
    EXPECT_FALSE(f->rows->cmdInsertRow->isEnabled());
    // The rest would write into the wrong pattern if the form were not on $T2, hence the fatal
    // check after the move.
    f->cmdNext->click();
    ASSERT_EQ(f->txtPatternID->text(), QStringLiteral("$T2"));
    Matrixpad* g = f->rows->Matrixpad1;
    EXPECT_TRUE(f->rows->cmdInsertRow->isEnabled());
    EXPECT_TRUE(f->rows->cmdDelRow->isEnabled());
    EXPECT_TRUE(g->ColEditable(G::colSysDrCr));
    EXPECT_TRUE(g->ColEditable(G::colRowDesc));
    // Sides may be typed in small letters: "dr" turns into DR and "cr" into the indented CR, and
    // the save reduces them to D and C.
    typeCell(g, 1, G::colSysDrCr, QStringLiteral("dr"));
    typeCell(g, 1, G::colRowDesc, QStringLiteral("cash"));
    typeCell(g, 1, G::colSysAccno, QStringLiteral("1100"));
    typeCell(g, 2, G::colSysDrCr, QStringLiteral("cr"));
    typeCell(g, 2, G::colRowDesc, QStringLiteral("income"));
    typeCell(g, 2, G::colSysAccno, QStringLiteral("4100"));
    EXPECT_EQ(g->TextMatrix(1, G::colSysDrCr), QStringLiteral("DR"));
    EXPECT_EQ(g->TextMatrix(2, G::colSysDrCr), QStringLiteral("   CR"));
    // $T2 was stored without branch and book, and the save refuses either one empty.
    type(f->txtBranchID, QStringLiteral("B1"));
    type(f->txtBookID, QStringLiteral("JV"));
    f->cmdSave->click();
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
    EXPECT_EQ(shownTexts(), QStringList{u8("ทำการบันทึกข้อมูลเรียบร้อย..")});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT rowitem, row_desc, accno, drcr FROM tb_gl_pattern_voucher_sub "
                                    "WHERE patternid = '$T2' ORDER BY rowitem")),
              (QStringList{QStringLiteral("1|cash|1100|D"), QStringLiteral("2|income|4100|C")}));
    // The lock follows the pattern on display: back on $T1, which has rows, inserting and the row
    // text are closed again.
    f->cmdPrev->click();
    ASSERT_EQ(f->txtPatternID->text(), QStringLiteral("$T1"));
    EXPECT_FALSE(f->rows->cmdInsertRow->isEnabled());
    EXPECT_FALSE(g->ColEditable(G::colRowDesc));
}

// A TEST_P body runs only for the parameters its suite is instantiated with, so without this line
// none of the tests above would run.
INSTANTIATE_DB_TEST(PatternSysTest);
