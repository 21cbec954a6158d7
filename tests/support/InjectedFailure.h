#pragma once
// A table whose every insert, update and delete fails while the guard lives, on either
// engine: the writer that touches it throws inside the caller's transaction.
#include "db/Connection.h"

#include <QString>

class InjectedFailure {
public:
    InjectedFailure(Connection& conn, bool pg, const QString& table) : m_conn(conn), m_pg(pg), m_table(table) {
        if (m_pg) {
            m_conn.Execute(
                QStringLiteral("CREATE OR REPLACE FUNCTION injected_failure() RETURNS trigger AS $$ BEGIN "
                               "RAISE EXCEPTION 'injected'; END $$ LANGUAGE plpgsql"));
            m_conn.Execute(QStringLiteral("CREATE TRIGGER injected BEFORE INSERT OR UPDATE OR DELETE ON %1 FOR EACH "
                                          "ROW EXECUTE FUNCTION injected_failure()")
                               .arg(m_table));
        } else {
            for (const char* event : {"INSERT", "UPDATE", "DELETE"})
                m_conn.Execute(QStringLiteral("CREATE TRIGGER injected_%1 BEFORE %1 ON %2 BEGIN SELECT "
                                              "RAISE(ABORT, 'injected'); END")
                                   .arg(QLatin1String(event), m_table));
        }
    }
    ~InjectedFailure() {
        try {
            if (m_pg) {
                m_conn.Execute(QStringLiteral("DROP TRIGGER injected ON %1").arg(m_table));
            } else {
                for (const char* event : {"INSERT", "UPDATE", "DELETE"})
                    m_conn.Execute(QStringLiteral("DROP TRIGGER injected_%1").arg(QLatin1String(event)));
            }
        } catch (...) {
            // The test that follows fails on the table instead.
        }
    }
    InjectedFailure(const InjectedFailure&) = delete;
    InjectedFailure& operator=(const InjectedFailure&) = delete;

private:
    Connection& m_conn;
    bool m_pg;
    QString m_table;
};
