// PostgreSQL's dialect and its bulk paths: COPY out of a query and COPY into a table on the
// connection's own libpq handle.
#include "core/Decimal.h"
#include "core/SvError.h"
#include "db/CompanyUse.h"
#include "db/Connection.h"
#include "db/DialectParts.h"
#include "db/PgClient.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

using dialectparts::appendJsonString;
using dialectparts::placeholders;

namespace {

[[noreturn]] void pgFail(const QString& text) { throw SvError(-2147217900, text.trimmed(), QStringLiteral("PGSQL")); }

// The server, as the user is told where room ran out (DbDiskFull::place).
QString serverPlace(const QSqlDatabase& db) {
    const QString host = db.hostName().isEmpty() ? QStringLiteral("localhost") : db.hostName();
    return QStringLiteral("เครื่องแม่ข่ายฐานข้อมูล ") + (db.port() > 0 ? host + u':' + QString::number(db.port()) : host);
}

// Whether a failure's SQLSTATE says the server had no room for the work: its disk full
// (53100, disk_full), or the room it allows such work used up (53400: temp_file_limit).
// Not its memory (53200) nor its sessions (53300).
bool outOfRoom(const QString& state) { return state == QLatin1String("53100") || state == QLatin1String("53400"); }

// A failure a COPY's result tells: no room on the server (at `place`) as DbDiskFull, any
// other in the server's words.
struct CopyFailure {
    QString text;
    QString state;
    void take(const PGresult* r) {
        if (!text.isEmpty()) return;
        text = QString::fromUtf8(pq::resultErrorMessage(r));
        const char* code = pq::resultErrorField(r, PG_DIAG_SQLSTATE);
        state = code ? QString::fromLatin1(code) : QString();
    }
    [[noreturn]] void raise(const QString& place) const {
        if (outOfRoom(state)) throw DbDiskFull(-2147217900, place, QStringLiteral("PGSQL"));
        pgFail(text);
    }
};

// The columns of a key qualified by an alias, in order: "a.x, a.y".
QString keyOrder(const QString& a, const QStringList& key) {
    QStringList out;
    for (const QString& c : key) out << a + QLatin1Char('.') + c;
    return out.join(QStringLiteral(", "));
}

// The connection's own libpq handle (Qt hands it out under the struct's name).
PGconn* pgHandle(QSqlDatabase& db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0))
        pgFail(QStringLiteral("the connection is not a PostgreSQL connection"));
    return *static_cast<PGconn* const*>(h.constData());
}

// The cancel of the session a handle is in, made once for each session: a thread keeps those
// of the last handles it sent on, each made again when its handle is in another session (a
// handle of a session opened again, or a new handle where a closed one was).
PGcancel* sessionCancel(PGconn* pg) {
    struct Kept {
        PGconn* pg = nullptr;
        int backend = 0;
        PGcancel* cancel = nullptr;
    };
    struct Cancels {
        std::array<Kept, 4> kept{};
        ~Cancels() {
            for (Kept& k : kept)
                if (k.cancel) pq::freeCancel(k.cancel);
        }
    };
    thread_local Cancels cancels;
    const int backend = pq::backendPid(pg);
    auto& kept = cancels.kept;
    auto found = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.pg == pg; });
    if (found != kept.end() && found->backend == backend && found->cancel) {
        std::rotate(kept.begin(), found, found + 1);
        return kept.front().cancel;
    }
    if (found == kept.end()) found = kept.end() - 1;
    if (found->cancel) pq::freeCancel(found->cancel);
    *found = Kept{pg, backend, pq::getCancel(pg)};
    std::rotate(kept.begin(), found, found + 1);
    return kept.front().cancel;
}

// The foreign keys that refer to the table of the oid `table` (from any schema): their oid
// and the referring table's. Found through pg_depend's index on what is referred to, never by
// a walk of pg_constraint, which has no index on the table referred to (a server whose
// catalog carries many dropped schemas would read it whole).
QString referringKeysSql(const QString& table) {
    return QStringLiteral(
               "SELECT f.oid, f.conrelid FROM pg_depend d JOIN pg_constraint f ON f.oid = d.objid "
               "WHERE d.refclassid = 'pg_class'::regclass AND d.refobjid = %1 AND d.classid = "
               "'pg_constraint'::regclass AND f.contype = 'f' AND f.confrelid = %1")
        .arg(table);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// PostgreSQL's COPY (...) TO STDOUT in its text format, one row per read. Timestamps
// come in the ISO style and bytea in the escape form that Qt sets on its connections
// (the hex form is read as well).
class PgCopyRead final : public BulkRead {
public:
    PgCopyRead(QSqlDatabase& db, const QString& select, const QVector<Kind>& kinds) : m_kinds(kinds) {
        m_pg = pgHandle(db);
        m_place = serverPlace(db);
        const QByteArray sql = (QStringLiteral("COPY (") + select + QStringLiteral(") TO STDOUT")).toUtf8();
        PGresult* r = pq::exec(m_pg, sql.constData());
        const bool ok = pq::resultStatus(r) == PGRES_COPY_OUT;
        CopyFailure failed;
        if (!ok) failed.take(r);
        pq::clear(r);
        if (!ok) failed.raise(m_place);
        m_open = true;
        m_values.resize(kinds.size());
        m_nulls.resize(kinds.size());
    }

    ~PgCopyRead() override {
        release();
        if (!m_open) return;
        // Reads what is left so that the connection is free again.
        char* row = nullptr;
        while (pq::getCopyData(m_pg, &row, 0) > 0) pq::freemem(row);
        while (PGresult* r = pq::getResult(m_pg)) pq::clear(r);
    }

    bool next() override {
        release();
        if (!m_open) return false;
        const int n = pq::getCopyData(m_pg, &m_row, 0);
        if (n == -1) {
            m_open = false;
            CopyFailure failed;
            while (PGresult* r = pq::getResult(m_pg)) {
                if (pq::resultStatus(r) != PGRES_COMMAND_OK) failed.take(r);
                pq::clear(r);
            }
            if (!failed.text.isEmpty()) failed.raise(m_place);
            return false;
        }
        if (n < 0) {
            m_open = false;
            pgFail(QString::fromUtf8(pq::errorMessage(m_pg)));
        }
        split(m_row, n);
        return true;
    }

    bool isNull(int column) const override { return m_nulls[column]; }
    QByteArrayView value(int column) const override { return m_values[column]; }

private:
    void release() {
        if (m_row) pq::freemem(m_row);
        m_row = nullptr;
    }

    // Splits a row at tabs and undoes the escapes of the COPY text format.
    void split(const char* p, int n) {
        const char* const end = p + n - (n > 0 && p[n - 1] == '\n' ? 1 : 0);
        int col = 0;
        while (col < m_kinds.size()) {
            const char* stop = static_cast<const char*>(std::memchr(p, '\t', size_t(end - p)));
            if (!stop) stop = end;
            QByteArray& v = m_values[col];
            v.resize(0);
            m_nulls[col] = stop - p == 2 && p[0] == '\\' && p[1] == 'N';
            if (!m_nulls[col]) {
                unescape(p, stop, v);
                normalize(m_kinds[col], v);
            }
            ++col;
            p = stop == end ? end : stop + 1;
        }
    }

    static void unescape(const char* p, const char* end, QByteArray& out) {
        const char* run = p;
        while (p != end) {
            if (*p != '\\' || p + 1 == end) {
                ++p;
                continue;
            }
            out.append(run, p - run);
            const char c = p[1];
            p += 2;
            switch (c) {
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'v':
                    out += '\v';
                    break;
                case 'x': {
                    int v = 0, k = 0;
                    while (k < 2 && p != end && hexDigit(*p) >= 0) v = v * 16 + hexDigit(*p++), ++k;
                    out += char(v);
                    break;
                }
                default:
                    if (c >= '0' && c <= '7') {
                        int v = c - '0', k = 1;
                        while (k < 3 && p != end && *p >= '0' && *p <= '7') v = v * 8 + (*p++ - '0'), ++k;
                        out += char(v);
                    } else {
                        out += c;
                    }
            }
            run = p;
        }
        out.append(run, end - run);
    }

    static void normalize(Kind kind, QByteArray& v) {
        if (kind == Float) {
            if (v == "Infinity")
                v = "inf";
            else if (v == "-Infinity")
                v = "-inf";
            else if (v == "NaN")
                v = "nan";
        } else if (kind == Bytes) {
            v = byteaValue(v);
        }
    }

    // bytea text output, hex ("\x0aff") or escape form ("a\\\012").
    static QByteArray byteaValue(const QByteArray& t) {
        QByteArray out;
        if (t.startsWith("\\x")) {
            out.reserve((t.size() - 2) / 2);
            for (qsizetype i = 2; i + 1 < t.size(); i += 2) out += char(hexDigit(t[i]) * 16 + hexDigit(t[i + 1]));
            return out;
        }
        out.reserve(t.size());
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (t[i] == '\\' && i + 1 < t.size() && t[i + 1] == '\\') {
                out += '\\';
                ++i;
            } else if (t[i] == '\\' && i + 3 < t.size()) {
                out += char((t[i + 1] - '0') * 64 + (t[i + 2] - '0') * 8 + (t[i + 3] - '0'));
                i += 3;
            } else {
                out += t[i];
            }
        }
        return out;
    }

    PGconn* m_pg = nullptr;
    QString m_place;
    QVector<Kind> m_kinds;
    bool m_open = false;
    char* m_row = nullptr;
    QVector<QByteArray> m_values;
    QVector<bool> m_nulls;
};

// PostgreSQL's COPY ... FROM STDIN on the connection's own libpq handle, in its text
// format: tab between values, \N for NULL, backslash escapes, bytea in hex.
class PgCopyLoad final : public BulkLoad {
public:
    PgCopyLoad(QSqlDatabase& db, const QString& table, const QStringList& columns) {
        m_pg = pgHandle(db);
        m_place = serverPlace(db);
        const QByteArray sql =
            QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QStringLiteral(", "))).toUtf8();
        PGresult* r = pq::exec(m_pg, sql.constData());
        const bool ok = pq::resultStatus(r) == PGRES_COPY_IN;
        CopyFailure failed;
        if (!ok) failed.take(r);
        pq::clear(r);
        if (!ok) failed.raise(m_place);
        m_open = true;
        m_buf.reserve(kChunk + (64 << 10));
    }

    ~PgCopyLoad() override {
        if (m_open) {
            pq::putCopyEnd(m_pg, "abandoned");
            drain();
        }
    }

    void addRow(const QVariant* values, int count) override {
        for (int i = 0; i < count; ++i) {
            if (i) m_buf += '\t';
            append(values[i]);
        }
        m_buf += '\n';
        if (m_buf.size() >= kChunk) send();
    }

    void finish() override {
        send();
        m_open = false;
        if (pq::putCopyEnd(m_pg, nullptr) != 1) fail(QString::fromUtf8(pq::errorMessage(m_pg)));
        const CopyFailure failed = drain();
        if (!failed.text.isEmpty()) failed.raise(m_place);
    }

private:
    // Sent on in pieces, so that the server loads the first rows while the next are added.
    static constexpr qsizetype kChunk = 64 << 10;

    [[noreturn]] static void fail(const QString& text) { pgFail(text); }

    CopyFailure drain() {
        CopyFailure failed;
        while (PGresult* r = pq::getResult(m_pg)) {
            if (pq::resultStatus(r) != PGRES_COMMAND_OK) failed.take(r);
            pq::clear(r);
        }
        return failed;
    }

    void send() {
        if (m_buf.isEmpty()) return;
        if (pq::putCopyData(m_pg, m_buf.constData(), int(m_buf.size())) != 1)
            fail(QString::fromUtf8(pq::errorMessage(m_pg)));
        m_buf.resize(0);
    }

    void appendText(const QByteArray& b) {
        const char* p = b.constData();
        const char* const end = p + b.size();
        const char* run = p;
        for (; p != end; ++p) {
            const char* esc;
            switch (*p) {
                case '\\':
                    esc = "\\\\";
                    break;
                case '\n':
                    esc = "\\n";
                    break;
                case '\r':
                    esc = "\\r";
                    break;
                case '\t':
                    esc = "\\t";
                    break;
                default:
                    continue;
            }
            m_buf.append(run, p - run);
            m_buf.append(esc, 2);
            run = p + 1;
        }
        m_buf.append(run, end - run);
    }

    void append(const QVariant& v) {
        if (!v.isValid() || v.isNull()) {
            m_buf += "\\N";
            return;
        }
        switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Short:
                m_buf += QByteArray::number(v.toLongLong());
                return;
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                m_buf += QByteArray::number(v.toULongLong());
                return;
            case QMetaType::Double: {
                const double d = v.toDouble();
                if (std::isnan(d))
                    m_buf += "NaN";
                else if (std::isinf(d))
                    m_buf += d < 0 ? "-Infinity" : "Infinity";
                else {
                    char buf[64];
                    const auto r = std::to_chars(buf, buf + sizeof buf, d);
                    m_buf.append(buf, r.ptr - buf);
                }
                return;
            }
            case QMetaType::QByteArray:
                m_buf += "\\\\x";
                m_buf += v.toByteArray().toHex();
                return;
            default:
                appendText(v.toString().toUtf8());
        }
    }

    PGconn* m_pg = nullptr;
    QString m_place;
    bool m_open = false;
    QByteArray m_buf;
};

// The key of a claimed name's advisory lock, per schema: the claim's class and the name's
// hash (its bound value).
const QString kClaimKey = QStringLiteral("(1398164790, hashtext(current_schema() || '/' || ?))");

// The tables' names as the catalog holds them (lower case), as SQL literals separated by commas.
QString tableNameLiterals(const QStringList& tables) {
    QStringList names;
    for (const QString& t : tables)
        names << QStringLiteral("'%1'").arg(t.toLower().replace(u'\'', QStringLiteral("''")));
    return names.join(QStringLiteral(", "));
}

class PgDialect final : public Dialect {
public:
    DbEngine engine() const override { return DbEngine::PostgreSQL; }
    QString name() const override { return QStringLiteral("PGSQL"); }
    QString yearOf(const QString& e) const override {
        return QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS INTEGER)").arg(e);
    }
    QString monthOf(const QString& e) const override {
        return QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS INTEGER)").arg(e);
    }
    QString dayOf(const QString& e) const override {
        return QStringLiteral("CAST(EXTRACT(DAY FROM %1) AS INTEGER)").arg(e);
    }
    QString addDays(const QString& d, const QString& n) const override {
        return QStringLiteral("(CAST(%1 AS DATE) + CAST(%2 AS INTEGER))").arg(d, n);
    }
    QString daysBetween(const QString& from, const QString& to) const override {
        return QStringLiteral("(CAST(%2 AS DATE) - CAST(%1 AS DATE))").arg(from, to);
    }
    QString currentDate() const override { return QStringLiteral("CURRENT_DATE"); }
    QString currentDateTime() const override { return QStringLiteral("LOCALTIMESTAMP(0)"); }
    QString tableExistsSql() const override {
        return QStringLiteral(
            "SELECT COUNT(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
            " WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p')"
            " AND c.relname = lower(CAST(? AS TEXT))");
    }
    QString viewExistsSql() const override {
        return QStringLiteral(
            "SELECT COUNT(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
            " WHERE n.nspname = current_schema() AND c.relkind = 'v' AND c.relname = lower(CAST(? AS TEXT))");
    }
    QString indexExistsSql() const override {
        return QStringLiteral(
            "SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema()"
            " AND lower(indexname) = lower(CAST(? AS TEXT))");
    }
    QString triggerTextSql() const override {
        return QStringLiteral(
            "SELECT p.prosrc FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid"
            " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace JOIN pg_catalog.pg_proc p ON p.oid = t.tgfoid"
            " WHERE n.nspname = current_schema() AND lower(t.tgname) = lower(CAST(? AS TEXT))");
    }
    // A row trigger runs before the NOT NULL constraint is checked.
    QStringList requiredColumnTriggerSql(const QString& table, const QString& column, const QString& name,
                                         const QString& message) const override {
        return {QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
                               "IF NEW.%2 IS NULL THEN RAISE EXCEPTION USING ERRCODE = 'not_null_violation', "
                               "MESSAGE = '%3'; END IF; RETURN NEW; END $body$")
                    .arg(name, column, message),
                QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(name, table),
                QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT OR UPDATE ON %2 FOR EACH ROW EXECUTE FUNCTION %1()")
                    .arg(name, table)};
    }
    // The catalogue itself: information_schema is slow to read column by column.
    QString columnsPresentSql(int n) const override {
        return QStringLiteral(
                   "SELECT COUNT(*) FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                   "JOIN pg_namespace s ON s.oid = c.relnamespace WHERE s.nspname = current_schema() "
                   "AND c.relkind = 'r' AND a.attnum > 0 AND NOT a.attisdropped "
                   "AND lower(c.relname) || '.' || lower(a.attname) IN (%1)")
            .arg(placeholders(n));
    }
    // An index's columns past its key columns are those of its INCLUDE.
    QString indexesCarryingSql(int n) const override {
        return QStringLiteral(
                   "SELECT lower(c.relname), COALESCE((SELECT string_agg(lower(a.attname), ',' ORDER BY a.attnum) "
                   "FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attnum > x.indnkeyatts), '') "
                   "FROM pg_index x JOIN pg_class c ON c.oid = x.indexrelid "
                   "JOIN pg_namespace s ON s.oid = c.relnamespace WHERE s.nspname = current_schema() "
                   "AND lower(c.relname) IN (%1)")
            .arg(placeholders(n));
    }
    QString columnExistsSql() const override {
        return QStringLiteral(
            "SELECT COUNT(*) FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid"
            " JOIN pg_namespace s ON s.oid = c.relnamespace WHERE s.nspname = current_schema()"
            " AND c.relkind IN ('r', 'p', 'v', 'm', 'f') AND a.attnum > 0 AND NOT a.attisdropped"
            " AND c.relname = lower(CAST(? AS TEXT)) AND lower(a.attname) = lower(CAST(? AS TEXT))");
    }
    QString primaryKeySql() const override {
        return QStringLiteral(
            "SELECT a.attname FROM pg_index i"
            " JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey)"
            " WHERE i.indisprimary AND i.indrelid = to_regclass(lower(CAST(? AS TEXT)))"
            " ORDER BY array_position(i.indkey, a.attnum)");
    }
    QStringList replacePrimaryKeySql(const QString& table, const QStringList& key, const QString&, const QString&,
                                     const QStringList&) const override {
        const QString drop = QStringLiteral(
            "DO $$ DECLARE c text; BEGIN "
            "SELECT conname INTO c FROM pg_constraint WHERE conrelid = to_regclass(lower('%1')) AND contype = 'p'; "
            "IF c IS NOT NULL THEN EXECUTE format('ALTER TABLE %I DROP CONSTRAINT %I', lower('%1'), c); END IF; "
            "END $$");
        return {QString(drop).replace(QStringLiteral("%1"), table),
                QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (%2)").arg(table, key.join(QStringLiteral(", ")))};
    }
    QString truncateSql(const QString& table) const override { return QStringLiteral("TRUNCATE TABLE %1").arg(table); }
    // One TRUNCATE over the tables, which may refer to each other; a table that one outside
    // them refers to (in any schema), and every one of them that it refers to, is emptied by
    // DELETE instead, the referring tables first.
    QStringList emptyTablesSql(Connection& conn, const QStringList& tables) const override {
        if (tables.isEmpty()) return {};
        const QString names = tableNameLiterals(tables);
        // Every reference to a table of the list: the referring table's name, whether it is
        // of the list, and the table referred to.
        const QString sql = QStringLiteral(
                                "WITH s AS (SELECT c.oid, c.relname FROM pg_class c WHERE c.relkind IN ('r', 'p') AND "
                                "c.relnamespace = to_regnamespace(current_schema()) AND c.relname IN (%1)) "
                                "SELECT DISTINCT r.relname, r.oid IN (SELECT oid FROM s), t.relname FROM s t "
                                "CROSS JOIN LATERAL (%2) f JOIN pg_class r ON r.oid = f.conrelid ORDER BY 1, 3")
                                .arg(names, referringKeysSql(QStringLiteral("t.oid")));
        QSqlQuery q = conn.Query(sql);
        QSet<QString> deleted;
        QList<std::pair<QString, QString>> inner;  // referring table, referred one: both of the list
        while (nextRow(q)) {
            const QString from = q.value(0).toString(), to = q.value(2).toString();
            if (!q.value(1).toBool())
                deleted.insert(to);
            else if (from != to)
                inner.append({from, to});
        }
        // What a deleted table refers to cannot be truncated either.
        for (bool grew = !deleted.isEmpty(); grew;) {
            grew = false;
            for (const auto& [from, to] : std::as_const(inner))
                if (deleted.contains(from) && !deleted.contains(to)) {
                    deleted.insert(to);
                    grew = true;
                }
        }
        QStringList truncated, order;
        for (const QString& t : tables)
            if (!deleted.contains(t.toLower())) truncated << t;
        // The deleted ones, each after every deleted table that refers to it (a circle of
        // references goes in the list's order).
        QStringList left;
        for (const QString& t : tables)
            if (deleted.contains(t.toLower())) left << t;
        while (!left.isEmpty()) {
            qsizetype next = 0;
            for (qsizetype i = 0; i < left.size(); ++i) {
                const QString me = left[i].toLower();
                const bool referred = std::any_of(inner.cbegin(), inner.cend(), [&](const auto& ref) {
                    return ref.second == me && ref.first != me &&
                           std::any_of(left.cbegin(), left.cend(),
                                       [&](const QString& other) { return other.toLower() == ref.first; });
                });
                if (!referred) {
                    next = i;
                    break;
                }
            }
            order << QStringLiteral("DELETE FROM %1").arg(left.takeAt(next));
        }
        QStringList out;
        if (!truncated.isEmpty()) out << QStringLiteral("TRUNCATE TABLE ") + truncated.join(QStringLiteral(", "));
        return out + order;
    }
    QVector<OutsideReference> referencesFromOutside(Connection& conn, const QStringList& tables) const override {
        if (tables.isEmpty()) return {};
        const QString sql =
            QStringLiteral(
                "WITH s AS (SELECT c.oid, c.relname FROM pg_class c WHERE c.relkind IN ('r', 'p') AND "
                "c.relnamespace = to_regnamespace(current_schema()) AND c.relname IN (%1)) "
                "SELECT DISTINCT CASE WHEN r.relnamespace = to_regnamespace(current_schema()) THEN r.relname::text "
                "ELSE r.relnamespace::regnamespace::text || '.' || r.relname END, t.relname FROM s t "
                "CROSS JOIN LATERAL (%2) f JOIN pg_class r ON r.oid = f.conrelid WHERE r.oid NOT IN (SELECT oid "
                "FROM s) ORDER BY 1, 2")
                .arg(tableNameLiterals(tables), referringKeysSql(QStringLiteral("t.oid")));
        QSqlQuery q = conn.Query(sql);
        QVector<OutsideReference> out;
        while (nextRow(q)) out.push_back({q.value(0).toString(), q.value(1).toString()});
        return out;
    }
    bool isReferredRowRemoved(const QString& code) const override { return code == QLatin1String("23503"); }
    IndexRebuild indexesBuiltAfterLoad(Connection& conn, const QStringList& tables) const override {
        IndexRebuild r;
        if (tables.isEmpty()) return r;
        const QString names = tableNameLiterals(tables);
        // The tables of the connection's schema by their names; a key another table refers to
        // stays, and so do the indexes of its table.
        const QString tablesSql = QStringLiteral(
                                      "SELECT c.oid FROM pg_class c WHERE c.relkind = 'r' AND c.relnamespace = "
                                      "to_regnamespace(current_schema()) AND c.relname IN (%1) AND NOT EXISTS (%2)")
                                      .arg(names, referringKeysSql(QStringLiteral("c.oid")));
        // Keys and unique constraints first dropped, last built; the other indexes (those no
        // constraint owns, asked of pg_depend by the index) as they are defined.
        const QString sql =
            QStringLiteral(
                "SELECT 0 AS step, format('ALTER TABLE %%I.%%I DROP CONSTRAINT %%I', n.nspname, t.relname, k.conname), "
                "format('ALTER TABLE %%I.%%I ADD CONSTRAINT %%I %%s', n.nspname, t.relname, k.conname, "
                "pg_get_constraintdef(k.oid)), t.relname, k.conname "
                "FROM pg_constraint k JOIN pg_class t ON t.oid = k.conrelid JOIN pg_namespace n ON n.oid = "
                "t.relnamespace WHERE k.contype IN ('p', 'u', 'x') AND k.conrelid IN (%1) "
                "UNION ALL "
                "SELECT 1, format('DROP INDEX %%I.%%I', n.nspname, i.relname), pg_get_indexdef(x.indexrelid), "
                "t.relname, i.relname "
                "FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_class t ON t.oid = x.indrelid "
                "JOIN pg_namespace n ON n.oid = i.relnamespace WHERE x.indrelid IN (%1) AND NOT EXISTS (SELECT 1 "
                "FROM pg_depend d WHERE d.classid = 'pg_class'::regclass AND d.objid = x.indexrelid AND "
                "d.objsubid = 0 AND d.refclassid = 'pg_constraint'::regclass AND d.deptype = 'i') "
                "ORDER BY 4, 1, 5")
                .arg(tablesSql);
        QSqlQuery q = conn.Query(QString(sql).replace(QStringLiteral("%%"), QStringLiteral("%")));
        QStringList keysBuilt, indexesBuilt;
        while (nextRow(q)) {
            // The indexes go before the keys, which the other indexes do not need.
            if (q.value(0).toInt() == 0) {
                r.drop.prepend(q.value(1).toString());
                keysBuilt << q.value(2).toString();
            } else {
                r.drop << q.value(1).toString();
                indexesBuilt << q.value(2).toString();
            }
        }
        r.build = keysBuilt + indexesBuilt;
        return r;
    }
    QString snapshotSql() const override { return QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"); }
    QString readSnapshotSql() const override {
        return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    }
    QString readAtOnceSql() const override { return readSnapshotSql(); }
    // A sequence: a stamp taken is never given again, whichever transaction commits first,
    // and taking one waits on nobody.
    QStringList versionStampObjectsSql() const override {
        return {QStringLiteral("CREATE SEQUENCE IF NOT EXISTS tb_sys_versionstamp AS bigint")};
    }
    QString versionStampPresentSql() const override {
        return QStringLiteral("SELECT CASE WHEN to_regclass('tb_sys_versionstamp') IS NULL THEN 0 ELSE 1 END");
    }
    QString versionStampSql() const override { return QStringLiteral("nextval('tb_sys_versionstamp')"); }
    QString versionStampTakeSql() const override { return QString(); }
    QString versionStampAtLeastSql(const QString& atLeast) const override {
        return QStringLiteral(
                   "SELECT setval('tb_sys_versionstamp', GREATEST((SELECT last_value FROM tb_sys_versionstamp), "
                   "COALESCE((%1), 0), 1))")
            .arg(atLeast);
    }
    QString versionStampLastSql() const override {
        return QStringLiteral("SELECT last_value FROM tb_sys_versionstamp");
    }
    void copyDatabase(Connection&, const QString&) const override {
        throw SvError(-2147217900, QStringLiteral("a server's database is not copied to a file"), name());
    }
    bool retryableConflict(const QString& errorCode) const override {
        return errorCode == QLatin1String("40001") || errorCode == QLatin1String("40P01");
    }
    // 23505, its key read as repeatedKey() reads it. In any other wording the key is
    // unknown: no table, no columns.
    std::optional<DuplicateKey> duplicateKey(const QString& errorCode, const QString& text) const override {
        if (errorCode != QLatin1String("23505")) return std::nullopt;
        return repeatedKey(text).value_or(DuplicateKey{});
    }
    // A row's key met ('unique constraint "t_pkey"', 'Key (a, b)=(x, y) already exists.') or
    // a key built over rows that repeat it ('could not create unique index "t_pkey"', 'Key
    // (a, b)=(x, y) is duplicated.'), in the server's English.
    std::optional<DuplicateKey> repeatedKey(const QString& text) const override {
        static const QRegularExpression constraint(
            QStringLiteral("(?:unique constraint|could not create unique index) \"([^\"]+)\""));
        static const QRegularExpression key(
            QStringLiteral("Key \\(([^)]*)\\)=\\((.*)\\) (?:already exists|is duplicated)"));
        const QRegularExpressionMatch named = constraint.match(text);
        const QRegularExpressionMatch k = key.match(text);
        if (!named.hasMatch() || !k.hasMatch()) return std::nullopt;
        DuplicateKey d;
        d.table = named.captured(1);
        if (d.table.endsWith(QLatin1String("_pkey"))) d.table.chop(5);
        for (const QString& c : k.captured(1).split(QStringLiteral(", "))) d.columns << c.trimmed().toLower();
        const QStringList values = k.captured(2).split(QStringLiteral(", "));
        if (d.columns.size() == values.size())
            for (qsizetype i = 0; i < d.columns.size(); ++i) d.values.insert(d.columns[i], values[i]);
        return d;
    }
    QString lockRowsClause() const override { return QStringLiteral(" FOR UPDATE"); }
    QString transactionLockSql(int names) const override {
        return transactionLockSql(QVector<bool>(names, false), false);
    }
    QString transactionLockSql(const QVector<bool>& shared, bool tryShared) const override {
        QStringList locks;
        for (const bool s : shared)
            locks << (!s          ? QStringLiteral("pg_advisory_xact_lock")
                      : tryShared ? QStringLiteral("pg_try_advisory_xact_lock_shared")
                                  : QStringLiteral("pg_advisory_xact_lock_shared")) +
                         kClaimKey;
        return QStringLiteral("SELECT ") + locks.join(QStringLiteral(", "));
    }
    // The tries nested in CASEs, so that none is tried past one refused; the rows' read is a
    // subquery of the tries' row, kept from running unless every name was had.
    QString triedLocksThenSql(int names, const QString& then) const override {
        QString tried = QString::number(names);
        for (int i = names - 1; i >= 0; --i)
            tried = QStringLiteral("CASE WHEN pg_try_advisory_xact_lock%1 THEN %2 ELSE %3 END")
                        .arg(kClaimKey, tried, QString::number(i));
        return QStringLiteral(
                   "WITH tried AS MATERIALIZED (SELECT %1 AS had) SELECT tried.had, CASE WHEN tried.had = %2 THEN "
                   "(SELECT COUNT(*) FROM (%3) locked WHERE tried.had = %2) END FROM tried")
            .arg(tried, QString::number(names), then);
    }
    bool claimsRows() const override { return true; }
    bool savesCommitBesideRuns() const override { return true; }
    QString skipLockedRowsClause(const QString& of) const override {
        return of.isEmpty() ? QStringLiteral(" FOR UPDATE SKIP LOCKED")
                            : QStringLiteral(" FOR UPDATE OF %1 SKIP LOCKED").arg(of);
    }
    // A lateral subquery kept whole (OFFSET 0): a plain one would be joined as any table is. Read
    // in the key's order: where the statistics count no row every index costs the planner alike,
    // and one holding the key's columns further in (the journal lines' by account) would be read
    // whole for each key; the key's own index gives the order, any other a sort more.
    QString keyedRowsSql(const QString& table, const QString& a, const QString& columns, const QStringList& key,
                         const QString& on, const QString& suffix) const override {
        return QStringLiteral(
                   " CROSS JOIN LATERAL (SELECT %3, CAST(CAST(%2.xmin AS TEXT) AS BIGINT) AS row_version FROM %1 %2 "
                   "WHERE %4 ORDER BY %6 OFFSET 0%5) %2")
            .arg(table, a, columns, on, suffix, keyOrder(a, key));
    }
    QString rowVersionSql(const QString& a) const override { return a + QStringLiteral(".row_version"); }
    // Each row's place found by its key, then the rows picked by their places (a scan of their
    // places, never of the table). The look-up is kept whole (OFFSET 0) and in the key's order,
    // as keyedRowsSql's: a plain one would be joined as any table is, by a scan or through any
    // index where the table's statistics count no row.
    QString keyedRowsWhere(const QString& table, const QString& keys, const QStringList& key,
                           const QString& on) const override {
        return QStringLiteral(
                   "ctid = ANY (ARRAY(SELECT x.ctid FROM (%2) k CROSS JOIN LATERAL (SELECT t.ctid FROM %1 t WHERE %3 "
                   "ORDER BY %4 OFFSET 0) x))")
            .arg(table, keys, on, keyOrder(QStringLiteral("t"), key));
    }
    bool writersWaiting(Connection& conn) const override {
        // Only the backends waiting on a lock are asked whom they wait for, as they are now: a
        // transaction keeps the backends' activity it read first unless it lets it go.
        conn.Execute(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
        return conn
            .Scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.wait_event_type = 'Lock' "
                                   "AND pg_backend_pid() = ANY (pg_blocking_pids(a.pid)))"))
            .toBool();
    }
    void behindWaitingWriters(QSqlDatabase&, int) const override {}
    // A writer holds its tables' row-exclusive lock from its first write to its end.
    bool othersWriting(Connection& conn, const QStringList& tables) const override {
        QStringList named;
        QVariantList values;
        for (const QString& t : tables) {
            named << QStringLiteral("to_regclass(?)");
            values << t;
        }
        return conn
            .Scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_locks l WHERE l.locktype = 'relation' AND "
                                   "l.mode = 'RowExclusiveLock' AND l.pid <> pg_backend_pid() AND l.relation IN (%1))")
                        .arg(named.join(QStringLiteral(", "))),
                    values)
            .toBool();
    }
    QString sessionLockSql(int names, bool take) const override {
        const QStringList locks(
            names, (take ? QStringLiteral("pg_advisory_lock") : QStringLiteral("pg_advisory_unlock")) + kClaimKey);
        return QStringLiteral("SELECT ") + locks.join(QStringLiteral(", "));
    }
    QString largeWorkSql() const override { return QStringLiteral("SET LOCAL work_mem = '256MB'"); }
    QString largeWorkEndSql() const override { return QString(); }
    QString columnType(ColumnType type, int length, int scale) const override {
        switch (type) {
            case ColumnType::VarChar:
            case ColumnType::Text:
                return QStringLiteral("citext");
            case ColumnType::Float:
                return QStringLiteral("DOUBLE PRECISION");
            case ColumnType::DateTime:
                return QStringLiteral("TIMESTAMP(0)");
            case ColumnType::Blob:
                return QStringLiteral("BYTEA");
            default:
                break;
        }
        return exactColumnType(type, length, scale);
    }
    // Text columns are citext, compared case-blind.
    QStringList columnTypeSetupSql() const override {
        return {QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")};
    }
    // A numeric's precision raised at its scale changes the catalogue alone, no row.
    QStringList widenExactColumnsSql(const QString& table, const QStringList& columns,
                                     const QString& type) const override {
        QStringList alters;
        for (const QString& c : columns) alters << QStringLiteral("ALTER COLUMN %1 TYPE %2").arg(c, type);
        return {QStringLiteral("ALTER TABLE %1 %2").arg(table, alters.join(QStringLiteral(", ")))};
    }
    QString columnReadersSql(int columns) const override {
        QStringList marks(columns, QStringLiteral("?"));
        return QStringLiteral(
                   "SELECT DISTINCT quote_ident(n.nspname) || '.' || quote_ident(v.relname) FROM pg_catalog.pg_depend "
                   "d "
                   "JOIN pg_catalog.pg_rewrite r ON r.oid = d.objid JOIN pg_catalog.pg_class v ON v.oid = r.ev_class "
                   "JOIN pg_catalog.pg_namespace n ON n.oid = v.relnamespace JOIN pg_catalog.pg_attribute a ON "
                   "a.attrelid = d.refobjid AND a.attnum = d.refobjsubid WHERE d.classid = "
                   "CAST('pg_catalog.pg_rewrite' AS regclass) AND d.refclassid = CAST('pg_catalog.pg_class' AS "
                   "regclass) "
                   "AND d.refobjid = to_regclass(?) AND v.oid <> d.refobjid AND a.attname IN (%1) ORDER BY 1")
            .arg(marks.join(QStringLiteral(", ")));
    }
    QString identityColumnSql(const QString& column) const override {
        return column + QStringLiteral(" INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL");
    }
    QString identityNumberingSql(const QString&, const QString&, bool) const override { return QString(); }
    QString currentDateTimeDefault() const override { return QStringLiteral("LOCALTIMESTAMP(0)"); }
    QString textLength(const QString& expr) const override { return QStringLiteral("char_length(%1)").arg(expr); }
    QString codeTuplesIn(const QStringList& columns, qsizetype rows) const override {
        const QString tuple =
            QLatin1Char('(') +
            QStringList(columns.size(), QStringLiteral("CAST(? AS citext)")).join(QStringLiteral(", ")) +
            QLatin1Char(')');
        return QStringLiteral("(%1) IN (VALUES %2)")
            .arg(columns.join(QStringLiteral(", ")), QStringList(rows, tuple).join(QStringLiteral(", ")));
    }
    // The server's statistics hold how the values spread.
    QString fewRowsMeet(const QString& condition) const override { return condition; }
    QString outsideIndexRanges(const QString& column) const override { return column; }
    QString valueSortKey(const QString& expr, bool date) const override {
        // NULL past every stored value, as the server orders it, and read back as a value (no
        // infinity, which the driver cannot).
        return date ? QStringLiteral("COALESCE(%1, CAST('9999-12-31 23:59:59' AS TIMESTAMP))").arg(expr)
                    : QStringLiteral("COALESCE(CAST(%1 AS NUMERIC), 1e30)").arg(expr);
    }
    QString textSortKey(const QString& expr) const override {
        return QStringLiteral("(COALESCE(LOWER(CAST(%1 AS TEXT)), '') COLLATE \"th-TH-x-icu\")").arg(expr);
    }
    // A text of the server holds no NUL; standard strings take a backslash as it stands.
    QString textLiteral(const QString& text) const override {
        QString out = text;
        out.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + out + QLatin1Char('\'');
    }
    QString textHoldsNulSql(const QString&) const override { return QString(); }
    // The client library reads the password file only when no one but its owner may read or
    // write it (the file PGPASSFILE names, else ~/.pgpass); otherwise it writes a warning no
    // one sees and tells only that no password was given.
    QString openFailureText(const QString& engineText) const override {
        if (!engineText.contains(QLatin1String("no password supplied"))) return engineText;
        QString path = qEnvironmentVariable("PGPASSFILE");
        if (path.isEmpty()) path = QDir::homePath() + QStringLiteral("/.pgpass");
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
            (st.st_mode & (S_IRWXG | S_IRWXO)) == 0)
            return engineText;
        return QStringLiteral(
                   "แฟ้มรหัสผ่าน %1 มีสิทธิ์ %2 ซึ่งผู้อื่นอ่านหรือเขียนได้ จึงไม่ได้อ่านรหัสผ่านจากแฟ้มนี้ "
                   "และเชื่อมต่อโดยไม่มีรหัสผ่านไม่ได้\n"
                   "โปรดให้แฟ้มนี้อ่านและเขียนได้เฉพาะเจ้าของ (chmod 600 %1) แล้วลองใหม่อีกครั้ง..")
            .arg(QDir::toNativeSeparators(path),
                 QString::number(st.st_mode & 0777, 8).rightJustified(4, QLatin1Char('0')));
    }
    QString sortKeyIndexSuffix(const QStringList& columns) const override {
        return columns.isEmpty() ? QString() : QStringLiteral(" INCLUDE (%1)").arg(columns.join(QStringLiteral(", ")));
    }
    // The settings are read in a subquery, which runs before the changes in the outer select
    // list; given back as they were, the connection's own (those of its connect options
    // included).
    // None: the server's snapshot changes with every commit of every database it holds, and its
    // counts of a database's commits come late.
    QString changeCounter() const override { return QString(); }
    QString indexRangePlanningOn(const QString& columns) const override {
        // A statement kept prepared and run with these settings takes its generic plan, planned
        // once, which walks the index as well: its custom plan, made again at every run (its
        // estimate with the values no better than without), cost as much as the run itself.
        return QStringLiteral(
                   "SELECT %1%2sv_was.*, set_config('enable_seqscan', 'off', false), "
                   "set_config('enable_sort', 'off', false), set_config('plan_cache_mode', 'force_generic_plan', "
                   "false) FROM (SELECT current_setting('enable_seqscan'), current_setting('enable_sort'), "
                   "current_setting('plan_cache_mode') OFFSET 0) sv_was")
            .arg(columns, columns.isEmpty() ? QString() : QStringLiteral(", "));
    }
    QStringList indexRangePlanningBack() const override {
        return {QStringLiteral("set_config('enable_seqscan', CAST(? AS TEXT), false)"),
                QStringLiteral("set_config('enable_sort', CAST(? AS TEXT), false)"),
                QStringLiteral("set_config('plan_cache_mode', CAST(? AS TEXT), false)")};
    }
    // An array literal of the texts, each quoted, read by unnest.
    QString textListTable(const QString& alias) const override {
        return QStringLiteral("unnest(CAST(? AS citext[])) AS %1(value)").arg(alias);
    }
    QVariant textListParam(const QStringList& texts) const override {
        QStringList quoted;
        quoted.reserve(texts.size());
        for (QString t : texts) {
            t.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
            quoted << QLatin1Char('"') + t + QLatin1Char('"');
        }
        return QString(QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}'));
    }
    QString lockRowsOfClause(const QString& alias) const override { return QStringLiteral(" FOR UPDATE OF ") + alias; }
    void cancelRunning(QSqlDatabase& db) const override {
        PGcancel* cancel = sessionCancel(pgHandle(db));
        if (!cancel) return;
        char error[256];
        pq::cancel(cancel, error, int(sizeof error));  // a refused cancel only leaves the rows to read
    }
    // The send runs on a kept thread while this one watches; a cancel request stops it (a
    // cancel is safe from any thread, and made ready before the send begins).
    bool sendWatched(QSqlDatabase& db, int, int momentMs, bool aside, const std::function<bool()>& send,
                     const std::function<bool()>& watch, bool* stopped) const override {
        if (stopped) *stopped = false;
        if (!aside) return send();
        PGconn* pg = pgHandle(db);
        sessionCancel(pg);
        return dialectparts::sendAside(
            momentMs, send, watch,
            [pg] {
                if (PGcancel* cancel = sessionCancel(pg)) {
                    char error[256];
                    pq::cancel(cancel, error, int(sizeof error));
                }
            },
            stopped);
    }
    bool lateralJoins() const override { return true; }
    bool runsStatementLists() const override { return true; }
    bool writesInParts() const override { return true; }
    bool readsHoldConnection() const override { return true; }
    bool bulkLoadRunsAside() const override { return true; }
    QString hashIndexMethod() const override { return QStringLiteral(" USING hash"); }
    QString viewTextSql() const override { return QStringLiteral("SELECT pg_get_viewdef(CAST(lower(?) AS regclass))"); }
    QString indexOrderTiebreak(const QString&) const override { return QString(); }
    int maxBoundParameters() const override { return 65535; }
    int maxInsertRows() const override { return 512; }
    // A JSON array of the rows, one object a row, read by the table's row type: one literal
    // for the server to take in, where multi-row VALUES give it one a value.
    QString rowsOfParam(const QString& table, const QStringList& columns) const override {
        return QStringLiteral("SELECT %1 FROM json_populate_recordset(NULL::%2, CAST(? AS json))")
            .arg(columns.join(QStringLiteral(", ")), table);
    }
    QVariant rowsParam(const QStringList& columns, const QVector<QVariantList>& rows, qsizetype from,
                       qsizetype count) const override {
        QStringList keys;
        keys.reserve(columns.size());
        for (const QString& c : columns) keys << QLatin1Char('"') + c.trimmed().toLower() + QStringLiteral("\":");
        QString json;
        json.reserve(count * columns.size() * 24 + 2);
        json += QLatin1Char('[');
        for (qsizetype r = from; r < from + count; ++r) {
            const QVariantList& row = rows[r];
            if (row.size() != columns.size()) return QVariant();
            if (r > from) json += QLatin1Char(',');
            json += QLatin1Char('{');
            for (qsizetype c = 0; c < row.size(); ++c) {
                if (c) json += QLatin1Char(',');
                json += keys[c];
                const QVariant v = toParam(row[c]);
                const int type = v.typeId();
                if (type == QMetaType::QByteArray) return QVariant();
                if (!v.isValid() || v.isNull() || (type == QMetaType::QString && v.toString().isNull())) {
                    json += QLatin1String("null");
                    continue;
                }
                const QString text = type == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17) : v.toString();
                appendJsonString(json, text);
            }
            json += QLatin1Char('}');
        }
        json += QLatin1Char(']');
        return json;
    }
    QString lookUpPerRow() const override { return QStringLiteral(" OFFSET 0"); }
    QString lookUpByKey(const QString& a, const QStringList& key) const override {
        return QStringLiteral(" ORDER BY %1 OFFSET 0").arg(keyOrder(a, key));
    }
    // Room for three changes of each row, none of its indexed columns among them.
    QString roomForChangesSql() const override { return QStringLiteral(" WITH (fillfactor = 25)"); }
    // The rows as an array in their own order (rows compare column by column, each as its type).
    QString rowBagSql(const QString& row) const override {
        return QStringLiteral("array_agg(ROW(%1) ORDER BY ROW(%1))").arg(row);
    }
    QString keyProbePlanning(bool on) const override {
        return on ? QStringLiteral(
                        "SELECT set_config('enable_hashjoin', 'off', false), "
                        "set_config('enable_mergejoin', 'off', false)")
                  : QStringLiteral(
                        "SELECT set_config(name, reset_val, false) FROM pg_settings "
                        "WHERE name IN ('enable_hashjoin', 'enable_mergejoin')");
    }
    bool groupsSumsBeforeJoin() const override { return true; }
    QString bytewiseText(const QString& expr) const override { return QStringLiteral("(%1) COLLATE \"C\"").arg(expr); }
    QString storedText(const QString& expr) const override {
        return QStringLiteral("CAST((%1) COLLATE \"default\" AS citext)").arg(expr);
    }
    QString netSum(const QString& debit, const QString& credit) const override {
        return QStringLiteral("SUM(COALESCE(%1, 0) - COALESCE(%2, 0))").arg(debit, credit);
    }
    QString exactAdd(const QStringList& terms) const override {
        return QStringLiteral("(%1)").arg(terms.join(QStringLiteral(" + ")));
    }
    QString exactNegate(const QString& amount) const override { return QStringLiteral("(-(%1))").arg(amount); }
    QString exactMultiply(const QString& a, const QString& b) const override {
        return QStringLiteral("((%1) * (%2))").arg(a, b);
    }
    // |n| / |d| rounded half away at p places is the whole part of (2·10^p·|n| + |d|) / (2|d|):
    // DIV() keeps it exact whatever scale the engine would give a quotient.
    QString exactShare(const QString& amount, const QString& part, const QString& whole, int places) const override {
        // Every operand numeric: an integer's SIGN() would be taken as a double's, and the
        // share with it (a view's whole written as the literal 0, say).
        const QString n = QStringLiteral("(CAST((%1) AS NUMERIC) * CAST((%2) AS NUMERIC))").arg(amount, part);
        const QString d = QStringLiteral("CAST((%1) AS NUMERIC)").arg(whole);
        return QStringLiteral("(SIGN(%1) * SIGN(%2) * DIV(ABS(%1) * %3 + ABS(%2), NULLIF(2 * ABS(%2), 0)) * %4)")
            .arg(n, d, QStringLiteral("2") + QString(places, QLatin1Char('0')),
                 places > 0 ? QStringLiteral("0.") + QString(places - 1, QLatin1Char('0')) + QLatin1Char('1')
                            : QStringLiteral("1"));
    }
    // A hash join of the table does as well.
    QString keyedValue(const QString&, const QString&, const QString&, const QString&, const QString&) const override {
        return QString();
    }
    // standard_conforming_strings comes with the connect options (see Connection);
    // a connection without it is refused. The server's notices (an object there already,
    // skipped) are not sent: no one reads them, and the client library would print them.
    void prepareConnection(Connection& conn) const override {
        if (conn.Scalar(QStringLiteral("SHOW standard_conforming_strings")).toString() != QLatin1String("on"))
            throw SvError(-2147217900, QStringLiteral("the server does not keep standard_conforming_strings on"),
                          name());
        conn.Execute(QStringLiteral("SET client_min_messages = warning"));
    }
    QString resetIdentitySql(const QString& table, const QString& column) const override {
        // setval is not undone by a rollback, so the number only ever moves forward.
        const QString seq = QStringLiteral("pg_get_serial_sequence('%1', '%2')").arg(table, column.toLower());
        return QStringLiteral(
                   "SELECT setval(%1, GREATEST((SELECT COALESCE(MAX(%2), 0) FROM %3),"
                   " COALESCE(pg_sequence_last_value(CAST(%1 AS regclass)), 0)) + 1, false)")
            .arg(seq, column, table);
    }
    // Rows held (the table's pages now, at the density its statistics give) against those
    // the statistics collector counts: a table with pages whose statistics count no row, or
    // one holding more than twice what they count.
    QString staleStatisticsSql() const override {
        return QStringLiteral(
            "SELECT 1 FROM pg_class c LEFT JOIN pg_stat_all_tables s ON s.relid = c.oid "
            "WHERE c.oid = to_regclass(?) AND pg_relation_size(c.oid) > 0 AND (c.reltuples <= 0 OR c.relpages <= 0 "
            "OR COALESCE(s.n_live_tup, 0) > 1000 + 2 * c.reltuples / c.relpages * "
            "(pg_relation_size(c.oid) / current_setting('block_size')::float8))");
    }
    // Only the columns named: a wide table's every text column would take far longer.
    QString gatherStatisticsSql(const QString& table, const QStringList& columns) const override {
        return QStringLiteral("ANALYZE %1 (%2)").arg(table, columns.join(QStringLiteral(", ")));
    }
    std::unique_ptr<BulkRead> bulkRead(QSqlDatabase& db, const QString& select,
                                       const QVector<BulkRead::Kind>& kinds) const override {
        return std::make_unique<PgCopyRead>(db, select, kinds);
    }
    std::unique_ptr<BulkLoad> bulkLoad(QSqlDatabase& db, const QString& table,
                                       const QStringList& columns) const override {
        return std::make_unique<PgCopyLoad>(db, table, columns);
    }
    std::unique_ptr<UseMark> markInUse(Connection& conn, const QString& workstation, QString* error) const override {
        return companyuse::markPg(conn, workstation, error);
    }
    std::unique_ptr<UseMark> holdAlone(Connection& conn, const UseMark*, const QString& workstation,
                                       QStringList* users) const override {
        // The session's own mark never stands in the way of its own hold.
        return companyuse::holdPg(conn, workstation, users);
    }
    QStringList workstationsInUse(Connection& conn, const UseMark*) const override {
        return companyuse::workstationsPg(conn);
    }
    bool sameDatabase(Connection& a, Connection& b) const override {
        const QString where = QStringLiteral("SELECT current_database() || '/' || current_schema()");
        if (a.Scalar(where).toString() != b.Scalar(where).toString()) return false;
        // One server when the other connection sees a lock this one takes.
        const qint32 k1 = qint32(QRandomGenerator::global()->bounded(1 << 30));
        const qint32 k2 = qint32(QRandomGenerator::global()->bounded(1 << 30));
        const QString unlock = QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS integer), CAST(? AS integer))");
        a.Scalar(QStringLiteral("SELECT pg_advisory_lock(CAST(? AS integer), CAST(? AS integer))"), {k1, k2});
        qint64 seen = 0;
        try {
            seen =
                b.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND "
                                        "CAST(classid AS bigint) = ? AND CAST(objid AS bigint) = ? AND objsubid = 2"),
                         {qint64(k1), qint64(k2)})
                    .toLongLong();
        } catch (...) {
            a.Scalar(unlock, {k1, k2});
            throw;
        }
        a.Scalar(unlock, {k1, k2});
        return seen > 0;
    }
    QString runLockSql(RunLockMode mode, bool take) const override { return companyuse::pgRunLockSql(mode, take); }
    QString lockTimeoutSql(int ms, int) const override {
        return ms > 0 ? QStringLiteral("SET lock_timeout = %1").arg(ms) : QStringLiteral("RESET lock_timeout");
    }
    bool isLockTimeout(const QString& code) const override { return code == QLatin1String("55P03"); }
    QString fullDiskPlace(QSqlDatabase& db, const QString& code) const override {
        return outOfRoom(code) ? serverPlace(db) : QString();
    }
    // Local to the statement's own transaction: the connection's wait is back after it.
    QString statementLockWaitSql() const override {
        return QStringLiteral("SELECT set_config('lock_timeout', ?, true) AS lock_wait");
    }
    // Ended by the server (57P01-57P03), the link broken (class 08), or libpq's handle
    // found bad, whatever the text.
    bool sessionLost(QSqlDatabase& db, const QString& code) const override {
        if (code.startsWith(QLatin1String("57P0")) || code.startsWith(QLatin1String("08"))) return true;
        if (!db.isOpen()) return false;
        const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
        if (!h.isValid() || (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0))
            return false;
        PGconn* pg = *static_cast<PGconn* const*>(h.constData());
        return pg && pq::status(pg) == CONNECTION_BAD;
    }
};

}  // namespace

const Dialect& dialectparts::pgDialect() {
    static const PgDialect pg;
    return pg;
}
