/*
 * Builds two printed reports and the dialogs that ask for their ranges: discounts per document,
 * grouped by date or customer, and net sales or purchases ranked by one key. A dialog's options
 * arrive as ReportParams and feed both the SQL and the layout, so the two must read an option the
 * same way. The query names its columns as the layout binds them. While the ranking prints, the
 * layout numbers the rows and works out their shares, carrying the rank and the sum of the shares
 * from row to row until the report footer takes them.
 */
#include "reports/trading/SalesRankings.h"

#include "core/Utf8.h"
#include "reportengine/ListingFrame.h"
#include "reportengine/ReportFormat.h"
#include "reports/trading/SalesAnalyses.h"

using namespace rpt;

namespace reports {

namespace {

const QString kMoney = QStringLiteral("#,##0.00");
constexpr double kLeft = ListingFrame::kLeft;
constexpr double kRow = ListingFrame::kRow;

// A total under its column in a footer, summed by the engine.
void total(Section& s, const Column& c, double x, SumScope scope, const QString& prefix) {
    // The item name drops the leading txt of the column's item and takes the footer's prefix
    // instead: txtsumffa with the prefix txtSub becomes txtSubsumffa.
    s.field(prefix + c.item.mid(3), {x, 40, c.width, 300}, c.dataField).bold().right().fmt(c.format).summed(scope);
}

// Totals under every money column of a row laid from the left edge.
void totals(Section& s, const QVector<Column>& cols, double indent, SumScope scope, const QString& prefix) {
    // x starts at the left edge of the row and moves past the text columns too, so a total lands
    // under its own figures. Text columns of 945, 1169 and 1900 would put the first total at kLeft
    // + 4014.
    double x = kLeft + indent;
    for (const Column& c : cols) {
        // A column counts as a figure when it is right-aligned and has a format; a right-aligned
        // column that must stay out of the sums has to leave its format empty.
        if (c.align == Align::Right && !c.format.isEmpty()) total(s, c, x, scope, prefix);
        x += c.width;
    }
}

// Lines up the three items of a count from the left edge, at kLeft, kLeft + 1020 and kLeft + 1640
// when all are found. Their top and height stay as they were.
void countsLeft(Section& s, const char* a, const char* n, const char* b) {
    double x = kLeft;
    for (const char* name : {a, n, b})
        if (Item* it = s.find(QLatin1String(name))) {
            // n is compared as a pointer, which works because the loop runs over the very pointers
            // passed in.
            const double w = name == n ? 600 : 1000;
            it->rect = {x, it->rect.top(), w, it->rect.height()};
            // An item that is not found takes no room, so the next one stands in its place.
            x += w + 20;
        }
}

// ---- Discounts ---------------------------------------------------------------------------

class DiscountSummary : public ListingFrame {
public:
    // The flag decides the group key, the header and the columns together, and it must match the
    // sort of Rep_Sal_Summary_Discount::query: with rows sorted by date but grouped on personid,
    // the documents of one customer would no longer stand together.
    DiscountSummary(bool byCustomer, const ReportParams& p)
        : ListingFrame(byCustomer ? QStringLiteral("Dsr_Sal_Summary_Discount_Orderby_personid")
                                  : QStringLiteral("Dsr_Sal_Summary_Discount_Orderby_date"),
                       QStringLiteral("รายงาน สรุปส่วนลดจ่าย (เรียงตาม%1)")
                           .arg(byCustomer ? QStringLiteral("รหัสลูกค้า") : QStringLiteral("วันที่เอกสาร")),
                       QStringLiteral("SAL"), p) {
        // The group heads with its caption: the date, or the customer's code and name; the
        // rows then leave that column out.
        Group& g = addCountedGroup(byCustomer ? QStringLiteral("personid") : QStringLiteral("docdate"),
                                   QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"));
        // The header's items begin at 15 and are kRow - 30 high, so they end at kRow - 15 and
        // leave 45 free below them.
        g.header.height = kRow + 30;
        if (byCustomer) {
            g.header.label(QStringLiteral("Label23"), {kLeft, 15, 900, kRow - 30}, QStringLiteral("ลูกค้า")).bold();
            // No data field is bound here, as the text joins two columns; formatSection sets it
            // for the group header.
            g.header.field(QStringLiteral("txtPersonName"), {990, 15, 8280, kRow - 30}).bold();
        } else {
            g.header.label(QStringLiteral("Label4"), {59, 15, 1004, kRow - 30}, QStringLiteral("วันที่เอกสาร")).bold();
            g.header.field(QStringLiteral("txtDocdate"), {1075, 15, 1016, kRow - 30}, QStringLiteral("docdate")).bold();
        }
        QVector<Column> cols;
        if (byCustomer)
            cols = {{QStringLiteral("วันที่เอกสาร"), QStringLiteral("txtdocdate"), QStringLiteral("docdate"), 945},
                    {QStringLiteral("เลขที่เอกสาร"), QStringLiteral("txtdocno"), QStringLiteral("docno"), 1169},
                    {QStringLiteral("เลขที่ PO"), QStringLiteral("txtdocno_po"), QStringLiteral("docno_po"), 1900},
                    {QStringLiteral("ยอดเงิน PO"), QStringLiteral("txtamount"), QStringLiteral("amount"), 1250,
                     Align::Right, kMoney}};
        else
            cols = {{QStringLiteral("เลขที่เอกสาร"), QStringLiteral("txtdocno"), QStringLiteral("docno"), 1021},
                    {QStringLiteral("เลขที่ PO"), QStringLiteral("txtdocno_po"), QStringLiteral("docno_po"), 900},
                    {QStringLiteral("ชื่อลูกค้า"), QStringLiteral("txtpersonname"), QStringLiteral("personname"), 1875},
                    {QStringLiteral("ยอดเงินสุทธิ"), QStringLiteral("txtamount"), QStringLiteral("amount"), 1170,
                     Align::Right, kMoney}};
        // Appended after the columns of either order, so the discount kinds and their sum close
        // the row. Through total() their names also give the footers' names: txttotalamount
        // becomes txtSubtotalamount and txtGrandtotalamount.
        cols.append(
            {{QStringLiteral("FFA"), QStringLiteral("txtsumffa"), QStringLiteral("sumffa"), 1046, Align::Right, kMoney},
             {QStringLiteral("FFD"), QStringLiteral("txtsumffd"), QStringLiteral("sumffd"), 1051, Align::Right, kMoney},
             {QStringLiteral("NSD"), QStringLiteral("txtsumnsd"), QStringLiteral("sumnsd"), 1051, Align::Right, kMoney},
             {QStringLiteral("REDATE"), QStringLiteral("txtsumredate"), QStringLiteral("sumredate"), 1051, Align::Right,
              kMoney},
             {QStringLiteral("รวมทั้งสิ้น"), QStringLiteral("txttotalamount"), QStringLiteral("totalamount"), 1063,
              Align::Right, kMoney}});
        // Laid with the room their figures need, as the footers' totals stand under them.
        cols = columnsWithRoomForFigures(cols);
        // The same adjusted list goes to setColumns and to totals below; a list with other widths
        // in either place would shift the totals away from their figures.
        setColumns(cols);
        // txtpersonname is a detail column in the date order only, so the order is tested before
        // the lookup. The lookup also has to follow setColumns, which is given that column.
        if (!byCustomer && p.option(QStringLiteral("chkCanGrow")).toBool())
            layout.detail.find(QStringLiteral("txtpersonname"))->grow();
        // countsLeft finds its items by name, so the report footer has to be filled before it is
        // called.
        setReportFooter(QStringLiteral("txtCount_Grand"));
        countsLeft(g.footer, "Label5", "txtCount_Sub", "Label6");
        countsLeft(layout.reportFooter, "Text25", "txtCount_Grand", "Text26");
        // One column list is summed twice, per group and for the whole report; the prefixes keep
        // the names of the two sets apart.
        totals(g.footer, cols, 0, SumScope::Group, QStringLiteral("txtSub"));
        totals(layout.reportFooter, cols, 0, SumScope::Report, QStringLiteral("txtGrand"));
    }

protected:
    QString rangeLine() const override { return QStringLiteral("จาก ") + m_params.rangeText(); }
    void formatSection(SectionRun& s) override {
        // Only the header of the customer order holds txtPersonName, so the lookup also tells the
        // orders apart and a date header passes untouched. A row with personid C01 and personname
        // ABC heads its group as C01 - ABC.
        if (s.kind() == SectionKind::GroupHeader && s.hasRow() && s.section().find(QStringLiteral("txtPersonName")))
            s.setText(QStringLiteral("txtPersonName"), s.value(QStringLiteral("personid")).toString() +
                                                           QStringLiteral(" - ") +
                                                           s.value(QStringLiteral("personname")).toString());
    }
};

// ---- Ranking -----------------------------------------------------------------------------

struct RankKey {
    // Column of the lines view that is grouped on; the key column of the detail reads it too, and
    // it is the last term of the sort.
    const char* key;
    // The alias the query gives to nameSql and the field the name column reads.
    const char* name;
    // An aggregate, because the query groups on the key alone: a key whose lines carry several
    // names still gives one row.
    const char* nameSql;
    // Empty, or a join that begins with a space, since it is appended straight after the view's
    // alias v.
    const char* join;
    const char* layout;
    // The end of the title, with the bracket that closes the one opened in title().
    const char* words;
    // The range that covers the key; rangeLine prints it after the dates.
    const char* pair;
    // Stands in for the dialog's caption on the range line: the salesperson box is พนักงานขาย in
    // the dialog and รหัสพนักงานขาย in print.
    const char* pairCaption;
};
// Finds the ranking key for the index chosen in cboSort. The rows of the tables follow the entries
// added in Rep_Sal_TopLow. The index is clamped, so on the purchase side 2 gives the product row,
// and a negative index gives the first row on either side. The tables are static, which lets the
// report keep a reference to a row.
const RankKey& rankKey(int i, Side side) {
    static const RankKey purchases[] = {{"personid", "personname", "MAX(v.personname)", "",
                                         "Dsr_Po_TopLow_Orderby_PersonID", " ตามผู้ขาย)", "txtPersonid", "รหัสผู้ขาย"},
                                        {"productid", "productname", "MAX(COALESCE(p.productname, '(ไม่ระบุสินค้า)'))",
                                         " LEFT OUTER JOIN tb_ic_product p ON v.productid = p.productid",
                                         "Dsr_Po_TopLow_Orderby_ProductID", " ตามสินค้า)", "txtProductID", "รหัสสินค้า"}};
    if (side == Side::Purchase) return purchases[qBound(0, i, 1)];
    // The outer joins keep lines whose product or salesperson has no match in the joined table; an
    // inner join would take their figures out of the ranking and the grand total.
    static const RankKey keys[] = {{"personid", "personname", "MAX(v.personname)", "",
                                    "Dsr_Sal_TopLow_Orderby_PersonID", " ตามลูกค้า)", "txtPersonid", "รหัสลูกค้า"},
                                   {"productid", "productname", "MAX(COALESCE(p.productname, '(ไม่ระบุสินค้า)'))",
                                    " LEFT OUTER JOIN tb_ic_product p ON v.productid = p.productid",
                                    "Dsr_Sal_TopLow_Orderby_ProductID", " ตามสินค้า)", "txtProductID", "รหัสสินค้า"},
                                   {"saleid", "salename", "MAX(COALESCE(e.name, '(ไม่ระบุพนักงานขาย)'))",
                                    " LEFT OUTER JOIN tb_sys_person e ON v.saleid = e.id",
                                    "Dsr_Sal_TopLow_Orderby_SaleID", " ตามพนักงานขาย)", "txtSaleID", "รหัสพนักงานขาย"}};
    return keys[qBound(0, i, 2)];
}

// Prints one row per ranked key with a quantity and an amount for each kind. It relies on
// rankingQuery for the order of the rows, for aliases such as QtyCash, and for GrandTotal and
// GroupCount. An object serves a single run, since m_rank and m_shares are not reset.
class SalesRanking : public ListingFrame {
public:
    // The base class is built before the members, so its arguments call rankKey and the static
    // helpers instead of reading m_key.
    SalesRanking(const ReportParams& p, Side side)
        : ListingFrame(QLatin1String(rankKey(p.option(QStringLiteral("cboSort")).toInt(), side).layout), title(p, side),
                       marginSection(p, side), p),
          m_key(rankKey(p.option(QStringLiteral("cboSort")).toInt(), side)),
          m_byQuantity(p.option(QStringLiteral("cboType")).toInt() == 1),
          m_level(p.option(QStringLiteral("txtlevel")).toInt()) {
        layout.title = title(p, side);
        const bool purchase = side == Side::Purchase;
        const QString key = QLatin1String(m_key.key);
        // personid stands for a supplier on one side and a customer on the other, so the side is
        // asked only after the other two keys are ruled out.
        const QString who = key == QLatin1String("productid") ? QStringLiteral("สินค้า")
                            : key == QLatin1String("saleid")  ? QStringLiteral("พนักงาน")
                            : purchase                        ? QStringLiteral("ผู้ขาย")
                                                              : QStringLiteral("ลูกค้า");
        // txtNo has no data field, and neither has txtPercent further down; formatSection sets
        // both. These three columns must stay in front, since the heading code below counts on
        // their positions and names.
        QVector<Column> cols = {
            {QStringLiteral("ลำดับ"), QStringLiteral("txtNo"), QString(), 500, Align::Center},
            {QStringLiteral("รหัส") + who, QStringLiteral("txtKey"), QLatin1String(m_key.key), 1200},
            {QStringLiteral("ชื่อ") + who, QStringLiteral("txtName"), QLatin1String(m_key.name), 2700}};
        // The second word completes the names built from it: Cash gives the item txtQtyCash, the
        // field QtyCash and the heading lblKindCash. rankingQuery has to use the same words in its
        // aliases.
        const char* const kinds[][2] = {{purchase ? "ซื้อสด" : "ขายสด", "Cash"},
                                        {purchase ? "ซื้อเชื่อ" : "ขายเชื่อ", "Credit"},
                                        {"เพิ่มหนี้", "Inc"},
                                        {"ลดหนี้", "Dec"},
                                        {"รวมทั้งสิ้น", "Total"}};
        // A quantity and an amount under each kind.
        for (const auto& k : kinds)
            for (const char* measure : {"Qty", "Amount"})
                cols.append({QLatin1String(measure) == QLatin1String("Qty") ? QStringLiteral("ปริมาณ")
                                                                            : QStringLiteral("จำนวนเงิน"),
                             QStringLiteral("txt%1%2").arg(QLatin1String(measure), QLatin1String(k[1])),
                             QStringLiteral("%1%2").arg(QLatin1String(measure), QLatin1String(k[1])), 1050,
                             Align::Right, kMoney});
        // A share of the whole: a percent, never an amount's figure.
        cols.append(
            {QStringLiteral("%"), QStringLiteral("txtPercent"), QString(), 650, Align::Right, QStringLiteral("0.00")});
        // The widths have to be final here, as the kind headings and the footer are placed from
        // them.
        cols = columnsWithRoomForFigures(cols);
        setColumns(cols);
        // The kinds head their pairs; the pairs' headings go down a row.
        Section& ph = layout.pageHeader;
        // This runs before the kind labels are added, because those sit at m_headingTop themselves
        // and would be moved as well. The headings of the three leading columns stay up; the other
        // labels at that height go down by 330.
        for (Item& it : ph.items) {
            if (it.kind == ItemKind::Label && it.rect.top() == m_headingTop && it.name != QLatin1String("lbltxtNo") &&
                it.name != QLatin1String("lbltxtKey") && it.name != QLatin1String("lbltxtName"))
                it.rect.moveTop(m_headingTop + 330);
            // A line at 2000 follows the headings down by the same 330, and the header height of
            // 2360 then leaves 30 below it.
            if (it.kind == ItemKind::Line && it.rect.top() == 2000) it.rect.moveTop(2330);
        }
        ph.height = 2360;
        double kindLeft = kLeft + cols[0].width + cols[1].width + cols[2].width;
        for (qsizetype i = 0; i < qsizetype(std::size(kinds)); ++i) {
            // Columns 0 to 2 lead, so kind i spans columns 3 + 2i and 4 + 2i: cash has 3 and 4,
            // the total has 11 and 12, and the percent stands at 13. A column added in front would
            // shift these indexes.
            const double kindWidth = cols[3 + 2 * i].width + cols[4 + 2 * i].width;
            ph.label(QStringLiteral("lblKind%1").arg(QLatin1String(kinds[i][1])),
                     {kindLeft, m_headingTop, kindWidth, 300},
                     QStringLiteral("< ----------  %1  ---------- > ").arg(u8(kinds[i][0])))
                .bold()
                .center();
            kindLeft += kindWidth;
        }
        // The tick works the other way round from the discount summary's box of the same name:
        // here it keeps the name from growing. Only the purchase dialog offers it.
        if (!p.option(QStringLiteral("chkCanGrow")).toBool()) layout.detail.find(QStringLiteral("txtName"))->grow();
        // The footer totals the printed rows; the ranking has no count.
        layout.reportFooter.items.clear();
        // Room for the line at 0, the totals from 40 to 340 and the closing line at 410.
        layout.reportFooter.height = 450;
        layout.reportFooter.line({kLeft, 0, 15700, 0});
        layout.reportFooter.label(QStringLiteral("Text25"), {kLeft + 500, 40, 1200, 300}, QStringLiteral("รวมทั้งสิ้น"))
            .bold();
        totals(layout.reportFooter, cols, 0, SumScope::Report, QStringLiteral("txtSum"));
        double x = kLeft;
        for (const Column& c : cols) {
            if (c.item == QLatin1String("txtPercent"))
                layout.reportFooter.field(QStringLiteral("txtSumPercent"), {x, 40, c.width, 300})
                    .bold()
                    .right()
                    .fmt(QStringLiteral("0.00"));
            x += c.width;
        }
        layout.reportFooter.line({kLeft, 410, 15700, 0}, true);
    }

protected:
    QString rangeLine() const override {
        QString text = rpt::rangeText(m_params.range(QStringLiteral("txtDate")), QString());
        // Besides the dates, only the range of the ranking key is printed; the other ranges still
        // filter the query. The caption is changed on a local copy, so the parameters keep theirs.
        RangeValue r = m_params.range(QLatin1String(m_key.pair));
        r.caption = u8(m_key.pairCaption);
        return QStringLiteral("จาก ") + rpt::rangeText(r, text);
    }
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::Detail && s.hasRow()) {
            // Zero figures of a kind print blank; the totals always print.
            for (const char* measure : {"Qty", "Amount"})
                for (const char* kind : {"Cash", "Credit", "Inc", "Dec"}) {
                    // Each figure is tested by itself, so a kind with an amount but no quantity
                    // still shows the amount.
                    const QString column = QLatin1String(measure) + QLatin1String(kind);
                    if (amountOf(s.value(column)).isZero()) s.setText(QStringLiteral("txt") + column, QString());
                }
            // Counted before the share is worked out, since the test for the last row compares the
            // rank with GroupCount. A row must be formatted once and in query order, or the
            // numbers and the shares run ahead of the rows.
            ++m_rank;
            s.setValue(QStringLiteral("txtNo"), m_rank);
            // The row's share of the grand total of the ranges; when every rank prints, the
            // last row takes the remainder so that the shares make up the whole.
            const DecimalSum grand = amountOf(s.value(QStringLiteral("GrandTotal")));
            // With a grand total of zero there is nothing to divide by, so the percent is not set
            // and m_shares stays as it is.
            if (!grand.isZero()) {
                const DecimalSum mine =
                    amountOf(s.value(m_byQuantity ? QStringLiteral("QtyTotal") : QStringLiteral("AmountTotal")));
                // Three keys of equal size give 33.33 and 33.33, and the last takes 100 - 66.66 =
                // 33.34. With a level of 2 the remainder is not used and the shares add up to
                // 66.66.
                DecimalSum share = (mine * DecimalSum(100) / grand).rounded(2);
                const int groups = s.value(QStringLiteral("GroupCount")).toInt();
                // GroupCount is taken before the limit, so in a cut ranking the rank does not
                // reach it: ten keys cut to three stop at rank 3, and the third row keeps its own
                // share.
                if (m_rank == groups && (m_level <= 0 || m_level >= groups)) share = DecimalSum(100) - m_shares;
                m_shares += share;
                s.setValue(QStringLiteral("txtPercent"), QVariant::fromValue(share));
            }
        }
        // The detail rows have been added up by now. With no rows the rank is still 0 and the
        // figure is left unset.
        if (s.kind() == SectionKind::ReportFooter && m_rank > 0)
            s.setValue(QStringLiteral("txtSumPercent"), QVariant::fromValue(m_shares));
    }

private:
    // The product ranking keeps its margins with the purchase reports'.
    static QString marginSection(const ReportParams& p, Side side) {
        const RankKey& k = rankKey(p.option(QStringLiteral("cboSort")).toInt(), side);
        return side == Side::Purchase || QLatin1String(k.key) == QLatin1String("productid") ? QStringLiteral("PUR")
                                                                                            : QStringLiteral("SAL");
    }
    static QString title(const ReportParams& p, Side side) {
        const RankKey& k = rankKey(p.option(QStringLiteral("cboSort")).toInt(), side);
        const int level = p.option(QStringLiteral("txtlevel")).toInt();
        // The bracket opened here is closed by words: the amount ranked by customer reads รายงาน
        // จัดลำดับยอดขาย (ยอดขาย ตามลูกค้า), and a level of 10 adds / 10 ลำดับ.
        QString t = (side == Side::Purchase ? QStringLiteral(" รายงาน จัดลำดับยอดซื้อ (")
                                            : QStringLiteral(" รายงาน จัดลำดับยอดขาย (")) +
                    p.option(QStringLiteral("cboType.text")).toString() + u8(k.words);
        if (level != 0) t += QStringLiteral(" / %1 ลำดับ").arg(level);
        return t;
    }
    // Refers to a row of a static table in rankKey, so it stays valid for the life of the report.
    const RankKey& m_key;
    bool m_byQuantity;
    int m_level;
    int m_rank = 0;
    // The sum of the shares as rounded, so that the footer agrees with the printed percents and
    // not with the exact ratios.
    DecimalSum m_shares;
};

}  // namespace

// ---- Dialogs -----------------------------------------------------------------------------

Rep_Sal_Summary_Discount::Rep_Sal_Summary_Discount()
    : ReportDialog(
          DialogDecl(QStringLiteral("Rep_Sal_Summary_Discount"), u8("รายงาน - สรุปส่วนลดจ่าย"),
                     {RangePairDecl(QStringLiteral("txtDate"), u8("วันที่เอกสาร"), RangeKind::Date),
                      RangePairDecl(QStringLiteral("txtPersonid"), u8("รหัสลูกค้า")).codes(CodeKind::Customer)})) {
    // query and makeReport both read the index of the entry: 1 sorts and groups by customer, 0 by
    // date.
    addChoice(QStringLiteral("optShow"), u8("เรียงข้อมูล"), {u8("วันที่เอกสาร"), u8("รหัสลูกค้า")});
    addCheck(QStringLiteral("chkSpecify"), u8("เฉพาะบิลที่มีส่วนลด"), true);
    // Has an effect in the date order only, where the customer's name is a detail column.
    addCheck(QStringLiteral("chkCanGrow"), u8("แสดงชื่อลูกค้าเต็ม"), true);
}

ReportQuery Rep_Sal_Summary_Discount::query(const ReportParams& p) const {
    Criteria c;
    p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("docdate"));
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("personid"));
    // The box starts ticked, so documents with a totalamount of 0 stay out until the user clears
    // it. A null fails the comparison in SQL and is left out as well.
    if (p.option(QStringLiteral("chkSpecify")).toBool()) c.add(QStringLiteral("(totalamount <> 0)"));
    // Either sort begins with the column the report groups on, which keeps the rows of a group
    // together; docno settles the order within a day.
    return buildQuery(QStringLiteral("select docno,docdate,taxno,docno_po,personid,personname,sumffa,sumffd,sumnsd,"
                                     "sumredate,totalamount,amount from v_sal_rep_summary_discount"),
                      c,
                      p.option(QStringLiteral("optShow")).toInt() == 1
                          ? QStringLiteral("ORDER BY personid,docdate,docno")
                          : QStringLiteral("ORDER BY docdate,docno"));
}

std::unique_ptr<Report> Rep_Sal_Summary_Discount::makeReport(const ReportParams& p) const {
    return std::make_unique<DiscountSummary>(p.option(QStringLiteral("optShow")).toInt() == 1, p);
}

// One grouped query gives a key its kinds, its totals and its place. Sorting and cutting are left
// to the SQL, so the report can take the rank from the position of the row.
ReportQuery rankingQuery(const ReportParams& p, Side side) {
    const RankKey& k = rankKey(p.option(QStringLiteral("cboSort")).toInt(), side);
    const QString dir =
        p.option(QStringLiteral("cboSortType")).toInt() == 0 ? QStringLiteral("ASC") : QStringLiteral("DESC");
    const QString net = lineNetSql();
    const QString qty = signedLineSql(QStringLiteral("v.quantity"));
    // Turns one document kind into a column of its own: the first call gives SUM(CASE WHEN
    // v.doctype = 'A_CASH' THEN COALESCE(v.quantity, 0) ELSE 0 END) AS QtyCash.
    auto kind = [](const char* doctype, const QString& value, const char* as) {
        return QStringLiteral("SUM(CASE WHEN v.doctype = '%1' THEN %2 ELSE 0 END) AS %3")
            .arg(QLatin1String(doctype), value, QLatin1String(as));
    };
    const bool byQuantity = p.option(QStringLiteral("cboType")).toInt() == 1;
    const QString amountTotal = QStringLiteral("SUM(%1)").arg(netAmountSql());
    const QString qtyTotal = QStringLiteral("SUM(%1)").arg(qty);
    // The chosen measure leads the sort and feeds GrandTotal, while the other one breaks ties.
    // SalesRanking picks its measure from cboType in the same way, so a share divides quantity by
    // quantity or amount by amount.
    const QString measure = byQuantity ? qtyTotal : amountTotal;
    const QString other = byQuantity ? amountTotal : qtyTotal;
    const QString q = QStringLiteral("COALESCE(v.quantity, 0)");
    // The window functions run over the grouped rows and before LIMIT. Keys with 60, 30 and 10 cut
    // to two ranks still give both rows a GrandTotal of 100 and a GroupCount of 3, hence shares of
    // 60 and 30.
    QStringList cols{
        QStringLiteral("v.%1").arg(QLatin1String(k.key)),
        QStringLiteral("%1 AS %2").arg(QLatin1String(k.nameSql), QLatin1String(k.name)), kind("A_CASH", q, "QtyCash"),
        kind("B_CREDIT", q, "QtyCredit"), kind("C_INC", q, "QtyInc"), kind("D_DEC", q, "QtyDec"),
        qtyTotal + QStringLiteral(" AS QtyTotal"), kind("A_CASH", net, "AmountCash"),
        kind("B_CREDIT", net, "AmountCredit"), kind("C_INC", net, "AmountInc"), kind("D_DEC", net, "AmountDec"),
        amountTotal + QStringLiteral(" AS AmountTotal"),
        // The grand total of the ranges and the number of ranked keys, before the cut.
        QStringLiteral("SUM(%1) OVER () AS GrandTotal").arg(measure), QStringLiteral("COUNT(*) OVER () AS GroupCount")};
    Criteria c;
    p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("v.docdate"));
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("v.personid"));
    // The purchase dialog has no txtSaleID pair, so this range is read on the sales side alone.
    if (side == Side::Sales) p.addRange(c, QStringLiteral("txtSaleID"), QStringLiteral("v.saleid"));
    p.addRange(c, QStringLiteral("txtgroupid"), QStringLiteral("v.groupid"));
    p.addRange(c, QStringLiteral("txtProductID"), QStringLiteral("v.productid"));
    // The order is passed empty because GROUP BY has to stand between the conditions and ORDER BY;
    // both are appended below.
    ReportQuery r = buildQuery(QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
                                   QStringLiteral(" FROM %1 v").arg(netLinesView(side)) + QLatin1String(k.join),
                               c, QString());
    // The direction is repeated because SQL applies it to one sort term at a time. Equal measures
    // fall back on the other measure and then on the key, so the order is fixed and a cut keeps
    // the same keys on the same data.
    r.sql +=
        QStringLiteral(" GROUP BY v.%1 ORDER BY %2 %4, %3 %4, v.%1 %4").arg(QLatin1String(k.key), measure, other, dir);
    const int level = p.option(QStringLiteral("txtlevel")).toInt();
    if (level > 0) {
        r.sql += QStringLiteral(" LIMIT ?");
        // The values fill the placeholders by position, and this one stands last in the text, so
        // it goes in after those of the ranges.
        r.values << level;
    }
    return r;
}

std::unique_ptr<Report> makeRankingReport(const ReportParams& p, Side side) {
    return std::make_unique<SalesRanking>(p, side);
}

// The declaration is built in a lambda because the base class needs it before m_side is set; the
// lambda reads the parameter for the same reason.
Rep_Sal_TopLow::Rep_Sal_TopLow(Side side)
    : ReportDialog([side] {
          const bool purchase = side == Side::Purchase;
          QVector<RangePairDecl> pairs{RangePairDecl(QStringLiteral("txtDate"), u8("วันที่เอกสาร"), RangeKind::Date)};
          // Suppliers and customers share the name txtPersonid, which lets rankingQuery filter
          // v.personid on both sides without asking which it is.
          if (purchase) {
              pairs << RangePairDecl(QStringLiteral("txtPersonid"), u8("รหัสผู้ขาย")).codes(CodeKind::Supplier);
          } else {
              pairs << RangePairDecl(QStringLiteral("txtPersonid"), u8("รหัสลูกค้า")).codes(CodeKind::Customer)
                    << RangePairDecl(QStringLiteral("txtSaleID"), u8("พนักงานขาย")).codes(CodeKind::CompanyPerson);
          }
          pairs << RangePairDecl(QStringLiteral("txtgroupid"), u8("รหัสกลุ่มสินค้า")).codes(CodeKind::ProductGroup)
                << RangePairDecl(QStringLiteral("txtProductID"), u8("รหัสสินค้า")).codes(CodeKind::Product);
          DialogDecl d(purchase ? QStringLiteral("Rep_Po_TopLow") : QStringLiteral("Rep_Sal_TopLow"),
                       purchase ? u8("รายงาน - จัดลำดับยอดซื้อ") : u8("รายงาน - จัดลำดับยอดขาย"), pairs);
          d.paperSize = 9;
          d.orientation = 2;
          return d;
      }()),
      m_side(side) {
    const bool purchase = side == Side::Purchase;
    // The position of an entry is the index rankKey receives, so a change of order here needs the
    // same change in its tables, or the ranking uses another key than the one chosen.
    if (purchase)
        addCombo(QStringLiteral("cboSort"), u8("เรียงข้อมูล"), {u8("ผู้ขาย"), u8("สินค้า")});
    else
        addCombo(QStringLiteral("cboSort"), u8("เรียงข้อมูล"), {u8("ลูกค้า"), u8("สินค้า"), u8("พนักงานขาย")});
    // Index 1 means quantity to both the query and the report, and the title prints the chosen
    // text.
    addCombo(QStringLiteral("cboType"), u8("จัดลำดับตาม"),
             purchase ? QStringList{u8("ยอดซื้อ"), u8("ปริมาณซื้อ")} : QStringList{u8("ยอดขาย"), u8("ปริมาณขาย")});
    addCombo(QStringLiteral("cboSortType"), QString(), {u8("เรียงน้อยไปมาก"), u8("เรียงมากไปน้อย")});
    // At 0 the query adds no limit and the title names no number of ranks.
    addNumber(QStringLiteral("txtlevel"), u8("จำนวนลำดับ"));
    if (purchase) addCheck(QStringLiteral("chkCanGrow"), u8("ใช้การตัดคำ"), false);
    addNote(purchase ? QStringLiteral("Label5") : QStringLiteral("paperNote"), u8("*** ใช้พิมพ์กับกระดาษ A4 เท่านั้น ***"));
}

SqlCondition Rep_Sal_TopLow::searchCondition(const RangePairDecl& pair) const {
    // The helper gets the current parameters along with the pair, so the condition can depend on
    // what the other ranges hold.
    return productsInGroups(pair, params());
}

}  // namespace reports
