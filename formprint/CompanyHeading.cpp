/*
 * Reads the company settings row for printed documents, either as plain values or straight into
 * the heading slots; each function runs its own query, so neither depends on the other being
 * called first.
 */
#include "formprint/CompanyHeading.h"

#include "db/Connection.h"
#include "db/DbValue.h"

#include <QSqlQuery>

namespace formprint {

CompanyValues companyValues(Connection& conn) {
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT companyname, tax_no, address, telephone, fax FROM tb_sys_constant"));
    CompanyValues v;
    if (!nextRow(q)) return v;
    v.name = textFromDb(q.value(0));
    v.taxNo = textFromDb(q.value(1));
    v.address = textFromDb(q.value(2));
    v.telephone = textFromDb(q.value(3));
    v.fax = textFromDb(q.value(4));
    return v;
}

void setHeadCompany(Connection& conn, PrintSlots& values) {
    QSqlQuery q = conn.Query(QStringLiteral("SELECT IsHeadOffice, COALESCE(BranchID, '') FROM tb_sys_constant"));
    if (!nextRow(q)) return;
    // Any value but "Y", an empty one included, is treated as a branch.
    if (textFromDb(q.value(0)) == QLatin1String("Y")) {
        values.t[230] = QStringLiteral("สำนักงานใหญ่");
        values.t[231] = QStringLiteral("X");
    } else {
        // Trimmed once, so that slots 230 and 233 show the same number.
        const QString branch = textFromDb(q.value(1)).trimmed();
        values.t[230] = QStringLiteral("สาขาที่ ") + branch;
        values.t[232] = QStringLiteral("X");
        values.t[233] = branch;
    }
}

}  // namespace formprint
