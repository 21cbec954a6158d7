#pragma once
// The engine's best bare way to write the rows a document keeps in one table, which is the
// road the program's own writers take (db/RowInserts.h): on SQLite multi-row INSERTs kept
// on the engine's own handle with their values bound there; on PostgreSQL a document's lines
// and its postings' rows as one JSON parameter a statement (up to 1,024 rows), other rows
// in multi-row VALUES of up to 512 rows.
#include "db/Connection.h"
#include "rules/DocumentRules.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <optional>
#include <utility>

namespace bench {

class BareRows {
public:
    // How the program sends the rows of the table.
    enum class Road {
        OneValue,  // lines and postings (insertRowsAsOneValue)
        Rows,      // other rows (insertRows)
    };
    // `insert` is "INSERT INTO t (a, b) VALUES (?, ?)"; a constant in the group is bound
    // with each row on PostgreSQL, as the program binds every value of its rows.
    BareRows(Connection& conn, const QString& insert, Road road = Road::OneValue);
    void write(const QVector<QVariantList>& rows);

private:
    Connection& m_conn;
    Road m_road;
    QString m_insert;
    // On PostgreSQL: the text with every value a mark, and the constants by their place.
    QString m_bound;
    QVector<std::pair<int, QVariant>> m_constants;
};

// A staged voucher written as the program writes a short one: on PostgreSQL its header and
// lines in one statement (the header's INSERT a part of the lines' WITH), elsewhere the
// header and then its lines as BareRows writes them.
class BareStagedVoucher {
public:
    BareStagedVoucher(Connection& conn, const QString& header, const QString& line);
    void write(const QVariantList& header, const QVector<QVariantList>& lines);

private:
    QSqlQuery& statementFor(int lines);

    Connection& m_conn;
    QString m_header, m_line;
    QSqlQuery m_headerAlone;
    BareRows m_lines;
    QHash<int, QSqlQuery> m_together;  // PostgreSQL, by the number of lines
};

// A document's rows deleted as the program deletes them: on PostgreSQL its postings and
// header in one statement (each DELETE but the last a part of its WITH), elsewhere one
// statement a table; each text prepared once. Every DELETE takes the same values.
class BareDeletes {
public:
    BareDeletes(Connection& conn, const QStringList& deletes);
    // The rows affected by the last DELETE (the header's).
    int run(const QVariantList& values);

private:
    Connection& m_conn;
    QVector<QSqlQuery> m_statements;
    int m_parts = 1;  // the parts of the one statement on PostgreSQL
};

// One look-up a checked save or delete cannot do without, sent bare: a statement prepared
// once whose first row is read back (the rules' counts asked together, or the stored row
// read locked with its posted copies).
class BareLookUp {
public:
    BareLookUp(Connection& conn, const QString& sql, const QVariantList& values);
    // The rules' parts in one statement, "SELECT (part), (part), ...", as the program asks them.
    BareLookUp(Connection& conn, const QVector<rules::LookUps::Part>& parts);
    // The first row's values; a look-up that finds no row fails the run.
    QVector<QVariant> run();
    // The same, each value told as a count above 0.
    QVector<bool> found();
    // Runs it for its locks alone: the rows it read.
    int lock();

private:
    Connection& m_conn;
    QSqlQuery m_query;
    QVariantList m_values;
};

// The names a save claims, in the one statement the engine takes them in (prepared once; none
// on an engine whose writers take turns), run inside the bare side's transaction as the
// save runs its claim step.
class BareClaim {
public:
    BareClaim(Connection& conn, QStringList names);
    void run();

private:
    Connection& m_conn;
    std::optional<QSqlQuery> m_query;
    QVariantList m_names;
};

}  // namespace bench
