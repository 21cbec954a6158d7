#pragma once
// The rows a report runs over, in the order the query gave them; columns are found by
// name without regard to case. The engine reads them forward from a row source, one row
// at a time: from the rows kept in memory (ReportRows) or from the query itself
// (QueryRows), so that a report of any length does not hold its rows.
#include "reportengine/Criteria.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class Connection;
class QSqlQuery;
class ReusedQuery;

namespace rpt {

// Columns found by name without regard to case.
class ColumnIndex {
public:
    ColumnIndex() = default;
    explicit ColumnIndex(const QStringList& columns);
    const QStringList& columns() const { return m_columns; }
    int column(const QString& name) const;  // -1 when missing

private:
    QStringList m_columns;
    QHash<QString, int> m_index;
};

// Rows read forward, each once.
class RowSource {
public:
    virtual ~RowSource() = default;
    const QStringList& columns() const { return m_index.columns(); }
    int column(const QString& name) const { return m_index.column(name); }
    // Puts the next row into row (every column) and gives true; past the last row it
    // gives false and leaves row as it was. Throws SvError when the read fails.
    virtual bool next(QVector<QVariant>& row) = 0;

protected:
    void setColumns(const QStringList& columns) { m_index = ColumnIndex(columns); }

private:
    ColumnIndex m_index;
};

// Rows made from a query's rows as they are read forward: an account's figures read once
// and given on each of its lines, say.
class RowMerge {
public:
    virtual ~RowMerge() = default;
    // The columns given, from the query's own.
    virtual QStringList columns(const ColumnIndex& query) = 0;
    // Puts the next row into row and gives true; false past the last. `read` gives the
    // query's next row (false past its last).
    virtual bool next(const std::function<bool(QVector<QVariant>&)>& read, QVector<QVariant>& row) = 0;
    // The connection the query runs on, given before the first row: a merge may read
    // further rows on it while the query's read is open, when it says so below and reads
    // them with ReadFor::SideBySide (a PostgreSQL read stepped forward ends at the
    // connection's next statement). `firstRows`: the rows a first page can hold, when the
    // read is for one and the merge gives read rows (below); 0 otherwise.
    virtual void attach(Connection&, int firstRows) { (void)firstRows; }
    // True: the merge reads further rows beside the query's, which then goes through a
    // cursor on PostgreSQL whatever it is read for.
    virtual bool readsBeside() const { return false; }
    // True: each row given is one row of the query's or of a further read's, so that a
    // first page needs no more rows of any one read than it holds.
    virtual bool givesReadRows() const { return false; }
    // The query's rows read at first for a first page of `firstRows` rows; 0: the reader's
    // own first batch. A merge that holds rows back says so here when it knows how many.
    virtual int firstRead(int firstRows) const { return givesReadRows() ? firstRows : 0; }
};

class ReportRows {
public:
    ReportRows() = default;
    explicit ReportRows(const QStringList& columns);

    const QStringList& columns() const { return m_index.columns(); }
    int column(const QString& name) const { return m_index.column(name); }
    int count() const { return int(m_rows.size()); }
    const QVector<QVariant>& row(int i) const { return m_rows[i]; }
    QVariant value(int row, int column) const { return column < 0 ? QVariant() : m_rows[row].value(column); }
    void append(const QVector<QVariant>& row) { m_rows.append(row); }
    void reserve(int n) { m_rows.reserve(n); }

    // A forward source over these rows; the rows must outlive it.
    std::unique_ptr<RowSource> source() const;

private:
    ColumnIndex m_index;
    QVector<QVector<QVariant>> m_rows;
};

// The query as a report sends it: on PostgreSQL with its values written into its text by
// the driver, so that its rows come one at a time (a prepared statement's come all at once);
// elsewhere as it is.
ReportQuery streamedQuery(Connection& conn, const ReportQuery& query);

// The rows of a parameterised query, read as the engine asks for them: the statement is
// stepped forward (on PostgreSQL the client library then takes the result a row at a
// time), so that neither the library nor this program holds the whole result. A
// statement run on the same connection before the last row is read ends a PostgreSQL
// read; the read then fails rather than giving a short report, and idle-time work on the
// connection waits while the read is open (Connection::longReadOpen).
//
// A read for a preview, whose first page shows before the rest is read, is planned on
// PostgreSQL for its first rows: it goes through a cursor of its own transaction (a
// savepoint inside the caller's), so that the engine neither sorts every row nor starts
// parallel workers before the first row comes. The cursor is fetched in growing batches,
// each taken whole, so that a statement run mid-read leaves the read be. Every other
// read is planned for all of its rows, except a read beside others on the same connection
// (the further reads of a merge, and the merged read itself, RowMerge::readsBeside): on
// PostgreSQL it goes through a cursor too, since a statement stepped forward would end the
// others.
enum class ReadFor : char { AllRows, FirstRows, SideBySide };

class QueryRows : public RowSource {
public:
    // Runs the query. Throws SvError when it fails. A read for its first rows brings
    // `firstRows` of them at first when given (the rows a first page can hold), or as many
    // as the merge the query's rows go through says (RowMerge::firstRead).
    QueryRows(Connection& conn, const ReportQuery& query, ReadFor purpose = ReadFor::AllRows, int firstRows = 0);
    ~QueryRows() override;
    QueryRows(const QueryRows&) = delete;
    QueryRows& operator=(const QueryRows&) = delete;

    bool next(QVector<QVariant>& row) override;

private:
    enum class DateColumn : char { Unknown, Yes, No };
    void typeDates(QVector<QVariant>& row);
    void endRead(bool readToEnd);
    bool readRow(QVector<QVariant>& row);
    void openCursor(const ReportQuery& run);
    void fetch();

    Connection& m_conn;
    QString m_sql;
    std::unique_ptr<ReusedQuery> m_kept;  // SQLite
    std::unique_ptr<QSqlQuery> m_own;     // PostgreSQL
    QSqlQuery* m_query = nullptr;         // the one of the two that reads
    std::vector<DateColumn> m_dates;      // per column, on SQLite only
    struct LastDate {
        QString text;
        QVariant typed;
    };
    std::vector<LastDate> m_lastDates;  // per column: the last date read and its text
    std::unique_ptr<RowMerge> m_merge;
    int m_queryColumns = 0;
    bool m_holdsRead = false;
    QString m_cursor;      // PostgreSQL, a read for its first rows
    int m_firstBatch = 0;  // rows asked for by the first fetch, when the reader says
    int m_batch = 0;       // rows asked for by the last fetch
    int m_batchRead = 0;   // of them read
};

}  // namespace rpt
