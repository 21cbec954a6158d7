#pragma once
// A PostgreSQL session ended while a read's rows arrive: the table is read through a view
// whose column waits, at the row read so many from now, on a lock a second connection holds;
// a third connection ends the waiting session there, rows before it already sent. The rows are
// read by an index in the read's own order (`order`, sorts set aside on the session cut), so
// that the server sends them as they are made.
#include "db/Connection.h"
#include "db/DbValue.h"

#include <QRandomGenerator>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <thread>

class CutRead {
public:
    // `column` of `table` waits at its `atRow`-th value read from now (1: the first row).
    CutRead(Connection& cut, const QString& connectionText, const QString& table, const QString& column, int atRow,
            const QString& order)
        : m_table(table), m_key(1 + QRandomGenerator::global()->bounded(1 << 30)) {
        if (!m_other.Open(connectionText)) return;
        m_other.Scalar(QStringLiteral("SELECT pg_advisory_lock(CAST(? AS bigint))"), {m_key});
        const QString rows = table + QStringLiteral("_cut_rows");
        m_other.Execute(QStringLiteral("CREATE SEQUENCE %1_seq").arg(rows));
        m_other.Execute(QStringLiteral("CREATE FUNCTION %1_wait(v anyelement) RETURNS anyelement STABLE COST 1000 "
                                       "LANGUAGE plpgsql AS $f$ BEGIN IF nextval('%1_seq') = %2 THEN "
                                       "PERFORM pg_advisory_lock(CAST(%3 AS bigint)); END IF; RETURN v; END $f$")
                            .arg(rows)
                            .arg(atRow)
                            .arg(m_key));
        QStringList columns;
        QSqlQuery q = m_other.Query(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                                   "table_schema = current_schema() AND table_name = ? "
                                                   "ORDER BY ordinal_position"),
                                    {table.toLower()});
        while (nextRow(q)) {
            const QString c = q.value(0).toString();
            columns << (c.compare(column, Qt::CaseInsensitive) == 0 ? QStringLiteral("%1_wait(%2) AS %2").arg(rows, c)
                                                                    : c);
        }
        m_other.Execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, rows));
        m_other.Execute(
            QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM %3").arg(table, columns.join(QStringLiteral(", ")), rows));
        m_other.Execute(QStringLiteral("CREATE INDEX %1_order ON %1 (%2)").arg(rows, order));
        m_other.Execute(QStringLiteral("ANALYZE %1").arg(rows));
        cut.Execute(QStringLiteral("SET enable_sort = off"));
        m_watcher = std::thread([this, connectionText] { watch(connectionText); });
    }
    ~CutRead() {
        m_done = true;
        if (m_watcher.joinable()) m_watcher.join();
        if (!m_other.IsOpen()) return;
        try {
            m_other.Execute(QStringLiteral("DROP VIEW %1").arg(m_table));
            m_other.Execute(QStringLiteral("DROP INDEX %1_cut_rows_order").arg(m_table));
            m_other.Execute(QStringLiteral("ALTER TABLE %1_cut_rows RENAME TO %1").arg(m_table));
            m_other.Execute(QStringLiteral("DROP FUNCTION %1_cut_rows_wait(anyelement)").arg(m_table));
            m_other.Execute(QStringLiteral("DROP SEQUENCE %1_cut_rows_seq").arg(m_table));
        } catch (const std::exception&) {}
    }
    CutRead(const CutRead&) = delete;
    CutRead& operator=(const CutRead&) = delete;

    // Whether a session was ended at the row.
    bool cut() {
        m_done = true;
        if (m_watcher.joinable()) m_watcher.join();
        return m_cut;
    }

private:
    void watch(const QString& connectionText) {
        Connection watch;
        if (!watch.Open(connectionText)) return;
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

    QString m_table;
    qint64 m_key;
    Connection m_other;
    std::thread m_watcher;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_cut{false};
};
