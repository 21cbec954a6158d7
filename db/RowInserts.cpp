#include "db/RowInserts.h"

#include "db/Connection.h"
#include "db/Dialect.h"

#include <algorithm>
#include <stdexcept>

namespace {
constexpr int kExactChunk = 16;  // a run this short goes in one statement of its own size

// The most rows of the statement shapes that fit in `most` rows: the count itself up to
// kExactChunk, else the largest power of two, or one and a half times one, not past it.
int chunkRows(int most) {
    if (most <= kExactChunk) return std::max(1, most);
    int power = kExactChunk;
    while (power * 2 <= most) power *= 2;
    return power + power / 2 <= most ? power + power / 2 : power;
}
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
    const Dialect& dialect = conn.dialect();
    const int most = std::max(1, std::min(dialect.maxInsertRows(), dialect.maxBoundParameters() / perRow));
    qsizetype done = 0;
    while (done < rows.size()) {
        const int chunk = chunkRows(int(std::min<qsizetype>(rows.size() - done, most)));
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
