#include "documents/ledger/OpeningBalances.h"

#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

namespace {

QVector<OpeningBalance> readBalances(Connection& conn, const QString& sql) {
    QVector<OpeningBalance> lines;
    QSqlQuery q = conn.Query(sql);
    while (q.next())
        lines.append({textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(2)), textFromDb(q.value(3)),
                      decimalFromDb(q.value(4)), decimalFromDb(q.value(5))});
    return lines;
}

}  // namespace

namespace openingBalances {

QVector<OpeningBalance> load(Connection& conn) {
    return readBalances(
        conn, QStringLiteral("SELECT b.accno, COALESCE(a.accname, '') AS accname, b.depid, b.projectid, b.amountdr, "
                             "b.amountcr FROM tb_gl_beginterm b LEFT OUTER JOIN tb_gl_accchart a ON a.accno = b.accno "
                             "ORDER BY b.rowitem, b.accno"));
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
