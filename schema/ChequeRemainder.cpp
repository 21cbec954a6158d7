/*
 * Builds the text of one grouped SELECT that works out, per cheque, the face less the parts used,
 * and drops cheques used up or returned.
 */
#include "schema/ChequeRemainder.h"

namespace schema {

QString chequeRemainderSql(bool received, const QString& inout, const QString& rows) {
    const QString groups = received ? QStringLiteral("t.chqno, t.bankid, t.bankbranchid")
                                    : QStringLiteral("t.chqno, t.acc_type, t.acc_id, t.bankid, t.bankbranchid");
    // The rows of a cheque repeat its face while chqpayment holds one part each, so the face is
    // taken once by MAX and the parts are summed: two rows of 1000 with parts 300 and 200 leave
    // 500.
    const QString face = QStringLiteral("MAX(COALESCE(t.amount, 0))");
    const QString used = QStringLiteral("SUM(COALESCE(t.chqpayment, 0))");
    return QStringLiteral(
               "SELECT %1, MAX(t.chqdate) AS chqdate, MAX(b.bankname) AS bankname, "
               "MAX(r.bankbranchname) AS bankbranchname, MAX(k.acc_name) AS acc_name, %2 AS amount, %3 AS used, "
               "%2 - %3 AS remain, MAX(t.personid) AS personid\n"
               "FROM tb_chq_chequetrans t LEFT OUTER JOIN tb_sys_bankbranch r ON r.bankbranchid = t.bankbranchid\n"
               "  LEFT OUTER JOIN tb_sys_bank b ON b.bankid = t.bankid\n"
               "  LEFT OUTER JOIN tb_sys_bankbook k ON k.acc_id = t.acc_id AND k.acc_type = t.acc_type\n"
               "WHERE t.inout = %4%5\n"
               "GROUP BY %1\n"
               "HAVING %2 - %3 > 0 AND MAX(CASE t.chqstatus WHEN 'R' THEN 1 ELSE 0 END) = 0")
        .arg(groups, face, used, inout, rows);
}

}  // namespace schema
