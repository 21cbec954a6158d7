#pragma once
// The one road by which the program reads a query's rows.
class QSqlQuery;
class QString;

// The next row of a query (QSqlQuery::next), false after its last: every read of rows goes by
// it. Rows that end by a failure rather than at their end (the session lost while they came,
// a lock refused on a row) throw as the query's connection tells a failed statement
// (DbConnectionLost in Thai, DbConflict, DbLockTimeout, SvError): part of the rows is never
// taken for all of them.
bool nextRow(QSqlQuery& q);
// The same on a query read for its first row alone.
inline bool nextRow(QSqlQuery&& q) { return nextRow(q); }
// nextRow for a reader that runs its query again when another statement on the connection
// cut its rows off (PostgreSQL ends a read left open there): false with the failure's text in
// *cut where they were cut off, false with *cut empty at their end. The session lost throws
// as nextRow does.
bool nextRowOrCut(QSqlQuery& q, QString* cut);
