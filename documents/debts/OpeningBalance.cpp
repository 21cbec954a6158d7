/*
 * Describes the opening balances of each side and tells whether one has already been billed or
 * settled. makeKind fills one description per side, and the used check takes its line tables from
 * there, the lock its main table. The lock query has to run before the used check, inside the same
 * transaction.
 */
#include "documents/debts/OpeningBalance.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "rules/DocumentRules.h"

namespace {

OpeningBalanceKind makeKind(Side side) {
    const bool ar = side == Side::Sales;
    OpeningBalanceKind k;
    k.side = side;
    k.windowName = ar ? QStringLiteral("frm_Ar_Beginterm") : QStringLiteral("frm_Ap_Beginterm");
    k.title = ar ? QStringLiteral("ข้อมูลลูกหนี้ยกมา") : QStringLiteral("ข้อมูลเจ้าหนี้ยกมา");
    k.table = debtTablePrefix(side) + QStringLiteral("beginterm");
    k.series = ar ? rkAR002 : rkAP002;
    k.person = ar ? CodeKind::Customer : CodeKind::Supplier;
    k.personCaption = ar ? QStringLiteral("รหัสลูกหนี้") : QStringLiteral("รหัสเจ้าหนี้");
    k.vatCaption = ar ? QStringLiteral("ยอดเงินภาษี") : QStringLiteral("ภาษีมูลค่าเพิ่ม");
    k.trailCode = ar ? QStringLiteral("AR") : QStringLiteral("AP");
    k.lineTables = ar ? QStringList{QStringLiteral("tb_ar_bill_sub"), QStringLiteral("tb_ar_receipt_sub")}
                      : QStringList{QStringLiteral("tb_ap_bill_sub"), QStringLiteral("tb_ap_payment_sub")};
    const QString who = ar ? QStringLiteral("ลูกหนี้") : QStringLiteral("เจ้าหนี้");
    k.search.sql = QStringLiteral("select docno,docdate,taxno,personid,personname,total from v_%1_sbeginterm")
                       .arg(ar ? QStringLiteral("ar") : QStringLiteral("ap"));
    k.search.field = QStringLiteral("docno");
    // The Thai captions stand before the bar and the fields they head after it, in the same order;
    // the single argument fills both places of %1.
    k.search.captions = QStringLiteral(
                            "เลขที่เอกสาร,วันที่เอกสาร,เลขที่ใบกำกับ,รหัส%1,ชื่อ%1,จำนวนเงิน|"
                            "docno,docdate,taxno,personid,personname,total")
                            .arg(who);
    k.search.title = ar ? 9 : 0;
    k.search.column = 0;
    k.noPersonMessage = QStringLiteral("ไม่มีการบันทึก รหัส") + who;
    // Both places are filled in one pass, and the second receives a literal %1, so the finished
    // message still has a place for the code.
    k.unknownPersonMessage = QStringLiteral("ไม่พบ รหัส%1 [%2]").arg(who, QStringLiteral("%1"));
    return k;
}

}  // namespace

const OpeningBalanceKind& openingBalanceKind(Side side) {
    // Each description is built on the first call and kept, so the returned reference stays valid
    // while the program runs.
    static const OpeningBalanceKind ar = makeKind(Side::Sales);
    static const OpeningBalanceKind ap = makeKind(Side::Purchase);
    return side == Side::Sales ? ar : ap;
}

QString openingBalanceUsedMessage(const QString& docno) {
    return QStringLiteral("เลขที่เอกสาร  %1\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ").arg(docno);
}

bool openingBalanceUsed(Connection& conn, Side side, const QString& docno) {
    return rules::listedByNumber(conn, docno, openingBalanceKind(side).lineTables);
}

bool lockOpeningBalanceUsed(Connection& conn, Side side, const QString& docno) {
    const QString number = docno.trimmed();
    if (number.isEmpty()) return false;
    // The value read is dropped: the statement runs for its row lock. Asking first and locking
    // afterwards would miss a line added between the two.
    conn.Scalar(QStringLiteral("SELECT docno FROM %1 WHERE docno = ?%2")
                    .arg(openingBalanceKind(side).table, conn.dialect().lockRowsClause()),
                {number});
    return openingBalanceUsed(conn, side, number);
}
