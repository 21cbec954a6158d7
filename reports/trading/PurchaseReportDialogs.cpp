/*
 * Declares the purchase reports as data and makes their dialogs by form name. declare() fills the
 * document listings and declareAnalyses() the analyses; each list is built once, on first use, and
 * held in a static that the public functions search. Several declarations start as copies of an
 * earlier one and change just what differs, so the order of the statements counts: what is set
 * before a copy is inherited, what is set after it is not. The year comparison is copied from the
 * sales analyses, which are therefore built first.
 */
#include "reports/trading/PurchaseReportDialogs.h"

using namespace rpt;

namespace reports {

namespace {

QString t(const char* s) { return QString::fromUtf8(s); }

// The view and column names are plain ASCII, while the captions are Thai and need the UTF-8
// conversion.
CodeSearch documentSearch(const char* view, const char* columns, const char* captions, int title) {
    return documentNumberSearch(QLatin1String(view), QLatin1String(columns), t(captions), title);
}
// These names, in this order, have to match the captions string that follows.
const char* const kPurchaseColumns = "docno,docdate,taxno,docno_ref,personid,personname,description,total";
// Two lists parted by "|": eight captions, then the eight columns they belong to, in the same
// order. Adding a column means adding to both halves and to the column list.
const char* const kPurchaseCaptions =
    "เลขที่เอกสาร,วันที่เอกสาร,เลขที่ใบกำกับ,เลขที่ใบสั่งซื้อ,รหัสผู้ขาย,ชื่อผู้ขาย,อธิบาย,จำนวนเงิน|docno,docdate,taxno,"
    "docno_ref,personid,personname,description,total";
// Differs from the purchase columns in one place: the referenced tax invoice stands where the
// purchase order number was.
const char* const kNoteColumns = "docno,docdate,taxno,taxno_ref,personid,personname,description,total";
const char* const kNoteCaptions =
    "เลขที่เอกสาร,วันที่เอกสาร,เลขที่ใบกำกับ,ใบกำกับอ้างอิง,รหัสเจ้าหนี้,ชื่อเจ้าหนี้,อธิบาย,จำนวนเงิน|docno,docdate,taxno,"
    "taxno_ref,personid,personname,description,total";

// The last member is the opposite of printed, so a date range made here has exactly one of the two
// set. The due date of credit purchases is the one that passes false.
ListingRange dateRange(const char* name, const char* caption, const char* column, bool printed = true) {
    return {RangePairDecl(QLatin1String(name), t(caption), RangeKind::Date), QLatin1String(column), printed, !printed};
}
// Ties the document number range to its search and to the name of the window for a new document;
// the column is docno in each listing, so just these two vary.
ListingRange documentRange(const CodeSearch& s, const char* window) {
    return {RangePairDecl(QStringLiteral("txtDocno"), t("เลขที่เอกสาร")).find(s).addNew(QLatin1String(window)),
            QStringLiteral("docno")};
}
// Used by the listings and the analyses alike, so a change here reaches each of them.
ListingRange supplierRange() {
    return {RangePairDecl(QStringLiteral("txtPersonid"), t("รหัสผู้ขาย")).codes(CodeKind::Supplier),
            QStringLiteral("personid")};
}

// Common start of the order, cash and return listings; the credit and increase listings get it
// through the copies they are made from.
ListingDecl purchaseSide() {
    ListingDecl d;
    d.side = Side::Purchase;
    d.marginSection = QStringLiteral("PUR");
    d.dateFooterHidden = true;
    return d;
}

// The result keeps the order of the appends: orders, cash purchases, credit purchases, returns,
// increases.
QVector<ListingDecl> declare() {
    QVector<ListingDecl> out;

    ListingDecl order = purchaseSide();
    order.form = QStringLiteral("Rep_Po_Purchase_Sheet");
    order.caption = t("รายงาน - ใบสั่งซื้อ");
    // Date, document, supplier: the increase listing later replaces the entry at position 1, so
    // the document range has to stay second.
    order.ranges = {
        dateRange("txtDate", "วันที่เอกสาร", "docdate"),
        documentRange(documentSearch("v_pur_spurchase_sheet", "docno,docdate,personid,personname,description,total",
                                     "เลขที่เอกสาร,วันที่เอกสาร,รหัสผู้ขาย,ชื่อผู้ขาย,อธิบาย,จำนวนเงิน|docno,"
                                     "docdate,personid,personname,description,total",
                                     66),
                      "frm_Pur_Purchase_sheet"),
        supplierRange()};
    order.columns = ListingColumns::PurchaseOrder;
    // Ends at the view with no condition or order of its own. The columns used by the ranges and
    // orders (docdate, docno, personid) appear both here and in the select by document.
    order.lineSelect = QStringLiteral(
        "SELECT docno, docdate, senddate, personid, personname, description, discount, afterdiscount, amountvat, "
        "grandtotal, productid, productname, quantity, priceperunit, rowdiscount, total, vat, unit, unitname From "
        "v_po_rep_purchase_sheet");
    // One row per document from the summary view, without the product columns of the line select.
    order.docSelect = QStringLiteral(
        "SELECT docdate,docno,personid,personname,afterdiscount,discount,amountvat,grandtotal From "
        "v_po_rep_purchase_sheet_sum");
    // Each entry gives the choice's caption and its column, then layout name and title for the
    // report by line, then the same pair for the summary. The column has to exist in both selects,
    // since one entry serves both reports.
    order.orders = {{"วันที่เอกสาร", "docdate", "Dsr_Po_Purchase_Sheet_Orderby_Date", "รายงาน ใบสั่งซื้อ (เรียงตามวันที่เอกสาร)",
                     "Dsr_Po_Purchase_Sheet_Orderby_Date_Summary", "รายงาน สรุปใบสั่งซื้อ (เรียงตามวันที่เอกสาร)"},
                    {"รหัสผู้ขาย", "personid", "Dsr_Po_Purchase_Sheet_OrderBy_PersonId", "รายงาน ใบสั่งซื้อ (เรียงตามรหัสผู้ขาย)",
                     "Dsr_Po_Purchase_Sheet_OrderBy_PersonId_Summary", "รายงาน สรุปใบสั่งซื้อ (เรียงตามรหัสผู้ขาย)"}};
    out << order;

    ListingDecl cash = purchaseSide();
    cash.form = QStringLiteral("Rep_Po_Purchase_Cash");
    cash.caption = t("รายงาน - ซื้อสด");
    cash.ranges = {dateRange("txtDate", "วันที่เอกสาร", "docdate"),
                   documentRange(documentSearch("v_pur_spurchase_cash", kPurchaseColumns, kPurchaseCaptions, 62),
                                 "frm_Pur_Purchase_cash"),
                   supplierRange()};
    // Carried over to the credit listing by the copy below, together with the side, the margin
    // section and the hidden date footer.
    cash.columns = ListingColumns::Purchase;
    cash.lineSelect = QStringLiteral(
        "SELECT docno,docdate,taxno,docno_po,personid,personname,transportid,description,vatrate,discount,"
        "afterdiscount,amountvat,grandtotal,ProductID,ProductName,StoreID,quantity,priceperunit,rowdiscount,total,vat,"
        "unit,UnitName From v_po_rep_purchase_cash");
    cash.docSelect = QStringLiteral(
        "SELECT docno,docdate,taxno,docno_po,personid,personname,discount,discount_percent,afterdiscount,amountvat,"
        "grandtotal From v_po_rep_purchase_cash_sum");
    cash.orders = {{"วันที่เอกสาร", "docdate", "Dsr_Po_Purchase_Cash_Orderby_Date", "รายงาน ซื้อสด (เรียงตามวันที่เอกสาร)",
                    "Dsr_Po_Purchase_Cash_Orderby_Date_Summary", "รายงาน สรุปซื้อสด (เรียงตามวันที่เอกสาร)"},
                   {"รหัสผู้ขาย", "personid", "Dsr_Po_Purchase_Cash_Orderby_PersonID", "รายงาน ซื้อสด (เรียงตามรหัสผู้ขาย)",
                    "Dsr_Po_Purchase_Cash_Orderby_PersonID_Summary", "รายงาน สรุปซื้อสด (เรียงตามรหัสผู้ขาย)"}};
    out << cash;

    // Credit purchases: the cash listing with a due-date range and order.
    ListingDecl credit = cash;
    // The copy is independent of the cash listing already appended, so these assignments leave
    // that one as it was.
    credit.form = QStringLiteral("Rep_Po_Purchase_Debit");
    credit.caption = t("รายงาน - ซื้อเชื่อ");
    // The whole list is set anew, because the due date goes in second place and moves the document
    // range to third.
    credit.ranges = {dateRange("txtDate", "วันที่เอกสาร", "docdate"),
                     dateRange("txtDueDate", "วันนัดชำระ", "duedate", false),
                     documentRange(documentSearch("v_pur_spurchase_debit", kPurchaseColumns, kPurchaseCaptions, 63),
                                   "frm_Pur_Purchase_debit"),
                     supplierRange()};
    // Adds rowitem, duedate and credit_term to the cash columns; the due date range and the order
    // by due date both rely on duedate.
    credit.lineSelect = QStringLiteral(
        "SELECT docno,docdate,taxno,docno_po,personid,personname,transportid,Description,VatRate,discount,"
        "afterdiscount,amountvat,grandtotal,ProductID,ProductName,StoreID,quantity,priceperunit,rowdiscount,total,vat,"
        "unit,UnitName,rowitem,duedate,credit_term FROM v_po_rep_purchase_debit");
    // Needs duedate as well, or the summary could not be limited or ordered by it.
    credit.docSelect = QStringLiteral(
        "SELECT docno,docdate,taxno,docno_po,personid,personname,discount,discount_percent,afterdiscount,amountvat,"
        "grandtotal,duedate,credit_term From v_po_rep_purchase_debit_sum");
    credit.orders = {{"วันที่เอกสาร", "docdate", "Dsr_Po_Purchase_Debit_Orderby_Date", "รายงาน ซื้อเชื่อ (เรียงตามวันที่เอกสาร)",
                      "Dsr_Po_Purchase_Debit_Orderby_Date_Summary", "รายงาน สรุปซื้อเชื่อ (เรียงตามวันที่เอกสาร)"},
                     {"วันนัดชำระ", "duedate", "Dsr_Po_Purchase_Debit_Orderby_DueDate", "รายงาน ซื้อเชื่อ (เรียงตามวันนัดชำระ)",
                      "Dsr_Po_Purchase_Debit_Orderby_DueDate_Summary", "รายงาน สรุปซื้อเชื่อ (เรียงตามวันนัดชำระ)"},
                     {"รหัสผู้ขาย", "personid", "Dsr_Po_Purchase_Debit_Orderby_PersonID", "รายงาน ซื้อเชื่อ (เรียงตามรหัสผู้ขาย)",
                      "Dsr_Po_Purchase_Debit_Orderby_PersonID_Summary", "รายงาน สรุปซื้อเชื่อ (เรียงตามรหัสผู้ขาย)"}};
    out << credit;

    // Returns, and increases told as their difference.
    ListingDecl ret = purchaseSide();
    ret.form = QStringLiteral("Rep_Po_Purchase_Return");
    ret.caption = t("รายงาน - ส่งคืน,ลดหนี้ (เจ้าหนี้)");
    // Searches with the note columns, so the user sees the referenced tax invoice in place of an
    // order number.
    ret.ranges = {dateRange("txtDate", "วันที่เอกสาร", "docdate"),
                  documentRange(documentSearch("v_pur_spurchase_return", kNoteColumns, kNoteCaptions, 64),
                                "frm_Pur_Purchase_return"),
                  supplierRange()};
    ret.columns = ListingColumns::Adjustment;
    // The notes by line print their date footer.
    ret.dateFooterHidden = false;
    ret.lineSelect = QStringLiteral(
        "SELECT docno,docdate,taxno_ref,taxno,personid,personname,description,amount,amountvat,grandtotal,effactstock,"
        "productid,productname,storeid,quantity,priceperunit,rowdiscount,total,unit,UnitName,rowitem From "
        "v_po_rep_purchase_return");
    // Carries the referenced value, the corrected amount and their difference, where the purchase
    // summaries carry discount figures.
    ret.docSelect = QStringLiteral(
        "SELECT docdate,docno,taxno,taxno_ref,personid,personname,taxvalue_ref,amount_correct,amountdiff,amountvat,"
        "amountnet From v_po_rep_purchase_return_sum");
    ret.orders = {
        {"วันที่เอกสาร", "docdate", "Dsr_Po_Purchase_Return_Orderby_Date", "รายงาน ส่งคืน,ลดหนี้ (เรียงตามวันที่เอกสาร)",
         "Dsr_Po_Purchase_Return_Orderby_Date_Summary", "รายงาน สรุปส่งคืน,ลดหนี้ (เรียงตามวันที่เอกสาร)"},
        {"รหัสผู้ขาย", "personid", "Dsr_Po_Purchase_Return_Orderby_PersonID", "รายงาน ส่งคืน,ลดหนี้ (เรียงตามรหัสผู้ขาย)",
         "Dsr_Po_Purchase_Return_Orderby_PersonID_Summary", "รายงาน สรุปส่งคืน,ลดหนี้ (เรียงตามรหัสผู้ขาย)"}};
    out << ret;

    // Copied once the returns are complete, so it inherits the columns, the ranges, both selects
    // and the printed date footer.
    ListingDecl inc = ret;
    inc.form = QStringLiteral("Rep_Po_Purchase_inc");
    inc.caption = t("รายงาน - เพิ่มหนี้ (เจ้าหนี้)");
    inc.increase = true;
    // Only the document range differs; the date and supplier ranges stay those of the returns.
    inc.ranges[1] =
        documentRange(documentSearch("v_pur_spurchase_inc", kNoteColumns, kNoteCaptions, 65), "frm_Pur_Purchase_inc");
    // Swaps just the view name, so both views have to offer the same columns. A name that does not
    // match changes nothing and raises no error: if the returns select moves to another view, the
    // text searched for here must follow, or the increases would list returns.
    inc.lineSelect.replace(QStringLiteral("v_po_rep_purchase_return"), QStringLiteral("v_po_rep_purchase_inc"));
    inc.docSelect.replace(QStringLiteral("v_po_rep_purchase_return_sum"), QStringLiteral("v_po_rep_purchase_inc_sum"));
    // Set anew because layout names and titles differ, although the order columns stay the same.
    inc.orders = {{"วันที่เอกสาร", "docdate", "Dsr_Po_Purchase_Inc_Orderby_Date", "รายงาน เพิ่มหนี้ (เรียงตามวันที่เอกสาร)",
                   "Dsr_Po_Purchase_Inc_Orderby_Date_Summary", "รายงาน สรุปเพิ่มหนี้ (เรียงตามวันที่เอกสาร)"},
                  {"รหัสผู้ขาย", "personid", "Dsr_Po_Purchase_Inc_Orderby_PersonID", "รายงาน เพิ่มหนี้ (เรียงตามรหัสผู้ขาย)",
                   "Dsr_Po_Purchase_Inc_Orderby_PersonID_Summary", "รายงาน สรุปเพิ่มหนี้ (เรียงตามรหัสผู้ขาย)"}};
    out << inc;
    return out;
}

// Gives the pending goods, the last prices and, if the sales analyses contain it, the year
// comparison.
QVector<AnalysisDecl> declareAnalyses() {
    QVector<AnalysisDecl> out;
    const ListingRange supplier = supplierRange();
    // The third member turns printing off for the product range, while the supplier range keeps
    // the default.
    const ListingRange product{RangePairDecl(QStringLiteral("txtProductID"), t("รหัสสินค้า")).codes(CodeKind::Product),
                               QStringLiteral("productid"), false};

    AnalysisDecl remain;
    remain.side = Side::Purchase;
    remain.marginSection = QStringLiteral("PUR");
    remain.form = QStringLiteral("Rep_Po_Remain");
    remain.caption = t("รายงาน - สินค้าค้างรับ");
    // The same search as in the purchase order listing, here to pick the order whose goods are
    // pending.
    ListingRange order =
        documentRange(documentSearch("v_pur_spurchase_sheet", "docno,docdate,personid,personname,description,total",
                                     "เลขที่เอกสาร,วันที่เอกสาร,รหัสผู้ขาย,ชื่อผู้ขาย,อธิบาย,จำนวนเงิน|docno,"
                                     "docdate,personid,personname,description,total",
                                     66),
                      "frm_Pur_Purchase_sheet");
    // Changed on this local copy only, so the purchase order listing keeps its own caption and
    // setting.
    order.pair.caption = t("เลขที่ใบสั่งซื้อ");
    order.printed = false;
    // The dialog asks for the order date; the layouts' range line names the order's date.
    ListingRange ordered = dateRange("txtDate", "วันที่สั่งซื้อ", "docdate");
    ordered.pair.printedAs(t("วันที่ใบสั่งซื้อ"));
    remain.ranges = {ordered, order, product, supplier};
    remain.select = QStringLiteral(
        "SELECT docno,docdate,personid,personname,productid,productname,unitname,priceperunit,discount,vat,total,"
        "QtyOrder,QtyIn,RemainPo,rowitem From v_po_rep_remainpo");
    // Applies whatever the user picks. A remainder of 0 passes, a null one does not, and a null
    // iscancel fails the comparison too. iscancel is not selected, so the view itself has to
    // provide it.
    remain.fixedCondition = QStringLiteral("(RemainPo is not null) AND (iscancel=0)");
    // The group's key and name head it; the other party, the order's date and number and
    // the quantities stand in the rows. An order's number and date print once in a row.
    const auto pending = [](const AnalysisColumn& code, const AnalysisColumn& name) {
        return QVector<AnalysisColumn>{code,
                                       name,
                                       {"วันที่ใบสั่งซื้อ", "txtdocdate", "docdate", 1000},
                                       {"เลขที่ใบสั่งซื้อ", "txtdocno", "docno", 1100},
                                       {"จำนวนสั่งซื้อ", "txtQtyOrder", "QtyOrder", 1100, true, true},
                                       {"จำนวนรับ", "txtQtyIn", "QtyIn", 1100, true, true},
                                       {"จำนวนค้างรับ", "txtRemainPo", "RemainPo", 1100, true, true},
                                       {"หน่วยนับ", "txtUnitName", "unitname", 800}};
    };
    const AnalysisColumn productCode{"รหัสสินค้า", "txtProductID", "productid", 1100};
    const AnalysisColumn productName{"ชื่อสินค้า", "txtProductName", "productname", 2800};
    const AnalysisColumn supplierCode{"รหัสผู้ขาย", "txtPersonID", "personid", 1100};
    const AnalysisColumn supplierName{"ชื่อผู้ขาย", "txtPersonName", "personname", 2800};
    // The same set that the order by product carries; each order below brings its own columns.
    remain.columns = pending(supplierCode, supplierName);
    // Works with the sort, which brings the lines of one order together: three products on one
    // order to a supplier show its number and date on the first line only.
    remain.repeatsBlank = {QStringLiteral("docno"), QStringLiteral("docdate")};
    // Each ORDER BY starts with the group's own key, so the rows of a group arrive together; date
    // and document number follow to keep one order's lines adjacent.
    remain.orders = {
        {"รหัสสินค้า", "Dsr_Po_Remain_Orderby_Product", "รายงาน สินค้าค้างรับ (เรียงตามสินค้า)", "productid", "productname",
         "ORDER BY productid,docdate,docno", nullptr, pending(supplierCode, supplierName)},
        {"รหัสผู้ขาย", "Dsr_Po_Remain_Orderby_PersonID", "รายงาน สินค้าค้างรับ (เรียงตามรหัสผู้ขาย)", "personid", "personname",
         "ORDER BY personid,docdate,docno,productid", nullptr, pending(productCode, productName)}};
    out << remain;

    AnalysisDecl last;
    last.side = Side::Purchase;
    last.marginSection = QStringLiteral("PUR");
    last.form = QStringLiteral("Rep_Po_LastPrice");
    last.caption = t("รายงาน - ราคาสินค้าล่าสุด");
    // Supplier comes before product here, the reverse of the pending goods, so positions in the
    // two range lists are not interchangeable.
    last.ranges = {dateRange("txtDate", "วันที่เอกสาร", "docdate"), supplier, product};
    last.select = QStringLiteral(
        "SELECT docno,docdate,personid,personname,productid,productname,quantity,unitname,priceperunit,discount,total "
        "From v_po_lastprice");
    // The document's date and number, the other party of the line and its figures; a
    // document's number and date print once in a row, a zero quantity, price or discount
    // prints blank.
    const auto lines = [](const AnalysisColumn& code, const AnalysisColumn& name) {
        return QVector<AnalysisColumn>{{"วันที่เอกสาร", "txtdocdate", "docdate", 950},
                                       {"เลขที่เอกสาร", "txtdocno", "docno", 1100},
                                       code,
                                       name,
                                       {"จำนวน", "txtquantity", "quantity", 900, true, false, true},
                                       {"หน่วยนับ", "txtUnitName", "unitname", 800},
                                       {"ราคา/หน่วย", "txtpriceperunit", "priceperunit", 1000, true, false, true},
                                       {"ส่วนลด", "txtdiscount", "discount", 800, true, false, true},
                                       {"จำนวนเงิน", "txttotal", "total", 1100, true}};
    };
    // Narrower because this table has nine columns: with 2300 the widths add up to 10050, close to
    // the 10100 of the pending goods, where 2800 would bring them to 10550.
    const AnalysisColumn narrowProductName{"ชื่อสินค้า", "txtProductName", "productname", 2300};
    const AnalysisColumn narrowSupplierName{"ชื่อผู้ขาย", "txtPersonName", "personname", 2300};
    last.columns = lines(supplierCode, narrowSupplierName);
    last.repeatsBlank = {QStringLiteral("docno"), QStringLiteral("docdate")};
    // Newest first within a group; the document number breaks ties of one day.
    last.orders = {{"รหัสผู้ขาย", "Dsr_Po_LastPrice_Orderby_PersonID", "", "personid", "personname",
                    "ORDER BY personid,docdate DESC,docno DESC", nullptr, lines(productCode, narrowProductName)},
                   {"รหัสสินค้า", "Dsr_Po_LastPrice_Orderby_Product", "", "productid", "productname",
                    "ORDER BY productid,docdate DESC,docno DESC", nullptr, lines(supplierCode, narrowSupplierName)}};
    last.defaultOrder = 1;
    // Names the option that holds the count. With the newest documents first in each group, a
    // count of 3 stands for the three latest lines of a product or supplier.
    last.rowsPerGroup = "txtTopLevel";
    // Reads the same option as the row count, so title and contents agree. With 3 entered and the
    // order by product, the text reads "รายงาน ราคาสินค้า 3 ครั้งล่าสุด (เรียงตามสินค้า)"; the
    // supplier wording is used just for the key "personid".
    last.title = [](const AnalysisOrder& o, const ReportParams& p) {
        return QStringLiteral("รายงาน ราคาสินค้า %1 ครั้งล่าสุด (เรียงตาม%2)")
            .arg(p.option(QStringLiteral("txtTopLevel")).toInt())
            .arg(QLatin1String(o.key) == QLatin1String("personid") ? QStringLiteral("รหัสผู้ขาย")
                                                                   : QStringLiteral("สินค้า"));
    };
    out << last;

    // The year comparison: the sales one over the purchase documents.
    for (const AnalysisDecl& d : salesAnalyses()) {
        // The sales declaration is found by its form name. If that name changes there, nothing
        // matches and the comparison is left out without an error.
        if (d.form != QLatin1String("Rep_Sal_Summary_CompareAllYear")) continue;
        // A copy, so the sales list stays untouched; whatever is not assigned below, the select
        // and ranges among it, remains as the sales side declares it.
        AnalysisDecl compare = d;
        compare.side = Side::Purchase;
        compare.form = QStringLiteral("Rep_Po_Summary_CompareAllYear");
        compare.caption = t("รายงาน - เปรียบเทียบยอดซื้อ(ประจำปี)");
        compare.marginSection = QStringLiteral("PUR");
        // A single entry with null key and name and an empty ORDER BY, so there is no grouping
        // column to choose.
        compare.orders = {{"", "Dsr_Po_Summary_CompareAllYear", "", nullptr, nullptr, ""}};
        // Ignores the order, whose key is null here. The "//" is part of the printed text, between
        // the year and the chosen display.
        compare.title = [](const AnalysisOrder&, const ReportParams& p) {
            return QStringLiteral("รายงาน เปรียบเทียบยอดซื้อ (ประจำปี %1) // %2")
                .arg(p.option(QStringLiteral("cboYear.text")).toString(),
                     p.option(QStringLiteral("optShow.text")).toString());
        };
        out << compare;
    }
    return out;
}

}  // namespace

const QVector<AnalysisDecl>& purchaseAnalyses() {
    // Runs once, and the vector then lives as long as the program. The title functions capture
    // nothing, so they outlast the locals of declareAnalyses(). salesAnalyses() is called during
    // this initialisation and must not call back here, since re-entering a static's initialisation
    // is undefined.
    static const QVector<AnalysisDecl> decls = declareAnalyses();
    return decls;
}

ReportDialog* makePurchaseAnalysisDialog(const QString& formName) {
    // Compares the full form name with case; null for a name not in the list lets the caller tell
    // that no dialog was made.
    for (const AnalysisDecl& d : purchaseAnalyses())
        if (d.form == formName) return makeAnalysisDialog(d);
    return nullptr;
}

const QVector<ListingDecl>& purchaseListings() {
    // Built on first use and constant afterwards, so references to its entries hold for the whole
    // run.
    static const QVector<ListingDecl> decls = declare();
    return decls;
}

ReportDialog* makePurchaseListingDialog(const QString& formName) {
    // The dialog is created with new and returned as a plain pointer, so it is for the caller to
    // see that it is deleted; the declaration passed to it lives in the static list and outlasts
    // it.
    for (const ListingDecl& d : purchaseListings())
        if (d.form == formName) return new DocumentListingDialog(d);
    return nullptr;
}

}  // namespace reports
