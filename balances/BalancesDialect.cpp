#include "balances/BalancesDialect.h"

#include "balances/PeriodBalances.h"
#include "db/Connection.h"
#include "db/EngineParts.h"

#include <QStringList>

const BalancesDialect& sqliteBalances();
const BalancesDialect& pgBalances();

const BalancesDialect& balancesDialect(const Dialect& dialect) {
    return partOfEngine(dialect, sqliteBalances(), pgBalances());
}

BalanceRowWriter::BalanceRowWriter(Connection& conn, const BalancesDialect& part, int from, int to, const QString& sums)
    : m_conn(conn), m_part(part), m_from(from), m_to(to), m_sums(sums), m_place(part.placeColumn()) {
    m_sameRow =
        QStringLiteral("%1 = g.accno AND %2 = g.depid AND %3 = g.projectid")
            .arg(key(QStringLiteral("a.accno")), key(QStringLiteral("a.depid")), key(QStringLiteral("a.projectid")));
    // A control account's row without department and project is left to the roll-up,
    // which writes it once, with its children's sums.
    m_rolledUp = QStringLiteral(
        "%1 = '-' AND %2 = '-' AND %3 IN (SELECT parent FROM tb_gl_accchart WHERE parent <> '' "
        "AND level_acc >= 1 AND level_acc <= 5)");
    m_changedRow =
        QStringLiteral("(") +
        anyPeriod(from, to, QStringLiteral("a.period%1 IS NULL OR a.period%1 <> COALESCE(g.p%1, 0)")) +
        QStringLiteral(") AND NOT (") +
        m_rolledUp.arg(key(QStringLiteral("a.depid")), key(QStringLiteral("a.projectid")), QStringLiteral("a.accno")) +
        QStringLiteral(")");
    m_newValues = periodList(from, to, QStringLiteral("COALESCE(g.p%1, 0)"));
}

void BalanceRowWriter::run() {
    createChangedTable();
    write();
    m_conn.Execute(QStringLiteral("DROP TABLE %1").arg(kBalanceChanged));
    m_conn.Execute(QStringLiteral("DROP TABLE %1").arg(m_sums));
}

QString BalanceRowWriter::changedColumns() const { return periodList(m_from, m_to, QStringLiteral("p%1")); }

QString BalanceRowWriter::newRowsSql(const QString& chartCode, const QString& source, const QString& filter) const {
    QStringList values;
    for (int n = 1; n <= 12; ++n)
        values << (n >= m_from && n <= m_to ? QStringLiteral("COALESCE(g.p%1, 0)").arg(n) : QStringLiteral("0"));
    return QStringLiteral(
               "INSERT INTO tb_gl_accum (accno, depid, projectid, %1) SELECT CASE WHEN g.depid = '-' AND "
               "g.projectid = '-' THEN %2 ELSE %3 END, g.depid, g.projectid, %4 FROM %5 g %6 AND NOT (%7)")
        .arg(periodList(1, 12, QStringLiteral("period%1")), chartCode, code(QStringLiteral("g.accno")),
             values.join(QStringLiteral(", ")), source, filter,
             m_rolledUp.arg(QStringLiteral("g.depid"), QStringLiteral("g.projectid"), code(QStringLiteral("g.accno"))));
}

void BalanceRowWriter::updateNoted() {
    m_conn.Execute(QStringLiteral("UPDATE tb_gl_accum SET %1 FROM %2 d WHERE d.place IS NOT NULL AND "
                                  "tb_gl_accum.%3 = d.place")
                       .arg(periodList(m_from, m_to, QStringLiteral("period%1 = d.p%1")), kBalanceChanged, m_place));
}
