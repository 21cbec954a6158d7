#pragma once
// A fresh empty database of an engine beside the test's own: an SQLite file in the folder, or
// a schema of its own in the test PostgreSQL database (dropped again at the end).
#include "db/Connection.h"
#include "support/TestDb.h"

#include <QUuid>

class OtherDb {
public:
    bool open(DbEngine engine, const QString& folder, QString* why) {
        ConnectionText t;
        t.engine = engine;
        if (engine == DbEngine::SQLite) {
            t.dataSource = folder + QStringLiteral("/other.db");
            conn.CreateIfMissing = true;
        } else {
            if (!testServerText(t)) {
                *why = QStringLiteral("SUMVERA_TEST_PGHOST is not set");
                return false;
            }
            m_admin = t;
            Connection admin;
            if (!admin.Open(t.toString())) {
                *why = admin.lastError();
                return false;
            }
            m_schema = QStringLiteral("o_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
            admin.Execute(QStringLiteral("CREATE SCHEMA %1").arg(m_schema));
            t.schema = m_schema;
        }
        if (!conn.Open(t.toString())) {
            *why = conn.lastError();
            return false;
        }
        return true;
    }
    ~OtherDb() {
        conn.Close();
        if (m_schema.isEmpty()) return;
        Connection admin;
        if (admin.Open(m_admin.toString())) {
            try {
                admin.Execute(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
            } catch (...) {}
        }
    }
    Connection conn;

private:
    ConnectionText m_admin;
    QString m_schema;
};

inline DbEngine otherEngine(DbEngine e) { return e == DbEngine::SQLite ? DbEngine::PostgreSQL : DbEngine::SQLite; }
