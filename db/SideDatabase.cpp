/*
 * Replaces the contents of an open SQLite database by way of a second file built beside it.
 * openSqlite gives null where this way cannot be used; otherwise build() has repeated the tables,
 * triggers and views and copied the rows of every table not named as emptied. The caller fills the
 * rest through connection(), perhaps after trustChecks(), and replace() then makes the indexes,
 * compares both structures and copies all pages over the open database. Until that copy the open
 * database is only read here, so an earlier failure costs no more than the side file, which goes
 * with its object.
 */
#include "db/SideDatabase.h"

#include "core/SvError.h"
#include "db/SqliteExact.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>
#include <sqlite3.h>
#include <tuple>

namespace sidedb {

namespace {

const QString kSource = QStringLiteral("SQLITE");

[[noreturn]] void failWith(const QString& text) { throw SvError(Connection::kErrorNumber, text, kSource); }

// One object of a database's structure, as sqlite_master tells it.
struct SchemaObject {
    // All four fields take part in equality and order, so a changed statement counts as another
    // structure even where the names agree.
    QString type, name, table, sql;
    bool operator==(const SchemaObject&) const = default;
    bool operator<(const SchemaObject& o) const {
        return std::tie(type, name, table, sql) < std::tie(o.type, o.name, o.table, o.sql);
    }
};

// Every object in the order it was made.
QVector<SchemaObject> schemaOf(Connection& c, const QString& schema = QStringLiteral("main")) {
    QVector<SchemaObject> out;
    QSqlQuery q =
        c.Query(QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_master ORDER BY rowid").arg(schema));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

// The side file gets its indexes, triggers and views in another order than the open database did,
// so lists are sorted before they are compared.
QVector<SchemaObject> sorted(QVector<SchemaObject> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// An index that SQLite makes for a PRIMARY KEY or UNIQUE constraint has no statement of its own
// and comes with its table.
bool isIndexStatement(const SchemaObject& o) { return o.type == QLatin1String("index") && !o.sql.isEmpty(); }

bool internal(const QString& name) { return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive); }

// SQLite lets no one create these tables by name; ANALYZE makes them, so build() treats them
// apart.
bool isStatTable(const SchemaObject& o) {
    return o.type == QLatin1String("table") &&
           (o.name.compare(QLatin1String("sqlite_stat1"), Qt::CaseInsensitive) == 0 ||
            o.name.compare(QLatin1String("sqlite_stat4"), Qt::CaseInsensitive) == 0);
}

QString quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A journal or WAL left beside the path could be taken by SQLite as belonging to the new file, so
// the companions go as well.
void removeFiles(const QString& path) {
    for (const char* tail : {"", "-journal", "-wal", "-shm"}) QFile::remove(path + QLatin1String(tail));
}

// Keeps a reference to the open connection and must not outlive it.
class SqliteSide final : public SideDatabase {
public:
    SqliteSide(Connection& live, const QString& path) : m_live(live), m_path(path) {}
    ~SqliteSide() override {
        // Closed first, so that no connection still has the file open when it is removed.
        m_side.Close();
        removeFiles(m_path);
    }

    Connection& connection() override { return m_side; }

    // False when the new file would not repeat the open database's structure.
    bool build(const QVector<SchemaObject>& liveSchema, const QStringList& emptied) {
        m_liveSchema = liveSchema;
        m_emptied = emptied;
        // What an interrupted run left at this path must not be taken for the new file.
        removeFiles(m_path);
        ConnectionText t;
        t.engine = DbEngine::SQLite;
        t.dataSource = m_path;
        m_side.CreateIfMissing = true;
        if (!m_side.Open(t.toString())) failWith(m_side.lastError());

        // The engine settings the file header keeps, before the first table.
        const qint64 pageSize = m_live.Scalar(QStringLiteral("PRAGMA main.page_size")).toLongLong();
        const qint64 autoVacuum = m_live.Scalar(QStringLiteral("PRAGMA main.auto_vacuum")).toLongLong();
        const QString encoding = m_live.Scalar(QStringLiteral("PRAGMA encoding")).toString();
        if (!QStringList{QStringLiteral("UTF-8"), QStringLiteral("UTF-16le"), QStringLiteral("UTF-16be")}.contains(
                encoding))
            return false;
        m_side.Execute(QStringLiteral("PRAGMA page_size = %1").arg(pageSize));
        m_side.Execute(QStringLiteral("PRAGMA auto_vacuum = %1").arg(autoVacuum));
        m_side.Execute(QStringLiteral("PRAGMA encoding = '%1'").arg(encoding));
        m_side.Execute(QStringLiteral("PRAGMA user_version = %1")
                           .arg(m_live.Scalar(QStringLiteral("PRAGMA main.user_version")).toLongLong()));
        m_side.Execute(QStringLiteral("PRAGMA application_id = %1")
                           .arg(m_live.Scalar(QStringLiteral("PRAGMA main.application_id")).toLongLong()));
        // A failure removes the file: it needs neither a journal nor to wait for the disk.
        m_side.Execute(QStringLiteral("PRAGMA journal_mode = OFF"));
        m_side.Execute(QStringLiteral("PRAGMA synchronous = OFF"));
        // The side connection later reads the open database's file, and waits for a lock there as
        // long as the open connection would.
        m_side.Execute(QStringLiteral("PRAGMA busy_timeout = %1")
                           .arg(m_live.Scalar(QStringLiteral("PRAGMA busy_timeout")).toLongLong()));

        // Tables first, then the rows that stay, then triggers and views: a trigger fires
        // for the rows of the archive only, as it does when they are written in place.
        bool stats = false;
        QStringList kept;
        // These point into liveSchema, which must stay unchanged until the triggers and views are
        // made below.
        QVector<const SchemaObject*> later;
        {
            Transaction tx(m_side);
            for (const SchemaObject& o : liveSchema) {
                // Asked before internal(), which would match these names too and end the build.
                // Other tables of the engine's own do end it, such as the sqlite_sequence that
                // AUTOINCREMENT brings.
                if (isStatTable(o)) {
                    stats = true;
                } else if (internal(o.name)) {
                    // Indexes of keys come with their tables; nothing else of the engine's own is repeated.
                    if (o.type != QLatin1String("index") || !o.sql.isEmpty()) return false;
                } else if (isIndexStatement(o)) {
                    // Until replace() makes these, a unique index does not hold back duplicate
                    // rows written to the side file.
                    m_indexes << o.sql;
                } else if (o.type == QLatin1String("table") && !o.sql.isEmpty()) {
                    m_side.Execute(o.sql);
                    if (!emptied.contains(o.name, Qt::CaseInsensitive)) kept << o.name;
                } else if (!o.sql.isEmpty()) {
                    later << &o;
                }
            }
            // The planner's statistics stay as they were, as they do when the rows are replaced in place.
            if (stats) m_side.Execute(QStringLiteral("ANALYZE sqlite_schema"));
            tx.commit();
        }
        if (stats || !kept.isEmpty()) {
            // With the open database's file attached, rows go from one file to the other in SQL
            // without passing through the program.
            m_side.Execute(QStringLiteral("ATTACH DATABASE ? AS sv_live"), {m_live.database().databaseName()});
            try {
                Transaction tx(m_side);
                // The statistics tables exist by now, so their rows are copied like those of a
                // kept table.
                QStringList copied = kept;
                for (const SchemaObject& o : liveSchema)
                    if (isStatTable(o)) copied << o.name;
                for (const QString& name : copied)
                    m_side.Execute(QStringLiteral("INSERT INTO main.%1 SELECT * FROM sv_live.%1").arg(quoted(name)));
                tx.commit();
            } catch (...) {
                // The copy's transaction has left its scope here, so it does not stand in the way
                // of the DETACH. An error of the DETACH is dropped so that the copy's own error
                // reaches the caller.
                try {
                    m_side.Execute(QStringLiteral("DETACH DATABASE sv_live"));
                } catch (...) {}
                throw;
            }
            m_side.Execute(QStringLiteral("DETACH DATABASE sv_live"));
        }
        {
            Transaction tx(m_side);
            for (const SchemaObject* o : later) m_side.Execute(o->sql);
            tx.commit();
        }

        // SQLite passes over a page size it cannot apply without an error, so it is read back. A
        // backup into a database in WAL mode needs equal page sizes.
        if (m_side.Scalar(QStringLiteral("PRAGMA page_size")).toLongLong() != pageSize) return false;
        // The indexes with statements are still to be made, so they are left out on both sides;
        // replace() compares again with them in.
        QVector<SchemaObject> expected, made;
        for (const SchemaObject& o : liveSchema)
            if (!isIndexStatement(o)) expected << o;
        for (const SchemaObject& o : schemaOf(m_side))
            if (!isIndexStatement(o)) made << o;
        return sorted(expected) == sorted(made);
    }

    // Turns off the testing of CHECK constraints while the side file is filled, but only if every
    // emptied table has exactly the statement given for it. Names are looked up in lower case. One
    // table missing or different leaves the constraints tested for all of them.
    void trustChecks(const QHash<QString, QString>& createSql) override {
        for (const QString& name : m_emptied) {
            const auto made = std::find_if(m_liveSchema.begin(), m_liveSchema.end(), [&](const SchemaObject& o) {
                return o.type == QLatin1String("table") && o.name.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (made == m_liveSchema.end() || made->sql != createSql.value(name.toLower())) return;
        }
        m_side.Execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        m_checksOff = true;
    }

    // True once the pages are copied, false when another connection's lock kept the copy from
    // being made; any other failure throws.
    bool replace() override {
        // The setting belongs to the connection and not to the file, so the copied database never
        // carries it.
        if (m_checksOff) {
            m_side.Execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
            m_checksOff = false;
        }
        if (!m_indexes.isEmpty()) {
            // Each index is built from its table's rows in one sort.
            m_side.Execute(QStringLiteral("PRAGMA threads = 4"));
            // Duplicate rows under a unique index fail here, before the open database has been
            // touched.
            Transaction tx(m_side);
            for (const QString& sql : m_indexes) m_side.Execute(sql);
            tx.commit();
        }
        // The open database's structure is read afresh, so a change made since build() stops the
        // copy, which would otherwise undo it.
        if (sorted(schemaOf(m_side)) != sorted(schemaOf(m_live)))
            failWith(QStringLiteral("the new database's structure is not the company's"));
        // SQLite does not begin a backup into a connection that has a read or write transaction
        // open.
        if (m_side.TransactionLevel() != 0 || m_live.TransactionLevel() != 0)
            failWith(QStringLiteral("a transaction is open on the database to replace"));

        sqlite3* to = sqliteexact::handleOf(m_live.database());
        sqlite3* from = sqliteexact::handleOf(m_side.database());
        if (!to || !from) failWith(QStringLiteral("the connection is not a SQLite connection"));
        // Every page in one step: one write transaction of the open connection, which waits
        // for other connections as long as its lock time-out says.
        sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
        // SQLite leaves the error of a failed start on the destination's connection.
        if (!b) failWith(QString::fromUtf8(sqlite3_errmsg(to)));
        const int rc = sqlite3_backup_step(b, -1);
        // Called whatever the step gave: it frees the backup and rolls back a copy that was not
        // completed.
        const int finished = sqlite3_backup_finish(b);
        if (rc == SQLITE_DONE && finished == SQLITE_OK) return true;
        // The step's own error comes first; that of the finish counts only when the step was done.
        const int code = rc == SQLITE_DONE ? finished : rc;
        // The low byte is the primary code: the extended SQLITE_BUSY_SNAPSHOT, 517, gives 5, which
        // is SQLITE_BUSY.
        if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) return false;
        failWith(QString::fromUtf8(sqlite3_errstr(code)));
    }

private:
    Connection& m_live;
    QString m_path;
    Connection m_side;
    QStringList m_indexes;  // built once the rows are in
    // The structure as openSqlite found it, against which trustChecks() holds the statements it is
    // given.
    QVector<SchemaObject> m_liveSchema;
    QStringList m_emptied;
    bool m_checksOff = false;
};

}  // namespace

std::unique_ptr<SideDatabase> openSqlite(Connection& conn, const QStringList& emptied) {
    if (conn.engine() != DbEngine::SQLite || conn.TransactionLevel() != 0) return nullptr;
    const QString path = conn.database().databaseName();
    // The side file's name is made from the path, so a database in memory, one named by a URI, or
    // a path that is no file has no place for it.
    if (path.isEmpty() || path == QLatin1String(":memory:") || path.startsWith(QLatin1String("file:")) ||
        !QFileInfo(path).isFile())
        return nullptr;
    sqlite3* h = sqliteexact::handleOf(conn.database());
    // A statement left reading holds a read transaction, which the page copy cannot replace.
    if (!h || sqlite3_txn_state(h, "main") != SQLITE_TXN_NONE) return nullptr;
    const QVector<SchemaObject> schema = schemaOf(conn);
    auto side = std::make_unique<SqliteSide>(conn, path + QStringLiteral(".restore"));
    // Returning here destroys the object, and its destructor removes the partly built file; an
    // exception from build() does the same.
    if (!side->build(schema, emptied)) return nullptr;
    return side;
}

}  // namespace sidedb
