// User posting templates: the header checks, the rows with their side and variable as
// typed on either keyboard layout, stored numbered without gaps, moved by a code change,
// copied, deleted, and the codes taken from their series.
#include "control/Inkfield.h"
#include "ledger/PatternFormFixture.h"
#include "ledger/frm_Gl_Pattern_USER.h"
#include "session/cUser.h"

#include <QLabel>
#include <QToolButton>

namespace {
using G = PatternRowGrid;
// Reads up to the terminating zero, so a test can spell the output of a Thai key by code point.
QString u(const char16_t* s) { return QString::fromUtf16(s); }
}  // namespace

// Each test works the form through its widgets and then reads the tables over the fixture's own
// connection, so an expectation on stored rows does not rest on what the form still shows. Forms
// come from open(), which a test calls again when it needs one with nothing typed.
class PatternUserTest : public PatternFormTest {
protected:
    PatternUserTest() : PatternFormTest(QStringLiteral("116_S1")) {}

    frm_Gl_Pattern_USER* open() { return openForm<frm_Gl_Pattern_USER>(); }

    // Writes the header and its rows straight to the tables, past the form's checks. Accounts 1100
    // and 2100 under T1 become T1|1100|x|DR|C1|1 and T1|2100|x|DR|C1|2. The name x is not the
    // chart's, so a save that looked the name up again would show in the rows.
    void addTemplate(const QString& id, const QStringList& accounts) {
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_template (tempid, tempname, branchid, bookid, description) "
                                    "VALUES (?, ?, 'B1', 'JV', '')"),
                     {id, id + QStringLiteral(" name")});
        // Row numbers start at 1 without gaps, as the form's own saves store them.
        int n = 1;
        for (const QString& a : accounts)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_template_sub (tempid, accno, accname, drcr, varid, rowitem) "
                                        "VALUES (?, ?, 'x', 'DR', 'C1', ?)"),
                         {id, a, n++});
    }

    // Ordered by template and row number, because the expected lists are compared position by
    // position. It reads every template, so rows left under an old code show up as extra entries.
    QStringList templateRows() {
        return rowsOf(QStringLiteral(
            "SELECT tempid, accno, accname, drcr, varid, rowitem FROM tb_gl_template_sub ORDER BY tempid, rowitem"));
    }
};

// Seven grid rows are in play and three are stored: 1, 3 and 5 have an account of the chart and
// become 1, 2 and 3. Row 6 has an unknown account and row 7 a side but no account, so neither
// reaches the table.
TEST_P(PatternUserTest, ThaiKeyboardSideAndVariableAreStoredAsCodes) {
    // Set before the save, which writes this employee into emprec of the header.
    gobjUser->setEmpID(QStringLiteral("E01"));
    auto* f = open();
    Matrixpad* g = f->rows->Matrixpad1;
    EXPECT_TRUE(f->IsAddNew());
    // Row 0 holds the headings, so lines are typed in rows 1 to 50.
    EXPECT_EQ(g->Rows(), 51);
    EXPECT_EQ(g->TextMatrix(0, G::colDrCr), QStringLiteral("DR/CR"));
    type(f->txtTempID, QStringLiteral(" T1 "));
    type(f->txtBranchID, QStringLiteral("B1"));
    type(f->txtBookID, QStringLiteral("JV"));
    type(f->txtDescription, u8("จ่าย"));

    typeCell(g, 1, G::colAccno, QStringLiteral("1100"));
    EXPECT_EQ(g->TextMatrix(1, G::colAccname), u8("เงินสด"));
    typeCell(g, 1, G::colDrCr, u(u"\u0E0F\u0E11"));  // "DR" with Shift on the Thai layout
    EXPECT_EQ(g->TextMatrix(1, G::colDrCr), QStringLiteral("DR"));
    typeCell(g, 1, G::colVarid, u(u"\u0E41\u0E38"));  // "c6" on the Thai layout
    EXPECT_EQ(g->TextMatrix(1, G::colVarid), QStringLiteral("C6"));
    EXPECT_EQ(g->TextMatrix(1, G::colVarname), u8("เจ้าหนี้/ลูกหนี้ การค้า"));

    typeCell(g, 3, G::colAccno, QStringLiteral("2100"));  // rows 2 and 4 stay empty
    // Lower case and surrounding blanks are accepted: cr and c3 are stored as CR and C3.
    typeCell(g, 3, G::colDrCr, QStringLiteral("cr"));
    typeCell(g, 3, G::colVarid, QStringLiteral(" c3 "));
    typeCell(g, 5, G::colAccno, QStringLiteral("4100"));
    typeCell(g, 5, G::colDrCr, QStringLiteral("Dr"));
    typeCell(g, 5, G::colVarid, QStringLiteral("c9"));
    // An entry that is not accepted empties its cell without a message. The mixed case Dr is not
    // taken, although cr was in row 3, and neither is c9. The row still counts, because its
    // account is good, and is stored with both fields empty.
    EXPECT_EQ(g->TextMatrix(5, G::colDrCr), QString());
    EXPECT_EQ(g->TextMatrix(5, G::colVarid), QString());
    typeCell(g, 6, G::colAccno, QStringLiteral("9999"));  // not in the chart: no name, not stored
    EXPECT_EQ(g->TextMatrix(6, G::colAccname), QString());
    typeCell(g, 7, G::colDrCr, QStringLiteral("xx"));  // no account when entered: not tested
    EXPECT_EQ(g->TextMatrix(7, G::colDrCr), QStringLiteral("xx"));
    EXPECT_TRUE(f->IsChanged());

    f->cmdSave->click();
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
    EXPECT_TRUE(shown.empty()) << shownList();
    // The blanks typed round T1 are gone. The template name was never typed, and its empty field
    // shows that a save does not ask for one.
    EXPECT_EQ(
        rowsOf(QStringLiteral("SELECT tempid, tempname, branchid, bookid, description, emprec FROM tb_gl_template")),
        QStringList{u8("T1||B1|JV|จ่าย|E01")});
    EXPECT_EQ(templateRows(),
              (QStringList{u8("T1|1100|เงินสด|DR|C6|1"), u8("T1|2100|เจ้าหนี้การค้า|CR|C3|2"), u8("T1|4100|รายได้|||3")}));
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_EQ(gridRows(g), QStringList{});

    // Read back: the stored side and variable, the variable's name from its table.
    f = open();
    // The new form loads from the tables, so the grid below shows what was stored and not what was
    // typed.
    f->cmdFirst->click();
    g = f->rows->Matrixpad1;
    EXPECT_EQ(f->txtTempID->text(), QStringLiteral("T1"));
    EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("lblBookName"))->text(), u8("รายวันทั่วไป"));
    EXPECT_EQ(gridRows(g), (QStringList{u8("1100|เงินสด|DR|C6|เจ้าหนี้/ลูกหนี้ การค้า"),
                                        u8("2100|เจ้าหนี้การค้า|CR|C3|ยอดหลังหักส่วนลด"), u8("4100|รายได้|||")}));
    // Filling the boxes and the grid from a stored template must not count as an edit.
    EXPECT_FALSE(f->IsChanged());
}

// The posting row typed in each case is a good one, so the header alone causes the refusal. Both
// tables are read afterwards, since a header without rows would also be a partial save.
TEST_P(PatternUserTest, SaveChecksComeInOrderAndWriteNothing) {
    struct Case {
        const char* code;
        const char* branch;
        const char* book;
        const char* message;
    };
    // Where two fields are wrong, only the first is named: with branch and book both blank, or
    // both ZZ, the message is about the branch.
    const Case cases[] = {
        {"", "B1", "JV", "ไม่มีการบันทึก รหัสรูปแบบ"},     {"T1", "", "", "ไม่มีการบันทึก รหัสสาขา"},
        {"T1", "B1", "", "ไม่มีการบันทึก รหัสสมุดรายวัน"},  {"T1", "ZZ", "ZZ", "ไม่พบ รหัสสาขา [ZZ]"},
        {"T1", "B1", "ZZ", "ไม่พบ รหัสสมุดรายวัน [ZZ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto* f = open();
        type(f->txtTempID, u8(c.code));
        type(f->txtBranchID, u8(c.branch));
        type(f->txtBookID, u8(c.book));
        typeCell(f->rows->Matrixpad1, 1, G::colAccno, QStringLiteral("1100"));
        // Drops whatever the typing itself brought up, so that only the message of the save is
        // compared.
        shown.clear();
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{u8(c.message)});
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT tempid FROM tb_gl_template")), QStringList{});
        EXPECT_EQ(templateRows(), QStringList{});
        // The refused entry is still on the form, so a No is ready for the question about saving
        // it.
        answers = {MsgAnswer::No};
    }
}

// One template goes through all the steps, each building on the one before: T1 becomes T2, T2 is
// copied to T3, and T2 is deleted.
TEST_P(PatternUserTest, CodeChangeMovesRowsCopyKeepsTheSourceDeleteTakesThem) {
    addTemplate(QStringLiteral("T1"), {QStringLiteral("1100"), QStringLiteral("2100")});
    auto* f = open();
    f->cmdFirst->click();
    retype(f->txtTempID, QStringLiteral("T2"));
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(templateRows(), (QStringList{QStringLiteral("T2|1100|x|DR|C1|1"), QStringLiteral("T2|2100|x|DR|C1|2")}));

    // A copy under a new code gets rows of its own; under the same code it is refused.
    f->cmdFirst->click();
    press(Qt::Key_F12);
    EXPECT_TRUE(f->lb_IsCopyMode);
    f->cmdSave->click();
    // The refusal leaves the copy on the form, so typing another code and saving again is enough
    // to store it.
    EXPECT_EQ(shownTexts(), QStringList{u8("รหัสรูปแบบ T2 ซ้ำกับรหัสรูปแบบที่มีอยู่แล้ว โปรดระบุใหม่..")});
    retype(f->txtTempID, QStringLiteral("T3"));
    f->cmdSave->click();
    EXPECT_EQ(templateRows(), (QStringList{QStringLiteral("T2|1100|x|DR|C1|1"), QStringLiteral("T2|2100|x|DR|C1|2"),
                                           QStringLiteral("T3|1100|x|DR|C1|1"), QStringLiteral("T3|2100|x|DR|C1|2")}));

    // T2 sorts before T3, so the first template is the source of the copy; deleting it must leave
    // the rows of T3 alone.
    f->cmdFirst->click();
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT tempid FROM tb_gl_template")), QStringList{QStringLiteral("T3")});
    EXPECT_EQ(templateRows(), (QStringList{QStringLiteral("T3|1100|x|DR|C1|1"), QStringLiteral("T3|2100|x|DR|C1|2")}));
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

TEST_P(PatternUserTest, SeriesNumbersTheCodes) {
    // The series has to be switched on before the form opens, because the code is already offered
    // and its box closed at that point.
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 1, lastdocno = 'TP01' WHERE id = 'GL006'"));
    auto* f = open();
    EXPECT_FALSE(f->txtTempID->isEnabled());
    // Kept as offered instead of being spelled out: the test needs the stored code to equal the
    // one shown, whatever its format.
    const QString offered = f->txtTempID->text();
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_EQ(f->focusWidget(), f->txttempname);
    type(f->txtBranchID, QStringLiteral("B1"));
    type(f->txtBookID, QStringLiteral("JV"));
    // No posting row is typed; a header alone can be saved.
    f->cmdSave->click();
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT tempid FROM tb_gl_template")), QStringList{offered});
    EXPECT_NE(f->txtTempID->text(), offered);  // the series moved on
}

TEST_P(PatternUserTest, GridFindAddAndChangeFlag) {
    auto* f = open();
    Matrixpad* g = f->rows->Matrixpad1;
    ASSERT_FALSE(f->IsChanged());
    // Row buttons are no edit; moving with the arrow keys is.
    g->GotoCell(1, G::colAccno);
    f->rows->cmdInsertRow->click();
    EXPECT_FALSE(f->IsChanged());
    gridKey(g, Qt::Key_Down);
    EXPECT_TRUE(f->IsChanged());

    // Variables are not added here: F8 in their column does nothing, the button refuses.
    g->GotoCell(1, G::colVarid);
    gridKey(g, Qt::Key_F8);
    EXPECT_TRUE(shown.empty()) << shownList();
    // Sent by the test in place of a click, so this reaches the refusal by the button's way and
    // not by F8.
    emit g->CellAddClick();
    EXPECT_EQ(shownTexts(), QStringList{u8("ไม่อนุญาติให้ทำการเพิ่มรหัสรายการ..")});

    // F7 finds a variable; the name follows.
    pickInSearch(0, QStringLiteral("C4"));
    gridKey(g, Qt::Key_F7);
    EXPECT_EQ(g->TextMatrix(1, G::colVarid), QStringLiteral("C4"));
    EXPECT_EQ(g->TextMatrix(1, G::colVarname), u8("ภาษีมูลค่าเพิ่ม"));
    EXPECT_EQ(searchTitles, QStringList{u8("ค้นหา รหัสรายการบันทึกบัญชี..")});

    // Nothing chosen: the account cell keeps what its editor held.
    g->table()->setFocus();
    g->GotoCell(2, G::colAccno);
    // The two keys leave 11 in the open editor, not yet committed, when F7 opens the search. A
    // search closed without a choice must not wipe it.
    gridKey(g, '1', QStringLiteral("1"));
    gridKey(g, '1', QStringLiteral("1"));
    pickInSearch(0, QString());
    gridKey(g, Qt::Key_F7);
    EXPECT_EQ(g->TextMatrix(2, G::colAccno), QStringLiteral("11"));
    answers = {MsgAnswer::No};
}

// The person-name variable goes in at the caret, or at the end when the caret is at the start.
TEST_P(PatternUserTest, NameVariableGoesInAtTheCaret) {
    auto* f = open();
    type(f->txtDescription, QStringLiteral("abcdef"));
    f->txtDescription->setCursorPosition(0);
    f->cmdVariable->click();
    EXPECT_EQ(f->txtDescription->text(), QStringLiteral("abcdef @PER_NAME "));
    f->txtDescription->setText(QStringLiteral("abcdef"));
    f->txtDescription->setCursorPosition(3);
    f->cmdVariable->click();
    // The variable brings a blank on each side: three characters, eleven inserted, then the
    // remaining three. The caret ends at 17, behind the whole text and not behind the insertion.
    EXPECT_EQ(f->txtDescription->text(), QStringLiteral("abc @PER_NAME def"));
    EXPECT_EQ(f->txtDescription->cursorPosition(), int(f->txtDescription->text().size()));
    answers = {MsgAnswer::No};
}

// Tests declared with TEST_P run only through an instantiation; a new one in this class is covered
// by this line.
INSTANTIATE_DB_TEST(PatternUserTest);
