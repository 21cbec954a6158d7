#pragma once
// Upgrade step: the posting tables whose rows several documents write get the columns
// that name a row's source (module and document kind), and the tables whose keys would
// let two sources' rows collide get those columns in their keys. Runs inside the
// caller's transaction; every step looks before it changes, so a second run changes
// nothing. Throws on failure.
#include "schema/SchemaRegistry.h"

class Connection;

void addPostingSourceKeys(Connection& conn, const schema::Registry& reg = schema::Registry::instance());

// The source columns the step adds, as "table.column" in lower case. The step adds them
// and the keys that hold them in one transaction, so the columns tell whether it ran.
QStringList postingSourceColumns();
