#include "bench/BareRows.h"

#include "bench/Bench.h"

#include <QSqlError>

#include <algorithm>

namespace bench {

namespace {
// Within the parameters every SQLite build of this platform allows in one statement.
constexpr int kParameters = 32000;
// The fastest of the chunk sizes measured on both engines: thousands of rows a statement
// cost more in Qt's binding than they save.
constexpr int kRows = 64;
}  // namespace

BareRows::BareRows(Connection& conn, const QString& insert) : m_conn(conn) {
    const qsizetype at = insert.lastIndexOf(QLatin1String("VALUES"), -1, Qt::CaseInsensitive);
    require(at > 0, QStringLiteral("a bare insert names its VALUES"));
    m_head = insert.left(at + 6) + QLatin1Char(' ');
    m_group = insert.mid(at + 6).trimmed();
    m_columns = int(m_group.count(QLatin1Char('?')));
}

QSqlQuery& BareRows::statementFor(int rows) {
    auto found = m_prepared.find(rows);
    if (found != m_prepared.end()) return *found;
    QStringList groups;
    for (int i = 0; i < rows; ++i) groups << m_group;
    return *m_prepared.insert(rows, m_conn.Prepare(m_head + groups.join(QStringLiteral(", "))));
}

void BareRows::write(const QVector<QVariantList>& rows) {
    const int most = std::clamp(kParameters / std::max(1, m_columns), 1, kRows);
    for (qsizetype done = 0; done < rows.size();) {
        const int n = int(std::min<qsizetype>(most, rows.size() - done));
        QVariantList params;
        params.reserve(n * m_columns);
        for (int i = 0; i < n; ++i) params += rows[done + i];
        m_conn.ExecutePrepared(statementFor(n), params);
        done += n;
    }
}

}  // namespace bench
