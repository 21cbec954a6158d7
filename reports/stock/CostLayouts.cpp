/*
 * Lays out and fills four stock reports: the stock card, stock on hand at average cost, the open
 * layers, and the gross profit of issues. Each constructor sets its columns, then looks the placed
 * detail items up by name to line up the captions or sums that go with them. During a run
 * formatSection takes one section at a time: a detail row is read at five places, shown and added
 * to member sums. Footers print those sums, and where a report has groups the group header sets
 * them back to 0. Calculated figures have no bound data column, so formatSection must set them.
 */
#include "reports/stock/CostLayouts.h"

#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "reportengine/ReportOutput.h"

using namespace rpt;

namespace reports {

namespace {

// The part after the semicolon is for negative figures: -1234.5 reads (1,234.50). kQty also
// formats the percent column of GrossProfit, so a change to it shows there too.
const QString kQty = QStringLiteral("#,##0.00;(#,##0.00)");
const QString kCost2 = QStringLiteral("#,##0.00;(#,##0.00)");
const QString kCost4 = QStringLiteral("#,##0.0000;(#,##0.0000)");
constexpr double kLeft = ListingFrame::kLeft;
constexpr double kRow = ListingFrame::kRow;

// For the Thai captions, which are UTF-8 in the source. Item and column names are plain ASCII and
// go through fromLatin1 instead; a Thai caption sent that way would come out garbled.
QString t(const char* s) { return QString::fromUtf8(s); }

// A card figure of the row at its five places, read whole (a product's sum may pass one
// column's 18 digits); null counts 0.
Decimal5Sum figure(const SectionRun& s, const QString& column) { return decimal5SumFromDb(s.value(column)); }
// The value a field shows: four places are enough for every format here.
QVariant shown(const Decimal5Sum& d) { return QVariant::fromValue(*DecimalSum::parse(d.toString())); }
// a / b at five places; 0 when b is 0.
Decimal5Sum ratio(const Decimal5Sum& a, const Decimal5Sum& b) { return b.isZero() ? Decimal5Sum() : a / b; }

// Gives a null value for an invalid date and for the EmptyDate marker alike, so the field stays
// blank instead of printing the marker. The row must carry its date in "docdate".
QVariant dateShown(const SectionRun& s) {
    const QDate d = dateFromDb(s.value(QStringLiteral("docdate")));
    return d.isValid() && d != cKeelwork::EmptyDate() ? QVariant(d) : QVariant();
}

// The stock card of each product. The receipt columns are the card's (first in, first
// out) or the receiving lines' own (moving average); zero receipts and issues are left
// blank, the balance always shows.
class CostCard : public ListingFrame {
public:
    // `average` settles more than the titles: it selects four-place money, the source of the
    // receipt figures in detail(), the rule for blanking them, and whether the product footer
    // prints sums.
    CostCard(bool average, const ReportParams& p)
        : ListingFrame(average ? QStringLiteral("Dsr_Ic_CostAVG") : QStringLiteral("Dsr_Ic_Cost"),
                       average ? t("รายงาน ต้นทุนสินค้า (Average)") : t("รายงาน ต้นทุนสินค้า(FIFO)"), QStringLiteral("IC"), p),
          m_average(average),
          m_newPage(p.option(QStringLiteral("chkNewPage")).toBool()) {
        Group& g = layout.addGroup(QStringLiteral("productid"), QStringLiteral("GroupHeader2"),
                                   QStringLiteral("GroupFooter2"));
        g.header.height = 345;
        g.header.label(QStringLiteral("lblProduct"), {15, 0, 900, kRow - 30}, t("ชื่อสินค้า")).bold();
        g.header.field(QStringLiteral("txtproductname"), {930, 0, 5715, kRow - 30}, QStringLiteral("productname_full"))
            .bold();
        g.header.label(QStringLiteral("lblUnit"), {6705, 0, 780, kRow - 30}, t("หน่วยนับ")).bold();
        g.header.field(QStringLiteral("txtunitname"), {7500, 0, 1429, kRow - 30}, QStringLiteral("unitname")).bold();
        // The average card divides to get unit costs, so its money columns show four places; the
        // first-in, first-out card shows two.
        const QString money = average ? kCost4 : kCost2;
        // Over the three blocks, then the columns.
        m_headingTop = 1949;
        // The order of these captions must match that of `spans` below, as both are read with the
        // same index.
        const struct {
            const char* name;
            const char* caption;
        } blocks[] = {{"lblDaily", "|<----- รายการรายวัน ------>|"},
                      {"lblInBlock", "|<--------------- ยอดรายการรับ --------------->|"},
                      {"lblOutBlock", "|<--------------- ยอดรายการจ่าย --------------->|"},
                      {"lblBalBlock", "|<------------------- ยอดคงเหลือ ------------------->|"}};
        QVector<Column> columns = {Column(t("วันที่เอกสาร"), QStringLiteral("txtDocDate"), QString(), 921),
                                   Column(t("เลขที่เอกสาร"), QStringLiteral("txtDocNo"), QStringLiteral("docno"), 957)};
        // Nine figure columns in three blocks of quantity, unit cost and value, so i % 3 tells
        // which of the three a column is: i = 5 gives 2, the value of the issues. The widths 940
        // and 1087 are minimums that figureRoom may raise. The data column is left empty because
        // detail() sets the figures.
        for (int i = 0; i < 9; ++i) {
            const char* heading[3] = {"ปริมาณ", "ต้นทุน/หน่วย", "ต้นทุนสินค้า"};
            columns << Column(t(heading[i % 3]), QString::fromLatin1(kItems[i]), QString(), i % 3 == 2 ? 1087 : 940,
                              Align::Right, i % 3 == 0 ? kQty : money);
            // Nine columns of a year's figures leave no room on a portrait page: the card is
            // printed across a landscape one, each figure column as wide as its largest figure needs.
            columns.last().width =
                std::max(columns.last().width, figureRoom(columns.last().format, layout.detail.font, layout));
        }
        // Must come before the lookups by name below: it places the detail items that find()
        // returns, and those results are dereferenced without a test.
        setColumns(columns, nullptr, -33);
        // Each block's caption over its columns.
        const auto span = [&](const char* first, const char* last) {
            // Measures from the left edge of the first item to the right edge of the last, so a
            // block's caption follows columns that were widened. QRectF::right() is left plus
            // width, with no off-by-one as in QRect.
            const QRectF a = layout.detail.find(QString::fromLatin1(first))->rect;
            const QRectF b = layout.detail.find(QString::fromLatin1(last))->rect;
            return std::pair(a.left(), b.right() - a.left());
        };
        const std::pair<double, double> spans[] = {span("txtDocDate", "txtDocNo"), span(kItems[0], kItems[2]),
                                                   span(kItems[3], kItems[5]), span(kItems[6], kItems[8])};
        // The captions end at 1642 + 300 = 1942, just above the 1949 given to m_headingTop; moving
        // one means moving the other.
        for (int i = 0; i < 4; ++i)
            layout.pageHeader
                .label(QString::fromLatin1(blocks[i].name), {spans[i].first, 1642, spans[i].second, 300},
                       t(blocks[i].caption))
                .bold()
                .center();
        // The frame's rules and headings as wide as the columns where their figures widened them.
        const double right = layout.detail.find(QString::fromLatin1(kItems[8]))->rect.right();
        if (right > kLeft + kWidth) widen(right - kLeft);
        // The average footer needs room for its sums, from 60 to 360, between the rules at 30 and
        // 390. The other card has a single rule at 71 and no sums, so 210 is enough.
        g.footer.height = average ? 480 : 210;
        g.footer.line({kLeft, average ? 30.0 : 71.0, kWidth, 0});
        if (average) {
            for (int i = 0; i < 9; ++i) {
                // Position and width are taken from the detail item, so a sum stays under its
                // column whatever width that column was given.
                const Item* d = layout.detail.find(QString::fromLatin1(kItems[i]));
                g.footer.field(QString::fromLatin1(kSums[i]), {d->rect.left(), 60, d->rect.width(), 300})
                    .bold()
                    .right()
                    .fmt(i % 3 == 0 ? kQty : money);
            }
            g.footer.line({kLeft, 390, kWidth, 0});
        }
    }

protected:
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::GroupHeader:
                // Everything carried from row to row starts afresh for each product. Without this,
                // a product that begins with the date or document the last one ended with would
                // lose it, and its totals would include the earlier product's.
                m_lastDate = QVariant();
                m_lastDocno.clear();
                m_first = true;
                m_inQty = m_inAmount = m_outQty = m_outAmount = Decimal5Sum();
                break;
            case SectionKind::Detail:
                if (s.hasRow()) detail(s);
                break;
            case SectionKind::GroupFooter:
                if (m_average) totals(s);
                // The break is tied to hasRow(), so a footer without a row asks for none.
                if (m_newPage) s.setNewPageAfter(s.hasRow());
                break;
            default:
                break;
        }
    }

private:
    void detail(SectionRun& s) {
        const QVariant date = dateShown(s);
        const QString docno = s.text(QStringLiteral("docno"));
        // A date or document number is blanked when it repeats the row just above, each judged on
        // its own. Documents A, A, B on one day print the date once and the numbers as A, blank,
        // B; A, B, A prints all three numbers. The date has no bound column and is set on every
        // row, while the bound number needs touching only to clear it.
        s.setValue(QStringLiteral("txtDocDate"), !m_first && date == m_lastDate ? QVariant() : date);
        if (!m_first && docno == m_lastDocno) s.setText(QStringLiteral("txtDocNo"), QString());
        m_first = false;
        m_lastDate = date;
        m_lastDocno = docno;

        // Index 0 to 2 is the receipt, 3 to 5 the issue and 6 to 8 the balance, each as quantity,
        // unit cost and value. kItems, kColumns and kSums keep the same order.
        Decimal5Sum v[9];
        if (m_average) {
            // The receiving lines' quantity and value; their unit cost is the one from the other.
            v[0] = figure(s, QStringLiteral("AMOUNT"));
            v[2] = figure(s, QStringLiteral("TOTAL"));
            // Needs both figures above to be read first. A quantity of 4 worth 50 gives 12.5; a
            // quantity of 0 gives 0 through ratio().
            v[1] = ratio(v[2], v[0]);
        } else {
            for (int i = 0; i < 3; ++i) v[i] = figure(s, QString::fromLatin1(kColumns[i]));
        }
        for (int i = 3; i < 9; ++i) v[i] = figure(s, QString::fromLatin1(kColumns[i]));
        for (int i = 0; i < 9; ++i) {
            // The balance always shows; a receipt or an issue only when it is there.
            const bool blank = i < 6 && (m_average ? v[i].isZero() : v[i - i % 3].isZero());
            s.setValue(QString::fromLatin1(kItems[i]), blank ? QVariant() : shown(v[i]));
        }
        // Quantities and values are added up, unit costs are not: totals() divides the sums
        // instead, which weights each cost by its quantity.
        m_inQty += v[0];
        m_inAmount += v[2];
        m_outQty += v[3];
        m_outAmount += v[5];
    }
    // The period's receipts and issues with their average unit costs, and the net of the
    // printed rows as the balance (0 at cost when it is not above 0).
    void totals(SectionRun& s) {
        // Receipts of 10 for 100 and issues of 4 for 44 give unit costs of 10 and 11, and a
        // balance of 6 worth 56 at 9.33333. With issues of 12 the balance quantity prints as -2,
        // while its unit cost and value are 0. The BAL_ columns of the rows play no part here.
        const Decimal5Sum balQty = m_inQty - m_outQty;
        const Decimal5Sum balAmount = balQty > Decimal5Sum() ? m_inAmount - m_outAmount : Decimal5Sum();
        const Decimal5Sum v[9] = {m_inQty,
                                  ratio(m_inAmount, m_inQty),
                                  m_inAmount,
                                  m_outQty,
                                  ratio(m_outAmount, m_outQty),
                                  m_outAmount,
                                  balQty,
                                  balQty > Decimal5Sum() ? ratio(balAmount, balQty) : Decimal5Sum(),
                                  balAmount};
        for (int i = 0; i < 9; ++i) s.setValue(QString::fromLatin1(kSums[i]), shown(v[i]));
    }

    // The names of the detail items, the row's columns and the footer's sums, matched by index.
    // The tests on i % 3 and i < 6 rely on this order, so a name can't be moved in one array
    // alone.
    static constexpr const char* kItems[9] = {"txtin_qty",  "txtin_cost",  "txtin_amount",
                                              "txtout_qty", "txtout_cost", "txtout_amount",
                                              "txtbal_qty", "txtbal_cost", "txtbal_amount"};
    static constexpr const char* kColumns[9] = {"IN_QTY",     "IN_COST", "IN_AMOUNT", "OUT_QTY",   "OUT_COST",
                                                "OUT_AMOUNT", "BAL_QTY", "BAL_COST",  "BAL_AMOUNT"};
    static constexpr const char* kSums[9] = {"txtSumin_qty",  "txtSumin_cost",  "txtSumin_amount",
                                             "txtSumout_qty", "txtSumout_cost", "txtSumout_amount",
                                             "txtSumbal_qty", "txtSumbal_cost", "txtSumbal_amount"};
    bool m_average;
    bool m_newPage;
    // True until the first row of a product has been handled; it keeps that row's date and number
    // from being compared with the values the header has just cleared.
    bool m_first = true;
    QVariant m_lastDate;
    QString m_lastDocno;
    Decimal5Sum m_inQty, m_inAmount, m_outQty, m_outAmount;
};

// Stock on hand at average cost: one line per product; the three figures summed at
// their places (the unit costs too, as printed).
class AverageStock : public ListingFrame {
public:
    explicit AverageStock(const ReportParams& p)
        : ListingFrame(QStringLiteral("Dsr_Ic_Remain_Average"), t("รายงาน สินค้าคงเหลือ (Average)"), QStringLiteral("IC"),
                       p) {
        // The last three columns are unbound: formatSection reads their figures at five places, so
        // that the sums are built from those and not from the shown values.
        setColumns({Column(t("รหัสสินค้า"), QStringLiteral("txtproductid"), QStringLiteral("productid"), 1650),
                    Column(t("ชื่อสินค้า"), QStringLiteral("txtproductname"), QStringLiteral("productname"), 3720),
                    Column(t("หน่วยนับ"), QStringLiteral("txtUnitName"), QStringLiteral("unitname"), 945),
                    Column(t("ยอดคงเหลือ"), QStringLiteral("txtRemain"), QString(), 1440, Align::Right, kQty),
                    Column(t("ราคาทุน/หน่วย"), QStringLiteral("txtCost"), QString(), 1455, Align::Right, kCost4),
                    Column(t("มูลค่ารวม"), QStringLiteral("txtTotal"), QString(), 1695, Align::Right, kCost4)},
                   nullptr, 15);
        setReportFooter(QStringLiteral("txtCount_Grand"));
        for (int i = 0; i < 3; ++i) {
            const Item* d = layout.detail.find(QString::fromLatin1(kItems[i]));
            layout.reportFooter.field(QString::fromLatin1(kGrand[i]), {d->rect.left(), 40, d->rect.width(), 330})
                .bold()
                .right()
                .fmt(i == 0 ? kQty : kCost4);
        }
        countsBeforeFigures();
    }

protected:
    void formatSection(SectionRun& s) override {
        // The report footer has no row figures to read; it prints what the detail rows have added
        // up, and so must come after them.
        if (s.kind() == SectionKind::ReportFooter) {
            for (int i = 0; i < 3; ++i) s.setValue(QString::fromLatin1(kGrand[i]), shown(m_sums[i]));
            return;
        }
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        for (int i = 0; i < 3; ++i) {
            const Decimal5Sum v = figure(s, QString::fromLatin1(kColumns[i]));
            s.setValue(QString::fromLatin1(kItems[i]), shown(v));
            // Adds the five-place figure, not the printed one, so a total can differ from the sum
            // of the lines as read: three quantities of 0.004 print as 0.00 each and total 0.01.
            m_sums[i] += v;
        }
    }

private:
    static constexpr const char* kItems[3] = {"txtRemain", "txtCost", "txtTotal"};
    static constexpr const char* kColumns[3] = {"QTY", "COST", "AMOUNT"};
    static constexpr const char* kGrand[3] = {"txtGrandRemain", "txtGrandCost", "txtGrandTotal"};
    // Nothing here sets these back to 0, so a report object is good for one run; makeAverageStock
    // builds a new one on each call.
    Decimal5Sum m_sums[3];
};

// The open first-in-first-out layers of each product: its code, name and unit on the
// first layer only, the product's quantity and amount summed, and the report's sums.
class FifoStock : public ListingFrame {
public:
    explicit FifoStock(const ReportParams& p)
        : ListingFrame(QStringLiteral("Dsr_Ic_Remain_FIFO"), t("รายงาน สินค้าคงเหลือ"), QStringLiteral("IC"), p) {
        Group& g =
            addCountedGroup(QStringLiteral("PRODUCTID"), QStringLiteral("ProductID"), QStringLiteral("GroupFooter2"));
        // The header prints nothing, since the product's name stands on its first layer. The group
        // is still needed: its header section resets the sums and counts the product.
        g.header.height = 0;
        setColumns({Column(t("รหัสสินค้า"), QStringLiteral("txtProductID"), QStringLiteral("PRODUCTID"), 1410),
                    Column(t("ชื่อสินค้า"), QStringLiteral("txtProductName"), QStringLiteral("productname"), 3975),
                    Column(t("หน่วยนับ"), QStringLiteral("txtUnitName"), QStringLiteral("unitname"), 1200),
                    Column(t("จำนวนหน่วย"), QStringLiteral("txtQty"), QString(), 1455, Align::Right, kQty),
                    Column(t("ต้นทุน/หน่วย"), QStringLiteral("txtCost"), QString(), 1455, Align::Right, kCost2),
                    Column(t("จำนวนเงิน"), QStringLiteral("txtAmount"), QString(), 1406, Align::Right, kCost2)},
                   nullptr, 15);
        setReportFooter(QStringLiteral("txtCount_Grand"), t("รวมสินค้าทั้งหมด"), t("รายการ"));
        // Only quantity and amount get sums; the unit cost between them has none, so kItems leaves
        // it out.
        for (int i = 0; i < 2; ++i) {
            const Item* d = layout.detail.find(QString::fromLatin1(kItems[i]));
            g.footer.field(QString::fromLatin1(kSums[i]), {d->rect.left(), 40, d->rect.width(), 300})
                .bold()
                .right()
                .fmt(i == 0 ? kQty : kCost2);
            layout.reportFooter.field(QString::fromLatin1(kGrand[i]), {d->rect.left(), 40, d->rect.width(), 330})
                .bold()
                .right()
                .fmt(i == 0 ? kQty : kCost2);
        }
        countsBeforeFigures();
    }

protected:
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::GroupHeader:
                m_first = true;
                m_sums[0] = m_sums[1] = Decimal5Sum();
                // Counts products, not layers: one product with three layers and another with two
                // make 2. A header without a row is not counted, so an empty run shows 0.
                if (s.hasRow()) ++m_products;
                break;
            case SectionKind::Detail: {
                if (!s.hasRow()) break;
                // These three items are bound to the row and would repeat on every layer, so they
                // are cleared on all but the first.
                if (!m_first)
                    for (const char* item : {"txtProductID", "txtProductName", "txtUnitName"})
                        s.setText(QString::fromLatin1(item), QString());
                m_first = false;
                const Decimal5Sum qty = figure(s, QStringLiteral("QTY")), amount = figure(s, QStringLiteral("AMOUNT"));
                s.setValue(QStringLiteral("txtQty"), shown(qty));
                s.setValue(QStringLiteral("txtCost"), shown(figure(s, QStringLiteral("COST"))));
                s.setValue(QStringLiteral("txtAmount"), shown(amount));
                m_sums[0] += qty;
                m_sums[1] += amount;
                break;
            }
            case SectionKind::GroupFooter:
                for (int i = 0; i < 2; ++i) {
                    // The product's sums pass into the report's here, once per product, before the
                    // next header sets them back to 0. Adding them in the detail section as well
                    // would count them twice.
                    m_grand[i] += m_sums[i];
                    s.setValue(QString::fromLatin1(kSums[i]), shown(m_sums[i]));
                }
                break;
            case SectionKind::ReportFooter:
                // Puts the number of products in the footer's count item.
                s.setValue(QStringLiteral("txtCount_Grand"), m_products);
                for (int i = 0; i < 2; ++i) s.setValue(QString::fromLatin1(kGrand[i]), shown(m_grand[i]));
                break;
            default:
                break;
        }
    }

private:
    static constexpr const char* kItems[2] = {"txtQty", "txtAmount"};
    static constexpr const char* kSums[2] = {"txtSumQty", "txtSumAmount"};
    static constexpr const char* kGrand[2] = {"txtGrandQty", "txtGrandAmount"};
    bool m_first = true;
    int m_products = 0;
    Decimal5Sum m_sums[2], m_grand[2];
};

// Issue lines under their documents: quantity, sale value, cost, profit (sale value less
// cost, per unit as the card holds them) and the profit in percent of the sale value.
class GrossProfit : public ListingFrame {
public:
    explicit GrossProfit(const ReportParams& p)
        : ListingFrame(QStringLiteral("Dsr_Ic_Analyst_Profit_Average"), t("รายงาน กำไรขั้นต้นจากการขายสินค้า"),
                       QStringLiteral("SAL"), p) {
        Group& g = layout.addGroup(QStringLiteral("docno"), QStringLiteral("Docno"), QStringLiteral("GroupFooter3"));
        g.header.height = 360;
        g.header.field(QStringLiteral("txtdocno"), {45, 0, 930, kRow - 30}, QStringLiteral("docno")).bold();
        g.header.field(QStringLiteral("txtdocdate"), {1035, 0, 945, kRow - 30}).bold();
        g.header.field(QStringLiteral("txtpersonname"), {2085, 0, 4860, kRow - 30}, QStringLiteral("personname"))
            .bold();
        // Has no part for negative figures, so quantity and sale value are not bracketed when
        // negative, while cost, profit and percent are.
        const QString two = QStringLiteral("#,##0.00");
        setColumns({Column(t("รหัสสินค้า"), QStringLiteral("txtproductid"), QStringLiteral("productid"), 1305),
                    Column(t("รายการ"), QStringLiteral("txtproductname"), QStringLiteral("productname"), 3660),
                    Column(t("หน่วยนับ"), QStringLiteral("txtunitname"), QStringLiteral("unitname"), 990),
                    Column(t("จำนวน"), QStringLiteral("txtQty"), QString(), 1050, Align::Right, two),
                    Column(t("มูลค่าขาย"), QStringLiteral("txtPrice"), QString(), 1065, Align::Right, two),
                    Column(t("ต้นทุนสินค้า"), QStringLiteral("txtCost"), QString(), 1065, Align::Right, kCost4),
                    Column(t("กำไรขั้นต้น"), QStringLiteral("txtProfit"), QString(), 960, Align::Right, kCost4),
                    Column(t("กำไร(%)"), QStringLiteral("txtPercent"), QString(), 690, Align::Right, kQty)},
                   nullptr, 105);
        // Holds the sums, from 60 to 360, between the rules at 30 and 405.
        g.footer.height = 450;
        g.footer.line({kLeft, 30, kWidth, 0});
        setReportFooter(QStringLiteral("txtCount_Grand"));
        for (int i = 0; i < 4; ++i) {
            const Item* d = layout.detail.find(QString::fromLatin1(kItems[i]));
            const QString format = i < 2 ? two : kCost4;
            g.footer.field(QString::fromLatin1(kSums[i]), {d->rect.left(), 60, d->rect.width(), 300})
                .bold()
                .right()
                .fmt(format);
            layout.reportFooter.field(QString::fromLatin1(kGrand[i]), {d->rect.left(), 40, d->rect.width(), 330})
                .bold()
                .right()
                .fmt(format);
        }
        g.footer.line({kLeft, 405, kWidth, 0});
        countsBeforeFigures();
    }

protected:
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::GroupHeader:
                for (Decimal5Sum& v : m_sums) v = Decimal5Sum();
                // The header's date field is unbound so that an empty date can be left blank by
                // dateShown().
                if (s.hasRow()) s.setValue(QStringLiteral("txtdocdate"), dateShown(s));
                break;
            case SectionKind::Detail: {
                if (!s.hasRow()) break;
                // Neither figure is multiplied by the quantity: a line with QTY 3, PRICESALE 120
                // and COST 90 shows a profit of 30.
                const Decimal5Sum price = figure(s, QStringLiteral("PRICESALE")),
                                  cost = figure(s, QStringLiteral("COST"));
                const Decimal5Sum v[4] = {figure(s, QStringLiteral("QTY")), price, cost, price - cost};
                for (int i = 0; i < 4; ++i) {
                    m_sums[i] += v[i];
                    s.setValue(QString::fromLatin1(kItems[i]), shown(v[i]));
                }
                // Multiplies before dividing, so the rounding to five places comes last: 1 on 3
                // gives 33.33333, where dividing first would leave 33.333. A price of 120 and a
                // cost of 150 give -25, shown as (25.00). A sale value of 0 gives 0 percent,
                // whatever the cost.
                const Decimal5Sum percent = price.isZero() ? Decimal5Sum() : v[3] * Decimal5Sum(100) / price;
                s.setValue(QStringLiteral("txtPercent"), shown(percent));
                break;
            }
            case SectionKind::GroupFooter:
                // The four summed figures alone are handled here; the percent is not in kItems and
                // gets no total.
                for (int i = 0; i < 4; ++i) {
                    m_grand[i] += m_sums[i];
                    s.setValue(QString::fromLatin1(kSums[i]), shown(m_sums[i]));
                }
                break;
            case SectionKind::ReportFooter:
                for (int i = 0; i < 4; ++i) s.setValue(QString::fromLatin1(kGrand[i]), shown(m_grand[i]));
                break;
            default:
                break;
        }
    }

private:
    static constexpr const char* kItems[4] = {"txtQty", "txtPrice", "txtCost", "txtProfit"};
    static constexpr const char* kSums[4] = {"txtSumQty", "txtSumPrice", "txtSumCost", "txtSumProfit"};
    static constexpr const char* kGrand[4] = {"txtGrandQty", "txtGrandPrice", "txtGrandCost", "txtGrandProfit"};
    Decimal5Sum m_sums[4], m_grand[4];
};

}  // namespace

// The report classes are local to this file, so callers get them through these functions and own
// the result. `average` must agree with the query behind the run: true reads AMOUNT and TOTAL for
// the receipts, false reads IN_QTY, IN_COST and IN_AMOUNT; both read the OUT_ and BAL_ columns.
std::unique_ptr<Report> makeCostCard(bool average, const ReportParams& p) {
    return std::make_unique<CostCard>(average, p);
}
std::unique_ptr<Report> makeAverageStock(const ReportParams& p) { return std::make_unique<AverageStock>(p); }
std::unique_ptr<Report> makeFifoStock(const ReportParams& p) { return std::make_unique<FifoStock>(p); }
std::unique_ptr<Report> makeGrossProfit(const ReportParams& p) { return std::make_unique<GrossProfit>(p); }

}  // namespace reports
