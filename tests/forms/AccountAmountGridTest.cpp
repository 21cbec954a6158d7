// The account amount grid as the voucher forms use it: lines shown and read back exactly,
// with departments, projects and descriptions, the totals kept by the row commands, and a
// read-only grid for archives, and the balance command.
#include "forms/AccountAmountGrid.h"
#include "support/TestDb.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The parse result is used unchecked, so the text must be a valid number.
Decimal d(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// The project is always "-" and the row is left unset, because the grid gives the row number when
// the lines are read back.
AccountLine line(const char* acc, const char* dr, const char* cr, const char* dep = "-", const char* desc = "") {
    AccountLine l;
    l.accno = QString::fromLatin1(acc);
    l.debit = d(dr);
    l.credit = d(cr);
    l.depid = QString::fromLatin1(dep);
    l.projectid = QStringLiteral("-");
    l.description = QString::fromLatin1(desc);
    return l;
}

// Writes a line as one string, so that a failed comparison shows all its fields. Amounts get four
// decimals, so 5 becomes "5.0000" and a lost fraction shows. The row must stay the last field: the
// long-list test cuts it off at the last bar and raises it.
QString text(const AccountLine& l) {
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(l.accno, l.debit.toString(4), l.credit.toString(4), l.depid, l.projectid, l.description)
        .arg(l.row);
}

}  // namespace

TEST(AccountAmountGrid, LinesComeBackAsTheyWereShown) {
    ensureApplication();
    AccountAmountGrid::Options o;
    o.rows = 5;
    o.showDescription = true;
    o.editDimensions = true;
    AccountAmountGrid g(o);
    // Five rows were asked for, so a sixth line does not fit.
    EXPECT_FALSE(g.fits(6));
    g.setLines({line("1110", "1234.5", "0", "D1", "cash in"), line("4100", "0", "1234.5678", "D2", "sale")});
    EXPECT_EQ(g.grd_Post2gl->TextMatrix(1, AccountAmountGrid::colDebit), QStringLiteral("1,234.50"));
    EXPECT_EQ(g.grd_Post2gl->TextMatrix(1, AccountAmountGrid::colCredit), QString());  // zero shows empty
    // Two decimals are the least shown, not the most: 1234.5 is padded to 1,234.50, while
    // 1234.5678 keeps all four. The cell text must keep them, or the line would not come back
    // exactly.
    EXPECT_EQ(g.grd_Post2gl->TextMatrix(2, AccountAmountGrid::colCredit), QStringLiteral("1,234.5678"));
    EXPECT_EQ(g.totalDebit(), d("1234.5"));
    EXPECT_EQ(g.totalCredit(), d("1234.5678"));
    QStringList back;
    for (const AccountLine& l : g.lines()) back << text(l);
    EXPECT_EQ(back, (QStringList{QStringLiteral("1110|1234.5000|0.0000|D1|-|cash in|1"),
                                 QStringLiteral("4100|0.0000|1234.5678|D2|-|sale|2")}));
    // Rows count from 1, so 0 can mean that no amount is invalid.
    EXPECT_EQ(g.invalidAmountRow(), 0);
    // Row 4 lies past the two lines, so the check has to look at more than the rows that were
    // filled by setLines.
    g.grd_Post2gl->setTextMatrix(4, AccountAmountGrid::colDebit, QStringLiteral("abc"));
    EXPECT_EQ(g.invalidAmountRow(), 4);
}

TEST(AccountAmountGrid, RowCommandsKeepTheTotals) {
    ensureApplication();
    AccountAmountGrid g(AccountAmountGrid::Options{});
    int changes = 0;
    QObject::connect(&g, &AccountAmountGrid::changed, [&] { ++changes; });
    g.setLines({line("1", "10", "0"), line("2", "0", "4"), line("3", "5", "0")});
    EXPECT_EQ(changes, 0);  // filling is no edit

    // One press of a button with the current row it acts on, and both totals expected after it.
    struct Step {
        QPushButton* button;
        int row;
        const char* dr;
        const char* cr;
    };
    // The steps build on each other, so their order matters. The debits start as 10 and 5, with a
    // credit of 4 between them. Insert gives empty, 10, 4, 5; paste fills the first row for 10,
    // 10, 4, 5, so debits are 25. Cutting row 3 takes the credit, emptying row 1 leaves 15, and
    // deleting row 2 leaves 5.
    const Step steps[] = {
        {g.cmdCopyRow, 1, "15", "4"},    // copying changes nothing
        {g.cmdInsertRow, 1, "15", "4"},  // an empty row before row 1
        {g.cmdPasteRow, 1, "25", "4"},   // row 1 takes the copy
        {g.cmdCutRow, 3, "25", "0"},     // the credit line goes
        {g.cmdDeletText, 1, "15", "0"},  // row 1 emptied
        {g.cmdDelRow, 2, "5", "0"},      // the first debit line goes
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button->objectName().toStdString());
        // The commands work on the row of the current cell, so it is set before each click.
        g.grd_Post2gl->GotoCell(s.row, AccountAmountGrid::colAccno);
        const int before = changes;
        s.button->click();
        // The signal may come more than once for a command, so only a rise is checked. Inserting
        // an empty row must also signal, although the totals stay the same; copying must not.
        EXPECT_EQ(changes > before, s.button != g.cmdCopyRow);
        EXPECT_EQ(g.totalDebit(), d(s.dr));
        EXPECT_EQ(g.totalCredit(), d(s.cr));
    }
    g.clear();
    EXPECT_TRUE(g.lines().isEmpty());
    EXPECT_EQ(g.totalDebit(), Decimal());
}

TEST(AccountAmountGrid, AnArchiveGridOnlyShows) {
    ensureApplication();
    AccountAmountGrid::Options o;
    o.readOnly = true;
    AccountAmountGrid g(o);
    g.setLines({line("1", "10", "0")});
    for (int c = AccountAmountGrid::colAccno; c <= AccountAmountGrid::colDescription; ++c)
        EXPECT_FALSE(g.grd_Post2gl->ColEditable(c));
    // The grid is not shown in this test, so isVisible would be false for any button. isVisibleTo
    // tells whether the button would appear if the grid were shown.
    EXPECT_FALSE(g.cmdDelRow->isVisibleTo(&g));
}

// The difference lands, rounded to cents, on the first row without amounts, on the side
// that is short; nothing moves when the totals agree or no row is free.
TEST(AccountAmountGrid, BalanceCommandFillsTheFirstFreeRow) {
    ensureApplication();
    // Without the option the button does not exist at all, so code that uses cmdBalance must set
    // balanceCommand first or check for null.
    EXPECT_EQ(AccountAmountGrid(AccountAmountGrid::Options{}).cmdBalance, nullptr);
    struct Case {
        QVector<AccountLine> lines;
        int row;  // the row that takes the difference, 0 for none
        int col;
        const char* text;
    };
    // In the first case debits are 10.25 and credits 4, so 6.25 goes to the credit side of row 3.
    // In the second, credits lead by 7 to 2, so 5.00 goes to the debit side of row 2. In the last,
    // 0.004 rounds to nothing, and the free rows stay empty.
    const Case cases[] = {
        {{line("1", "10.25", "0"), line("2", "0", "4"), line("3", "0", "0")}, 3, AccountAmountGrid::colCredit, "6.25"},
        {{line("1", "0", "7"), line("2", "0", "0"), line("3", "2", "0")}, 2, AccountAmountGrid::colDebit, "5.00"},
        {{line("1", "5", "0"), line("2", "0", "5")}, 0, 0, ""},                       // already balanced
        {{line("1", "5", "0"), line("2", "0", "1"), line("3", "1", "0")}, 0, 0, ""},  // no free row
        {{line("1", "0.004", "0")}, 0, 0, ""},                                        // below a cent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        AccountAmountGrid::Options o;
        // Exactly three rows, so that the case with three filled lines really has no free row
        // left.
        o.rows = 3;
        o.balanceCommand = true;
        AccountAmountGrid g(o);
        g.setLines(c.lines);
        // Taken from the grid and not from the case, so both sides of the later comparison carry
        // row numbers.
        const QVector<AccountLine> before = g.lines();
        int changes = 0;
        QObject::connect(&g, &AccountAmountGrid::changed, [&] { ++changes; });
        g.cmdBalance->click();
        // Filling the row is one edit and must signal once; a click that moves nothing must not
        // signal.
        EXPECT_EQ(changes, c.row ? 1 : 0);
        if (c.row) {
            EXPECT_EQ(g.grd_Post2gl->TextMatrix(c.row, c.col), QString::fromLatin1(c.text));
            EXPECT_EQ(g.totalDebit(), g.totalCredit());
        } else {
            EXPECT_EQ(g.lines().size(), before.size());
            for (int i = 0; i < before.size(); ++i) EXPECT_EQ(text(g.lines()[i]), text(before[i]));
        }
    }
}

TEST(AccountAmountGrid, MoreLinesThanRowsAreAllKept) {
    ensureApplication();
    AccountAmountGrid::Options options;
    options.rows = 3;
    AccountAmountGrid g(options);
    QVector<AccountLine> lines;
    // The number's bytes live until the end of the statement, which is long enough because line()
    // copies the text.
    for (int i = 1; i <= 7; ++i) lines << line(QByteArray::number(i).constData(), "1", "0");
    g.setLines(lines);
    ASSERT_EQ(g.lines().size(), 7);
    EXPECT_EQ(g.lines().last().accno, QStringLiteral("7"));
    EXPECT_EQ(g.totalDebit(), Decimal(7));
}

// Lines shown again and again, with cells typed and rows added or taken away between the
// shows: each show leaves exactly its own lines, numbers and totals in the grid.
TEST(AccountAmountGrid, EachShowLeavesOnlyItsOwnLines) {
    ensureApplication();
    AccountAmountGrid::Options options;
    options.rows = 3;
    options.showDescription = true;
    AccountAmountGrid g(options);
    Matrixpad& m = *g.grd_Post2gl;
    // The first list fits the three rows with one to spare. The second has six lines, so going
    // from one to the other and back makes the grid grow and then hold fewer lines.
    const QVector<AccountLine> a{line("1100", "5", "0", "D1", "one"), line("2100", "0", "5")};
    QVector<AccountLine> b{line("1100", "7.25", "0"), line("2100", "0", "7.25", "-", "two")};
    for (int i = 0; i < 4; ++i) b << line("3100", "1", "1");
    const auto shown = [&] {
        QStringList out;
        for (const AccountLine& l : g.lines()) out << text(l);
        return out;
    };
    // Column 0 holds the row number. Row 0 is the heading, so the check starts at 1 and includes
    // rows without a line.
    const auto numbered = [&] {
        for (int r = 1; r < m.Rows(); ++r)
            if (m.TextMatrix(r, 0) != QString::number(r)) return false;
        return true;
    };
    const struct {
        const char* name;
        std::function<void()> between;
    } cases[] = {
        {"nothing between", [] {}},
        {"a cell typed", [&] { m.setTextMatrix(1, AccountAmountGrid::colDebit, QStringLiteral("99")); }},
        {"a name typed", [&] { m.setTextMatrix(2, AccountAmountGrid::colAccno, QStringLiteral("9999")); }},
        {"a row inserted",
         [&] {
             m.GotoCell(1, AccountAmountGrid::colAccno);
             // The row is inserted on the widget itself, not through the grid's own command
             // button.
             m.InsertRow();
         }},
        {"the grid emptied", [&] { m.Clear(); }},
        {"rows added", [&] { g.setRowCount(9); }},
        {"rows taken away", [&] { g.setRowCount(2); }},
    };
    // All cases use the same grid, so whatever one case leaves behind, such as a changed row
    // count, is what the next one starts from.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QVector<AccountLine>* const shows[] = {&a, &b, &a};
        for (const QVector<AccountLine>* lines : shows) {
            // The first show and the change after it only disturb the grid; the checks look at the
            // second show of the same list.
            g.setLines(*lines);
            c.between();
            g.setLines(*lines);
            QStringList want;
            for (int i = 0; i < lines->size(); ++i) {
                // A copy is numbered, since the grid counts rows from 1 and the source lines have
                // no row of their own.
                AccountLine l = (*lines)[i];
                l.row = i + 1;
                want << text(l);
            }
            EXPECT_EQ(shown(), want);
            EXPECT_TRUE(numbered());
            Decimal debits;
            for (const AccountLine& l : *lines) debits += l.debit;
            // For the six-line list this is 7.25 and four times 1, so 11.25; a total that kept
            // adding from show to show would be higher.
            EXPECT_EQ(g.totalDebit(), debits);
        }
    }
}

// A new grid's first lines, whatever was done to the grid before them: exactly those lines,
// numbered, with their totals.
TEST(AccountAmountGrid, ANewGridsFirstLinesAreExactlyThoseLines) {
    ensureApplication();
    const QVector<AccountLine> lines{line("1100", "5", "0", "D1", "one"), line("2100", "0", "5")};
    const struct {
        const char* name;
        std::function<void(AccountAmountGrid&)> before;
    } cases[] = {
        {"nothing before", [](AccountAmountGrid&) {}},
        {"a cell typed",
         [](AccountAmountGrid& g) {
             // The second line has no debit, so the 9 typed here must be emptied by the show, not
             // merely left alone.
             g.grd_Post2gl->setTextMatrix(2, AccountAmountGrid::colDebit, QStringLiteral("9"));
         }},
        {"a description typed",
         [](AccountAmountGrid& g) {
             // Row 3 lies past the two lines to come, so nothing is written over this text; the
             // show has to remove it.
             g.grd_Post2gl->setTextMatrix(3, AccountAmountGrid::colDescription, QStringLiteral("x"));
         }},
        {"rows added", [](AccountAmountGrid& g) { g.setRowCount(6); }},
        {"rows taken away", [](AccountAmountGrid& g) { g.setRowCount(1); }},
        {"emptied", [](AccountAmountGrid& g) { g.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccountAmountGrid::Options options;
        options.rows = 3;
        options.showDescription = true;
        // Unlike the test above, each case has its own grid, so setLines runs for the first time
        // after the change.
        AccountAmountGrid g(options);
        c.before(g);
        g.setLines(lines);
        QStringList shown;
        for (const AccountLine& l : g.lines()) shown << text(l);
        EXPECT_EQ(shown, (QStringList{QStringLiteral("1100|5.0000|0.0000|D1|-|one|1"),
                                      QStringLiteral("2100|0.0000|5.0000|-|-||2")}));
        for (int r = 1; r < g.grd_Post2gl->Rows(); ++r) EXPECT_EQ(g.grd_Post2gl->TextMatrix(r, 0), QString::number(r));
        EXPECT_EQ(g.totalDebit(), d("5"));
        EXPECT_EQ(g.totalCredit(), d("5"));
    }
}

// A long list shown on a grid in sight, its rows past the first screens written later: it is
// whole however it is next read, moved to or replaced, its totals those of every line as
// shown (a negative amount to cents).
TEST(AccountAmountGrid, ALongListInSightIsWholeHoweverItIsReachedOrReplaced) {
    ensureApplication();
    // Odd lines have a debit of 12.5 and even ones a credit of 3.25. Both counts used are even, so
    // the last line has its credit and the negative debit as well. Accounts run from 1001.
    const auto listOf = [](int count, const char* tag) {
        QVector<AccountLine> out;
        for (int i = 1; i <= count; ++i) {
            AccountLine l =
                line(QByteArray::number(1000 + i).constData(), i % 2 ? "12.5" : "0", i % 2 ? "0" : "3.25", "D1", tag);
            if (i == count) l.debit = d("-0.125");  // shown "-0.13", summed as shown
            out << l;
        }
        return out;
    };
    // For 600 lines the debits are 300 times 12.5 less 0.13, so 3749.87, and the credits 300 times
    // 3.25, so 975. Only debits are rounded, since no credit here is negative.
    const auto sumOf = [](const QVector<AccountLine>& lines) {
        std::pair<Decimal, Decimal> s;
        for (const AccountLine& l : lines) {
            s.first += l.debit.isNegative() ? l.debit.rounded(2) : l.debit;
            s.second += l.credit;
        }
        return s;
    };
    const auto shown = [](AccountAmountGrid& g) {
        QStringList out;
        for (const AccountLine& l : g.lines()) out << text(l);
        return out;
    };
    const auto expected = [](const QVector<AccountLine>& lines) {
        QStringList out;
        for (int i = 0; i < lines.size(); ++i) {
            AccountLine l = lines[i];
            // The grid gives back what it shows, so the last debit is compared as -0.1300 and not
            // as -0.1250.
            if (l.debit.isNegative()) l.debit = l.debit.rounded(2);
            l.row = i + 1;
            out << text(l);
        }
        return out;
    };
    const QVector<AccountLine> longer = listOf(600, "long"), shorter = listOf(300, "short");
    // Each case names what is done to the half-written grid and the list it must hold afterwards.
    // A null list stands for the long one moved down by a row.
    const struct {
        const char* name;
        std::function<void(AccountAmountGrid&)> then;
        const QVector<AccountLine>* holds;
    } cases[] = {
        {"read at once", [](AccountAmountGrid&) {}, &longer},
        {"written in idle time",
         [](AccountAmountGrid& g) {
             // The remaining rows are written while events are processed. The limit of 50 rounds
             // keeps a grid that never completes from hanging the test.
             for (int i = 0; i < 50 && !g.isComplete(); ++i) QApplication::processEvents();
         },
         &longer},
        {"its last row scrolled to",
         [](AccountAmountGrid& g) {
             QTableWidget* t = g.grd_Post2gl->table();
             t->scrollToBottom();
             // Reaching the last row must have written all the rows before it too, not only those
             // now in sight.
             EXPECT_TRUE(g.isComplete());
             EXPECT_EQ(g.grd_Post2gl->TextMatrix(600, AccountAmountGrid::colAccno), QStringLiteral("1600"));
         },
         &longer},
        {"a far cell read from the grid",
         [](AccountAmountGrid& g) {
             // Row 598 is even and so has a credit. Reading this one cell is enough to complete
             // the whole grid.
             EXPECT_EQ(g.grd_Post2gl->TextMatrix(598, AccountAmountGrid::colCredit), QStringLiteral("3.25"));
             EXPECT_TRUE(g.isComplete());
         },
         &longer},
        {"a shorter list shown before", [&](AccountAmountGrid& g) { g.setLines(shorter, 50); }, &shorter},
        {"a shorter list shown after idle time",
         [&](AccountAmountGrid& g) {
             for (int i = 0; i < 50 && !g.isComplete(); ++i) QApplication::processEvents();
             g.setLines(shorter, 50);
         },
         &shorter},
        {"a row inserted",
         [](AccountAmountGrid& g) {
             g.grd_Post2gl->GotoCell(1, AccountAmountGrid::colAccno);
             // Rows still waiting to be written must move down with the others, or they would land
             // one row too high.
             g.cmdInsertRow->click();
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(900, 500);
        AccountAmountGrid::Options options;
        options.rows = 50;
        options.showDescription = true;
        // The window is the parent and deletes the grid at the end of each round, so there is no
        // delete here.
        auto* g = new AccountAmountGrid(options, &window);
        g->resize(window.size());
        // Rows are put off only for a grid in sight, so the window is shown and its events are
        // handled before any list is set.
        window.show();
        QApplication::processEvents();
        g->setLines(shorter, 50);  // a list shown before, whose rows the long one covers
        for (int i = 0; i < 50 && !g->isComplete(); ++i) QApplication::processEvents();
        g->setLines(longer, 50);
        EXPECT_FALSE(g->isComplete());  // its rows past the first screens are still to write
        // The totals must be right while rows are still missing, so they cannot depend on the
        // cells written so far.
        EXPECT_EQ(g->totalDebit(), sumOf(longer).first);
        EXPECT_EQ(g->totalCredit(), sumOf(longer).second);
        c.then(*g);
        if (c.holds) {
            EXPECT_EQ(shown(*g), expected(*c.holds));
            // Rows() counts the heading row, so one is taken off. The shorter list must also leave
            // none of the 600 rows behind.
            EXPECT_EQ(g->grd_Post2gl->Rows() - 1, int(c.holds->size()));
            EXPECT_EQ(g->totalDebit(), sumOf(*c.holds).first);
        } else {
            QStringList want = expected(longer);
            // The inserted row is empty and is not among the lines read back, so there are still
            // 600. Only the field after the last bar changes: a text ending in "|1" must now end
            // in "|2".
            for (QString& w : want)
                w = w.section(u'|', 0, -2) + u'|' + QString::number(w.section(u'|', -1).toInt() + 1);
            EXPECT_EQ(shown(*g), want);
            EXPECT_EQ(g->grd_Post2gl->Rows() - 1, 601);
        }
        // Stops at the first wrong number, so that one slip does not report hundreds of rows.
        for (int r = 1; r < g->grd_Post2gl->Rows(); ++r)
            ASSERT_EQ(g->grd_Post2gl->TextMatrix(r, 0), QString::number(r)) << r;
        EXPECT_TRUE(g->isComplete());
    }
}
