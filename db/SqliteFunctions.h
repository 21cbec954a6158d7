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
// And, for as long as a ValueFunction object lives, value_rule(n, value): a function of
// ours on a value of a statement's row (a copy's named rule).
#include <QByteArray>
#include <QVariant>

#include <functional>

class QSqlDatabase;
struct sqlite3;

namespace sqlitefunctions {

// Registers them on the connection; false when it is not an open SQLite one.
bool registerFunctions(QSqlDatabase& db);

// value_rule(n, value) on the connection while the object lives: `apply` gets n and the
// value as stored (null for NULL; a blob's bytes, else its text as the engine gives it)
// and gives the value to store, as Dialect::toParam gives a parameter (NULL, a text, a
// whole number, a real or bytes). An SvError it throws fails the statement with its text.
class ValueFunction {
public:
    using Apply = std::function<QVariant(int n, const QByteArray* value)>;
    // Throws SvError when the connection is not an open SQLite one.
    ValueFunction(QSqlDatabase& db, Apply apply);
    ~ValueFunction();
    ValueFunction(const ValueFunction&) = delete;
    ValueFunction& operator=(const ValueFunction&) = delete;

private:
    sqlite3* m_db = nullptr;
    Apply m_apply;
};

}  // namespace sqlitefunctions
