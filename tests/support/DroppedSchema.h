#pragma once
// A PostgreSQL schema a test makes beside the company's, dropped with all in it when the
// test ends, however it ends.
#include "db/Connection.h"

struct DroppedSchema {
    Connection& conn;
    QString schema;
    ~DroppedSchema() {
        try {
            conn.Execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        } catch (...) {}
    }
};
