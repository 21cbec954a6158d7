#include "postings/PostingSql.h"

#include <algorithm>

namespace postings::detail {

namespace {
QVariantList keyOf(const PostingSource& s) { return {s.module, s.kind, s.docno, s.rowBook()}; }

constexpr int kMaxChunk = 64;
constexpr int kMaxParams = 999;  // the lowest limit of parameters a SQLite build has had
}  // namespace

void insertRows(Connection& conn, const QString& insert, const QVector<QVariantList>& rows) {
    if (rows.isEmpty()) return;
    const qsizetype at = insert.lastIndexOf(QLatin1String("VALUES"), -1, Qt::CaseInsensitive);
    if (at < 0) throw std::logic_error("an insert of rows names its VALUES");
    const QString head = insert.left(at + 6) + QLatin1Char(' ');
    const QString group = insert.mid(at + 6).trimmed();
    const int perRow = int(std::max<qsizetype>(1, rows.first().size()));
    int chunk = kMaxChunk;
    while (chunk > 1 && chunk * perRow > kMaxParams) chunk /= 2;
    qsizetype done = 0;
    while (done < rows.size()) {
        while (chunk > rows.size() - done) chunk /= 2;
        QString sql = head;
        sql.reserve(head.size() + chunk * (group.size() + 2));
        QVariantList params;
        params.reserve(chunk * perRow);
        for (int i = 0; i < chunk; ++i) {
            if (i) sql += QStringLiteral(", ");
            sql += group;
            params += rows[done + i];
        }
        conn.ExecuteReused(sql, params);
        done += chunk;
    }
}

SourceRows::SourceRows(const QString& table, const QString& numberColumn, Module module)
    : m_table(table),
      m_where(QStringLiteral(" WHERE apprecord %1 AND doctype IN (?, '') AND %2 = ? AND bookid IN (?, '')")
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
    conn.ExecuteReused(QStringLiteral("DELETE FROM ") + m_table + m_where + andWhere, keyOf(source) + more);
}

}  // namespace postings::detail
