#pragma once
// Helpers of the database-manager tests: the test PostgreSQL server (the
// SUMVERA_TEST_PG* variables), throw-away database names, a data folder and
// reading back what a company creation left.
#include "core/Maincode.h"
#include "core/PasswordHash.h"
#include "db/Connection.h"
#include "storvane/cCompanyDatabase.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace mgrtest {

inline QString envOr(const char* name, const char* def) {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(def) : v;
}
inline QString pgServer() {
    return envOr("SUMVERA_TEST_PGHOST", "127.0.0.1") + QLatin1Char(':') + envOr("SUMVERA_TEST_PGPORT", "5432");
}
inline QString pgUser() { return envOr("SUMVERA_TEST_PGUSER", "sumvera_test"); }
inline QString pgPassword() { return qEnvironmentVariable("SUMVERA_TEST_PGPASSWORD"); }
inline QString pgTestDatabase() { return envOr("SUMVERA_TEST_PGDATABASE", "sumvera_test"); }

// A database name no other test uses.
inline QString uniqueDbName() {
    return QStringLiteral("sv_mgr_") + QUuid::createUuid().toString(QUuid::Id128).left(16).toLower();
}

inline QString pgText(const QString& catalog) {
    ConnectionText t;
    t.engine = DbEngine::PostgreSQL;
    t.dataSource = pgServer();
    t.catalog = catalog;
    t.userId = pgUser();
    t.password = pgPassword();
    return t.toString();
}

inline bool pgDatabaseExists(const QString& name) {
    Connection c;
    if (!c.Open(pgText(QStringLiteral("postgres")))) throw std::runtime_error(c.lastError().toStdString());
    return c.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {name}).toLongLong() > 0;
}

inline void pgDropDatabase(const QString& name) {
    Connection c;
    if (!c.Open(pgText(QStringLiteral("postgres")))) return;
    try {
        c.Execute(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
    } catch (...) {}
}

// A new company on the engine: SQLite gets the default file, PostgreSQL a fresh
// database name (remembered in created for the clean-up).
inline NewCompany newCompany(DbEngine engine, const QString& company, QStringList* created,
                             const QString& adminPassword = QStringLiteral("secret-1")) {
    NewCompany s;
    s.company = company;
    s.engine = engine;
    s.adminUserId = QStringLiteral("ADMIN");
    s.adminPassword = adminPassword;
    if (engine == DbEngine::PostgreSQL) {
        s.dbName = uniqueDbName();
        s.serverName = pgServer();
        s.userId = pgUser();
        s.password = pgPassword();
        if (created) created->append(s.dbName);
    }
    return s;
}

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QFileDevice::Permissions modeOf(const QString& path) {
    return QFile::permissions(path) & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                       QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                       QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}
inline constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Whether the group's database is there: the file, or the server database.
inline bool databaseExists(const QString& dataFolder, const CompanyGroup& g) {
    if (g.dbType.compare(QLatin1String("PGSQL"), Qt::CaseInsensitive) == 0) return pgDatabaseExists(g.dbName);
    return QFileInfo::exists(QDir(dataFolder).filePath(g.dbName));
}

// Opens a group the way the accounting program does (from the data-group file).
inline bool openGroup(Connection& conn, const QString& dataFolder, const QString& groupId) {
    gs_apppath = dataFolder;
    return conn.Open(uf_getconstring(cCompanyDatabase(dataFolder).ConfigPath(), groupId));
}

// The stored password hash of a user of the company database.
inline QString userHash(Connection& conn, const QString& userId) {
    return conn.Scalar(QStringLiteral("SELECT password FROM tb_sys_user WHERE userid = ?"), {userId}).toString();
}

}  // namespace mgrtest
