/*
 * Shows and edits the rows of a posting template in a grid with row buttons and a progress panel,
 * in one of two column layouts chosen by the mode at construction. us_init_grid sets up the
 * columns, us_MoveDetail2FM fills the rows from a reader the caller passes in, and the cell
 * handlers then turn typed sides and variables into their codes and keep the name columns in step
 * with the code columns. Handlers work on the grid's current row and column, and row 0 is the
 * heading. User changes are reported through the edited signal; nothing here writes to the
 * database.
 */
#include "ledger/PatternRowGrid.h"

#include "core/MsgBox.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "forms/mLookup.h"
#include "forms/mMasterForm.h"
#include "ledger/PatternKeys.h"
#include "widgets/Matrixpad.h"
#include "widgets/ProgressPanel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Column 0 has no caption; columns 1 to 5 take the five values of a row read.
constexpr int kCols = 6;
constexpr int kShownLines = 7;
constexpr int kF7 = 118;
constexpr int kF8 = 119;

}  // namespace

// The mode must be set before the connections at the end, which differ by mode. The widgets made
// here are children of this one, so Qt deletes them with it.
PatternRowGrid::PatternRowGrid(Mode mode, QWidget* parent) : QWidget(parent), m_mode(mode) {
    setObjectName(QStringLiteral("fraRows"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    // The grids of the layouts show the clearing command before cutting and copying.
    cmdInsertRow = gridCommand(this, "cmdInsertRow", QStringLiteral("แทรกบรรทัด"));
    cmdDelRow = gridCommand(this, "cmdDelRow", QStringLiteral("ลบบรรทัด"));
    cmdDeletText = gridCommand(this, "cmdDeletText", QStringLiteral("ลบ"));
    cmdCutRow = gridCommand(this, "cmdCutRow", QStringLiteral("ตัด"));
    cmdCopyRow = gridCommand(this, "cmdCopyRow", QStringLiteral("คัดลอก"));
    cmdPasteRow = gridCommand(this, "cmdPasteRow", QStringLiteral("วาง"));
    for (QPushButton* b : {cmdInsertRow, cmdDelRow, cmdDeletText, cmdCutRow, cmdCopyRow, cmdPasteRow})
        buttons->addWidget(b);
    buttons->addStretch();
    box->addLayout(buttons);

    Matrixpad1 = new Matrixpad(this);
    Matrixpad1->setObjectName(QStringLiteral("Matrixpad1"));
    Matrixpad1->setCols(kCols);
    Matrixpad1->setRows(kRows);
    // Room for its heading and seven lines at their own height: with the progress panel shown
    // under it the window still stands whole on a 1366x768 screen at 125%.
    Matrixpad1->setShownRows(kShownLines);
    box->addWidget(Matrixpad1, 1);
    ss_progressbar = new ProgressPanel(this);
    ss_progressbar->setObjectName(QStringLiteral("ss_progressbar"));
    box->addWidget(ss_progressbar);

    // Each row button is the grid's own operation on the current row; none counts as an edit.
    Matrixpad* g = Matrixpad1;
    connectRowCommands(
        this, g, [] {}, [] {});

    connect(g, &Matrixpad::GridKeyDown, this, &PatternRowGrid::gridKeyDown);
    connect(g, &Matrixpad::CellTextChanged, this, &PatternRowGrid::cellTextChanged);
    connect(g, &Matrixpad::CellFindClick, this, &PatternRowGrid::cellFindClick);
    connect(g, &Matrixpad::CellAddClick, this, &PatternRowGrid::cellAddClick);
    if (m_mode == Mode::Template) {
        // Codes up to 31 are control characters, such as Tab (9) and Enter (13), and do not count
        // as an edit here.
        connect(g, &Matrixpad::GridKeyPress, this, [this](int& ascii) {
            if (ascii > 31) emit edited();
        });
        connect(g, &Matrixpad::CellEnter, this, &PatternRowGrid::cellEnter);
        connect(g, &Matrixpad::CellLeave, this, &PatternRowGrid::cellLeave);
    } else {
        // In this mode the cell is tidied on its update event; the enter and leave handlers, with
        // the remembered account, serve Template mode alone.
        connect(g, &Matrixpad::CellUpdate, this, [this](int) { cellUpdate(); });
    }
}

// The result is never a null QString. Qt tells null from empty, and its SQL module binds a null
// string as NULL, so a blank cell comes back as an empty text instead.
QString PatternRowGrid::cellValue(const QString& text) {
    const QString t = text.trimmed();
    return t.isNull() ? QStringLiteral("") : t;
}

const QColor& PatternRowGrid::sourceRowColor() {
    static const QColor c(189, 214, 253);
    return c;
}

// Works on the columns and rows the constructor created, so a width or caption added here also
// needs kCols to grow. In System mode the fifth column gets no caption and width 0: it is hidden
// but still holds the value loaded into it.
void PatternRowGrid::us_init_grid() {
    Matrixpad& g = *Matrixpad1;
    const bool sys = m_mode == Mode::System;
    const QStringList captions =
        sys ? QStringList{QStringLiteral("DR/CR"), QStringLiteral("รายการ"), QStringLiteral("รหัสผังบัญชี"),
                          QStringLiteral("ชื่อผังบัญชี"), QString()}
            : QStringList{QStringLiteral("รหัสผังบัญชี"), QStringLiteral("ชื่อผังบัญชี"), QStringLiteral("DR/CR"),
                          QStringLiteral("รหัสรายการ"), QStringLiteral("ชื่อรายการ")};
    const int widths[] = {375,           sys ? 795 : 1575, sys ? 4050 : 3500, sys ? 1455 : 750, sys ? 4050 : 1065,
                          sys ? 0 : 3500};
    for (int c = 1; c < g.Cols(); ++c) g.setTextMatrix(0, c, captions.value(c - 1));
    for (int c = 0; c < g.Cols(); ++c) g.setColWidth(c, widths[c]);
    if (sys) {
        // The side and description columns start closed and are opened by setRowsOpen; the account
        // name and fill type stay closed. The account code is left out of this list, so it is not
        // closed here.
        for (int c : {colSysDrCr, colRowDesc, colSysAccname, colFilltype}) g.setColEditable(c, false);
        g.setColAlignment(colSysAccno, Matrixpad::AlignLeft);
        g.setColKind(colSysAccno, Matrixpad::KindCode);
    } else {
        for (int c : {colAccno, colVarid, colVarname}) g.setColAlignment(c, Matrixpad::AlignLeft);
        g.setColKind(colAccno, Matrixpad::KindCode);
        g.setColKind(colVarid, Matrixpad::KindCode);
        g.setColEditable(colAccname, false);
        g.setColEditable(colVarname, false);
    }
    for (int r = 1; r < g.Rows(); ++r) g.setRowHeight(r, 350);
    g.setRowHeight(0, 400);
    // Alignment and bold are set without a cell position, so the cursor is moved to each heading
    // cell first and put back on the first data cell afterwards.
    for (int c = 1; c < g.Cols(); ++c) {
        g.GotoCell(0, c);
        g.setCellAlignment(Matrixpad::AlignCenter);
        g.setCellFontBold(true);
    }
    g.GotoCell(1, 1);
}

// Painting is switched together with visibility, so hiding the grid also stops its redraw until a
// call with true.
void PatternRowGrid::us_show_grid(bool on) {
    Matrixpad1->setVisible(on);
    Matrixpad1->setRedraw(on);
}

void PatternRowGrid::clearRows() {
    Matrixpad& g = *Matrixpad1;
    g.ClearCells();
    // ClearCells is followed by a repaint of every row, because loading may have coloured some of
    // them with sourceRowColor.
    for (int r = 1; r < g.Rows(); ++r) g.SetRowBackColor(r, Qt::white);
}

// This covers the insert and delete buttons too, which setRowsOpen also switches in System mode;
// whichever of the two is called last decides their state.
void PatternRowGrid::setRowButtonsEnabled(bool on) {
    for (QPushButton* b : {cmdInsertRow, cmdDelRow, cmdDeletText, cmdCutRow, cmdCopyRow, cmdPasteRow})
        b->setEnabled(on);
}

// Opens or closes the structure of a System template: its sides, descriptions and number of rows.
// In Template mode the call does nothing.
void PatternRowGrid::setRowsOpen(bool open) {
    if (m_mode != Mode::System) return;
    Matrixpad1->setColEditable(colSysDrCr, open);
    Matrixpad1->setColEditable(colRowDesc, open);
    cmdInsertRow->setEnabled(open);
    cmdDelRow->setEnabled(open);
}

void PatternRowGrid::us_MoveDetail2FM(const std::function<QVector<QVariantList>()>& read) {
    Matrixpad& g = *Matrixpad1;
    QWidget* form = this;  // the grid's own progress panel
    const bool sys = m_mode == Mode::System;
    try {
        // The reader runs before anything is cleared, so if it throws, the rows already shown stay
        // as they were. Errors are shown to the user and not passed on to the caller.
        const QVector<QVariantList> rows = read();
        // With no rows the upper limit is 1, so the progress range is not empty.
        us_show_progressbar(form, true, 0, qMax(1, int(rows.size())), QStringLiteral("Loading..."));
        g.setRedraw(false);
        clearRows();
        int r = 1;
        for (const QVariantList& values : rows) {
            us_step_progressbar(form, QStringLiteral(" Loading..."));
            // Row 0 is the heading, so data row r needs r + 1 rows in all: a grid of 10 rows holds
            // data rows 1 to 9, and the tenth makes it 11. The new row needs its height set, as
            // us_init_grid only reached the rows of its time.
            if (r >= g.Rows()) {  // more rows than the grid holds: it grows
                g.setRows(r + 1);
                g.setRowHeight(r, 350);
            }
            // Each row must hold at least five values, as at() requires a valid index. Value 0
            // goes to column 1 and value 4 to column 5.
            for (int c = 0; c < 5; ++c) {
                QString text = textFromDb(values.at(c));
                // The stored letter becomes the text shown: D gives DR, C gives CR with three
                // leading spaces, and anything else a blank cell.
                if (sys && c == 0) {
                    const QString side = text.toUpper();
                    text = side == QLatin1String("D")   ? QStringLiteral("DR")
                           : side == QLatin1String("C") ? QStringLiteral("   CR")
                                                        : QString();
                }
                g.setTextMatrix(r, c + 1, text);
            }
            if (sys)
                g.SetRowBackColor(
                    r, textFromDb(values.at(4)) == QLatin1String("S") ? sourceRowColor() : QColor(Qt::white));
            ++r;
        }
        if (sys) g.GotoCell(1, colSysAccno);
        g.setRedraw(true);
    } catch (const std::exception& e) {
        // Redraw was turned off before the rows were filled, so it must come back on here as well,
        // or the grid would stay frozen after an error.
        g.setRedraw(true);
        us_hide_progressbar(form);
        us_show_error(QStringLiteral("us_MoveDetail2FM"), e);
        return;
    }
    us_hide_progressbar(form);
}

// ---- cell events ----------------------------------------------------------------------------

void PatternRowGrid::cellEnter() {
    // Remembers the row's account on entry; cellLeave compares with it and skips its checks when
    // it is empty.
    if (Matrixpad1->Row() > 0) m_oldAccno = Matrixpad1->TextMatrix(Matrixpad1->Row(), colAccno);
}

// A side or variable is tested when its cell is left, on a row that had an account.
void PatternRowGrid::cellLeave() {
    Matrixpad& g = *Matrixpad1;
    const int row = g.Row();
    if (row < 1 || m_oldAccno.isEmpty()) return;
    switch (g.Col()) {
        case colAccno:
            if (g.TextMatrix(row, colAccno) != m_oldAccno) g.SetFocus();
            return;
        case colDrCr:
            // Text that matches no accepted form empties the cell: กพ becomes DR, while Dr becomes
            // blank.
            g.setTextMatrix(row, colDrCr, uf_check_drcr(g.TextMatrix(row, colDrCr)));
            break;
        case colVarid:
            g.setTextMatrix(row, colVarid, uf_check_varid(g.TextMatrix(row, colVarid)).toUpper());
            break;
        default:
            break;
    }
    g.SetFocus();
}

// A row whose account comes from the document keeps no account of its own.
void PatternRowGrid::cellUpdate() {
    Matrixpad& g = *Matrixpad1;
    if (m_loaded && g.Col() == colSysDrCr && g.Row() > 0) {
        const QString side = uf_check_drcr(g.TextMatrix(g.Row(), colSysDrCr));
        // The credit side is indented as in loading. uf_check_drcr trims its input, so a cell that
        // already holds the indented CR comes out unchanged.
        g.setTextMatrix(g.Row(), colSysDrCr, side == QLatin1String("CR") ? QStringLiteral("   CR") : side);
        return;
    }
    if (!m_loaded || g.Col() != colSysAccno || g.Row() < 1) return;
    if (g.TextMatrix(g.Row(), colFilltype).trimmed() == QLatin1String("S"))
        g.setTextMatrix(g.Row(), colSysAccno, QString());
}

void PatternRowGrid::cellTextChanged() {
    Matrixpad& g = *Matrixpad1;
    const int row = g.Row();
    if (row < 1) return;
    if (m_mode == Mode::System) {
        // The name is looked up from the row's account whichever column changed, while Template
        // mode looks up only the name belonging to the changed column.
        g.setTextMatrix(row, colSysAccname, codeName(CodeKind::Account, g.TextMatrix(row, colSysAccno)));
    } else if (g.Col() == colAccno) {
        g.setTextMatrix(row, colAccname, codeName(CodeKind::Account, g.TextMatrix(row, colAccno)));
    } else if (g.Col() == colVarid) {
        g.setTextMatrix(row, colVarname, codeName(CodeKind::TemplateVariable, g.TextMatrix(row, colVarid)));
    }
}

void PatternRowGrid::cellFindClick() {
    Matrixpad& g = *Matrixpad1;
    const int row = g.Row();
    if (m_mode == Mode::System) {
        if (row < 1) return;
        // The search result goes to the account column whatever the current column is; gridKeyDown
        // calls this only from that column.
        g.setTextMatrix(row, colSysAccno, searchCode(CodeKind::Account, g.EditText()));
        emit edited();
        return;
    }
    if (row < 1) return;
    const int col = g.Col();
    if (col == colAccno)
        g.setTextMatrix(row, colAccno, searchCode(CodeKind::Account, g.EditText()));
    else if (col == colVarid)
        g.setTextMatrix(row, colVarid, searchCode(CodeKind::TemplateVariable, g.EditText()));
    g.SetFocus();
    emit edited();
}

void PatternRowGrid::cellAddClick() {
    const int col = Matrixpad1->Col();
    // Variables are a fixed set, C1 to C8 in uf_check_varid, so adding one is refused with a
    // message; only accounts open their master window.
    if (m_mode == Mode::Template && col == colVarid) {
        MsgBox(QStringLiteral("ไม่อนุญาติให้ทำการเพิ่มรหัสรายการ.."), MsgStyle::Information, kAppTitle);
        return;
    }
    const int accountCol = m_mode == Mode::System ? int(colSysAccno) : int(colAccno);
    if (col == accountCol) showMasterForm(codeLookup(CodeKind::Account).window);
}

void PatternRowGrid::gridKeyDown(int& keyCode, int shift) {
    Q_UNUSED(shift);
    const int col = Matrixpad1->Col();
    if (m_mode == Mode::System) {
        // F7 searches and F8 adds, the same actions as the cell's own buttons. In Template mode F8
        // answers only on the account column, so the refusal message for variables comes from the
        // add click alone.
        if (col == colSysAccno && keyCode == kF7) cellFindClick();
        if (col == colSysAccno && keyCode == kF8) cellAddClick();
    } else {
        if (keyCode == kF7 && (col == colAccno || col == colVarid)) cellFindClick();
        if (keyCode == kF8 && col == colAccno) cellAddClick();
    }
    if (keyCode > 31) emit edited();
}
