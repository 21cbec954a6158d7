/*
 * Describes the stock documents as a table of rows built once and read by index. Three kinds are
 * written out one by one; the four that name an employee differ in the same few values and are
 * unrolled by a loop from a compact list. stockKind() uses the enum's number as the position in
 * that table, so the order of appending is part of the contract. Callers get references into a
 * list that is not changed after it is built.
 */
#include "documents/stock/StockKinds.h"

#include "core/SvError.h"
#include "core/Utf8.h"

namespace {

// The captions text holds the headings, a bar, then one column name per heading in the same order.
CodeSearch search(const char* sql, const char* field, const char* captions, int title) {
    return CodeSearch{u8(sql), u8(field), u8(captions), title, 0};
}

// Rows go in by the order of StockKind, because stockKind() does not search. A kind added in the
// middle of the enum needs its row at the same place here, or the kinds after it would answer with
// another kind's table and series.
QVector<StockKindRow> makeKinds() {
    QVector<StockKindRow> k;
    {
        StockKindRow r;
        r.kind = StockKind::OpeningStock;
        r.windowName = u8("frm_Ic_Beginstock");
        r.title = u8("สินค้าคงเหลือยกมา");
        r.rightsKey = u8("401_S1");
        r.table = u8("tb_ic_beginterm");
        r.inPeriods = false;  // stock brought forward may be dated before the books
        r.series = rkIC006;
        r.direction = StockDirection::In;
        r.shape = StockLineShape::Costed;
        r.search = search("select docno,docdate,description,amount from tb_ic_beginterm ", "docno",
                          "เลขที่เอกสาร,วันที่เอกสาร,อธิบาย,จำนวนเงินรวม|docno,docdate,description,total", 54);
        r.printKind = 20;
        r.printCode = u8("W1");
        k << r;
    }
    {
        StockKindRow r;
        r.kind = StockKind::StoreTransfer;
        r.windowName = u8("frm_Ic_Transferstock");
        r.title = u8("ข้อมูล โอนย้ายคลัง");
        r.rightsKey = u8("410_S1");
        r.table = u8("tb_ic_transfer");
        r.series = rkIC014;
        r.direction = StockDirection::BetweenStores;
        r.shape = StockLineShape::Transfer;
        // The header has no total, so the search below selects no amount either.
        r.hasAmount = false;
        r.search = search("select docno,docdate,description from tb_ic_transfer ", "docno",
                          "เลขที่เอกสาร,วันที่เอกสาร,อธิบาย|docno,docdate,description", 55);
        k << r;
    }
    {
        StockKindRow r;
        r.kind = StockKind::Adjustment;
        r.windowName = u8("frm_Ic_Adjuststock");
        r.title = u8("ปรับปรุงสินค้า เพิ่ม/ลด");
        r.rightsKey = u8("409_S1");
        r.table = u8("tb_ic_adjuststock");
        // The flag itself stays empty and no filter is set: both signs belong to this one kind,
        // and the sign is part of each document's key. That is why the search answers docno and
        // doctype together.
        r.flagColumn = u8("doctype");
        r.series = rkIC013;
        r.direction = StockDirection::BySign;
        r.shape = StockLineShape::Costed;
        r.search = search("select docno,docdate,description,doctype,amount from tb_ic_adjuststock ", "docno,doctype",
                          "เลขที่เอกสาร,วันที่เอกสาร,อธิบาย,ประเภท,จำนวนเงินรวม|docno,docdate,description,doctype,total", 53);
        r.printKind = 26;
        r.printCode = u8("W7");
        k << r;
    }
    // What sets the four employee kinds apart; the loop below fills in what they share.
    struct Flagged {
        StockKind kind;
        const char* window;
        const char* title;
        const char* rights;
        const char* table;
        const char* flag;
        RuningKind series;
        StockDirection direction;
        const char* employee;
        const char* employeeMissing;
        std::optional<StockKind> references;
        const char* referenceCaption;
        const char* referenceMissing;
        const char* searchSql;
        const char* searchCaptions;
        int searchTitle;
        int printKind;
        const char* printCode;
    };
    // Two kinds share each table, told apart by the flag: in tb_ic_transdraw "O" is the issue and
    // "I" its return, in tb_ic_trans "I" is the receipt and "O" its return. The flag is written
    // again in the WHERE of the search text, so the two must be changed together. Values are
    // matched to the fields by position.
    const Flagged flagged[] = {
        {StockKind::GoodsIssue, "frm_Ic_transdraw", "ข้อมูล เบิกสินค้า", "402_S1", "tb_ic_transdraw", "O", rkIC007,
         StockDirection::Out, "ผู้เบิกสินค้า", "ไม่พบ รหัสผู้เบิกสินค้า [", std::nullopt, "", "",
         "select docno,docdate,empid,description,amount from tb_ic_transdraw where flagdraw='O' ",
         "เลขที่เอกสาร,วันที่เอกสาร,รหัสผู้เบิก,อธิบาย,จำนวนเงินรวม|docno,docdate,empid,description,total", 58, 21, "W2"},
        {StockKind::IssueReturn, "frm_Ic_transdraw_return", "ข้อมูล คืนสินค้า(เบิก)", "403_S1", "tb_ic_transdraw", "I",
         rkIC008, StockDirection::In, "ผู้ส่งคืนสินค้า", "ไม่พบ รหัสผู้ส่งคืนสินค้า [", StockKind::GoodsIssue, "อ้างอิงใบเบิก",
         "โปรดระบุเลขที่ใบเบิก..",
         "select docno,docdate,docno_ref,empid,description,amount from tb_ic_transdraw where flagdraw='I' ",
         "เลขที่เอกสาร,วันที่เอกสาร,อ้างอิงใบเบิก,รหัสผู้ส่งคืน,อธิบาย,จำนวนเงินรวม|docno,docdate,docno_ref,empid,"
         "description,total",
         59, 22, "W3"},
        {StockKind::FinishedReceipt, "frm_Ic_trans", "รับสินค้าสำเร็จรูป", "404_S1", "tb_ic_trans", "I", rkIC009,
         StockDirection::In, "ผู้รับสินค้า", "ไม่พบ รหัสผู้รับสินค้า [", std::nullopt, "", "",
         "select docno,docdate,empid,description,amount from tb_ic_trans where flagdraw='I' ",
         "เลขที่เอกสาร,วันที่เอกสาร,รหัสผู้รับ,อธิบาย,จำนวนเงินรวม|docno,docdate,empid,description,total", 60, 23, "W4"},
        {StockKind::FinishedReturn, "frm_Ic_trans_return", "คืนสินค้าสำเร็จรูป", "405_S1", "tb_ic_trans", "O", rkIC010,
         StockDirection::Out, "ผู้ส่งคืนสินค้า", "ไม่พบ รหัสผู้ส่งคืนสินค้า [", StockKind::FinishedReceipt, "อ้างอิงใบรับ ส/ค",
         "โปรดระบุเลขที่ใบรับสินค้าสำเร็จรูป..",
         "select docno,docdate,docno_ref,empid,description,amount from tb_ic_trans where flagdraw='O' ",
         "เลขที่เอกสาร,วันที่เอกสาร,อ้างอิงใบรับ,รหัสผู้ส่งคืน,อธิบาย,จำนวนเงินรวม|docno,docdate,docno_ref,empid,"
         "description,total",
         61, 24, "W5"},
    };
    for (const Flagged& f : flagged) {
        StockKindRow r;
        r.kind = f.kind;
        r.windowName = u8(f.window);
        r.title = u8(f.title);
        r.rightsKey = u8(f.rights);
        r.table = u8(f.table);
        r.flagColumn = u8("flagdraw");
        r.flag = u8(f.flag);
        // Copies the two values just set, so it has to come after them.
        r.filter = {r.flagColumn, r.flag};
        r.series = f.series;
        r.direction = f.direction;
        r.shape = StockLineShape::Costed;
        r.hasEmployee = true;
        r.employeeCaption = u8(f.employee);
        r.employeeMissing = u8(f.employeeMissing);
        // Set for the two returns only; isReturn() tests nothing else.
        r.references = f.references;
        r.referenceCaption = u8(f.referenceCaption);
        r.referenceMissing = u8(f.referenceMissing);
        // The number alone identifies the row found, since the search text already narrows to one
        // flag.
        r.search = search(f.searchSql, "docno", f.searchCaptions, f.searchTitle);
        r.printKind = f.printKind;
        r.printCode = u8(f.printCode);
        k << r;
    }
    return k;
}

}  // namespace

// Built at the first call, and once only even when threads race to it. The references handed out
// stay valid until the program ends.
const QVector<StockKindRow>& stockKinds() {
    static const QVector<StockKindRow> kinds = makeKinds();
    return kinds;
}

// The check catches numbers cast to the enum from outside its range: with seven rows 6 gives
// FinishedReturn, while 7 or -1 throws instead of reading past the list.
const StockKindRow& stockKind(StockKind kind) {
    const int at = int(kind);
    if (at < 0 || at >= stockKinds().size()) throw SvError(5, QStringLiteral("unknown stock document kind"));
    return stockKinds()[at];
}
