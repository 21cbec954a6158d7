#pragma once
// Functions SQLite lacks that the batch runs use on it:
// - keyed_value(table, key_column, value_column, key, missing): the value column of the
//   row whose key column equals `key` case-blind (as the code columns compare), `missing`
//   when there is none, NULL for a NULL key. The table is read into memory once per run of
//   the statement, so a pass over many rows looks each one up by hashing instead of
//   seeking an index. For small tables (a chart of accounts, a list of codes) that the
//   statement does not change.
// - bit_or(x): the aggregate bitwise OR of the whole numbers of a group, NULL for none, as
//   PostgreSQL has it.
// - the collation THAI: the program's order of texts (core/TextOrder.h).
class QSqlDatabase;

namespace sqlitefunctions {

// Registers them on the connection; false when it is not an open SQLite one.
bool registerFunctions(QSqlDatabase& db);

}  // namespace sqlitefunctions
