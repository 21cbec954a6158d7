#pragma once
// A new database built beside a connection's own and then put in its place whole, in one
// write transaction of that connection: SQLite's road to replace every row of a company
// without emptying its tables first. Made by Dialect::sideDatabase().
//
// The new file has the open database's structure (its own statements, run again), the
// rows of the tables it is not told to leave empty, and its engine settings; it is written
// without a journal and without waiting for the disk, as a failure simply removes it. Other
// connections on the open database keep working and see the new rows once it is in place.
#include "db/Connection.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class SideDatabase {
public:
    virtual ~SideDatabase() = default;

    // The connection on the new database (of this thread). Its tables, triggers and views
    // are in place; its indexes wait for replace().
    virtual Connection& connection() = 0;

    // The rows to come were checked against every CHECK constraint of these statements (the
    // CREATE TABLE text of a table, by its name in lower case). Where every emptied table
    // of the open database was made by exactly its statement, the new database does not
    // check those constraints again as the rows are written.
    virtual void trustChecks(const QHash<QString, QString>& createSql) = 0;

    // Builds the indexes, checks that the structure is the open database's, and copies
    // the new database into the open one in one write transaction of the open
    // connection. False when another connection kept its lock past the open connection's
    // lock time-out. Throws SvError on any other failure. Either way the open database
    // is unchanged unless it returns true.
    virtual bool replace() = 0;
};

namespace sidedb {

// The SQLite side database of the open connection, whose tables named in `emptied` (any
// case) start empty; nullptr where the road does not fit: a database in memory, a
// connection inside a transaction, or a structure the new file would not repeat exactly.
// The caller holds the database alone (no other restore or deletion runs meanwhile).
// Throws SvError when the new file cannot be made.
std::unique_ptr<SideDatabase> openSqlite(Connection& conn, const QStringList& emptied);

}  // namespace sidedb
