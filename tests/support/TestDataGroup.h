#pragma once
// The data-group file of a test in its scratch folder, with groups that name the test's own
// database, as the log-in reads them.
#include "core/Maincode.h"
#include "core/clsIniFiles.h"
#include "db/Connection.h"

#include <QDir>

// gs_apppath is the folder, gs_configpath its config/configdb.ini.
inline void useTestConfig(const QString& folder) {
    QDir().mkpath(folder + QStringLiteral("/config"));
    gs_apppath = folder;
    gs_configpath = folder + QStringLiteral("/config/configdb.ini");
}

// A data group on the test database. A group names a whole PostgreSQL database, so the
// test's schema is reached through the client's default options (PGOPTIONS; unset it after).
inline void writeTestGroup(clsIniFiles& ini, const QString& group, const QString& company, const ConnectionText& t) {
    ini.WriteString(group, QStringLiteral("COMPANY"), company);
    if (t.engine == DbEngine::PostgreSQL) {
        ini.WriteString(group, QStringLiteral("DBTYPE"), QStringLiteral("PGSQL"));
        ini.WriteString(group, QStringLiteral("SERVERNAME"), t.dataSource);
        ini.WriteString(group, QStringLiteral("DBNAME"), t.catalog);
        ini.WriteString(group, QStringLiteral("USERID"), t.userId);
        ini.WriteString(group, QStringLiteral("PASSWORD"), t.password);
        qputenv("PGOPTIONS", QStringLiteral("-c search_path=%1,public").arg(t.schema).toUtf8());
    } else {
        // Relative to the data folder, where the test database lies.
        ini.WriteString(group, QStringLiteral("DBNAME"), QStringLiteral("test.db"));
    }
}
