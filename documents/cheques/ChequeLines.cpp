/*
 * Lays out the grid that cheque documents share and turns a date range into SQL conditions on the
 * register's rows.
 */
#include "documents/cheques/ChequeLines.h"

namespace chequelines {

LineDescriptor descriptor(bool feeTyped, int netWidth) {
    LineDescriptor d;
    // In the order of the Column enum: cells, the summed flags and lineColumn are all addressed by
    // its values, so a column moved here must move there too.
    d.columns = {lineColumn("chqno", "เลขที่เช็ค", 1605, LineKind::Text, true),
                 lineColumn("bankid", "ธนาคาร", 810, LineKind::Text, false),
                 lineColumn("", "สาขาธนาคาร", 2835, LineKind::Text, false),
                 lineColumn("chqdate", "DUE DATE", 1125, LineKind::Date, false),
                 lineColumn("amount", "มูลค่าเช็ค", 1305, LineKind::Amount, false),
                 lineColumn("feeamount", "ค่าธรรมเนียม", 1230, LineKind::Amount, feeTyped),
                 lineColumn("netamount", "มูลค่าสุทธิ", netWidth, LineKind::Amount, false)};
    for (int c : {Amount, Fee, Net}) d.columns[c].summed = true;
    d.lineColumn = Chqno;
    d.rows = 15;
    return d;
}

}  // namespace chequelines

void appendInHandDates(const InHandCriteria& c, QString& sql, QVariantList& params) {
    const QString column = c.field == InHandDate::Cheque ? QStringLiteral("t.chqdate") : QStringLiteral("t.docdate");
    if (c.from.isValid()) {
        sql += QStringLiteral(" AND %1 >= ?").arg(column);
        params << c.from;
    }
    if (c.to.isValid()) {
        // Exclusive on the following day, so a `to` of 31 March becomes "< 1 April" and still
        // takes a row stamped 31 March 15:00.
        sql += QStringLiteral(" AND %1 < ?").arg(column);
        params << c.to.addDays(1);
    }
}
