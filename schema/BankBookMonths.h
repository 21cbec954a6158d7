#pragma once
// The kept monthly movements of the bank books (tb_chq_bookmonth): per book and month the
// money in less the money out of its statement lines (v_chq_bankstatement), undated lines
// under month 0, so that a brought-forward reads a book's earlier months instead of every
// earlier line. The database keeps them: triggers on every table the statement lines are
// read from add each change in the writing transaction, whoever writes. On PostgreSQL a
// statement's changes are set aside and added at commit, in book and month order, so that
// two workstations can never wait on each other's month rows. They are derived rows,
// outside the registry's tables: backup, restore, exports and transfers carry the movements
// only, and whatever loads the movements in bulk rebuilds them.
#include <QDate>
#include <QStringList>

class Connection;
class Dialect;

namespace schema {

inline const QString kBookMonthTable = QStringLiteral("tb_chq_bookmonth");

// A day's month as kept: year * 100 + month; 0 for no date.
int bookMonthOf(const QDate& day);

// The kept table and its triggers, made again where they are unless `fresh` (a new company's
// schema); no rows.
QStringList bookMonthStatements(const Dialect& d, bool fresh = false);

// The statement that marks the triggers just made by bookMonthStatements as this release's
// (none on SQLite, which keeps their text).
QStringList bookMonthMark(const Dialect& d);

// Whether the database holds the table and every trigger of this release.
bool bookMonthsCurrent(Connection& conn);

// Makes the table and triggers where they are missing or stale (a current database's schema
// is left as it is) and rebuilds the rows from the
// statement lines, inside the caller's transaction.
void installBookMonths(Connection& conn);

// Every kept row again from the statement lines, inside the caller's transaction.
void rebuildBookMonths(Connection& conn);

}  // namespace schema
