#pragma once
// How the program reads rows. Six roads, each for its own kind of source, and every one ends
// its rows by a failure rather than at their end (the session lost while they came, a lock
// refused on a row, a damaged file) by throwing, so that part of the rows is never taken for
// all of them:
// - nextRow (below): a query's rows, a QSqlQuery run on a Connection (or on an engine handle
//   of the program's own). The road for any read past db/ (scripts/check-layers.py holds
//   every query's next() to it).
// - nextRowOrCut (below): the same for a reader that runs its query again when another
//   statement on the connection cut its rows off (the search window's pages, QuerySource).
// - Connection::fetch (db/Connection.h): inside db/, the rows of a statement the connection
//   ran itself, a failure met on a row thrown as that statement's (drain, lockRows).
// - BulkRead::next (db/Dialect.h): the engine's own bulk path, opened by Connection::bulkRead
//   (the backup, the company transfer's source) or boundRead (db/BoundRead.h, SQLite's bound
//   reads), never by the dialect directly.
// - Outside files' rows: an Access file's Table::next (db/AccessFile.h) and the copy engine's
//   CopySource::next (upkeep/copying/CopyEngine.h), which throw SvError naming the file's
//   table or row.
// - readStoredRows (db/StoredRows.h): a bound SELECT's rows handed one by one to a callback
//   as the suite's types (text, date, exact, whole), read by boundRead's BulkRead::next where
//   the engine reads so and by nextRow otherwise, each ending as its road ends (a
//   document's lines, the open debts).
class QSqlQuery;
class QString;

// The next row of a query (QSqlQuery::next), false after its last. Rows that end by a failure
// rather than at their end throw as the query's connection tells a failed statement
// (DbConnectionLost in Thai, DbConflict, DbLockTimeout, SvError).
bool nextRow(QSqlQuery& q);
// The same on a query read for its first row alone.
inline bool nextRow(QSqlQuery&& q) { return nextRow(q); }
// nextRow for a reader that runs its query again when another statement on the connection
// cut its rows off (PostgreSQL ends a read left open there): false with the failure's text in
// *cut where they were cut off, false with *cut empty at their end. The session lost throws
// as nextRow does.
bool nextRowOrCut(QSqlQuery& q, QString* cut);
