#pragma once
// The editable grid of the data-entry forms: a grid of text cells with a fixed header
// row 0 and a fixed left column 0, data rows 1..Rows()-1, an in-cell editor, per-column
// kinds (plain text, code with find and add-new buttons, date with a masked editor and a
// calendar button, number), and a row store for
// copy/cut/paste of whole rows. The row count is set by the form; the grid adds none.
#include <QColor>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QTableWidget;

class Matrixpad : public QWidget {
    Q_OBJECT
public:
    enum ColumnKind { KindText = 0, KindCode = 5, KindDate = 6, KindNumber = 7 };
    // The classic alignment numbers: 0..8 are left/centre/right by top/centre/bottom
    // (1 left, 4 centre, 7 right); 9, the default, puts numbers right and text left.
    enum Alignment { AlignLeft = 1, AlignCenter = 4, AlignRight = 7, AlignGeneral = 9 };

    explicit Matrixpad(QWidget* parent = nullptr);
    ~Matrixpad() override;

    // Counts include the fixed header row and left column.
    int Rows() const;
    void setRows(int rows);
    int Cols() const;
    void setCols(int cols);

    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);

    // The current cell.
    int Row() const;
    void setRow(int row);
    int Col() const;
    void setCol(int col);
    void GotoCell(int row, int col);

    bool Redraw() const;
    void setRedraw(bool on);

    // Counts every write of a cell's text and every change of the rows or columns, by the
    // program or the user: the owner that wrote the grid last knows it still holds what
    // was written while the count stands.
    quint64 cellWrites() const;

    // Sizes in twips (1440 to the inch), as the forms give them.
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    int RowHeight(int row) const;
    void setRowHeight(int row, int twips);
    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    // Alignment and emphasis of the current cell.
    void setCellAlignment(int alignment);
    void setCellFontBold(bool bold);

    bool ColEditable(int col) const;
    void setColEditable(int col, bool editable);
    int ColKind(int col) const;
    void setColKind(int col, int kind);

    // The text of the current cell as the user sees it in the editor.
    QString EditText() const;
    void setEditText(const QString& text);
    bool ShowEditor() const;
    void setShowEditor(bool show);

    // Empty every data cell; the header row and column settings stay.
    void Clear();
    void ClearCells();
    // Row operations on the current row.
    void InsertRow();
    void DeleteRow();
    void CopyRow();
    void CutRow();
    void PasteRow();
    void DeleteText();
    void SetRowBackColor(int row, const QColor& color);
    // A classic colour number (red + 256 * green + 65536 * blue) as a QColor; note that
    // QColor(int) reads the number the other way round.
    static QColor colorOf(qint64 color);

    // Gives the grid the focus; an open cell editor keeps it.
    void SetFocus();
    // True while the in-cell editor is open.
    bool Editing() const;
    // Whether the form around sees the next key stroke first (its key preview): not while
    // the grid has the focus, except for the key after an Escape in the grid.
    bool FormSeesKeys() const;
    // Writes a cell still open in its editor into the grid, as leaving it would.
    void CommitEdit();

    // Classic key code of a key event (65 for A, 13 Enter, 27 Escape, 112 F1 ...) and the
    // shift state (1 Shift, 2 Ctrl, 4 Alt), as GridKeyDown passes them.
    static int keyCodeOf(const QKeyEvent* event);
    static int shiftOf(Qt::KeyboardModifiers modifiers);

    QTableWidget* table() const;

    // The lines the grid keeps room for in a layout, with its heading and a scroll bar under
    // them, at the heights its rows have when the layout asks (0, the default: the table's
    // own least height). A minimum height given to the grid stands over it. The table always
    // fills the grid: a table kept taller than its grid would be cut by it.
    void setShownRows(int rows);
    QSize minimumSizeHint() const override;

    // Puts off writing the cells until the grid is shown or anything reads or writes its
    // cells: `fill` runs once then. A later call replaces a fill not yet run; an empty one
    // drops it. Clear drops it too.
    void deferFill(std::function<void()> fill);
    // True while a fill put off has not run: the cells hold nothing of it yet.
    bool fillPending() const;
    // Whether the editor that owns the grid empties it itself: a form's clear of all its
    // controls passes it by.
    void setOwnerClears(bool on);
    bool ownerClears() const;

signals:
    void GridKeyDown(int& keyCode, int shift);
    void GridKeyPress(int& keyAscii);
    void CellEnter();
    void CellLeave();
    void CellUpdate(int unused);
    void CellTextChanged();
    void CellFindClick();
    void CellAddClick();
    void CellDateClick();
    // The text in the open cell editor was typed (the cell itself holds the old text until
    // the edit ends).
    void EditChange();
    void GotFocus();
    void LostFocus();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Runs a fill put off.
    void flush() const;

    struct Impl;
    Impl* d;
};
