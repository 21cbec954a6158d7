#include "reportengine/ReportData.h"

#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <utility>

namespace rpt {

ColumnIndex::ColumnIndex(const QStringList& columns) : m_columns(columns) {
    for (int i = 0; i < columns.size(); ++i) m_index.insert(columns[i].toLower(), i);
}

int ColumnIndex::column(const QString& name) const {
    // The names are kept in lower case: a name written so is found without a lowered copy.
    if (const auto it = m_index.constFind(name); it != m_index.cend()) return *it;
    return m_index.value(name.toLower(), -1);
}

ReportRows::ReportRows(const QStringList& columns) : m_index(columns) {}

namespace {

class MemoryRows : public RowSource {
public:
    explicit MemoryRows(const ReportRows& rows) : m_rows(rows) { setColumns(rows.columns()); }
    bool next(QVector<QVariant>& row) override {
        if (m_next >= m_rows.count()) return false;
        row = m_rows.row(m_next++);
        return true;
    }

private:
    const ReportRows& m_rows;
    int m_next = 0;
};

QStringList columnsOf(const QSqlRecord& rec) {
    QStringList cols;
    for (int i = 0; i < rec.count(); ++i) cols << rec.fieldName(i);
    return cols;
}

// A result's columns by name alone. A result read whole (not forward only) asks the server
// for every column's table name, one catalog query for each table on a connection's first
// read of it; the report's columns need their names only.
QSqlRecord namesOf(QSqlQuery& q) {
    if (q.isForwardOnly()) return q.record();
    q.setForwardOnly(true);
    QSqlRecord rec = q.record();
    q.setForwardOnly(false);
    return rec;
}

// The statement with each '?' outside quotes replaced by its value as the driver writes
// it (quoted and escaped by the driver, as it does for its own prepared statements);
// empty when the marks and the values do not pair off.
QString withLiterals(Connection& conn, const QString& sql, const QVariantList& values) {
    QString out;
    out.reserve(sql.size() + values.size() * 12);
    qsizetype next = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            if (next == values.size()) return QString();
            const QVariant v = conn.dialect().toParam(values[next++]);
            QSqlField field(QString(), v.metaType());
            field.setValue(v);
            out += conn.database().driver()->formatValue(field);
            continue;
        }
        out += c;
    }
    return next == values.size() ? out : QString();
}

}  // namespace

// PostgreSQL sends the rows of a statement one at a time only when the statement is not
// a prepared one: the values are then written into its text.
ReportQuery streamedQuery(Connection& conn, const ReportQuery& query) {
    if (!conn.dialect().readsHoldConnection() || query.values.isEmpty()) return query;
    const QString sql = withLiterals(conn, query.sql, query.values);
    if (sql.isEmpty()) return query;
    ReportQuery q = query;
    q.sql = sql;
    q.values.clear();
    return q;
}

std::unique_ptr<RowSource> ReportRows::source() const { return std::make_unique<MemoryRows>(*this); }

namespace {
// The query's own road for what it is read for.
const ReportQuery& roadFor(const ReportQuery& query, ReadFor purpose) {
    return purpose == ReadFor::FirstRows && query.firstRows ? *query.firstRows : query;
}
}  // namespace

QueryRows::QueryRows(Connection& conn, const ReportQuery& asked, ReadFor purpose, int firstRows)
    : m_conn(conn), m_sql(roadFor(asked, purpose).sql) {
    const ReportQuery& query = roadFor(asked, purpose);
    if (query.merge) m_merge = query.merge();
    // A merge may read more of the query's rows than it gives.
    m_firstBatch = !m_merge ? firstRows : m_merge->firstRead(firstRows);
    if (!conn.dialect().readsHoldConnection()) {
        m_kept = std::make_unique<ReusedQuery>(conn.QueryReused(query.sql, query.values));
        m_query = &**m_kept;
    } else {
        const ReportQuery run = streamedQuery(conn, query);
        const bool cursor = !run.fewRows && (purpose != ReadFor::AllRows || (m_merge && m_merge->readsBeside()));
        if (cursor && run.values.isEmpty()) {
            openCursor(run);
        } else {
            m_own = std::make_unique<QSqlQuery>(conn.Query(run.sql, run.values));
            m_query = m_own.get();
        }
    }
    const QStringList queryColumns = columnsOf(namesOf(*m_query));
    m_queryColumns = int(queryColumns.size());
    if (m_merge) {
        m_merge->attach(conn, m_merge->givesReadRows() ? firstRows : 0);
        setColumns(m_merge->columns(ColumnIndex(queryColumns)));
    } else {
        setColumns(queryColumns);
    }
    // SQLite gives its stored dates back as text; the other engine types them itself.
    if (conn.dialect().keepsDatesAsText()) m_dates.assign(m_queryColumns, DateColumn::Unknown);
    // A PostgreSQL read would end at the next statement of the connection: idle-time work
    // waits while it is open.
    if (conn.dialect().readsHoldConnection()) {
        conn.beginLongRead();
        m_holdsRead = true;
    }
}

QueryRows::~QueryRows() { endRead(false); }

namespace {
// The first fetch holds a page's rows with some to spare, or the rows the first page can
// hold when the reader says; each later one four times the one before, up to the last size,
// so that a read let go of early drains little.
constexpr int kFirstFetch = 100;
constexpr int kLargestFetch = 6400;
}  // namespace

void QueryRows::openCursor(const ReportQuery& run) {
    static int cursors = 0;
    m_conn.BeginTrans();
    m_cursor = QStringLiteral("sv_report_rows_%1").arg(++cursors);
    try {
        // The setting for the cursor's plan alone: the plan is made by the DECLARE.
        if (run.joinsAsWritten) m_conn.Execute(QStringLiteral("SET LOCAL join_collapse_limit = 1"));
        m_conn.Execute(QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(m_cursor) + run.sql);
        if (run.joinsAsWritten) m_conn.Execute(QStringLiteral("SET LOCAL join_collapse_limit TO DEFAULT"));
        fetch();
    } catch (...) {
        endRead(true);
        throw;
    }
}

// Each batch comes whole, so that a statement of the connection run while it is read
// leaves it be.
void QueryRows::fetch() {
    m_batch = m_batch == 0 ? (m_firstBatch > 0 ? qMin(m_firstBatch, kFirstFetch) : kFirstFetch)
                           : qMin(m_batch * 4, kLargestFetch);
    m_batchRead = 0;
    m_query = nullptr;
    m_own = std::make_unique<QSqlQuery>(m_conn.database());
    m_own->setForwardOnly(false);
    m_own->setNumericalPrecisionPolicy(QSql::HighPrecision);
    // Watched as the statements are: a cursor over rows the server must sort first brings its
    // first batch only once they are sorted.
    m_conn.execWatched(*m_own, QStringLiteral("FETCH FORWARD %1 FROM %2").arg(m_batch).arg(m_cursor));
    m_query = m_own.get();
}

void QueryRows::endRead(bool readToEnd) {
    // A read let go of before its end: the engine stops sending the rest (a cursor's
    // batch is all here already).
    if (!readToEnd && m_holdsRead && m_cursor.isEmpty() && m_query && m_query->isActive() &&
        m_conn.TransactionLevel() == 0)
        m_conn.dialect().cancelRunning(m_conn.database());
    m_query = nullptr;
    m_own.reset();
    m_kept.reset();  // back to the connection, reset
    if (!m_cursor.isEmpty()) {
        // The cursor closed and its transaction ended as the statements run meanwhile
        // would have ended without it: what the report's own events wrote stays written.
        const QString cursor = std::exchange(m_cursor, QString());
        try {
            m_conn.Execute(QStringLiteral("CLOSE ") + cursor);
            m_conn.CommitTrans();
        } catch (...) {
            try {
                m_conn.RollbackTrans();
            } catch (...) {}
        }
    }
    if (m_holdsRead) m_conn.endLongRead();
    m_holdsRead = false;
}

bool QueryRows::next(QVector<QVariant>& row) {
    if (!m_merge) return readRow(row);
    return m_merge->next([this](QVector<QVariant>& r) { return readRow(r); }, row);
}

bool QueryRows::readRow(QVector<QVariant>& row) {
    if (!m_query) return false;
    while (!nextRow(*m_query)) {
        const QSqlError error = m_query->lastError();
        // A cursor's full batch: the next one.
        if (!error.isValid() && !m_cursor.isEmpty() && m_batchRead == m_batch) {
            try {
                fetch();
            } catch (...) {
                endRead(true);
                throw;
            }
            continue;
        }
        endRead(true);
        if (error.isValid())
            throw SvError(Connection::kErrorNumber, error.text() + QStringLiteral("\n") + m_sql,
                          m_conn.dialect().name());
        return false;
    }
    ++m_batchRead;
    const int n = m_queryColumns;
    row.resize(n);
    for (int i = 0; i < n; ++i) row[i] = m_query->value(i);
    if (!m_dates.empty()) typeDates(row);
    return true;
}

// A text column is taken for a date column by its first value, as the grids judge it:
// "yyyy-MM-dd", with a time of day after it where one is stored.
void QueryRows::typeDates(QVector<QVariant>& row) {
    if (m_lastDates.empty()) m_lastDates.resize(m_dates.size());
    for (qsizetype i = 0; i < row.size(); ++i) {
        QVariant& v = row[i];
        if (m_dates[i] == DateColumn::No || v.isNull() || v.typeId() != QMetaType::QString) continue;
        const QString text = v.toString();
        // Rows in a date's order bring one date many times: its text is read once.
        LastDate& last = m_lastDates[size_t(i)];
        if (m_dates[i] == DateColumn::Yes && last.typed.isValid() && text == last.text) {
            v = last.typed;
            continue;
        }
        const bool looks = text.size() >= 10 && text[4] == u'-' && text[7] == u'-';
        if (m_dates[i] == DateColumn::Unknown && !looks) {
            m_dates[i] = DateColumn::No;
            continue;
        }
        const bool dateOnly = text.size() == 10;
        const QVariant typed = dateOnly ? QVariant(dateFromDb(v)) : QVariant(toDatetime(v));
        const bool valid = dateOnly ? typed.toDate().isValid() : typed.toDateTime().isValid();
        if (m_dates[i] == DateColumn::Unknown) m_dates[i] = valid ? DateColumn::Yes : DateColumn::No;
        if (m_dates[i] == DateColumn::Yes && valid) {
            last = {text, typed};
            v = typed;
        }
    }
}

}  // namespace rpt
