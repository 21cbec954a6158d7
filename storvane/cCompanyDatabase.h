#pragma once
// Company databases and their data groups (the sections of config/configdb.ini under
// the data folder): create a company with the full schema and register it, delete one.
// No windows here: the manager's windows and the command-line tool both use it.
#include "db/Dialect.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// One section of the data-group file.
struct CompanyGroup {
    QString groupId;  // the section name, "SDB" plus a number
    QString company;
    QString dbType;  // "SQLITE" (also when empty) or "PGSQL"
    QString dbName;  // SQLite: file, relative to the data folder; PostgreSQL: database
    QString serverName;
    QString dbVer;
    QString userId;
    QString created;
};

// What a new company needs.
struct NewCompany {
    QString company;
    DbEngine engine = DbEngine::SQLite;
    // SQLite: the file relative to the data folder (empty: data/<group id>.db).
    // PostgreSQL: the database, a plain identifier (kept in lower case).
    QString dbName;
    QString serverName;  // PostgreSQL: host[:port]
    QString userId;      // PostgreSQL: a login that may create databases
    QString password;
    QString adminUserId = QStringLiteral("ADMIN");
    QString adminPassword;
};

class cCompanyDatabase {
public:
    // Failure number of a refused request (bad entry, existing file or database,
    // unknown group, a database shared with another group).
    static constexpr int kErrRefused = 5;
    // The connection reads at most this many characters of a data-group key.
    static constexpr int kKeyLength = 49;
    static constexpr int kCompanyLength = 200;
    static constexpr int kAdminIdLength = 10;

    // percent 0..100 and the step under way.
    using Progress = std::function<void(int percent, const QString& step)>;

    explicit cCompanyDatabase(const QString& dataFolder);

    const QString& DataFolder() const { return m_dataFolder; }
    // config/configdb.ini under the data folder (config/ConfigDB.ini when only that
    // spelling exists).
    QString ConfigPath() const;

    // Every section of the data-group file, in file order.
    QList<CompanyGroup> groups() const;
    // False when there is no such section.
    bool group(const QString& groupId, CompanyGroup& out) const;
    // "SDB" plus one more than the highest number in use ("SDB1" for none).
    QString nextGroupid() const;

    // Creates the database (SQLite: a new file, never over an existing one;
    // PostgreSQL: CREATE DATABASE through the server's "postgres" database), builds
    // the schema, fills the initial values with the administrator, then adds the
    // group's section. The server login's password goes into the section only where the
    // list is not the group's (a folder without the set-group-id bit). A failure removes what was made and leaves the
    // data-group file as it was. Returns the new group id. Throws SvError (kErrRefused for a refusal).
    QString createCompany(const NewCompany& company, const Progress& progress = {});
    // What the last creation could not do and went on without, in Thai (a print
    // form that another account's link keeps from its place), and what it did that the account
    // is to know: a server password kept out of a list the group shares (in the account's own
    // password file instead, and what every other account of the group does), a list an earlier
    // release made its owner's alone given back to the group. Empty when there is none.
    const QStringList& notes() const { return m_notes; }

    // Drops the group's database (or removes its file) and then its section; nothing
    // else is touched. Refuses when another group names the same database. Throws SvError.
    void deleteCompany(const QString& groupId);

    // A database name that may be used without quoting: a letter or '_' first, then
    // letters, digits and '_', at most kKeyLength characters.
    static bool validDbname(const QString& name);

private:
    // Gives a list an earlier release made its owner's alone back to the group (db/CompanyList.h),
    // noting what it did.
    void keepListShared();
    void writeGroup(const QString& groupId, const QList<QPair<QString, QString>>& keys) const;

    QString m_dataFolder;
    QStringList m_notes;
};
