/*
 * Builds the fixed table of the four cheque-result kinds and hands out its rows by reference.
 * make() fills what follows from a kind's type and side, findList() adds its search query, and
 * rows() then sets the fee flags that differ. The table is built on first use and stays unchanged,
 * so a returned reference holds until the program ends.
 */
#include "documents/cheques/ChequeResultKinds.h"

#include "core/Utf8.h"

#include <array>

namespace {

// The find list of a kind: its documents, each once, with their bank book's name.
CodeSearch findList(const char* doctype, int title) {
    // The name comes from a subquery limited to one row, so a bank book filed under several
    // acc_type values doesn't repeat the document. Captions and field names pair by position with
    // the eight selected columns.
    return CodeSearch{
        QStringLiteral("select r.docno,r.docdate,r.acc_id as accid,"
                       "(select b.acc_name from tb_sys_bankbook b where b.acc_id = r.acc_id order by b.acc_type "
                       "limit 1) as accname,r.description,r.amount,r.feeamount,r.total from tb_chq_chequeresult r "
                       "where (r.doctype = '%1') ")
            .arg(QLatin1String(doctype)),
        u8("docno"),
        u8("เลขที่เอกสาร,วันที่เอกสาร,เลขที่สมุดเงินฝาก,ชื่อสมุดเงินฝาก,อธิบาย,จำนวนเงิน,ค่าธรรมเนียม,จำนวนเงินสุทธิ|docno,"
           "docdate,accid,accname,description,amount,fee,total"),
        title, 0};
}

ChequeResultKindRow make(ChequeResultDocKind kind, const char* doctype, Side side, const char* state,
                         const char* window, const char* title, const char* rights, RuningKind series,
                         const char* pattern, int search) {
    ChequeResultKindRow r;
    r.kind = kind;
    r.doctype = u8(doctype);
    r.table = u8("tb_chq_chequeresult");
    // All four kinds share one table, so this filter is what keeps their documents apart.
    r.filter = {u8("doctype"), r.doctype};
    r.side = side;
    r.state = u8(state);
    r.windowName = u8(window);
    r.title = u8(title);
    r.rightsKey = u8(rights);
    r.series = series;
    r.patternId = u8(pattern);
    r.search = findList(doctype, search);
    const bool received = side == Side::Sales;
    r.personCaption = received ? u8("ลูกหนี้") : u8("เจ้าหนี้");
    r.amountCaption = received ? u8("เช็ครับ") : u8("เช็คจ่าย");
    r.linesCaption = received ? u8("รายการเช็ครับ ลำดับที่ ") : u8("รายการเช็คจ่าย ลำดับที่ ");
    // Only issued cheques are narrowed to the header's bank book.
    r.bookNarrows = !received;
    return r;
}

const std::array<ChequeResultKindRow, kChequeResultKindCount>& rows() {
    static const std::array<ChequeResultKindRow, kChequeResultKindCount> table = [] {
        std::array<ChequeResultKindRow, kChequeResultKindCount> t;
        ChequeResultKindRow& ip = t[int(ChequeResultDocKind::ReceivedCleared)];
        // make() replaces the whole row, so the fee flags must be set after it.
        ip = make(ChequeResultDocKind::ReceivedCleared, "IP", Side::Sales, "P", "frm_Chq_Cheque_In_Pass", "เช็ครับ - ผ่าน",
                  "70203_S2", rkCHQ03, "$CQ03", 26);
        ip.feeTyped = true;

        ChequeResultKindRow& op = t[int(ChequeResultDocKind::IssuedCleared)];
        // No fee flag is set, so a line's net is its amount.
        op = make(ChequeResultDocKind::IssuedCleared, "OP", Side::Purchase, "P", "frm_Chq_Cheque_Out_Pass",
                  "เช็คจ่าย - ผ่าน", "70302_S2", rkCHQ06, "$CQ05", 28);

        ChequeResultKindRow& ir = t[int(ChequeResultDocKind::ReceivedReturned)];
        ir = make(ChequeResultDocKind::ReceivedReturned, "IR", Side::Sales, "R", "frm_Chq_Cheque_In_Return",
                  "เช็ครับ - คืน", "70204_S2", rkCHQ04, "$CQ04", 27);
        ir.feeTyped = true;
        // A fee of 30 on a cheque of 1000 gives a net of 1030 here, against 970 for the kinds that
        // subtract it.
        ir.feeAdds = true;

        ChequeResultKindRow& orr = t[int(ChequeResultDocKind::IssuedReturned)];
        orr = make(ChequeResultDocKind::IssuedReturned, "OR", Side::Purchase, "R", "frm_Chq_Cheque_Out_Return",
                   "เช็คจ่าย - คืน", "70303_S2", rkCHQ07, "$CQ06", 29);
        orr.feeTyped = true;
        return t;
    }();
    return table;
}

}  // namespace

// The index isn't range-checked: kind must be one of the four enumerators.
const ChequeResultKindRow& chequeResultKind(ChequeResultDocKind kind) { return rows()[int(kind)]; }

const QVector<ChequeResultDocKind>& chequeResultKinds() {
    // Kept by hand beside the table, so a new kind must be added in both.
    static const QVector<ChequeResultDocKind> all = {
        ChequeResultDocKind::ReceivedCleared, ChequeResultDocKind::IssuedCleared, ChequeResultDocKind::ReceivedReturned,
        ChequeResultDocKind::IssuedReturned};
    return all;
}
