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
// The same where the engine reads rows from one bound parameter (Dialect::rowsOfParam,
// PostgreSQL) and every value of the row's group is bound: statements of up to 1,024 rows
// each, their rows in that one parameter, so that the server takes in one literal a
// statement rather than one a value. Elsewhere as insertRows() sends them.
void insertRowsAsOneValue(Connection& conn, const QString& insert, const QVector<QVariantList>& rows);

// A write that must go before the rows (a document's header before its lines).
struct WriteBefore {
    QString sql;
    QVariantList params;
};
// insertRowsAsOneValue() after `before`: where the engine takes several writes in one
// statement (Dialect::writesInParts) and the rows go in one, `before` is a part of its WITH,
// one round trip; else it runs on its own first.
void insertRowsAsOneValue(Connection& conn, const WriteBefore& before, const QString& insert,
                          const QVector<QVariantList>& rows);
