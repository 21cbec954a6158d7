#include "core/cKeelwork.h"
#include "forms/LineGrid.h"
#include "support/TestDb.h"
#include "widgets/Matrixpad.h"
#include "widgets/TallyField.h"
#include "widgets/frmCalendar.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

enum Col { cQty, cPrice, cDiscount, cAmount, cDate, cNote };

LineDescriptor orderLines(int rows) {
    LineDescriptor d;
    d.rows = rows;
    auto amount = [](const char* name, bool summed) {
        LineColumn c;
        c.column = QLatin1String(name);
        c.caption = QLatin1String(name);
        c.kind = LineKind::Amount;
        c.summed = summed;
        return c;
    };
    d.columns << amount("qty", false) << amount("price", false) << amount("discount", false) << amount("amount", true);
    LineColumn date;
    date.column = QStringLiteral("duedate");
    date.caption = QStringLiteral("due");
    date.kind = LineKind::Date;
    date.width = 600;  // narrower than a date: the grid widens it
    LineColumn note;
    note.column = QStringLiteral("note");
    note.caption = QStringLiteral("note");
    d.columns << date << note;
    return d;
}

Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

class LineGridTest : public ::testing::Test {
protected:
    void SetUp() override { make(15); }

    void make(int rows) {
        ensureApplication();
        grid = std::make_unique<LineGrid>(orderLines(rows), QStringLiteral("grdTest"));
        grid->resize(900, 400);
        grid->show();
        QApplication::setActiveWindow(grid.get());
        QObject::connect(grid.get(), &LineGrid::changed, [this] { ++changes; });
    }

    // The rule of an order line, counting its calls.
    void useAmountRule() {
        grid->setLineRule([this](DocumentLine& l, int column, const QVariant&) {
            ++ruleCalls;
            if (column == cAmount || column > cAmount) return;
            l.setAmount(cAmount, l.amount(cQty) * l.amount(cPrice) - l.amount(cDiscount));
        });
    }

    QTableWidget* table() const { return grid->grid->table(); }
    QLineEdit* editor() const {
        for (QLineEdit* e : table()->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }
    // Clicks a data cell (row and descriptor column) as the user would.
    void click(int row, int column) {
        const QRect r = table()->visualRect(table()->model()->index(row - 1, column));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
    // Keys go where the user's would: to the widget with the focus.
    static QWidget* focused() { return QApplication::focusWidget(); }
    void keys(const QString& text) {
        for (QChar ch : text) QTest::keyClick(focused(), ch.toLatin1());
    }
    void typeInto(int row, int column, const QString& text, bool enter = true) {
        grid->goToRow(row, column);
        keys(text);
        if (enter) QTest::keyClick(focused(), Qt::Key_Return);
    }

    std::unique_ptr<LineGrid> grid;
    int changes = 0;
    int ruleCalls = 0;
};

TEST_F(LineGridTest, RuleRunsOncePerRealChangeAndNeverReenters) {
    useAmountRule();
    // A handler written the obvious way on changed(): it writes the amount of every line.
    int handlerCalls = 0;
    QObject::connect(grid.get(), &LineGrid::changed, [&] {
        ++handlerCalls;
        const DocumentLines ls = grid->lines();
        for (int r = 0; r < ls.size(); ++r)
            grid->setValue(r + 1, cAmount,
                           QVariant::fromValue(ls[r].amount(cQty) * ls[r].amount(cPrice) - ls[r].amount(cDiscount)));
    });

    typeInto(1, cQty, QStringLiteral("3"));
    EXPECT_EQ(ruleCalls, 1);
    EXPECT_EQ(handlerCalls, 1);
    typeInto(1, cPrice, QStringLiteral("12.5"));
    typeInto(1, cDiscount, QStringLiteral("2.5"));
    EXPECT_EQ(ruleCalls, 3);
    EXPECT_EQ(handlerCalls, 3);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(grid->lines().value(0).amount(cAmount), dec("35"));
    EXPECT_EQ(grid->total(cAmount), dec("35"));
    EXPECT_EQ(grid->totalBox(cAmount)->Value(), dec("35"));
    EXPECT_EQ(grid->grid->TextMatrix(1, cAmount + 1), QStringLiteral("35.00"));

    // The same text again, and a cell only passed through, change nothing.
    typeInto(1, cQty, QStringLiteral("3"));
    grid->goToRow(2, cQty);
    grid->goToRow(2, cPrice);
    EXPECT_EQ(ruleCalls, 3);
    EXPECT_EQ(changes, 3);
}

// A text keeps its leading blanks as typed (an indented description line).
TEST_F(LineGridTest, TextKeepsItsLeadingBlanks) {
    typeInto(1, cNote, QStringLiteral("  x y"));
    EXPECT_EQ(grid->lines().value(0).text(cNote), QStringLiteral("  x y"));
}

TEST_F(LineGridTest, KeyCommandActsOnTheLineAsTyped) {
    useAmountRule();
    constexpr int kF9 = 120;
    int actions = 0;
    // The discount takes the amount: the cell being typed counts, the rule follows.
    grid->setLineKey(kF9, cAmount, [&](DocumentLine& l) {
        ++actions;
        l.setAmount(cDiscount, l.amount(cAmount));
    });
    typeInto(1, cQty, QStringLiteral("2"));
    typeInto(1, cPrice, QStringLiteral("5"));
    ASSERT_EQ(changes, 2);
    typeInto(1, cAmount, QStringLiteral("7"), false);
    QTest::keyClick(focused(), Qt::Key_F9);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(grid->lines().value(0).amount(cDiscount), dec("7"));
    EXPECT_EQ(grid->lines().value(0).amount(cAmount), dec("3"));
    EXPECT_EQ(changes, 4);  // the typed cell, then the command
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(grid->grid->TextMatrix(1, cAmount + 1), QStringLiteral("3.00"));
    EXPECT_EQ(grid->total(cAmount), dec("3"));
    EXPECT_EQ(changes, 4);

    // In another column the key runs nothing; again in its column it takes the line as it is.
    grid->goToRow(1, cQty);
    QTest::keyClick(focused(), Qt::Key_F9);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(changes, 4);
    grid->goToRow(1, cAmount);
    QTest::keyClick(focused(), Qt::Key_F9);
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(grid->lines().value(0).amount(cAmount), dec("7"));
    EXPECT_EQ(changes, 5);
}

TEST_F(LineGridTest, ProgramWritesRunTheRuleOnlyWhenTheValueChanges) {
    useAmountRule();
    QVariant seenBefore;
    grid->setLineRule([&](DocumentLine& l, int column, const QVariant& before) {
        ++ruleCalls;
        seenBefore = before;
        if (column == cQty) l.setAmount(cAmount, l.amount(cQty) * Decimal(10));
    });
    const struct {
        const char* name;
        int column;
        QVariant value;
        int rule, changed;
    } cases[] = {
        {"a new quantity", cQty, QVariant::fromValue(dec("2")), 1, 1},
        {"the same quantity again", cQty, QVariant::fromValue(dec("2")), 1, 1},
        {"another quantity", cQty, QVariant::fromValue(dec("4")), 2, 2},
        {"a note", cNote, QStringLiteral("x"), 3, 3},
        {"the same note", cNote, QStringLiteral("x"), 3, 3},
    };
    for (const auto& c : cases) {
        grid->setValue(1, c.column, c.value);
        EXPECT_EQ(ruleCalls, c.rule) << c.name;
        EXPECT_EQ(changes, c.changed) << c.name;
    }
    EXPECT_EQ(seenBefore, QVariant(QString()));
    EXPECT_EQ(grid->lines().value(0).amount(cAmount), dec("40"));
    EXPECT_EQ(grid->total(cAmount), dec("40"));

    // Filling the lines is no change.
    grid->setLines(grid->lines());
    EXPECT_EQ(ruleCalls, 3);
    EXPECT_EQ(changes, 3);
}

TEST_F(LineGridTest, TypedValueCountsBeforeItsCellIsLeft) {
    grid->setValue(2, cAmount, QVariant::fromValue(dec("100")));
    typeInto(1, cAmount, QStringLiteral("12.5"), false);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(grid->lines().value(0).amount(cAmount), dec("12.5"));
    EXPECT_EQ(grid->total(cAmount), dec("112.5"));
    EXPECT_EQ(grid->totalBox(cAmount)->Value(), dec("112.5"));
    // Text that reads as no amount leaves the held value.
    keys(QStringLiteral("."));
    EXPECT_EQ(grid->total(cAmount), dec("112.5"));
}

// A line typed and committed counts as that line's edit alone, also when the lines are read
// while its cell commits (as the totals read them); a cell still typed counts in the lines'
// count and in its line, read alone, and once more after it is cancelled.
TEST_F(LineGridTest, EachCommittedLineCountsAsThatLinesEditAlone) {
    QObject::connect(grid.get(), &LineGrid::changed, [this] { grid->lines(); });
    typeInto(1, cQty, QStringLiteral("2"));
    grid->takeEditedLine();
    typeInto(1, cQty, QStringLiteral("3"));
    EXPECT_EQ(grid->takeEditedLine(), 0);
    typeInto(2, cQty, QStringLiteral("4"));
    EXPECT_EQ(grid->takeEditedLine(), 1);
    typeInto(3, cNote, QStringLiteral("x"), false);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(grid->lineCount(), 3);
    EXPECT_EQ(grid->line(2).text(cNote), QStringLiteral("x"));
    EXPECT_EQ(grid->line(1).amount(cQty), dec("4"));
    EXPECT_EQ(grid->takeEditedLine(), 2);
    // The text given and then cancelled counts at the next count too.
    QTest::keyClick(focused(), Qt::Key_Escape);
    ASSERT_EQ(editor(), nullptr);
    EXPECT_EQ(grid->lineCount(), 2);
    EXPECT_EQ(grid->takeEditedLine(), 2);
}

// A row command after a click on row 1 works on a grid with fewer rows than its lines.
TEST_F(LineGridTest, RowCommandsKeepTheGridAndItsLinesInStep) {
    const struct {
        const char* name;
        QPushButton* GridRowCommands::*button;
        int clicks;
        QStringList notes;  // notes of the lines afterwards
        int rows;           // grid rows afterwards: at least the 4 first, one blank after the last line
    } cases[] = {
        {"delete twice", &GridRowCommands::cmdDelRow, 2, {"c"}, 5},
        {"cut twice", &GridRowCommands::cmdCutRow, 2, {"c"}, 5},
        {"insert", &GridRowCommands::cmdInsertRow, 1, {"", "a", "b", "c"}, 6},
        {"empty", &GridRowCommands::cmdDeletText, 1, {"", "b", "c"}, 5},
        {"insert into a full list grows it", &GridRowCommands::cmdInsertRow, 2, {"", "", "a", "b", "c"}, 7},
    };
    for (const auto& c : cases) {
        make(4);
        DocumentLines ls;
        for (const char* n : {"a", "b", "c"}) {
            DocumentLine l = blankLine(grid->descriptor());
            l.setText(cNote, QLatin1String(n));
            l.setAmount(cAmount, Decimal(1));
            ls << l;
        }
        grid->setLines(ls);
        click(1, cNote);
        changes = 0;
        for (int i = 0; i < c.clicks; ++i) (grid.get()->*c.button)->click();
        QStringList notes;
        for (const DocumentLine& l : grid->lines()) notes << l.text(cNote);
        EXPECT_EQ(notes, c.notes) << c.name;
        EXPECT_EQ(grid->grid->Rows(), c.rows) << c.name;
        EXPECT_EQ(changes, c.clicks) << c.name;
        EXPECT_EQ(grid->total(cAmount), Decimal(int(c.notes.size()) - int(c.notes.count(QString())))) << c.name;
        EXPECT_EQ(grid->invalidRow(), 0) << c.name;
        grid->commit();
    }
}

// A list is not cut at the rows shown first: typing into the last line adds a blank one
// after it, Enter moves on into it, and lines given by the program are all kept.
TEST_F(LineGridTest, ListGrowsPastItsFirstRows) {
    make(2);
    typeInto(1, cNote, QStringLiteral("a"));
    EXPECT_EQ(grid->grid->Rows(), 3);
    typeInto(2, cNote, QStringLiteral("b"));
    EXPECT_EQ(grid->grid->Rows(), 4);  // a blank third line to go on with
    EXPECT_EQ(grid->currentRow(), 3);  // Enter after the last column went on into it
    keys(QStringLiteral("7"));
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_EQ(grid->lines().size(), 3);
    EXPECT_EQ(grid->lines()[2].amount(cQty), Decimal(7));
    EXPECT_EQ(changes, 3);

    DocumentLines many;
    for (int i = 0; i < 150; ++i) {
        DocumentLine l = blankLine(grid->descriptor());
        l.setAmount(cAmount, Decimal(1));
        many << l;
    }
    grid->setLines(many);
    EXPECT_EQ(grid->lines().size(), 150);
    EXPECT_EQ(grid->grid->Rows(), 152);
    EXPECT_EQ(grid->total(cAmount), Decimal(150));
    grid->setValue(151, cNote, QStringLiteral("last"));
    EXPECT_EQ(grid->lines().size(), 151);
    // Fewer lines again: the grid goes back to its first rows.
    grid->setLines({});
    EXPECT_EQ(grid->grid->Rows(), 3);
}

// A grid on a tab not shown takes its lines and totals at once and shows their cells when
// its tab comes forward; cells read before that already hold them.
TEST_F(LineGridTest, GridOnAHiddenTabShowsItsLinesWhenItsTabComesForward) {
    QTabWidget tabs;
    auto* front = new QWidget;
    auto* hidden = new LineGrid(orderLines(3), QStringLiteral("grdHidden"));
    tabs.addTab(front, QStringLiteral("front"));
    tabs.addTab(hidden, QStringLiteral("hidden"));
    tabs.show();
    DocumentLines lines;
    for (const char* amount : {"2.50", "4"}) {
        DocumentLine l = blankLine(hidden->descriptor());
        l.setAmount(cAmount, dec(amount));
        l.setText(cNote, QLatin1String(amount));
        lines << l;
    }
    hidden->setLines(lines);
    EXPECT_EQ(hidden->total(cAmount), dec("6.5"));
    EXPECT_EQ(hidden->lines().size(), 2);
    EXPECT_EQ(hidden->grid->TextMatrix(2, cNote + 1), QStringLiteral("4"));

    lines[1].setText(cNote, QStringLiteral("four"));
    hidden->setLines(lines);
    tabs.setCurrentWidget(hidden);
    EXPECT_EQ(hidden->grid->table()->item(1, cNote)->text(), QStringLiteral("four"));
    EXPECT_EQ(hidden->grid->TextMatrix(1, cAmount + 1), QStringLiteral("2.50"));
    EXPECT_EQ(hidden->grid->TextMatrix(3, 0), QStringLiteral("3"));

    hidden->setLines({});
    EXPECT_EQ(hidden->total(cAmount), Decimal());
    EXPECT_EQ(hidden->grid->TextMatrix(1, cNote + 1), QString());
}

// The first click into row 1 of a grid just shown, then typing at once: every character
// reaches the cell, on the cell current since the set-up and on another one.
TEST_F(LineGridTest, FirstKeysAfterTheFirstClickAreKept) {
    const struct {
        const char* name;
        int column;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"the current cell", cQty, "5100", "5,100.00"},
        {"another cell", cNote, "IV6912001", "IV6912001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTabWidget tabs;
        tabs.resize(900, 400);
        tabs.addTab(new QWidget, QStringLiteral("first"));
        auto* g = new LineGrid(orderLines(15), QStringLiteral("grdTab"));
        tabs.addTab(g, QStringLiteral("second"));
        tabs.show();
        QApplication::setActiveWindow(&tabs);
        tabs.setCurrentIndex(1);
        QTableWidget* t = g->grid->table();
        const QRect r = t->visualRect(t->model()->index(0, c.column));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        for (const char ch : std::string(c.typed)) QTest::keyClick(QApplication::focusWidget(), ch);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(g->grid->TextMatrix(1, c.column + 1), QLatin1String(c.shown));
        // Typed again after the double-click time: the same.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        for (const char ch : std::string(c.typed)) QTest::keyClick(QApplication::focusWidget(), ch);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(g->grid->TextMatrix(1, c.column + 1), QLatin1String(c.shown));
    }
}

// A long amount, written or typed, widens its column instead of showing cut.
TEST_F(LineGridTest, AmountsShowWholeWrittenOrTyped) {
    const QFontMetrics fm(table()->font());
    DocumentLines lines(1, blankLine(grid->descriptor()));
    lines[0].setAmount(cAmount, dec("1234567890.12"));
    grid->setLines(lines);
    QApplication::processEvents();
    EXPECT_GE(table()->columnWidth(cAmount), fm.horizontalAdvance(QStringLiteral("1,234,567,890.12")));
    typeInto(2, cQty, QStringLiteral("98765432109.5"));
    EXPECT_GE(table()->columnWidth(cQty), fm.horizontalAdvance(QStringLiteral("98,765,432,109.50")));
}

// A text measured once is measured again in the grid's new font: the same amount shown after
// the font grows widens its column to the larger text.
TEST_F(LineGridTest, AmountsShowWholeInTheGridsFontAfterItChanges) {
    DocumentLines lines(1, blankLine(grid->descriptor()));
    lines[0].setAmount(cAmount, dec("1234567890.12"));
    grid->setLines(lines);
    QFont larger = table()->font();
    larger.setPointSizeF(larger.pointSizeF() * 2.5);
    table()->setFont(larger);
    grid->setLines(lines);
    QApplication::processEvents();
    EXPECT_GE(table()->columnWidth(cAmount),
              QFontMetrics(larger).horizontalAdvance(QStringLiteral("1,234,567,890.12")));
}

// The name column takes the width the grid has beyond the other columns, never less than
// its own; a name still too long for it, written or typed, is told whole by its tool tip.
TEST_F(LineGridTest, TheNameColumnTakesTheWidthLeftAndACutNameShowsWhole) {
    LineDescriptor d = orderLines(15);
    d.fillColumn = cNote;
    LineGrid g(d, QStringLiteral("grdNames"));
    QTableWidget* t = g.grid->table();
    const int ownPx = qRound(d.columns[cNote].width * double(g.grid->logicalDpiX()) / 1440);
    const auto others = [&] {
        int px = 0;
        for (int c = 0; c < t->columnCount(); ++c)
            if (c != cNote) px += t->columnWidth(c);
        return px;
    };
    for (int width : {900, 1300, 300}) {
        SCOPED_TRACE(width);
        g.resize(width, 400);
        g.show();
        QApplication::processEvents();
        EXPECT_EQ(t->columnWidth(cNote), qMax(ownPx, t->viewport()->width() - others()));
        EXPECT_GE(others() + t->columnWidth(cNote), qMin(t->viewport()->width(), others() + ownPx));
        EXPECT_LE(others() + t->columnWidth(cNote), qMax(t->viewport()->width(), others() + ownPx));
    }
    g.resize(900, 400);
    QApplication::processEvents();
    EXPECT_GT(t->columnWidth(cNote), ownPx);

    const QString written =
        QStringLiteral("ห้างหุ้นส่วนจำกัด สมใจการค้า สาขาถนนพระรามที่เก้า กรุงเทพมหานคร ") + QString(40, u'ก');
    const QString typed =
        QStringLiteral("Somjai Trading Limited Partnership, Rama IX Road branch, Bangkok ") + QString(60, u'x');
    DocumentLines lines(1, blankLine(d));
    lines[0].setText(cNote, written);
    g.setLines(lines);
    QApplication::setActiveWindow(&g);
    g.goToRow(2, cNote);
    for (QChar ch : typed) QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(g.lines().value(1).text(cNote), typed);
    for (int row : {0, 1}) {
        const QString whole = row == 0 ? written : typed;
        const QRect cell = t->visualRect(t->model()->index(row, cNote));
        EXPECT_EQ(t->model()->index(row, cNote).data().toString(), whole);
        EXPECT_LT(cell.width(), t->fontMetrics().horizontalAdvance(whole));
        QHelpEvent help(QEvent::ToolTip, cell.center(), t->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(t->viewport(), &help);
        EXPECT_TRUE(QToolTip::isVisible()) << row;
        EXPECT_EQ(QToolTip::text(), whole);
        QToolTip::hideText();
    }
}

// Lines given and not yet written into cells: the commit's read-back stands for the check of
// the cells until the lines change, and lines changed since are checked again.
TEST_F(LineGridTest, UnwrittenCellsAreCheckedAsTheLinesStandNow) {
    // A date that shows as a year no date cell reads back.
    const QDate unreadable(-600, 1, 1);
    ASSERT_FALSE(gobjKeelwork().Str2Date(gobjKeelwork().Date2Str(unreadable)).isValid());
    const auto given = [](const QDate& second) {
        DocumentLines ls;
        for (const QDate& d : {QDate(2024, 1, 1), second}) {
            DocumentLine l = blankLine(orderLines(15));
            l.setText(cNote, QStringLiteral("n"));
            l.setDate(cDate, d);
            ls << l;
        }
        return ls;
    };
    grid->hide();  // a grid off screen writes its cells when shown or read
    for (const bool committed : {false, true}) {
        grid->setLines(given(unreadable));
        ASSERT_TRUE(grid->grid->fillPending());
        if (committed) grid->commit();
        EXPECT_EQ(grid->invalidRow(), 2) << committed;
        grid->setLines(given(QDate(2024, 2, 1)));
        if (committed) grid->commit();
        EXPECT_EQ(grid->invalidRow(), 0) << committed;
        // Changed after the commit: checked as they are now.
        grid->setLines(given(unreadable));
        EXPECT_EQ(grid->invalidRow(), 2) << committed;
        grid->commit();
        grid->setValue(2, cDate, QDate(2024, 3, 1));
        EXPECT_EQ(grid->invalidRow(), 0) << committed;
    }
}

TEST_F(LineGridTest, DateCellsAreMaskedStrictAndOpenTheCalendar) {
    Matrixpad* g = grid->grid;
    const int px = table()->columnWidth(cDate);
    EXPECT_GT(px, table()->fontMetrics().horizontalAdvance(QStringLiteral("20/12/2569")) + 16);

    // Digits fill the mask; the Buddhist year is read.
    typeInto(1, cDate, QStringLiteral("20122569"));
    EXPECT_EQ(g->TextMatrix(1, cDate + 1), gobjKeelwork().Date2Str(QDate(2026, 12, 20)));
    EXPECT_EQ(grid->lines().value(0).date(cDate), QDate(2026, 12, 20));

    // An impossible or half-typed date is kept as typed and named.
    for (const char* bad : {"31022567", "120525"}) {
        typeInto(2, cDate, QLatin1String(bad));
        EXPECT_EQ(grid->invalidRow(), 2) << bad;
        EXPECT_FALSE(grid->lines().value(1).date(cDate).isValid()) << bad;
        grid->setValue(2, cDate, QDate(2024, 1, 1));
        grid->setValue(2, cDate, QDate());
    }
    EXPECT_EQ(grid->invalidRow(), 0);

    // F7 and the cell's button open the calendar on the cell's date.
    QDate shownOn;
    grid->runCalendar = [&](frmCalendar&) {
        shownOn = gd_calendar_date;
        gd_calendar_date = QDate(2027, 1, 5);
    };
    grid->goToRow(1, cDate);
    QTest::keyClick(focused(), Qt::Key_F7);
    EXPECT_EQ(shownOn, QDate(2026, 12, 20));
    EXPECT_EQ(grid->lines().value(0).date(cDate), QDate(2027, 1, 5));
    auto* button = table()->viewport()->findChild<QToolButton*>(QStringLiteral("cmdCellDate"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    grid->runCalendar = [&](frmCalendar&) { gd_calendar_date = QDate(2027, 2, 6); };
    grid->goToRow(3, cDate);
    button->click();
    EXPECT_EQ(grid->lines().value(2).date(cDate), QDate(2027, 2, 6));
    EXPECT_EQ(g->TextMatrix(3, cDate + 1), gobjKeelwork().Date2Str(QDate(2027, 2, 6)));
}

}  // namespace
