/*
 * Prints one side's bills as a grouped listing or a plain list, through one query builder and one
 * report class that take the same side, grouping and shape. The dialog turns its two choices into
 * a grouping and a shape and hands them, with the ranges, to both. The report depends on the query
 * in two ways: it reads the amounts by their column aliases, and its groups and blanked repeats
 * need equal dates and bills on adjacent rows. While printing, it adds each row to running group
 * and report sums, which the footers then write out.
 */
#include "reports/debts/BillListings.h"

#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "reportengine/ReportFormat.h"
#include "schema/SchemaRegistry.h"

#include <array>

using namespace rpt;

namespace reports {

namespace {

// The part after the semicolon is for negative amounts: -1234.5 prints as (1,234.50).
const QString kMoney = QStringLiteral("#,##0.00;(#,##0.00)");
const QString kPlainList = QString::fromUtf8("รายการใบวางบิล");
// Only the List shape is widened to this. Its columns add up to 13,500, against 10,650 to 10,800
// for the other three shapes.
constexpr double kListWidth = 14550;

// The list shapes have no group, blank no repeats and read other amount aliases than the grouped
// shapes.
bool isList(BillShape shape) { return shape == BillShape::List || shape == BillShape::ListSummary; }
// These shapes get a row per line of a bill; the other two get the lines already summed per bill.
bool byLine(BillShape shape) { return shape == BillShape::Line || shape == BillShape::List; }

QString personWord(Side side) { return side == Side::Sales ? u8("ลูกหนี้") : u8("เจ้าหนี้"); }
// The plain list names the customer as a customer.
QString codeCaption(Side side, BillShape shape) {
    // The person word joins the last arm only, since + binds tighter than the conditional: a
    // purchase list still gets "รหัสเจ้าหนี้".
    return side == Side::Sales && isList(shape) ? u8("รหัสลูกค้า") : u8("รหัส") + personWord(side);
}
QString nameCaption(Side side, BillShape shape) {
    return side == Side::Sales && isList(shape) ? u8("ชื่อลูกค้า") : u8("ชื่อ") + personWord(side);
}

// A date in 1900 stands for an empty one, so it prints blank just as an invalid date does.
QString dateText(const QDate& d) {
    if (!d.isValid() || d.year() == 1900) return QString();
    return gobjKeelwork().Date2Str(d);
}

// The list shapes return before the grouping is looked at, so both groupings share one name.
// Otherwise the parts are joined: Purchase, DueDate and Bill give
// Dsr_AP_Bill_Order_DueDate_Summary.
QString layoutName(Side side, BillGroup group, BillShape shape) {
    const bool ar = side == Side::Sales;
    if (shape == BillShape::List) return ar ? QStringLiteral("Dsr_Ar_Bill") : QStringLiteral("Dsr_Ap_Bill");
    if (shape == BillShape::ListSummary)
        return ar ? QStringLiteral("Dsr_Ar_Summary_Bill") : QStringLiteral("Dsr_Ap_Summary_Bill");
    return (ar ? QStringLiteral("Dsr_Ar_Bill_Order_") : QStringLiteral("Dsr_AP_Bill_Order_")) +
           (group == BillGroup::DocDate ? QStringLiteral("DocDate") : QStringLiteral("DueDate")) +
           (shape == BillShape::Bill ? QStringLiteral("_Summary") : QString());
}

// The head leaves a bracket open and each ending closes it, so a new ending must bring its own
// closing bracket.
QString titleOf(Side side, BillGroup group, BillShape shape) {
    const QString head = side == Side::Sales ? u8("รายงาน ใบวางบิล(") : u8("รายงาน รับวางบิล(");
    if (shape == BillShape::List) return head + u8("แจกแจง)");
    if (shape == BillShape::ListSummary) return head + u8("สรุป)");
    return head + (shape == BillShape::Bill ? u8("สรุป-") : QString()) +
           (group == BillGroup::DocDate ? u8("เรียงตามวันที่ใบวางบิล)") : u8("เรียงตามวันที่นัดชำระ)"));
}

// The amount columns, the sums and their footer items are parallel pairs under one index k. What k
// means depends on the shape: 0 is the billed amount in the list shapes but the outstanding amount
// in the grouped ones.
class BillListing : public ListingFrame {
public:
    BillListing(Side side, BillGroup group, BillShape shape, const ReportParams& p)
        : ListingFrame(layoutName(side, group, shape), titleOf(side, group, shape),
                       side == Side::Sales ? QStringLiteral("AR") : QStringLiteral("AP"), p),
          m_side(side),
          m_group(group),
          m_shape(shape) {
        const bool line = byLine(shape);
        const bool due = group == BillGroup::DueDate;
        QVector<Column> cols;
        // The date columns name no data field, because detail() writes them as text: empty dates
        // must come out blank and repeats must be able to vanish.
        const Column docdate(isList(shape) ? u8("วันที่เอกสาร") : u8("วันที่ใบวางบิล"), QStringLiteral("txtDocdate"),
                             QString(), 1150);
        const Column billno(u8("เลขที่ใบวางบิล"), QStringLiteral("txtBillNo"), QStringLiteral("docno"), 1150);
        const Column duedate(u8("วันนัดชำระ"), QStringLiteral("txtDueDate"), QString(), 1050);
        // The widths given here serve the grouped shapes. The list shapes reuse the heading, item
        // and field but set a width of their own.
        const Column name(nameCaption(side, shape), QStringLiteral("txtPersonName"), QStringLiteral("personname"),
                          line ? 3400 : 4500);
        if (isList(shape)) {
            // Without the three document columns (3 x 1150) the summary list has room for a name
            // of 3650 instead of 2900.
            cols << docdate << billno << duedate
                 << Column(codeCaption(side, shape), QStringLiteral("Field2073"), QStringLiteral("personid"), 1000)
                 << Column(name.heading, name.item, name.dataField, line ? 2900 : 3650);
            if (line)
                cols << Column(u8("วันที่ใบส่งของ"), QStringLiteral("Field2074"), QString(), 1150)
                     << Column(u8("เลขที่ใบส่งของ"), QStringLiteral("Field2075"), QStringLiteral("docno_ref"), 1150)
                     << Column(u8("เลขที่ใบกำกับ"), QStringLiteral("Field2076"), QStringLiteral("taxno_ref"), 1150);
            cols << Column(u8("ยอดวางบิล"), QStringLiteral("txtAmount"), QStringLiteral("amountvat"), 1400, Align::Right,
                           kMoney)
                 << Column(u8("ยอดค้างชำระ"), QStringLiteral("txtRemain"), QStringLiteral("amountnet"), 1400,
                           Align::Right, kMoney);
        } else {
            // The date grouped on leads the row, so its blanked repeats leave the left edge empty
            // under the group's first row.
            if (due)
                cols << duedate << docdate << billno;
            else
                cols << docdate << billno << duedate;
            if (line)
                cols << Column(u8("เลขที่เอกสาร"), QStringLiteral("txtDocno_ref"), QStringLiteral("docno_ref"), 1150);
            cols << name
                 << Column(u8("ยอดค้างชำระ"), QStringLiteral("txtRemain"), QStringLiteral("remain_pay"), 1400,
                           Align::Right, kMoney)
                 << Column(u8("ยอดวางบิล"), QStringLiteral("txtHoldBill"), QStringLiteral("holdbill"), 1400,
                           Align::Right, kMoney);
        }
        // This has to precede the footers below, which find the detail items by name to learn
        // where to put their sums.
        setColumns(cols);
        const QStringList amounts = isList(shape)
                                        ? QStringList{QStringLiteral("txtAmount"), QStringLiteral("txtRemain")}
                                        : QStringList{QStringLiteral("txtRemain"), QStringLiteral("txtHoldBill")};
        // Kept in the same order as amounts and grand, and spelled as billListingQuery names its
        // aliases; a change to one list must be made in the others.
        m_columns = {isList(shape) ? QStringLiteral("amountvat") : QStringLiteral("remain_pay"),
                     isList(shape) ? QStringLiteral("amountnet") : QStringLiteral("holdbill")};
        const QStringList grand =
            isList(shape) ? QStringList{QStringLiteral("txtGrandAmount"), QStringLiteral("txtGrandRemain")}
                          : QStringList{QStringLiteral("txtGrandRemain"), QStringLiteral("txtGrandHoldBill")};
        if (!isList(shape)) {
            // The group is keyed on the raw date field of the query, not on the printed text that
            // detail() may blank.
            Group& g = addCountedGroup(due ? QStringLiteral("duedate") : QStringLiteral("docdate"),
                                       QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"));
            const QStringList sums{QStringLiteral("txtSumRemain"), QStringLiteral("txtSumHoldBill")};
            for (int k = 0; k < 2; ++k) {
                // Each sum copies the left edge and width of its detail column, so it stays under
                // the amounts when a column width changes.
                const Item* over = layout.detail.find(amounts[k]);
                g.footer.field(sums[k], {over->rect.left(), 40, over->rect.width(), 300}).right().bold().fmt(kMoney);
            }
            m_sumItems = sums;
        }
        setReportFooter(QStringLiteral("txtCount_Grand"));
        Section& rf = layout.reportFooter;
        // Lays the count and its two words side by side with gaps of 20. With labels of 1100 and
        // the count of 800, they start at 1000, 2120 and 2940.
        double x = 1000;
        for (const char* item : {"Text25", "txtCount_Grand", "Text26"}) {
            Item* it = rf.find(QLatin1String(item));
            const double width = it->kind == ItemKind::Field ? 800 : 1100;
            it->rect = {x, it->rect.top(), width, it->rect.height()};
            x += width + 20;
        }
        for (int k = 0; k < 2; ++k) {
            const Item* over = layout.detail.find(amounts[k]);
            rf.field(grand[k], {over->rect.left(), 40, over->rect.width(), 330}).right().bold().fmt(kMoney);
        }
        m_grandItems = grand;
        if (shape == BillShape::List) {
            widen(kListWidth);
            layout.landscape = true;
        }
    }

protected:
    QString rangeLine() const override {
        // This is a copy, so the caption is replaced for this line only; it then uses the same
        // word as the code column, which differs in the customer's plain list.
        RangeValue persons = m_params.range(QStringLiteral("txtPersonid"));
        persons.caption = codeCaption(m_side, m_shape);
        return QStringLiteral("จาก ") +
               rpt::rangeText(persons, rpt::rangeText(m_params.range(QStringLiteral("txtDate")), {}));
    }

    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::GroupHeader:
                // Every group's first row prints its date and bill.
                m_sums = {};
                m_seen = false;
                break;
            // Only the grouped shapes have a group, so m_sumItems is filled whenever this section
            // is formatted.
            case SectionKind::GroupFooter:
                for (int k = 0; k < 2; ++k) s.setValue(m_sumItems[k], QVariant::fromValue(m_sums[k]));
                break;
            case SectionKind::ReportFooter:
                for (int k = 0; k < 2; ++k) s.setValue(m_grandItems[k], QVariant::fromValue(m_grand[k]));
                break;
            case SectionKind::Detail:
                detail(s);
                break;
            default:
                break;
        }
    }

private:
    // Fills one row and blanks what repeats from the row before. Take due-date grouping in the
    // Line shape: a bill with three lines prints its due date, bill date and number once, then two
    // rows with only the document, name and amounts. A second bill due the same day prints its own
    // number and bill date, but not the due date.
    void detail(SectionRun& s) {
        if (!s.hasRow()) return;
        const QDate docdate = s.value(QStringLiteral("docdate")).toDate();
        const QDate duedate = s.value(QStringLiteral("duedate")).toDate();
        s.setText(QStringLiteral("txtDocdate"), dateText(docdate));
        s.setText(QStringLiteral("txtDueDate"), dateText(duedate));
        // Only the List shape has this item, and only its query selects docdate_ref.
        if (s.section().find(QStringLiteral("Field2074")))
            s.setText(QStringLiteral("Field2074"), dateText(s.value(QStringLiteral("docdate_ref")).toDate()));
        // The sums come from the query's values, so blanking text below cannot affect them. In the
        // list shapes only m_grand reaches the page.
        for (int k = 0; k < 2; ++k) {
            const DecimalSum v = amountOf(s.value(m_columns[k]));
            m_sums[k] += v;
            m_grand[k] += v;
        }
        // The list shapes print every row in full, so they need none of the state kept for
        // comparing rows.
        if (isList(m_shape)) return;
        const bool due = m_group == BillGroup::DueDate;
        const QDate key = due ? duedate : docdate;
        const QString bill = s.text(QStringLiteral("docno"));
        if (m_seen && key == m_prevDate)
            s.setText(due ? QStringLiteral("txtDueDate") : QStringLiteral("txtDocdate"), {});
        // In the Bill shape each row is a bill of its own, so only the Line shape can repeat one.
        // The other date belongs to the bill and vanishes with its number.
        if (m_seen && m_shape == BillShape::Line && bill == m_prevBill) {
            s.setText(QStringLiteral("txtBillNo"), QString());
            s.setText(due ? QStringLiteral("txtDocdate") : QStringLiteral("txtDueDate"), QString());
        }
        // Stored only after both comparisons, which need the values of the row before.
        m_prevDate = key;
        m_prevBill = bill;
        m_seen = true;
    }

    Side m_side;
    BillGroup m_group;
    BillShape m_shape;
    QStringList m_columns, m_sumItems, m_grandItems;
    std::array<DecimalSum, 2> m_sums{}, m_grand{};
    // False until the current group has had a row; m_prevDate and m_prevBill count only while it
    // is true.
    bool m_seen = false;
    QDate m_prevDate;
    QString m_prevBill;
};

}  // namespace

ReportQuery billListingQuery(Side side, BillGroup group, BillShape shape, const ReportParams& p) {
    const QString t = debtTablePrefix(side);
    Criteria c;
    p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("b.docdate"));
    p.addRange(c, QStringLiteral("txtDueDate"), QStringLiteral("b.duedate"));
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("b.personid"));
    // Outer joins keep a bill on the report when its person or the person's prefix is not found.
    const QString persons = QStringLiteral(
                                " LEFT OUTER JOIN %1person p ON p.id = b.personid"
                                " LEFT OUTER JOIN tb_sys_prefix x ON x.prefixid = p.prefixid")
                                .arg(t);
    const QString name = schema::personNameSql(QStringLiteral("p"), QStringLiteral("x"));
    // The grouping date must lead the sort, or one date would split into several groups. The list
    // shapes ignore the grouping and always go by document date.
    const QString order = group == BillGroup::DueDate && !isList(shape)
                              ? QStringLiteral("ORDER BY b.duedate, b.docdate, b.docno")
                              : QStringLiteral("ORDER BY b.docdate, b.docno, b.duedate");
    if (byLine(shape)) {
        // The same two stored columns go under different aliases: List reads holdbill as amountvat
        // and remain_pay as amountnet, matching m_columns in the report.
        const QString amounts = shape == BillShape::List ? QStringLiteral(
                                                               "l.holdbill AS amountvat, l.remain_pay AS amountnet, "
                                                               "l.docdate_ref, l.taxno_ref")
                                                         : QStringLiteral("l.remain_pay, l.holdbill");
        // A bill without lines still gives one row, with its line columns null. The three-argument
        // arg() fills all places in one pass, so a percent sign inside the name expression is not
        // taken for a place.
        return buildQuery(QStringLiteral("SELECT b.duedate, b.docdate, b.docno, l.docno_ref, b.personid, "
                                         "%1 AS personname, %2 FROM %3bill b LEFT OUTER JOIN %3bill_sub l ON "
                                         "l.docno = b.docno")
                                  .arg(name, amounts, t) +
                              persons,
                          c, order + QStringLiteral(", l.rowitem"));
    }
    // The outer COALESCE is for bills without lines, which find no row in the summed subquery and
    // so show 0 instead of null.
    const QString amounts = shape == BillShape::ListSummary ? QStringLiteral(
                                                                  "COALESCE(s.holdbill, 0) AS amountvat, "
                                                                  "COALESCE(s.remain_pay, 0) AS amountnet")
                                                            : QStringLiteral(
                                                                  "COALESCE(s.remain_pay, 0) AS remain_pay, "
                                                                  "COALESCE(s.holdbill, 0) AS holdbill");
    // Lines are summed per docno before the join, so each bill meets at most one sum row. Lines of
    // 100 and null give 100.
    return buildQuery(QStringLiteral("SELECT b.duedate, b.docdate, b.docno, b.personid, %1 AS personname, %2 "
                                     "FROM %3bill b LEFT OUTER JOIN (SELECT docno, SUM(COALESCE(remain_pay, 0)) AS "
                                     "remain_pay, SUM(COALESCE(holdbill, 0)) AS holdbill FROM %3bill_sub GROUP BY "
                                     "docno) s ON s.docno = b.docno")
                              .arg(name, amounts, t) +
                          persons,
                      c, order);
}

// The grouping and shape must be those given to billListingQuery, since the columns set up here
// read that query's aliases.
std::unique_ptr<Report> makeBillListing(Side side, BillGroup group, BillShape shape, const ReportParams& p) {
    return std::make_unique<BillListing>(side, group, shape, p);
}

const QVector<BillListingDecl>& billListings() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const QVector<BillListingDecl> rows{
        {Side::Sales, QStringLiteral("Rep_Ar_Bill"), u8("รายงาน - ใบวางบิล")},
        {Side::Purchase, QStringLiteral("Rep_Ap_Bill"), u8("รายงาน - รับวางบิล")},
    };
    return rows;
}

BillListingDialog::BillListingDialog(const BillListingDecl& decl)
    : ReportDialog(DialogDecl(decl.form, decl.caption,
                              {RangePairDecl(QStringLiteral("txtDate"), u8("วันที่เอกสาร"), RangeKind::Date),
                               RangePairDecl(QStringLiteral("txtDueDate"), u8("วันนัดชำระ"), RangeKind::Date),
                               RangePairDecl(QStringLiteral("txtPersonid"), u8("รหัส") + personWord(decl.side))
                                   .codes(decl.side == Side::Sales ? CodeKind::Customer : CodeKind::Supplier)})),
      m_side(decl.side) {
    // The customer side also offers the plain bill list, ungrouped.
    QStringList orders{u8("วันที่เอกสาร"), u8("วันนัดชำระ")};
    // Added last so the two date orders keep places 0 and 1 on both sides; shapeOf takes place 2
    // as the plain list, which the supplier dialog therefore cannot reach.
    if (m_side == Side::Sales) orders << kPlainList;
    addChoice(QStringLiteral("optShow"), u8("เรียงข้อมูล"), orders, 1);
    addChoice(QStringLiteral("optData"), u8("แสดงข้อมูล"), {u8("แจกแจง"), u8("สรุป")}, 1);
}

// Any order but 1 gives DocDate, the plain list included; there it makes no difference, as the
// list shapes disregard the grouping.
BillGroup BillListingDialog::groupOf(const ReportParams& p) {
    return p.option(QStringLiteral("optShow")).toInt() == 1 ? BillGroup::DueDate : BillGroup::DocDate;
}

// The plain list is tested first, and the detail choice then picks within it: optShow 2 with
// optData 1 gives ListSummary, while optShow 0 or 1 with optData 1 gives Bill.
BillShape BillListingDialog::shapeOf(const ReportParams& p) {
    const bool detail = p.option(QStringLiteral("optData")).toInt() == 0;
    if (p.option(QStringLiteral("optShow")).toInt() == 2) return detail ? BillShape::List : BillShape::ListSummary;
    return detail ? BillShape::Line : BillShape::Bill;
}

// The orientation is set both ways on each call, so a landscape List does not carry over to the
// next shape. It has to agree with layout.landscape in the report.
bool BillListingDialog::ready() {
    // The plain list with the listed documents is as wide as a landscape page.
    m_declared.orientation = shapeOf(params()) == BillShape::List ? 2 : 1;
    return true;
}

// Works out grouping and shape from p exactly as makeReport does, which keeps the selected columns
// and the layout in step.
ReportQuery BillListingDialog::query(const ReportParams& p) const {
    return billListingQuery(m_side, groupOf(p), shapeOf(p), p);
}

std::unique_ptr<Report> BillListingDialog::makeReport(const ReportParams& p) const {
    return makeBillListing(m_side, groupOf(p), shapeOf(p), p);
}

}  // namespace reports
