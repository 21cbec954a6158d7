#pragma once
// A fresh company beside the test's own database: the schema made, no rows. On PostgreSQL it
// is a database of its own copied from a template company, which the first test of the run
// builds once and the throw-away server keeps (named by a digest of the schema's
// statements, so a changed schema builds a new one); copying it costs a fraction of making
// the schema again. Where the role may not make databases, and on SQLite, the schema is made
// in a fresh schema or file.
#include "core/SvError.h"
#include "db/Connection.h"
#include "schema/BankBookMonths.h"
#include "schema/CompanySchema.h"
#include "schema/SchemaRegistry.h"
#include "schema/StructureUpkeep.h"
#include "support/OtherDb.h"
#include "support/TestDb.h"

#include <QCryptographicHash>
#include <QUuid>

class FreshCompany {
public:
    bool open(DbEngine engine, const QString& folder, QString* why) {
        if (engine == DbEngine::PostgreSQL && openCopy(why)) return true;
        if (!why->isEmpty()) return false;
        if (!m_other.open(engine, folder, why)) return false;
        schema::createSchema(m_other.conn);
        m_conn = &m_other.conn;
        return true;
    }
    ~FreshCompany() {
        if (m_database.isEmpty()) return;
        m_copy.Close();
        Connection admin;
        if (!admin.Open(m_admin.toString())) return;
        // A plain drop waits for the test's own sessions to end and sends the server's
        // cleaners away; one still held (a connection the test leaked) is ended by force.
        for (const char* how : {"", " WITH (FORCE)"}) {
            try {
                admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1%2").arg(m_database, QLatin1String(how)));
                return;
            } catch (...) {}
        }
    }
    Connection& conn() { return *m_conn; }

private:
    // The schema's statements on PostgreSQL, as createSchema runs them, in one digest.
    static QString templateName(const Dialect& d) {
        const schema::Registry& r = schema::Registry::instance();
        QCryptographicHash h(QCryptographicHash::Sha1);
        auto add = [&](const QStringList& statements) {
            for (const QString& s : statements) h.addData(s.toUtf8() + '\0');
        };
        add(r.prepareStatements(d));
        for (const schema::Table& t : r.tables()) add(r.createTableStatements(t, d));
        for (const schema::View& v : r.views()) add(schema::createViewStatements(r, v, d));
        for (const schema::SearchIndex& i : r.searchIndexes()) add({r.createIndexSql(i, d)});
        add(schema::bookMonthStatements(d, true) + schema::bookMonthMark(d));
        add({schema::kStructureVersion});
        return QStringLiteral("company_") + QString::fromLatin1(h.result().toHex().left(24));
    }

    // False with `why` empty where no database may be made here (the caller makes the
    // schema instead); false with `why` set where the server cannot be reached.
    bool openCopy(QString* why) {
        ConnectionText t;
        t.engine = DbEngine::PostgreSQL;
        if (!testServerText(t)) {
            *why = QStringLiteral("SUMVERA_TEST_PGHOST is not set");
            return false;
        }
        Connection admin;
        admin.LockTimeout = 600;  // another test process may be building the template
        if (!admin.Open(t.toString())) {
            *why = admin.lastError();
            return false;
        }
        const QString name = templateName(admin.dialect());
        const QString copy = QStringLiteral("o_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
        try {
            ensureTemplate(admin, t, name);
            admin.Execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(copy, name));
        } catch (const SvError&) {
            return false;  // no right to make databases: the schema is made instead
        }
        m_admin = t;
        m_database = copy;
        t.catalog = copy;
        if (!m_copy.Open(t.toString())) {
            *why = m_copy.lastError();
            return false;
        }
        m_conn = &m_copy;
        return true;
    }

    // The template company, built under a lock that every test process of the server takes,
    // under another name until it is whole.
    static void ensureTemplate(Connection& admin, ConnectionText t, const QString& name) {
        static bool known = false;
        if (known) return;
        admin.Scalar(QStringLiteral("SELECT pg_advisory_lock(4711, 1)"));
        try {
            if (admin.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {name}).toInt() ==
                0) {
                const QString building = name + QStringLiteral("_building");
                admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(building));
                admin.Execute(QStringLiteral("CREATE DATABASE %1").arg(building));
                {
                    t.catalog = building;
                    Connection c;
                    if (!c.Open(t.toString())) throw SvError(5, c.lastError(), QStringLiteral("FreshCompany"));
                    schema::createSchema(c);
                }
                admin.Execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name));
                admin.Execute(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(name));
            }
        } catch (...) {
            admin.Scalar(QStringLiteral("SELECT pg_advisory_unlock(4711, 1)"));
            throw;
        }
        admin.Scalar(QStringLiteral("SELECT pg_advisory_unlock(4711, 1)"));
        known = true;
    }

    OtherDb m_other;
    Connection m_copy;
    Connection* m_conn = nullptr;
    ConnectionText m_admin;
    QString m_database;
};
