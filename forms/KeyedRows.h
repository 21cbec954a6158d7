#pragma once
// The rows of a record form's table read one at a time in key order: the first, the last,
// the one after or before a key, the one with a key, or the first that matches some
// columns. Each read is one query with its values bound and LIMIT 1, so moving through a
// table costs the same whatever its size, and each is kept prepared on the connection, as
// the writes of the rows it gives are (Recordset::OpenKept): a press of a button runs a
// statement planned once. The column list comes from the form's bindings; every column is
// checked against the schema registry.
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <utility>

class Connection;
class QSqlQuery;
class Recordset;

class KeyedRows {
public:
    enum class Step { First, Last, After, Before };

    // Throws SvError 5 when the registry does not know the table, a key column or a column,
    // or when the table has no key and `keyless` is false. A keyless table is read as its
    // one row (First and Last alike), which its recordset writes (Recordset::SetSingleRowTable).
    KeyedRows(QString table, QStringList keyColumns, const QStringList& columns, bool keyless = false);

    // A fixed condition every read keeps to ("COALESCE(postgl, 0) = 0": the rows a form
    // may show); program text, never a value from outside. Empty: every row.
    void setFilter(const QString& condition) { m_filter = condition; }
    const QString& filter() const { return m_filter; }

    const QString& table() const { return m_table; }
    const QStringList& keyColumns() const { return m_keys; }
    const QStringList& columns() const { return m_columns; }  // the key columns first

    // The row reached by the step (from `key` for After and Before), as a one-row recordset
    // that writes to the table by its key; nullptr when there is none.
    std::unique_ptr<Recordset> read(Connection& conn, Step step, const QVariantList& key = {}) const;
    // The row before the key, or the one after it when none is before, by one query;
    // nullptr when there is neither.
    std::unique_ptr<Recordset> readNear(Connection& conn, const QVariantList& key) const;
    // readNear's one query and its values, to be sent inside another statement; empty when
    // the key does not match the key columns.
    std::pair<QString, QVariantList> nearRead(const QVariantList& key) const;
    // The row of such a query answered inside another (its columns from `firstColumn` on), as
    // readNear gives it.
    std::unique_ptr<Recordset> held(const QSqlQuery& row, int firstColumn, Connection& conn, const QString& sql,
                                    const QVariantList& params) const;
    // The row with the key; nullptr when there is none.
    std::unique_ptr<Recordset> readKey(Connection& conn, const QVariantList& key) const;
    // The first row in key order whose columns equal the values; nullptr when none does.
    std::unique_ptr<Recordset> readWhere(Connection& conn, const QStringList& columns,
                                         const QVariantList& values) const;
    // An empty recordset over the same columns, to add a row to.
    std::unique_ptr<Recordset> empty(Connection& conn) const;
    // True when the table holds at least one row.
    bool any(Connection& conn) const;
    // The key values of the recordset's current row.
    QVariantList keyOf(const Recordset& rs) const;

    // The SELECT list and the key order, for callers that build their own query.
    QString selectList() const;
    QString keyOrder(bool descending = false) const;

private:
    std::unique_ptr<Recordset> open(Connection& conn, const QString& tail, const QVariantList& params) const;
    QString compare(const char* op) const;
    QString where(const QString& condition) const;

    QString m_table;
    QStringList m_keys;
    QStringList m_columns;
    QString m_filter;
};
