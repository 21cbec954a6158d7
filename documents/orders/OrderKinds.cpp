/*
 * Builds one fixed row per order kind and hands the rows out by reference. The first call to
 * orderKinds() fills the table, and later calls share that same table, so its rows are constant
 * while the program runs. orderKind() checks the kind's range and then uses its enum value as the
 * index.
 */
#include "documents/orders/OrderKinds.h"

#include "core/Utf8.h"

#include <stdexcept>

namespace {

// Nothing is trimmed: a blank after a comma would become part of the name, and a trailing comma
// would add an empty one.
QStringList list(const char* text) { return u8(text).split(QLatin1Char(',')); }

QVector<OrderKindRow> makeKinds() {
    OrderKindRow po;
    po.kind = OrderKind::PurchaseOrder;
    po.side = Side::Purchase;
    po.windowName = u8("frm_Pur_Purchase_sheet");
    po.title = u8("ข้อมูลใบสั่งซื้อ");
    po.rightsKey = u8("201_S1");
    po.table = u8("tb_pur_purchase_sheet");
    // Adjacent literals join into one string, so the comma ending a source line keeps discount and
    // discount_percent separate names.
    po.headerColumns = list(
        "docno,docdate,personid,senddate,credit_term,product_type,vattype,vatrate,description,discount,"
        "discount_percent,afterdiscount,basevat,amountvat,use_yn,remark_1,remark_2,remark_3,iscancel,emprec");
    po.series = rkPO004;
    po.searchView = u8("v_pur_spurchase_sheet");
    // Captions before the bar pair by position with the fields after it, six and six here.
    po.search = CodeSearch{u8("select docno,docdate,personid,personname,description,total from v_pur_spurchase_sheet "),
                           u8("docno"),
                           u8("เลขที่เอกสาร,วันที่เอกสาร,รหัสผู้ขาย,ชื่อผู้ขาย,อธิบาย,จำนวนเงิน|"
                              "docno,docdate,personid,personname,description,total"),
                           66, 0};
    po.printKind = 0;
    po.printCode = u8("P1");
    po.trailKind = u8("PO");
    po.personCaption = u8("รหัสเจ้าหนี้");
    po.drawnByTables = list("tb_pur_purchase_cash,tb_pur_purchase_debit");
    po.drawnByColumn = u8("docno_po");

    OrderKindRow qt;
    qt.kind = OrderKind::Quotation;
    qt.side = Side::Sales;
    qt.windowName = u8("frm_Sal_Quotation");
    qt.title = u8("ข้อมูลใบเสนอราคา");
    qt.rightsKey = u8("302_S1");
    qt.table = u8("tb_sal_quotation");
    // Unlike the order's list, this one names total and calvat, so hasColumn("total") is true here
    // and false for the order.
    qt.headerColumns = list(
        "docno,docdate,personid,saleid,product_type,vattype,vatrate,total,calvat,credit_term,senddate,standday,enddate,"
        "description,discount,discount_percent,afterdiscount,basevat,amountvat,remark_1,remark_2,remark_3,iscancel,"
        "emprec");
    qt.series = rkSL000;
    qt.searchView = u8("v_sal_squotation");
    qt.search = CodeSearch{
        u8("select docno,docdate,personid,personname,saleid,description,total from v_sal_squotation "), u8("docno"),
        u8("เลขที่เอกสาร,วันที่เอกสาร,รหัสลูกค้า,ชื่อลูกค้า,พนักงานขาย,อธิบาย,จำนวนเงิน|"
           "docno,docdate,personid,personname,saleid,description,total"),
        69, 0};
    qt.printKind = 5;
    qt.printCode = u8("S1");
    qt.trailKind = u8("QUO");
    qt.personCaption = u8("รหัสลูกหนี้");
    qt.drawnByTables = list("tb_sal_salecash,tb_sal_saledebit");
    qt.drawnByColumn = u8("docno_ref");
    // Must follow OrderKind's order, since orderKind() finds a row by position: PurchaseOrder is
    // 0, Quotation 1.
    return {po, qt};
}

}  // namespace

const QVector<OrderKindRow>& orderKinds() {
    static const QVector<OrderKindRow> kinds = makeKinds();
    return kinds;
}

const OrderKindRow& orderKind(OrderKind kind) {
    const int at = int(kind);
    // Guards against integers cast to OrderKind, such as 2. The count is a separate constant, so a
    // new kind needs its row and a higher count together.
    if (at < 0 || at >= kOrderKindCount) throw std::out_of_range("order kind");
    return orderKinds()[at];
}
