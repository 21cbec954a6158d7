#pragma once
// A search view whose column is a joined table's text, read a row of that table at a time (the
// persons' search views by their title prefix), or a table read a value of its key's first column
// at a time; and whether an index orders a query's rows by a column.
#include "db/KeyedPager.h"

#include <QString>
#include <QVector>

class Connection;

namespace schema {

// The persons' search view of the table (customers or suppliers).
QString personSearchSelect(const QString& table);

// The groups of a query that reads such a view, sorted by that column: the query with the
// view's rows of one prefix in the view's place (its text written in once, as read now), one group
// a prefix, then the persons whose prefix is none or not listed, of no text as the view gives
// them: a group each, so that each is one range of the index. Empty when the query reads no
// such view once, or the column is another.
// Also the groups of a query that reads one table whole (perhaps filtered) sorted by the first
// column of its key, a value at a time while the table holds a few: each one range of the key.
QVector<KeyedPager::Group> viewGroups(Connection& conn, const QString& query, const QString& column);

// The fields that tell the rows of a query apart in its order: the table's key where the query reads
// one table whole (perhaps filtered) and selects its every key column, the key fields among them;
// else the key fields.
QStringList orderKeys(const QString& query, const QStringList& keyFields);

// Whether an index gives the rows of a query sorted by the column in that order: false only for a
// query that reads one table whole (perhaps filtered) whose column no search index orders.
bool orderIndexed(const QString& query, const QString& column);

}  // namespace schema
