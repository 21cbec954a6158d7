#pragma once
// The bank books' kept months as a test reads them: one text a non-zero month ("B1 202401
// 100.5000"), in book and month order; and beside them the months a rebuild from the
// statement lines makes (rolled back), which the kept ones must equal after any write.
#include "db/Connection.h"
#include "db/DbValue.h"
#include "schema/BankBookMonths.h"
#include "support/KeptMonthsRebuild.h"

#include <QSqlQuery>
#include <QStringList>

#include <utility>

inline QStringList keptBankMonths(Connection& conn) {
    QStringList out;
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT UPPER(acc_id), monthno, amount FROM tb_chq_bookmonth WHERE amount <> 0 ORDER BY 1, 2"));
    while (q.next())
        out << QStringLiteral("%1 %2 %3")
                   .arg(q.value(0).toString(), q.value(1).toString(), decimalSumFromDb(q.value(2)).toString());
    return out;
}

inline std::pair<QStringList, QStringList> keptAndRebuiltBankMonths(Connection& conn) {
    return keptAndRebuiltMonths(conn, keptBankMonths);
}
