// SQLite's dialect and its bulk paths: statements prepared and stepped on the connection's
// own handle, their values bound there.
#include "core/Decimal.h"
#include "core/SharedFiles.h"
#include "core/SvError.h"
#include "db/BoundRead.h"
#include "db/CompanyUse.h"
#include "db/Connection.h"
#include "db/DialectParts.h"
#include "db/FileAccess.h"
#include "db/SqliteExact.h"
#include "db/SqliteFunctions.h"
#include "db/SqliteLog.h"
#include "db/SqliteWriters.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/statvfs.h>

using dialectparts::appendJsonString;
using dialectparts::placeholders;

namespace {

[[noreturn]] void sqliteFail(sqlite3* db, const QString& what = {}) {
    throw SvError(-2147217900, what.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db)) : what, QStringLiteral("SQLITE"));
}

sqlite3* sqliteHandle(QSqlDatabase& db) {
    sqlite3* h = sqliteexact::handleOf(db);
    if (!h) sqliteFail(nullptr, QStringLiteral("the connection is not a SQLite connection"));
    return h;
}

// ASCII blanks off both ends, as a value read as text is trimmed.
QByteArrayView trimmed(QByteArrayView v) {
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!v.isEmpty() && blank(v.front())) v = v.sliced(1);
    while (!v.isEmpty() && blank(v.back())) v.chop(1);
    return v;
}

// A value as the SQLite dialect's toParam() gives it.
QVariant sqliteDialectParam(const QVariant& v);

// Binds a value as the Qt driver binds it (see SqliteStatementLoad); `v` outlives the step
// unless `transient`.
int bindSqliteValue(sqlite3_stmt* st, int at, const QVariant& v, bool transient = false) {
    if (!v.isValid() || v.isNull()) return sqlite3_bind_null(st, at);
    const int type = v.typeId();
    if (type == QMetaType::QDate) {
        const QDate d = *static_cast<const QDate*>(v.constData());
        if (d.year() < 1000 || d.year() > 9999) return bindSqliteValue(st, at, sqliteDialectParam(v), true);
        // 'yyyy-MM-dd'
        char text[10];
        const auto two = [](char* p, int n) {
            p[0] = char('0' + n / 10);
            p[1] = char('0' + n % 10);
        };
        two(text, d.year() / 100);
        two(text + 2, d.year() % 100);
        text[4] = text[7] = '-';
        two(text + 5, d.month());
        two(text + 8, d.day());
        return sqlite3_bind_text(st, at, text, 10, SQLITE_TRANSIENT);
    }
    if (type == qMetaTypeId<Decimal>()) {
        const Decimal* d = static_cast<const Decimal*>(v.constData());
        return bindSqliteValue(st, at, sqliteexact::param(d->raw(), Decimal::kScale), true);
    }
    if (type == qMetaTypeId<Decimal5>()) {
        const Decimal5* d = static_cast<const Decimal5*>(v.constData());
        return bindSqliteValue(st, at, sqliteexact::param(d->raw(), Decimal5::kScale), true);
    }
    if (type == qMetaTypeId<DecimalSum>()) {
        const DecimalSum* d = static_cast<const DecimalSum*>(v.constData());
        return bindSqliteValue(st, at, sqliteexact::sumParam(d->raw(), DecimalSum::kScale), true);
    }
    if (type == qMetaTypeId<Decimal5Sum>()) {
        const Decimal5Sum* d = static_cast<const Decimal5Sum*>(v.constData());
        return bindSqliteValue(st, at, sqliteexact::sumParam(d->raw(), Decimal5Sum::kScale), true);
    }
    const auto life = transient ? SQLITE_TRANSIENT : SQLITE_STATIC;
    switch (type) {
        case QMetaType::QByteArray: {
            const QByteArray* b = static_cast<const QByteArray*>(v.constData());
            if (b->isNull()) return sqlite3_bind_null(st, at);
            return sqlite3_bind_blob(st, at, b->constData(), int(b->size()), life);
        }
        case QMetaType::QString: {
            const QString* s = static_cast<const QString*>(v.constData());
            if (s->isNull()) return sqlite3_bind_null(st, at);
            return sqlite3_bind_text16(st, at, s->utf16(), int(s->size() * sizeof(QChar)), life);
        }
        case QMetaType::QDateTime:
            return bindSqliteValue(st, at, sqliteDialectParam(v), true);
        case QMetaType::Int:
        case QMetaType::Bool:
        case QMetaType::Short:
            return sqlite3_bind_int(st, at, v.toInt());
        case QMetaType::UInt:
        case QMetaType::LongLong:
            return sqlite3_bind_int64(st, at, v.toLongLong());
        case QMetaType::Double:
            return sqlite3_bind_double(st, at, v.toDouble());
        default: {
            const QString s = v.toString();
            return sqlite3_bind_text16(st, at, s.utf16(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
        }
    }
}

// A SELECT stepped on the connection's own handle. Each value is made from its storage
// class as the kind asks: a real read as a whole number only when it is one, as an exact
// number in its shortest fixed notation, as a float in its shortest form; texts of number,
// date and float columns come trimmed.
class SqliteStatementRead final : public BulkRead {
public:
    // With `variants`, every column is read as the driver gives it (variant()), whatever the
    // kinds given.
    SqliteStatementRead(QSqlDatabase& db, const QString& select, const QVector<Kind>& kinds,
                        const QVariantList& values = {}, bool variants = false)
        : m_kinds(kinds), m_values(values), m_variants(variants) {
        m_db = sqliteHandle(db);
        const QByteArray sql = select.toUtf8();
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_st, nullptr) != SQLITE_OK) sqliteFail(m_db);
        if (variants) {
            m_kinds = QVector<Kind>(sqlite3_column_count(m_st), Bytes);
            for (int c = 0; c < m_kinds.size(); ++c) m_names << QString::fromUtf8(sqlite3_column_name(m_st, c));
        }
        m_types.resize(m_kinds.size());
        m_bufs.resize(m_kinds.size());
        QString why;
        if (sqlite3_column_count(m_st) != m_kinds.size())
            why =
                QStringLiteral("the query gives %1 columns, not %2").arg(sqlite3_column_count(m_st)).arg(kinds.size());
        else if (sqlite3_bind_parameter_count(m_st) != m_values.size())
            why = QStringLiteral("the query takes %1 values, not %2")
                      .arg(sqlite3_bind_parameter_count(m_st))
                      .arg(m_values.size());
        for (int i = 0; why.isEmpty() && i < m_values.size(); ++i)
            if (bindSqliteValue(m_st, i + 1, m_values[i]) != SQLITE_OK) why = QString::fromUtf8(sqlite3_errmsg(m_db));
        if (!why.isEmpty()) {
            sqlite3_finalize(m_st);
            sqliteFail(m_db, why);
        }
    }
    ~SqliteStatementRead() override { sqlite3_finalize(m_st); }

    const QVector<Kind>& kinds() const { return m_kinds; }
    bool readsVariants() const { return m_variants; }
    int columns() const { return int(m_kinds.size()); }
    // The columns' names, made once a statement (of a read of variants).
    const QStringList& names() const { return m_names; }
    // The value as Qt's SQLite driver gives it: a whole number a qlonglong, a real number a
    // double, a text a QString, bytes a QByteArray, NULL a null QString.
    QVariant variant(int column) const {
        switch (m_types[column]) {
            case SQLITE_INTEGER:
                return QVariant(qlonglong(sqlite3_column_int64(m_st, column)));
            case SQLITE_FLOAT:
                return QVariant(sqlite3_column_double(m_st, column));
            case SQLITE_NULL:
                return QVariant(QMetaType::fromType<QString>());
            case SQLITE_BLOB:
                return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_st, column)),
                                  sqlite3_column_bytes(m_st, column));
            default: {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, column));
                return QString::fromUtf8(p, sqlite3_column_bytes(m_st, column));
            }
        }
    }
    // Read again from the start with these values bound.
    void restart(const QVariantList& values) {
        m_values = values;  // finished when it was kept
        if (sqlite3_bind_parameter_count(m_st) != m_values.size())
            sqliteFail(m_db, QStringLiteral("the query takes %1 values, not %2")
                                 .arg(sqlite3_bind_parameter_count(m_st))
                                 .arg(m_values.size()));
        for (int i = 0; i < m_values.size(); ++i)
            if (bindSqliteValue(m_st, i + 1, m_values[i]) != SQLITE_OK) sqliteFail(m_db);
    }
    // Done with: no row held, no value bound.
    void finish() {
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
        m_values.clear();
    }

    bool next() override {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_DONE) return false;
        if (rc != SQLITE_ROW) sqliteFail(m_db);
        // Before any value is read: reading one may change the class it reports.
        for (int i = 0; i < m_types.size(); ++i) m_types[i] = sqlite3_column_type(m_st, i);
        return true;
    }
    bool isNull(int column) const override { return m_types[column] == SQLITE_NULL; }

    QByteArrayView value(int column) const override {
        const int type = m_types[column];
        const Kind kind = m_kinds[column];
        if (type == SQLITE_TEXT && kind != Bytes) {
            // A text as stored: most of what a show reads.
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, column));
            const QByteArrayView v(p ? p : "", sqlite3_column_bytes(m_st, column));
            return kind == Text ? v : trimmed(v);
        }
        char* buf = m_bufs[column].data();
        char* const end = buf + m_bufs[column].size();
        auto made = [&](std::to_chars_result r) { return QByteArrayView(buf, r.ptr - buf); };
        if (type == SQLITE_INTEGER && kind != Text && kind != DateTime && kind != Bytes) {
            const sqlite3_int64 n = sqlite3_column_int64(m_st, column);
            if (kind == Float) return made(std::to_chars(buf, end, double(n)));
            return made(std::to_chars(buf, end, qint64(n)));
        }
        if (type == SQLITE_FLOAT && kind != Text && kind != DateTime && kind != Bytes) {
            const double d = sqlite3_column_double(m_st, column);
            if (std::isnan(d)) return QByteArrayView("nan");
            if (std::isinf(d)) return QByteArrayView(d < 0 ? "-inf" : "inf");
            if (kind == Whole && d == std::floor(d) && std::fabs(d) <= 9.0e15)
                return made(std::to_chars(buf, end, qint64(d)));
            if (kind == Exact) return made(std::to_chars(buf, end, d, std::chars_format::fixed));
            return made(std::to_chars(buf, end, d));
        }
        const char* p = type == SQLITE_BLOB || kind == Bytes
                            ? static_cast<const char*>(sqlite3_column_blob(m_st, column))
                            : reinterpret_cast<const char*>(sqlite3_column_text(m_st, column));
        const QByteArrayView v(p ? p : "", sqlite3_column_bytes(m_st, column));
        return kind == Text || kind == Bytes ? v : trimmed(v);
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
    QVector<Kind> m_kinds;
    QVector<int> m_types;
    // Room for the text of a number: a double in fixed notation runs to 309 digits.
    mutable QVector<std::array<char, 400>> m_bufs;
    QVariantList m_values;  // bound as they are kept
    bool m_variants = false;
    QStringList m_names;
};

// One INSERT, prepared once on the connection's own handle and stepped per run: a row of
// a table's columns, or every parameter of an INSERT text of several rows; and, for a
// table's load, one of many rows for stored values given many at a time. Values bind as
// the Qt driver binds them, but that whole numbers of every width bind as integers, and
// dates and Decimal bind as toParam() gives them without going through a QVariant of text.
class SqliteStatementLoad final : public BulkLoad {
public:
    SqliteStatementLoad(QSqlDatabase& db, const QString& table, const QStringList& columns) {
        QString marks;
        for (qsizetype i = 0; i < columns.size(); ++i) marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
        prepare(
            db,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QStringLiteral(", ")), marks));
        m_columns = int(columns.size());
        m_table = table;
        m_names = columns;
    }
    ~SqliteStatementLoad() override {
        sqlite3_finalize(m_st);
        sqlite3_finalize(m_many);
    }
    SqliteStatementLoad(QSqlDatabase& db, const QString& insert) {
        prepare(db, insert);
        m_columns = sqlite3_bind_parameter_count(m_st);
    }

    void addRow(const QVariant* values, int count) override {
        if (!m_st) sqliteFail(m_db, QStringLiteral("the load has ended"));
        if (count != m_columns)
            sqliteFail(m_db, QStringLiteral("a row of %1 values for %2 columns").arg(count).arg(m_columns));
        for (int i = 0; i < count; ++i)
            if (bind(i + 1, values[i]) != SQLITE_OK) sqliteFail(m_db);
        const int rc = sqlite3_step(m_st);
        m_changes = rc == SQLITE_DONE ? sqlite3_changes(m_db) : -1;
        sqlite3_reset(m_st);
        if (rc != SQLITE_DONE) sqliteFail(m_db);
    }
    int changes() const override { return m_changes; }

    bool takesStoredValues() const override { return true; }
    void addStoredRow(const StoredValue* values, int count) override {
        if (!m_st) sqliteFail(m_db, QStringLiteral("the load has ended"));
        if (count != m_columns)
            sqliteFail(m_db, QStringLiteral("a row of %1 values for %2 columns").arg(count).arg(m_columns));
        for (int i = 0; i < count; ++i)
            if (bindStored(i + 1, values[i]) != SQLITE_OK) sqliteFail(m_db);
        const int rc = sqlite3_step(m_st);
        sqlite3_reset(m_st);
        if (rc != SQLITE_DONE) sqliteFail(m_db);
    }

    void addRows(const QVariant* values, int rows, int width) override {
        addGrouped(
            values, rows, width, [this](const QVariant* v, int w) { addRow(v, w); },
            [](sqlite3_stmt* st, int at, const QVariant& v) { return bindSqliteValue(st, at, v); });
    }

    void addStoredRows(const StoredValue* values, int rows, int width) override {
        addGrouped(
            values, rows, width, [this](const StoredValue* v, int w) { addStoredRow(v, w); },
            [this](sqlite3_stmt* st, int at, const StoredValue& v) { return bindStored(st, at, v); });
    }

    void finish() override {
        sqlite3_finalize(m_st);
        sqlite3_finalize(m_many);
        m_st = m_many = nullptr;
    }

private:
    // Whole groups of rows go by one statement of many rows; OR FAIL keeps such a statement
    // from opening a statement journal (the caller rolls back the whole load on a refusal).
    // The rows left over go one by one.
    template <class Value, class One, class Bind>
    void addGrouped(const Value* values, int rows, int width, One one, Bind bind) {
        if (!m_st) sqliteFail(m_db, QStringLiteral("the load has ended"));
        if (width != m_columns)
            sqliteFail(m_db, QStringLiteral("a row of %1 values for %2 columns").arg(width).arg(m_columns));
        const int group = std::max(1, std::min(kRowsPerStatement, kValuesPerStatement / std::max(m_columns, 1)));
        int r = 0;
        if (rows >= group && group > 1 && !m_table.isEmpty()) {
            if (!m_many) prepareMany(group);
            for (; r + group <= rows; r += group) {
                const Value* v = values + qsizetype(r) * width;
                const int n = group * width;
                for (int i = 0; i < n; ++i)
                    if (bind(m_many, i + 1, v[i]) != SQLITE_OK) sqliteFail(m_db);
                const int rc = sqlite3_step(m_many);
                sqlite3_reset(m_many);
                if (rc != SQLITE_DONE) sqliteFail(m_db);
            }
        }
        for (; r < rows; ++r) one(values + qsizetype(r) * width, width);
    }

    static constexpr int kRowsPerStatement = 64;
    static constexpr int kValuesPerStatement = 4096;

    void prepare(QSqlDatabase& db, const QString& text) {
        m_db = sqliteHandle(db);
        const QByteArray sql = text.toUtf8();
        if (sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_st, nullptr) !=
            SQLITE_OK)
            sqliteFail(m_db);
    }

    void prepareMany(int group) {
        QString one = QStringLiteral("(");
        for (int i = 0; i < m_columns; ++i) one += i ? QStringLiteral(",?") : QStringLiteral("?");
        one += QLatin1Char(')');
        QString sql =
            QStringLiteral("INSERT OR FAIL INTO %1 (%2) VALUES ").arg(m_table, m_names.join(QStringLiteral(", ")));
        for (int r = 0; r < group; ++r) sql += r ? QLatin1Char(',') + one : one;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &m_many, nullptr) !=
            SQLITE_OK)
            sqliteFail(m_db);
    }

    int bindStored(int at, const StoredValue& v) { return bindStored(m_st, at, v); }
    static int bindStored(sqlite3_stmt* st, int at, const StoredValue& v) {
        switch (v.kind) {
            case StoredValue::Whole:
                return sqlite3_bind_int64(st, at, v.whole);
            case StoredValue::Real:
                return sqlite3_bind_double(st, at, v.real);
            case StoredValue::Text:
                return sqlite3_bind_text(st, at, v.bytes.data() ? v.bytes.data() : "", int(v.bytes.size()),
                                         SQLITE_STATIC);
            case StoredValue::Bytes:
                return sqlite3_bind_blob(st, at, v.bytes.data() ? v.bytes.data() : "", int(v.bytes.size()),
                                         SQLITE_STATIC);
            case StoredValue::Null:
                break;
        }
        return sqlite3_bind_null(st, at);
    }

    int bind(int at, const QVariant& v) { return bindSqliteValue(m_st, at, v); }
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
    sqlite3_stmt* m_many = nullptr;
    int m_columns = 0;
    int m_changes = -1;  // the rows the last row's statement changed
    QString m_table;
    QStringList m_names;
};

QVariant sqliteDialectParam(const QVariant& v) { return dialectparts::sqliteDialect().toParam(v); }

// The connection checks every row again once it goes.
class ChecksTrusted final : public UseMark {
public:
    explicit ChecksTrusted(Connection& conn) : m_conn(conn) {}
    ~ChecksTrusted() override {
        try {
            m_conn.Execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
        } catch (const std::exception&) {
            // A connection that failed checks again once it is opened anew.
        }
    }

private:
    Connection& m_conn;
};

// The file of a connection's schema (empty: none, or in memory).
QString fileOf(Connection& conn, const QString& schema = QStringLiteral("main")) {
    QSqlQuery q = conn.Query(QStringLiteral("PRAGMA database_list"));
    while (nextRow(q))
        if (q.value(1).toString() == schema) return q.value(2).toString();
    return QString();
}
QString mainFile(Connection& conn) { return fileOf(conn); }

// Another file attached to the connection read-only under a schema name. A run of the
// scanned table's rows goes by one INSERT ... SELECT, bounded by rowid.
class SqliteAttached final : public AttachedSource {
public:
    explicit SqliteAttached(QString schema) : m_schema(std::move(schema)) {}
    QString sourceTable(const QString& table) const override { return m_schema + QLatin1Char('.') + table; }
    QString ownTable(const QString& table) const override { return QStringLiteral("main.") + table; }
    QString scratchTable(const QString& table) const override { return QStringLiteral("temp.") + table; }
    QString ruled(int n, const QString& expr) const override {
        return QStringLiteral("value_rule(%1, %2)").arg(n).arg(expr);
    }
    qint64 copy(Connection& dest, const QString& table, const SqlCopyColumns& cols, const QString& scanned,
                const QString& alias, const QString& from, const QVariantList& values, qsizetype batch,
                const std::function<void(qint64)>& afterBatch) const override {
        std::optional<sqlitefunctions::ValueFunction> rules;
        if (!cols.rules.isEmpty())
            rules.emplace(dest.database(), [&cols](int n, const QByteArray* stored) { return cols.rules[n](stored); });
        const QString rowid = alias + QStringLiteral(".rowid");
        // A run is the next `batch` rowids from the first one left: found by the rowid's own
        // index, where counting its rows off would step through them once more.
        const QString nextOf = QStringLiteral("SELECT min(rowid) FROM %1 WHERE rowid > ?").arg(sourceTable(scanned));
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) SELECT %3%4 AND %5 > ? AND %5 <= ? ORDER BY %5")
                                   .arg(ownTable(table), cols.names.join(QStringLiteral(", ")),
                                        cols.exprs.join(QStringLiteral(", ")), from, rowid);
        constexpr qint64 kLast = std::numeric_limits<qint64>::max();
        qint64 last = std::numeric_limits<qint64>::min(), written = 0;
        while (last < kLast) {
            const QVariant first = dest.Scalar(nextOf, {last});
            if (first.isNull()) break;
            const qint64 start = first.toLongLong();
            const qint64 upTo = start > kLast - (batch - 1) ? kLast : start + (batch - 1);
            written += dest.ExecuteReused(insert, cols.values + values + QVariantList{last, upTo});
            last = upTo;
            if (afterBatch) afterBatch(written);
        }
        return written;
    }
    bool refusalLeavesTransaction(const QString& errorCode) const override {
        bool ok = false;
        const int n = errorCode.toInt(&ok) & 0xff;
        return ok && (n == 1 || n == 18 || n == 19 || n == 20);  // ERROR, TOOBIG, CONSTRAINT, MISMATCH
    }
    void detach(Connection& dest) const override { dest.Execute(QStringLiteral("DETACH DATABASE ") + m_schema); }

private:
    QString m_schema;
};

// A statement sent under a watch of its waits: its wait for another connection's lock is the
// busy handler's, on the statement's thread, which calls the watch once the moment has gone
// and then every 50 ms.
class WatchedSend {
public:
    WatchedSend(sqlite3* h, int lockWaitMs, int momentMs, const std::function<bool()>& watch)
        : m_h(h), m_lockWaitMs(lockWaitMs), m_momentMs(momentMs), m_watch(watch) {
        m_since.start();
        sqlite3_busy_handler(h, &WatchedSend::busy, this);
    }
    ~WatchedSend() { sqlitewriters::setBusyWait(m_h, m_lockWaitMs); }  // the connection's own wait again
    WatchedSend(const WatchedSend&) = delete;
    WatchedSend& operator=(const WatchedSend&) = delete;
    bool stopped() const { return m_stopped; }

private:
    // False once the watch has stopped the statement.
    bool look() {
        if (m_stopped) return false;
        const qint64 now = m_since.elapsed();
        if (now < m_momentMs || now - m_looked < 50) return true;
        m_looked = now;
        if (!m_watch()) m_stopped = true;
        return !m_stopped;
    }
    static int busy(void* self, int count) {
        auto* s = static_cast<WatchedSend*>(self);
        if (count == 0) s->m_waitFrom = s->m_since.elapsed();
        if (s->m_since.elapsed() - s->m_waitFrom >= s->m_lockWaitMs || !s->look()) return 0;
        sqlite3_sleep(10);
        return 1;
    }

    sqlite3* m_h;
    int m_lockWaitMs;
    int m_momentMs;
    const std::function<bool()>& m_watch;
    QElapsedTimer m_since;
    qint64 m_waitFrom = 0;
    qint64 m_looked = -50;
    bool m_stopped = false;
};

// A statement sent on a thread aside while the thread that sent it watches it: some of the
// engine's steps call back nothing for as long as they take (a sort of every row before the
// first, done in one step), so only a statement run elsewhere leaves the window its events. Its
// wait for another connection's lock is the busy handler's there, up to the connection's limit;
// a stop is seen by its handlers, the work interrupted and the wait given up.
class SentAside {
public:
    SentAside(sqlite3* h, int lockWaitMs) : m_h(h), m_lockWaitMs(lockWaitMs) {
        sqlite3_busy_handler(h, &SentAside::busy, this);
        sqlite3_progress_handler(h, 20000, &SentAside::progress, this);
    }
    ~SentAside() {
        sqlite3_progress_handler(m_h, 0, nullptr, nullptr);
        sqlitewriters::setBusyWait(m_h, m_lockWaitMs);
    }
    SentAside(const SentAside&) = delete;
    SentAside& operator=(const SentAside&) = delete;
    void stop() { m_stop.store(true, std::memory_order_relaxed); }

private:
    static int busy(void* self, int count) {
        auto* s = static_cast<SentAside*>(self);
        if (count == 0) s->m_waiting.start();
        if (s->m_stop.load(std::memory_order_relaxed) || s->m_waiting.elapsed() >= s->m_lockWaitMs) return 0;
        sqlite3_sleep(10);
        return 1;
    }
    static int progress(void* self) { return static_cast<SentAside*>(self)->m_stop.load(std::memory_order_relaxed); }

    sqlite3* m_h;
    int m_lockWaitMs;
    std::atomic<bool> m_stop{false};
    QElapsedTimer m_waiting;  // on the statement's thread
};

class SqliteDialect final : public Dialect {
public:
    DbEngine engine() const override { return DbEngine::SQLite; }
    QString name() const override { return QStringLiteral("SQLITE"); }
    QString yearOf(const QString& e) const override {
        return QStringLiteral("CAST(strftime('%Y', %1) AS INTEGER)").arg(e);
    }
    QString monthOf(const QString& e) const override {
        return QStringLiteral("CAST(strftime('%m', %1) AS INTEGER)").arg(e);
    }
    QString dayOf(const QString& e) const override {
        return QStringLiteral("CAST(strftime('%d', %1) AS INTEGER)").arg(e);
    }
    QString addDays(const QString& d, const QString& n) const override {
        return QStringLiteral("date(%1, (%2) || ' days')").arg(d, n);
    }
    QString daysBetween(const QString& from, const QString& to) const override {
        return QStringLiteral("CAST(julianday(date(%2)) - julianday(date(%1)) AS INTEGER)").arg(from, to);
    }
    QString currentDate() const override { return QStringLiteral("date('now', 'localtime')"); }
    QString currentDateTime() const override { return QStringLiteral("datetime('now', 'localtime')"); }
    QString tableExistsSql() const override {
        return QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)");
    }
    QString viewExistsSql() const override {
        return QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'view' AND lower(name) = lower(?)");
    }
    QString indexExistsSql() const override {
        return QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND lower(name) = lower(?)");
    }
    QString triggerTextSql() const override {
        return QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND lower(name) = lower(?)");
    }
    // BEFORE triggers run before the NOT NULL constraint is checked.
    QStringList requiredColumnTriggerSql(const QString& table, const QString& column, const QString& name,
                                         const QString& message) const override {
        QStringList out;
        for (const char* on : {"INSERT", "UPDATE"}) {
            // The insert's trigger bears the name itself (triggerTextSql finds it).
            const QString trigger = qstrcmp(on, "INSERT") == 0 ? name : name + QStringLiteral("_update");
            out << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(trigger)
                << QStringLiteral(
                       "CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW WHEN NEW.%4 IS NULL "
                       "BEGIN SELECT RAISE(ABORT, '%5'); END")
                       .arg(trigger, QLatin1String(on), table, column, message);
        }
        return out;
    }
    QString columnsPresentSql(int n) const override {
        return QStringLiteral(
                   "SELECT COUNT(*) FROM sqlite_master m JOIN pragma_table_info(m.name) p WHERE m.type = 'table' "
                   "AND lower(m.name) || '.' || lower(p.name) IN (%1)")
            .arg(placeholders(n));
    }
    QString indexesCarryingSql(int n) const override {
        return QStringLiteral("SELECT lower(name), '' FROM sqlite_master WHERE type = 'index' AND lower(name) IN (%1)")
            .arg(placeholders(n));
    }
    QString columnExistsSql() const override {
        return QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE lower(name) = lower(?)");
    }
    QString primaryKeySql() const override {
        return QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk");
    }
    // A key cannot be altered in place: the table is made again under the scratch name
    // and renamed. The views reading it are left as they are and read the new table.
    QStringList replacePrimaryKeySql(const QString& table, const QStringList&, const QString& scratch,
                                     const QString& createSql, const QStringList& columns) const override {
        const QString list = columns.join(QStringLiteral(", "));
        return {createSql,
                QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(scratch, list, table),
                QStringLiteral("DROP TABLE %1").arg(table),
                QStringLiteral("PRAGMA legacy_alter_table = ON"),
                QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(scratch, table),
                QStringLiteral("PRAGMA legacy_alter_table = OFF")};
    }
    QString truncateSql(const QString& table) const override { return QStringLiteral("DELETE FROM %1").arg(table); }
    // BEGIN IMMEDIATE holds off every other writer until the end.
    QString snapshotSql() const override { return QString(); }
    bool writersWaiting(Connection& conn) const override { return sqlitewriters::writersWaiting(conn.database()); }
    void behindWaitingWriters(QSqlDatabase& db, int ms) const override { sqlitewriters::queueForWrite(db, ms); }
    QString rowIdColumn() const override { return QStringLiteral("rowid"); }
    qint64 othersCommitMark(Connection& conn) const override {
        return conn.Scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    }
    // In its log a reader neither waits for the writer nor holds it off; in its rollback journal a
    // reader's statement holds a writer's commit off while it reads, and no longer (the writer's
    // own work up to its commit goes on beside it). A run reading beside the writers there does so
    // outside any transaction of its own, a statement of a piece at a time: it holds a save off no
    // longer than the statement it is reading.
    bool readsBesideWriter(Connection& conn) const override {
        return sqlite3_db_readonly(sqliteHandle(conn.database()), "main") == 0;
    }
    bool readersHoldCommits(Connection& conn) const override { return !inLog(conn); }
    static bool inLog(Connection& conn) {
        return conn.Scalar(QStringLiteral("PRAGMA journal_mode"))
                   .toString()
                   .compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    }
    void shareWithReaders(Connection& conn) const override {
        sqlite3* h = sqliteHandle(conn.database());
        if (conn.TransactionLevel() > 0) return;
        // Anywhere else the company keeps its journal, from its opening (prepareConnection).
        if (!sqlitelog::mayUse(h)) return;
        // At once: a connection writing the file in its rollback journal holds the change off.
        const struct WaitBack {
            sqlite3* h;
            int ms;
            ~WaitBack() { sqlitewriters::setBusyWait(h, ms); }
        } wait{h, conn.lockWaitMs()};
        sqlitewriters::setBusyWait(h, 0);
        try {
            conn.Scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
        } catch (const SvError&) {
            // Kept as it is until a later opening finds it alone.
        }
    }
    // A file of the database the layer refused, or a failure of the file itself, in Thai with
    // what to do; none for a full disk (told as such) and for what is no failure of a file.
    QString refusedFileText(QSqlDatabase& db, const QString& nativeCode) const override {
        bool ok = false;
        const int code = nativeCode.toInt(&ok);
        sqlite3* h = sqliteexact::handleOf(db);
        if (!ok || !h) return QString();
        const int primary = code & 0xff;
        if (primary != SQLITE_CANTOPEN && primary != SQLITE_IOERR && primary != SQLITE_READONLY &&
            primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB)
            return QString();
        if (const QString refused = sqlitelog::refusalText(h, code); !refused.isEmpty()) return refused;
        // Damaged as read with the log beside it, whole alone: the log is not the company's.
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
            if (const QString foreign = sqlitelog::foreignLogText(h); !foreign.isEmpty()) return foreign;
        if (!fullDiskPlace(db, nativeCode).isEmpty()) return QString();
        const char* named = sqlite3_db_filename(h, "main");
        const QString file = named && *named ? QString::fromUtf8(named) : db.databaseName();
        return fileFaultText(file, code);
    }
    // A read transaction would keep every writer of the file out until it ends.
    QString readSnapshotSql() const override { return QString(); }
    // A deferred transaction: its first read fixes what every later one sees.
    QString readAtOnceSql() const override { return QStringLiteral("BEGIN DEFERRED"); }
    // A row of its own holds the last stamp taken; the writers take turns, so a transaction
    // takes one stamp and every row it writes carries it.
    QStringList versionStampObjectsSql() const override {
        return {QStringLiteral("CREATE TABLE IF NOT EXISTS tb_sys_versionstamp (id INTEGER PRIMARY KEY, "
                               "laststamp INTEGER NOT NULL)"),
                QStringLiteral("INSERT OR IGNORE INTO tb_sys_versionstamp (id, laststamp) VALUES (1, 0)")};
    }
    QString versionStampPresentSql() const override {
        return QStringLiteral(
            "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'tb_sys_versionstamp'");
    }
    QString versionStampSql() const override {
        return QStringLiteral("(SELECT laststamp FROM tb_sys_versionstamp WHERE id = 1)");
    }
    QString versionStampTakeSql() const override {
        return QStringLiteral("UPDATE tb_sys_versionstamp SET laststamp = laststamp + 1 WHERE id = 1");
    }
    QString versionStampAtLeastSql(const QString& atLeast) const override {
        return QStringLiteral(
                   "UPDATE tb_sys_versionstamp SET laststamp = MAX(laststamp, COALESCE((%1), 0)) WHERE id = 1")
            .arg(atLeast);
    }
    QString versionStampLastSql() const override {
        return QStringLiteral("SELECT laststamp FROM tb_sys_versionstamp WHERE id = 1");
    }
    // The file itself, copied by the system while one read of it holds off every writer (a
    // rollback journal's shared lock: no writer changes the file before it ends); where the
    // file alone is not the data (a write-ahead log) or a transaction is open, the engine's
    // online backup in one step. Either is a short read of the whole file.
    void copyDatabase(Connection& conn, const QString& file) const override {
        const QString source = mainFile(conn);
        sqlite3* from = sqliteHandle(conn.database());
        if (!source.isEmpty() && sqlite3_get_autocommit(from)) {
            if (conn.Scalar(QStringLiteral("PRAGMA journal_mode"))
                    .toString()
                    .compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
                if (sqlite3_exec(from, "BEGIN; SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
                    SQLITE_OK) {
                    const QString why = QString::fromUtf8(sqlite3_errmsg(from));
                    if (!sqlite3_get_autocommit(from)) sqlite3_exec(from, "COMMIT", nullptr, nullptr, nullptr);
                    sqliteFail(nullptr, why);
                }
                std::error_code ec;
                std::filesystem::copy_file(std::filesystem::path(source.toStdString()),
                                           std::filesystem::path(file.toStdString()), ec);
                // Ended as a read ends, leaving any other statement of the connection reading.
                sqlite3_exec(from, "COMMIT", nullptr, nullptr, nullptr);
                if (ec) sqliteFail(nullptr, QString::fromStdString(ec.message()));
                return;
            }
        }
        sqlite3* to = nullptr;
        if (sqlite3_open_v2(file.toUtf8().constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            const QString why = to ? QString::fromUtf8(sqlite3_errmsg(to)) : QStringLiteral("out of memory");
            sqlite3_close(to);
            sqliteFail(nullptr, why);
        }
        // A copy nobody else opens and that goes if it fails half way needs neither a journal
        // nor a wait for the disk.
        sqlite3_exec(to, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
        const int rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(to);
        if (b) sqlite3_backup_finish(b);
        const QString why = QString::fromUtf8(sqlite3_errmsg(to));
        sqlite3_close(to);
        if (rc != SQLITE_DONE) sqliteFail(nullptr, why);
    }
    bool retryableConflict(const QString&) const override { return false; }
    // "UNIQUE constraint failed: t.a, t.b" under SQLITE_CONSTRAINT_UNIQUE or _PRIMARYKEY
    // (or the plain SQLITE_CONSTRAINT); the values are not told.
    std::optional<DuplicateKey> duplicateKey(const QString& errorCode, const QString& text) const override {
        if (errorCode != QLatin1String("2067") && errorCode != QLatin1String("1555") &&
            errorCode != QLatin1String("19"))
            return std::nullopt;
        return repeatedKey(text);
    }
    // "UNIQUE constraint failed: t.a, t.b": the table and the key's columns, no values.
    std::optional<DuplicateKey> repeatedKey(const QString& text) const override {
        static const QLatin1String kFailed("UNIQUE constraint failed: ");
        const qsizetype at = text.indexOf(kFailed);
        if (at < 0) return std::nullopt;
        DuplicateKey d;
        for (const QString& column : text.mid(at + kFailed.size()).section(u'\n', 0, 0).split(u',')) {
            d.table = column.section(u'.', 0, 0).trimmed().toLower();
            d.columns << column.section(u'.', 1).section(u' ', 0, 0).trimmed().toLower();
        }
        return d;
    }
    QString lockRowsClause() const override { return QString(); }
    // A column under unary plus keeps its collation and is no index's term.
    QString filterOnly(const QString& column) const override { return QLatin1Char('+') + column; }
    QString caseBlind(const QString& expr) const override { return expr + QStringLiteral(" COLLATE NOCASE"); }
    QString transactionLockSql(int) const override { return QString(); }
    QString transactionLockSql(const QVector<bool>&, bool) const override { return QString(); }
    QString sessionLockSql(int, bool) const override { return QString(); }
    // The connection sorts with helper threads all its life (prepareConnection): a run sets
    // nothing of its own.
    QString largeWorkSql() const override { return QString(); }
    QString largeWorkEndSql() const override { return QString(); }
    // An INTEGER key column numbers from the largest value present.
    QString resetIdentitySql(const QString&, const QString&) const override { return QString(); }
    // The planner works from the indexes alone while no ANALYZE has been run.
    QString staleStatisticsSql() const override { return QString(); }
    QString gatherStatisticsSql(const QString&, const QStringList&) const override { return QString(); }
    QString columnType(ColumnType type, int length, int scale) const override {
        switch (type) {
            case ColumnType::VarChar:
            case ColumnType::Text:
                return QStringLiteral("TEXT COLLATE NOCASE");
            case ColumnType::Float:
                return QStringLiteral("REAL");
            case ColumnType::DateTime:
                return QStringLiteral("TEXT");
            case ColumnType::Blob:
                return QStringLiteral("BLOB");
            default:
                break;
        }
        return exactColumnType(type, length, scale);
    }
    QStringList columnTypeSetupSql() const override { return {}; }
    QStringList widenExactColumnsSql(const QString&, const QStringList&, const QString&) const override { return {}; }
    QString columnReadersSql(int) const override { return {}; }
    // Numbered through a trigger, which fills the column after the row is written, so the
    // column itself takes NULL. A sole whole-number key is SQLite's own row number already.
    QString identityColumnSql(const QString& column) const override { return column + QStringLiteral(" INTEGER"); }
    QString identityNumberingSql(const QString& table, const QString& column, bool soleKey) const override {
        if (soleKey) return QString();
        return QStringLiteral(
                   "CREATE TRIGGER tg_%1_%2 AFTER INSERT ON %1 WHEN NEW.%2 IS NULL BEGIN "
                   "UPDATE %1 SET %2 = (SELECT COALESCE(MAX(%2), 0) + 1 FROM %1) "
                   "WHERE rowid = NEW.rowid; END")
            .arg(table, column);
    }
    QString currentDateTimeDefault() const override { return QStringLiteral("(datetime('now', 'localtime'))"); }
    QString textLength(const QString& expr) const override { return QStringLiteral("length(%1)").arg(expr); }
    // The tuples as a list the columns' index is searched by, each once: a chain of ORs
    // is searched term by term and tested again on every row it reaches.
    QString codeTuplesIn(const QStringList& columns, qsizetype rows) const override {
        QStringList named;
        for (qsizetype c = 1; c <= columns.size(); ++c) named << QStringLiteral("column%1").arg(c);
        const QString tuple = QLatin1Char('(') +
                              QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                              QLatin1Char(')');
        return QStringLiteral("(%1) IN (SELECT %2 FROM (VALUES %3))")
            .arg(columns.join(QStringLiteral(", ")), named.join(QStringLiteral(", ")),
                 QStringList(rows, tuple).join(QStringLiteral(", ")));
    }
    QString fewRowsMeet(const QString& condition) const override {
        return QStringLiteral("likelihood(%1, 0.001)").arg(condition);
    }
    QString outsideIndexRanges(const QString& column) const override { return QLatin1Char('+') + column; }
    // NULL before every stored value, as SQLite orders it.
    QString valueSortKey(const QString& expr, bool date) const override {
        return QStringLiteral("COALESCE(%1, %2)").arg(expr, date ? QStringLiteral("''") : QStringLiteral("-1e30"));
    }
    QString textSortKey(const QString& expr) const override {
        return QStringLiteral("(COALESCE(LOWER(CAST(%1 AS TEXT)), '') COLLATE THAI)").arg(expr);
    }
    // SQLite's own LOWER() lowers the letters of ASCII and leaves every other character as it
    // stands; a text with a cased letter outside ASCII is left to the engine (a build with ICU
    // lowers those too).
    std::optional<QString> textSortKeyOf(const QString& text) const override {
        QString key = text;
        for (QChar& c : key) {
            if (c.unicode() > 0x7f && c.toLower() != c.toUpper()) return std::nullopt;
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
        }
        return key;
    }
    // A quoted text ends at a NUL: such a text is written as the bytes of its UTF-8.
    QString textLiteral(const QString& text) const override {
        if (text.contains(QChar(0)))
            return QStringLiteral("CAST(X'%1' AS TEXT)").arg(QString::fromLatin1(text.toUtf8().toHex()));
        QString out = text;
        out.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + out + QLatin1Char('\'');
    }
    // A text's own length() stops at its NUL: its bytes are searched.
    QString textHoldsNulSql(const QString& column) const override {
        return QStringLiteral("instr(CAST(%1 AS BLOB), X'00') > 0").arg(column);
    }
    QString sortKeyIndexSuffix(const QStringList&) const override { return QString(); }
    QString viewColumnExpression(const QString& expr) const override {
        return QStringLiteral("%1 COLLATE BINARY").arg(expr);
    }
    QString changeCounter() const override {
        return QStringLiteral("(SELECT data_version FROM pragma_data_version())");
    }
    QString indexRangePlanningOn(const QString& columns) const override { return QStringLiteral("SELECT ") + columns; }
    QStringList indexRangePlanningBack() const override { return {}; }
    QString keyProbePlanning(bool) const override { return QString(); }
    QString lookUpPerRow() const override { return QString(); }
    QString lookUpByKey(const QString&, const QStringList&) const override { return QString(); }
    QString keyedRowsSql(const QString& table, const QString& a, const QString&, const QStringList&, const QString& on,
                         const QString&) const override {
        return QStringLiteral(" CROSS JOIN %1 %2 ON %3").arg(table, a, on);
    }
    QString rowVersionSql(const QString&) const override { return QStringLiteral("0"); }
    // The rows found from the keys (CROSS JOIN: the keys read first), picked by their row ids.
    QString keyedRowsWhere(const QString& table, const QString& keys, const QStringList&,
                           const QString& on) const override {
        return QStringLiteral("rowid IN (SELECT t.rowid FROM (%2) k CROSS JOIN %1 t ON %3)").arg(table, keys, on);
    }
    // A JSON array of the texts, read by json_each.
    QString textListTable(const QString& alias) const override {
        return QStringLiteral("json_each(?) AS %1").arg(alias);
    }
    // Written by hand: a document's codes go in every save, and a JSON document of them
    // costs several times the text itself.
    QVariant textListParam(const QStringList& texts) const override {
        QString list;
        qsizetype size = 2;
        for (const QString& t : texts) size += t.size() + 3;
        list.reserve(size);
        list += QLatin1Char('[');
        for (const QString& t : texts) {
            if (list.size() > 1) list += QLatin1Char(',');
            appendJsonString(list, t);
        }
        list += QLatin1Char(']');
        return list;
    }
    QString lockRowsOfClause(const QString&) const override { return QString(); }
    bool groupsSumsBeforeJoin() const override { return false; }
    bool keepsDatesAsText() const override { return true; }
    QString viewTextSql() const override {
        return QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND lower(name) = lower(?)");
    }
    QString bytewiseText(const QString& expr) const override { return expr; }
    QString storedText(const QString& expr) const override { return expr; }
    bool lateralJoins() const override { return false; }
    QString indexOrderTiebreak(const QString& alias) const override { return QStringLiteral(", %1.rowid").arg(alias); }
    int maxBoundParameters() const override { return 999; }
    int maxInsertRows() const override { return 64; }
    QString netSum(const QString& debit, const QString& credit) const override {
        return QStringLiteral("netsum(%1, %2)").arg(debit, credit);
    }
    QString exactAdd(const QStringList& terms) const override {
        return QStringLiteral("exact_add(%1)").arg(terms.join(QStringLiteral(", ")));
    }
    QString exactNegate(const QString& amount) const override { return QStringLiteral("exact_neg(%1)").arg(amount); }
    QString exactMultiply(const QString& a, const QString& b) const override {
        return QStringLiteral("exact_mul(%1, %2)").arg(a, b);
    }
    QString exactShare(const QString& amount, const QString& part, const QString& whole, int places) const override {
        return QStringLiteral("exact_share(%1, %2, %3, %4)").arg(amount, part, whole).arg(places);
    }
    QString keyedValue(const QString& table, const QString& keyColumn, const QString& valueColumn, const QString& key,
                       const QString& missing) const override {
        return QStringLiteral("keyed_value('%1', '%2', '%3', %4, %5)").arg(table, keyColumn, valueColumn, key, missing);
    }
    void prepareConnection(Connection& conn) const override {
        QSqlDatabase& db = conn.database();
        if (!sqliteexact::registerFunctions(db) || !sqlitefunctions::registerFunctions(db))
            throw SvError(
                -2147217900,
                QStringLiteral("the exact SUM() and the other functions could not be set up on the SQLite connection"),
                name());
        // A company's working set of pages stays in memory (64 MiB a connection, against
        // the engine's 2 MiB), so that keyed work does not slow down as the books grow; so do
        // the pages of its temporary tables (a run's notes of its keys), written to their file
        // only past as much again. Large sorts (GROUP BY, DISTINCT, index builds) spread over
        // helper threads; a sort that fits in memory runs on the connection's own thread, so
        // keyed work sees no change, and a run needs no setting of its own around each of its
        // transactions. A write-ahead log that a large run made long is cut back to 64 MiB once
        // it has been copied into the file.
        keepJournalFromTheStart(conn);
        for (const QString& sql :
             {QStringLiteral("PRAGMA cache_size = -65536"), QStringLiteral("PRAGMA temp.cache_size = -65536"),
              QStringLiteral("PRAGMA threads = 4"), QStringLiteral("PRAGMA journal_size_limit = 67108864")})
            conn.Execute(sql);
        sqlitelog::foldWhenIdle(sqliteHandle(db));
    }
    std::unique_ptr<BulkRead> bulkRead(QSqlDatabase& db, const QString& select,
                                       const QVector<BulkRead::Kind>& kinds) const override {
        return std::make_unique<SqliteStatementRead>(db, select, kinds);
    }
    std::unique_ptr<BulkLoad> bulkLoad(QSqlDatabase& db, const QString& table,
                                       const QStringList& columns) const override {
        return std::make_unique<SqliteStatementLoad>(db, table, columns);
    }
    std::unique_ptr<BulkLoad> keptInsert(QSqlDatabase& db, const QString& insert) const override {
        return std::make_unique<SqliteStatementLoad>(db, insert);
    }
    bool bulkLoadTakesStoredValues() const override { return true; }
    std::unique_ptr<UseMark> trustChecks(Connection& conn, const QHash<QString, QString>& createSql) const override {
        QHash<QString, QString> made;
        {
            QSqlQuery q = conn.Query(QStringLiteral("SELECT lower(name), sql FROM sqlite_master WHERE type = 'table'"));
            while (nextRow(q)) made.insert(q.value(0).toString(), q.value(1).toString());
        }
        for (auto it = createSql.begin(); it != createSql.end(); ++it)
            if (made.value(it.key()) != it.value()) return nullptr;
        conn.Execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        return std::make_unique<ChecksTrusted>(conn);
    }
    QVector<OutsideReference> referencesFromOutside(Connection& conn, const QStringList& tables) const override {
        if (tables.isEmpty()) return {};
        QStringList listed;
        for (const QString& t : tables) listed << t.toLower();
        QSqlQuery q = conn.Query(
            QStringLiteral("SELECT DISTINCT m.name, f.\"table\" FROM sqlite_master m, pragma_foreign_key_list(m.name) "
                           "f WHERE m.type = 'table' ORDER BY 1, 2"));
        QVector<OutsideReference> out;
        while (nextRow(q)) {
            const QString from = q.value(0).toString(), to = q.value(1).toString();
            const qsizetype at = listed.indexOf(to.toLower());
            if (at >= 0 && !listed.contains(from.toLower())) out.push_back({from, tables[at]});
        }
        return out;
    }
    // The foreign keys are not enforced as rows go: each outside table that refers to the
    // list is checked for rows whose key is gone.
    QVector<OutsideReference> brokenReferencesFromOutside(Connection& conn, const QStringList& tables) const override {
        QVector<OutsideReference> out;
        for (const OutsideReference& r : referencesFromOutside(conn, tables)) {
            // A key the engine cannot check (no unique index on the columns referred to) is
            // one it never enforces: passed over.
            try {
                QSqlQuery q = conn.Query(
                    QStringLiteral("SELECT 1 FROM pragma_foreign_key_check(?) WHERE lower(parent) = lower(?) LIMIT 1"),
                    {r.from, r.to});
                if (nextRow(q)) out.push_back(r);
            } catch (const DbConnectionLost&) {
                throw;
            } catch (const SvError&) {}
        }
        return out;
    }
    std::unique_ptr<UseMark> markInUse(Connection& conn, const QString& workstation, QString* error) const override {
        return companyuse::markSqlite(conn.database().databaseName(), workstation, error);
    }
    std::unique_ptr<UseMark> holdAlone(Connection& conn, const UseMark* own, const QString& workstation,
                                       QStringList* users) const override {
        return companyuse::holdSqlite(conn.database().databaseName(), own, workstation, users);
    }
    std::unique_ptr<UseMark> runLock(QSqlDatabase& db, const QString& name, RunLockMode mode) const override {
        return companyuse::runLockSqlite(db.databaseName(), name, mode);
    }
    QStringList workstationsInUse(Connection& conn, const UseMark* own) const override {
        return companyuse::workstationsSqlite(conn.database().databaseName(), own);
    }
    std::unique_ptr<AttachedSource> attachSource(Connection& dest, Connection& source,
                                                 const QString& schema) const override {
        const QString file = mainFile(source);
        if (file.isEmpty()) return nullptr;
        const QString held = fileOf(dest, schema);
        std::error_code ec;
        try {
            if (held.isEmpty() || !std::filesystem::equivalent(std::filesystem::path(held.toStdString()),
                                                               std::filesystem::path(file.toStdString()), ec)) {
                if (!held.isEmpty()) dest.Execute(QStringLiteral("DETACH DATABASE ") + schema);
                dest.Execute(QStringLiteral("ATTACH DATABASE ? AS ") + schema,
                             {QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro")});
            }
        } catch (const SvError&) {
            return nullptr;
        }
        return std::make_unique<SqliteAttached>(schema);
    }
    bool sameDatabase(Connection& a, Connection& b) const override {
        const QString fa = mainFile(a), fb = mainFile(b);
        if (fa.isEmpty() || fb.isEmpty()) return false;
        std::error_code ec;
        const bool same = std::filesystem::equivalent(std::filesystem::path(fa.toStdString()),
                                                      std::filesystem::path(fb.toStdString()), ec);
        if (ec) throw SvError(-2147217900, QString::fromStdString(ec.message()), name());
        return same;
    }
    QString lockTimeoutSql(int ms, int openedSeconds) const override {
        return QStringLiteral("PRAGMA busy_timeout = %1").arg(ms > 0 ? ms : openedSeconds * 1000);
    }
    bool sendWatched(QSqlDatabase& db, int lockWaitMs, int momentMs, bool aside, const std::function<bool()>& send,
                     const std::function<bool()>& watch, bool* stopped) const override {
        sqlite3* h = sqliteHandle(db);
        if (!aside) {
            const WatchedSend watched(h, lockWaitMs, momentMs, watch);
            const bool sent = send();
            if (stopped) *stopped = watched.stopped();
            return sent;
        }
        SentAside handlers(h, lockWaitMs);
        return dialectparts::sendAside(
            momentMs, send, watch, [&] { handlers.stop(); }, stopped);
    }
    bool isLockTimeout(const QString& code) const override {
        // SQLITE_BUSY and SQLITE_LOCKED, with their extended codes.
        bool ok = false;
        const int n = code.toInt(&ok);
        return ok && ((n & 0xff) == 5 || (n & 0xff) == 6);
    }
    // SQLITE_FULL, or an I/O error the system gave as no space (or quota) left: a log index
    // that could not grow is told so (SQLITE_IOERR_SHMSIZE). The file's folder, unless it has
    // room: then the engine's temporary files (a large sort's) found none.
    QString fullDiskPlace(QSqlDatabase& db, const QString& code) const override {
        bool ok = false;
        const int n = code.toInt(&ok);
        sqlite3* h = sqliteexact::handleOf(db);
        if (!ok || !h) return QString();
        const int system = sqlite3_system_errno(h);
        // A side of the company the layer could not make for want of room.
        const bool noSide = (n & 0xff) == SQLITE_CANTOPEN && sqlitelog::sideWantedRoom(h);
        if (!noSide && (n & 0xff) != SQLITE_FULL &&
            ((n & 0xff) != SQLITE_IOERR || (system != ENOSPC && system != EDQUOT)))
            return QString();
        const char* named = sqlite3_db_filename(h, "main");
        const QString file = named && *named ? QString::fromUtf8(named) : db.databaseName();
        if ((n & 0xff) == SQLITE_FULL && !file.isEmpty() && hasRoom(QFileInfo(file).absolutePath()))
            return DbDiskFull::folderOf(temporaryFolder() + QStringLiteral("/x"));
        return DbDiskFull::folderOf(file);
    }

    QString openFailureText(const QString&) const override {
        return QStringLiteral(
            "เปิดแฟ้มข้อมูลบริษัทไม่ได้ โปรดตรวจสอบว่าแฟ้มและโฟลเดอร์ของบริษัทยังอยู่ "
            "และผู้ใช้นี้มีสิทธิ์อ่านและเขียนแฟ้มนั้น แล้วลองใหม่อีกครั้ง..");
    }

private:
    // Where other accounts may write beside the company (a folder the office shares, a
    // network's file system), its rollback journal is kept in TRUNCATE mode from before its
    // first read, emptied through the writer's own descriptor at each commit and never removed
    // by its name: a member may have taken that name away, or put another file under it,
    // meanwhile. The first read is taken alone: a journal a writer killed inside its
    // transaction left is then rolled back and emptied through the journal's descriptor (the
    // mode set after it would have it removed by its name), and a log a program of an earlier
    // release left is folded back into the file from the log itself, its index never opened.
    // A journal the writer killed before it synced its header (one SQLite never rolls back)
    // is emptied there too, so that the release before, which refuses such a journal, opens
    // the company again whatever this opening goes on to do.
    // A company whose file says it is in its log is taken back by one program at a time of the
    // machine, in turn (a program waiting in this mode would hold the file's shared lock, which
    // keeps the one that takes it back from having it alone); the others wait for their turn as
    // for a writer, and find it taken back. Where another program keeps it in its log there (it
    // maps the log's index), the opening is refused in Thai after a moment, naming what to do.
    static constexpr int kTakenBackWaitMs = 2000;
    void keepJournalFromTheStart(Connection& conn) const {
        sqlite3* h = sqliteHandle(conn.database());
        const sqlitelog::Place place = sqlitelog::placeOf(h);
        if (place != sqlitelog::Place::Shared && place != sqlitelog::Place::Network) return;
        const struct WaitBack {
            sqlite3* h;
            int ms;
            ~WaitBack() { sqlitewriters::setBusyWait(h, ms); }
        } wait{h, conn.lockWaitMs()};
        std::unique_ptr<sqlitelog::TakeBackTurn> turn;
        if (!sqlitelog::heldInLogText(h).isEmpty()) {
            turn = std::make_unique<sqlitelog::TakeBackTurn>(h, conn.lockWaitMs());
            if (!turn->taken()) throw DbLockTimeout(Connection::kErrorNumber, DbLockTimeout::text(), name(), false);
        }
        // Still in its log once it is this program's turn: not taken back by another meanwhile.
        const QString held = sqlitelog::heldInLogText(h);
        QString mode;
        for (bool moment = !held.isEmpty();; moment = false) {
            sqlitewriters::setBusyWait(h, moment ? std::min(conn.lockWaitMs(), kTakenBackWaitMs) : conn.lockWaitMs());
            conn.Execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
            try {
                if (sqlitelog::logBeside(h)) refuseAnotherLog(conn);
                mode = conn.Scalar(QStringLiteral("PRAGMA journal_mode = TRUNCATE")).toString();
                break;
            } catch (const DbLockTimeout&) {
                conn.Execute(QStringLiteral("PRAGMA locking_mode = NORMAL"));
                if (!moment) throw;
                if (sqlitelog::logIndexHeld(h)) throw SvError(Connection::kErrorNumber, held, name());
            } catch (const SvError&) {
                conn.Execute(QStringLiteral("PRAGMA locking_mode = NORMAL"));
                throw;
            }
        }
        // Held alone still: a journal no writer synced emptied under the write lock, where no
        // writer is at work (one that is empties it at its commit).
        if (mode.compare(QLatin1String("truncate"), Qt::CaseInsensitive) == 0 && sqlitelog::journalNoWriterLeft(h)) {
            sqlitewriters::setBusyWait(h, 0);
            try {
                conn.Execute(QStringLiteral("BEGIN IMMEDIATE"));
                sqlitelog::emptyJournalNoWriterLeft(h);
                conn.Execute(QStringLiteral("ROLLBACK"));
            } catch (const SvError&) {
                if (!sqlite3_get_autocommit(h)) conn.Execute(QStringLiteral("ROLLBACK"));
            }
            sqlitewriters::setBusyWait(h, conn.lockWaitMs());
        }
        // The locks of the first read given up by the next one.
        conn.Execute(QStringLiteral("PRAGMA locking_mode = NORMAL"));
        conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        if (mode.compare(QLatin1String("truncate"), Qt::CaseInsensitive) != 0)
            throw SvError(Connection::kErrorNumber, held.isEmpty() ? fileFaultText(mainFile(conn), SQLITE_IOERR) : held,
                          name());
    }
    // A log beside the company, read before it is folded into the company file (nothing of it
    // written yet): refused where the company so read is not whole or lacks a table of the file
    // alone (another database's log put there). A log of the company's own, as an earlier
    // release or another program left it, holds the company's tables and more.
    void refuseAnotherLog(Connection& conn) const {
        QStringList tables;
        {
            QSqlQuery q = conn.Query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
            while (nextRow(q)) tables << q.value(0).toString();
        }
        const bool whole = conn.Scalar(QStringLiteral("PRAGMA quick_check")).toString() == QLatin1String("ok");
        const QString another =
            sqlitelog::foreignLogText(sqliteHandle(conn.database()), whole ? tables : QStringList());
        if (!another.isEmpty()) throw SvError(Connection::kErrorNumber, another, name());
        if (!whole) throw SvError(Connection::kErrorNumber, fileFaultText(mainFile(conn), SQLITE_CORRUPT), name());
    }
    // A failure of the company file or of the files beside it, in Thai.
    static QString fileFaultText(const QString& file, int code) {
        const QString shown = QDir::toNativeSeparators(file);
        const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
        const QString account = accountNameOf(::geteuid());
        switch (code & 0xff) {
            case SQLITE_CORRUPT:
            case SQLITE_NOTADB:
                return QStringLiteral(
                           "แฟ้มข้อมูลบริษัท %1 เสียหาย (ตรวจความสมบูรณ์ของแฟ้มแล้วไม่ผ่าน) งานนี้จึงยังไม่ได้ทำ\n"
                           "โปรดให้ทุกเครื่องหยุดใช้บริษัทนี้ แล้วให้ผู้ดูแลระบบนำข้อมูลสำรองล่าสุดกลับ "
                           "(นำข้อมูลสำรองกลับ) ก่อนใช้งานต่อ..")
                    .arg(shown);
            case SQLITE_CANTOPEN:
                return QStringLiteral(
                           "เปิดแฟ้มประกอบของแฟ้มบริษัท %1 (แฟ้มที่อยู่ข้างกันซึ่งชื่อต่อท้ายด้วย -journal, -wal หรือ -shm) "
                           "ไม่ได้ งานนี้จึงยังไม่ได้ทำ ข้อมูลที่บันทึกไว้แล้วยังคงเดิม\n"
                           "โปรดลองใหม่อีกครั้ง หากยังเป็นอยู่ โปรดให้ผู้ดูแลระบบตรวจสอบโฟลเดอร์ %2 "
                           "ว่าผู้ใช้ %3 เขียนได้..")
                    .arg(shown, folder, account);
            case SQLITE_READONLY:
                break;
            default:
                return QStringLiteral(
                           "อ่านหรือเขียนแฟ้มข้อมูลบริษัท %1 ไม่ได้ (ดิสก์หรือระบบแฟ้มขัดข้อง) งานนี้จึงยังไม่ได้ทำ "
                           "ข้อมูลที่บันทึกไว้แล้วยังคงเดิม\nโปรดลองใหม่อีกครั้ง หากยังเป็นอยู่ โปรดให้ผู้ดูแลระบบตรวจสอบดิสก์..")
                    .arg(shown);
        }
        switch (code) {
            case SQLITE_READONLY_ROLLBACK:
                return QStringLiteral(
                           "แฟ้มบริษัท %1 มีงานที่ค้างอยู่ซึ่งต้องย้อนกลับก่อน แต่ผู้ใช้ %2 เขียนแฟ้มบริษัทไม่ได้ "
                           "จึงยังอ่านข้อมูลไม่ได้\nโปรดให้ผู้ใช้ที่เขียนแฟ้มบริษัทได้เปิดบริษัทนี้หนึ่งครั้ง แล้วลองใหม่อีกครั้ง..")
                    .arg(shown, account);
            case SQLITE_READONLY_DBMOVED:
                return QStringLiteral(
                           "แฟ้มบริษัท %1 ถูกย้าย เปลี่ยนชื่อ หรือลบไป ระหว่างที่โปรแกรมเปิดบริษัทนี้อยู่ "
                           "จึงบันทึกข้อมูลไม่ได้ ข้อมูลยังไม่ได้บันทึก\nโปรดออกจากโปรแกรมแล้วเข้าใหม่อีกครั้ง..")
                    .arg(shown);
            case SQLITE_READONLY_DIRECTORY:
                return QStringLiteral(
                           "ผู้ใช้ %1 เขียนโฟลเดอร์ %2 ของบริษัทไม่ได้ จึงทำแฟ้มประกอบข้างแฟ้มบริษัทไม่ได้ "
                           "ข้อมูลยังไม่ได้บันทึก\nโปรดให้ผู้ดูแลระบบให้สิทธิ์เขียนโฟลเดอร์นั้นแก่ผู้ใช้ %1 แล้วลองใหม่อีกครั้ง..")
                    .arg(account, folder);
            default:
                break;
        }
        // Opened to be read alone: this account may not write the file, or could not when the
        // company was opened (the file is then read alone until the next log-in).
        const QString refused = fileAccessRefusal(file, true);
        if (!refused.isEmpty()) return QStringLiteral("บริษัทนี้เปิดได้เพื่ออ่านอย่างเดียว ข้อมูลยังไม่ได้บันทึก\n") + refused;
        return QStringLiteral(
                   "บริษัท %1 ถูกเปิดไว้เพื่ออ่านอย่างเดียว เพราะเมื่อเข้าใช้ผู้ใช้ %2 เขียนแฟ้มบริษัทหรือแฟ้มประกอบไม่ได้ "
                   "ข้อมูลยังไม่ได้บันทึก\nตอนนี้ผู้ใช้ %2 เขียนแฟ้มบริษัทได้แล้ว โปรดออกจากโปรแกรมแล้วเข้าใหม่อีกครั้ง..")
            .arg(shown, account);
    }
    // Whether the folder's disk has a few pages' room left for this account.
    static bool hasRoom(const QString& folder) {
        struct statvfs fs {};
        return ::statvfs(QFile::encodeName(folder).constData(), &fs) == 0 &&
               std::uint64_t(fs.f_bavail) * fs.f_frsize >= (std::uint64_t(1) << 20);
    }
    // Where SQLite puts its temporary files on this system: the first of its folders there.
    static QString temporaryFolder() {
        for (const char* variable : {"SQLITE_TMPDIR", "TMPDIR"})
            if (const QString dir = qEnvironmentVariable(variable); !dir.isEmpty() && QFileInfo(dir).isDir())
                return dir;
        for (const char* dir : {"/var/tmp", "/usr/tmp", "/tmp"})
            if (QFileInfo(QString::fromLatin1(dir)).isDir()) return QString::fromLatin1(dir);
        return QStringLiteral(".");
    }
};

}  // namespace

namespace {

// A kept statement lent to one reader, given back to its connection when the reader is done;
// a failure of its rows is told by the connection as a statement's.
class Lent {
public:
    Lent(Connection& conn, const QString& sql, std::unique_ptr<SqliteStatementRead> read,
         Connection::KeptReadPlace place)
        : m_conn(conn), m_sql(sql), m_read(std::move(read)), m_generation(conn.keptGeneration()), m_place(place) {}
    ~Lent() {
        m_read->finish();
        m_conn.keepRead(m_sql, std::move(m_read), m_generation, m_place);
    }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
    bool next() {
        try {
            return m_read->next();
        } catch (const SvError& e) {
            m_conn.readFailed(e.description(), m_sql);
        }
    }
    const SqliteStatementRead& read() const { return *m_read; }

private:
    Connection& m_conn;
    QString m_sql;
    std::unique_ptr<SqliteStatementRead> m_read;
    quint64 m_generation;
    Connection::KeptReadPlace m_place;
};

class LentRead final : public BulkRead {
public:
    LentRead(Connection& conn, const QString& sql, std::unique_ptr<SqliteStatementRead> read,
             Connection::KeptReadPlace place)
        : m_lent(conn, sql, std::move(read), place) {}
    bool next() override { return m_lent.next(); }
    bool isNull(int column) const override { return m_lent.read().isNull(column); }
    QByteArrayView value(int column) const override { return m_lent.read().value(column); }

private:
    Lent m_lent;
};

class LentVariantRead final : public VariantRead {
public:
    LentVariantRead(Connection& conn, const QString& sql, std::unique_ptr<SqliteStatementRead> read,
                    Connection::KeptReadPlace place)
        : m_lent(conn, sql, std::move(read), place) {}
    bool next() override { return m_lent.next(); }
    int columns() const override { return m_lent.read().columns(); }
    QString name(int column) const override { return m_lent.read().names().value(column); }
    QStringList names() const override { return m_lent.read().names(); }
    QVariant value(int column) const override { return m_lent.read().variant(column); }

private:
    Lent m_lent;
};

// The statement kept for `select`, its values bound, where it reads as asked (`fits`);
// otherwise one prepared for it (`make`). Prepared once a text: a read that comes again binds
// its values on the kept statement; only these reads keep statements, each a
// SqliteStatementRead. Refused, and its failure told, as a statement's.
template <class Reader, class Fits, class Make>
std::unique_ptr<Reader> lend(Connection& conn, const QString& select, const QVariantList& values, Fits&& fits,
                             Make&& make) {
    conn.traceRead(select);
    conn.readyToRead(select);
    try {
        Connection::KeptReadPlace place;
        std::unique_ptr<SqliteStatementRead> read(
            static_cast<SqliteStatementRead*>(conn.takeKeptRead(select, place).release()));
        if (read && fits(*read))
            read->restart(values);
        else
            read = make();
        return std::make_unique<Reader>(conn, select, std::move(read), place);
    } catch (const SvError& e) {
        conn.readFailed(e.description(), select);
    }
}

}  // namespace

std::unique_ptr<BulkRead> boundRead(Connection& conn, const QString& select, const QVariantList& values,
                                    const QVector<BulkRead::Kind>& kinds) {
    if (conn.engine() != DbEngine::SQLite) return nullptr;
    return lend<LentRead>(
        conn, select, values,
        [&](const SqliteStatementRead& kept) { return !kept.readsVariants() && kept.kinds() == kinds; },
        [&] { return std::make_unique<SqliteStatementRead>(conn.database(), select, kinds, values); });
}

std::unique_ptr<VariantRead> boundVariantRead(Connection& conn, const QString& select, const QVariantList& values) {
    if (conn.engine() != DbEngine::SQLite) return nullptr;
    return lend<LentVariantRead>(
        conn, select, values, [](const SqliteStatementRead& kept) { return kept.readsVariants(); },
        [&] {
            return std::make_unique<SqliteStatementRead>(conn.database(), select, QVector<BulkRead::Kind>(), values,
                                                         true);
        });
}

const Dialect& dialectparts::sqliteDialect() {
    static const SqliteDialect sqlite;
    return sqlite;
}
