/*
 * Reads, sums and replaces the opening balances. Both loads share one read description, so a part
 * has the same columns and order as the whole, and one mapping turns their rows into values. The
 * detail account list has its own statement and its own mapping, since its columns come in another
 * order. The save clears the table before it inserts.
 */
#include "documents/ledger/OpeningBalances.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/ShownRows.h"

#include <QSqlQuery>

namespace {

// The stored balances in their order, each with its account's name: the key after the row
// number, so that parts read apart follow one another.
const ShownRead& balancesRead() {
    // The table's own six columns come first, at 0 to 5, and the joined account name follows at 6;
    // balances() relies on these positions. The outer join keeps a balance whose account is not in
    // the chart.
    static const ShownRead read{QStringLiteral("tb_gl_beginterm"),
                                {QStringLiteral("accno"), QStringLiteral("depid"), QStringLiteral("projectid"),
                                 QStringLiteral("amountdr"), QStringLiteral("amountcr"), QStringLiteral("rowitem")},
                                {},
                                {},
                                QStringLiteral("t.rowitem, t.accno, t.depid, t.projectid"),
                                QStringLiteral("LEFT OUTER JOIN tb_gl_accchart a ON a.accno = t.accno"),
                                {QStringLiteral("COALESCE(a.accname, '')")}};
    return read;
}

QVector<OpeningBalance> balances(const QVector<QVariantList>& rows) {
    QVector<OpeningBalance> lines;
    for (const QVariantList& r : rows)
        lines.append({textFromDb(r[0]), textFromDb(r[6]), textFromDb(r[1]), textFromDb(r[2]), decimalFromDb(r[3]),
                      decimalFromDb(r[4])});
    return lines;
}

// Here the account name is the second column, not the seventh as in balances(), so a statement
// handed in must select account, name, department, project, debit and credit in that order.
QVector<OpeningBalance> readBalances(Connection& conn, const QString& sql) {
    QSqlQuery q = conn.Query(sql);
    QVector<OpeningBalance> lines;
    while (nextRow(q))
        lines.append({textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(2)), textFromDb(q.value(3)),
                      decimalFromDb(q.value(4)), decimalFromDb(q.value(5))});
    return lines;
}

// SUM over an empty table is NULL; COALESCE turns it into 0, so that no balances read as 0, 0, 0.
QString totalsSql() {
    return QStringLiteral(
        "SELECT COUNT(*), COALESCE(SUM(amountdr), 0), COALESCE(SUM(amountcr), 0) FROM tb_gl_beginterm");
}

}  // namespace

namespace openingBalances {

QVector<OpeningBalance> load(Connection& conn, ShownRows& shown) { return balances(shown.read(conn, balancesRead())); }

QVector<OpeningBalance> load(Connection& conn, int from, int count, ShownRows& shown) {
    return balances(shown.read(conn, balancesRead(), from, count));
}

OpeningTotals totals(Connection& conn) {
    ReusedQuery q = conn.QueryReused(totalsSql(), {});
    if (!nextRow(*q)) return {};
    return {int(toInteger(q->value(0))), decimalFromDb(q->value(1)), decimalFromDb(q->value(2))};
}

// The constants stand in for the columns the chart lacks, so that the rows fit readBalances.
QVector<OpeningBalance> detailAccounts(Connection& conn) {
    return readBalances(conn, QStringLiteral("SELECT accno, accname, '-' AS depid, '-' AS projectid, 0 AS amountdr, "
                                             "0 AS amountcr FROM tb_gl_accchart WHERE flag = 0 ORDER BY accno"));
}

// The delete comes first, or the balances stored before would stay beside the new ones. Department
// and project are written as "-", as detailAccounts gives them.
void save(Connection& conn, const QVector<OpeningBalance>& balances) {
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_beginterm"));
    int item = 0;
    for (const OpeningBalance& l : balances)
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_beginterm (accno, depid, projectid, amountdr, amountcr, "
                                    "rowitem) VALUES (?, '-', '-', ?, ?, ?)"),
                     {l.accno, QVariant::fromValue(l.debit), QVariant::fromValue(l.credit), ++item});
}

}  // namespace openingBalances
