#pragma once
// The row grid of the posting layouts: the user templates' rows (account, side, amount
// variable) and the system voucher patterns' rows (given side, text and fill kind; only
// the account can be set). It sets the grid up, fills it from rows read for it, fills the name
// columns, accepts the side and variable as typed on either keyboard layout, runs the
// code cells' find and add-new, and holds the six row buttons.
#include "forms/GridRowCommands.h"

#include <QVariantList>
#include <QVector>
#include <QWidget>

#include <functional>

class Connection;
class Matrixpad;
class ProgressPanel;
class QPushButton;

class PatternRowGrid : public QWidget, public GridRowCommands {
    Q_OBJECT
public:
    enum class Mode { Template, System };
    // Template columns.
    enum { colAccno = 1, colAccname = 2, colDrCr = 3, colVarid = 4, colVarname = 5 };
    // System pattern columns.
    enum { colSysDrCr = 1, colRowDesc = 2, colSysAccno = 3, colSysAccname = 4, colFilltype = 5 };
    static constexpr int kRows = 51;  // the header row and 50 entry rows

    PatternRowGrid(Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    Matrixpad* Matrixpad1;
    ProgressPanel* ss_progressbar;  // shown while the rows load

    // Captions, widths, alignment, editable and code columns; row 1, column 1 current.
    void us_init_grid();
    // Hides the grid and suspends its drawing (false), or shows and redraws it (true).
    void us_show_grid(bool on);
    // Empties every entry cell; captions and column settings stay.
    void clearRows();
    // One grid row per result row from row 1: template rows read accno, accname, drcr,
    // varid, varname; pattern rows drcr, row_desc, accno, accname, filltype.
    void us_MoveDetail2FM(const std::function<QVector<QVariantList>()>& read);
    // Cell updates of a system pattern count only once the form is loaded.
    void setLoaded(bool loaded) { m_loaded = loaded; }
    // The row buttons enabled or not.
    void setRowButtonsEnabled(bool on);
    // A system pattern without rows takes new ones: rows can be inserted and deleted and
    // their side and text typed; otherwise only the accounts of its rows can be set.
    void setRowsOpen(bool open);

    static const QColor& sourceRowColor();
    // A cell's text as stored: trimmed, empty text (never NULL) when blank.
    static QString cellValue(const QString& text);  // rows whose account comes from the document

signals:
    // The user changed the rows (a key typed, a code found).
    void edited();

private:
    void cellEnter();
    void cellLeave();
    void cellUpdate();
    void cellTextChanged();
    void cellFindClick();
    void cellAddClick();
    void gridKeyDown(int& keyCode, int shift);

    Mode m_mode;
    QString m_oldAccno;  // column 1 of the current row when its cell was entered
    bool m_loaded = false;
};
