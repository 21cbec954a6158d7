#pragma once
// Upgrade step: the posting tables whose rows several documents write get the columns
// that name a row's source (module and document kind), and the tables whose keys would
// let two sources' rows collide get those columns in their keys. Runs inside the
// caller's transaction; every step looks before it changes, so a second run changes
// nothing. Throws on failure.
#include "schema/SchemaRegistry.h"

#include <functional>

class Connection;

// Whether the rows being brought to this structure lacked a part of it: a table (column
// empty) or a column of a table, case-blind. A restore of an archive of an earlier structure
// asks it of the archive, where the columns are there already but its rows did not fill them.
using LackedPart = std::function<bool(const QString& table, const QString& column)>;

// A column added here, or one the rows lacked, is filled as rows stored before it are.
void addPostingSourceKeys(Connection& conn, const schema::Registry& reg = schema::Registry::instance(),
                          const LackedPart& lacked = {});

// The source columns the step adds, as "table.column" in lower case. The step adds them
// and the keys that hold them in one transaction, so the columns tell whether it ran.
QStringList postingSourceColumns();
