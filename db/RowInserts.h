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
// chunks of 64, 32 ... rows a statement (never past 999 parameters) and a last run of at
// most 16 rows in one statement of its own, so that few texts are kept whatever the
// number of rows.
void insertRows(Connection& conn, const QString& insert, const QVector<QVariantList>& rows);
