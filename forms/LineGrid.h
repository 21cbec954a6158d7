#pragma once
// What shows and edits a document's line list, and the generic one: an editable grid laid
// out from a line descriptor (its rows shown at first; the list grows past them, keeping
// one blank line after the last one that holds something), with the row commands above it and the totals of its summed
// columns beside them. The grid holds the lines as typed values: a cell left is read into
// its line (a code's name filled from the catalogue, an amount shown with its places and
// never rounded), and what the form reads is that list, with the value of a cell still
// being typed when its text reads as one. A cell whose text is no value of its kind is
// kept as typed and named by invalidRow(), so a save can refuse it.
//
// Order of events, whenever a value of a line really changes (typed and committed, picked
// from a search or the calendar, written by setValue): the names of a changed code are
// filled (codeChanged), the line rule runs, then the totals follow and changed() is raised
// once. A value written again unchanged raises nothing, and what a rule or a changed()
// handler writes raises no further rule call or changed() (no re-entry).
#include "documents/DocumentLines.h"
#include "forms/GridRowCommands.h"

#include <QFont>
#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class Matrixpad;
class QFontMetrics;
class QHBoxLayout;
class QLabel;
class QPushButton;
class TallyField;
class frmCalendar;

// A view of one line list of a document.
class LineEditor {
public:
    virtual ~LineEditor() = default;
    // The lines in grid order (line n is grid row n; blank lines in between are kept).
    virtual DocumentLines lines() const = 0;
    // How many lines lines() gives, and its line `row` (from 0, below that count), each
    // read without the other lines where the editor can.
    virtual int lineCount() const { return int(lines().size()); }
    virtual DocumentLine line(int row) const { return lines().at(row); }
    // Replaces every line; the totals follow.
    virtual void setLines(const DocumentLines& lines) = 0;
    // The first row whose cell text is no value of its column's kind; 0 when none.
    virtual int invalidRow() const = 0;
    // Makes the row's cell current and gives the grid the focus.
    virtual void goToRow(int row, int column) = 0;
    // Ends a cell still being typed and reads it into the lines.
    virtual void commit() = 0;
    // The grid that shows the lines, if one does.
    virtual Matrixpad* cells() const { return nullptr; }
    // The one line (from 0) changed alone since the last call, -1 when more changed, none
    // did, the lines were replaced or it is not known; each call starts the count again.
    virtual int takeEditedLine() { return -1; }
};

class LineGrid : public QWidget, public LineEditor, public GridRowCommands {
    Q_OBJECT
public:
    // Runs when the value of `column` of a line changed from `before`; it may change other
    // columns of the line, which the grid then shows.
    using LineRule = std::function<void(DocumentLine& line, int column, const QVariant& before)>;
    // A key's command on the current line; what it changes is written as setValue writes.
    using LineKey = std::function<void(DocumentLine& line)>;

    // The grid is named gridName; column n of the descriptor is grid column n + 1.
    LineGrid(LineDescriptor descriptor, const QString& gridName, QWidget* parent = nullptr);
    ~LineGrid() override;

    const LineDescriptor& descriptor() const { return m_d; }

    // Runs a date cell's calendar window in place of its modal loop when set (CalendarRun).
    std::function<void(frmCalendar&)> runCalendar;

    DocumentLines lines() const override;
    int lineCount() const override;
    DocumentLine line(int row) const override;
    void setLines(const DocumentLines& lines) override;
    int invalidRow() const override;
    void goToRow(int row, int column) override;
    void commit() override;
    Matrixpad* cells() const override { return grid; }
    // The edits are counted for each reader apart, a reader's call starting its own count
    // again: the document's reads (takeEditedLine()) and the totals that follow the grid.
    enum class EditReader { Document, Totals };
    int takeEditedLine() override { return takeEditedLine(EditReader::Document); }
    int takeEditedLine(EditReader reader);
    // What takeEditedLine(reader) gives now, the count going on.
    int editedLine(EditReader reader) const;

    // The total of a summed column as shown (descriptor index); 0 for another column.
    Decimal total(int column) const;
    // The total box of a summed column; nullptr for another column.
    TallyField* totalBox(int column) const;
    // The caption beside a total box (the column's own caption until set).
    void setTotalCaption(int column, const QString& caption);

    // Sets one value of a line as the user would (the rule run, the name of a code filled,
    // totals recomputed); row from 1. An unchanged value does nothing.
    void setValue(int row, int column, const QVariant& value);

    void setLineRule(LineRule rule) { m_rule = std::move(rule); }
    // Runs `action` when `keyCode` is pressed in `column` of a line (the cell being typed
    // committed first); the key goes no further.
    void setLineKey(int keyCode, int column, LineKey action);
    // Gives `column` the find and add buttons of a code cell (F7, F8) for a look-up of the
    // form's own: find may change the line (written as setValue writes), add opens what
    // the form opens. Either may be empty.
    void setCellButtons(int column, LineKey find, std::function<void()> add);

    // The current line (from 1; 0 on the caption row) and column (descriptor index).
    int currentRow() const;
    int currentColumn() const;

    Matrixpad* grid;
    // Where a form adds its own controls of the tab (a check box, a status list).
    QHBoxLayout* tools;

protected:
    // The grid's view resized: the fill column follows. A cell shown cut tells its whole
    // text as its tool tip.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A value of the lines changed (committed, picked, written by setValue, a row command).
    void changed();
    // A code cell of the row changed (descriptor column): the form may fill more of the line.
    void codeChanged(int row, int column);

private:
    void setUpGrid();
    void showLine(int row);
    void showLines();
    void readRow(int row);
    void readAll();
    void onCellLeave();
    void onFind();
    void onAdd();
    void onDate();
    void lineChanged(int row, int column, const QVariant& before);
    int gridRows() const;
    void fitRows();
    void onKeyDown(int& keyCode, int shift);
    // Runs a command on the current line and writes what it changed.
    void runOnLine(const LineKey& action, int column);
    void fillNames(int row, int column);
    void calcTotals();
    void edited();
    void fitDateColumns();
    void fitTexts(int firstRow, int lastRow);
    void fitFillColumn();
    // A text's width in the grid's font, measured once and kept while the font stays: an
    // edit of a line measures its row again, whose other cells hold what they held.
    int textWidth(const QFontMetrics& fm, const QString& text);

    // The value of the cell still being typed, when its text reads as one, noted as an
    // edit of its line.
    struct Typed {
        int line;  // from 0
        int column;
        QVariant value;
    };
    std::optional<Typed> typedValue() const;
    // A change of one line (from 0) since takeEditedLine(), or of them all.
    void noteEdit(int line) const;
    void noteReplaced();

    LineDescriptor m_d;
    DocumentLines m_lines;  // one per grid row, as committed
    // What commit() found of unwritten cells: the lines it read back (sharing m_lines' data
    // until either changes) and the first of them with an editable cell that gives no value.
    DocumentLines m_scanned;
    int m_scannedInvalid = 0;
    // The lines' changes since a reader's takeEditedLine(): none, one line's or more. A line
    // given with a cell still being typed counts as changed then and at the next count,
    // unless the line holds the value given by then (its cell committed).
    enum class Edits { None, One, More };
    struct EditCount {
        Edits edits = Edits::More;
        int line = -1;
        int typedLine = -1;  // the cell typed when a line was last given with it
        int typedColumn = -1;
        QVariant typedGiven;
        void note(int changed);
    };
    mutable EditCount m_edits[2];  // one for each EditReader
    QVector<TallyField*> m_totals;
    QVector<QLabel*> m_totalCaptions;
    LineRule m_rule;
    struct KeyCommand {
        int keyCode;
        int column;
        LineKey action;
    };
    QVector<KeyCommand> m_keys;
    struct CellButtons {
        int column;
        LineKey find;
        std::function<void()> add;
    };
    QVector<CellButtons> m_buttons;
    QFont m_widthsFont;
    QHash<QString, int> m_widths;
    int m_filling = 0;
    int m_batch = 0;  // steps of one change under way: changed() waits for the outermost
    bool m_inRule = false;
    bool m_emitting = false;
};
