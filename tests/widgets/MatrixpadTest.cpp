/*
 * Checks an editable grid whose row 0 and column 0 are headings, laid over a QTableWidget that
 * holds just the data cells, so grid cell (3, 3) is table cell (2, 2). The fixture writes the
 * grid's signals into a text log, and many tests compare that log to fix the order of events as
 * well as the contents. Simulated keys go to the open cell editor or else to the table, and the
 * grid turns them into moves, edits and commits. Writes made with the redraw off change cells
 * without raising cell events.
 */
#include "core/SvError.h"
#include "support/TestDb.h"
#include "widgets/Matrixpad.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The grid of the tests: 4 data rows, data columns 1..3; column 2 is a read-only name column.
class MatrixpadTest : public ::testing::Test {
protected:
    // Also called by tests that loop over cases, to start each with a new grid; the old one is
    // destroyed by the assignment. The log and the hooks are not reset here, so such tests clear
    // the log themselves.
    void SetUp() override {
        ensureApplication();
        pad = std::make_unique<Matrixpad>();
        pad->resize(600, 300);
        // The heading row and column are counted: 5 rows and 4 columns give data rows 1 to 4 and
        // data columns 1 to 3.
        pad->setRows(5);
        pad->setCols(4);
        for (int c = 1; c < 4; ++c) pad->setTextMatrix(0, c, QStringLiteral("H%1").arg(c));
        pad->setColEditable(2, false);
        pad->show();
        // Hooked up last, so that the writes above leave nothing in the log.
        connect();
    }

    // Gives each data cell its column letter and row number: row 2, column 3 becomes "C2". The
    // redraw is off meanwhile, so the fill raises no cell events.
    void fill() {
        pad->setRedraw(false);
        for (int r = 1; r < pad->Rows(); ++r)
            for (int c = 1; c < pad->Cols(); ++c)
                pad->setTextMatrix(r, c, QString(QChar(u'A' + c - 1)) + QString::number(r));
        pad->setRedraw(true);
    }

    // Data rows as "A1|B1|C1".
    QStringList dataRows() const {
        // Starts at 1 in both directions to leave the headings out. An empty row of three columns
        // reads "||".
        QStringList out;
        for (int r = 1; r < pad->Rows(); ++r) {
            QStringList cells;
            for (int c = 1; c < pad->Cols(); ++c) cells << pad->TextMatrix(r, c);
            out << cells.join(u'|');
        }
        return out;
    }

    // Reads the current cell at the moment of the call. Inside a signal handler this shows which
    // cell the grid holds as current then: still the old one for Leave, already the new one for
    // Enter.
    QString here() const { return QStringLiteral("%1,%2").arg(pad->Row()).arg(pad->Col()); }

    void connect() {
        auto* p = pad.get();
        QObject::connect(p, &Matrixpad::CellEnter, [this] { log << "Enter " + here(); });
        QObject::connect(p, &Matrixpad::CellLeave,
                         [this] { log << "Leave " + here() + " " + pad->TextMatrix(pad->Row(), pad->Col()); });
        QObject::connect(p, &Matrixpad::CellUpdate, [this](int) { log << "Update " + here(); });
        QObject::connect(p, &Matrixpad::CellTextChanged,
                         [this] { log << "Changed " + here() + " " + pad->TextMatrix(pad->Row(), pad->Col()); });
        // Logged before the hook runs, so that whatever the hook writes into the grid appears
        // after the Find entry.
        QObject::connect(p, &Matrixpad::CellFindClick, [this] {
            log << "Find " + here() + " " + pad->EditText();
            if (onFind) onFind();
        });
        QObject::connect(p, &Matrixpad::CellAddClick, [this] { log << "Add " + here(); });
        // The key comes by reference. The log keeps the code as it arrived, then the hook may
        // replace it or set it to 0 to swallow the key.
        QObject::connect(p, &Matrixpad::GridKeyDown, [this](int& key, int shift) {
            log << QStringLiteral("KeyDown %1 %2").arg(key).arg(shift);
            if (onKeyDown) onKeyDown(key);
        });
        QObject::connect(p, &Matrixpad::GridKeyPress, [this](int& key) {
            log << QStringLiteral("KeyPress %1").arg(key);
            if (onKeyPress) onKeyPress(key);
        });
    }

    // Looks for a visible line edit, so a hidden one does not pass for an open editor. Null means
    // that no cell is being edited.
    QLineEdit* editor() const {
        for (QLineEdit* e : pad->table()->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }

    // Sends a key to the open editor, else to the grid.
    void key(int k, const QString& text = QString(), Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, k, m, text);
        // Chosen anew for each key: the first character typed goes to the table and opens the
        // editor, and the next one must go to that editor.
        QWidget* target = editor() ? static_cast<QWidget*>(editor()) : pad->table();
        QApplication::sendEvent(target, &e);
    }
    void type(const QString& text) {
        for (QChar ch : text) {
            // Letters carry the code of their capital, as a keyboard sends them, with the typed
            // character as text: "x" gives KeyDown 88 and KeyPress 120. Other characters use their
            // own code, such as 55 for "7".
            const char16_t u = ch.toUpper().unicode();
            const int k = (u >= 'A' && u <= 'Z') ? int(Qt::Key_A) + (u - 'A') : int(ch.unicode());
            key(k, QString(ch));
        }
    }
    QToolButton* button(const char* name) const {
        return pad->table()->viewport()->findChild<QToolButton*>(QLatin1String(name));
    }

    std::unique_ptr<Matrixpad> pad;
    QStringList log;
    // The hooks are empty until a test sets them, and the handlers check for that before calling.
    std::function<void()> onFind;
    std::function<void(int&)> onKeyDown;
    std::function<void(int&)> onKeyPress;
};

// One row operation on a freshly filled grid, with the data rows and the current row expected
// afterwards.
struct RowCase {
    const char* name;
    std::function<void(Matrixpad&)> act;
    QStringList rows;  // data rows afterwards
    int currentRow;
};

TEST_F(MatrixpadTest, RowOperationsShiftCopyAndEmptyWholeRows) {
    const RowCase cases[] = {
        {"insert at first row",
         [](Matrixpad& g) {
             g.GotoCell(1, 1);
             g.InsertRow();
         },
         {"||", "A1|B1|C1", "A2|B2|C2", "A3|B3|C3", "A4|B4|C4"},
         1},
        {"insert in the middle",
         [](Matrixpad& g) {
             g.GotoCell(3, 3);
             g.InsertRow();
         },
         {"A1|B1|C1", "A2|B2|C2", "||", "A3|B3|C3", "A4|B4|C4"},
         3},
        {"insert at last row",
         [](Matrixpad& g) {
             g.GotoCell(4, 1);
             g.InsertRow();
         },
         {"A1|B1|C1", "A2|B2|C2", "A3|B3|C3", "||", "A4|B4|C4"},
         4},
        {"delete first row",
         [](Matrixpad& g) {
             g.GotoCell(1, 1);
             g.DeleteRow();
         },
         {"A2|B2|C2", "A3|B3|C3", "A4|B4|C4"},
         1},
        {"delete last row moves up",
         [](Matrixpad& g) {
             // The current row would lie past the end after this, so it moves up from 4 to 3.
             g.GotoCell(4, 1);
             g.DeleteRow();
         },
         {"A1|B1|C1", "A2|B2|C2", "A3|B3|C3"},
         3},
        {"delete down to one data row, which is then emptied",
         [](Matrixpad& g) {
             g.GotoCell(2, 1);
             // Six deletions on four data rows: three remove a row, the fourth empties the one
             // left, and the last two find nothing more to do. A grid keeps at least one data row.
             for (int i = 0; i < 6; ++i) g.DeleteRow();
         },
         {"||"},
         1},
        {"copy then paste into another row",
         [](Matrixpad& g) {
             // Copied from column 3 and pasted from column 1: the whole row is taken, wherever in
             // it the current cell stands.
             g.GotoCell(1, 3);
             g.CopyRow();
             g.GotoCell(3, 1);
             g.PasteRow();
         },
         {"A1|B1|C1", "A2|B2|C2", "A1|B1|C1", "A4|B4|C4"},
         3},
        {"cut moves a row",
         [](Matrixpad& g) {
             g.GotoCell(2, 1);
             // Cutting removes the row at once, so the old row 4 is row 3 by the next GotoCell.
             // InsertRow then opens an empty row there for the paste to fill, and A2 ends up
             // between A3 and A4.
             g.CutRow();
             g.GotoCell(3, 1);
             g.InsertRow();
             g.PasteRow();
         },
         {"A1|B1|C1", "A3|B3|C3", "A2|B2|C2", "A4|B4|C4"},
         3},
        {"paste with nothing stored does nothing",
         [](Matrixpad& g) {
             // Rows copied in the earlier cases do not show up here, as each case has its own
             // grid.
             g.GotoCell(2, 1);
             g.PasteRow();
         },
         {"A1|B1|C1", "A2|B2|C2", "A3|B3|C3", "A4|B4|C4"},
         2},
        {"delete text empties the row and keeps it",
         [](Matrixpad& g) {
             g.GotoCell(2, 3);
             g.DeleteText();
         },
         {"A1|B1|C1", "||", "A3|B3|C3", "A4|B4|C4"},
         2},
        {"row operations on the header row do nothing",
         [](Matrixpad& g) {
             // The heading row can be made current, but the row operations leave it and the data
             // alone.
             g.GotoCell(0, 1);
             g.InsertRow();
             g.DeleteRow();
             g.DeleteText();
         },
         {"A1|B1|C1", "A2|B2|C2", "A3|B3|C3", "A4|B4|C4"},
         0},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        fill();
        c.act(*pad);
        EXPECT_EQ(dataRows(), c.rows);
        // Rows() counts the heading row too, hence one more than the data rows.
        EXPECT_EQ(pad->Rows(), c.rows.size() + 1);
        EXPECT_EQ(pad->Row(), c.currentRow);
        for (int col = 1; col < pad->Cols(); ++col) EXPECT_EQ(pad->TextMatrix(0, col), QStringLiteral("H%1").arg(col));
    }
}

TEST_F(MatrixpadTest, RowOperationsRaiseNoCellEvents) {
    fill();
    pad->GotoCell(2, 1);
    // GotoCell has just logged its Enter. From here on the contents of the current cell change
    // several times, and still nothing may be logged.
    log.clear();
    pad->CopyRow();
    pad->InsertRow();
    pad->PasteRow();
    pad->CutRow();
    pad->DeleteText();
    pad->DeleteRow();
    pad->Clear();
    EXPECT_TRUE(log.isEmpty()) << log.join(u';').toStdString();
}

TEST_F(MatrixpadTest, ClearKeepsHeaderAndColumnSettings) {
    fill();
    pad->setColWidth(1, 1575);
    pad->setColWidth(3, 0);
    pad->setColKind(1, Matrixpad::KindCode);
    pad->setRowHeight(2, 350);
    pad->SetRowBackColor(2, Matrixpad::colorOf(16635581));
    // Clear takes the texts and the row colours of the data, and leaves the number of rows,
    // headings, sizes, column kinds and the editable flags, including the read-only column 2 from
    // SetUp.
    pad->Clear();
    EXPECT_EQ(dataRows(), QStringList({"||", "||", "||", "||"}));
    EXPECT_EQ(pad->Rows(), 5);
    EXPECT_EQ(pad->TextMatrix(0, 1), "H1");
    EXPECT_EQ(pad->TextMatrix(0, 3), "H3");
    EXPECT_EQ(pad->ColWidth(1), 1575);
    EXPECT_EQ(pad->ColWidth(3), 0);
    EXPECT_EQ(pad->RowHeight(2), 350);
    EXPECT_EQ(pad->ColKind(1), Matrixpad::KindCode);
    EXPECT_FALSE(pad->ColEditable(2));
    // Row colours go with the data.
    QTableWidgetItem* it = pad->table()->item(1, 0);
    // A cell without an item has no colour either, so both states pass.
    EXPECT_TRUE(!it || it->background().style() == Qt::NoBrush);
}

TEST_F(MatrixpadTest, CellsAndSizesRoundTrip) {
    pad->setTextMatrix(0, 0, "corner");
    pad->setTextMatrix(3, 0, "side");
    pad->setTextMatrix(4, 3, "ก ข");
    EXPECT_EQ(pad->TextMatrix(0, 0), "corner");
    EXPECT_EQ(pad->TextMatrix(3, 0), "side");
    EXPECT_EQ(pad->TextMatrix(4, 3), "ก ข");
    EXPECT_EQ(pad->TextMatrix(4, 2), "");

    const int dpi = pad->logicalDpiX();
    // A twip is 1/1440 inch: at 96 dpi, 1575 twips are 105 pixels. The grid must give back the
    // twips it was told, not a value worked out from pixels, or 1 twip would not survive the
    // rounding.
    for (int twips : {375, 1575, 3510, 1380, 1, 0}) {
        SCOPED_TRACE(twips);
        for (int col : {0, 1, 3}) {
            pad->setColWidth(col, twips);
            EXPECT_EQ(pad->ColWidth(col), twips);
        }
        if (twips > 0) {
            // Table column 0 is grid column 1. A width above zero is drawn at least one pixel
            // wide, so 1 twip still shows.
            EXPECT_EQ(pad->table()->columnWidth(0), qMax(1, qRound(twips * dpi / 1440.0)));
        }
        // Width 0 hides the column in the table, and any later width above 0 brings it back.
        EXPECT_EQ(pad->table()->isColumnHidden(0), twips == 0);
    }
    for (int twips : {400, 350, 240}) {
        pad->setRowHeight(0, twips);
        pad->setRowHeight(1, twips);
        EXPECT_EQ(pad->RowHeight(0), twips);
        EXPECT_EQ(pad->RowHeight(1), twips);
    }
    // Rows added later take the height of the last row.
    pad->setRowHeight(4, 350);
    // Rows 5 to 7 are new here, and the texts already in the grid stay.
    pad->setRows(8);
    EXPECT_EQ(pad->RowHeight(7), 350);
    EXPECT_EQ(pad->Rows(), 8);
    EXPECT_EQ(pad->TextMatrix(4, 3), "ก ข");
}

TEST_F(MatrixpadTest, OutOfRangeCellsFail) {
    // Rows run from 0 to 4 and columns from 0 to 3, so the list holds one step beyond each of the
    // four edges.
    const std::pair<int, int> bad[] = {{-1, 1}, {5, 1}, {1, 4}, {1, -1}};
    for (auto [r, c] : bad) {
        // Caught by hand because the error number is checked too, which EXPECT_THROW does not
        // offer. Reaching the line after the read means that nothing was thrown.
        try {
            (void)pad->TextMatrix(r, c);
            ADD_FAILURE() << r << "," << c;
        } catch (const SvError& e) {
            EXPECT_EQ(e.number(), 381);
        }
        EXPECT_THROW(pad->setTextMatrix(r, c, "x"), SvError);
        EXPECT_THROW(pad->GotoCell(r, c), SvError);
    }
}

TEST_F(MatrixpadTest, HeaderFormattingThroughTheCurrentCell) {
    pad->GotoCell(2, 1);
    log.clear();
    // Alignment and font apply to the current cell, so the loop has to move the current cell along
    // the heading row. That leaves it at row 0, column 3.
    pad->setRow(0);
    for (int c = 1; c < pad->Cols(); ++c) {
        pad->setCol(c);
        pad->setCellAlignment(Matrixpad::AlignCenter);
        pad->setCellFontBold(true);
    }
    EXPECT_EQ(pad->Row(), 0);
    EXPECT_EQ(pad->Col(), 3);
    // Leaving the data cell is told; the header cells are never entered.
    EXPECT_EQ(log, QStringList({"Leave 2,1 "}));
    // Horizontal header item 0 belongs to grid column 1.
    for (int c = 0; c < 3; ++c) {
        QTableWidgetItem* h = pad->table()->horizontalHeaderItem(c);
        ASSERT_TRUE(h);
        EXPECT_TRUE(h->font().bold());
        EXPECT_EQ(Qt::Alignment(h->textAlignment()), Qt::AlignCenter);
    }
    pad->GotoCell(1, 1);
    EXPECT_EQ(log.last(), "Enter 1,1");
}

// Fixes the order of a commit: Update and Changed while the edited cell is still current, then
// Leave with the new text, and last Enter for the cell reached.
TEST_F(MatrixpadTest, EditCommitRaisesUpdateChangedLeaveThenEnter) {
    struct Case {
        const char* name;
        int commitKey;
        const char* text;
        const char* after;  // cell entered after the commit
    };
    // Column 2 is read-only, so Enter and Tab skip it.
    const Case cases[] = {
        {"down arrow", Qt::Key_Down, "", "Enter 2,1"},
        {"enter moves to the next editable cell", Qt::Key_Return, "\r", "Enter 1,3"},
        {"tab moves to the next editable cell", Qt::Key_Tab, "\t", "Enter 1,3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pad->GotoCell(1, 1);
        log.clear();
        type("x");
        ASSERT_TRUE(pad->Editing());
        EXPECT_EQ(pad->EditText(), "x");
        EXPECT_EQ(pad->TextMatrix(1, 1), "");  // not committed yet
        key(c.commitKey, QString::fromLatin1(c.text));
        EXPECT_FALSE(pad->Editing());
        // The codes the grid reports for Down, Tab and Return, which are not Qt's own key values.
        const int code = c.commitKey == Qt::Key_Down ? 40 : c.commitKey == Qt::Key_Tab ? 9 : 13;
        QStringList expected = {"KeyDown 88 0", "KeyPress 120", QStringLiteral("KeyDown %1 0").arg(code)};
        // Down produces no character, so it logs a KeyDown without a KeyPress.
        if (code != 40) expected << QStringLiteral("KeyPress %1").arg(code);
        expected << "Update 1,1"
                 << "Changed 1,1 x"
                 << "Leave 1,1 x" << c.after;
        EXPECT_EQ(log, expected);
        EXPECT_EQ(pad->TextMatrix(1, 1), "x");
    }
}

TEST_F(MatrixpadTest, ClickingAnotherCellCommitsTheEditFirst) {
    pad->GotoCell(1, 1);
    type("x");
    log.clear();
    pad->table()->setCurrentCell(2, 2);  // what a click on row 3, column 3 does
    // The table's current cell is set from outside, yet the commit is logged for 1,1: the grid
    // finishes the edit before it takes over the new position.
    EXPECT_EQ(log, QStringList({"Update 1,1", "Changed 1,1 x", "Leave 1,1 x", "Enter 3,3"}));
    EXPECT_FALSE(pad->Editing());
}

TEST_F(MatrixpadTest, LeaveHandlerMayKeepTheUserInTheCell) {
    pad->GotoCell(2, 1);
    // Connected after the fixture's handler, so Leave is already in the log when this one calls
    // GotoCell.
    QObject::connect(pad.get(), &Matrixpad::CellLeave, [this] {
        if (pad->Row() == 2 && pad->TextMatrix(2, 1).isEmpty()) pad->GotoCell(2, 1);
    });
    log.clear();
    key(Qt::Key_Down);
    EXPECT_EQ(here(), "2,1");
    // The table's own cursor must come back as well; its row 1 is grid row 2. The log has no Enter
    // for 3,1, so the cell below was never entered.
    EXPECT_EQ(pad->table()->currentRow(), 1);
    EXPECT_EQ(log, QStringList({"KeyDown 40 0", "Leave 2,1 ", "Enter 2,1"}));
}

TEST_F(MatrixpadTest, MovesWithoutEditAndEscape) {
    pad->GotoCell(2, 1);
    log.clear();
    key(Qt::Key_Down);
    EXPECT_EQ(log, QStringList({"KeyDown 40 0", "Leave 2,1 ", "Enter 3,1"}));

    // An unchanged commit still leaves, without update.
    log.clear();
    // F2 opens the editor on the existing text and types nothing, which is why the log shows no
    // KeyPress for it.
    key(Qt::Key_F2);
    ASSERT_TRUE(pad->Editing());
    key(Qt::Key_Return, "\r");
    EXPECT_EQ(log, QStringList({"KeyDown 113 0", "KeyDown 13 0", "KeyPress 13", "Leave 3,1 ", "Enter 3,3"}));

    // Escape puts the text back and commits nothing.
    pad->setTextMatrix(3, 3, "old");
    log.clear();
    type("n");
    key(Qt::Key_Escape, "\x1b");
    EXPECT_FALSE(pad->Editing());
    EXPECT_EQ(pad->TextMatrix(3, 3), "old");
    // Neither Update nor Leave: after Escape the same cell is still current, with its old text.
    EXPECT_EQ(log, QStringList({"KeyDown 78 0", "KeyPress 110", "KeyDown 27 0", "KeyPress 27"}));

    // Enter on the last editable cell of the last row stays there.
    pad->GotoCell(4, 3);
    log.clear();
    key(Qt::Key_Return, "\r");
    EXPECT_EQ(here(), "4,3");
    // There is no editable cell further on, so the cell is not left and no Leave or Enter is
    // logged.
    EXPECT_EQ(log, QStringList({"KeyDown 13 0", "KeyPress 13"}));
}

TEST_F(MatrixpadTest, ReadOnlyColumnsAndHiddenEditorTakeNoTyping) {
    pad->setTextMatrix(1, 2, "name");
    pad->GotoCell(1, 2);
    type("z");
    EXPECT_FALSE(pad->Editing());
    EXPECT_EQ(pad->TextMatrix(1, 2), "name");
    EXPECT_EQ(here(), "1,2");  // no search by letters

    // With the editor switched off even an editable column ignores typing; switched on again, the
    // same cell takes it without being entered anew.
    pad->setShowEditor(false);
    pad->GotoCell(1, 1);
    type("z");
    EXPECT_FALSE(pad->Editing());
    pad->setShowEditor(true);
    type("z");
    EXPECT_TRUE(pad->Editing());
}

TEST_F(MatrixpadTest, HomeAndEndGoToTheRowsEditableEndsAndTypingLandsInTheCellReached) {
    pad->setCols(5);  // columns 1 and 2 locked, 3 and 4 take typing
    pad->setColEditable(1, false);
    pad->GotoCell(2, 4);
    key(Qt::Key_Home);
    // Home skips the heading column and the locked columns 1 and 2, so the first cell that takes
    // typing is column 3.
    EXPECT_EQ(here(), "2,3");
    type("x");
    key(Qt::Key_Return, "\r");
    EXPECT_EQ(pad->TextMatrix(2, 3), "x");
    EXPECT_EQ(pad->TextMatrix(2, 1), "");

    // Return has moved on from column 3, so the cell is set again before End is tried.
    pad->GotoCell(2, 3);
    key(Qt::Key_End);
    EXPECT_EQ(here(), "2,4");

    // While typing, Home moves within the cell's text.
    type("ab");
    key(Qt::Key_Home);
    type("c");
    key(Qt::Key_Return, "\r");
    EXPECT_EQ(pad->TextMatrix(2, 4), "cab");
}

TEST_F(MatrixpadTest, CodeCellButtonsNameTheirCell) {
    pad->setColKind(3, Matrixpad::KindCode);
    QToolButton* find = button("cmdCellFind");
    QToolButton* add = button("cmdCellAdd");
    ASSERT_TRUE(find && add);

    pad->GotoCell(2, 1);
    EXPECT_FALSE(find->isVisible());
    pad->GotoCell(3, 3);
    ASSERT_TRUE(find->isVisible());
    ASSERT_TRUE(add->isVisible());
    // The model's index counts data cells from 0, so (2, 2) is grid cell 3,3. The buttons must lie
    // inside that cell's rectangle.
    const QRect cell = pad->table()->visualRect(pad->table()->model()->index(2, 2));
    EXPECT_TRUE(cell.contains(find->geometry().center()));
    EXPECT_TRUE(cell.contains(add->geometry().center()));

    // The find handler reads the typed text and writes the chosen code; the grid tells
    // the change so that a name column can follow.
    onFind = [this] { pad->setTextMatrix(pad->Row(), pad->Col(), "4100-" + pad->EditText()); };
    log.clear();
    type("7");
    find->click();
    add->click();
    // The handler's write to the current cell raises Update and Changed between the two clicks.
    // "7" was only in the editor until then, and the handler turned it into "4100-7".
    EXPECT_EQ(
        log, QStringList({"KeyDown 55 0", "KeyPress 55", "Find 3,3 7", "Update 3,3", "Changed 3,3 4100-7", "Add 3,3"}));
    // The editor shows the written code, so committing it changes nothing more.
    ASSERT_TRUE(pad->Editing());
    EXPECT_EQ(pad->EditText(), "4100-7");
    log.clear();
    key(Qt::Key_Up);
    EXPECT_EQ(log, QStringList({"KeyDown 38 0", "Leave 3,3 4100-7", "Enter 2,3"}));

    // A read-only code column shows no buttons.
    pad->setColEditable(3, false);
    // Hidden at once, without the current cell having to move first.
    EXPECT_FALSE(find->isVisible());
}

// Rows counted and the current cell moved while the grid is not redrawn: turning the redraw
// on puts the buttons on the current cell, or hides them off a code column.
TEST_F(MatrixpadTest, CodeCellButtonsFollowWhatChangedWithoutRedraw) {
    pad->setColKind(3, Matrixpad::KindCode);
    QToolButton* find = button("cmdCellFind");
    ASSERT_TRUE(find);
    // Tells whether the button is visible and centred in the current cell; the 1 taken off each
    // index turns grid cells into table cells.
    const auto onCurrentCell = [&] {
        const QRect cell = pad->table()->visualRect(pad->table()->model()->index(pad->Row() - 1, pad->Col() - 1));
        return find->isVisible() && cell.contains(find->geometry().center());
    };
    pad->GotoCell(4, 3);
    ASSERT_TRUE(onCurrentCell());
    pad->setRedraw(false);
    // Cuts off row 4, on which the button stands, before new rows are added and row 6 is made
    // current. A button still placed for the old cell would fail the check after the redraw.
    pad->setRows(3);
    pad->setRows(9);
    pad->GotoCell(6, 3);
    pad->setRedraw(true);
    EXPECT_EQ(pad->Row(), 6);
    EXPECT_TRUE(onCurrentCell());
    pad->setRedraw(false);
    pad->GotoCell(6, 1);
    pad->setRedraw(true);
    EXPECT_FALSE(find->isVisible());
}

// The headings' size hints follow their texts after rows come and go.
TEST_F(MatrixpadTest, HeadingHintsFollowTheirTextsAfterRowsChange) {
    QHeaderView* top = pad->table()->horizontalHeader();
    QHeaderView* side = pad->table()->verticalHeader();
    pad->setColWidth(0, 600);  // a fixed heading column
    const int topHeight = top->sizeHint().height();
    const int sideHeight = side->sizeHint().height();
    pad->setRows(3);
    // The second line of text makes the heading taller, so a size hint kept from before the change
    // would show up as too small.
    pad->setTextMatrix(0, 2, QStringLiteral("two\nlines"));
    EXPECT_GT(top->sizeHint().height(), topHeight);
    pad->setRows(12);
    pad->setTextMatrix(1, 0, QStringLiteral("1\n2\n3"));
    EXPECT_GT(side->sizeHint().height(), sideHeight);
    pad->setTextMatrix(1, 0, QStringLiteral("1"));
    // The hint must also shrink again once the three-line text is gone, not just keep its largest
    // value.
    EXPECT_EQ(side->sizeHint().height(), sideHeight);
}

TEST_F(MatrixpadTest, ProgramWritesTellOnlyTheCurrentCellWhileDrawing) {
    pad->GotoCell(2, 1);
    log.clear();
    pad->setTextMatrix(3, 1, "other cell");
    pad->setTextMatrix(2, 1, "same");
    // Writing the same text a second time is no change and is not told.
    pad->setTextMatrix(2, 1, "same");
    pad->setRedraw(false);
    pad->setTextMatrix(2, 1, "bulk");
    pad->setRedraw(true);
    pad->setShowEditor(false);
    pad->setTextMatrix(2, 1, "fill");
    pad->setShowEditor(true);
    // Just the first write of "same" is logged. The other cell, the repeated text, the write with
    // the redraw off and the one with the editor off all stay silent.
    EXPECT_EQ(log, QStringList({"Update 2,1", "Changed 2,1 same"}));
}

TEST_F(MatrixpadTest, KeyHandlersSwallowOrReplaceKeys) {
    // Setting the key to 0 swallows it. Taking 32 off a small letter gives its capital: "a" is 97
    // and becomes 65.
    onKeyPress = [](int& k) {
        if (k == 'q')
            k = 0;
        else if (k >= 'a' && k <= 'z')
            k -= 32;
    };
    onKeyDown = [](int& k) {
        if (k == 118)  // F7
            k = 0;
    };
    pad->GotoCell(1, 1);
    type("q");
    EXPECT_FALSE(pad->Editing());  // swallowed before it could open the editor
    type("abq");
    ASSERT_TRUE(pad->Editing());
    // "a" opens the editor as "A", "b" follows as "B", and "q" is dropped while the editor stays
    // open.
    EXPECT_EQ(pad->EditText(), "AB");
    // Swallowed on key down, so it neither changes the text nor ends the edit.
    key(Qt::Key_F7);
    key(Qt::Key_Return, "\r");
    EXPECT_EQ(pad->TextMatrix(1, 1), "AB");
    // A swallowed key down stops the key press too.
    log.clear();
    onKeyDown = [](int& k) { k = 0; };
    type("c");
    EXPECT_FALSE(pad->Editing());
    EXPECT_EQ(log, QStringList({"KeyDown 67 0"}));
}

TEST_F(MatrixpadTest, NumberColumnsTakeNumberCharactersOnly) {
    pad->setColKind(3, Matrixpad::KindNumber);
    pad->GotoCell(1, 3);
    type("a");
    EXPECT_FALSE(pad->Editing());
    type("1");
    ASSERT_TRUE(pad->Editing());
    // After the "1" already typed, the letters x, y and ก are refused one by one and the rest is
    // kept, comma and point included, which leaves 1,234.50.
    type("x,2y34.5ก0");
    EXPECT_EQ(pad->EditText(), "1,234.50");
    EXPECT_TRUE(editor()->alignment() & Qt::AlignRight);
    key(Qt::Key_Return, "\r");
    EXPECT_EQ(pad->TextMatrix(1, 3), "1,234.50");
    // A text column takes anything.
    pad->GotoCell(2, 1);
    type("a1ก");
    EXPECT_EQ(pad->EditText(), "a1ก");
}

TEST_F(MatrixpadTest, RowBackColourAndClassicColours) {
    // Red sits in the lowest byte of the number and blue in the highest: 189 + 214 * 256 + 253 *
    // 65536 = 16635581.
    EXPECT_EQ(Matrixpad::colorOf(16635581), QColor(189, 214, 253));
    EXPECT_EQ(Matrixpad::colorOf(16777215), QColor(Qt::white));
    pad->SetRowBackColor(2, Matrixpad::colorOf(16635581));
    // Grid row 2 is table row 1, and the colour covers all three data columns, the read-only one
    // too.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(pad->table()->item(1, c)->background().color(), QColor(189, 214, 253));
    EXPECT_TRUE(!pad->table()->item(0, 0) || pad->table()->item(0, 0)->background().style() == Qt::NoBrush);
}

TEST_F(MatrixpadTest, FocusEventsForTheWholeGrid) {
    QWidget window;
    auto* other = new QLineEdit(&window);
    // The grid moves into the window so that the focus can pass between it and the other field.
    pad->setParent(&window);
    pad->move(0, 40);
    pad->show();
    window.show();
    QApplication::setActiveWindow(&window);
    int got = 0;
    int lost = 0;
    QObject::connect(pad.get(), &Matrixpad::GotFocus, [&] { ++got; });
    QObject::connect(pad.get(), &Matrixpad::LostFocus, [&] { ++lost; });
    other->setFocus();
    pad->SetFocus();
    EXPECT_EQ(got, 1);
    pad->GotoCell(1, 1);
    type("x");  // focus moves into the cell editor: still the grid
    // Asking for the focus during an edit must neither close the editor nor count as a new
    // GotFocus.
    pad->SetFocus();
    EXPECT_TRUE(pad->Editing());
    EXPECT_EQ(got, 1);
    EXPECT_EQ(lost, 0);
    other->setFocus();
    EXPECT_EQ(lost, 1);
    // Leaving the grid commits the edit.
    EXPECT_FALSE(pad->Editing());
    EXPECT_EQ(pad->TextMatrix(1, 1), "x");
    // The fixture's unique_ptr owns the grid. Taken out of the window here, it is not deleted a
    // second time as the window's child.
    pad->setParent(nullptr);
}

TEST_F(MatrixpadTest, KeyCodes) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int code;
    };
    // The codes stand for keys rather than characters: 5 on the number pad is 101 but 53 in the
    // top row, and Shift with the parenthesis gives 57, the code of the 9 key. The Thai letter
    // keeps its own value.
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, 65},
        {Qt::Key_Z, Qt::ShiftModifier, 90},
        {Qt::Key_5, Qt::NoModifier, 53},
        {Qt::Key_5, Qt::KeypadModifier, 101},
        {Qt::Key_F7, Qt::NoModifier, 118},
        {Qt::Key_F9, Qt::NoModifier, 120},
        {Qt::Key_Escape, Qt::NoModifier, 27},
        {Qt::Key_Return, Qt::NoModifier, 13},
        {Qt::Key_Delete, Qt::NoModifier, 46},
        {Qt::Key_Down, Qt::NoModifier, 40},
        {Qt::Key_ParenLeft, Qt::ShiftModifier, 57},
        {0x0E01, Qt::NoModifier, 0x0E01},
    };
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(Matrixpad::keyCodeOf(&e), c.code) << c.key;
    }
    // The modifiers add up as bits: Shift and Alt together make 5, and Control alone is 2.
    EXPECT_EQ(Matrixpad::shiftOf(Qt::ShiftModifier | Qt::AltModifier), 5);
    EXPECT_EQ(Matrixpad::shiftOf(Qt::ControlModifier), 2);
}

TEST_F(MatrixpadTest, BulkFillOfSeveralHundredRowsKeepsEveryValueAndRaisesNoEvents) {
    pad->setRows(501);
    pad->setCols(12);
    pad->GotoCell(1, 1);
    log.clear();
    // The current cell 1,1 is among those written, so without this its change would be logged.
    pad->setRedraw(false);
    pad->ClearCells();
    for (int r = 1; r < 501; ++r)
        for (int c = 1; c < 12; ++c) pad->setTextMatrix(r, c, QString::number(r * 100 + c));
    pad->setRedraw(true);
    int sum = 0;
    for (int r = 1; r < 501; ++r) sum += pad->TextMatrix(r, 11).toInt();
    // Column 11 of row r holds 100r + 11. Over rows 1 to 500 that is 100 * 125250 + 11 * 500 =
    // 12530500, so a single lost or misplaced value would normally show.
    EXPECT_EQ(sum, 100 * 500 * 501 / 2 + 11 * 500);
    EXPECT_TRUE(log.isEmpty());
}

// Row and column headings written while the grid is not drawn reach the table's headings once
// it is drawn again, as do those written while it is drawn.
TEST_F(MatrixpadTest, HeadingsWrittenWithoutRedrawReachTheTablesHeadings) {
    pad->setRows(2001);
    pad->setRedraw(false);
    // Written while nothing is drawn, these must be kept by the grid and handed to the table when
    // the redraw comes back on.
    for (int r = 1; r < pad->Rows(); ++r) pad->setTextMatrix(r, 0, QStringLiteral("R%1").arg(r));
    pad->setTextMatrix(0, 2, QStringLiteral("second"));
    pad->setRedraw(true);
    pad->setTextMatrix(7, 0, QStringLiteral("seven"));
    pad->setTextMatrix(0, 3, QStringLiteral("third"));
    const QAbstractItemModel* m = pad->table()->model();
    // Header sections count from 0, so grid row r is section r - 1. The first, a middle and the
    // last row are sampled; row 7 was rewritten and is checked on its own.
    for (int r : {1, 2, 1000, 2000})
        EXPECT_EQ(m->headerData(r - 1, Qt::Vertical).toString(), QStringLiteral("R%1").arg(r));
    EXPECT_EQ(m->headerData(6, Qt::Vertical).toString(), QStringLiteral("seven"));
    EXPECT_EQ(pad->TextMatrix(7, 0), QStringLiteral("seven"));
    EXPECT_EQ(pad->TextMatrix(2000, 0), QStringLiteral("R2000"));
    // Still the text from SetUp: handing over the pending headings leaves the others as they were.
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("H1"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("second"));
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("third"));
    EXPECT_EQ(pad->TextMatrix(0, 3), QStringLiteral("third"));
}

// A fill put off runs once, when the cells are first read or the grid is shown; a later one
// replaces it and Clear drops it.
TEST_F(MatrixpadTest, DeferredFillRunsOnceOnFirstReadOrShow) {
    int runs = 0;
    const auto fillWith = [&](const QString& text) {
        // The text is copied into the closure because the fill runs after this helper has
        // returned; the counter and the grid are reached by reference.
        return [&, text] {
            ++runs;
            pad->setTextMatrix(1, 1, text);
        };
    };
    pad->deferFill(fillWith(QStringLiteral("old")));
    pad->deferFill(fillWith(QStringLiteral("new")));
    // Putting off a fill runs nothing, even though the grid is already visible.
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(pad->TextMatrix(1, 1), QStringLiteral("new"));
    EXPECT_EQ(pad->TextMatrix(1, 3), QString());
    // The second fill replaced the first, so "old" was never written, and the second read did not
    // run the fill again.
    EXPECT_EQ(runs, 1);

    pad->hide();
    pad->deferFill(fillWith(QStringLiteral("shown")));
    pad->show();
    EXPECT_EQ(runs, 2);
    // Read from the table itself, because TextMatrix would run a waiting fill and hide whether
    // showing the grid had done so.
    EXPECT_EQ(pad->table()->item(0, 0)->text(), QStringLiteral("shown"));

    pad->deferFill(fillWith(QStringLiteral("dropped")));
    pad->Clear();
    EXPECT_EQ(pad->TextMatrix(1, 1), QString());
    // The read above found no fill waiting after Clear, so the count stays at 2.
    EXPECT_EQ(runs, 2);
}

}  // namespace
