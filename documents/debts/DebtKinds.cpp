/*
 * Builds one table of debt document kinds from literal rows and hands it out by reference. Each
 * row gives what is particular to a kind, and makeRow derives the rest from its side (sales or
 * purchase) and its record (creation or adjustment). The table is built on the first call to
 * debtKinds, and debtKind then uses the enum value as an index into it, so row order is part of
 * the contract.
 */
#include "documents/debts/DebtKinds.h"

#include "core/SvError.h"
#include "core/Utf8.h"

namespace {

// Rows are filled by position, so a field added or moved here must be matched in every row of
// makeKinds.
struct Row {
    DebtKind kind;
    Side side;
    postings::DebtRecord record;
    const char* window;
    const char* title;
    const char* rights;
    const char* kindCode;
    RuningKind series;
    const char* sign;
    const char* firstPattern;
    const char* lastPattern;
    const char* findView;
    int findTitle;
    int printKind;
    const char* printCode;
};

// For example, ReceivableDecrease (Sales, Adjustment, "-") gets table tb_ar_adjustar, module AR,
// foreign module SAL and a filter of doc_effact on "-".
DebtKindRow makeRow(const Row& r) {
    const bool ar = r.side == Side::Sales;
    const bool creation = r.record == postings::DebtRecord::Creation;
    DebtKindRow k;
    k.kind = r.kind;
    k.side = r.side;
    k.record = r.record;
    k.windowName = u8(r.window);
    k.title = u8(r.title);
    k.rightsKey = u8(r.rights);
    k.table = ar ? (creation ? u8("tb_ar_createar") : u8("tb_ar_adjustar"))
                 : (creation ? u8("tb_ap_createap") : u8("tb_ap_adjustap"));
    k.module = ar ? u8("AR") : u8("AP");
    k.kindCode = u8(r.kindCode);
    k.foreignModule = ar ? u8("SAL") : u8("PUR");
    k.series = r.series;
    // For a creation this is only the sign its voucher patterns are drawn for: a document whose
    // effect is "-" differs from the row's "+" and posts them mirrored.
    k.sign = u8(r.sign);
    // Every row of the sign: the trading notes' too, shown and refused.
    if (!creation) k.filter = {u8("doc_effact"), k.sign};
    k.firstPattern = u8(r.firstPattern);
    k.lastPattern = u8(r.lastPattern);
    k.person = ar ? CodeKind::Customer : CodeKind::Supplier;
    const QString who = ar ? u8("ลูกหนี้") : u8("เจ้าหนี้");
    k.personCaption = u8("รหัส") + who;
    k.personNameCaption = u8("ชื่อ") + who;
    if (!creation) k.reference = ar ? CodeKind::ReceivableReference : CodeKind::PayableReference;
    // Must name the same columns in the same order as keyColumns().
    const QString keys = creation ? u8("apprecord,docno") : u8("apprecord,doctype,docno");
    // A creation leaves %1 empty, so its select list ends at apprecord; an adjustment adds
    // doctype, which its key needs.
    k.search.sql =
        QStringLiteral("select docno,docdate,taxno,personid,personname,description,total,apprecord%1 from %2")
            .arg(creation ? QString() : u8(",doctype"), u8(r.findView));
    k.search.field = keys;
    // Captions and fields pair by position around the bar, eight on each side, so change both
    // together.
    k.search.captions = QStringLiteral(
                            "เลขที่เอกสาร,วันที่เอกสาร,เลขที่ใบกำกับ,%1,%2,อธิบาย,จำนวนเงิน,Link|"
                            "docno,docdate,taxno,personid,personname,description,total,apprecord")
                            .arg(k.personCaption, k.personNameCaption);
    k.search.title = r.findTitle;
    k.search.column = 0;
    k.printKind = r.printKind;
    k.printCode = u8(r.printCode);
    k.settlementTables = ar ? QStringList{u8("tb_ar_bill_sub"), u8("tb_ar_receipt_sub")}
                            : QStringList{u8("tb_ap_bill_sub"), u8("tb_ap_payment_sub")};
    return k;
}

QVector<DebtKindRow> makeKinds() {
    using postings::DebtRecord;
    // Keep the rows in the order of the DebtKind values, since debtKind() finds them by position.
    const Row rows[] = {
        {DebtKind::ReceivableCreation, Side::Sales, DebtRecord::Creation, "frm_Ar_CreateAr", "ข้อมูลการตั้งลูกหนี้", "602_S1",
         "CR", rkAR003, "+", "$AR01", "$AR02", "v_ar_screatear", 11, 15, "AR1"},
        {DebtKind::PayableCreation, Side::Purchase, DebtRecord::Creation, "frm_Ap_CreateAp", "ข้อมูลการตั้งเจ้าหนี้", "502_S1",
         "CR", rkAP003, "+", "$AP01", "$AP08", "v_ap_screateap", 2, 10, "AP1"},
        {DebtKind::ReceivableIncrease, Side::Sales, DebtRecord::Adjustment, "frm_Ar_IncreateAr", "ข้อมูลการเพิ่มลูกหนี้",
         "603_S1", "DI", rkAR004, "+", "$AR01", "$AR02", "v_ar_sadjustar_inc", 12, 16, "AR2"},
        {DebtKind::ReceivableDecrease, Side::Sales, DebtRecord::Adjustment, "frm_Ar_DecreaseAr", "ข้อมูลการลดลูกหนี้",
         "604_S1", "DD", rkAR005, "-", "$AR03", "$AR04", "v_ar_sadjustar_dec", 13, 17, "AR3"},
        {DebtKind::PayableIncrease, Side::Purchase, DebtRecord::Adjustment, "frm_Ap_IncreateAp", "ข้อมูลการเพิ่มเจ้าหนี้",
         "503_S1", "DI", rkAP004, "+", "$AP01", "$AP08", "v_ap_sadjustap_inc", 4, 11, "AP2"},
        {DebtKind::PayableDecrease, Side::Purchase, DebtRecord::Adjustment, "frm_Ap_DecreaseAp", "ข้อมูลการลดเจ้าหนี้",
         "504_S1", "DD", rkAP005, "-", "$AP09", "$AP16", "v_ap_sadjustap_dec", 5, 12, "AP3"},
    };
    QVector<DebtKindRow> k;
    for (const Row& r : rows) k << makeRow(r);
    return k;
}

}  // namespace

QStringList DebtKindRow::keyColumns() const {
    if (isCreation()) return {QStringLiteral("apprecord"), QStringLiteral("docno")};
    return {QStringLiteral("apprecord"), QStringLiteral("doctype"), QStringLiteral("docno")};
}

const QVector<DebtKindRow>& debtKinds() {
    static const QVector<DebtKindRow> kinds = makeKinds();
    return kinds;
}

const DebtKindRow& debtKind(DebtKind kind) {
    const int at = int(kind);
    // With six rows, 0 to 5 pass; a value cast from a bad integer throws instead of reading past
    // the table.
    if (at < 0 || at >= debtKinds().size()) throw SvError(5, QStringLiteral("unknown debt document kind"));
    return debtKinds()[at];
}
