#pragma once
// Many rows of one table in few statements: a run of rows goes in multi-row VALUES of
// bound parameters, kept prepared, so that a document of many lines costs a handful of
// round trips instead of one a line.
#include <QString>
#include <QVariantList>
#include <QVector>

class Connection;

// Runs `insert` ("INSERT INTO t (...) VALUES (?, ...)", perhaps followed by a clause such
// as "ON CONFLICT DO NOTHING" that ends each statement) once for each parameter list, in
// as few statements as the engine's limits of rows and parameters allow (Dialect::
// maxInsertRows, maxBoundParameters). A statement carries 1 to 16 rows, or a power of two
// of rows or one and a half times one, so that few texts are kept whatever the number of
// rows.
void insertRows(Connection& conn, const QString& insert, const QVector<QVariantList>& rows);
