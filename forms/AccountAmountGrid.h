#pragma once
// The account amount grid: ledger lines (account, name, debit, credit, department,
// project, description) shown and edited in an editable grid of a fixed number of rows,
// with the debit and credit totals below it and the row commands above it. It only shows
// and edits lines: the form that carries it reads them, checks them and writes them. The
// opening balances, journal vouchers, proposed vouchers and the cancelled-voucher archive
// use it.
//
// Typing an account code shows its name (none for an unknown code); F7 or the cell's find
// button searches the detail accounts, F8 or its add-new button shows the chart of
// accounts. Amounts are exact; a cell that is no number counts 0 in the totals and is
// named by invalidAmountRow(). Totals follow every change of an account or an amount.
// With the balance command, its button or F9 in an amount cell puts the difference of the
// totals on the first free row.
//
// A long list may come a part at a time: the first lines with the rest still to read
// (LaterLines). Every line is read again, at once, when rows past the first come into
// sight, in idle time after the first paint, and before anything reads, checks or changes
// the lines. Meanwhile the totals show the sums of every line, as given.
#include "core/Decimal.h"
#include "forms/GridRowCommands.h"

#include <QVector>
#include <QWidget>

#include <functional>
#include <optional>

class Matrixpad;
class QPushButton;
class QTimer;
class TallyField;

struct AccountLine {
    QString accno;
    QString accname;
    Decimal debit;
    Decimal credit;
    QString depid;
    QString projectid;
    QString description;
    int row = 0;  // grid row it was read from (from 1); 0 for a line not from the grid
};

class AccountAmountGrid : public QWidget, public GridRowCommands {
    Q_OBJECT
public:
    enum Column { colAccno = 1, colAccname, colDebit, colCredit, colDepid, colProjectid, colDescription };

    struct Options {
        int rows = 15;                      // data rows; the grid adds none by itself
        bool showDescription = false;       // the description column
        bool editDimensions = false;        // department and project cells may be typed
        bool readOnly = false;              // shows lines only (an archive)
        bool balanceCommand = false;        // cmdBalance and F9 in an amount cell run balance()
        bool totalsBesideCommands = false;  // the totals at the right of the row commands, not below
    };

    explicit AccountAmountGrid(Options options, QWidget* parent = nullptr);

    // The lines after the first ones given: `read(from, count)` gives up to `count` of them
    // from the from-th line on (0 the first of all), in order; `total` counts every line,
    // the first ones included, and `debit` and `credit` are the sums of them all.
    struct LaterLines {
        int total = 0;
        Decimal debit, credit;
        std::function<QVector<AccountLine>(int from, int count)> read;
    };

    // Replaces what the grid holds (lines past the last data row are not shown: see
    // fits()); a zero amount shows as an empty cell. Totals are recomputed. A long list on a
    // grid in sight writes the lines in sight and a screenful below them at once and the rest
    // as lines still to read (LaterLines), from what it was given.
    void setLines(const QVector<AccountLine>& lines);
    // The same in a grid of `rows` data rows, or of as many as the lines: the rows set in the
    // same pass, the grid drawn once.
    void setLines(const QVector<AccountLine>& lines, int rows);
    // The same for the first of `later.total` lines; the rest are read as they are needed,
    // and the totals show the sums given.
    void setLines(const QVector<AccountLine>& first, LaterLines later);
    // Every line is in the grid (none still to read).
    bool isComplete() const { return !m_later; }
    // Reads every line again in one read, the first ones too, and shows them; a read that
    // fails throws and leaves the rest to read.
    void readAll();
    // The data rows the grid shows at once at its height (before it is laid out, at the
    // screen's height), a row cut at the bottom included.
    int rowsInSight() const;
    // Sets the number of data rows; rows added are numbered and as tall as the others.
    void setRowCount(int rows);
    // Whether that many lines fit in the grid.
    bool fits(int count) const;
    // The rows holding anything (an account, an amount, a department, a project or a
    // description), in grid order, with their row numbers; amounts that are no number
    // read as 0. Lines still to read are read first.
    QVector<AccountLine> lines();
    // The first row whose debit or credit text is no number, 0 when none.
    int invalidAmountRow();
    // Empties every row and both totals.
    void clear();

    Decimal totalDebit() const;
    Decimal totalCredit() const;
    // Recomputes both totals from the rows.
    void calcTotals();
    // Puts the difference of the totals, rounded to cents, as a debit or credit on the first
    // row whose two amounts are 0; nothing when the totals agree or no row is free.
    void balance();
    // Makes the cell current and gives the grid the focus.
    void goToRow(int row, int col = colAccno);

    Matrixpad* grd_Post2gl;
    TallyField* txtSumDr;
    TallyField* txtSumCr;
    QPushButton* cmdBalance = nullptr;  // only with the balance command

    // A cell's amount text as it is shown: "#,##0.00" (more places when it has them),
    // empty for zero.
    static QString showAmount(const Decimal& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The user changed the lines (typed, picked, a row command).
    void changed();

private:
    void setUpGrid();
    void numberRows();
    void onCellEnter();
    void onCellLeave();
    void onTextChanged();
    void onFind();
    void onAdd();
    void onKeyDown(int& keyCode, int shift);
    void edited();
    // Writes the lines as setLines does, into the first `upTo` rows only where given (all rows
    // when the grid was written by another hand since), its totals then left to the caller.
    void writeLines(const QVector<AccountLine>& lines, int rowCount, int upTo = -1);
    // A long list's first lines now and the rest kept for later (LaterLines); false when the
    // list is written whole at once.
    bool writeFirstLines(const QVector<AccountLine>& lines, int rowCount);
    static std::optional<std::pair<Decimal, Decimal>> shownSums(const QVector<AccountLine>& lines);
    // Writes a line into the grid's row as setLines does; adds its amounts as written to
    // `sums`, which a sum past the range empties.
    void writeRow(int row, const AccountLine& line, bool known, std::optional<std::pair<Decimal, Decimal>>& sums);
    // Reads the rest when the rows in sight and a screenful below them go past the lines read.
    void readInSight();
    // readAll for a slot: a failure is reported and gives false.
    bool readAllReported();

    // A row as setLines last wrote it: the line, its amount texts and their values.
    struct WrittenRow {
        AccountLine line;
        QString debit, credit;
        std::optional<Decimal> debitValue, creditValue;
    };

    Options m_options;
    // The rows setLines wrote, while the grid's write count is m_writtenAt: the next
    // setLines writes only the cells that differ.
    QVector<WrittenRow> m_written;
    quint64 m_writtenAt = 0;
    int m_filling = 0;
    QString m_oldAccno;
    QString m_oldDebit;
    QString m_oldCredit;
    // The lines still to read, after the first m_linesRead shown.
    std::optional<LaterLines> m_later;
    int m_linesRead = 0;
    QTimer* m_idle = nullptr;
    bool m_idleAfterPaint = false;
    int m_reading = 0;  // readAll is reading
};
