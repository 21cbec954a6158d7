/*
 * Sends rows, deletes, look-ups and lock claims over a Connection as prepared statements shaped to
 * the engine. The constructors do most of the text work: on PostgreSQL an insert's constants
 * become bound values and several deletes are folded into one WITH, while other engines get those
 * texts as given. The later calls line values up with the marks, which are positional, so values
 * must follow the order of the text. A staged voucher hands its lines to a BareRows when it cannot
 * join them to the header. No class here begins or commits a transaction, and each keeps a
 * reference to its Connection, which must outlive it.
 */
#include "bench/BareRows.h"

#include "bench/Bench.h"
#include "db/DbValue.h"
#include "db/RowInserts.h"

#include <QSqlRecord>

namespace bench {

namespace {
// The values of a row's group, "(?, 'AR', 7, ?)", split at its top-level commas.
QStringList groupValues(const QString& group) {
    // A comma ends a value only outside quotes and inner parentheses, so (?, 'A, B', 7) gives ?,
    // 'A, B' and 7. The quotes stay on, since the caller tells a text by them.
    QStringList values;
    QString value;
    bool quoted = false;
    int depth = 0;
    for (const QChar c : group.mid(1, group.size() - 2)) {
        // A doubled quote inside a text flips the flag twice and so leaves it as it was.
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('(')) ++depth;
        if (!quoted && c == QLatin1Char(')')) --depth;
        if (!quoted && depth == 0 && c == QLatin1Char(',')) {
            values << value.trimmed();
            value.clear();
            continue;
        }
        value += c;
    }
    values << value.trimmed();
    return values;
}
}  // namespace

BareRows::BareRows(Connection& conn, const QString& insert, Road road) : m_conn(conn), m_road(road), m_insert(insert) {
    // The last VALUES counts, so a table or column name holding that word earlier in the text is
    // passed over.
    const qsizetype at = insert.lastIndexOf(QLatin1String("VALUES"), -1, Qt::CaseInsensitive);
    require(at > 0, QStringLiteral("a bare insert names its VALUES"));
    // m_bound stays empty on this path, which write() takes as the sign to send the insert
    // unchanged.
    if (conn.engine() != DbEngine::PostgreSQL) return;
    const QString group = insert.mid(at + 6).trimmed();
    require(group.startsWith(QLatin1Char('(')) && group.endsWith(QLatin1Char(')')),
            QStringLiteral("a bare insert ends with its row's group"));
    const QStringList values = groupValues(group);
    QStringList marks;
    for (int i = 0; i < values.size(); ++i) {
        marks << QStringLiteral("?");
        const QString& v = values[i];
        if (v == QLatin1String("?")) continue;
        // A bound value is no SQL literal, so the outer quotes go and doubled ones become single:
        // 'O''Neil' is bound as O'Neil. An unquoted 7 is bound as its text, NULL as a null value.
        const bool text = v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\''));
        if (v.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
            m_constants.append({i, QVariant()});
        else
            m_constants.append(
                {i, text ? v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")) : v});
    }
    // VALUES (?, 'AR', ?) becomes VALUES (?, ?, ?), with AR kept in m_constants at place 1.
    m_bound = insert.left(at + 6) + QStringLiteral(" (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void BareRows::write(const QVector<QVariantList>& rows) {
    const auto send = [&](const QString& sql, const QVector<QVariantList>& all) {
        if (m_road == Road::OneValue)
            insertRowsAsOneValue(m_conn, sql, all);
        else
            insertRows(m_conn, sql, all);
    };
    if (m_bound.isEmpty() || m_constants.isEmpty()) return send(m_bound.isEmpty() ? m_insert : m_bound, rows);
    QVector<QVariantList> all;
    all.reserve(rows.size());
    for (const QVariantList& row : rows) {
        QVariantList full;
        full.reserve(row.size() + m_constants.size());
        qsizetype given = 0;
        // The constants were stored in rising order of place, so one pass merges them. With AR at
        // place 1, the row (10, 20) first gives 10, then AR, and the loop after this one adds 20.
        for (const auto& [at, value] : m_constants) {
            while (full.size() < at) full << row.value(given++);
            full << value;
        }
        while (given < row.size()) full << row[given++];
        all << full;
    }
    send(m_bound, all);
}

BareStagedVoucher::BareStagedVoucher(Connection& conn, const QString& header, const QString& line)
    : m_conn(conn), m_header(header), m_line(line), m_headerAlone(conn.Prepare(header)), m_lines(conn, line) {}

// Prepared at the first voucher with this many lines and kept for the next. Two lines give WITH h
// AS (header) INSERT ... VALUES (...), (...); PostgreSQL runs the header's INSERT although nothing
// selects from h. The reference points into the hash, so use it before another count is inserted.
QSqlQuery& BareStagedVoucher::statementFor(int lines) {
    auto found = m_together.find(lines);
    if (found != m_together.end()) return *found;
    const qsizetype at = m_line.lastIndexOf(QLatin1String("VALUES"), -1, Qt::CaseInsensitive);
    const QString group = m_line.mid(at + 6).trimmed();
    QStringList groups;
    for (int i = 0; i < lines; ++i) groups << group;
    return *m_together.insert(
        lines, m_conn.Prepare(QStringLiteral("WITH h AS (") + m_header + QStringLiteral(") ") + m_line.left(at + 6) +
                              QLatin1Char(' ') + groups.join(QStringLiteral(", "))));
}

void BareStagedVoucher::write(const QVariantList& header, const QVector<QVariantList>& lines) {
    constexpr int kLinesWithHeader = 64;  // as the program's writer
    // Without lines the joined text would end in an empty VALUES, so that case takes the header
    // alone, as do 65 lines or more.
    if (m_conn.engine() == DbEngine::PostgreSQL && !lines.isEmpty() && lines.size() <= kLinesWithHeader) {
        // The header's values come first because its marks stand first in the joined text.
        QVariantList params = header;
        for (const QVariantList& l : lines) params += l;
        m_conn.ExecutePrepared(statementFor(int(lines.size())), params);
        return;
    }
    m_conn.ExecutePrepared(m_headerAlone, header);
    m_lines.write(lines);
}

BareDeletes::BareDeletes(Connection& conn, const QStringList& deletes) : m_conn(conn) {
    require(!deletes.isEmpty(), QStringLiteral("a bare delete names its tables"));
    if (conn.engine() != DbEngine::PostgreSQL) {
        for (const QString& d : deletes) m_statements << conn.Prepare(d);
        return;
    }
    QStringList with;
    // Three deletes become WITH d0 AS (first), d1 AS (second) followed by the third. The last
    // stays outside the WITH because the statement's row count is that of its main part.
    for (qsizetype i = 0; i + 1 < deletes.size(); ++i) with << QStringLiteral("d%1 AS (%2)").arg(i).arg(deletes[i]);
    m_parts = int(deletes.size());
    m_statements << conn.Prepare(with.isEmpty() ? deletes.last()
                                                : QStringLiteral("WITH ") + with.join(QStringLiteral(", ")) +
                                                      QLatin1Char(' ') + deletes.last());
}

int BareDeletes::run(const QVariantList& values) {
    int rows = 0;
    if (m_statements.size() == 1) {
        QVariantList all;
        // Each folded DELETE has marks of its own, so the values are repeated for each: three
        // parts given (5) bind 5, 5, 5. A single delete on another engine comes here too, with
        // m_parts still 1.
        for (int i = 0; i < m_parts; ++i) all += values;
        return m_conn.ExecutePrepared(m_statements.first(), all);
    }
    // Each count overwrites the one before, leaving the last DELETE's, as in the joined form.
    for (QSqlQuery& q : m_statements) rows = m_conn.ExecutePrepared(q, values);
    return rows;
}

BareLookUp::BareLookUp(Connection& conn, const QString& sql, const QVariantList& values)
    : m_conn(conn), m_query(conn.Prepare(sql)), m_values(values) {
    m_query.setForwardOnly(true);
}

namespace {
QString countsSql(const QVector<rules::LookUps::Part>& parts) {
    QStringList columns;
    for (const rules::LookUps::Part& p : parts) columns << p.sql;
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "));
}
// Joined in the same order as the columns of countsSql(), or the marks would take another part's
// values.
QVariantList countsValues(const QVector<rules::LookUps::Part>& parts) {
    QVariantList values;
    for (const rules::LookUps::Part& p : parts) values += p.params;
    return values;
}
}  // namespace

BareLookUp::BareLookUp(Connection& conn, const QVector<rules::LookUps::Part>& parts)
    : BareLookUp(conn, countsSql(parts), countsValues(parts)) {}

QVector<QVariant> BareLookUp::run() {
    m_conn.ExecutePrepared(m_query, m_values);
    require(m_query.next(), QStringLiteral("a bare look-up found no row"));
    QVector<QVariant> row;
    for (int c = 0; c < m_query.record().count(); ++c) row << m_query.value(c);
    // The other rows are stepped over unread, so the statement reaches its end and is not left
    // open halfway.
    while (m_query.next()) {}
    return row;
}

BareClaim::BareClaim(Connection& conn, QStringList names) : m_conn(conn) {
    // Sorting lists shared names in the same order for every claim. Duplicates must go before the
    // names are counted, as the text is made for that count: b, a, b becomes a, b and a text for
    // 2.
    names.sort();
    names.removeDuplicates();
    const QString sql = conn.dialect().transactionLockSql(int(names.size()));
    if (sql.isEmpty() || names.isEmpty()) return;
    m_query.emplace(conn.Prepare(sql));
    m_query->setForwardOnly(true);
    for (const QString& n : std::as_const(names)) m_names << n;
}

void BareClaim::run() {
    if (!m_query) return;
    m_conn.ExecutePrepared(*m_query, m_names);
    // The result holds nothing a caller needs; finishing it frees the statement for its next run.
    m_query->next();
    m_query->finish();
}

// Reads through to the last row and, unlike run(), accepts finding none and returns 0.
int BareLookUp::lock() {
    m_conn.ExecutePrepared(m_query, m_values);
    int rows = 0;
    while (m_query.next()) ++rows;
    return rows;
}

// Keeps the column order, so with parts the answer at place i belongs to part i.
QVector<bool> BareLookUp::found() {
    QVector<bool> out;
    for (const QVariant& v : run()) out << (toInteger(v) > 0);
    return out;
}

}  // namespace bench
