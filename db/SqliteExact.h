#pragma once
// Exact decimal values on SQLite. A value is kept as an integer when it is whole, as a
// real when the nearest double reads back as the same decimal, and otherwise as its
// decimal text in a blob, which numeric column affinity leaves alone. SUM() on the
// connection is replaced by an exact aggregate over all three forms, and netsum(debit,
// credit) sums debit less credit as exactly; both give their result in those same forms,
// so that what they give is stored unchanged by any exact column. An exact function
// gives a value no double holds as a blob, never as text, which such a column would
// turn into a double. exact_add() and exact_neg() add and negate amounts within a row,
// exact_mul() multiplies two (a quantity by a cost).
#include "core/Decimal.h"

#include <QString>
#include <QVariant>

#include <cstdint>

class QSqlDatabase;
struct sqlite3;

namespace sqliteexact {

// How param() gives a fixed-point number of `scale` places (at most 12) whose raw count is
// `raw`: a whole number, a double, or else its decimal text with all its places (bound as a
// blob, which numeric column affinity leaves alone).
struct ExactParam {
    enum Kind { Whole, Real, Text };
    Kind kind = Whole;
    std::int64_t whole = 0;
    double real = 0;
    char text[32] = {};
    int textSize = 0;
};
ExactParam paramOf(std::int64_t raw, int scale);
// The value to bind for a fixed-point number of `scale` places whose raw count is `raw`.
QVariant param(std::int64_t raw, int scale);
// The same for a sum's wider count, in the form the exact SUM() gives it (a whole number, a
// double that reads back as it, else its decimal text without trailing zeros as a blob).
QVariant sumParam(decimal_detail::Int128 raw, int scale);
// The engine's handle of an open SQLite connection; nullptr for any other.
sqlite3* handleOf(QSqlDatabase& db);
// The engine's code of the connection's last failure, as the Qt driver reports it; empty
// for a connection that is not an open SQLite one.
QString lastErrorCode(QSqlDatabase& db);
// Registers the exact SUM(), netsum(), exact_add(a, b, ...) and exact_neg(a) on the
// connection; false when it is not an open SQLite one.
bool registerFunctions(QSqlDatabase& db);

}  // namespace sqliteexact
