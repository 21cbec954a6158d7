/*
 * Answers from tb_gl_accchart on each call and keeps nothing between calls, so a changed chart
 * shows at the next question.
 */
#include "documents/ledger/AccountChart.h"

#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

namespace accountChart {

qint64 childCount(Connection& conn, const QString& accno) {
    return toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_accchart WHERE parent = ?"), {accno}));
}

QHash<QString, int> flagsByCode(Connection& conn) {
    // Codes that differ only in case share one key; the row read last gives its flag.
    QHash<QString, int> flags;
    QSqlQuery q = conn.Query(QStringLiteral("SELECT accno, flag FROM tb_gl_accchart"));
    while (nextRow(q)) flags.insert(textFromDb(q.value(0)).toCaseFolded(), int(toInteger(q.value(1))));
    return flags;
}

}  // namespace accountChart
