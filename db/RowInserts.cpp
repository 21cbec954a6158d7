/*
 * Turns one-row INSERT text into statements that carry many rows. insertRows cuts the text at its
 * last VALUES into head, group and tail, and repeats the group as often as the engine's limits
 * allow. insertRowsAsOneValue first tries to send each batch in one bound parameter, and falls
 * back to insertRows when the text, the dialect or a value does not fit that form. A write given
 * to go before the rows runs once on every path, ahead of the first row. No transaction is opened
 * here, so whether earlier statements outlive a later failure is for the caller to settle.
 */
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
    // For 100 rows the power reaches 64 and 64 + 32 = 96 still fits, so 96 go; for 90 rows 96 is
    // too many and 64 go.
    int power = kExactChunk;
    while (power * 2 <= most) power *= 2;
    return power + power / 2 <= most ? power + power / 2 : power;
}
}  // namespace

void insertRows(Connection& conn, const QString& insert, const QVector<QVariantList>& rows) {
    if (rows.isEmpty()) return;
    // The last VALUES is taken, so a table or column with that word in its name does not mislead
    // the cut. The tail must not hold the word.
    const qsizetype at = insert.lastIndexOf(QLatin1String("VALUES"), -1, Qt::CaseInsensitive);
    if (at < 0) throw std::logic_error("an insert of rows names its VALUES");
    const QString head = insert.left(at + 6) + QLatin1Char(' ');
    // The row's group runs to its closing parenthesis; what follows ends every statement.
    const QString rest = insert.mid(at + 6).trimmed();
    qsizetype close = 0;
    // Nested parentheses, as in "(?, coalesce(?, 0))", and those inside quoted text do not end the
    // group. A doubled quote flips the flag twice and so changes nothing.
    for (int depth = 0, quoted = 0; close < rest.size(); ++close) {
        const QChar c = rest[close];
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (quoted) continue;
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')') && --depth == 0) break;
    }
    const QString group = rest.left(close + 1);
    const QString tail = rest.mid(close + 1);
    // The first row's width stands for all rows; an empty one counts as 1 so that the division
    // below has a divisor.
    const int perRow = int(std::max<qsizetype>(1, rows.first().size()));
    const Dialect& dialect = conn.dialect();
    const int most = std::max(1, std::min(dialect.maxInsertRows(), dialect.maxBoundParameters() / perRow));
    qsizetype done = 0;
    while (done < rows.size()) {
        // With room for 142 rows a statement, 300 rows go as 128, 128, 32 and 12.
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

void insertRowsAsOneValue(Connection& conn, const QString& insert, const QVector<QVariantList>& rows) {
    insertRowsAsOneValue(conn, WriteBefore{}, insert, rows);
}

void insertRowsAsOneValue(Connection& conn, const WriteBefore& before, const QString& insert,
                          const QVector<QVariantList>& rows) {
    constexpr qsizetype kRowsAValue = 1024;
    const auto beforeAlone = [&] {
        if (!before.sql.isEmpty()) conn.ExecuteReused(before.sql, before.params);
    };
    if (rows.isEmpty()) return beforeAlone();
    const Dialect& dialect = conn.dialect();
    // "INSERT INTO t (a, b) VALUES (?, ?) tail": the table, its columns and the row's group.
    const qsizetype at = insert.lastIndexOf(QLatin1String("VALUES"), -1, Qt::CaseInsensitive);
    const qsizetype open = insert.indexOf(QLatin1Char('('));
    // Without a column list the first '(' lies after VALUES and no ')' is found before it, so the
    // plain insert is used.
    const qsizetype close = at < 0 ? -1 : insert.lastIndexOf(QLatin1Char(')'), at);
    if (open < 0 || close < open) {
        beforeAlone();
        return insertRows(conn, insert, rows);
    }
    const QString into = insert.left(open).trimmed();
    const QString table = into.mid(into.lastIndexOf(QLatin1Char(' ')) + 1);
    QStringList columns = insert.mid(open + 1, close - open - 1).split(QLatin1Char(','));
    for (QString& c : columns) c = c.trimmed();
    const QString marks = u'(' + QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')';
    QString rest = insert.mid(at + 6).trimmed();
    const qsizetype groupEnd = rest.indexOf(QLatin1Char(')'));
    QString group = rest.left(groupEnd + 1);
    // Only a bare mark for each column passes: "(?, ?)" becomes "(?,?)" and fits two columns,
    // while "(?, 0)" goes to insertRows.
    group.remove(QLatin1Char(' '));
    const QString select = dialect.rowsOfParam(table, columns);
    if (groupEnd < 0 || group != marks || select.isEmpty()) {
        beforeAlone();
        return insertRows(conn, insert, rows);
    }
    // Every value is made before anything is sent, so an invalid one can still turn to insertRows
    // without a row written twice. 2,500 rows make values of 1,024, 1,024 and 452.
    QVector<QVariant> values;
    for (qsizetype done = 0; done < rows.size(); done += kRowsAValue) {
        values << dialect.rowsParam(columns, rows, done, std::min(kRowsAValue, rows.size() - done));
        if (!values.last().isValid()) {
            beforeAlone();
            return insertRows(conn, insert, rows);
        }
    }
    const QString sql = insert.left(close + 1) + u' ' + select + rest.mid(groupEnd + 1);
    // Joined only when one value holds all the rows. The earlier write's parameters come first, as
    // its text does.
    if (!before.sql.isEmpty() && values.size() == 1 && dialect.writesInParts()) {
        conn.ExecuteReused(QStringLiteral("WITH written_before AS (") + before.sql + QStringLiteral(") ") + sql,
                           QVariantList(before.params) << values.first());
        return;
    }
    beforeAlone();
    for (const QVariant& v : values) conn.ExecuteInsertKept(sql, {v});
}
