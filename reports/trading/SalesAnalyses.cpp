/*
 * Builds the SQL and the printed layouts for net sales and net purchases, plus the year and month
 * summaries, and the dialogs that run them. A dialog turns its ranges and options into
 * ReportParams; query() makes the rows and makeReport() makes the layout that reads them by column
 * name, so both must be given the same key, summary flag and side. Side chooses the view, the
 * tables and the words. Decreases are stored as positive figures and turned negative in SQL by
 * signedSql, so plain sums in the layouts give net figures. The by-line report in date order takes
 * a separate path: one statement per document kind, merged row by row by KindsByDateMerge.
 */
#include "reports/trading/SalesAnalyses.h"

#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/Utf8.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "forms/mPeriod.h"
#include "reportengine/ReportFormat.h"

#include <QComboBox>
#include <QDate>

#include <span>

using namespace rpt;

namespace reports {

namespace {

// The second part of the format serves negative figures: a return of -1234.5 prints as (1,234.50).
const QString kSigned = QStringLiteral("#,##0.00;(#,##0.00)");
const QString kMoney = QStringLiteral("#,##0.00");
constexpr double kLeft = ListingFrame::kLeft;
constexpr double kWidth = ListingFrame::kWidth;
constexpr double kRow = ListingFrame::kRow;

// The joins are LEFT so that a line whose product or unit is not on file still counts in the
// totals; netLineColumns then shows '-' for the missing name. The aliases v, p and u are relied on
// by the column lists and criteria built elsewhere.
QString netFrom(Side side) {
    return QStringLiteral(
               " FROM %1 v LEFT OUTER JOIN tb_ic_product p ON v.productid = p.productid"
               " LEFT OUTER JOIN tb_ic_unit u ON v.unit = u.unitid")
        .arg(netLinesView(side));
}
// Goes after netFrom, since it reads v.saleid, and must be present wherever kSalesmanName is
// selected, because that expression reads the aliases e and ex.
const QString kSalesmanJoin = QStringLiteral(
    " LEFT OUTER JOIN tb_sys_person e ON v.saleid = e.id LEFT OUTER JOIN tb_sys_prefix ex ON e.prefixid = "
    "ex.prefixid");
// With no prefix the expression starts with a blank, which LTRIM removes. With no matching person
// e.name is NULL and so is the whole name; the report's group header prints a substitute text for
// that case.
const QString kSalesmanName = QStringLiteral("LTRIM(COALESCE(ex.prefixname, '') || ' ' || e.name)");

// Lines that carry a product, within the dialog's ranges (the product group read from
// groupColumn).
Criteria netSalesCriteria(const ReportParams& p, Side side, const QString& groupColumn = QStringLiteral("v.groupid")) {
    // groupColumn differs by source: the net lines view has a groupid of its own, while the
    // per-kind selects of netKindLines do not give one, so their caller passes p.groupid from the
    // product join.
    Criteria c;
    c.add(QStringLiteral("COALESCE(v.productid, '') <> ''"));
    p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("v.docdate"));
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("v.personid"));
    // The purchase columns have no saleid, so the salesperson range applies to sales alone.
    if (side == Side::Sales) p.addRange(c, QStringLiteral("txtSaleID"), QStringLiteral("v.saleid"));
    p.addRange(c, QStringLiteral("txtgroupid"), groupColumn);
    p.addRange(c, QStringLiteral("txtProductID"), QStringLiteral("v.productid"));
    return c;
}

// One kind's lines with their header as the net lines view gives them: the header read
// in date order through its date index, its lines by their key.
struct NetKind {
    // The letter that starts the code sets the order of kinds wherever rows are sorted by doctype:
    // A_CASH, B_CREDIT, C_INC, D_DEC. signedSql also tests for 'D_DEC' by its exact text.
    const char* doctype;
    const char* header;
    const char* lines;
    const char* amount;  // the header's amount before tax
};
// Gives the lines of one document kind as a subselect without bound values, so the caller's
// criteria values stay the only ones in the statement. Its column names have to match those
// netLineColumns reads through the alias v.
QString netKindLines(const NetKind& k, Side side, const Dialect& d) {
    const bool purchase = side == Side::Purchase;
    // A sale's apportioned discount is 0 (its view's grandtotal is 0); a purchase's is the
    // line's share of its header's total.
    const QString grand = purchase ? d.exactAdd({QStringLiteral("COALESCE(h.%1, 0)").arg(QLatin1String(k.amount)),
                                                 QStringLiteral("COALESCE(h.amountvat, 0)")})
                                   : QStringLiteral("0");
    // For a purchase the base is the header's amount plus its tax. With an amount of 935, tax of
    // 65, a document discount of 50 and a line total of 300, the line's share is 300 * 50 / 1000 =
    // 15.00. The CASE in the select gives 0 when the base is 0, which covers each sale line and
    // keeps a purchase with a zero total from dividing by zero.
    const QString share = d.exactShare(QStringLiteral("s.total"), QStringLiteral("h.discount"), grand, 2);
    // The header's person and salesperson are looked up once a document, before its lines;
    // CROSS JOIN keeps SQLite reading the headers first, in their date order.
    return QStringLiteral(
               "SELECT '%1' AS doctype, h.docno, h.docdate, h.taxno, h.personid, "
               "LTRIM(COALESCE(x.prefixname, '') || ' ' || hp.name) AS personname, %2h.discount, s.productid, "
               "s.quantity, s.priceperunit, s.discount AS discount_sub, s.total, s.unit, "
               "CASE WHEN COALESCE(%3, 0) = 0 THEN 0 ELSE %4 END AS avgdiscount, s.rowitem "
               "FROM %5 h LEFT OUTER JOIN %7 hp ON h.personid = hp.id "
               "LEFT OUTER JOIN tb_sys_prefix x ON hp.prefixid = x.prefixid%8 CROSS JOIN %6 s WHERE s.docno = h.docno")
        .arg(QLatin1String(k.doctype),
             purchase ? QString() : QStringLiteral("h.saleid, %1 AS salename, ").arg(kSalesmanName), grand, share,
             QLatin1String(k.header), QLatin1String(k.lines), personTable(side),
             purchase ? QString()
                      : QStringLiteral(" LEFT OUTER JOIN tb_sys_person e ON h.saleid = e.id LEFT OUTER JOIN "
                                       "tb_sys_prefix ex ON e.prefixid = ex.prefixid"));
}

// What one sort key contributes to a layout: the grouping column, the words of the title and
// footer, and the range printed under the title. pair and pairCaption are null together when the
// key is the date, whose range is printed anyway.
struct KeyInfo {
    const char* column;  // of the view
    const char* word;    // in the titles
    const char* pair;    // the range pair shown besides the dates
    const char* pairCaption;
    const char* totalCaption;
    const char* unitWord;
};
// The tables are indexed by the numeric value of the key, so their rows must stay in the order of
// NetSalesKey: document date, customer, salesperson, product. The column names are the same in
// both tables, which is why netSalesQuery can leave out the side.
const KeyInfo& keyInfo(NetSalesKey k, Side side = Side::Sales) {
    static const KeyInfo sales[] = {
        {"docdate", "วันที่เอกสาร", nullptr, nullptr, "รวมทั้งหมด", "วัน"},
        {"personid", "ลูกค้า", "txtPersonid", "รหัสลูกค้า", "รวมลูกค้า", "ราย"},
        {"saleid", "พนักงานขาย", "txtSaleID", "รหัสพนักงานขาย", "รวมพนักงานขาย", "ราย"},
        {"productid", "สินค้า", "txtProductID", "รหัสสินค้า", "รวมทั้งหมด", "รายการ"},
    };
    // The salesperson row only keeps the indexes in step: both netSalesQuery and
    // makeNetSalesReport turn that key into the document date for purchases before they look here.
    static const KeyInfo purchases[] = {
        {"docdate", "วันที่เอกสาร", nullptr, nullptr, "รวมทั้งหมด", "วัน"},
        {"personid", "ผู้ขาย", "txtPersonid", "รหัสผู้ขาย", "รวมผู้ขาย", "ราย"},
        {"saleid", "พนักงานขาย", "txtSaleID", "รหัสพนักงานขาย", "รวมพนักงานขาย", "ราย"},
        {"productid", "สินค้า", "txtProductID", "รหัสสินค้า", "รวมทั้งหมด", "รายการ"},
    };
    return (side == Side::Purchase ? purchases : sales)[int(k)];
}

// The range line of a layout: the dates, then the pair of its key, under its caption.
QString rangeLineOf(const ReportParams& p, const char* datePair, const char* dateCaption,
                    std::initializer_list<std::pair<const char*, const char*>> codes) {
    // The text is built up by passing it through rangeText once per range, so the order of the
    // calls is the order in print. Kind and caption are set here, over what the parameters carry.
    QString text;
    // A null datePair leaves the dates out; the period summaries pass null because they are chosen
    // by year and month.
    if (datePair) {
        RangeValue d = p.range(QLatin1String(datePair));
        d.kind = RangeKind::Date;
        d.caption = u8(dateCaption);
        text = rpt::rangeText(d, text);
    }
    for (const auto& [pair, caption] : codes) {
        RangeValue r = p.range(QLatin1String(pair));
        r.kind = RangeKind::Code;
        r.caption = u8(caption);
        text = rpt::rangeText(r, text);
    }
    return QStringLiteral("จาก ") + text;
}

// The footer texts of the report: caption, count, unit word.
void footerWords(Layout& l, const char* caption, const char* unit) {
    // An item that the footer does not have is passed over, so the words can be set on any layout.
    if (Item* it = l.reportFooter.find(QStringLiteral("Text25"))) it->text = u8(caption);
    if (Item* it = l.reportFooter.find(QStringLiteral("Text26"))) it->text = u8(unit);
}

// The counts and their words at the left of a footer.
void countsLeft(Section& s, const char* label, const char* count, const char* after) {
    // Packs the three items from the left edge with gaps of 20. When all are present the count
    // starts at kLeft + 1120 and the closing word at kLeft + 1740; an item that is not found takes
    // up no room.
    double x = kLeft;
    for (const char* name : {label, count, after}) {
        if (Item* it = s.find(QLatin1String(name))) {
            // Compares pointers, not text: the list holds the very pointer passed as count, so the
            // test singles out the count item.
            const double w = name == count ? 600 : 1100;
            it->rect = {x, it->rect.top(), w, it->rect.height()};
            x += w + 20;
        }
    }
}

// Adds a right-aligned amount to a footer. With a scope other than None the field prints the sum
// of its column over that scope, otherwise the plain value. The returned item lets the caller add
// more styling, such as bold.
Item& money(Section& s, const QString& name, double x, double w, const QString& field, SumScope sum,
            const QString& fmt) {
    Item& it = s.field(name, {x, 30, w, kRow - 30}, field).right().fmt(fmt);
    if (sum != SumScope::None) it.summed(sum);
    return it;
}

// ---- Net sales ---------------------------------------------------------------------------

class NetSalesReport : public ListingFrame {
public:
    // Builds the whole layout up front for one of three shapes: product rows under a key, product
    // rows alone, or single lines under a product that may itself sit under a key. name() and
    // title() are static because they run as arguments of the base class, before the members
    // exist.
    NetSalesReport(NetSalesKey key, bool summary, const ReportParams& p, Side side)
        : ListingFrame(name(key, summary, side), title(key, summary, side), QStringLiteral("SAL"), p),
          m_key(key),
          m_summary(summary),
          m_side(side) {
        layout.title = title(key, summary, side);
        const bool purchase = side == Side::Purchase;
        const QString netHeading = purchase ? QStringLiteral("ยอดซื้อสุทธิ") : QStringLiteral("ยอดขายสุทธิ");
        setReportFooter(QStringLiteral("txtCount_Grand"));
        const KeyInfo& info = keyInfo(key, side);
        footerWords(layout, key == NetSalesKey::Product && summary ? "รวมสินค้า" : info.totalCaption, info.unitWord);
        countsLeft(layout.reportFooter, "Text25", "txtCount_Grand", "Text26");
        // When the key is the product itself, the product is the only level. For the other keys an
        // outer group on the key's column goes round the products, so it has to be added before
        // the product group.
        const bool twoLevel = key != NetSalesKey::Product;
        Section& ph = layout.pageHeader;
        if (twoLevel) {
            Group& outer = addCountedGroup(QLatin1String(info.column), QStringLiteral("GroupHeader2"),
                                           QStringLiteral("GroupFooter5"));
            outerHeader(outer.header);
            if (Item* it = outer.footer.find(QStringLiteral("Label5"))) it->text = QStringLiteral("*** รวมสินค้า");
            countsLeft(outer.footer, "Label5", "txtCount_Sub", "Label6");
            // The summary query already returns the net amount under the name total, so that one
            // sum stands in the net column. The by-line query returns total and netamount
            // separately, and each gets its own sum.
            if (summary) {
                money(outer.footer, QStringLiteral("txtSumTotal"), 9600, 1380, QStringLiteral("total"), SumScope::Group,
                      kSigned)
                    .bold();
            } else {
                money(outer.footer, QStringLiteral("txtSumTotal_Group"), 6990, 1380, QStringLiteral("total"),
                      SumScope::Group, kSigned)
                    .bold();
                money(outer.footer, QStringLiteral("txtSumNetamount_Group"), 9600, 1380, QStringLiteral("netamount"),
                      SumScope::Group, kSigned)
                    .bold();
            }
        }
        if (summary) {
            // One row per product within the key.
            const double indent = twoLevel ? 165 : 0;
            struct {
                const char* heading;
                const char* item;
                const char* field;
                double x, w;
                bool num;
            } cols[] = {{"รหัสสินค้า", "txtproductid", "productid", kLeft + indent, 1755, false},
                        {"ชื่อสินค้า", "txtproductname", "productname", 1980, 4995, false},
                        {"หน่วยนับ", "txtunitname", "unitname", 7004, 1181, false},
                        {"จำนวน", "txtquantity", "quantity", 8295, 1275, true},
                        {"", "txttotal", "total", 9599, 1380, true}};
            // Runs before any item is made, because the loop below takes x and w from cols. The
            // lambda gives the figure format of a numeric column and an empty string for text.
            layFigures(layout, cols, [](const auto& c) { return c.num ? kSigned : QString(); });
            // Under a key, the key's heading takes the first heading row and the products' the next.
            const double top = twoLevel ? m_headingTop + 316 : m_headingTop;
            for (const auto& c : cols) {
                // An empty heading stands for the net column, whose words depend on the side.
                Item& h = ph.label(QStringLiteral("lbl") + QLatin1String(c.item), {c.x, top, c.w, 300},
                                   *c.heading ? u8(c.heading) : netHeading)
                              .bold();
                Item& f = layout.detail.field(QLatin1String(c.item), {c.x, 15, c.w, kRow - 30}, QLatin1String(c.field));
                if (c.num) {
                    h.right();
                    f.right().fmt(kSigned);
                }
            }
            money(layout.reportFooter, QStringLiteral("txtGrandTotal"), 9600, 1380, QStringLiteral("total"),
                  SumScope::Report, kSigned)
                .bold();
            if (twoLevel) {
                // Moves the rule under the headings, recognised by being a line at exactly 2000,
                // below the added heading row, and then makes the page header tall enough for it.
                // If the rule starts at another height it is not found and would cut through the
                // headings.
                for (Item& it : ph.items)
                    if (it.kind == ItemKind::Line && it.rect.top() == 2000) it.rect.moveTop(top + 330);
                ph.height = top + 360;
            }
            // The summary layout is complete here; what follows belongs to the by-line layout.
            return;
        }

        // By line: the product group inside the key, the lines under it.
        Group& product = layout.addGroup(QStringLiteral("productid"), QStringLiteral("GroupHeader1"),
                                         QStringLiteral("GroupFooter4"));
        // The product header is printed bold only when the product is the outermost level; under a
        // key the bold type is kept for the key's own header.
        product.header.height = kRow + 15;
        product.header.field(QStringLiteral("txtproductid"), {210, 15, 1755, kRow - 30}, QStringLiteral("productid"))
            .bold(!twoLevel);
        product.header
            .field(QStringLiteral("txtproductname"), {1980, 15, 6075, kRow - 30}, QStringLiteral("productname"))
            .bold(!twoLevel);
        product.header.field(QStringLiteral("txtunitname"), {8126, 15, 1205, kRow - 30}, QStringLiteral("unitname"))
            .center()
            .bold(!twoLevel);
        ph.label(QStringLiteral("Label23"), {213, m_headingTop + 316, 1748, 300}, QStringLiteral("รหัสสินค้า")).bold();
        ph.label(QStringLiteral("Label24"), {1984, m_headingTop + 316, 6071, 300}, QStringLiteral("ชื่อสินค้า")).bold();
        ph.label(QStringLiteral("Label43"), {8161, m_headingTop + 316, 1193, 300}, QStringLiteral("หน่วยนับ"))
            .bold()
            .center();
        // Third heading row, below those of the key (m_headingTop) and the product (m_headingTop +
        // 316).
        const double lineTop = m_headingTop + 647;
        const bool byDate = key == NetSalesKey::DocDate;
        const bool byPerson = key == NetSalesKey::Customer;
        // Beside the document: the salesperson of a customer's sale, the supplier or
        // customer otherwise; a supplier's purchases show nothing there.
        const QString other = byPerson ? QStringLiteral("saleid") : QStringLiteral("personid");
        // The widths fit the neighbouring columns. By date the column starts at 1484 and ends at
        // 2500, just before the salesperson at 2520; otherwise it runs from 2180 to 3430, just
        // before the quantity at 3437. A width of 0 drops the column.
        const double otherWidth = byPerson && purchase ? 0.0 : byDate ? 1016.0 : 1250.0;
        // One table serves every key and side: a width of 0 means the column is not printed for
        // this combination, and an empty heading means the net amount. The item names matter
        // beyond this loop, as formatSection and the alignment of the sums find the items by them.
        struct {
            const char* heading;
            const char* item;
            QString field;
            double x, w;
            bool num;
        } cols[] = {
            {"วันที่เอกสาร", "txtdocdate", byDate ? QString() : QStringLiteral("docdate"), 200, byDate ? 0.0 : 850.0,
             false},
            {"เลขที่เอกสาร", "txtdocno", QStringLiteral("docno"), byDate ? 354.0 : 1060.0, 1100, false},
            {byPerson   ? "พนักงานขาย"
             : purchase ? "รหัสผู้ขาย"
                        : "รหัสลูกค้า",
             "txtother", other, byDate ? 1484.0 : 2180.0, otherWidth, false},
            // By date a sale line shows its salesperson beside the customer.
            {"พนักงานขาย", "txtsaleid", QStringLiteral("saleid"), 2520, byDate && !purchase ? 900.0 : 0.0, false},
            {"จำนวน", "txtquantity", QStringLiteral("quantity"), 3437, 1205, true},
            {"ราคา/หน่วย", "txtpriceperunit", QStringLiteral("priceperunit"), 4654, 1216, true},
            {"ส่วนลด", "txtdiscount_sub", QStringLiteral("discount_sub"), 5882, 1063, true},
            {"จำนวนเงิน", "txttotal", QStringLiteral("total"), 6980, 1370, true},
            // A purchase shows the document's discount there and carries the line's share hidden.
            {"ส่วนลดรวม", purchase ? "txtdiscount" : "txtavgdiscount",
             purchase ? QStringLiteral("discount") : QStringLiteral("avgdiscount"), 8374, 1193, true},
            {"", "txtnetamount", QStringLiteral("netamount"), 9602, 1382, true},
        };
        layFigures(
            layout, cols, [](const auto& c) { return c.num ? kSigned : QString(); }, 750);
        for (const auto& c : cols) {
            // A column without width gets neither heading nor field, so later lookups by its name
            // find nothing.
            if (c.w <= 0) continue;
            Item& h = ph.label(QStringLiteral("lbl") + QLatin1String(c.item), {c.x, lineTop, c.w, 300},
                               *c.heading ? u8(c.heading) : netHeading)
                          .bold();
            Item& f = layout.detail.field(QLatin1String(c.item), {c.x, 15, c.w, kRow - 30}, c.field);
            if (c.num) {
                h.right();
                f.right().fmt(kSigned);
            }
            // Only the sale layout by date has this item, as it is the one case where its width is
            // above 0.
            if (QLatin1String(c.item) == QLatin1String("txtsaleid")) f.center();
        }
        if (purchase)
            layout.detail
                .field(QStringLiteral("txtavgdiscount"), {9270, 15, 285, kRow - 30}, QStringLiteral("avgdiscount"))
                .fmt(kSigned)
                .hidden();
        for (Item& it : ph.items)
            if (it.kind == ItemKind::Line && it.rect.top() == 2000) it.rect.moveTop(lineTop + 330);
        ph.height = lineTop + 360;

        // Subtotal of one product between two rules. Each rule starts at 3440 and its width is
        // worked out so that it ends at kLeft + kWidth, the right edge of the listing.
        Section& pf = product.footer;
        pf.height = 465;
        pf.line({3440, 15, kWidth - 3440 + kLeft, 0});
        money(pf, QStringLiteral("txtSumQuantity"), 3435, 1200, QStringLiteral("quantity"), SumScope::Group, kSigned);
        money(pf, QStringLiteral("txtSumTotal"), 6990, 1380, QStringLiteral("total"), SumScope::Group, kSigned);
        money(pf, QStringLiteral("txtSumNetamount"), 9600, 1380, QStringLiteral("netamount"), SumScope::Group, kSigned);
        pf.line({3440, 420, kWidth - 3440 + kLeft, 0});
        // With the product as the only level, the line count belongs in its footer, and
        // formatSection fills txtCount_Sub. In the two-level layouts the count stands in the outer
        // footer, which addCountedGroup provides.
        if (!twoLevel) {
            pf.label(QStringLiteral("Label5"), {kLeft, 30, 645, 300}, QStringLiteral("*** รวม")).bold();
            pf.field(QStringLiteral("txtCount_Sub"), {735, 30, 480, 300}).bold().center().fmt(QStringLiteral("0"));
            pf.label(QStringLiteral("Label6"), {1245, 30, 915, 300}, QStringLiteral("รายการ ***")).bold();
        }
        money(layout.reportFooter, QStringLiteral("txtGrandTotal"), 6990, 1380, QStringLiteral("total"),
              SumScope::Report, kSigned)
            .bold();
        money(layout.reportFooter, QStringLiteral("txtGrandNetamount"), 9600, 1380, QStringLiteral("netamount"),
              SumScope::Report, kSigned)
            .bold();
        // The sums stand under their columns as they were laid for their figures.
        const std::pair<const char*, const char*> under[] = {
            {"txtSumQuantity", "txtquantity"},         {"txtSumTotal", "txttotal"},
            {"txtSumTotal_Group", "txttotal"},         {"txtSumNetamount", "txtnetamount"},
            {"txtSumNetamount_Group", "txtnetamount"}, {"txtGrandTotal", "txttotal"},
            {"txtGrandNetamount", "txtnetamount"}};
        // The pointers are taken after the last group has been added, so the list of groups no
        // longer changes while they are in use.
        QVector<Section*> footers{&layout.reportFooter};
        for (Group& g : layout.groups) footers << &g.footer;
        // Each footer holds only some of these sums, and a pair whose sum or column is absent is
        // skipped. Setting the width after moving the left edge keeps the edge in place, so a
        // right-aligned sum ends where its column ends.
        for (Section* f : footers)
            for (const auto& [sum, column] : under)
                if (Item* it = f->find(QLatin1String(sum)))
                    if (const Item* c = layout.detail.find(QLatin1String(column))) {
                        it->rect.moveLeft(c->rect.left());
                        it->rect.setWidth(c->rect.width());
                    }
    }

protected:
    QString rangeLine() const override {
        const KeyInfo& k = keyInfo(m_key, m_side);
        // The date key has no pair of its own, so the line shows the dates alone.
        if (!k.pair) return rangeLineOf(m_params, "txtDate", "วันที่เอกสาร", {});
        return rangeLineOf(m_params, "txtDate", "วันที่เอกสาร", {{k.pair, k.pairCaption}});
    }
    // Two-level layouts count their keys and, within a key, its products (by line) or
    // rows (summary); the product layouts count rows.
    bool countsRow(const SectionRun& s) const override {
        // By line under a key the rows are not counted here; formatSection counts the product
        // headers instead, so that the outer footer tells the number of products and not of lines.
        return s.hasRow() && (m_key == NetSalesKey::Product || m_summary);
    }
    // Does the counting the frame's row count does not cover and hides zero discounts. It relies
    // on the sections arriving in print order: a header before its rows, and the footers after
    // them.
    void formatSection(SectionRun& s) override {
        const bool twoLevel = m_key != NetSalesKey::Product;
        if (s.kind() == SectionKind::GroupHeader && s.hasRow() && twoLevel) {
            if (s.groupLevel() == 0) {
                ++m_keys;
                // The joined name is NULL when a sale has no salesperson or an unknown one;
                // without this text the group would print with an empty heading.
                if (m_key == NetSalesKey::Salesperson && s.text(QStringLiteral("salename")).trimmed().isEmpty())
                    s.setText(QStringLiteral("txtGroupName"), QStringLiteral("(ไม่ระบุพนักงานขาย)"));
            } else if (!m_summary) {
                // A header below level 0 is a product's, so this adds one product to the count of
                // the current key.
                ++m_groupRowCount;
            }
        }
        // In the product layout by line the rows are counted through countsRow. The count restarts
        // at each product header and is written out at the footer, so a product with three lines
        // shows 3.
        if (s.kind() == SectionKind::GroupHeader && !twoLevel && !m_summary) m_groupRowCount = 0;
        if (s.kind() == SectionKind::GroupFooter && !twoLevel && !m_summary)
            s.setValue(QStringLiteral("txtCount_Sub"), m_groupRowCount);
        if (s.kind() == SectionKind::Detail && s.hasRow() && !m_summary) {
            // A discount prints only where there is one.
            for (const char* item : {"txtdiscount_sub", m_side == Side::Purchase ? "txtdiscount" : "txtavgdiscount"}) {
                // Dropping the leading "txt" turns the item name into its column:
                // "txtdiscount_sub" reads discount_sub. The item names in the column table
                // therefore have to keep this form.
                const QString column = QLatin1String(item).mid(3);
                s.setVisible(QLatin1String(item), !amountOf(s.value(column)).isZero());
            }
        }
        // The outer keys are the total of a two-level report, for example the number of customers.
        // The product layouts leave the row count in place.
        if (s.kind() == SectionKind::ReportFooter && twoLevel) s.setValue(m_countItem, m_keys);
    }

private:
    // Joins side, key and kind of layout: a purchase summary by person becomes
    // "Dsr_Po_Purchases_Orderby_PersonID_Summary". The names are indexed by the key's numeric
    // value and must follow the order of NetSalesKey.
    static QString name(NetSalesKey key, bool summary, Side side) {
        static const char* const names[] = {"Orderby_Docdate", "Orderby_PersonID", "Orderby_Saleid",
                                            "Orderby_Productid"};
        return (side == Side::Purchase ? QStringLiteral("Dsr_Po_Purchases_") : QStringLiteral("Dsr_Sal_Sales_")) +
               QLatin1String(names[int(key)]) + (summary ? QStringLiteral("_Summary") : QString());
    }
    static QString title(NetSalesKey key, bool summary, Side side) {
        return QStringLiteral("รายงาน %1%2สุทธิ (เรียงตาม%3)")
            .arg(summary ? QStringLiteral("สรุป") : QString(),
                 side == Side::Purchase ? QStringLiteral("ซื้อ") : QStringLiteral("ขาย"), u8(keyInfo(key, side).word));
    }
    // Fills the header of the outer group and its heading in the page header. The date key needs a
    // single field, while a person key prints code and name side by side. It is called only for
    // two-level layouts, so a key that is not the date or the customer is the salesperson.
    void outerHeader(Section& h) {
        h.height = kRow + 30;
        Section& ph = layout.pageHeader;
        if (m_key == NetSalesKey::DocDate) {
            ph.label(QStringLiteral("Label50"), {kLeft, m_headingTop, 1755, 300}, QStringLiteral("วันที่เอกสาร")).bold();
            h.field(QStringLiteral("txtDocdate"), {kLeft, 15, 1275, kRow - 30}, QStringLiteral("docdate")).bold();
            return;
        }
        const bool customer = m_key == NetSalesKey::Customer;
        const bool purchase = m_side == Side::Purchase;
        ph.label(QStringLiteral("Label50"), {kLeft, m_headingTop, 1275, 300},
                 !customer  ? QStringLiteral("รหัสพนักงานขาย")
                 : purchase ? QStringLiteral("รหัสผู้ขาย")
                            : QStringLiteral("รหัสลูกค้า"))
            .bold();
        ph.label(QStringLiteral("Label51"), {1365, m_headingTop, 6060, 300},
                 !customer  ? QStringLiteral("ชื่อพนักงานขาย")
                 : purchase ? QStringLiteral("ชื่อผู้ขาย")
                            : QStringLiteral("ชื่อลูกค้า"))
            .bold();
        h.field(QStringLiteral("txtGroupKey"), {kLeft, 15, 1275, kRow - 30},
                customer ? QStringLiteral("personid") : QStringLiteral("saleid"))
            .bold();
        // formatSection finds this item by its name to put in the text for a missing salesperson.
        h.field(QStringLiteral("txtGroupName"), {1358, 15, 6071, kRow - 30},
                customer ? QStringLiteral("personname") : QStringLiteral("salename"))
            .bold();
    }

    NetSalesKey m_key;
    bool m_summary;
    Side m_side;
    // Outer groups seen so far in this run, printed in the report footer.
    int m_keys = 0;
};

// ---- Year and month summaries ------------------------------------------------------------

// The Christian year of the year list's text (shown in the Buddhist era when above 2400).
int christianYear(const QString& shown) {
    // "2567" becomes 2024, and "2024" stays as it is. Text that is not a number gives 0, a year
    // that matches no document.
    const int y = shown.trimmed().toInt();
    return y > 2400 ? y - 543 : y;
}

// The words of a side in the period summaries.
struct SideWords {
    // The captions are UTF-8 bytes and go through u8 before they reach a layout; prefix and margin
    // are plain ASCII.
    const char* prefix;  // of the layout names
    const char* margin;
    const char* personCode;
    const char* personName;
    const char* cash;
    const char* credit;
    const char* verb;  // of the titles
};
const SideWords& wordsOf(Side side) {
    static const SideWords sales{"Dsr_Sal", "SAL", "รหัสลูกค้า", "ชื่อลูกค้า", "ขายสด", "ขายเชื่อ", "ขาย"};
    static const SideWords purchases{"Dsr_Po", "PUR", "รหัสผู้ขาย", "ชื่อผู้ขาย", "ซื้อสด", "ซื้อเชื่อ", "ซื้อ"};
    return side == Side::Purchase ? purchases : sales;
}

class PeriodSummaryReport : public ListingFrame {
public:
    // One row per product or per person, with a column for each document kind and a total. A
    // monthly sales layout by product is named "Dsr_Sal_Summary_Month_ProductID". The same flags
    // must be given to periodSummaryQuery, since they decide whether the rows carry product or
    // person columns.
    PeriodSummaryReport(bool month, bool byProduct, const ReportParams& p, Side side)
        : ListingFrame(
              QStringLiteral("%3_Summary_%1%2")
                  .arg(month ? QStringLiteral("Month") : QStringLiteral("Year"),
                       byProduct ? QStringLiteral("_ProductID") : QString(), QLatin1String(wordsOf(side).prefix)),
              title(month, byProduct, p, side), QLatin1String(wordsOf(side).margin), p),
          m_byProduct(byProduct),
          m_side(side) {
        layout.title = title(month, byProduct, p, side);
        const SideWords& w = wordsOf(side);
        // A grand name marks an amount column: it is right-aligned, summed in the report footer
        // and blanked when zero. The code and name columns have null there. The field names match
        // the aliases in periodSummaryQuery.
        struct {
            const char* heading;
            const char* item;
            const char* field;
            const char* grand;
            double x, w;
        } cols[] = {
            {byProduct ? "รหัสสินค้า" : w.personCode, "txtcode", byProduct ? "productid" : "personid", nullptr, kLeft,
             1300},
            {byProduct ? "ชื่อสินค้า" : w.personName, "txtname", byProduct ? "productname" : "personname", nullptr, 1345,
             3800},
            {w.cash, "txtsalecash", "AmountCash", "txtGrandSaleCash", 5160, 1155},
            {w.credit, "txtsaledebit", "AmountCredit", "txtGrandSaleDebit", 6330, 1170},
            {"เพิ่มหนี้", "txtsaleinc", "AmountInc", "txtGrandsaleinc", 7515, 1035},
            {"ลดหนี้", "txtsaledec", "AmountDec", "txtGrandsaledec", 8565, 1155},
            {"รวมทั้งสิ้น", "txttotal", "AmountTotal", "txtGrandtotal", 9735, 1245},
        };
        layFigures(layout, cols, [](const auto& c) { return c.grand ? kMoney : QString(); });
        setReportFooter(QStringLiteral("txtCount_Grand"));
        countsLeft(layout.reportFooter, "Text25", "txtCount_Grand", "Text26");
        for (const auto& c : cols) {
            Item& h =
                layout.pageHeader
                    .label(QStringLiteral("lbl") + QLatin1String(c.item), {c.x, m_headingTop, c.w, 300}, u8(c.heading))
                    .bold();
            Item& f = layout.detail.field(QLatin1String(c.item), {c.x, 15, c.w, kRow - 30}, QLatin1String(c.field));
            if (c.grand) {
                h.right();
                f.right().fmt(kMoney);
                // The total takes x and w from the same entry as the column, so the two stay
                // aligned after layFigures.
                money(layout.reportFooter, QLatin1String(c.grand), c.x, c.w, QLatin1String(c.field), SumScope::Report,
                      kMoney)
                    .bold();
                // Remembered for formatSection, which hides these items in rows where they are
                // zero.
                m_amounts << QLatin1String(c.item);
            }
        }
        layout.pageFooter.height = 330;
        layout.pageFooter
            .label(QStringLiteral("Label22"), {0, 15, 5138, 300}, QStringLiteral("*** หมายเหตุ:ยอดก่อนคิดภาษี ***"))
            .bold();
    }

protected:
    QString rangeLine() const override {
        const char* person = wordsOf(m_side).personCode;
        // By person only the person range is printed under the title; by product the ranges of
        // group and product come with it.
        if (!m_byProduct) return rangeLineOf(m_params, nullptr, nullptr, {{"txtPersonid", person}});
        return rangeLineOf(m_params, nullptr, nullptr,
                           {{"txtPersonid", person}, {"txtgroupid", "รหัสกลุ่มสินค้า"}, {"txtProductID", "รหัสสินค้า"}});
    }
    void formatSection(SectionRun& s) override {
        // A zero amount prints blank in a row; the totals always print.
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        for (const QString& item : m_amounts) {
            // The lookup cannot fail, because m_amounts holds only names of items the constructor
            // put into the detail section. Visibility is set on each row, both ways, so an amount
            // hidden in one row comes back in the next.
            s.setVisible(item, !amountOf(s.value(layout.detail.find(item)->dataField)).isZero());
        }
    }

private:
    // Prints the year as the list shows it, without the conversion christianYear makes for the
    // query, so a Buddhist era year stays one in the title. Static, as it is called before the
    // base class is built.
    static QString title(bool month, bool byProduct, const ReportParams& p, Side side) {
        const QString year = p.option(QStringLiteral("cboYear.text")).toString();
        const QString verb = u8(wordsOf(side).verb);
        if (!month) return QStringLiteral("รายงาน สรุปยอด%1 (ประจำปี %2)").arg(verb, year);
        return QStringLiteral("รายงาน สรุปยอด%1 (ประจำเดือน %2%3%4)")
            .arg(verb, p.option(QStringLiteral("cboMonth.text")).toString(),
                 byProduct ? QStringLiteral(" ") : QStringLiteral("  "), year);
    }
    bool m_byProduct;
    Side m_side;
    QStringList m_amounts;
};

// The name is ASCII and the caption is UTF-8, hence the two conversions.
RangePairDecl codePair(const char* name, const char* caption, CodeKind kind) {
    return RangePairDecl(QLatin1String(name), u8(caption)).codes(kind);
}

}  // namespace

namespace {
// A decrease's figure negated, exactly on either engine.
QString signedSql(const Dialect& d, const QString& value) {
    // The document type decides the sign, so a sale of 100 and a return of 30 add up to 70. The
    // expression needs the lines under the alias v.
    return QStringLiteral("(CASE v.doctype WHEN 'D_DEC' THEN %1 ELSE %2 END)").arg(d.exactNegate(value), value);
}
}  // namespace

// A NULL figure counts as 0 before the sign is applied, so one empty value does not turn a sum of
// figures into NULL.
QString signedLineSql(const Dialect& d, const QString& column) {
    return signedSql(d, QStringLiteral("COALESCE(%1, 0)").arg(column));
}

// This form, like the other ones without a dialect, takes the dialect of the application's
// connection.
QString signedLineSql(const QString& column) { return signedLineSql(gobjConnection().dialect(), column); }

// Line total less its share of the document discount, without a sign for the kind: 300 and 15 give
// 285. It is written as adding the negated share so that both steps go through the dialect's exact
// arithmetic. The period summary uses it as it stands to show decreases as positive amounts.
QString lineNetSql(const Dialect& d) {
    return d.exactAdd(
        {QStringLiteral("COALESCE(v.total, 0)"), d.exactNegate(QStringLiteral("COALESCE(v.avgdiscount, 0)"))});
}

QString lineNetSql() { return lineNetSql(gobjConnection().dialect()); }

// The sign is applied once, to the finished net figure: a returned line of 300 with a share of 15
// gives -285. Feeding it figures that are already signed would turn decreases positive again.
QString netAmountSql(const Dialect& d) { return signedSql(d, lineNetSql(d)); }

QString netAmountSql() { return netAmountSql(gobjConnection().dialect()); }

// Narrows the product lookup to the product groups entered in the same dialog. Other pairs get an
// empty condition.
SqlCondition productsInGroups(const RangePairDecl& pair, const ReportParams& p) {
    if (pair.name.compare(QStringLiteral("txtProductID"), Qt::CaseInsensitive) != 0) return {};
    Criteria c;
    // The dialogs do not all give the group range the same name, so both are tried; a range that
    // is not a code range is left out.
    for (const char* groups : {"txtgroupid", "txtProductGroup"}) {
        const RangeValue r = p.range(QLatin1String(groups));
        if (r.kind == RangeKind::Code) c.textRange(QStringLiteral("groupid"), r.from, r.to);
    }
    return c;
}

QString netLinesView(Side side) {
    return side == Side::Purchase ? QStringLiteral("v_po_rep_netpurchase") : QStringLiteral("v_sal_rep_netsales");
}

namespace {

// The columns of a net line, over the lines aliased v joined to the product p and unit u
// (and, for a sale, its salesperson's name as `salename` gives it).
QString netLineColumns(const Dialect& d, Side side, const QString& salename = kSalesmanName) {
    // The sign goes on quantity, total, share and net amount. Unit price, line discount and
    // document discount keep their stored value, so quantity times price does not carry the sign
    // of the total on a decrease.
    const bool purchase = side == Side::Purchase;
    return QStringLiteral(
               "SELECT v.doctype, v.docno, v.docdate, v.taxno, v.personid, v.personname, "
               "%1v.productid, COALESCE(p.productname, '-') AS "
               "productname, COALESCE(u.unitname, '-') AS unitname, %2 AS quantity, "
               "v.priceperunit, v.discount_sub, v.discount, %3 AS total, %4 AS avgdiscount, "
               "%5 AS netamount")
        .arg(purchase ? QString() : QStringLiteral("v.saleid, %1 AS salename, ").arg(salename),
             signedLineSql(d, QStringLiteral("v.quantity")), signedLineSql(d, QStringLiteral("v.total")),
             signedLineSql(d, QStringLiteral("v.avgdiscount")), netAmountSql(d));
}

// The order of the entries is the order in which the kinds of one date are printed, as the merge
// prefers the earlier read on equal dates. Kinds are held as a span of exactly four, so a table of
// another length does not compile. The amount column differs: cash and credit documents use
// afterdiscount, increases and decreases use amount.
std::span<const NetKind, 4> netKinds(Side side) {
    static const NetKind sales[] = {{"A_CASH", "tb_sal_salecash", "tb_sal_salecash_sub", "afterdiscount"},
                                    {"B_CREDIT", "tb_sal_saledebit", "tb_sal_saledebit_sub", "afterdiscount"},
                                    {"C_INC", "tb_sal_saleinc", "tb_sal_saleinc_sub", "amount"},
                                    {"D_DEC", "tb_sal_salereturn", "tb_sal_salereturn_sub", "amount"}};
    static const NetKind purchases[] = {
        {"A_CASH", "tb_pur_purchase_cash", "tb_pur_purchase_cash_sub", "afterdiscount"},
        {"B_CREDIT", "tb_pur_purchase_debit", "tb_pur_purchase_debit_sub", "afterdiscount"},
        {"C_INC", "tb_pur_purchase_inc", "tb_pur_purchase_inc_sub", "amount"},
        {"D_DEC", "tb_pur_purchase_return", "tb_pur_purchase_return_sub", "amount"}};
    return side == Side::Purchase ? purchases : sales;
}

// One kind's net lines with their product and unit names, within the criteria, `more` columns
// after the line item.
ReportQuery netKindBranch(const Dialect& d, const NetKind& k, Side side, const Criteria& c, const QString& more) {
    // The inner select already gives a finished salename, so it is passed on as v.salename; the
    // default expression would need the aliases e and ex, which exist only inside the subselect.
    ReportQuery q;
    q.sql = netLineColumns(d, side, QStringLiteral("v.salename")) + QStringLiteral(", v.rowitem") + more +
            QStringLiteral(" FROM (") + netKindLines(k, side, d) +
            QStringLiteral(
                ") v LEFT OUTER JOIN tb_ic_product p ON v.productid = p.productid"
                " LEFT OUTER JOIN tb_ic_unit u ON v.unit = u.unitid");
    if (!c.isEmpty()) q.sql += QStringLiteral(" WHERE ") + c.text;
    // The values belong to the placeholders of the WHERE text alone, since the subselect contains
    // none.
    q.values = c.values;
    q.joinsAsWritten = true;  // the header, its names, its lines, theirs
    return q;
}

// The net lines by date: the query reads the first kind, each further kind is read by its own
// statement on the same connection, each in the order of date, number, product and line item
// through its date index; a date's lines go out kind by kind in the report's order. The reads'
// last column is the date the kinds are merged by, compared as the engine orders it (SQLite:
// as stored, NULL first, then byte by byte; PostgreSQL: as a date, NULL last); it is not given.
class KindsByDateMerge : public RowMerge {
public:
    explicit KindsByDateMerge(QVector<ReportQuery> further) : m_further(std::move(further)) {}

    // Has to come before next(), which opens the further reads on this connection. Only the
    // pointer is kept, so the connection must outlive the merge.
    void attach(Connection& conn, int firstRows) override {
        m_conn = &conn;
        m_firstRows = firstRows;
    }
    bool readsBeside() const override { return true; }
    bool givesReadRows() const override { return true; }

    QStringList columns(const ColumnIndex& q) override {
        m_columns = q.columns();
        // The merge date is the last column of each read. The names given on leave it out, while
        // m_columns keeps the full list for the check in start().
        m_key = int(m_columns.size()) - 1;
        return m_columns.mid(0, m_key);
    }

    // Holds one waiting row per read and gives out the earliest. If the cash read waits at 1
    // March, the credit read at 1 March and the returns at 28 February, the return goes first,
    // then the cash lines of 1 March, then the credit lines. This is right only because each read
    // is itself sorted by date.
    bool next(const std::function<bool(QVector<QVariant>&)>& read, QVector<QVariant>& row) override {
        if (m_heads.empty()) start(read);
        int take = -1;
        // The comparison is strict, so on equal dates the read with the lower index keeps its
        // place.
        for (int i = 0; i < int(m_heads.size()); ++i)
            if (m_live[i] && (take < 0 || before(m_heads[i], m_heads[take]))) take = i;
        if (take < 0) return false;
        // The swap hands over the row without copying its values, and the resize cuts off the
        // merge date. Only then is the read that gave the row moved on, as the refill writes into
        // the same slot.
        row.swap(m_heads[take]);
        row.resize(m_key);
        // Slot 0 is the query's own read, supplied as a function; slot i is served by m_reads[i -
        // 1].
        m_live[take] = take == 0 ? read(m_heads[0]) : m_reads[take - 1]->next(m_heads[take]);
        return true;
    }

private:
    // Runs once, on the first call of next(): afterwards m_heads is not empty even if no read had
    // a row. It fetches the first row of each read, because the earliest date is known only when
    // all of them are there.
    void start(const std::function<bool(QVector<QVariant>&)>& read) {
        m_heads.resize(1 + m_further.size());
        m_live.push_back(read(m_heads[0]));
        for (const ReportQuery& q : std::as_const(m_further)) {
            m_reads.push_back(std::make_unique<QueryRows>(*m_conn, q, ReadFor::SideBySide, m_firstRows));
            // Rows of different reads go out under one set of column names, so a difference would
            // put values into the wrong columns. It is reported as an error before a row of that
            // read is used.
            if (m_reads.back()->columns() != m_columns)
                throw SvError(Connection::kErrorNumber, QStringLiteral("the kinds' columns differ\n") + q.sql,
                              m_conn->dialect().name());
            // m_live.size() is taken before the push, so it is the slot of the read just opened: 1
            // for the first further kind.
            m_live.push_back(m_reads.back()->next(m_heads[m_live.size()]));
        }
    }

    // Compares the waiting rows by their merge date alone; number, product and line item are
    // already in order within each read.
    bool before(const QVector<QVariant>& a, const QVector<QVariant>& b) const {
        return netKindDateBefore(m_conn->dialect(), a[m_key], b[m_key]);
    }

    QVector<ReportQuery> m_further;
    Connection* m_conn = nullptr;
    int m_firstRows = 0;
    QStringList m_columns;
    // Index of the merge date and also the number of columns given out; set by columns(), which
    // must therefore run before next().
    int m_key = -1;
    std::vector<QVector<QVariant>> m_heads;  // each read's next row
    std::vector<bool> m_live;                // the read has a next row
    std::vector<std::unique_ptr<QueryRows>> m_reads;
};

// Net lines by date: each kind's lines in the report's order, merged in that order, so that
// the first page comes without sorting every line (the product and unit names are joined
// inside each kind). Neither engine takes an order from the kind, a constant of its branch,
// in one union of the kinds: SQLite would sort a whole date's lines of every kind before the
// first row, PostgreSQL every date's.
ReportQuery netSalesByDateQuery(const Dialect& d, const ReportParams& p, Side side) {
    // The returned query's own SQL covers only the first kind; the other three come through the
    // merge, so the two have to be run together.
    QVector<ReportQuery> kinds = netSalesByDateKinds(d, p, side);
    ReportQuery q = kinds.takeFirst();
    // The lambda keeps its own copy of the further queries and builds a new merge each time, so no
    // reading state is carried from one run to the next.
    q.merge = [kinds] { return std::make_unique<KindsByDateMerge>(kinds); };
    return q;
}

}  // namespace

// A strict order: two NULLs, or two equal dates, give false both ways, and the merge relies on
// that to keep the kinds in order. It must agree with the ORDER BY of the engine in use, otherwise
// the merged rows would jump back and forth between dates.
bool netKindDateBefore(const Dialect& d, const QVariant& a, const QVariant& b) {
    const bool nullsFirst = d.keepsDatesAsText();
    // When one side is NULL the result depends on the engine: with dates kept as text a NULL comes
    // before a date, otherwise after it.
    if (a.isNull() || b.isNull()) return a.isNull() != b.isNull() && a.isNull() == nullsFirst;
    return nullsFirst ? a.toByteArray() < b.toByteArray() : a.toDate() < b.toDate();
}

// One sorted statement per kind, alike but for the tables and the type code. The added dateorder
// column has to stay last, because the merge takes the last column as its key.
QVector<ReportQuery> netSalesByDateKinds(const Dialect& d, const ReportParams& p, Side side) {
    const Criteria c = netSalesCriteria(p, side, QStringLiteral("p.groupid"));
    QVector<ReportQuery> kinds;
    for (const NetKind& k : netKinds(side)) {
        // The date by which the kinds are merged, on SQLite as stored.
        const QString dateOrder = d.keepsDatesAsText() ? QStringLiteral(", CAST(v.docdate AS BLOB) AS dateorder")
                                                       : QStringLiteral(", v.docdate AS dateorder");
        ReportQuery q = netKindBranch(d, k, side, c, dateOrder);
        // The kind is not in the order, since it is the same throughout one statement. The line
        // item at the end keeps the lines of a document apart when a product occurs twice.
        q.sql += QStringLiteral(" ORDER BY v.docdate, v.docno, v.productid, v.rowitem");
        kinds << q;
    }
    return kinds;
}

// Chooses among three forms: merged reads for lines by date, one sorted select over the view for
// lines by another key, and a grouped select for the summary. The layout reads the columns by
// name, so the names have to stay in step with NetSalesReport.
ReportQuery netSalesQuery(const Dialect& d, NetSalesKey key, bool summary, const ReportParams& p, Side side) {
    const bool purchase = side == Side::Purchase;
    // makeNetSalesReport makes the same change of key, so that rows and layout agree.
    if (purchase && key == NetSalesKey::Salesperson) key = NetSalesKey::DocDate;
    const Criteria c = netSalesCriteria(p, side);
    const QString k = QStringLiteral("v.") + QLatin1String(keyInfo(key).column);
    if (!summary && key == NetSalesKey::DocDate) return netSalesByDateQuery(d, p, side);
    if (!summary) {
        // The group columns come first, in the order of the layout's groups; if rows of one key or
        // product were not next to each other, its header and subtotal would print more than once.
        // After them doctype puts cash, credit, increases and decreases in that order.
        static const char* const orders[] = {"ORDER BY v.docdate, v.doctype, v.docno, v.productid",
                                             "ORDER BY v.personid, v.productid, v.doctype, v.docdate, v.docno",
                                             "ORDER BY v.saleid, v.productid, v.doctype, v.docdate, v.docno",
                                             "ORDER BY v.productid, v.doctype, v.docdate, v.docno"};
        // The sale lines keep their order within a document; the purchase view has no line number.
        const QString order = QLatin1String(orders[int(key)]) + (purchase ? QString() : QStringLiteral(", v.rowitem"));
        return buildQuery(netLineColumns(d, side) + netFrom(side) + (purchase ? QString() : kSalesmanJoin), c, order);
    }
    // The select list and the GROUP BY are built side by side, so a key column goes into both.
    // Names are not grouped by and therefore stand inside MAX.
    QString head = QStringLiteral("SELECT ");
    QString group = QStringLiteral("GROUP BY ");
    if (key != NetSalesKey::Product) {
        head += k + QStringLiteral(", ");
        group += k + QStringLiteral(", ");
        if (key == NetSalesKey::Customer) head += QStringLiteral("MAX(v.personname) AS personname, ");
        if (key == NetSalesKey::Salesperson) head += QStringLiteral("MAX(%1) AS salename, ").arg(kSalesmanName);
    }
    // The sum of the net amounts is returned as total, which is the column the summary layout sums
    // and prints under the net heading.
    head += QStringLiteral(
                "v.productid, MAX(COALESCE(u.unitname, '-')) AS unitname, MAX(COALESCE(p.productname, '-')) AS "
                "productname, SUM(%1) AS quantity, SUM(%2) AS total")
                .arg(signedLineSql(d, QStringLiteral("v.quantity")), netAmountSql(d)) +
            netFrom(side) + (key == NetSalesKey::Salesperson ? kSalesmanJoin : QString());
    group += QStringLiteral("v.productid");
    // The rows are sorted by exactly the columns they are grouped by: "GROUP BY v.personid,
    // v.productid" becomes "ORDER BY v.personid, v.productid".
    QString order = group;
    order.replace(QStringLiteral("GROUP BY"), QStringLiteral("ORDER BY"));
    // The query is built with an empty tail because the grouping must follow the WHERE clause that
    // buildQuery makes from the criteria.
    ReportQuery q = buildQuery(head, c, QString());
    q.sql += QLatin1Char(' ') + group + QLatin1Char(' ') + order;
    return q;
}

std::unique_ptr<Report> makeNetSalesReport(NetSalesKey key, bool summary, const ReportParams& p, Side side) {
    if (side == Side::Purchase && key == NetSalesKey::Salesperson) key = NetSalesKey::DocDate;
    return std::make_unique<NetSalesReport>(key, summary, p, side);
}

// Gives one row per product or person for a year, or for one month of it, with the kinds spread
// over columns. The product join is needed in both forms, since the group range reads p.groupid.
ReportQuery periodSummaryQuery(const Dialect& d, bool month, bool byProduct, const ReportParams& p, Side side) {
    Criteria c;
    c.add(QStringLiteral("COALESCE(v.productid, '') <> ''"));
    // Year and month are bound in the order their conditions are added, followed by the ranges. An
    // empty year text becomes 0 and finds nothing.
    c.add(QStringLiteral("%1 = ?").arg(d.yearOf(QStringLiteral("v.docdate"))),
          {christianYear(p.option(QStringLiteral("cboYear.text")).toString())});
    // The month list counts from 0, so March is entry 2 and is sought as 3.
    if (month)
        c.add(QStringLiteral("%1 = ?").arg(d.monthOf(QStringLiteral("v.docdate"))),
              {p.option(QStringLiteral("cboMonth")).toInt() + 1});
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("v.personid"));
    p.addRange(c, QStringLiteral("txtgroupid"), QStringLiteral("p.groupid"));
    p.addRange(c, QStringLiteral("txtProductID"), QStringLiteral("v.productid"));
    const QString net = lineNetSql(d);
    // The columns per kind use the net without a sign, so a decrease shows as a positive amount in
    // its own column, while AmountTotal uses the signed net. Cash 1000, credit 500, increase 50
    // and decrease 200 give a total of 1350.
    auto kind = [&](const char* doctype, const char* as) {
        return QStringLiteral("SUM(CASE WHEN v.doctype = '%1' THEN %2 ELSE 0 END) AS %3")
            .arg(QLatin1String(doctype), net, QLatin1String(as));
    };
    const QString key = byProduct ? QStringLiteral("v.productid") : QStringLiteral("v.personid");
    const QString name = byProduct ? QStringLiteral("MAX(p.productname) AS productname")
                                   : QStringLiteral("MAX(v.personname) AS personname");
    ReportQuery q = buildQuery(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, SUM(%7) AS AmountTotal")
                                       .arg(key, name, kind("A_CASH", "AmountCash"), kind("B_CREDIT", "AmountCredit"),
                                            kind("C_INC", "AmountInc"), kind("D_DEC", "AmountDec"), netAmountSql(d)) +
                                   QStringLiteral(" FROM %1 v LEFT OUTER JOIN tb_ic_product p ON "
                                                  "v.productid = p.productid")
                                       .arg(netLinesView(side)),
                               c, QString());
    // The single argument fills both places, so grouping and sorting use the same key.
    q.sql += QStringLiteral(" GROUP BY %1 ORDER BY %1").arg(key);
    return q;
}

std::unique_ptr<Report> makePeriodSummaryReport(bool month, bool byProduct, const ReportParams& p, Side side) {
    return std::make_unique<PeriodSummaryReport>(month, byProduct, p, side);
}

// ---- Dialogs -----------------------------------------------------------------------------

namespace {
// The pair names are the link to netSalesCriteria and the report's range line, which look the
// ranges up by these names; a renamed pair would no longer narrow the query.
DialogDecl netLinesDecl(Side side) {
    if (side == Side::Purchase)
        return DialogDecl(QStringLiteral("Rep_Po_Summary_Purchase"), u8("รายงาน - การซื้อสุทธิ"),
                          {RangePairDecl(QStringLiteral("txtDate"), u8("วันที่เอกสาร"), RangeKind::Date),
                           codePair("txtPersonid", "รหัสผู้ขาย", CodeKind::Supplier),
                           codePair("txtgroupid", "รหัสกลุ่มสินค้า", CodeKind::ProductGroup),
                           codePair("txtProductID", "รหัสสินค้า", CodeKind::Product)});
    return DialogDecl(QStringLiteral("Rep_Sal_Summary_Sale"), u8("รายงาน - การขายสุทธิ"),
                      {RangePairDecl(QStringLiteral("txtDate"), u8("วันที่เอกสาร"), RangeKind::Date),
                       codePair("txtPersonid", "รหัสลูกค้า", CodeKind::Customer),
                       codePair("txtSaleID", "พนักงานขาย", CodeKind::CompanyPerson),
                       codePair("txtgroupid", "รหัสกลุ่มสินค้า", CodeKind::ProductGroup),
                       codePair("txtProductID", "รหัสสินค้า", CodeKind::Product)});
}
}  // namespace

// The order of the sort entries is what sortKey decodes, so an entry added or moved here needs the
// same change there.
Rep_Sal_Summary_Sale::Rep_Sal_Summary_Sale(Side side) : ReportDialog(netLinesDecl(side)), m_side(side) {
    if (side == Side::Purchase)
        addCombo(QStringLiteral("cboSort"), u8("เรียงข้อมูล"), {u8("วันที่เอกสาร"), u8("รหัสผู้ขาย"), u8("รหัสสินค้า")});
    else
        addCombo(QStringLiteral("cboSort"), u8("เรียงข้อมูล"),
                 {u8("วันที่เอกสาร"), u8("รหัสลูกค้า"), u8("รหัสพนักงานขาย"), u8("รหัสสินค้า")});
    // Entry 0 lists the single lines and entry 1 the summary; query() and makeReport() test for a
    // value other than 0.
    addChoice(QStringLiteral("optData"), u8("แสดงข้อมูล"), {u8("แจกแจง"), u8("สรุป")});
}

// The purchase list has no salesperson: its third entry is the product.
NetSalesKey Rep_Sal_Summary_Sale::sortKey(const ReportParams& p) const {
    // The sales entries follow the order of NetSalesKey and are cast directly, held to 0 to 3 so
    // that an empty selection of -1 becomes the document date. For purchases entry 2 is the
    // product, where a direct cast would give the salesperson.
    const int i = p.option(QStringLiteral("cboSort")).toInt();
    if (m_side == Side::Purchase)
        return i == 1 ? NetSalesKey::Customer : i == 2 ? NetSalesKey::Product : NetSalesKey::DocDate;
    return NetSalesKey(qBound(0, i, 3));
}

// Works out key and summary flag in the same way as makeReport, so the rows fit the layout.
ReportQuery Rep_Sal_Summary_Sale::query(const ReportParams& p) const {
    return netSalesQuery(gobjConnection().dialect(), sortKey(p), p.option(QStringLiteral("optData")).toInt() != 0, p,
                         m_side);
}

std::unique_ptr<Report> Rep_Sal_Summary_Sale::makeReport(const ReportParams& p) const {
    return makeNetSalesReport(sortKey(p), p.option(QStringLiteral("optData")).toInt() != 0, p, m_side);
}

// Uses the ranges the dialog has now, so the product lookup follows the group range already
// entered.
SqlCondition Rep_Sal_Summary_Sale::searchCondition(const RangePairDecl& pair) const {
    return productsInGroups(pair, params());
}

SqlCondition SalesPeriodSummaryDialog::searchCondition(const RangePairDecl& pair) const {
    return productsInGroups(pair, params());
}

// Serves four dialogs, by year or by month for either side. The form name is put together from
// both, as in "Rep_Po_Summary_Month".
SalesPeriodSummaryDialog::SalesPeriodSummaryDialog(bool month, Side side)
    : ReportDialog(DialogDecl(
          QStringLiteral("Rep_%1_Summary_%2")
              .arg(side == Side::Purchase ? QStringLiteral("Po") : QStringLiteral("Sal"),
                   month ? QStringLiteral("Month") : QStringLiteral("Year")),
          QStringLiteral("รายงาน - สรุปยอด%1(ประจำ%2)").arg(u8(wordsOf(side).verb), month ? u8("เดือน") : u8("ปี")),
          {codePair("txtPersonid", wordsOf(side).personCode,
                    side == Side::Purchase ? CodeKind::Supplier : CodeKind::Customer),
           codePair("txtgroupid", "รหัสกลุ่มสินค้า", CodeKind::ProductGroup),
           codePair("txtProductID", "รหัสสินค้า", CodeKind::Product)})),
      m_month(month),
      m_side(side) {
    QComboBox* year = addCombo(QStringLiteral("cboYear"), u8("ประจำปี"), {});
    // A failure to read the years must not keep the dialog from opening, so the exception ends
    // here and ready() holds back the run.
    try {
        if (side == Side::Purchase)
            us_fill_purchaseyear(year);
        else
            us_fill_saleyear(year);
    } catch (const std::exception&) {
        // An unreadable year list stays empty; a run then asks for the year.
    }
    // The list exists only in the monthly form, with the current month selected: the month number
    // less 1, as the entries count from 0.
    if (month)
        addCombo(QStringLiteral("cboMonth"), u8("ประจำเดือน"),
                 {u8("มกราคม"), u8("กุมภาพันธ์"), u8("มีนาคม"), u8("เมษายน"), u8("พฤษภาคม"), u8("มิถุนายน"), u8("กรกฎาคม"),
                  u8("สิงหาคม"), u8("กันยายน"), u8("ตุลาคม"), u8("พฤศจิกายน"), u8("ธันวาคม")},
                 QDate::currentDate().month() - 1);
    // Entry 0 is by product and entry 1, the default, by person; query() and makeReport()
    // therefore compare with 0 to get byProduct.
    addChoice(QStringLiteral("optData"), u8("แสดงข้อมูล"),
              {u8("ตามรหัสสินค้า"), side == Side::Purchase ? u8("ตามผู้ขาย") : u8("ตามลูกค้า")}, 1);
}

// Lets a run start only when a year is selected. An empty list has a current index of -1 and is
// stopped here too, with a message and the focus on the year; without this check the query would
// look for year 0.
bool SalesPeriodSummaryDialog::ready() {
    auto* year = qobject_cast<QComboBox*>(option(QStringLiteral("cboYear")));
    if (year && year->currentIndex() >= 0) return true;
    MsgBox(QStringLiteral("โปรดระบุ ประจำปี.."), MsgStyle::Information);
    if (year) year->setFocus();
    return false;
}

// The period and side are fixed when the dialog is made; only the choice between product and
// person is read at each run, and makeReport reads it the same way.
ReportQuery SalesPeriodSummaryDialog::query(const ReportParams& p) const {
    return periodSummaryQuery(gobjConnection().dialect(), m_month, p.option(QStringLiteral("optData")).toInt() == 0, p,
                              m_side);
}

std::unique_ptr<Report> SalesPeriodSummaryDialog::makeReport(const ReportParams& p) const {
    return makePeriodSummaryReport(m_month, p.option(QStringLiteral("optData")).toInt() == 0, p, m_side);
}

}  // namespace reports
