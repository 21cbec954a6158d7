/*
 * Builds the SQL and the option dialogs of the cost reports. A dialog declares its ranges, and its
 * query() and makeReport() hand the entered parameters to one query function here and to one
 * layout factory from CostLayouts.h. The query functions collect conditions and bound values in
 * Criteria; a value's place in the list must match the place of its ? in the finished text. They
 * read the rows of tb_ic_stockcard (first in, first out) or tb_ic_stockcardavg (moving average)
 * and bring in the names by outer joins.
 */
#include "reports/stock/CostReportDialogs.h"

#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "reports/stock/CostLayouts.h"

using namespace rpt;

namespace reports {

namespace {

QString t(const char* s) { return QString::fromUtf8(s); }

// The card columns, null as 0.
QString cardFigures(const QString& card) {
    // The two loops cross three parts with three figures, giving nine columns in the order IN,
    // OUT, BAL. For card "c" the first is COALESCE(c.IN_QTY, 0) AS IN_QTY; the alias drops the
    // prefix, so both cards give the same names.
    QStringList cols;
    for (const char* part : {"IN", "OUT", "BAL"})
        for (const char* what : {"QTY", "COST", "AMOUNT"})
            cols
                << QStringLiteral("COALESCE(%1.%2_%3, 0) AS %2_%3").arg(card, QLatin1String(part), QLatin1String(what));
    return cols.join(QStringLiteral(", "));
}

}  // namespace

ReportQuery costCardQuery(const ReportParams& p, bool average) {
    Criteria c;
    p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("c.DOCDATE"));
    p.addRange(c, QStringLiteral("txtProductID"), QStringLiteral("c.PROID"));
    QString select = QStringLiteral(
                         "SELECT c.DOCNO AS docno, c.DOCDATE AS docdate, %1, c.PROID AS productid, p.productname, "
                         "'[' || c.PROID || ']  ' || COALESCE(p.productname, '') AS productname_full, "
                         "c.UNITID AS unitid, u.unitname, c.ITEMNO AS itemno")
                         .arg(cardFigures(QStringLiteral("c")));
    QString from = average ? QStringLiteral(" FROM tb_ic_stockcardavg c") : QStringLiteral(" FROM tb_ic_stockcard c");
    if (average) {
        // A receipt shows its document's own lines of the product, taken together so
        // that the card row prints once; a sales return, whose lines carry its selling
        // price, the card's receipt at the cost it came back at.
        select += QStringLiteral(
            ", CASE WHEN ROUND(COALESCE(c.IN_QTY, 0), 4) = 0 THEN 0 WHEN r.DOCNO IS NULL THEN c.IN_QTY "
            "ELSE COALESCE(r.AMOUNT, 0) END AS AMOUNT, "
            "CASE WHEN ROUND(COALESCE(c.IN_QTY, 0), 4) = 0 THEN 0 WHEN r.DOCNO IS NULL THEN COALESCE(c.IN_AMOUNT, 0) "
            "ELSE COALESCE(r.TOTAL, 0) END AS TOTAL");
        // The subquery groups by document and product, so it offers at most one row for a card row
        // to join. Receipt lines of 10 at 5 and 4 at 6 become AMOUNT 14 and TOTAL 74. Rows of type
        // SR are left out, so r.DOCNO is null for a sales return and the CASE above falls back to
        // the card's own IN_QTY and IN_AMOUNT.
        from +=
            QStringLiteral(
                " LEFT OUTER JOIN (SELECT DOCNO, PRODUCTID, SUM(AMOUNT) AS AMOUNT, SUM(%1) AS TOTAL "
                "FROM v_ic_cal WHERE EFFACTSTOCK = '+' AND UPPER(DOCTYPE) <> 'SR' GROUP BY DOCNO, PRODUCTID) r "
                "ON r.DOCNO = c.DOCNO AND r.PRODUCTID = c.PROID")
                .arg(gobjConnection().dialect().exactMultiply(QStringLiteral("AMOUNT"), QStringLiteral("COSTPERUNIT")));
    }
    from += QStringLiteral(
        " LEFT OUTER JOIN tb_ic_product p ON p.productid = c.PROID "
        "LEFT OUTER JOIN tb_ic_unit u ON u.unitid = c.UNITID");
    // The card numbers each product's rows in the costing order (undated first, then by
    // date), the same on both engines.
    return buildQuery(select + from, c,
                      average ? QStringLiteral("ORDER BY c.PROID, c.ITEMNO")
                              : QStringLiteral("ORDER BY c.PROID, c.ITEMNO, c.ROWITEM"));
}

// Finds the last card row of each product and reads the balance from it, so nothing is added up
// here. With rows 1 (5 January), 2 (3 February) and 3 (9 March) and an as-at date of 28 February,
// MAX(ITEMNO) is 2 and row 2 supplies the figures. A product with no row by that date does not
// appear.
ReportQuery averageStockQuery(const ReportParams& p) {
    const QDate asAt = gobjKeelwork().Str2Date(p.range(QStringLiteral("txtDate")).from);
    const RangeValue product = p.range(QStringLiteral("txtProductID"));
    Criteria last;
    // Undated rows come first in the costing order, so they count as before the as-at date; a
    // plain DOCDATE <= ? would drop them, since a comparison with null is not true.
    last.add(QStringLiteral("(DOCDATE <= ? OR DOCDATE IS NULL)"), {asAt});
    last.textRange(QStringLiteral("PROID"), product.from, product.to);
    ReportQuery q;
    // The values of last go in first because its text fills %1 in the inner query, ahead of the
    // outer WHERE whose values follow below.
    q.values = last.values;
    Criteria c;
    c.textRange(QStringLiteral("p.productid"), product.from, product.to);
    q.sql = QStringLiteral(
                "SELECT c.PROID AS productid, p.productname, u.unitname, COALESCE(c.BAL_QTY, 0) AS QTY, "
                "COALESCE(c.BAL_COST, 0) AS COST, COALESCE(c.BAL_AMOUNT, 0) AS AMOUNT "
                "FROM (SELECT PROID, MAX(ITEMNO) AS ITEMNO FROM tb_ic_stockcardavg WHERE %1 GROUP BY PROID) m "
                "INNER JOIN tb_ic_stockcardavg c ON c.PROID = m.PROID AND c.ITEMNO = m.ITEMNO "
                "LEFT OUTER JOIN tb_ic_product p ON p.productid = c.PROID "
                "LEFT OUTER JOIN tb_ic_unit u ON u.unitid = c.UNITID")
                .arg(last.text);
    if (!c.text.isEmpty()) {
        q.sql += QStringLiteral(" WHERE ") + c.text;
        q.values << c.values;
    }
    q.sql += QStringLiteral(" ORDER BY c.PROID");
    return q;
}

// Finds the product's last movement row m and keeps the card rows from there on that still hold a
// balance. If the last issue is ROWITEM 40 with balance 0 and rows 41 and 42 restate layers of 5
// and 8, MAX(ROWITEM) is 40 and rows 41 and 42 are returned.
ReportQuery fifoStockQuery(const ReportParams& p) {
    const QDate asAt = gobjKeelwork().Str2Date(p.range(QStringLiteral("txtDate")).from);
    const RangeValue store = p.range(QStringLiteral("txtstoreid"));
    const RangeValue product = p.range(QStringLiteral("txtProductID"));
    // Gives the date, store and product conditions for one table alias. The inner and outer reads
    // need the same limits; otherwise rows dated after the as-at day, whose ROWITEM is also past
    // m, would come back as open layers.
    const auto inRange = [&](const QString& card) {
        Criteria c;
        c.add(QStringLiteral("(%1.DOCDATE <= ? OR %1.DOCDATE IS NULL)").arg(card), {asAt});
        c.textRange(card + QStringLiteral(".STOREID"), store.from, store.to);
        c.textRange(card + QStringLiteral(".PROID"), product.from, product.to);
        return c;
    };
    // A movement's first row carries its receipt or issue, priced or not; the rows after
    // it restate the layers it left.
    Criteria last = inRange(QStringLiteral("l"));
    // Without this, MAX(ROWITEM) would land on the last restating row, 42 in the example, and the
    // layer in row 41 would be lost.
    last.add(QStringLiteral("(l.IN_QTY IS NOT NULL OR l.OUT_QTY IS NOT NULL)"));
    Criteria rows = inRange(QStringLiteral("c"));
    rows.add(QStringLiteral("COALESCE(c.BAL_QTY, 0) <> 0"));
    ReportQuery q;
    q.values << last.values << rows.values;
    q.sql = QStringLiteral(
                "SELECT c.ROWITEM AS rowitem, c.DOCNO AS docno, c.DOCDATE, c.STOREID, c.PROID AS PRODUCTID, "
                "p.productname, u.unitname, c.BAL_QTY AS QTY, COALESCE(c.BAL_COST, 0) AS COST, "
                "COALESCE(c.BAL_AMOUNT, 0) AS AMOUNT FROM tb_ic_stockcard c "
                "INNER JOIN (SELECT l.PROID, MAX(l.ROWITEM) AS ROWITEM FROM tb_ic_stockcard l WHERE %1 "
                "GROUP BY l.PROID) m ON m.PROID = c.PROID AND c.ROWITEM >= m.ROWITEM "
                "LEFT OUTER JOIN tb_ic_unit u ON u.unitid = c.UNITID "
                "LEFT OUTER JOIN tb_ic_product p ON p.productid = c.PROID WHERE %2 ORDER BY c.PROID, c.ROWITEM")
                .arg(last.text, rows.text);
    return q;
}

// Starts from the issue rows of the average card and looks up the customer through the two sale
// tables. UNION removes equal pairs, so a document found in both with the same customer still
// joins once and its lines are not doubled. An issue with no sale document keeps a null personid
// and an empty personname.
ReportQuery grossProfitQuery(const ReportParams& p) {
    Criteria c;
    c.add(QStringLiteral("COALESCE(c.OUT_QTY, 0) <> 0"));
    p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("c.DOCDATE"));
    p.addRange(c, QStringLiteral("txtDocno"), QStringLiteral("c.DOCNO"));
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("s.personid"));
    p.addRange(c, QStringLiteral("txtProductID"), QStringLiteral("c.PROID"));
    return buildQuery(
        QStringLiteral(
            "SELECT c.DOCNO AS docno, c.DOCDATE AS docdate, s.personid, "
            "TRIM(COALESCE(px.prefixname, '') || ' ' || COALESCE(ap.name, '')) AS personname, c.PROID AS productid, "
            "pr.productname, u.unitname, COALESCE(c.OUT_QTY, 0) AS QTY, COALESCE(c.OUT_PRICESALE, 0) AS PRICESALE, "
            "COALESCE(c.OUT_COST, 0) AS COST FROM tb_ic_stockcardavg c "
            "LEFT OUTER JOIN (SELECT docno, personid FROM tb_sal_salecash UNION "
            "SELECT docno, personid FROM tb_sal_saledebit) s ON s.docno = c.DOCNO "
            "LEFT OUTER JOIN tb_ar_person ap ON ap.id = s.personid "
            "LEFT OUTER JOIN tb_sys_prefix px ON px.prefixid = ap.prefixid "
            "LEFT OUTER JOIN tb_ic_product pr ON pr.productid = c.PROID "
            "LEFT OUTER JOIN tb_ic_unit u ON u.unitid = c.UNITID"),
        c, QStringLiteral("ORDER BY c.DOCNO, c.PROID, c.ITEMNO"));
}

// ---- stock cards ---------------------------------------------------------------------------

namespace {
// Returns the declaration by value, so the constructor below can hand it to its base class. The
// two cards differ in name and title and share the ranges.
DialogDecl costCardDecl(bool average) {
    DialogDecl d(average ? QStringLiteral("Rep_Ic_CostAVG") : QStringLiteral("Rep_Ic_Cost"),
                 average ? t("รายงาน - ต้นทุนสินค้า(Average)") : t("รายงาน - ต้นทุนสินค้า(FIFO)"),
                 {RangePairDecl(QStringLiteral("txtDate"), t("วันที่เอกสาร"), RangeKind::Date),
                  RangePairDecl(QStringLiteral("txtProductID"), t("รหัสสินค้า")).codes(CodeKind::Product)});
    // Nine columns of a year's figures (and the average card's four places) need a
    // landscape page (makeCostCard).
    d.orientation = 2;
    return d;
}
}  // namespace

// The base class is built before m_average, so the declaration is chosen from the parameter, not
// the member.
CostCardDialog::CostCardDialog(bool average) : ReportDialog(costCardDecl(average)), m_average(average) {
    addCheck(QStringLiteral("chkNewPage"), t("แสดง สินค้า/หน้า"), false);
}

// The same m_average must pick both the query and the layout: the receipt columns AMOUNT and TOTAL
// exist only in the average query.
ReportQuery CostCardDialog::query(const ReportParams& p) const { return costCardQuery(p, m_average); }

std::unique_ptr<Report> CostCardDialog::makeReport(const ReportParams& p) const { return makeCostCard(m_average, p); }

// ---- stock on hand at average cost ------------------------------------------------------------

Rep_Ic_Remain_Average::Rep_Ic_Remain_Average()
    : ReportDialog(DialogDecl(QStringLiteral("Rep_Ic_Remain_Average"), t("รายงาน - สินค้าคงเหลือ (Average)"),
                              {RangePairDecl(QStringLiteral("txtDate"), t("ณ วันที่"), RangeKind::AtDate),
                               RangePairDecl(QStringLiteral("txtProductID"), t("รหัสสินค้า")).codes(CodeKind::Product)})) {
}

ReportQuery Rep_Ic_Remain_Average::query(const ReportParams& p) const { return averageStockQuery(p); }

std::unique_ptr<Report> Rep_Ic_Remain_Average::makeReport(const ReportParams& p) const { return makeAverageStock(p); }

// ---- gross profit ----------------------------------------------------------------------------

Rep_Ic_Analyst_Profit_Average::Rep_Ic_Analyst_Profit_Average()
    : ReportDialog(DialogDecl(QStringLiteral("Rep_Ic_Analyst_Profit_Average"), t("รายงาน - กำไรขั้นต้นจากการขาย"),
                              {RangePairDecl(QStringLiteral("txtDate"), t("วันที่เอกสาร"), RangeKind::Date),
                               RangePairDecl(QStringLiteral("txtDocno"), t("เลขที่เอกสาร")),
                               RangePairDecl(QStringLiteral("txtPersonid"), t("รหัสลูกค้า")).codes(CodeKind::Customer),
                               RangePairDecl(QStringLiteral("txtProductID"), t("รหัสสินค้า")).codes(CodeKind::Product)})) {
}

ReportQuery Rep_Ic_Analyst_Profit_Average::query(const ReportParams& p) const { return grossProfitQuery(p); }

// The query has no profit column; the profit and its percentage are left to the layout made here.
std::unique_ptr<Report> Rep_Ic_Analyst_Profit_Average::makeReport(const ReportParams& p) const {
    return makeGrossProfit(p);
}

}  // namespace reports
