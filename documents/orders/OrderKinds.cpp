#include "documents/orders/OrderKinds.h"

#include <stdexcept>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }
QStringList list(const char* text) { return s(text).split(QLatin1Char(',')); }

QVector<OrderKindRow> makeKinds() {
    OrderKindRow po;
    po.kind = OrderKind::PurchaseOrder;
    po.side = Side::Purchase;
    po.windowName = s("frm_Pur_Purchase_sheet");
    po.title = s("ข้อมูลใบสั่งซื้อ");
    po.rightsKey = s("201_S1");
    po.table = s("tb_pur_purchase_sheet");
    po.headerColumns = list(
        "docno,docdate,personid,senddate,credit_term,product_type,vattype,vatrate,description,discount,"
        "discount_percent,afterdiscount,basevat,amountvat,use_yn,remark_1,remark_2,remark_3,iscancel,emprec");
    po.series = rkPO004;
    po.searchView = s("v_pur_spurchase_sheet");
    po.search = CodeSearch{s("select docno,docdate,personid,personname,description,total from v_pur_spurchase_sheet "),
                           s("docno"),
                           s("เลขที่เอกสาร,วันที่เอกสาร,รหัสผู้ขาย,ชื่อผู้ขาย,อธิบาย,จำนวนเงิน|"
                             "docno,docdate,personid,personname,description,total"),
                           66, 0};
    po.printKind = 0;
    po.printCode = s("P1");
    po.trailKind = s("PO");
    po.personCaption = s("รหัสเจ้าหนี้");
    po.drawnByTables = list("tb_pur_purchase_cash,tb_pur_purchase_debit");
    po.drawnByColumn = s("docno_po");

    OrderKindRow qt;
    qt.kind = OrderKind::Quotation;
    qt.side = Side::Sales;
    qt.windowName = s("frm_Sal_Quotation");
    qt.title = s("ข้อมูลใบเสนอราคา");
    qt.rightsKey = s("302_S1");
    qt.table = s("tb_sal_quotation");
    qt.headerColumns = list(
        "docno,docdate,personid,saleid,product_type,vattype,vatrate,total,calvat,credit_term,senddate,standday,enddate,"
        "description,discount,discount_percent,afterdiscount,basevat,amountvat,remark_1,remark_2,remark_3,iscancel,"
        "emprec");
    qt.series = rkSL000;
    qt.searchView = s("v_sal_squotation");
    qt.search = CodeSearch{
        s("select docno,docdate,personid,personname,saleid,description,total from v_sal_squotation "), s("docno"),
        s("เลขที่เอกสาร,วันที่เอกสาร,รหัสลูกค้า,ชื่อลูกค้า,พนักงานขาย,อธิบาย,จำนวนเงิน|"
          "docno,docdate,personid,personname,saleid,description,total"),
        69, 0};
    qt.printKind = 5;
    qt.printCode = s("S1");
    qt.trailKind = s("QUO");
    qt.personCaption = s("รหัสลูกหนี้");
    qt.drawnByTables = list("tb_sal_salecash,tb_sal_saledebit");
    qt.drawnByColumn = s("docno_ref");
    return {po, qt};
}

}  // namespace

const QVector<OrderKindRow>& orderKinds() {
    static const QVector<OrderKindRow> kinds = makeKinds();
    return kinds;
}

const OrderKindRow& orderKind(OrderKind kind) {
    const int at = int(kind);
    if (at < 0 || at >= kOrderKindCount) throw std::out_of_range("order kind");
    return orderKinds()[at];
}
