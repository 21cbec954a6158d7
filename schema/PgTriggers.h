#pragma once
// What the PostgreSQL parts of the kept tables ask the server of their triggers.
// Not for use outside schema/.
#include "db/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace schema {

// Whether every trigger named is still on a table of the company's schema (a table made
// again loses its own).
inline bool pgTriggersAllThere(Connection& conn, const QStringList& names) {
    QVariantList values;
    QStringList marks;
    for (const QString& n : names) {
        values << n;
        marks << QStringLiteral("?");
    }
    return conn.Scalar(QStringLiteral("SELECT COUNT(DISTINCT t.tgname) FROM pg_trigger t JOIN pg_class c ON c.oid = "
                                      "t.tgrelid WHERE c.relnamespace = CAST(current_schema() AS regnamespace) AND "
                                      "t.tgname IN (%1)")
                           .arg(marks.join(QStringLiteral(", "))),
                       values)
               .toLongLong() == names.size();
}

}  // namespace schema
