#pragma once
// A search view whose column is a joined table's text, read a row of that table at a time:
// the persons' search views by their title prefix.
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
QVector<KeyedPager::Group> viewGroups(Connection& conn, const QString& query, const QString& column);

}  // namespace schema
