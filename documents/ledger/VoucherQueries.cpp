/*
 * Describes the search over cancelled vouchers and asks the journal whether a voucher is posted.
 */
#include "documents/ledger/VoucherQueries.h"

#include "db/Connection.h"
#include "db/DbValue.h"

CodeSearch cancelledVoucherSearch() {
    // The captions before the bar and the columns after it pair up by position, eight of each, in
    // the order of the select.
    return CodeSearch{
        QStringLiteral("select bookid,docno,docdate,docno_ref,description,total,recdate,desccancel from tb_gl_cancel "),
        QStringLiteral("bookid,docno"),
        QStringLiteral("สมุดรายวัน,เลขที่เอกสาร,วันที่เอกสาร,เลขที่อ้างอิง,อธิบาย,จำนวนเงิน,วันที่ยกเลิก,สาเหตุยกเลิก|bookid,docno,"
                       "docdate,docno_ref,description,total,recdate,desccancel"),
        36, 1};
}

// A NULL postgl reads as 0, and a value other than 1 counts as not posted.
bool journalVoucherPosted(Connection& conn, const QString& bookId, const QString& docno) {
    return toInteger(
               conn.Scalar(QStringLiteral("SELECT COALESCE(postgl, 0) FROM tb_gl_trans WHERE bookid = ? AND docno = ?"),
                           {bookId, docno})) == 1;
}
