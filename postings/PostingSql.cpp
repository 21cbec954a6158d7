#include "postings/PostingSql.h"

namespace postings::detail {

namespace {
QVariantList keyOf(const PostingSource& s) { return {s.module, s.kind, s.docno}; }
}  // namespace

SourceRows::SourceRows(const QString& table, const QString& numberColumn, Module module)
    : m_table(table),
      m_where(QStringLiteral(" WHERE apprecord %1 AND doctype IN (?, '') AND %2 = ?")
                  .arg(module == Module::MayBeBlank ? QStringLiteral("IN (?, '')") : QStringLiteral("= ?"),
                       numberColumn)) {}

QSqlQuery SourceRows::select(Connection& conn, const QString& columns, const PostingSource& source) const {
    requireSource(source);
    return conn.Query(
        QStringLiteral("SELECT %1 FROM %2").arg(columns, m_table) + m_where + QStringLiteral(" ORDER BY rowitem"),
        keyOf(source));
}

void SourceRows::remove(Connection& conn, const PostingSource& source, const QString& andWhere,
                        const QVariantList& more) const {
    requireSource(source);
    requireTransaction(conn);
    conn.Execute(QStringLiteral("DELETE FROM ") + m_table + m_where + andWhere, keyOf(source) + more);
}

}  // namespace postings::detail
