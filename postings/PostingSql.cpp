/*
 * Builds the SQL that reads and removes the rows a table keeps for one posting source. The
 * constructor fixes the condition on those rows once, and the methods set it behind a SELECT or
 * DELETE and bind keyOf(source) to it. The methods that run a delete demand an open transaction,
 * while selection() and removal() only return text and parameters for a larger statement.
 */
#include "postings/PostingSql.h"

#include "db/RowInserts.h"

namespace postings::detail {

void insertRows(Connection& conn, const QString& insert, const QVector<QVariantList>& rows) {
    insertRowsAsOneValue(conn, insert, rows);
}

SourceRows::SourceRows(const QString& table, const QString& numberColumn, Module module)
    : m_table(table), m_numberColumn(numberColumn), m_moduleMayBeBlank(module == Module::MayBeBlank) {
    m_where = where(QString());
}

QString SourceRows::where(const QString& alias) const {
    const QString t = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    // The four placeholders follow the order of keyOf(): module, kind, number, book. Changing one
    // order without the other binds values to the wrong columns.
    return QStringLiteral(" WHERE %1apprecord %2 AND %1doctype IN (?, '') AND %1%3 = ? AND %1bookid IN (?, '')")
        .arg(t, m_moduleMayBeBlank ? QStringLiteral("IN (?, '')") : QStringLiteral("= ?"), m_numberColumn);
}

QString SourceRows::selectText(const QString& columns, const JoinedTexts& joined) const {
    if (joined.columns.isEmpty())
        return QStringLiteral("SELECT %1 FROM %2").arg(columns, m_table) + m_where +
               QStringLiteral(" ORDER BY rowitem");
    // The rows' own columns under t, the texts joined after them.
    QStringList all;
    // Splits at each comma, so "a, b" becomes "t.a" and "t.b"; an expression with a comma inside
    // would be cut apart.
    for (const QString& c : columns.split(QLatin1Char(','))) all << QStringLiteral("t.") + c.trimmed();
    all += joined.columns;
    return QStringLiteral("SELECT %1 FROM %2 t %3").arg(all.join(QStringLiteral(", ")), m_table, joined.joins) +
           where(QStringLiteral("t")) + QStringLiteral(" ORDER BY t.rowitem");
}

ReusedQuery SourceRows::select(Connection& conn, const QString& columns, const PostingSource& source) const {
    requireSource(source);
    return conn.QueryReused(selectText(columns), keyOf(source));
}

ReusedQuery SourceRows::take(Connection& conn, const QString& columns, const PostingSource& source) const {
    requireSource(source);
    requireTransaction(conn);
    return conn.QueryReused(
        QStringLiteral("DELETE FROM ") + m_table + m_where + QStringLiteral(" RETURNING ") + columns, keyOf(source));
}

SqlPart SourceRows::selection(const QString& name, const QString& columns, const PostingSource& source,
                              const QString& andWhere) const {
    requireSource(source);
    // Only the key's values are bound, so andWhere must hold no placeholder of its own.
    return {name, QStringLiteral("SELECT %1 FROM %2").arg(columns, m_table) + m_where + andWhere, keyOf(source)};
}

SqlPart SourceRows::removal(const QString& name, const PostingSource& source) const {
    requireSource(source);
    return {name, QStringLiteral("DELETE FROM ") + m_table + m_where, keyOf(source)};
}

void SourceRows::remove(Connection& conn, const PostingSource& source, const QString& andWhere,
                        const QVariantList& more) const {
    requireSource(source);
    requireTransaction(conn);
    // The values of `more` come last because andWhere does: replace() with 3 rows passes " AND
    // rowitem > ?" and 3, which removes rows 4 and up.
    conn.ExecuteReused(QStringLiteral("DELETE FROM ") + m_table + m_where + andWhere, keyOf(source) + more);
}

}  // namespace postings::detail
