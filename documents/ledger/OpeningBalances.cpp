#include "documents/ledger/OpeningBalances.h"

#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

namespace {

QVector<OpeningBalance> readBalances(QSqlQuery& q) {
    QVector<OpeningBalance> lines;
    while (nextRow(q))
        lines.append({textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(2)), textFromDb(q.value(3)),
                      decimalFromDb(q.value(4)), decimalFromDb(q.value(5))});
    return lines;
}

QVector<OpeningBalance> readBalances(Connection& conn, const QString& sql) {
    QSqlQuery q = conn.Query(sql);
    return readBalances(q);
}

// The stored balances in their order: the key after the row number, so that parts read
// apart follow one another.
const QString kOrder = QStringLiteral(" ORDER BY b.rowitem, b.accno, b.depid, b.projectid");
const QString kColumns = QStringLiteral(
    "SELECT b.accno, COALESCE(a.accname, '') AS accname, b.depid, b.projectid, b.amountdr, b.amountcr FROM ");
const QString kNamed = QStringLiteral(" b LEFT OUTER JOIN tb_gl_accchart a ON a.accno = b.accno");

// The part is cut before the names are looked up, so that only its rows are.
QString partSql() {
    return kColumns + QStringLiteral("(SELECT * FROM tb_gl_beginterm b") + kOrder +
           QStringLiteral(" LIMIT ? OFFSET ?)") + kNamed + kOrder;
}

QString totalsSql() {
    return QStringLiteral(
        "SELECT COUNT(*), COALESCE(SUM(amountdr), 0), COALESCE(SUM(amountcr), 0) FROM tb_gl_beginterm");
}

}  // namespace

namespace openingBalances {

QVector<OpeningBalance> load(Connection& conn) {
    return readBalances(conn, kColumns + QStringLiteral("tb_gl_beginterm") + kNamed + kOrder);
}

QVector<OpeningBalance> load(Connection& conn, int from, int count) {
    ReusedQuery q = conn.QueryReused(partSql(), {count, from});
    return readBalances(*q);
}

OpeningTotals totals(Connection& conn) {
    ReusedQuery q = conn.QueryReused(totalsSql(), {});
    if (!nextRow(*q)) return {};
    return {int(toInteger(q->value(0))), decimalFromDb(q->value(1)), decimalFromDb(q->value(2))};
}

QVector<OpeningBalance> detailAccounts(Connection& conn) {
    return readBalances(conn, QStringLiteral("SELECT accno, accname, '-' AS depid, '-' AS projectid, 0 AS amountdr, "
                                             "0 AS amountcr FROM tb_gl_accchart WHERE flag = 0 ORDER BY accno"));
}

void save(Connection& conn, const QVector<OpeningBalance>& balances) {
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_beginterm"));
    int item = 0;
    for (const OpeningBalance& l : balances)
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_beginterm (accno, depid, projectid, amountdr, amountcr, "
                                    "rowitem) VALUES (?, '-', '-', ?, ?, ?)"),
                     {l.accno, QVariant::fromValue(l.debit), QVariant::fromValue(l.credit), ++item});
}

}  // namespace openingBalances
