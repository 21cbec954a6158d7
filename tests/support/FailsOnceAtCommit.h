#pragma once
// PostgreSQL: the first transaction that writes a row of the table fails at its commit as a
// lock not had in the moment's wait (a deferred trigger), so that a window's save or delete
// is rolled back there and run again; every later one commits. Gone with the guard.
#include "db/Connection.h"

#include <QString>

class FailsOnceAtCommit {
public:
    FailsOnceAtCommit(Connection& conn, const QString& table, const QString& event) : m_conn(conn), m_table(table) {
        m_conn.Execute(QStringLiteral("CREATE SEQUENCE fails_once_seq"));
        m_conn.Execute(
            QStringLiteral("CREATE FUNCTION fails_once_fn() RETURNS trigger AS $$ BEGIN IF nextval('fails_once_seq') "
                           "= 1 THEN RAISE EXCEPTION 'held' USING ERRCODE = 'lock_not_available'; END IF; RETURN "
                           "NULL; END $$ LANGUAGE plpgsql"));
        m_conn.Execute(QStringLiteral("CREATE CONSTRAINT TRIGGER fails_once AFTER %1 ON %2 DEFERRABLE INITIALLY "
                                      "DEFERRED FOR EACH ROW EXECUTE FUNCTION fails_once_fn()")
                           .arg(event, table));
    }
    ~FailsOnceAtCommit() {
        try {
            m_conn.Execute(QStringLiteral("DROP TRIGGER fails_once ON %1").arg(m_table));
            m_conn.Execute(QStringLiteral("DROP FUNCTION fails_once_fn()"));
            m_conn.Execute(QStringLiteral("DROP SEQUENCE fails_once_seq"));
        } catch (...) {
            // The test that follows fails on the table instead.
        }
    }
    // How many transactions reached the commit's check.
    qint64 commits() {
        return m_conn
            .Scalar(QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM fails_once_seq"))
            .toLongLong();
    }
    FailsOnceAtCommit(const FailsOnceAtCommit&) = delete;
    FailsOnceAtCommit& operator=(const FailsOnceAtCommit&) = delete;

private:
    Connection& m_conn;
    QString m_table;
};
