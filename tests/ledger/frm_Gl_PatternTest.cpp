// Journal patterns: orphan lines removed at opening, fixed or percentage lines that must
// balance, lines without an account name counted but not stored, the balance button and key,
// the lines following an id change, a copy, and the delete.
#include "control/Inkfield.h"
#include "forms/AccountAmountGrid.h"
#include "ledger/PatternFormFixture.h"
#include "ledger/frm_Gl_Pattern.h"
#include "widgets/TallyField.h"

#include <QCheckBox>
#include <QSqlQuery>
#include <QToolButton>

namespace {
using P = frm_Gl_Pattern;
using G = AccountAmountGrid;
}  // namespace

// Checks the journal pattern form against tb_gl_pattern and its lines in tb_gl_pattern_sub.
// addPattern() writes patterns straight into both tables, the tests edit them through the form and
// its grid, and lines() reads the stored lines back for comparison. The tests rely on accounts
// 1100, 2100 and 4100 being on file before they start. A form left with unsaved edits needs a No
// in answers, so that the typed lines are dropped when it closes.
class JournalPatternTest : public PatternFormTest {
protected:
    JournalPatternTest() : PatternFormTest(QStringLiteral("A02_S1")) {}

    frm_Gl_Pattern* open() { return openForm<frm_Gl_Pattern>(); }

    // Each entry reads "account|debit|credit" and gets its row number from its place in the list.
    // The insert bypasses the form's checks, so a pattern that does not balance can be set up too.
    void addPattern(const QString& id, const QStringList& lines) {
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_pattern (patternid, patternname, allowcate, bookid, description) "
                           "VALUES (?, 'n', NULL, 'JV', 'd')"),
            {id});
        int n = 1;
        for (const QString& l : lines)
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_pattern_sub (patternid, accno, depid, projectid, amountdr, "
                                        "amountcr, rowitem) VALUES (?, ?, '-', '-', ?, ?, ?)"),
                         {id, l.section(QLatin1Char('|'), 0, 0), l.section(QLatin1Char('|'), 1, 1),
                          l.section(QLatin1Char('|'), 2, 2), n++});
    }

    // "id|accno|dep|project|dr|cr|row" of every stored line, amounts with two places.
    QStringList lines() {
        // Two places hide finer digits: 33.3333 reads as 33.33 here, so a check on four-place
        // amounts has to query the columns itself.
        QStringList rows;
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT patternid, accno, depid, projectid, amountdr, amountcr, rowitem "
                                      "FROM tb_gl_pattern_sub ORDER BY patternid, rowitem"));
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                             decimalFromDb(q.value(4)).toString(2), decimalFromDb(q.value(5)).toString(2),
                             q.value(6).toString());
        return rows;
    }
};

TEST_P(JournalPatternTest, PercentageLinesMustBalanceAndOnlyNamedAccountsAreStored) {
    // OLD has a heading and keeps its line although it does not balance. The GONE line below has
    // no heading, which is what makes it an orphan.
    addPattern(QStringLiteral("OLD"), {QStringLiteral("1100|1|0")});
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_pattern_sub (patternid, accno, rowitem) VALUES ('GONE', '1100', 1)"));
    auto* f = open();
    EXPECT_EQ(lines(), QStringList{QStringLiteral("OLD|1100|-|-|1.00|0.00|1")});  // the orphan went
    Matrixpad* g = f->grid->grd_Post2gl;
    // Row 0 is the heading, so the grid has one row more than it has lines and the first line is
    // row 1.
    EXPECT_EQ(g->Rows(), P::kLines + 1);
    // The blanks around the id are dropped by the save; the query below finds it as 'P1'.
    type(f->txtPatternID, QStringLiteral(" P1 "));
    type(f->txtBookID, QStringLiteral("JV"));
    f->chkAllowcate->click();
    typeCell(g, 1, G::colAccno, QStringLiteral("1100"));
    typeCell(g, 1, G::colDebit, QStringLiteral("60"));
    typeCell(g, 2, G::colAccno, QStringLiteral("2100"));
    typeCell(g, 2, G::colDebit, QStringLiteral("30"));
    typeCell(g, 3, G::colAccno, QStringLiteral("4100"));
    typeCell(g, 3, G::colCredit, QStringLiteral("100"));
    typeCell(g, 5, G::colAccno, QStringLiteral("9999"));  // no such account: counted, not stored
    typeCell(g, 5, G::colDebit, QStringLiteral("5"));
    // Debits are 60 + 30 + 5 = 95 against a credit of 100, so the save is refused and the one
    // stored line is still OLD's.
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("ยอดไม่สมดุล โปรดตรวจสอบอีกครั้ง..")});
    EXPECT_EQ(lines().size(), 1);

    // With 35 the debits reach 60 + 35 + 5 = 100. The 5 of the unknown account 9999 is needed for
    // that.
    typeCell(g, 2, G::colDebit, QStringLiteral("35"));
    EXPECT_EQ(f->grid->txtSumDr->Value(), f->grid->txtSumCr->Value());
    shown.clear();
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT patternid, allowcate, bookid FROM tb_gl_pattern WHERE patternid = 'P1'")),
              QStringList{QStringLiteral("P1|1|JV")});
    // The line for 9999 helped the totals agree but is missing here, and the named lines take rows
    // 1 to 3.
    EXPECT_EQ(lines(),
              (QStringList{QStringLiteral("OLD|1100|-|-|1.00|0.00|1"), QStringLiteral("P1|1100|-|-|60.00|0.00|1"),
                           QStringLiteral("P1|2100|-|-|35.00|0.00|2"), QStringLiteral("P1|4100|-|-|0.00|100.00|3")}));
    // The save of a new pattern leaves the form ready for another one, so P1 has to be fetched
    // again to see what was stored.
    EXPECT_TRUE(f->IsAddNew());

    // Read back in line order with the totals.
    f->cmdLast->click();
    EXPECT_EQ(f->txtPatternID->text(), QStringLiteral("P1"));
    EXPECT_TRUE(f->chkAllowcate->isChecked());
    // gridRows() counts from 0 while the grid's own rows count from 1; the lines after the third
    // are blank and left out.
    EXPECT_EQ(gridRows(g).mid(0, 3),
              (QStringList{u8("1100|เงินสด|60.00||"), u8("2100|เจ้าหนี้การค้า|35.00||"), u8("4100|รายได้||100.00|")}));
    EXPECT_EQ(f->grid->txtSumCr->Value(), Decimal::parse(u"100").value());
    // Filling the grid and its totals from the database must not count as an edit.
    EXPECT_FALSE(f->IsChanged());
}

TEST_P(JournalPatternTest, BalanceButtonAndKeyFillTheFirstFreeLine) {
    struct Case {
        const char* debit;
        const char* credit;
        bool byKey;  // F9 while the credit is still being typed, else the button
        int row;     // the line that takes the difference
        int col;
        const char* text;  // what it then reads
        bool balances;     // the totals agree afterwards
    };
    const Case cases[] = {
        {"1,000.00", "600", false, 3, G::colCredit, "400.00", true},
        {"600", "1000", false, 3, G::colDebit, "400.00", true},
        {"250", "100.5", true, 3, G::colCredit, "149.50", true},
        {"0.004", "", false, 2, G::colCredit, "", false}  // below a cent: nothing to show,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.debit);
        auto* f = open();
        Matrixpad* g = f->grid->grd_Post2gl;
        typeCell(g, 1, G::colAccno, QStringLiteral("1100"));
        typeCell(g, 1, G::colDebit, u8(c.debit));
        if (c.byKey) {
            g->table()->setFocus();
            // The credit is typed key by key and the cell is not left, so F9 arrives while 100.5
            // is still in the editor. The balance has to take it in first to arrive at 149.50.
            g->GotoCell(2, G::colCredit);
            // For digits the Qt key code equals the character code, so the character serves as
            // both key and text.
            for (const QChar ch : u8(c.credit)) gridKey(g, ch == u'.' ? int(Qt::Key_Period) : int(ch.unicode()), ch);
            gridKey(g, Qt::Key_F9);
        } else {
            if (*c.credit) typeCell(g, 2, G::colCredit, u8(c.credit));
            f->grid->cmdBalance->click();
        }
        EXPECT_EQ(g->TextMatrix(c.row, c.col), u8(c.text));
        // The totals are compared exactly: 0.004 against zero still differs although no cent can
        // be filled in.
        EXPECT_EQ(f->grid->txtSumDr->Value() == f->grid->txtSumCr->Value(), c.balances);
        EXPECT_TRUE(f->IsChanged());
        // The form still holds unsaved lines; No lets it go without storing them before the next
        // case opens.
        answers = {MsgAnswer::No};
    }
    // Every line carries an amount: nothing changes.
    auto* f = open();
    Matrixpad* g = f->grid->grd_Post2gl;
    // A debit of 1 on each of the 15 lines leaves a difference of 15 and no line free to take it,
    // so the credit total stays zero.
    for (int r = 1; r < g->Rows(); ++r) typeCell(g, r, G::colDebit, QStringLiteral("1"));
    f->grid->cmdBalance->click();
    EXPECT_EQ(f->grid->txtSumDr->Value(), Decimal::parse(u"15").value());
    EXPECT_TRUE(f->grid->txtSumCr->Value().isZero());
    answers = {MsgAnswer::No};
}

TEST_P(JournalPatternTest, IdChangeCopyAndDelete) {
    addPattern(QStringLiteral("P1"), {QStringLiteral("1100|10|0"), QStringLiteral("2100|0|10")});
    auto* f = open();
    f->cmdFirst->click();
    // The record is already stored, so this save renames it: both lines move to P2 and none stays
    // behind under P1.
    retype(f->txtPatternID, QStringLiteral("P2"));
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(lines(),
              (QStringList{QStringLiteral("P2|1100|-|-|10.00|0.00|1"), QStringLiteral("P2|2100|-|-|0.00|10.00|2")}));

    f->cmdFirst->click();
    // F12 turns the loaded pattern into a copy that still carries the id P2, so saving it at once
    // collides with its own source.
    press(Qt::Key_F12);
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("รหัสรูปแบบ P2 ซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..")});
    f->cmdDelete->click();  // nothing in copy mode
    retype(f->txtPatternID, QStringLiteral("P3"));
    f->cmdSave->click();
    // Two lines of P2 and two of its copy P3; the delete pressed in copy mode took none.
    EXPECT_EQ(lines().size(), 4);

    // P2 comes before P3 in id order, so this loads the source; deleting it has to leave the
    // copy's lines alone.
    f->cmdFirst->click();
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT patternid FROM tb_gl_pattern")), QStringList{QStringLiteral("P3")});
    EXPECT_EQ(lines(),
              (QStringList{QStringLiteral("P3|1100|-|-|10.00|0.00|1"), QStringLiteral("P3|2100|-|-|0.00|10.00|2")}));
    EXPECT_TRUE(errorTexts.isEmpty()) << noErrors();
}

// In the grid the form's keys wait for an Escape there: then Ctrl+S saves, and two more
// Escapes close the window.
TEST_P(JournalPatternTest, EscapeInTheGridHandsTheNextKeyToTheForm) {
    addPattern(QStringLiteral("P1"), {QStringLiteral("1100|10|0"), QStringLiteral("2100|0|10")});
    auto* f = open();
    f->cmdFirst->click();
    Matrixpad* g = f->grid->grd_Post2gl;
    typeCell(g, 1, G::colDebit, QStringLiteral("20"));
    typeCell(g, 2, G::colCredit, QStringLiteral("20"));
    // The grid already shows 20 on both sides while the table still holds 10, so any save that
    // slips through would change this list.
    const QStringList before = lines();
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(lines(), before);
    // The first Escape neither closes nor saves; it just lets the following Ctrl+S reach the form.
    press(Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(lines(), before);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(lines(),
              (QStringList{QStringLiteral("P1|1100|-|-|20.00|0.00|1"), QStringLiteral("P1|2100|-|-|0.00|20.00|2")}));
    // Back in the grid the waiting starts again: one Escape to leave it, a second to close. The
    // save before it left nothing to ask about.
    g->table()->setFocus();
    press(Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    press(Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
}

// A line whose account left the chart shows no name and is not stored again; amounts with
// four places (percentages) come back unrounded; leaving the description goes on into the
// first line.
TEST_P(JournalPatternTest, LinesOfAccountsNoLongerOnFileDrop) {
    // The 8888 line carries no amount, so the pattern balances at 33.3333 on each side with or
    // without it.
    addPattern(QStringLiteral("P1"),
               {QStringLiteral("1100|33.3333|0"), QStringLiteral("8888|0|0"), QStringLiteral("2100|0|33.3333")});
    auto* f = open();
    f->cmdFirst->click();
    EXPECT_EQ(gridRows(f->grid->grd_Post2gl).value(0), u8("1100|เงินสด|33.3333||"));
    // The code stays visible with an empty name, and zero amounts are shown as blanks.
    EXPECT_EQ(gridRows(f->grid->grd_Post2gl).value(1), QStringLiteral("8888||||"));
    f->txtDescription->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(f->grid->grd_Post2gl->Row(), 1);
    EXPECT_EQ(f->grid->grd_Post2gl->Col(), int(G::colAccno));
    // Only the heading is edited, yet the save writes the lines anew: 8888 goes and 2100 moves up
    // from row 3 to row 2.
    type(f->txtPatternName, QStringLiteral("x"));
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(lines(),
              (QStringList{QStringLiteral("P1|1100|-|-|33.33|0.00|1"), QStringLiteral("P1|2100|-|-|0.00|33.33|2")}));
    // One side of each line is zero, so the sum is the line's amount whichever side it is on, here
    // compared with all four places.
    QSqlQuery q = conn.Query(QStringLiteral("SELECT amountdr + amountcr FROM tb_gl_pattern_sub ORDER BY rowitem"));
    while (q.next()) EXPECT_EQ(decimalFromDb(q.value(0)), Decimal::parse(u"33.3333").value());
}

INSTANTIATE_DB_TEST(JournalPatternTest);
