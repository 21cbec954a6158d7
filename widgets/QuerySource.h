#pragma once
// The data control of the data grid: runs a query text on a Connection and serves its
// rows to a view. Rows are read incrementally from one forward query: a first batch at
// Refresh, more when the view scrolls (canFetchMore/fetchMore), when a find or a move
// needs them, and the rest in idle time, so a long list shows at once and the query is
// not held open for long. Sorting runs the query again with ORDER BY the column.
//
// With key fields set (fields whose values tell the rows apart), a sort by a text column
// pages instead: the rows are read a page at a time as they are shown or moved to, by key
// from a neighbouring row or from a mark (WHERE key >= ? ORDER BY key LIMIT n OFFSET k).
// A mark is every thousandth row of the order with its place; the marks are laid in idle
// time, or as far as a move needs them, and the last one gives the count. The order is the
// case-blind sort key of the dialect, then the key fields, so an index on that key serves
// every page, and FindText places a row among the first rows read where it is, and any
// other by one count on the index from the nearest mark before it within the rows walked.
// Past them the count stops after a bounded number of rows: a row nearer than that is
// placed exactly; a row further down floats: it is shown at the least place it can have,
// with the rows after it read by key from it and those before it read by key backwards
// as they are shown, and when the walk passes it (in idle time, or as a move needs it)
// rows are inserted before it so that it stands at its exact place.
#include "core/SqlCondition.h"

#include <QAbstractTableModel>
#include <QSqlQuery>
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

class QuerySource : public QAbstractTableModel {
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
    // The same for a query about to be sorted again: only its first batch is asked of
    // the server. Should more rows be needed, the query is run in full then.
    void RefreshFirstRows();
    // Ends the query and drops every row.
    void Close();
    bool IsOpen() const { return m_open; }

    // Rows read per step: the first batch at Refresh, and each fetchMore.
    int BatchSize() const { return m_batch; }
    void setBatchSize(int rows) { m_batch = rows > 0 ? rows : 1; }
    // The fields that tell the rows apart (names as the query gives them, case-blind);
    // empty: no paging.
    QStringList KeyFields() const { return m_keyFields; }
    void setKeyFields(const QStringList& fields) { m_keyFields = fields; }
    // The rows are read by pages of the sorted order.
    bool IsPaged() const { return m_paged; }
    // The row's values have been read.
    bool IsRowRead(int row) const { return row >= 0 && row < m_rows.size() && !m_rows[row].isEmpty(); }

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
    int FetchedCount() const { return m_rows.size(); }
    bool IsComplete() const { return !hasMore(); }
    // Reads rows until the row exists; false when the query has fewer rows.
    bool EnsureRow(int row);
    void FetchAll();

    // ---- the current row -----------------------------------------------------------
    bool IsBOF() const { return m_rows.isEmpty() || (m_pos < 0 && !m_eof); }
    bool IsEOF() const { return m_rows.isEmpty() || m_eof; }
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
    // is; -1 when none does. A paged source sorted by the column asks the database.
    int FindText(int col, const QString& text, bool anywhere);

    // Runs the query again sorted by the column: its own ORDER BY clause is replaced by
    // ORDER BY the column (text case-blind, through its lowered value). The first row
    // becomes current. Throws SvError.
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
    // The rows by place, kept in blocks made as a row of theirs is first written: a long list
    // paged to its end costs only the blocks of the rows read. An unwritten row reads empty.
    template <typename T>
    class Blocks {
    public:
        static constexpr qsizetype kBlock = 256;
        Blocks() = default;
        Blocks(Blocks&& other) noexcept : m_blocks(std::move(other.m_blocks)), m_size(std::exchange(other.m_size, 0)) {}
        Blocks& operator=(Blocks&& other) noexcept {
            m_blocks = std::move(other.m_blocks);
            m_size = std::exchange(other.m_size, 0);
            return *this;
        }
        qsizetype size() const { return m_size; }
        bool isEmpty() const { return m_size == 0; }
        void clear() {
            m_blocks.clear();
            m_size = 0;
        }
        // Rows past the size are unwritten again when it grows back.
        void resize(qsizetype n) {
            if (n < m_size) {
                m_blocks.resize(size_t((n + kBlock - 1) / kBlock));
                if (n % kBlock && m_blocks.back())
                    std::fill(m_blocks.back()->begin() + n % kBlock, m_blocks.back()->end(), T());
            }
            m_blocks.resize(size_t((n + kBlock - 1) / kBlock));
            m_size = n;
        }
        const T& operator[](qsizetype i) const {
            static const T none;
            const auto& b = m_blocks[size_t(i / kBlock)];
            return b ? (*b)[size_t(i % kBlock)] : none;
        }
        T& operator[](qsizetype i) {
            auto& b = m_blocks[size_t(i / kBlock)];
            if (!b) b = std::make_unique<std::array<T, kBlock>>();
            return (*b)[size_t(i % kBlock)];
        }
        Blocks& operator+=(const QVector<T>& more) {
            qsizetype at = m_size;
            resize(m_size + more.size());
            for (const T& v : more) (*this)[at++] = v;
            return *this;
        }
        Blocks& operator=(QVector<T>&& all) {
            clear();
            resize(all.size());
            for (qsizetype i = 0; i < all.size(); ++i) (*this)[i] = std::move(all[i]);
            return *this;
        }
        // n unwritten rows at `at`, the rows from there on moved past them.
        void insertEmpty(qsizetype at, qsizetype n) {
            const qsizetype old = m_size;
            resize(m_size + n);
            for (qsizetype i = old - 1; i >= at; --i) {
                if (!m_blocks[size_t(i / kBlock)]) continue;
                T& from = (*this)[i];
                (*this)[i + n] = std::move(from);
                from = T();
            }
        }
        // The n rows at `at` removed, the rows after them moved up.
        void remove(qsizetype at, qsizetype n) {
            for (qsizetype i = at + n; i < m_size; ++i) {
                if (!m_blocks[size_t(i / kBlock)]) {
                    if (m_blocks[size_t((i - n) / kBlock)]) (*this)[i - n] = T();
                    continue;
                }
                (*this)[i - n] = std::move((*this)[i]);
            }
            resize(m_size - n);
        }
        bool operator==(const QVector<T>& other) const {
            if (other.size() != m_size) return false;
            for (qsizetype i = 0; i < m_size; ++i)
                if (!((*this)[i] == other[i])) return false;
            return true;
        }

    private:
        std::vector<std::unique_ptr<std::array<T, kBlock>>> m_blocks;
        qsizetype m_size = 0;
    };
    void open(bool firstRowsOnly);
    bool hasMore() const { return m_query || m_preview || (m_paged && !m_countAnnounced); }
    // Runs the query in full after its first rows only were read.
    bool promote();
    void failFetch(const QString& error);
    // Reads up to `count` rows of the held query into m_rows; false once it has ended.
    bool fetchRows(int count);
    bool readInto(QSqlQuery& q, QVector<Row>& rows, int count, bool& ended, QString& error);
    // Up to count rows of a short query; throws SvError when they cannot be read.
    QVector<Row> readPage(QSqlQuery& q, int count);
    void endQuery();
    // Drops every row; a long list is freed in idle time.
    void releaseRows();
    void scheduleBackground();
    void backgroundStep();
    static QVector<int> judgeTypes(const QSqlQuery& q, const QVector<Row>& rows);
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
    struct PageOrder {
        int column = -1;
        bool ascending = true;
        QString base;      // the query text without its order
        QString sortKey;   // the column's sort key, on sv_sort
        QStringList keys;  // the key fields, on sv_sort
        QVector<int> keyCols;
    };
    // A row of the order and its place: the rows before it in the order.
    struct Mark {
        int pos = 0;
        QVariant sortKey;
        QVariantList keys;
        bool lastOfKey = false;  // the next row has another sort key
    };
    bool canPage(int col) const;
    void openPaged();
    // Lays the next mark, or counts the last rows; false once every row is placed.
    bool walkStep();
    // The rows placed by the marks become rows of the model; the count is announced once
    // every row is placed.
    void publishPlaced();
    // Rows of a greater sort key in the present order (forward), or of a lesser one.
    QString keyBeyond(bool forward, QVariantList& values, const QVariant& sortKey) const;
    // Rows of the same sort key past the keys (forward), or before them.
    QString tiesBeyond(bool forward, QVariantList& values, const QVariant& sortKey, const QVariantList& keys,
                       bool inclusive = false) const;
    // The rows meeting each condition, added up.
    int countWhere(const QVector<SqlCondition>& parts) const;
    // Lays marks until the row exists; false when the query has fewer rows.
    bool walkTo(int row);
    void finishWalk();
    // Keys that repeat: the rows are read again in the order of every column.
    void keysRepeat();
    // Marks cannot place the rows (keys that repeat or hold nulls): the rows are counted
    // and read by position.
    void countInstead();
    void reportPageFailure(const QString& error);
    // The number of rows becomes n, read rows kept.
    void setRowTotal(int n);
    QString walkSelect() const;
    // The last mark before a sort key in the present order; nullptr when none is.
    const Mark* markBefore(const QVariant& sortKey) const;
    // The last mark at or before a row; nullptr when none is.
    const Mark* markAtOrBefore(int row) const;
    bool sortsBefore(const QVariant& a, const QVariant& b) const;
    QString pagedSelect() const;
    QString pagedOrder(bool forward, bool scan = false) const;
    // Rows past (forward) or before the anchor in the present order; inclusive: the rows
    // of the anchor's keys too.
    QString beyond(bool forward, QVariantList& values, const QVariant& sortKey, const QVariantList& keys,
                   bool inclusive = false) const;
    // (sort key, key fields) past (forward) or before the anchor in the present order: one
    // range of the index on both engines.
    QString keyRange(bool forward, QVariantList& values, const QVariant& sortKey, const QVariantList& keys,
                     bool inclusive = false) const;
    // The rows from the mark (from the first row without one) up to the row of the sort key
    // and keys, counted on the index in one statement.
    int countBefore(const Mark* mark, const QVariant& sortKey, const QVariantList& keys) const;
    // The same count stopped after `cap` rows: exact, or the least the count can be.
    struct BoundedCount {
        int rows = 0;
        bool exact = true;
    };
    BoundedCount countBeforeUpTo(const Mark* mark, const QVariant& sortKey, const QVariantList& keys, int cap) const;
    // A statement run with the planner made to walk an index range in its order (PostgreSQL).
    QVariant scalarOnIndex(const QString& sql, const QVariantList& values) const;

    // ---- a row found past the rows walked, not yet at its exact place ----
    // The rows from m_floatTop on: read, in order, from a found row; its place is the least it
    // can be, and the rows of the order before it may be more than those shown before it.
    bool isFloating() const { return m_floatTop >= 0; }
    // The rows of the floating part move by `by` rows (more rows before it, or fewer).
    void shiftFloating(int by);
    // The floating part at its exact place: counted from the nearest mark before its first row.
    void placeFloating();
    // placeFloating, and a count that fails reported once and the floating part dropped.
    void settleFloating();
    // A mark just laid at or past the floating part places it.
    void floatPastMark(const Mark& mark);
    // The floating part dropped (a new find, keys found repeating).
    void dropFloating();
    // Up to n rows past the row of the sort key and keys in the present order, each with its
    // sort key last.
    QVector<Row> rowsAfter(const QVariant& sortKey, const QVariantList& keys, int n);
    // Rows read by key after the last row of the floating part until the row exists.
    bool extendFloating(int row);
    // A read row (its sort key last) has the keys of the row at `anchor`.
    bool sameKeys(const Row& read, int anchor) const;
    QVariantList rowKeys(int row) const;
    bool isRead(int row) const { return !m_rows[row].isEmpty(); }
    // Reads the rows of [from, to) not read yet; a failure is reported once and leaves
    // empty values.
    void ensureRows(int from, int to);
    void ensurePage(int row);
    void readGap(int from, int to);
    // A row read with its sort key last becomes the row at `at`, unless that one is read.
    void storeRead(int at, Row read);
    // The values of the record source's marks, then those of the clauses that follow it.
    QVariantList withBase(const QVariantList& values = {}) const { return m_values + values; }
    // The row, read first when it is not; an empty row outside the rows.
    const Row& rowAt(int row) const;

    Connection* m_conn = nullptr;
    QString m_sql;
    QVariantList m_values;  // bound to the marks of m_sql
    QString m_runSql;       // the text of the rows held
    QString m_sortBase;     // the text that the last sort ordered
    QString m_sortedSql;    // the text of the last sort
    bool m_open = false;
    bool m_sorting = false;              // Sort is running the query again
    QString m_countedBase;               // the text last counted, without an order
    int m_counted = -1;                  // its count
    std::unique_ptr<QSqlQuery> m_query;  // the forward query while rows remain unread
    bool m_preview = false;              // only the first rows of m_runSql were asked for
    int m_restarts = 0;
    QStringList m_fields;
    QVector<int> m_types;
    QStringList m_captions;
    QVector<CellDisplay> m_display;
    Blocks<Row> m_rows;
    int m_count = 0;
    int m_pos = -1;
    bool m_eof = false;
    int m_batch = 200;
    bool m_background = true;
    QTimer* m_timer = nullptr;
    QStringList m_keyFields;
    PageOrder m_order;
    QString m_pagedSql;  // the text of the paged sort
    bool m_paged = false;
    Blocks<QVariant> m_sortKeys;  // each read row's sort key (paged)
    bool m_pageFailed = false;
    bool m_keysUnique = true;                    // no two rows were seen with the same keys
    QVector<Mark> m_marks;                       // every kMarkRows-th row of the order, from the first
    bool m_walkDone = true;                      // every row is placed: the rows are counted
    int m_placed = 0;                            // rows placed by the marks
    std::unique_ptr<QSqlQuery> m_walkStatement;  // the step from one mark to the next
    bool m_countAnnounced = true;
    int m_floatTop = -1;        // the first row of the floating part; -1: none
    bool m_floatAtEnd = false;  // the floating part reaches the last row of the order
};
