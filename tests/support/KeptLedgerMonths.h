#pragma once
// The journal's kept months as a test reads them: one text a non-zero month ("1110 JV 1
// 202401 100.5000 0.0000"), in key order; its kept posted days likewise ("1110 20240105
// 100.5000 0.0000"); and beside both the months and days a rebuild from the journal lines
// makes (rolled back), which the kept ones must equal after any write.
#include "db/Connection.h"
#include "db/DbValue.h"
#include "schema/BankBookMonths.h"
#include "support/KeptMonthsRebuild.h"

#include <QSqlQuery>
#include <QStringList>

#include <utility>

inline QStringList keptLedgerMonths(Connection& conn) {
    QStringList out;
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT UPPER(accno), UPPER(bookid), postgl, monthno, amountdr, amountcr FROM tb_gl_bookmonth "
                       "WHERE amountdr <> 0 OR amountcr <> 0 ORDER BY 1, 2, 3, 4"));
    while (q.next())
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        decimalSumFromDb(q.value(4)).toString(), decimalSumFromDb(q.value(5)).toString());
    return out;
}

inline QStringList keptLedgerDays(Connection& conn) {
    QStringList out;
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT UPPER(accno), dayno, amountdr, amountcr FROM tb_gl_bookday WHERE amountdr <> 0 OR "
                       "amountcr <> 0 ORDER BY 1, 2"));
    while (q.next())
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(q.value(0).toString(), q.value(1).toString(), decimalSumFromDb(q.value(2)).toString(),
                        decimalSumFromDb(q.value(3)).toString());
    return out;
}

inline std::pair<QStringList, QStringList> keptAndRebuiltLedgerMonths(Connection& conn) {
    return keptAndRebuiltMonths(conn, [](Connection& c) { return keptLedgerMonths(c) + keptLedgerDays(c); });
}
