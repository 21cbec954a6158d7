/*
 * Declares the document listings of the sales side, from cash and credit sales to returns,
 * increases and quotations, and creates the dialog of one by its form name. declare() gives a
 * listing its ranges, a select for document lines, a select for whole documents and its orders,
 * with small helpers for the ranges that recur. Two declarations start as copies of earlier ones,
 * so the order of the statements there matters. The list is built on the first call of
 * salesListings(), and DocumentListingDialog works from the declaration it is handed.
 */
#include "reports/trading/SalesReportDialogs.h"

using namespace rpt;

namespace reports {

namespace {

// The captions are Thai text in UTF-8, which QLatin1String would garble; that class is used here
// for ASCII names such as columns and views.
QString t(const char* s) { return QString::fromUtf8(s); }

// The search of a document-number box over a search view of a kind.
CodeSearch documentSearch(const char* view, bool taxRef, int title, const char* captions) {
    // With taxRef the list has nine columns, taxno_ref standing where the sales list has docno_ref
    // and docno_po; without it there are ten. The captions passed in must match in number and
    // order, so kAdjustmentColumns goes with true and kSaleColumns with false.
    const QString columns =
        taxRef ? QStringLiteral("docno,docdate,taxno,taxno_ref,personid,personname,saleid,description,total")
               : QStringLiteral("docno,docdate,taxno,docno_ref,docno_po,personid,personname,saleid,description,total");
    return documentNumberSearch(QLatin1String(view), columns, t(captions), title);
}
// The Thai captions stand before the bar and a second set after it, both in the order of the
// columns in documentSearch.
const char* const kSaleColumns =
    "เลขที่เอกสาร,วันที่เอกสาร,เลขที่ใบกำกับ,ใบเสนอราคา,ใบสั่งซื้อ,รหัสลูกค้า,ชื่อลูกค้า,พนักงานขาย,อธิบาย,จำนวนเงิน|docno,"
    "docdate,taxno,docno_ref,docno po,personid,personname,saleid,description,total";
const char* const kAdjustmentColumns =
    "เลขที่เอกสาร,วันที่เอกสาร,เลขที่ใบกำกับ,ใบกำกับอ้างอิง,รหัสลูกค้า,ชื่อลูกค้า,พนักงานขาย,อธิบาย,จำนวนเงิน|docno,docdate,"
    "taxno,taxno_ref,personid,personname,saleid,description,total";

ListingRange dateRange(const char* name, const char* caption, const char* column, bool printed = true) {
    // A date range that is not printed also passes true as the fourth member, which the other
    // range helpers leave at its default.
    return {RangePairDecl(QLatin1String(name), t(caption), RangeKind::Date), QLatin1String(column), printed, !printed};
}
ListingRange documentRange(const CodeSearch& s, const char* window, bool printed = true) {
    // The box is txtDocno on the column docno in each listing; only the search and the window name
    // differ.
    return {RangePairDecl(QStringLiteral("txtDocno"), t("เลขที่เอกสาร")).find(s).addNew(QLatin1String(window)),
            QStringLiteral("docno"), printed};
}
// With printed false the range still filters the rows but stays out of the range line, as the
// quotations need it.
ListingRange customerRange(bool printed = true) {
    return {RangePairDecl(QStringLiteral("txtPersonid"), t("รหัสลูกค้า")).codes(CodeKind::Customer),
            QStringLiteral("personid"), printed};
}
ListingRange salesmanRange(bool printed = true) {
    return {RangePairDecl(QStringLiteral("txtSaleID"), t("พนักงานขาย")).codes(CodeKind::CompanyPerson),
            QStringLiteral("saleid"), printed};
}

QVector<ListingDecl> declare() {
    QVector<ListingDecl> out;

    ListingDecl cash;
    cash.form = QStringLiteral("Rep_Sal_SaleCash");
    cash.caption = t("รายงาน - ขายสด");
    cash.ranges = {dateRange("txtDate", "วันที่เอกสาร", "docdate"),
                   documentRange(documentSearch("v_sal_ssalecash", false, 70, kSaleColumns), "frm_Sal_Salecash"),
                   customerRange(), salesmanRange()};
    cash.columns = ListingColumns::Sale;
    // A row is one document line, with figures of the whole document such as grandtotal beside it.
    // They repeat on the lines of a document, so adding them up over the rows would count a
    // document once per line.
    cash.lineSelect = QStringLiteral(
        "SELECT docno,docdate,taxno,PersonID,personname,transportid,Description,VatRate,discount,afterdiscount,"
        "amountvat,grandtotal,ProductID,ProductName,StoreID,quantity,priceperunit,rowdiscount,total,unit,UnitName,"
        "SaleID,salename From v_sal_rep_salecash");
    // A row is one whole document, for the summary layouts. The columns named by the ranges and
    // orders, here docdate, docno, personid and saleid, have to be in both selects.
    cash.docSelect = QStringLiteral(
        "SELECT docno,docdate,taxno,personid,personname,discount,discount_percent,afterdiscount,amountvat,grandtotal,"
        "saleid,salename FROM v_sal_rep_salecash_sum");
    // An order holds its caption and its column, then a layout and title for the lines and another
    // pair for the summary.
    cash.orders = {{"วันที่เอกสาร", "docdate", "Dsr_Sal_SalCash_Orderby_Date", "รายงาน ขายสด (เรียงตามวันที่เอกสาร)",
                    "Dsr_Sal_SalCash_Orderby_Date_Summary", "รายงาน สรุปขายสด (เรียงตามวันที่เอกสาร)"},
                   {"รหัสลูกค้า", "personid", "Dsr_Sal_SaleCash_Orderby_PersonID", "รายงาน ขายสด (เรียงตามลูกค้า)",
                    "Dsr_Sal_SaleCash_Orderby_PersonID_Summary", "รายงาน สรุปขายสด (เรียงตามรหัสลูกค้า)"},
                   {"พนักงานขาย", "saleid", "Dsr_Sal_SalCash_Orderby_SaleID", "รายงาน ขายสด (เรียงตามพนักงานขาย)",
                    "Dsr_Sal_SalCash_Orderby_SaleID_Summary", "รายงาน สรุปขายสด (เรียงตามพนักงานขาย)"}};
    out << cash;

    // Credit sales: the cash listing with a due-date range and order, and full names.
    ListingDecl credit = cash;
    // Of what the cash declaration sets, only the choice of columns carries over; the form,
    // caption, ranges, selects and orders are all replaced below.
    credit.form = QStringLiteral("Rep_Sal_SaleDebit");
    credit.caption = t("รายงาน - ขายเชื่อ");
    // The due date is passed with printed false, so it filters without showing on the range line.
    // Its column, duedate, is in both credit selects and in neither of the cash ones.
    credit.ranges = {dateRange("txtDate", "วันที่เอกสาร", "docdate"),
                     dateRange("txtDueDate", "วันนัดชำระ", "duedate", false),
                     documentRange(documentSearch("v_sal_ssaledebit", false, 71, kSaleColumns), "frm_Sal_Saledebit"),
                     customerRange(), salesmanRange()};
    credit.lineSelect = QStringLiteral(
        "SELECT docno,docdate,taxno,saleid,salename,PersonID,personname,transportid,Description,VatRate,discount,"
        "afterdiscount,amountvat,grandtotal,ProductID,ProductName,StoreID,quantity,priceperunit,rowdiscount,total,unit,"
        "UnitName,duedate,credit_term From v_sal_rep_saledebit");
    credit.docSelect = QStringLiteral(
        "SELECT docno,docdate,taxno,PersonID,personname,discount,discount_percent,afterdiscount,amountvat,grandtotal,"
        "SaleID,salename,transportid,duedate,credit_term From v_sal_rep_saledebit_sum");
    credit.fullNames = true;
    credit.goodsValueCaption = true;
    credit.creditCaptions = true;
    // The due-date order stands second, so customer and salesperson are at index 2 and 3 here but
    // at 1 and 2 in the cash listing.
    credit.orders = {{"วันที่เอกสาร", "docdate", "Dsr_Sal_SaleDebit_Orderby_Date", "รายงาน ขายเชื่อ (เรียงตามวันที่เอกสาร)",
                      "Dsr_Sal_SaleDebit_Orderby_Date_Summary", "รายงาน สรุปขายเชื่อ (เรียงตามวันที่เอกสาร)"},
                     {"วันนัดชำระ", "duedate", "Dsr_Sal_SaleDebit_Orderby_DueDate", "รายงาน ขายเชื่อ (เรียงตามวันนัดชำระ)",
                      "Dsr_Sal_SaleDebit_Orderby_DueDate_Summary", "รายงาน สรุปขายเชื่อ (เรียงตามวันนัดชำระ)"},
                     {"รหัสลูกค้า", "personid", "Dsr_Sal_SaleDebit_Orderby_PersonID", "รายงาน ขายเชื่อ (เรียงตามลูกค้า)",
                      "Dsr_Sal_SaleDebit_Orderby_PersonID_Summary", "รายงาน สรุปขายเชื่อ (เรียงตามรหัสลูกค้า)"},
                     {"พนักงานขาย", "saleid", "Dsr_Sal_SaleDebit_Orderby_SaleID", "รายงาน ขายเชื่อ (เรียงตามพนักงานขาย)",
                      "Dsr_Sal_SaleDebit_Orderby_SaleID_Summary", "รายงาน สรุปขายเชื่อ (เรียงตามพนักงานขาย)"}};
    out << credit;

    // Returns, and increases told as their difference: no salesman, two orders.
    ListingDecl ret;
    // Starts from a fresh declaration, so the settings made for the credit listing do not reach
    // the returns.
    ret.form = QStringLiteral("Rep_Sal_SaleReturn");
    ret.caption = t("รายงาน - รับคืน,ลดหนี้ (ลูกหนี้)");
    // The document range has to stay at index 1, because the increases below copy this list and
    // replace that element by its position.
    ret.ranges = {
        dateRange("txtDate", "วันที่เอกสาร", "docdate"),
        documentRange(documentSearch("v_sal_ssalereturn", true, 72, kAdjustmentColumns), "frm_Sal_Salereturn"),
        customerRange()};
    ret.columns = ListingColumns::Adjustment;
    ret.lineSelect = QStringLiteral(
        "SELECT docno,docdate,taxno_ref,taxno,personid,personname,description,amount,amountvat,grandtotal,effactstock,"
        "productid,productname,storeid,quantity,priceperunit,rowdiscount,total,unit,UnitName,rowitem From "
        "v_sal_rep_salereturn");
    ret.docSelect = QStringLiteral(
        "SELECT docdate,docno,taxno,taxno_ref,personid,personname,taxvalue_ref,amount_correct,amountdiff,amountvat,"
        "amountnet From v_sal_rep_salereturn_sum");
    ret.orders = {{"วันที่เอกสาร", "docdate", "Dsr_Sal_SaleReturn_Orderby_Date", "รายงาน รับคืน,ลดหนี้ (เรียงตามวันที่เอกสาร)",
                   "Dsr_Sal_SaleReturn_Orderby_Date_Summary", "รายงาน สรุปรับคืน,ลดหนี้ (เรียงตามวันที่เอกสาร)"},
                  {"รหัสลูกค้า", "personid", "Dsr_Sal_SaleReturn_Orderby_PersonID", "รายงาน รับคืน,ลดหนี้ (เรียงตามรหัสลูกค้า)",
                   "Dsr_Sal_SaleReturn_Orderby_PersonID_Summary", "รายงาน สรุปรับคืน,ลดหนี้ (เรียงตามรหัสลูกค้า)"}};
    out << ret;

    ListingDecl inc = ret;
    inc.form = QStringLiteral("Rep_Sal_Saleinc");
    inc.caption = t("รายงาน - เพิ่มหนี้ (ลูกหนี้)");
    // Set on the copy only; the returns are already in the list and do not change.
    inc.increase = true;
    inc.ranges[1] = documentRange(documentSearch("v_sal_ssaleinc", true, 73, kAdjustmentColumns), "frm_Sal_Saleinc");
    // The increases are read with the column list of the returns, so their view must offer the
    // same columns. replace does nothing when the name is not found: a view renamed above but not
    // here would leave the increases reading the returns.
    inc.lineSelect.replace(QStringLiteral("v_sal_rep_salereturn"), QStringLiteral("v_sal_rep_saleinc"));
    inc.docSelect.replace(QStringLiteral("v_sal_rep_salereturn_sum"), QStringLiteral("v_sal_rep_saleinc_sum"));
    inc.orders = {{"วันที่เอกสาร", "docdate", "Dsr_Sal_Saleinc_Orderby_Date", "รายงาน เพิ่มหนี้ (เรียงตามวันที่เอกสาร)",
                   "Dsr_Sal_Saleinc_Orderby_Date_Summary", "รายงาน สรุปเพิ่มหนี้ (เรียงตามวันที่เอกสาร)"},
                  {"รหัสลูกค้า", "personid", "Dsr_Sal_Saleinc_Orderby_PersonID", "รายงาน เพิ่มหนี้ (เรียงตามรหัสลูกค้า)",
                   "Dsr_Sal_Saleinc_Orderby_PersonID_Summary", "รายงาน สรุปเพิ่มหนี้ (เรียงตามรหัสลูกค้า)"}};
    out << inc;

    // Quotations: the cash listing's orders; the range line shows dates and numbers only.
    ListingDecl quo;
    quo.form = QStringLiteral("Rep_Sal_Quotation");
    quo.caption = t("รายงาน - เสนอราคา");
    quo.ranges = {dateRange("txtDate", "วันที่เอกสาร", "docdate"), documentRange(quotationSearch(), "frm_Sal_Quotation"),
                  customerRange(false), salesmanRange(false)};
    quo.columns = ListingColumns::Quotation;
    // The subquery looks up the name for the row's saleid in tb_sys_person. Without a matching
    // person it gives null and the line stays, where an inner join would drop it.
    quo.lineSelect = QStringLiteral(
        "SELECT docno,docdate,personid,personname,saleid,salename,discount,discount_percent,afterdiscount,amountvat,"
        "grandtotal,productid,productname,quantity,priceperunit,rowdiscount,total,unit,unitname,(SELECT e.name FROM "
        "tb_sys_person e WHERE e.id = v_sal_rep_quotation.saleid) AS salesmanname From v_sal_rep_quotation");
    // This select ends on amountnet where the line select has grandtotal, so the two cannot be
    // read by one field name.
    quo.docSelect = QStringLiteral(
        "SELECT docno,docdate,personid,personname,saleid,salename,discount,discount_percent,afterdiscount,amountvat,"
        "amountnet From v_sal_rep_quotation_sum");
    quo.marginSection = QStringLiteral("PUR");
    quo.orders = {{"วันที่เอกสาร", "docdate", "Dsr_sal_quotation_Orderby_Date", "รายงาน เสนอราคา (เรียงตามวันที่เอกสาร)",
                   "Dsr_sal_quotation_Orderby_Date_Summary", "รายงาน สรุปเสนอราคา (เรียงตามวันที่เอกสาร)"},
                  {"รหัสลูกค้า", "personid", "Dsr_sal_quotation_OrderBy_PersonId", "รายงาน เสนอราคา (เรียงตามรหัสลูกค้า)",
                   "Dsr_sal_quotation_OrderBy_PersonId_Summary", "รายงาน เสนอราคา (เรียงตามรหัสลูกค้า)"},
                  {"พนักงานขาย", "saleid", "Dsr_sal_quotation_OrderBy_SaleID", "รายงาน เสนอราคา (เรียงตามพนักงานขาย)",
                   "Dsr_sal_quotation_OrderBy_SaleID_Summary", "รายงาน สรุปเสนอราคา (เรียงตามพนักงานขาย)"}};
    out << quo;
    return out;
}

}  // namespace

const QVector<ListingDecl>& salesListings() {
    // A static local is built once, even when several threads make the first call, and lasts until
    // the program ends, so references to its elements stay valid.
    static const QVector<ListingDecl> decls = declare();
    return decls;
}

// Gives the caller a new dialog, or nullptr for a form that is not in the list, such as
// Rep_Sal_TopLow. The comparison is case-sensitive: Rep_Sal_Saleinc is found, Rep_Sal_SaleInc is
// not.
ReportDialog* makeSalesListingDialog(const QString& formName) {
    for (const ListingDecl& d : salesListings())
        if (d.form == formName) return new DocumentListingDialog(d);
    return nullptr;
}

}  // namespace reports
