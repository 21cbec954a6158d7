#pragma once
// A PostgreSQL session ended in the middle of its rows. CutRead: a read's, the table read
// through a view whose column waits, at the row read so many from now, on a lock a second
// connection holds; a third connection ends the waiting session there, rows before it already
// sent. The rows are read by an index in the read's own order (`order`, sorts set aside on the
// session cut), so that the server sends them as they are made. CutLoad: a bulk load's (or an
// insert's), a row trigger of the table waiting likewise at the row written so many from now,
// the rows before it already taken.
#include "db/Connection.h"
#include "db/DbValue.h"

#include <QRandomGenerator>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <thread>

// The lock a session is made to wait on, held by a connection of its own, and the watch that
// ends the session waiting on it.
class SessionCut {
public:
    explicit SessionCut(const QString& connectionText)
        : m_text(connectionText), m_key(1 + QRandomGenerator::global()->bounded(1 << 30)) {
        if (!m_other.Open(connectionText)) return;
        m_other.Scalar(QStringLiteral("SELECT pg_advisory_lock(CAST(? AS bigint))"), {m_key});
    }
    // The watch stopped, then what `undo` says run on the holding connection.
    ~SessionCut() {
        stop();
        if (!m_other.IsOpen()) return;
        try {
            for (const QString& sql : std::as_const(undo)) m_other.Execute(sql);
        } catch (const std::exception&) {}
    }
    SessionCut(const SessionCut&) = delete;
    SessionCut& operator=(const SessionCut&) = delete;

    // The connection that holds the lock, open where the server was reached: it makes what waits.
    Connection& other() { return m_other; }
    // The statement that waits on the lock, for a function's body.
    QString waitSql() const { return QStringLiteral("PERFORM pg_advisory_lock(CAST(%1 AS bigint))").arg(m_key); }
    void start() {
        m_watcher = std::thread([this] { watch(); });
    }
    void stop() {
        m_done = true;
        if (m_watcher.joinable()) m_watcher.join();
    }
    // Whether a session was ended at the row.
    bool cut() {
        stop();
        return m_cut;
    }

    // The statements that take back what was made for the wait, in their order.
    QStringList undo;

private:
    void watch() {
        Connection watch;
        if (!watch.Open(m_text)) return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!m_done && std::chrono::steady_clock::now() < until) {
            watch.Scalar(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
            const qint64 pid = watch
                                   .Scalar(QStringLiteral("SELECT MIN(pid) FROM pg_locks WHERE locktype = 'advisory' "
                                                          "AND NOT granted AND classid = 0 AND objid = ? AND "
                                                          "objsubid = 1"),
                                           {m_key})
                                   .toLongLong();
            if (pid > 0) {
                watch.Execute(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
                m_cut = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    QString m_text;
    qint64 m_key;
    Connection m_other;
    std::thread m_watcher;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_cut{false};
};

class CutRead : private SessionCut {
public:
    // `column` of `table` waits at its `atRow`-th value read from now (1: the first row).
    CutRead(Connection& cut, const QString& connectionText, const QString& table, const QString& column, int atRow,
            const QString& order)
        : SessionCut(connectionText) {
        Connection& other = this->other();
        if (!other.IsOpen()) return;
        const QString rows = table + QStringLiteral("_cut_rows");
        other.Execute(QStringLiteral("CREATE SEQUENCE %1_seq").arg(rows));
        other.Execute(QStringLiteral("CREATE FUNCTION %1_wait(v anyelement) RETURNS anyelement STABLE COST 1000 "
                                     "LANGUAGE plpgsql AS $f$ BEGIN IF nextval('%1_seq') = %2 THEN "
                                     "%3; END IF; RETURN v; END $f$")
                          .arg(rows)
                          .arg(atRow)
                          .arg(waitSql()));
        QStringList columns;
        QSqlQuery q = other.Query(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                                 "table_schema = current_schema() AND table_name = ? "
                                                 "ORDER BY ordinal_position"),
                                  {table.toLower()});
        while (nextRow(q)) {
            const QString c = q.value(0).toString();
            columns << (c.compare(column, Qt::CaseInsensitive) == 0 ? QStringLiteral("%1_wait(%2) AS %2").arg(rows, c)
                                                                    : c);
        }
        other.Execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, rows));
        other.Execute(
            QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM %3").arg(table, columns.join(QStringLiteral(", ")), rows));
        other.Execute(QStringLiteral("CREATE INDEX %1_order ON %1 (%2)").arg(rows, order));
        other.Execute(QStringLiteral("ANALYZE %1").arg(rows));
        cut.Execute(QStringLiteral("SET enable_sort = off"));
        undo = {QStringLiteral("DROP VIEW %1").arg(table), QStringLiteral("DROP INDEX %1_cut_rows_order").arg(table),
                QStringLiteral("ALTER TABLE %1_cut_rows RENAME TO %1").arg(table),
                QStringLiteral("DROP FUNCTION %1_cut_rows_wait(anyelement)").arg(table),
                QStringLiteral("DROP SEQUENCE %1_cut_rows_seq").arg(table)};
        start();
    }

    using SessionCut::cut;
};

class CutLoad : private SessionCut {
public:
    // A row written into `table` waits at the `atRow`-th row written from now (1: the first).
    CutLoad(const QString& connectionText, const QString& table, int atRow) : SessionCut(connectionText) {
        Connection& other = this->other();
        if (!other.IsOpen()) return;
        other.Execute(QStringLiteral("CREATE SEQUENCE %1_cut_load_seq").arg(table));
        other.Execute(QStringLiteral("CREATE FUNCTION %1_cut_load() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                                     "IF nextval('%1_cut_load_seq') = %2 THEN %3; END IF; RETURN NEW; END $f$")
                          .arg(table)
                          .arg(atRow)
                          .arg(waitSql()));
        other.Execute(QStringLiteral("CREATE TRIGGER %1_cut_load BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION "
                                     "%1_cut_load()")
                          .arg(table));
        undo = {QStringLiteral("DROP TRIGGER %1_cut_load ON %1").arg(table),
                QStringLiteral("DROP FUNCTION %1_cut_load()").arg(table),
                QStringLiteral("DROP SEQUENCE %1_cut_load_seq").arg(table)};
        start();
    }

    using SessionCut::cut;
};
