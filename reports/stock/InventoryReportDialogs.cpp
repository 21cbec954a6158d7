/*
 * Turns the ranges and options of the inventory report dialogs into SQL with bound values, and
 * picks the layout that prints the result. A dialog declares its range pairs and options in its
 * constructor; query() and makeReport() then read the same ReportParams, so an option that changes
 * the sort order has to change the layout's grouping with it. The stock figures come from the
 * movement lines of stockmoves::movementLines, summed in a subquery and outer-joined to the
 * products, while the document, count and transfer listings read their own tables. Values are
 * bound by position, so they are appended in the order their placeholders stand in the finished
 * SQL.
 */
#include "reports/stock/InventoryReportDialogs.h"

#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "costing/StockMovements.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "documents/stock/StockCount.h"
#include "documents/stock/StockKinds.h"
#include "reports/stock/CostLayouts.h"
#include "reports/stock/CostReportDialogs.h"
#include "reports/stock/InventoryLayouts.h"
#include "widgets/DateBox.h"

#include <QCheckBox>
#include <QRadioButton>

using namespace rpt;

namespace reports {

namespace {

// Decodes the Thai literals explicitly as UTF-8. Form, option and column names are plain ASCII and
// go through QStringLiteral or fromLatin1 instead.
QString t(const char* s) { return QString::fromUtf8(s); }

// The product search's condition: the products of the group range.
SqlCondition productsOfGroups(const ReportParams& p, const QString& groupPair) {
    const RangeValue g = p.range(groupPair);
    return gobjKeelwork().GetfindText(QStringLiteral("GroupID"), g.from, g.to, SqlCondition());
}

// The criteria text with each value appended to the query's values in order.
QString where(const Criteria& c, QVariantList& values) {
    // Call this only after the values of everything standing before the WHERE clause have been
    // appended: it adds the criteria's values at the end of the list, and a later append would
    // shift every placeholder after it. With no criteria it returns an empty string, so the caller
    // can concatenate it without a test.
    values << c.values;
    return c.text.isEmpty() ? QString() : QStringLiteral(" WHERE ") + c.text;
}

}  // namespace

// ---- queries -----------------------------------------------------------------------------

ReportQuery stockOnHandQuery(const Dialect& d, const ReportParams& p) {
    // Sums the movement lines per product and store in the subquery m, then outer-joins that to
    // the product table. A product that moved in two stores gives two rows; one without any
    // movement gives a single row with NULL store and amount, unless a condition below removes it.
    const RangeValue store = p.range(QStringLiteral("txtstoreid"));
    const RangeValue product = p.range(QStringLiteral("txtProductID"));
    stockmoves::MovementFilter f;
    f.productFrom = product.from;
    f.productTo = product.to;
    f.storeFrom = store.from;
    f.storeTo = store.to;
    // An as-at range has a single date, which is delivered in the pair's from value.
    f.asAt = gobjKeelwork().Str2Date(p.range(QStringLiteral("txtDate")).from);
    const stockmoves::MovementLines lines = stockmoves::movementLines(f);
    ReportQuery q;
    q.values = lines.values;
    Criteria c;
    // The product range is needed here as well as in the movement filter: the filter only narrows
    // the joined figures, and the outer join would otherwise still list the products outside the
    // range, with no stock.
    c.textRange(QStringLiteral("p.productid"), product.from, product.to);
    // A store range keeps only products with movement in those stores.
    if (!store.from.isEmpty() || !store.to.isEmpty()) c.add(QStringLiteral("m.storeid IS NOT NULL"));
    // Drops balances that net to zero as well as products that never moved. With 10 in and 10 out
    // the sum is 0 and fails the test; without movement it is NULL, and NULL <> 0 is not true
    // either.
    if (p.option(QStringLiteral("chkMovement")).toBool()) c.add(QStringLiteral("m.sumamount <> 0"));
    // Option index 1 is order by product; every other value counts as by store. makeReport() uses
    // the same test, so that rows arrive in the order in which the layout groups them.
    const bool byStore = p.option(QStringLiteral("optShow")).toInt() != 1;
    // The net sum and the movement SQL are filled in by one arg() call with two arguments, so a
    // percent sign inside the inserted SQL is not taken for a placeholder. COALESCE in the ORDER
    // BY gives products without a store a definite sort key, rather than leaving their place to
    // the way the database sorts NULL.
    q.sql =
        QStringLiteral(
            "SELECT p.productid, p.productname, p.default_unit AS unitid, u.unitname, m.storeid, st.storename, "
            "m.sumamount FROM tb_ic_product p "
            "LEFT OUTER JOIN (SELECT productid, storeid, %1 AS sumamount FROM (%2) x GROUP BY productid, storeid) m "
            "ON m.productid = p.productid "
            "LEFT OUTER JOIN tb_ic_store st ON st.storeid = m.storeid "
            "LEFT OUTER JOIN tb_ic_unit u ON u.unitid = p.default_unit")
            .arg(d.netSum(QStringLiteral("qtyin"), QStringLiteral("qtyout")), lines.sql) +
        where(c, q.values) +
        (byStore ? QStringLiteral(" ORDER BY COALESCE(m.storeid, ''), p.productid")
                 : QStringLiteral(" ORDER BY p.productid, COALESCE(m.storeid, '')"));
    return q;
}

// Splits one set of movement lines, read up to the last day, into brought forward, in and out by
// comparing each line with the first day. For a period from 1 March, a receipt of 10 on 28
// February goes to bfterm, while a receipt of 4 and an issue of 3 on 5 March go to sumin and
// sumout, giving 10, 4 and 3. Both dates are bound as they come, without the open-ended handling
// of productLedgerQuery, so the dialog's ready() has to insist on them.
ReportQuery movementSummaryQuery(const Dialect& d, const ReportParams& p) {
    const cKeelwork& k = gobjKeelwork();
    const RangeValue dates = p.range(QStringLiteral("txtDate"));
    const QDate from = k.Str2Date(dates.from), to = k.Str2Date(dates.to);
    const RangeValue product = p.range(QStringLiteral("txtProductID"));
    stockmoves::MovementFilter f;
    f.productFrom = product.from;
    f.productTo = product.to;
    // The last day is applied through the movement filter alone; the SQL below compares only with
    // the first day.
    f.asAt = to;
    const stockmoves::MovementLines lines = stockmoves::movementLines(f);
    ReportQuery q;
    // Lines before the first day are brought forward; undated lines count as brought forward.
    const QString before = QStringLiteral("(x.docdate < ? OR x.docdate IS NULL)");
    // The first day is bound four times, once for each use of the `before` test: twice inside the
    // net sum (quantity in and quantity out), once in sumin and once in sumout. These stand in the
    // select list, ahead of the movement subquery, so they must precede its values. A change to
    // the number of uses of `before`, or a netSum that repeats an argument, needs the count
    // adjusted.
    q.values << from << from << from << from;
    q.values << lines.values;
    Criteria c;
    const RangeValue group = p.range(QStringLiteral("txtgroupid"));
    c.textRange(QStringLiteral("p.groupid"), group.from, group.to);
    c.textRange(QStringLiteral("p.productid"), product.from, product.to);
    // Keeps a product with any line up to the last day, even if all of them fall before the period
    // and only the brought-forward figure is filled. This is wider than the ledger's check, which
    // wants a line inside the period.
    if (p.option(QStringLiteral("chkMovement")).toBool()) c.add(QStringLiteral("m.productid IS NOT NULL"));
    // The figures are left NULL for a product without movement lines. `before` is inserted into
    // the two CASE texts first, and the finished pieces then go in through a single arg() call.
    q.sql = QStringLiteral(
                "SELECT p.productid, p.productname, p.default_unit, u.unitname, m.bfterm, m.sumin, m.sumout "
                "FROM tb_ic_product p "
                "LEFT OUTER JOIN (SELECT x.productid, %1 AS bfterm, "
                "SUM(CASE WHEN %2 THEN 0 ELSE x.qtyin END) AS sumin, "
                "SUM(CASE WHEN %2 THEN 0 ELSE x.qtyout END) AS sumout FROM (%3) x GROUP BY x.productid) m "
                "ON m.productid = p.productid "
                "LEFT OUTER JOIN tb_ic_unit u ON u.unitid = p.default_unit")
                .arg(d.netSum(QStringLiteral("CASE WHEN %1 THEN x.qtyin ELSE 0 END").arg(before),
                              QStringLiteral("CASE WHEN %1 THEN x.qtyout ELSE 0 END").arg(before)),
                     before, lines.sql) +
            where(c, q.values) + QStringLiteral(" ORDER BY p.productid");
    return q;
}

// Compares the net stock over all stores with the purchase maximum or minimum of the product. A
// product without movement counts as 0, so it can be listed as below its minimum. The limits come
// through an inner join, which leaves out products without a detail row.
ReportQuery stockLimitQuery(const Dialect& d, const ReportParams& p, bool over) {
    const RangeValue product = p.range(QStringLiteral("txtProductID"));
    stockmoves::MovementFilter f;
    f.productFrom = product.from;
    f.productTo = product.to;
    f.asAt = gobjKeelwork().Str2Date(p.range(QStringLiteral("txtDate")).from);
    const stockmoves::MovementLines lines = stockmoves::movementLines(f);
    ReportQuery q;
    q.values = lines.values;
    Criteria c;
    c.textRange(QStringLiteral("p.productid"), product.from, product.to);
    // Both comparisons are strict: with a maximum of 10, a stock of 12 is listed and a stock of 10
    // is not. A NULL limit makes the comparison unknown, so a product without a limit is not
    // listed in either report.
    c.add(over ? QStringLiteral("COALESCE(m.sumqty, 0) > d.pur_max_qty")
               : QStringLiteral("COALESCE(m.sumqty, 0) < d.pur_min_qty"));
    // The limit column and its alias change together, pur_max_qty as MaxQty or pur_min_qty as
    // MinQty, so the result carries only the limit that was tested.
    q.sql = QStringLiteral(
                "SELECT p.productid, p.productname AS ProductName, p.default_unit AS unitid, u.unitname, "
                "COALESCE(m.sumqty, 0) AS sumqty, d.%1 AS %2 FROM tb_ic_product p "
                "LEFT OUTER JOIN (SELECT productid, %3 AS sumqty FROM (%4) x GROUP BY productid) m "
                "ON m.productid = p.productid "
                "INNER JOIN tb_ic_product_detail d ON d.productid = p.productid "
                "LEFT OUTER JOIN tb_ic_unit u ON u.unitid = p.default_unit")
                .arg(over ? QStringLiteral("pur_max_qty") : QStringLiteral("pur_min_qty"),
                     over ? QStringLiteral("MaxQty") : QStringLiteral("MinQty"),
                     d.netSum(QStringLiteral("qtyin"), QStringLiteral("qtyout")), lines.sql) +
            where(c, q.values) + QStringLiteral(" ORDER BY p.productid");
    return q;
}

// Uses the same movement SQL twice: once summed up to the first day as the brought-forward
// quantity b, once line by line from the first day on as l. A line before 1 March is therefore
// counted in b and one from 1 March on is printed in l, never both, and the balance runs on
// without a gap.
ReportQuery productLedgerQuery(const Dialect& d, const ReportParams& p) {
    const cKeelwork& k = gobjKeelwork();
    const RangeValue dates = p.range(QStringLiteral("txtDate"));
    QDate from = k.Str2Date(dates.from), to = k.Str2Date(dates.to);
    // An empty date box is represented by EmptyDate. Turning it into an invalid QDate lets the
    // isValid() tests below treat the period as open instead of comparing with a placeholder date.
    if (from == cKeelwork::EmptyDate()) from = QDate();
    if (to == cKeelwork::EmptyDate()) to = QDate();
    const RangeValue product = p.range(QStringLiteral("txtProductID"));
    stockmoves::MovementFilter f;
    f.productFrom = product.from;
    f.productTo = product.to;
    f.asAt = to;
    // Asks for lines that still carry their document, since the ledger prints docno and
    // description and sorts by doctype.
    f.documents = true;
    const stockmoves::MovementLines lines = stockmoves::movementLines(f);
    ReportQuery q;
    // Brought forward: the lines before the first day, undated ones included.
    QString bf = QStringLiteral("SELECT NULL AS productid, 0 AS bfterm");
    // Without a first day nothing is brought forward: the default subquery has a single row with a
    // NULL product, which joins to no product, so bfterm becomes 0 and every line is printed in
    // the ledger, undated ones included.
    if (from.isValid()) {
        bf = QStringLiteral(
                 "SELECT productid, %1 AS bfterm FROM (%2) x WHERE x.docdate < ? OR x.docdate IS NULL "
                 "GROUP BY productid")
                 .arg(d.netSum(QStringLiteral("qtyin"), QStringLiteral("qtyout")), lines.sql);
        // The movement SQL stands inside the brought-forward subquery ahead of its date test, so
        // its values come first and the first day after them.
        q.values << lines.values << from;
    }
    QString within = QStringLiteral("SELECT * FROM (%1) y").arg(lines.sql);
    // The movement SQL appears a second time, so its values are bound a second time. With a first
    // day given, the full order is: movement values, first day, movement values, first day, then
    // the criteria.
    q.values << lines.values;
    if (from.isValid()) {
        // An undated line fails this comparison, which is what keeps it from being printed here
        // after it was counted as brought forward.
        within += QStringLiteral(" WHERE y.docdate >= ?");
        q.values << from;
    }
    Criteria c;
    const RangeValue group = p.range(QStringLiteral("txtgroupid"));
    c.textRange(QStringLiteral("p.groupid"), group.from, group.to);
    c.textRange(QStringLiteral("p.productid"), product.from, product.to);
    // Looks only at lines inside the period. A product with a brought-forward quantity but no line
    // in the period is dropped when this is ticked, and otherwise gives one row with empty line
    // columns.
    if (p.option(QStringLiteral("chkMovementOnly")).toBool()) c.add(QStringLiteral("l.productid IS NOT NULL"));
    // bfterm is repeated on each line of a product: with 5 brought forward and three lines, three
    // rows carry the 5. It is an opening figure to be taken once per product, not a column to sum.
    // The sort puts a product's lines in date order, which a running balance depends on, and the
    // further keys settle the order within a day.
    q.sql = QStringLiteral(
                "SELECT p.productid, p.productname, u.unitname, COALESCE(b.bfterm, 0) AS bfterm, l.docdate, l.docno, "
                "l.description, l.doctype, l.storeid, l.qtyin AS sumin, l.qtyout AS sumout FROM tb_ic_product p "
                "LEFT OUTER JOIN (%1) b ON b.productid = p.productid "
                "LEFT OUTER JOIN (%2) l ON l.productid = p.productid "
                "LEFT OUTER JOIN tb_ic_unit u ON u.unitid = p.default_unit")
                .arg(bf, within) +
            where(c, q.values) + QStringLiteral(" ORDER BY p.productid, l.docdate, l.doctype, l.docno, l.storeid");
    return q;
}

Rep_Ic_ProductRaw::Rep_Ic_ProductRaw()
    : ReportDialog(
          DialogDecl(QStringLiteral("Rep_Ic_ProductRaw"), t("รายงาน - สินค้าและวัตถุดิบ"),
                     {RangePairDecl(QStringLiteral("txtDate"), t("วันที่เอกสาร"), RangeKind::Date),
                      RangePairDecl(QStringLiteral("txtgroupid"), t("รหัสกลุ่มสินค้า")).codes(CodeKind::ProductGroup),
                      RangePairDecl(QStringLiteral("txtProductID"), t("รหัสสินค้า")).codes(CodeKind::Product)})) {
    m_declared.emptyReport = true;
    addCheck(QStringLiteral("chkNewPage"), t("แสดง สินค้า/หน้า"), true);
    addCheck(QStringLiteral("chkMovementOnly"), t("เฉพาะที่มีการเคลื่อนไหว"), true);
}

// Narrows the search for a product code to the groups entered in the same dialog, read when the
// search asks for its condition. The other pairs are searched without restriction. This affects
// only the search; query() applies the group range itself.
SqlCondition Rep_Ic_ProductRaw::searchCondition(const RangePairDecl& pair) const {
    if (pair.name != QLatin1String("txtProductID")) return SqlCondition();
    return productsOfGroups(params(), QStringLiteral("txtgroupid"));
}

ReportQuery Rep_Ic_ProductRaw::query(const ReportParams& p) const {
    return productLedgerQuery(gobjConnection().dialect(), p);
}

std::unique_ptr<Report> Rep_Ic_ProductRaw::makeReport(const ReportParams& p) const { return makeProductLedger(p); }

// ---- stock document listings ------------------------------------------------------------

namespace {

// One kind of stock document: its dialog, its tables and fixed condition, the third range
// pair and the second order, and its two layouts.
struct StockListingDecl {
    // Also leads to the kind's row in stockKind(), from which the number search and the adjustment
    // test are taken.
    StockKind kind;
    const char* form;
    const char* caption;
    const char* header;
    const char* lines;
    // SQL joining header h to lines s. Where the key of a table includes a flag or type, it must
    // be part of the join, otherwise lines would attach to a document with the same number but the
    // other flag.
    const char* join;
    const char* fixed;  // SQL over h; empty: none
    const char* pair;   // third range pair; empty: none
    const char* pairCaption;
    // Column the third pair filters on, written with its alias h or s. The value h.empid has a
    // further effect: it makes query() deliver the person column.
    const char* pairColumn;
    CodeKind pairCodes;
    const char* otherOrder;   // caption of the second order and the group caption
    // Name of a result column, not of a table column: the layout breaks its groups on it.
    // otherSortColumn() has to know the table column behind it.
    const char* otherColumn;  // result column of the second order
    const char* layoutByDate;
    const char* layoutOther;
    const char* titleByDate;
    const char* titleOther;
    int searchTitle;  // the kind's number search as the range box opens it
    int searchColumn;
};

// A stock kind's own number search, as the listing's range box opens it.
CodeSearch docSearch(StockKind kind, int title, int column) {
    // Works on a copy, so the changed field, title and column apply to this range box only and the
    // kind's own search stays as declared.
    CodeSearch search = stockKind(kind).search;
    search.field = QStringLiteral("docno");
    search.title = title;
    search.column = column;
    return search;
}

// Built on the first call and shared afterwards. The header and line tables serve two kinds each
// for tb_ic_transdraw and tb_ic_trans, and only the fixed flagdraw condition separates them: an
// issue is 'O' and its return 'I', while a finished goods receipt is 'I' and its return 'O'. The
// SQL fragments rely on the aliases h and s used in StockListingDialog::query().
const QVector<StockListingDecl>& stockListings() {
    static const QVector<StockListingDecl> decls = {
        {StockKind::OpeningStock, "Rep_Ic_Beginterm", "รายงาน - สินค้าคงเหลือยกมา", "tb_ic_beginterm",
         "tb_ic_beginterm_sub", "h.docno = s.docno", "", "", "", "", CodeKind::Product, "รหัสสินค้า", "ProductID",
         "Dsr_Ic_Beginterm_Orderby_Date", "Dsr_Ic_Beginterm_Orderby_ProductID",
         "รายงาน สินค้าคงเหลือยกมา (เรียงตามวันที่เอกสาร)", "รายงาน สินค้าคงเหลือยกมา (เรียงตามรหัสสินค้า)", 0, 0},
        {StockKind::GoodsIssue, "Rep_Ic_Transdraw", "รายงาน - เบิกสินค้า", "tb_ic_transdraw", "tb_ic_transdraw_sub",
         "h.docno = s.docno AND h.flagdraw = s.flagdraw", "h.flagdraw = 'O'", "txtPersonid", "รหัสผู้เบิก", "h.empid",
         CodeKind::Employee, "รหัสผู้เบิก", "personid", "Dsr_Ic_Transdraw_Orderby_Date", "Dsr_Ic_Transdraw_Orderby_Person",
         "รายงาน เบิกสินค้า (เรียงตามวันที่เอกสาร)", "รายงาน เบิกสินค้า (เรียงตามรหัสผู้เบิก)", 0, 0},
        {StockKind::IssueReturn, "Rep_Ic_Transdraw_Return", "รายงาน - คืนสินค้า(เบิก)", "tb_ic_transdraw",
         "tb_ic_transdraw_sub", "h.docno = s.docno AND h.flagdraw = s.flagdraw", "h.flagdraw = 'I'", "txtPersonid",
         "รหัสผู้ส่งคืน", "h.empid", CodeKind::Employee, "รหัสผู้ส่งคืน", "personid", "Dsr_Ic_Transdrawreturn_Orderby_Date",
         "Dsr_Ic_Transdrawreturn_Orderby_Person", "รายงาน คืนสินค้าเบิก (เรียงตามวันที่เอกสาร)",
         "รายงาน คืนสินค้าเบิก (เรียงตามรหัสผู้ส่งคืน)", 0, 0},
        {StockKind::FinishedReceipt, "Rep_Ic_Trans", "รายงาน - รับสินค้าสำเร็จรูป", "tb_ic_trans", "tb_ic_trans_sub",
         "h.docno = s.docno AND h.flagdraw = s.flagdraw", "h.flagdraw = 'I'", "txtstoreid", "รหัสคลัง", "s.storeid",
         CodeKind::Store, "รหัสคลัง", "storeID", "Dsr_Ic_Trans_Orderby_Date", "Dsr_Ic_Trans_Orderby_StoreID",
         "รายงาน รับสินค้าสำเร็จรูป (เรียงตามวันที่เอกสาร)", "รายงาน รับสินค้าสำเร็จรูป (เรียงตามรหัสคลัง)", 0, 0},
        {StockKind::FinishedReturn, "Rep_Ic_Trans_return", "รายงาน - คืนสินค้าสำเร็จรูป", "tb_ic_trans", "tb_ic_trans_sub",
         "h.docno = s.docno AND h.flagdraw = s.flagdraw", "h.flagdraw = 'O'", "txtstoreid", "รหัสคลัง", "s.storeid",
         CodeKind::Store, "รหัสคลัง", "storeID", "Dsr_Ic_Transreturn_Orderby_Date", "Dsr_Ic_Transreturn_Orderby_StoreID",
         "รายงาน คืนสินค้าสำเร็จรูป (เรียงตามวันที่เอกสาร)", "รายงาน คืนสินค้าสำเร็จรูป (เรียงตามรหัสคลัง)", 61, 0},
        {StockKind::Adjustment, "Rep_Ic_Adjuststock", "รายงาน - ปรับปรุงสินค้า เพิ่ม/ลด", "tb_ic_adjuststock",
         "tb_ic_adjuststock_sub", "h.doctype = s.doctype AND h.docno = s.docno", "", "", "", "", CodeKind::Product,
         "รหัสสินค้า", "ProductID", "Dsr_Ic_Adjuststock_Orderby_Date", "Dsr_Ic_Adjuststock_Orderby_ProductID", "", "", 53,
         0},
    };
    return decls;
}

// The kind keeps each document's sign in its flag column (an adjustment up or down): the
// listing lists one sign, chosen in the dialog.
bool isAdjustment(const StockListingDecl& d) {
    // The combo in the dialog, the condition in the query and the title in makeReport() all depend
    // on this one test, so they appear together or not at all.
    const StockKindRow& k = stockKind(d.kind);
    return k.keyHasFlag() && k.flag.isEmpty();
}

QVector<RangePairDecl> listingPairs(const StockListingDecl& d) {
    QVector<RangePairDecl> pairs = {
        RangePairDecl(QStringLiteral("txtDate"), t("วันที่เอกสาร"), RangeKind::Date),
        RangePairDecl(QStringLiteral("txtDocno"), t("เลขที่เอกสาร"))
            .find(docSearch(d.kind, d.searchTitle, d.searchColumn)),
        RangePairDecl(QStringLiteral("txtProductID"), t("รหัสสินค้า")).codes(CodeKind::Product)};
    // Added only for kinds that declare a pair, and query() tests the same field before it reads
    // the pair.
    if (*d.pair) pairs << RangePairDecl(QString::fromLatin1(d.pair), t(d.pairCaption)).codes(d.pairCodes);
    return pairs;
}

// Serves every kind in stockListings(): the differences between the kinds lie in the declaration,
// and the methods branch only on what it contains. A new kind of the same shape therefore needs a
// row in the table rather than a class.
class StockListingDialog : public ReportDialog {
public:
    explicit StockListingDialog(const StockListingDecl& d)
        : ReportDialog(DialogDecl(QString::fromLatin1(d.form), t(d.caption), listingPairs(d))), m_decl(d) {
        m_declared.emptyReport = true;
        // The position in this combo is what counts later: index 0 means "+" and any other index
        // "-" in the condition and in the title, so the two entries must keep their order.
        if (isAdjustment(d))
            addCombo(QStringLiteral("cboDoctype"), t("ประเภทปรับปรุง"), {t("+ ปรับปรุงเพิ่ม"), t("-  ปรับปรุงลด")});
        addChoice(QStringLiteral("optShow"), t("เรียงข้อมูล"), {t("วันที่เอกสาร"), t(d.otherOrder)});
    }

protected:
    ReportQuery query(const ReportParams& p) const override {
        // The fixed condition and the sign come first and the ranges after them, joined in one
        // Criteria that keeps each value next to its text. For a goods issue with no range filled
        // in, only h.flagdraw = 'O' is sure to remain.
        Criteria c;
        if (*m_decl.fixed) c.add(QString::fromLatin1(m_decl.fixed));
        if (isAdjustment(m_decl))
            c.add(QStringLiteral("h.doctype = ?"),
                  {p.option(QStringLiteral("cboDoctype")).toInt() == 0 ? QStringLiteral("+") : QStringLiteral("-")});
        p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("h.docdate"));
        p.addRange(c, QStringLiteral("txtDocno"), QStringLiteral("h.docno"));
        p.addRange(c, QStringLiteral("txtProductID"), QStringLiteral("s.productid"));
        if (*m_decl.pair) p.addRange(c, QString::fromLatin1(m_decl.pair), QString::fromLatin1(m_decl.pairColumn));
        const bool byDate = p.option(QStringLiteral("optShow")).toInt() != 1;
        // Only kinds filtered by h.empid have the person selected; the others return NULL under
        // the same name. That way no column is requested from a header that may not have it, and
        // the result has the same columns for every kind.
        const QString person = *m_decl.pair && QLatin1String(m_decl.pairColumn) == QLatin1String("h.empid")
                                   ? QStringLiteral("h.empid")
                                   : QStringLiteral("NULL");
        // The product name stored on the document line wins, and the product table only fills in
        // where it is NULL, so a later renaming does not alter names already stored on lines. The
        // sort begins with the column the layout groups on; otherwise one group would be broken
        // into several.
        return buildQuery(
            QStringLiteral("SELECT h.docdate, h.docno, %1 AS personid, s.productid AS ProductID, "
                           "COALESCE(s.productname, pr.productname) AS ProductName, s.storeid AS storeID, u.unitname, "
                           "s.qty AS QTY, s.costperunit, s.total AS Total FROM %2 h INNER JOIN %3 s ON %4 "
                           "LEFT OUTER JOIN tb_ic_product pr ON pr.productid = s.productid "
                           "LEFT OUTER JOIN tb_ic_unit u ON u.unitid = s.unitid")
                .arg(person, QLatin1String(m_decl.header), QLatin1String(m_decl.lines), QLatin1String(m_decl.join)),
            c,
            byDate ? QStringLiteral("ORDER BY h.docdate, h.docno, s.rowitem")
                   : QStringLiteral("ORDER BY %1, h.docdate, h.docno, s.rowitem").arg(otherSortColumn()));
    }
    std::unique_ptr<Report> makeReport(const ReportParams& p) const override {
        const bool byDate = p.option(QStringLiteral("optShow")).toInt() != 1;
        StockListingLayout l;
        l.name = QString::fromLatin1(byDate ? m_decl.layoutByDate : m_decl.layoutOther);
        if (isAdjustment(m_decl)) {
            // The adjustment title is put together from the sign and the order. Index 0 sorted by
            // date gives "รายงาน ปรับปรุง" + "เพิ่ม" + "สินค้า (เรียงตามวันที่เอกสาร)".
            l.title = t("รายงาน ปรับปรุง") + (p.option(QStringLiteral("cboDoctype")).toInt() == 0 ? t("เพิ่ม") : t("ลด")) +
                      (byDate ? t("สินค้า (เรียงตามวันที่เอกสาร)") : t("สินค้า (เรียงตามรหัสสินค้า)"));
        } else {
            l.title = t(byDate ? m_decl.titleByDate : m_decl.titleOther);
        }
        // Must name the column that leads the ORDER BY in query() for the same option, since
        // groups are formed from neighbouring rows.
        l.groupColumn = byDate ? QStringLiteral("docdate") : QString::fromLatin1(m_decl.otherColumn);
        l.groupCaption = byDate ? t("วันที่เอกสาร") : t(m_decl.otherOrder);
        // The range line shows three pairs: date, number, and the kind's own pair if it has one,
        // otherwise the product. For a kind with its own pair the product range still filters the
        // rows but is not named on this line.
        l.pairs = QStringList{QStringLiteral("txtDate"), QStringLiteral("txtDocno")}
                  << (*m_decl.pair ? QString::fromLatin1(m_decl.pair) : QStringLiteral("txtProductID"));
        return makeStockListing(l, p);
    }

private:
    // Translates the result column of the second order into the table column to sort by. Anything
    // not named here sorts by product, so a new value of otherColumn needs its own line, or the
    // groups would break on a column the rows are not sorted by.
    QString otherSortColumn() const {
        const QString column = QString::fromLatin1(m_decl.otherColumn);
        if (column == QLatin1String("personid")) return QStringLiteral("h.empid");
        if (column == QLatin1String("storeID")) return QStringLiteral("s.storeid");
        return QStringLiteral("s.productid");
    }
    // A copy of the table row; its char pointers refer to string literals, which live as long as
    // the program.
    StockListingDecl m_decl;
};

}  // namespace

// The name must match a declared form exactly, including case. Any other name gives nullptr, also
// Rep_Ic_TransferStock, which has a class of its own, so the caller has to test the result.
ReportDialog* makeStockListingDialog(const QString& formName) {
    for (const StockListingDecl& d : stockListings())
        if (formName == QLatin1String(d.form)) return new StockListingDialog(d);
    return nullptr;
}

// The declared kinds in table order, followed by store transfers, whose listing is the separate
// dialog Rep_Ic_TransferStock.
QVector<StockKind> listedStockKinds() {
    QVector<StockKind> kinds;
    for (const StockListingDecl& d : stockListings()) kinds << d.kind;
    return kinds << StockKind::StoreTransfer;
}

// Exactly the names that makeStockListingDialog() accepts; unlike listedStockKinds() it does not
// include the transfer listing.
QStringList stockListingForms() {
    QStringList forms;
    for (const StockListingDecl& d : stockListings()) forms << QString::fromLatin1(d.form);
    return forms;
}

// ---- stock counts ------------------------------------------------------------------------

namespace {

// The product and store ranges exist only for the results. CountReportDialog::query() likewise
// reads them only for the results, so both places have to be changed together.
QVector<RangePairDecl> countPairs(const CountListingDecl& d) {
    const bool sheets = d.sheets;
    QVector<RangePairDecl> pairs = {
        RangePairDecl(QStringLiteral("txtDate"), t("วันที่เอกสาร"), RangeKind::Date),
        RangePairDecl(QStringLiteral("txtDocno"), t("เลขที่เอกสาร")).find(countKind(d.kind).search)};
    if (!sheets)
        pairs << RangePairDecl(QStringLiteral("txtProductID"), t("รหัสสินค้า")).codes(CodeKind::Product)
              << RangePairDecl(QStringLiteral("txtstoreid"), t("รหัสคลัง")).codes(CodeKind::Store);
    return pairs;
}

}  // namespace

// The last value of a row marks the count sheets. It decides the ranges, the order option, the
// tables read and the layout.
const QVector<CountListingDecl>& countListings() {
    static const QVector<CountListingDecl> rows{
        {CountKind::Sheet, QStringLiteral("Rep_Ic_Countstock_doc"), t("รายงาน - เอกสารตรวจนับสินค้า"), true},
        {CountKind::Result, QStringLiteral("Rep_Ic_Countstock"), t("รายงาน - ตรวจนับสินค้า"), false},
    };
    return rows;
}

CountReportDialog::CountReportDialog(const CountListingDecl& decl)
    : ReportDialog(DialogDecl(decl.form, decl.caption, countPairs(decl))), m_sheets(decl.sheets) {
    m_declared.emptyReport = true;
    // Sheets have a single order, by document, so they get no choice; nothing on the sheet path
    // reads optShow.
    if (!m_sheets) addChoice(QStringLiteral("optShow"), t("เรียงข้อมูล"), {t("วันที่เอกสาร"), t("รหัสคลัง")});
}

ReportQuery CountReportDialog::query(const ReportParams& p) const {
    Criteria c;
    p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("h.docdate"));
    p.addRange(c, QStringLiteral("txtDocno"), QStringLiteral("h.docno"));
    // The columns and joins common to sheets and results. They name the line table only by its
    // alias s, so each of the two statements must give its own line table that alias.
    const QString lines = QStringLiteral(
        "s.productid AS ProductID, COALESCE(s.productname, pr.productname) AS ProductName, "
        "s.storeid AS StoreID, st.storename AS StoreName, s.unitid, u.unitname AS UnitName, "
        "COALESCE(s.qty, 0) AS QTY, s.rowitem");
    const QString joins = QStringLiteral(
        "LEFT OUTER JOIN tb_ic_product pr ON pr.productid = s.productid "
        "LEFT OUTER JOIN tb_ic_store st ON st.storeid = s.storeid "
        "LEFT OUTER JOIN tb_ic_unit u ON u.unitid = s.unitid");
    // Returns before the product and store ranges are added, because the sheet dialog does not
    // declare them. Sorting by date, number and row keeps a document's lines together, as needed
    // for one document per page, even when two documents share a date.
    if (m_sheets)
        return buildQuery(QStringLiteral("SELECT h.docno AS DocNO, h.docdate, %1 FROM tb_ic_countstock_doc h "
                                         "INNER JOIN tb_ic_countstock_doc_sub s ON h.docno = s.docno %2")
                              .arg(lines, joins),
                          c, QStringLiteral("ORDER BY h.docdate, h.docno, s.rowitem"));
    p.addRange(c, QStringLiteral("txtProductID"), QStringLiteral("s.productid"));
    p.addRange(c, QStringLiteral("txtstoreid"), QStringLiteral("s.storeid"));
    const bool byDate = p.option(QStringLiteral("optShow")).toInt() != 1;
    // The difference is read as stored in diffst, not worked out from book and counted quantity.
    // Missing quantities become 0, so an uncounted line looks the same as one counted as 0. The
    // employee is outer-joined, so a count without a known counter still appears.
    return buildQuery(
        QStringLiteral("SELECT h.docno AS DocNO, h.docdate, h.empcount AS personid, e.empname AS personname, "
                       "h.description, %1, COALESCE(s.countst, 0) AS CountSt, COALESCE(s.diffst, 0) AS DiffSt, "
                       "s.description AS row_description FROM tb_ic_countstock h "
                       "INNER JOIN tb_ic_countstock_sub s ON h.docno = s.docno "
                       "LEFT OUTER JOIN tb_sys_employee e ON e.empid = h.empcount %2")
            .arg(lines, joins),
        c,
        byDate ? QStringLiteral("ORDER BY h.docdate, h.docno, s.rowitem")
               : QStringLiteral("ORDER BY s.storeid, h.docdate, h.docno, s.rowitem"));
}

std::unique_ptr<Report> CountReportDialog::makeReport(const ReportParams& p) const {
    if (m_sheets) return makeCountListing(CountListingKind::Sheets, p);
    // Uses the same option value as the ORDER BY in query(): 1 sorts by store first and prints
    // under the stores, anything else goes by date.
    return makeCountListing(p.option(QStringLiteral("optShow")).toInt() == 1 ? CountListingKind::ResultsByStore
                                                                             : CountListingKind::ResultsByDate,
                            p);
}

// ---- store transfers ---------------------------------------------------------------------

Rep_Ic_TransferStock::Rep_Ic_TransferStock()
    : ReportDialog(DialogDecl(
          QStringLiteral("Rep_Ic_TransferStock"), t("รายงาน - โอนย้ายคลัง"),
          {RangePairDecl(QStringLiteral("txtDate"), t("วันที่เอกสาร"), RangeKind::Date),
           RangePairDecl(QStringLiteral("txtDocno"), t("เลขที่เอกสาร")).find(docSearch(StockKind::StoreTransfer, 55, 1)),
           RangePairDecl(QStringLiteral("txtProductID"), t("รหัสสินค้า")).codes(CodeKind::Product)})) {
    m_declared.emptyReport = true;
    addChoice(QStringLiteral("optShow"), t("เรียงข้อมูล"), {t("วันที่เอกสาร"), t("รหัสสินค้า")});
}

ReportQuery Rep_Ic_TransferStock::query(const ReportParams& p) const {
    Criteria c;
    p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("h.docdate"));
    p.addRange(c, QStringLiteral("txtDocno"), QStringLiteral("h.docno"));
    p.addRange(c, QStringLiteral("txtProductID"), QStringLiteral("s.productid"));
    const bool byDate = p.option(QStringLiteral("optShow")).toInt() != 1;
    // The store table is joined twice, as so for the sending and si for the receiving store,
    // because one line names both. If a store code has no match or its name is NULL, the code
    // itself is shown instead. The sort keeps equal dates and numbers, or equal products, next to
    // each other, so the layout can leave repeats blank.
    return buildQuery(
        QStringLiteral("SELECT h.docdate, h.docno, s.productid AS ProductID, "
                       "COALESCE(s.productname, pr.productname) AS ProductName, s.qty AS QTY, u.unitname, "
                       "COALESCE(so.storename, s.stockout) AS stockname_out, "
                       "COALESCE(si.storename, s.stockin) AS stockname_in "
                       "FROM tb_ic_transfer h INNER JOIN tb_ic_transfer_sub s ON h.docno = s.docno "
                       "LEFT OUTER JOIN tb_ic_product pr ON pr.productid = s.productid "
                       "LEFT OUTER JOIN tb_ic_unit u ON u.unitid = s.unitid "
                       "LEFT OUTER JOIN tb_ic_store so ON so.storeid = s.stockout "
                       "LEFT OUTER JOIN tb_ic_store si ON si.storeid = s.stockin"),
        c,
        byDate ? QStringLiteral("ORDER BY h.docdate, h.docno, s.rowitem")
               : QStringLiteral("ORDER BY s.productid, h.docdate, h.docno, s.rowitem"));
}

std::unique_ptr<Report> Rep_Ic_TransferStock::makeReport(const ReportParams& p) const {
    // True selects the layout by date; the test is the one that picks the ORDER BY in query().
    return makeTransferListing(p.option(QStringLiteral("optShow")).toInt() != 1, p);
}

// ---- products ----------------------------------------------------------------------------

Rep_Ic_Product::Rep_Ic_Product() : Rep_Ic_Product(QStringLiteral("Rep_Ic_Product"), t("รายงาน - ข้อมูลสินค้า")) {}

// Shared with Rep_Ic_PriceSale, which passes its own form name and caption and so gets the same
// ranges, group option and product search.
Rep_Ic_Product::Rep_Ic_Product(const QString& form, const QString& caption)
    : ReportDialog(
          DialogDecl(form, caption,
                     {RangePairDecl(QStringLiteral("txtProductGroup"), t("รหัสกลุ่มสินค้า")).codes(CodeKind::ProductGroup),
                      RangePairDecl(QStringLiteral("txtProductID"), t("รหัสสินค้า")).codes(CodeKind::Product)})) {
    m_declared.emptyReport = true;
    addCheck(QStringLiteral("chkGroupID"), t("แยกตามกลุ่มสินค้า"), false);
}

// Only the product search is narrowed, to the groups entered in this dialog; the group search
// itself stays unrestricted.
SqlCondition Rep_Ic_Product::searchCondition(const RangePairDecl& pair) const {
    if (pair.name != QLatin1String("txtProductID")) return SqlCondition();
    return productsOfGroups(params(), QStringLiteral("txtProductGroup"));
}

ReportQuery Rep_Ic_Product::query(const ReportParams& p) const {
    Criteria c;
    const RangeValue product = p.range(QStringLiteral("txtProductID"));
    // Grouping changes which table leads. Under groups, a product whose group code is not in the
    // group table does not appear; in the flat list below it does, with "-" as its group name.
    if (p.option(QStringLiteral("chkGroupID")).toBool()) {
        // The groups drive the list: a group without products gives one row.
        p.addRange(c, QStringLiteral("txtProductGroup"), QStringLiteral("g.groupid"));
        // Under groups this also decides about empty groups: their product code is NULL, so they
        // are listed while the product range is empty and fall out once it has a bound.
        c.textRange(QStringLiteral("pr.productid"), product.from, product.to);
        return buildQuery(QStringLiteral("SELECT g.groupid AS GroupID, g.groupname AS GroupName, pr.productid, "
                                         "pr.productname, u.unitname AS UnitName FROM tb_ic_productgroup g "
                                         "LEFT OUTER JOIN tb_ic_product pr ON pr.groupid = g.groupid "
                                         "LEFT OUTER JOIN tb_ic_unit u ON pr.default_unit = u.unitid"),
                          c, QStringLiteral("ORDER BY g.groupid, pr.productid"));
    }
    p.addRange(c, QStringLiteral("txtProductGroup"), QStringLiteral("pr.groupid"));
    c.textRange(QStringLiteral("pr.productid"), product.from, product.to);
    return buildQuery(QStringLiteral("SELECT pr.productid, pr.productname, u.unitname, pr.groupid AS GroupID, "
                                     "COALESCE(g.groupname, '-') AS Groupname FROM tb_ic_product pr "
                                     "LEFT OUTER JOIN tb_ic_unit u ON pr.default_unit = u.unitid "
                                     "LEFT OUTER JOIN tb_ic_productgroup g ON pr.groupid = g.groupid"),
                      c, QStringLiteral("ORDER BY pr.productid"));
}

std::unique_ptr<Report> Rep_Ic_Product::makeReport(const ReportParams& p) const {
    // The second argument leaves the prices out; Rep_Ic_PriceSale passes true to the same layout.
    return makeProductList(p.option(QStringLiteral("chkGroupID")).toBool(), false, p);
}

// ---- sale price list ---------------------------------------------------------------------

Rep_Ic_PriceSale::Rep_Ic_PriceSale() : Rep_Ic_Product(QStringLiteral("Rep_Ic_PriceSale"), t("รายงาน - ราคาสินค้า")) {}

ReportQuery Rep_Ic_PriceSale::query(const ReportParams& p) const {
    const bool byGroup = p.option(QStringLiteral("chkGroupID")).toBool();
    Criteria c;
    // The group column follows the leading table: the flat price list does not join the group
    // table, so its range has to be tested on the product's own group code.
    p.addRange(c, QStringLiteral("txtProductGroup"),
               byGroup ? QStringLiteral("g.groupid") : QStringLiteral("pr.groupid"));
    const RangeValue product = p.range(QStringLiteral("txtProductID"));
    c.textRange(QStringLiteral("pr.productid"), product.from, product.to);
    // A product without a detail row stays on the list with three prices of 0 and "-" as its sale
    // unit. The unit name belongs to the sale unit of the detail row, not to the product's default
    // unit as in the plain product list.
    const QString prices = QStringLiteral(
        "pr.productid, pr.productname, COALESCE(d.sale_price_level1, 0) AS pricesale1, "
        "COALESCE(d.sale_price_level2, 0) AS pricesale2, COALESCE(d.sale_price_level3, 0) AS pricesale3, "
        "COALESCE(d.sale_unit, '-') AS saleunit, u.unitname AS saleunitname");
    const QString joins = QStringLiteral(
        "LEFT OUTER JOIN tb_ic_product_detail d ON d.productid = pr.productid "
        "LEFT OUTER JOIN tb_ic_unit u ON u.unitid = d.sale_unit");
    if (byGroup)
        // The groups drive the list: a group without products gives one row.
        return buildQuery(QStringLiteral("SELECT g.groupid AS GroupID, g.groupname AS GroupName, %1 "
                                         "FROM tb_ic_productgroup g LEFT OUTER JOIN tb_ic_product pr ON pr.groupid = "
                                         "g.groupid %2")
                              .arg(prices, joins),
                          c, QStringLiteral("ORDER BY g.groupid, pr.productid"));
    return buildQuery(QStringLiteral("SELECT %1 FROM tb_ic_product pr %2").arg(prices, joins), c,
                      QStringLiteral("ORDER BY pr.productid"));
}

std::unique_ptr<Report> Rep_Ic_PriceSale::makeReport(const ReportParams& p) const {
    return makeProductList(p.option(QStringLiteral("chkGroupID")).toBool(), true, p);
}

// ---- over- and under-stock ---------------------------------------------------------------

StockLimitDialog::StockLimitDialog(bool over)
    : ReportDialog(DialogDecl(over ? QStringLiteral("Rep_Ic_OverStock") : QStringLiteral("Rep_Ic_DownStock"),
                              over ? t("รายงาน - สินค้าสูงกว่ายอดคงเหลือสูงสุด") : t("รายงาน - สินค้าต่ำกว่ายอดคงเหลือต่ำสุด"),
                              {RangePairDecl(QStringLiteral("txtDate"), t("ณ วันที่ "), RangeKind::AtDate),
                               RangePairDecl(QStringLiteral("txtProductID"), t("รหัสสินค้า")).codes(CodeKind::Product)})),
      m_over(over) {
    m_declared.emptyReport = true;
}

ReportQuery StockLimitDialog::query(const ReportParams& p) const {
    return stockLimitQuery(gobjConnection().dialect(), p, m_over);
}

std::unique_ptr<Report> StockLimitDialog::makeReport(const ReportParams& p) const {
    return makeStockLimitList(m_over, p);
}

// The under-stock report wants its as-at date before any output is chosen.
bool StockLimitDialog::outputAllowed() {
    // The over-stock report goes ahead without any check of its date.
    if (m_over) return true;
    const DateBox* box = dateBox(QStringLiteral("txtDate"), 0);
    // Both tests are needed to pass: the box must be filled and must hold a real date. Otherwise
    // the user gets the message and the output is refused.
    if (!box->IsEmpty() && box->Date().isValid()) return true;
    MsgBox(t("โปรดคำนวนยอดคงเหลือ ก่อนออกรายงาน.."), MsgStyle::Information);
    return false;
}

// ---- stock on hand -----------------------------------------------------------------------

Rep_Ic_Remain::Rep_Ic_Remain()
    : ReportDialog(DialogDecl(QStringLiteral("Rep_Ic_Remain"), t("รายงาน - สินค้าคงเหลือ(FIFO)"),
                              {RangePairDecl(QStringLiteral("txtDate"), t("ณ วันที่"), RangeKind::AtDate),
                               RangePairDecl(QStringLiteral("txtstoreid"), t("รหัสคลังสินค้า")).codes(CodeKind::Store),
                               RangePairDecl(QStringLiteral("txtProductID"), t("รหัสสินค้า")).codes(CodeKind::Product)})) {
    // The pointer is kept because the state of this box controls the order choices added below.
    QCheckBox* cost = addCheck(QStringLiteral("chkShow"), t("แสดงต้นทุนสินค้า"), false);
    addCheck(QStringLiteral("chkMovement"), t("เฉพาะที่มีการเคลื่อนไหว"), true);
    addChoice(QStringLiteral("optShow"), t("เรียงข้อมูล"), {t("รหัสคลังสินค้า"), t("รหัสสินค้า")});
    // The cost report has one order: product and layer.
    const auto orders = [this](bool costShown) {
        // Covers the two entries of optShow by index, so the bound has to follow if an entry is
        // added. The choices must already exist when this runs, which is why the connection and
        // the first call come after addChoice.
        for (int i = 0; i < 2; ++i) choice(QStringLiteral("optShow"), i)->setEnabled(!costShown);
    };
    // Passing this as context ends the connection when the dialog is destroyed, so the lambda
    // cannot run on a dialog that is gone.
    connect(cost, &QCheckBox::toggled, this, orders);
    // toggled is emitted only when the state changes, so the initial state has to be applied by
    // hand.
    orders(cost->isChecked());
}

ReportQuery Rep_Ic_Remain::query(const ReportParams& p) const {
    // The cost option switches to another query with other columns. makeReport() tests the same
    // option, because each layout fits only the result of its own query.
    if (p.option(QStringLiteral("chkShow")).toBool()) return fifoStockQuery(p);
    return stockOnHandQuery(gobjConnection().dialect(), p);
}

std::unique_ptr<Report> Rep_Ic_Remain::makeReport(const ReportParams& p) const {
    if (p.option(QStringLiteral("chkShow")).toBool()) return makeFifoStock(p);
    // The same test as in stockOnHandQuery(): true groups by store, matching rows sorted by store
    // first.
    return makeStockOnHand(p.option(QStringLiteral("optShow")).toInt() != 1, p);
}

// ---- movement summary --------------------------------------------------------------------

Rep_Ic_Movement::Rep_Ic_Movement()
    : ReportDialog(
          DialogDecl(QStringLiteral("Rep_Ic_Movement"), t("รายงาน - สรุปการเคลื่อนไหวสินค้า"),
                     {RangePairDecl(QStringLiteral("txtDate"), t("วันที่เอกสาร"), RangeKind::Date),
                      RangePairDecl(QStringLiteral("txtgroupid"), t("รหัสกลุ่มสินค้า")).codes(CodeKind::ProductGroup),
                      RangePairDecl(QStringLiteral("txtProductID"), t("รหัสสินค้า")).codes(CodeKind::Product)})) {
    m_declared.emptyReport = true;
    addCheck(QStringLiteral("chkMovement"), t("เฉพาะที่มีการเคลื่อนไหว"), true);
}

bool Rep_Ic_Movement::ready() {
    // Both ends of the period are needed: the first for what is brought forward.
    const char* messages[2] = {"โปรดระบุ วันที่เริ่มต้น..", "โปรดระบุ วันที่สิ้นสุด.."};
    // Checks the first date, then the last, and stops at the first empty one, so the user sees one
    // message and finds the cursor in the box concerned. The index is shared by the boxes and the
    // messages, so their orders must agree.
    for (int i = 0; i < 2; ++i) {
        DateBox* box = dateBox(QStringLiteral("txtDate"), i);
        if (!box->IsEmpty()) continue;
        MsgBox(t(messages[i]), MsgStyle::Information);
        box->setFocus();
        return false;
    }
    return true;
}

// Limits the product search to the entered groups, as in the ledger dialog; the group pair gets an
// empty condition.
SqlCondition Rep_Ic_Movement::searchCondition(const RangePairDecl& pair) const {
    if (pair.name != QLatin1String("txtProductID")) return SqlCondition();
    return productsOfGroups(params(), QStringLiteral("txtgroupid"));
}

ReportQuery Rep_Ic_Movement::query(const ReportParams& p) const {
    return movementSummaryQuery(gobjConnection().dialect(), p);
}

std::unique_ptr<Report> Rep_Ic_Movement::makeReport(const ReportParams& p) const { return makeMovementSummary(p); }

}  // namespace reports
