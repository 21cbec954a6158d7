#include "postings/PostingSql.h"

#include "db/RowInserts.h"

namespace postings::detail {

void insertRows(Connection& conn, const QString& insert, const QVector<QVariantList>& rows) {
    insertRowsAsOneValue(conn, insert, rows);
}

SourceRows::SourceRows(const QString& table, const QString& numberColumn, Module module)
    : m_table(table),
      m_where(QStringLiteral(" WHERE apprecord %1 AND doctype IN (?, '') AND %2 = ? AND bookid IN (?, '')")
                  .arg(module == Module::MayBeBlank ? QStringLiteral("IN (?, '')") : QStringLiteral("= ?"),
                       numberColumn)) {}

QString SourceRows::selectText(const QString& columns) const {
    return QStringLiteral("SELECT %1 FROM %2").arg(columns, m_table) + m_where + QStringLiteral(" ORDER BY rowitem");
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
    conn.ExecuteReused(QStringLiteral("DELETE FROM ") + m_table + m_where + andWhere, keyOf(source) + more);
}

}  // namespace postings::detail
