#pragma once
// The data control of the data grid: runs a query text on a Connection and serves its
// rows to a view. Rows are read incrementally from one forward query: a first batch at
// Refresh, more when the view scrolls (canFetchMore/fetchMore), when a find or a move
// needs them, and the rest in idle time, so a long list shows at once and the query is
// not held open for long. Sorting runs the query again with ORDER BY the column.
//
// With key fields set (fields whose values tell the rows apart), a sort by a text column
// pages instead: the rows are read a page at a time by a KeyedPager (db/KeyedPager.h),
// whose rows are counted in idle time and whose finds ask the database.
#include "db/KeyedPager.h"
#include "db/RowBlocks.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Connection;
class QTimer;

class QuerySource : public QAbstractTableModel, private KeyedPager::Listener {
    Q_OBJECT
public:
    // Field type codes, as the classic data control reports them.
    enum FieldTypeCode : int {
        adEmpty = 0,
        adInteger = 3,
        adDouble = 5,
        adBoolean = 11,
        adNumeric = 131,
        adDBTimeStamp = 135,
        adVarChar = 200,
        adLongVarBinary = 205
    };
    // How a column's cells are shown.
    enum CellDisplay { DisplayValue = 0, DisplayDate = 1, DisplayNumber = 2 };
    // Failure numbers: no current row, and a field name that the result does not hold.
    enum : int { NoCurrentRow = 3021, ItemNotFound = 3265 };

    explicit QuerySource(QObject* parent = nullptr);
    ~QuerySource() override;

    void setConnection(Connection* conn);
    Connection* connection() const { return m_conn; }
    // The query text (from inside the program only: it is run as it stands), with the values
    // bound to its "?" marks in order.
    QString RecordSource() const { return m_sql; }
    QVariantList RecordSourceValues() const { return m_values; }
    void setRecordSource(const QString& sql, const QVariantList& values = {}) {
        m_sql = sql;
        m_values = values;
    }

    // Runs the query text: counts its rows, reads the first batch and makes the first
    // row current. Throws SvError when the query fails, leaving no rows.
    void Refresh();
    // The same for a query about to be sorted again: only its first rows (FirstRows) are
    // asked of the server. Should more rows be needed, the query is run in full then.
    void RefreshFirstRows();
    // Ends the query and drops every row.
    void Close();
    bool IsOpen() const { return m_open; }

    // Rows read per step: the first batch at Refresh, and each fetchMore.
    int BatchSize() const { return m_batch; }
    void setBatchSize(int rows) { m_batch = rows > 0 ? rows : 1; }
    // Rows read first by RefreshFirstRows, by a paged sort and at a paged move to the last
    // row, the rest as they are shown:
    // what a view shows and a margin (0: BatchSize).
    int FirstRows() const { return m_firstRows; }
    void setFirstRows(int rows) { m_firstRows = std::max(rows, 0); }
    // The fields that tell the rows apart (names as the query gives them, case-blind);
    // empty: no paging.
    QStringList KeyFields() const { return m_keyFields; }
    void setKeyFields(const QStringList& fields) { m_keyFields = fields; }
    // The rows are read by pages of the sorted order.
    bool IsPaged() const { return m_pager != nullptr; }
    // The row's values have been read.
    bool IsRowRead(int row) const {
        return m_pager ? m_pager->isRead(row) : row >= 0 && row < m_rows.size() && !m_rows[row].isEmpty();
    }

    // Reading the rest of the rows in idle time after Refresh (on by default).
    bool FetchInBackground() const { return m_background; }
    void setFetchInBackground(bool on);

    // ---- fields --------------------------------------------------------------------
    int FieldCount() const { return m_fields.size(); }
    QString FieldName(int col) const { return m_fields.value(col); }
    // Index of a field by name, case-blind; -1 when the result has no such field.
    int FieldIndex(const QString& name) const;
    // Type code of a field: a name the tables declare an exact number is one; else judged
    // from the driver's column type and the first rows read.
    int FieldType(int col) const { return m_types.value(col, adEmpty); }

    // ---- rows ----------------------------------------------------------------------
    // Every row of the query, counted by the database when not all have been read.
    int RecordCount();
    // The count is known without asking the database again.
    bool IsCountKnown() const;
    int FetchedCount() const { return rowTotal(); }
    bool IsComplete() const { return !hasMore(); }
    // Reads rows until the row exists; false when the query has fewer rows.
    bool EnsureRow(int row);
    // The rows [first, last] are what a view shows: where the rows are paged, read in one statement
    // unless held as the company stands (KeyedPager::Shown: how they come to be shown).
    void ShowRows(int first, int last, KeyedPager::Shown shown);
    void FetchAll();

    // ---- the current row -----------------------------------------------------------
    bool IsBOF() const { return rowTotal() == 0 || (m_pos < 0 && !m_eof); }
    bool IsEOF() const { return rowTotal() == 0 || m_eof; }
    // Index of the current row, or -1 before the first or after the last.
    int CurrentRow() const { return IsBOF() || IsEOF() ? -1 : m_pos; }
    // 1-based number of the current row, or 0 when there is none.
    int AbsolutePosition() const { return CurrentRow() + 1; }
    // Makes a row current; a row past the last one leaves the position after the last.
    void setCurrentRow(int row);
    void MoveFirst();
    void MoveLast();
    // No row is current: the position goes past the last row (whatever is still unread).
    void MovePastLast();
    void MoveNext();
    void MovePrevious();

    // Values of the current row. Throw SvError NoCurrentRow without a current row and
    // ItemNotFound for a field the result does not hold.
    QVariant Value(int col) const;
    QVariant Value(const QString& name) const;
    // A read row's value (an invalid QVariant outside the rows read).
    QVariant ValueAt(int row, int col) const;

    // The first row from `from` on (that row included) whose value in the column meets
    // the test, reading further rows as needed; -1 when none does.
    int FindRow(int col, const std::function<bool(const QVariant&)>& test, int from = 0);

    // The first row in the present order, from the top, whose text in the column starts
    // with `text` (with `anywhere`: holds it), case-blind, every character taken as it
    // is; -1 when none does (and for a text holding a NUL, which no stored text holds). A
    // paged source sorted by the column asks the database.
    int FindText(int col, const QString& text, bool anywhere);

    // Runs the query again sorted by the column: its own ORDER BY clause is replaced by
    // ORDER BY the column (text case-blind, through its lowered value); a column that does not
    // page reads its first rows alone, the rest as they are needed. The first row becomes
    // current. Throws SvError.
    void Sort(int col, bool ascending);

    // ---- display -------------------------------------------------------------------
    QString Caption(int col) const { return m_captions.value(col); }
    void setCaption(int col, const QString& caption);
    CellDisplay Display(int col) const { return m_display.value(col, DisplayValue); }
    void setDisplay(int col, CellDisplay display);
    // A value as the grid shows it in a column.
    QString DisplayText(int col, const QVariant& value) const;

    // A value as text: empty for null, dates 'yyyy-MM-dd' (with the time only when it has
    // one), exact numbers without trailing zeros; the same text on every engine.
    static QString valueText(const QVariant& value, int typeCode);
    // The query text before its ORDER BY clause (found outside quotes and brackets,
    // case-blind), or the whole text when it has none.
    static QString cutOrderBy(const QString& sql);

    // ---- QAbstractTableModel -------------------------------------------------------
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The current row changed (-1: none).
    void CurrentRowChanged(int row);
    // The query was run again and its columns differ from the last ones.
    void ColumnsBuilt();
    // Reading further rows failed; the rows read so far stay and the error was reported.
    void FetchFailed(const QString& description);
    // The count of the rows became known (a sorted list counts its rows in idle time).
    void RecordCountKnown(int count);

private:
    using Row = QVector<QVariant>;
    void open(bool firstRowsOnly);
    bool hasMore() const { return m_query || m_preview || (m_pager && m_pager->hasIdleWork()); }
    // Runs the query in full after its first rows only were read.
    bool promote();
    // Reading further rows failed: told plainly where the user can act on it (a lost session).
    void failFetch(const std::exception& failure);
    // Reads up to `count` rows of the held query into m_rows; false once it has ended.
    bool fetchRows(int count);
    // Reads up to count rows into fresh, the query run again where another statement cut it
    // off. Throws DbConnectionLost where its session ended.
    void readRows(QVector<Row>& fresh, int count, bool& ended, QString& error);
    void endQuery();
    // Drops every row; a long list is freed in idle time.
    void releaseRows();
    void scheduleBackground();
    void backgroundStep();
    // A column without a declared type is judged by its first value; one without a value in
    // the rows keeps its type in `held`, the judgement of the same fields from other rows, and
    // sets `valueless`.
    static QVector<int> judgeTypes(const QSqlRecord& rec, const QVector<Row>& rows, const QVector<int>& held = {},
                                   bool* valueless = nullptr);
    void moveTo(int pos, bool eof);
    QString countSql() const;
    // The query without its order, as a count of its rows stands for it.
    QString countedBase() const;
    // The rows counted by the database and noted for a sort of the same rows; -1 when the
    // count fails.
    int countRows();
    // SELECT COUNT(*) of the rows of a SELECT.
    QString countOf(const QString& select) const;

    // ---- paging ----
    bool canPage(int col) const;
    // sameRows: the rows counted last are those sorted again (their count stands where the company
    // has not changed since).
    void openPaged(bool sameRows);
    // The rows shown: the pager's when paged.
    int rowTotal() const { return m_pager ? m_pager->size() : int(m_rows.size()); }
    // KeyedPager::Listener
    void rowsToInsert(int first, int last) override;
    void rowsInserted() override;
    void rowsToRemove(int first, int last) override;
    void rowsRemoved() override;
    void rowsReadAgain(int first, int last) override;
    void pageFailed(const std::exception& failure) override;
    void readsWait() override;
    void countKnown(int count) override;
    void walkPending() override;
    // The row, read first when it is not; an empty row outside the rows.
    const Row& rowAt(int row) const;
    // The current row where the pager's rows put in, taken out or read again have moved it,
    // found by its keys.
    void followCurrent();

    Connection* m_conn = nullptr;
    QString m_sql;
    QVariantList m_values;  // bound to the marks of m_sql
    QString m_runSql;       // the text of the rows held
    QString m_sortBase;     // the text that the last sort ordered
    QString m_sortedSql;    // the text of the last sort
    bool m_open = false;
    bool m_sorting = false;              // Sort is running the query again
    QString m_countedBase;               // the text last counted, without an order
    QVariantList m_countedValues;        // and its values
    int m_counted = -1;                  // its count
    QVariant m_countedSeen;              // the company's state it was counted at (paged)
    std::unique_ptr<QSqlQuery> m_query;  // the forward query while rows remain unread
    bool m_preview = false;              // only the first rows of m_runSql were asked for
    int m_restarts = 0;
    QStringList m_fields;
    QVector<int> m_types;
    QStringList m_captions;
    QVector<CellDisplay> m_display;
    RowBlocks<Row> m_rows;
    int m_count = 0;
    int m_pos = -1;
    QVariantList m_currentKeys;  // paged: the key fields of the current row
    bool m_eof = false;
    int m_batch = 200;
    int m_firstRows = 0;
    bool m_background = true;
    QTimer* m_timer = nullptr;
    QStringList m_keyFields;
    KeyedPager::Order m_order;                // the paged sort, kept for the next Refresh
    QString m_pagedSql;                       // the text of the paged sort
    std::unique_ptr<KeyedPager> m_pager;      // while paged
    int m_changeFirst = 0, m_changeRows = 0;  // the rows the pager is inserting or removing
    mutable bool m_answering = false;         // a view is asking for a cell (it may be painting)
};
