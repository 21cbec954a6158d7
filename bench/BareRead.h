#pragma once
// A show's reads by the engine's best bare road: a SELECT prepared once, its values bound,
// every value of every row taken as the suite's type (a text a QString, an amount a Decimal,
// a date a QDate, a whole number a qint64), as a show takes what it returns. On SQLite the
// statement lives on the engine's own handle (its C API: prepared once, bound, stepped and
// reset, each value made from its storage, no row of variants between); on PostgreSQL it is a
// statement prepared once through the driver (README, "A fair bare side", says why).
#include "db/Connection.h"

#include <QString>
#include <QVariantList>
#include <QVector>

#include <memory>

namespace bench {

class BareRead {
public:
    enum class Kind { Text, Exact, Date, Whole };
    // `select` binds '?' marks; `kinds` are its columns' kinds, in order.
    BareRead(Connection& conn, const QString& select, QVector<Kind> kinds);
    // One prepared later (prepare()).
    BareRead();
    void prepare(Connection& conn, const QString& select, QVector<Kind> kinds);
    // The kinds of `table`'s columns as the schema declares them; a column may be named with
    // its table's alias ("t.amount").
    static QVector<Kind> kindsOf(const QString& table, const QStringList& columns);
    ~BareRead();
    BareRead(BareRead&&) noexcept;
    BareRead& operator=(BareRead&&) noexcept;
    BareRead(const BareRead&) = delete;
    BareRead& operator=(const BareRead&) = delete;

    // The rows read with `values` bound, every value of each taken.
    int read(const QVariantList& values);
    // What the values taken so far came to (texts' lengths, amounts and dates seen), so that
    // no read is left unused.
    qint64 taken() const { return m_taken; }

private:
    class Engine;
    class Sqlite;
    class Driver;
    std::unique_ptr<Engine> m_engine;

    qint64 m_taken = 0;
};

}  // namespace bench
