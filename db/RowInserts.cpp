#include "db/RowInserts.h"

#include "db/Connection.h"

#include <algorithm>
#include <stdexcept>

namespace {
constexpr int kMaxChunk = 64;
constexpr int kExactChunk = 16;  // a run this short goes in one statement of its own size
constexpr int kMaxParams = 999;  // the lowest limit of parameters a SQLite build has had
}  // namespace

void insertRows(Connection& conn, const QString& insert, const QVector<QVariantList>& rows) {
    if (rows.isEmpty()) return;
    const qsizetype at = insert.lastIndexOf(QLatin1String("VALUES"), -1, Qt::CaseInsensitive);
    if (at < 0) throw std::logic_error("an insert of rows names its VALUES");
    const QString head = insert.left(at + 6) + QLatin1Char(' ');
    // The row's group runs to its closing parenthesis; what follows ends every statement.
    const QString rest = insert.mid(at + 6).trimmed();
    qsizetype close = 0;
    for (int depth = 0, quoted = 0; close < rest.size(); ++close) {
        const QChar c = rest[close];
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (quoted) continue;
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')') && --depth == 0) break;
    }
    const QString group = rest.left(close + 1);
    const QString tail = rest.mid(close + 1);
    const int perRow = int(std::max<qsizetype>(1, rows.first().size()));
    int chunk = kMaxChunk;
    while (chunk > 1 && chunk * perRow > kMaxParams) chunk /= 2;
    qsizetype done = 0;
    while (done < rows.size()) {
        const int left = int(std::min<qsizetype>(rows.size() - done, kMaxChunk));
        if (left < chunk) chunk = left <= kExactChunk ? left : chunk / 2;
        while (chunk > left) chunk /= 2;
        QString sql = head;
        sql.reserve(head.size() + chunk * (group.size() + 2));
        QVariantList params;
        params.reserve(chunk * perRow);
        for (int i = 0; i < chunk; ++i) {
            if (i) sql += QStringLiteral(", ");
            sql += group;
            params += rows[done + i];
        }
        sql += tail;
        conn.ExecuteInsertKept(sql, params);
        done += chunk;
    }
}
