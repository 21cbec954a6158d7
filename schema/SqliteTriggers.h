#pragma once
// What the SQLite parts of the kept tables ask the company file of their triggers.
// Not for use outside schema/.
#include "db/Connection.h"
#include "db/NextRow.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace schema {

// The texts of the triggers whose names begin with `prefix`, in the order of their names.
inline QStringList sqliteTriggerTexts(Connection& conn, const QString& prefix) {
    QStringList texts;
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE ? ORDER BY name"),
                   {prefix + QLatin1Char('%')});
    while (nextRow(q)) texts << q.value(0).toString();
    return texts;
}

// Every trigger whose name begins with `prefix`, dropped.
inline void dropSqliteTriggers(Connection& conn, const QString& prefix) {
    QStringList names;
    QSqlQuery q = conn.Query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE ?"),
                             {prefix + QLatin1Char('%')});
    while (nextRow(q)) names << q.value(0).toString();
    q.finish();
    for (const QString& n : names) conn.Execute(QStringLiteral("DROP TRIGGER %1").arg(n));
}

}  // namespace schema
