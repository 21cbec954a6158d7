/*
 * Runs one prepared SELECT as often as asked and turns the values of its rows into the suite's
 * types, adding a number for each to a running total. prepare() picks the engine: SQLite is driven
 * through its C API on the open connection's handle, any other database through the Qt driver.
 * Both bind a list of values, step through the whole result, fail if it stopped on an error and
 * leave the statement ready for the next read. The column kinds given at preparation decide how a
 * value is converted, and kindsOf() derives them from the schema.
 */
#include "bench/BareRead.h"

#include "bench/BareReports.h"
#include "bench/Bench.h"
#include "db/DbValue.h"
#include "schema/SchemaRegistry.h"

#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

namespace bench {

class BareRead::Engine {
public:
    virtual ~Engine() = default;
    // The rows read, what their values came to added to `taken`.
    virtual int read(const QVariantList& values, qint64& taken) = 0;
};

// SQLite's C API on the connection's own handle.
class BareRead::Sqlite final : public Engine {
public:
    Sqlite(Connection& conn, const QString& select, QVector<Kind> kinds) : m_kinds(std::move(kinds)) {
        const QVariant handle = conn.database().driver()->handle();
        require(handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0, QStringLiteral("no SQLite handle"));
        // The variant holds the pointer itself, so data() is the address of a sqlite3* and is read
        // through once. The type name is checked first because this cast checks nothing.
        m_db = *static_cast<sqlite3* const*>(handle.data());
        const QByteArray sql = select.toUtf8();
        require(sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_st, nullptr) ==
                    SQLITE_OK,
                [&] { return QString::fromUtf8(sqlite3_errmsg(m_db)) + QLatin1Char('\n') + select; });
        // read() walks the columns by the number of kinds, so a mismatch has to fail here rather
        // than convert a column by its neighbour's kind.
        require(sqlite3_column_count(m_st) == m_kinds.size(), QStringLiteral("a bare read of %1 columns given %2 kinds")
                                                                  .arg(sqlite3_column_count(m_st))
                                                                  .arg(m_kinds.size()));
    }
    // The statement belongs to this object but the handle to the connection, which must therefore
    // still be open here.
    ~Sqlite() override { sqlite3_finalize(m_st); }

    int read(const QVariantList& values, qint64& taken) override {
        require(sqlite3_bind_parameter_count(m_st) == values.size(), QStringLiteral("a bare read's values"));
        // The values' texts live until the reset: bound where they are.
        for (int i = 0; i < values.size(); ++i) bind(i + 1, values[i]);
        int rows = 0;
        int rc;
        // The loop ends on any code but a row; the check after it tells the end of the result from
        // an error.
        while ((rc = sqlite3_step(m_st)) == SQLITE_ROW) {
            for (int c = 0; c < m_kinds.size(); ++c) taken += take(c);
            ++rows;
        }
        require(rc == SQLITE_DONE, [&] { return QString::fromUtf8(sqlite3_errmsg(m_db)); });
        // SQLite refuses new bindings on a statement still being stepped, so it is reset first.
        // Clearing then drops the pointers into `values`, which may be gone by the next read.
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
        return rows;
    }

private:
    void bind(int at, const QVariant& v) {
        int rc;
        switch (v.typeId()) {
            case QMetaType::QString: {
                const QString* s = static_cast<const QString*>(v.constData());
                // The length is in bytes: 5 UTF-16 units give 10. SQLITE_STATIC makes no copy, so
                // the pointer must be into the caller's own string, not one converted here.
                rc = sqlite3_bind_text16(m_st, at, s->utf16(), int(s->size() * sizeof(QChar)), SQLITE_STATIC);
                break;
            }
            case QMetaType::Int:
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(m_st, at, v.toLongLong());
                break;
            default: {
                // This text dies at the end of the block, so SQLite has to copy it
                // (SQLITE_TRANSIENT). A QDate, for one, goes in as its ISO text.
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text(m_st, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        require(rc == SQLITE_OK, [&] { return QString::fromUtf8(sqlite3_errmsg(m_db)); });
    }
    QByteArrayView bytes(int c) const {
        // The text is asked for before its length, since asking may convert the value and the
        // length must be that of the UTF-8 form. The view holds until the next step or reset.
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
        return QByteArrayView(p ? p : "", sqlite3_column_bytes(m_st, c));
    }
    // A value made from its storage: a whole number straight from the integer stored.
    qint64 take(int c) const {
        // The type is read before any conversion, as SQLite leaves it undefined once the column
        // has been converted. A NULL adds 0 to the total.
        const int type = sqlite3_column_type(m_st, c);
        if (type == SQLITE_NULL) return 0;
        switch (m_kinds[c]) {
            case Kind::Text: {
                const QByteArrayView v = bytes(c);
                // Counts UTF-16 units, not stored bytes: an "é" of two bytes adds 1.
                return QString::fromUtf8(v.data(), v.size()).size();
            }
            case Kind::Exact:
                return (type == SQLITE_INTEGER ? Decimal(qint64(sqlite3_column_int64(m_st, c)))
                                               : decimalFromStoredText(bytes(c)))
                    .raw();
            case Kind::Date:
                // A date adds its Julian day number, 2451545 for 2000-01-01.
                return dateFromStoredText(bytes(c)).toJulianDay();
            case Kind::Whole:
                return type == SQLITE_INTEGER ? qint64(sqlite3_column_int64(m_st, c)) : integerFromStoredText(bytes(c));
        }
        return 0;
    }

    QVector<Kind> m_kinds;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
};

// A statement prepared once through the driver, each value taken from its variant.
class BareRead::Driver final : public Engine {
public:
    Driver(Connection& conn, const QString& select, QVector<Kind> kinds)
        : m_conn(conn), m_kinds(std::move(kinds)), m_query(conn.Prepare(select)) {}

    // next() gives false at the end and on an error alike, hence the check after the loop.
    // finish() lets go of the result but keeps the statement prepared.
    int read(const QVariantList& values, qint64& taken) override {
        m_conn.ExecutePrepared(m_query, values);
        int rows = 0;
        while (m_query.next()) {
            for (int c = 0; c < m_kinds.size(); ++c) taken += take(m_query.value(c), m_kinds[c]);
            ++rows;
        }
        requireReadToEnd(m_query);
        m_query.finish();
        return rows;
    }

private:
    static qint64 take(const QVariant& v, Kind kind) {
        switch (kind) {
            case Kind::Text:
                return textFromDb(v).size();
            case Kind::Exact:
                return decimalFromDb(v).raw();
            case Kind::Date:
                return dateFromDb(v).toJulianDay();
            case Kind::Whole:
                return toInteger(v);
        }
        return 0;
    }

    Connection& m_conn;
    QVector<Kind> m_kinds;
    QSqlQuery m_query;
};

// Leaves no engine, so prepare() must come before the first read().
BareRead::BareRead() = default;

BareRead::BareRead(Connection& conn, const QString& select, QVector<Kind> kinds) {
    prepare(conn, select, std::move(kinds));
}

// The new engine is built before the old one is replaced, so a failed preparation leaves the
// former in place. The total taken so far is not reset.
void BareRead::prepare(Connection& conn, const QString& select, QVector<Kind> kinds) {
    if (conn.engine() == DbEngine::SQLite)
        m_engine = std::make_unique<Sqlite>(conn, select, std::move(kinds));
    else
        m_engine = std::make_unique<Driver>(conn, select, std::move(kinds));
}

QVector<BareRead::Kind> BareRead::kindsOf(const QString& table, const QStringList& columns) {
    const schema::Table* t = schema::Registry::instance().table(table);
    require(t != nullptr, QStringLiteral("no table %1").arg(table));
    QVector<Kind> kinds;
    for (const QString& name : columns) {
        // Keeps what follows the last dot: "t.amount" is looked up as "amount", a name without a
        // dot as it stands.
        const schema::Column* c = t->column(name.section(QLatin1Char('.'), -1).trimmed());
        require(c != nullptr, QStringLiteral("no column %1 in %2").arg(name, table));
        // The first test that holds decides, and a column that meets none is read as text.
        kinds << (c->isText()                         ? Kind::Text
                  : c->isExactNumber()                ? Kind::Exact
                  : c->isWhole()                      ? Kind::Whole
                  : c->type == schema::Type::DateTime ? Kind::Date
                                                      : Kind::Text);
    }
    return kinds;
}

// The destructor and moves are defined here because unique_ptr needs Engine complete to delete it.
// A BareRead moved from has no engine until prepared again.
BareRead::~BareRead() = default;
BareRead::BareRead(BareRead&&) noexcept = default;
BareRead& BareRead::operator=(BareRead&&) noexcept = default;

int BareRead::read(const QVariantList& values) { return m_engine->read(values, m_taken); }

}  // namespace bench
