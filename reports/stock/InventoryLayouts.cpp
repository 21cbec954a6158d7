/*
 * Lays out the stock reports as listings on the shared frame and fills in figures that no query
 * column holds. A constructor sets name, title, columns, groups and footers; formatSection then
 * works on the sections of the run and writes differences, running balances, dates and blanks.
 * StockOnHand and ProductLedger keep sums in members that are reset in a group header, raised in
 * the detail and carried to the report total in the group footer. They therefore need the sections
 * in print order, and an object serves one run, as its grand totals are not reset. The make
 * functions at the end create the listings.
 */
#include "reports/stock/InventoryLayouts.h"

#include "core/cKeelwork.h"
#include "db/DbValue.h"

using namespace rpt;

namespace reports {

namespace {

const QString kSys = QStringLiteral("SYS");
const QString kIc = QStringLiteral("IC");
// The part after the semicolon is the form for negative numbers: 1234.5 prints as 1,234.50 and -6
// as (6.00).
const QString kQty = QStringLiteral("#,##0.00;(#,##0.00)");
constexpr double kLeft = ListingFrame::kLeft;
constexpr double kRow = ListingFrame::kRow;

QString t(const char* s) { return QString::fromUtf8(s); }
// An empty column name leaves the item unbound: it takes its place in the table, but its content
// must come from formatSection, which addresses it by the item name.
Column col(const char* heading, const char* item, const char* column, double width, Align a = Align::Left,
           const QString& format = QString()) {
    return Column(t(heading), QString::fromLatin1(item), QString::fromLatin1(column), width, a, format);
}

// A quantity or value of the row in fixed point, read whole (a product's sum may pass one
// column's 18 digits); null counts 0.
DecimalSum qtyOf(const SectionRun& s, const char* column) {
    return decimalSumFromDb(s.value(QString::fromLatin1(column)));
}

// Products by code or under their groups, optionally with their sale prices; a group
// without products counts 0.
class ProductList : public ListingFrame {
public:
    // Both flags shape the name: prices with byGroup gives Dsr_Ic_PriceSale_OrderBy_GroupID,
    // neither gives Dsr_Ic_Product. The list without prices has one title for both orders, so
    // byGroup matters to the title only with prices.
    ProductList(bool byGroup, bool prices, const ReportParams& p)
        : ListingFrame(QStringLiteral("Dsr_Ic_%1%2")
                           .arg(prices ? QStringLiteral("PriceSale") : QStringLiteral("Product"),
                                byGroup ? QStringLiteral("_OrderBy_GroupID") : QString()),
                       !prices ? t("รายงาน ข้อมูลสินค้า")
                       : byGroup ? t("รายงาน ราคาสินค้า(เรียงตามกลุ่มสินค้า)")
                                 : t("รายงาน ราคาสินค้า(เรียงตามรหัสสินค้า)"),
                       prices ? kIc : kSys, p) {
        // With prices the name column gives up 2100 of its width to help make room for three price
        // columns of 1200: the table is 8800 wide without them and 10300 with them. The unit is
        // then read from saleunitname instead of UnitName, so the query must supply the one that
        // matches the flag.
        QVector<Column> columns = {col("รหัสสินค้า", "txtProductID", "ProductID", 1500),
                                   col("ชื่อสินค้า", "txtProductName", "ProductName", prices ? 3900 : 6000),
                                   col("หน่วยนับ", "txtUnitName", prices ? "saleunitname" : "UnitName", 1300)};
        if (prices)
            columns << col("ราคาขายที่ 1", "txtPricesale1", "Pricesale1", 1200, Align::Right, kQty)
                    << col("ราคาขายที่ 2", "txtPricesale2", "Pricesale2", 1200, Align::Right, kQty)
                    << col("ราคาขายที่ 3", "txtPricesale3", "Pricesale3", 1200, Align::Right, kQty);
        if (byGroup) {
            Group& g = addCountedGroup(QStringLiteral("GroupID"), QStringLiteral("GroupHeader1"),
                                       QStringLiteral("GroupFooter1"));
            g.header.height = kRow;
            g.header.field(QStringLiteral("txtGroupID"), {kLeft, 0, 1500, kRow - 30}, QStringLiteral("GroupID")).bold();
            g.header
                .field(QStringLiteral("txtGroupName"), {kLeft + 1500, 0, 6000, kRow - 30}, QStringLiteral("GroupName"))
                .bold();
            // The last argument moves the columns 450 to the right, so the products stand indented
            // under their group's heading.
            setColumns(columns, nullptr, 450);
        } else {
            setColumns(columns);
        }
        setReportFooter(QStringLiteral("txtSumRec"));
    }
    // Such a group still arrives as one row, with a null productid; testing hasRow alone would
    // count it as 1.
    bool countsRow(const SectionRun& s) const override { return s.hasRow() && !s.isNull(QStringLiteral("productid")); }
};

// Products outside their stock limit: stock, limit and stock less limit, null counting 0.
class StockLimitList : public ListingFrame {
public:
    // The flag picks the name, the title, the heading and the limit column, and m_limit keeps the
    // last of these for formatSection. The choice of products is left to the query: this class
    // does not compare stock with limit.
    StockLimitList(bool over, const ReportParams& p)
        : ListingFrame(over ? QStringLiteral("Dsr_Ic_OverStock") : QStringLiteral("Dsr_Ic_DownStock"),
                       over ? t("รายงาน สินค้าสูงกว่ายอดคงเหลือสูงสุด") : t("รายงาน สินค้าต่ำกว่ายอดคงเหลือต่ำสุด"), kIc, p),
          m_limit(over ? QStringLiteral("MaxQty") : QStringLiteral("MinQty")) {
        setColumns({col("รหัสสินค้า", "txtProductID", "ProductID", 1650),
                    col("รายการสินค้า", "txtProductName", "ProductName", 3950),
                    col("หน่วยนับ", "txtUnitName", "UnitName", 1450),
                    col("ยอดคงเหลือ", "txtSumqty", "sumqty", 1300, Align::Right, kQty),
                    Column(over ? t("คงเหลือสูงสุด") : t("คงเหลือต่ำสุด"), QStringLiteral("txt") + m_limit, m_limit, 1300,
                           Align::Right, kQty),
                    col("ยอดผลต่าง", "txtDiffvalue", "", 1300, Align::Right, kQty)});
        setReportFooter(QStringLiteral("txtCount_Grand"));
    }

protected:
    // The range is a copy, so the new caption does not touch the stored parameters. rangeText
    // takes the text so far as its second argument, which is why the date, as the inner call, is
    // handled first and the product after it.
    QString rangeLine() const override {
        RangeValue product = m_params.range(QStringLiteral("txtProductID"));
        product.caption = t("รหัสสินค้า");
        return QStringLiteral("จาก ") +
               rangeText(product, rangeText(m_params.range(QStringLiteral("txtDate")), QString()));
    }
    // Only a detail with a row has figures to subtract. A stock of 120 against a maximum of 100
    // gives 20.00, and 4 against a minimum of 10 gives -6, printed as (6.00).
    void formatSection(SectionRun& s) override {
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        const DecimalSum diff = qtyOf(s, "sumqty") - decimalSumFromDb(s.value(m_limit));
        s.setValue(QStringLiteral("txtDiffvalue"), QVariant::fromValue(diff));
    }

private:
    QString m_limit;
};

// Stock on hand grouped by store or by product, with the group's and the report's sums
// kept in fixed point; the report count is the number of groups.
class StockOnHand : public ListingFrame {
public:
    // One class serves both orders: the side that is grouped moves to the header, and the other
    // becomes the columns. Both branches must keep the same total width in front of the balance,
    // because the sums are placed once for both.
    StockOnHand(bool byStore, const ReportParams& p)
        : ListingFrame(byStore ? QStringLiteral("Dsr_Ic_Remain_Orderby_Store")
                               : QStringLiteral("Dsr_Ic_Remain_Orderby_ProductID"),
                       byStore ? t("รายงาน สินค้าคงเหลือ (เรียงตามคลังสินค้า)") : t("รายงาน สินค้าคงเหลือ (เรียงตามรหัสสินค้า)"), kIc,
                       p) {
        Group& g = addCountedGroup(byStore ? QStringLiteral("storeid") : QStringLiteral("productid"),
                                   byStore ? QStringLiteral("StoreID") : QStringLiteral("ProductID"),
                                   QStringLiteral("GroupFooter2"));
        g.header.height = kRow;
        if (byStore) {
            g.header.field(QStringLiteral("txtStoreID"), {kLeft, 0, 1500, kRow - 30}, QStringLiteral("storeid")).bold();
            g.header
                .field(QStringLiteral("txtStoreName"), {kLeft + 1500, 0, 5000, kRow - 30}, QStringLiteral("storename"))
                .bold();
            setColumns(
                {col("รหัสสินค้า", "txtProductID", "productid", 1700),
                 col("ชื่อสินค้า", "txtProductName", "productname", 5100), col("หน่วยนับ", "txtUnitName", "unitname", 1400),
                 col("ยอดคงเหลือ", "txtRemain", "sumamount", 2000, Align::Right, kQty)},
                nullptr, 250);
        } else {
            g.header.field(QStringLiteral("txtProductID"), {kLeft, 0, 1700, kRow - 30}, QStringLiteral("productid"))
                .bold();
            g.header
                .field(QStringLiteral("txtProductName"), {kLeft + 1700, 0, 4800, kRow - 30},
                       QStringLiteral("productname"))
                .bold();
            g.header
                .field(QStringLiteral("txtUnitName"), {kLeft + 6500, 0, 1400, kRow - 30}, QStringLiteral("unitname"))
                .bold();
            setColumns(
                {col("รหัสคลัง", "txtStoreID", "storeid", 1700), col("ชื่อคลังสินค้า", "txtStoreName", "storename", 6500),
                 col("ยอดคงเหลือ", "txtRemain", "sumamount", 2000, Align::Right, kQty)},
                nullptr, 250);
        }
        // 250 is the indent given to setColumns and 8200 the width before the balance: 1700 + 5100
        // + 1400 by store, 1700 + 6500 by product. A changed width there needs the same change
        // here, or the sums no longer stand under txtRemain.
        const double sumLeft = kLeft + 250 + 8200;
        g.footer.field(QStringLiteral("txtSumRemain"), {sumLeft, 40, 2000, 300}).bold().right().fmt(kQty);
        // The caption and the unit word name groups, not lines, to match the group count that
        // formatSection writes into txtCount_Grand.
        setReportFooter(QStringLiteral("txtCount_Grand"), byStore ? t("รวมคลังทั้งหมด") : t("รวมสินค้าทั้งหมด"),
                        byStore ? t("คลัง") : t("รายการ"));
        layout.reportFooter.field(QStringLiteral("txtGrandRemain"), {sumLeft, 40, 2000, 330}).bold().right().fmt(kQty);
    }

protected:
    QString rangeLine() const override {
        QString text = rangeText(m_params.range(QStringLiteral("txtDate")), QString());
        RangeValue store = m_params.range(QStringLiteral("txtstoreid"));
        store.caption = t("รหัสคลัง");
        text = rangeText(store, text);
        RangeValue product = m_params.range(QStringLiteral("txtProductID"));
        product.caption = t("รหัสสินค้า");
        return QStringLiteral("จาก ") + rangeText(product, text);
    }
    // Groups holding 5 and 7, then 4, print 12 and 4, and the report footer shows 16 with a count
    // of 2. The grand sum grows from finished group sums, so it depends on a group's footer coming
    // after its details and before the next header.
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::GroupHeader:
                m_groupSum = DecimalSum();
                if (s.hasRow()) ++m_groups;
                break;
            case SectionKind::Detail:
                // A product without movement shows no balance and adds 0.
                if (s.hasRow()) m_groupSum += qtyOf(s, "sumamount");
                break;
            case SectionKind::GroupFooter:
                m_grandSum += m_groupSum;
                s.setValue(QStringLiteral("txtSumRemain"), QVariant::fromValue(m_groupSum));
                break;
            case SectionKind::ReportFooter:
                s.setValue(QStringLiteral("txtCount_Grand"), m_groups);
                s.setValue(QStringLiteral("txtGrandRemain"), QVariant::fromValue(m_grandSum));
                break;
            default:
                break;
        }
    }

private:
    int m_groups = 0;
    DecimalSum m_groupSum, m_grandSum;
};

// Brought forward, in and out per product; zero quantities are left blank, the carried
// forward always shows. The sums are the layout's own, in fixed point.
class MovementSummary : public ListingFrame {
public:
    // The four figure columns have no column name because formatSection must blank zeros and work
    // out the carried forward. title is static: it is called for the base class's arguments,
    // before this object's own members exist.
    explicit MovementSummary(const ReportParams& p)
        : ListingFrame(QStringLiteral("Dsr_Ic_Movement_Sum"), title(p), kIc, p) {
        setColumns(
            {col("รหัสสินค้า", "txtProductID", "productid", 1500), col("ชื่อสินค้า", "txtProductName", "productname", 3000),
             col("หน่วยนับ", "txtUnitName", "unitname", 1100), col("ยอดยกมา", "txtBfTerm", "", 1330, Align::Right, kQty),
             col("ยอดรับ", "txtIN", "", 1330, Align::Right, kQty), col("ยอดจ่าย", "txtOUT", "", 1330, Align::Right, kQty),
             col("ยอดยกไป", "txtNetAmount", "", 1330, Align::Right, kQty)});
        setReportFooter(QStringLiteral("txtCount_Grand"));
        // The rectangles are read back from the detail items, so setColumns has to run first, and
        // a changed width carries over to the totals by itself. Index i ties an item to its total
        // through kItems and kGrand.
        for (int i = 0; i < 4; ++i) {
            const QRectF over = layout.detail.find(QString::fromLatin1(kItems[i]))->rect;
            layout.reportFooter.field(QString::fromLatin1(kGrand[i]), {over.left(), 40, over.width(), 330})
                .bold()
                .right()
                .fmt(kQty);
        }
        countsBeforeFigures();
    }
    // Only the wording follows the option here; this class does not filter the rows.
    static QString title(const ReportParams& p) {
        if (!p.option(QStringLiteral("chkMovement")).toBool()) return t("รายงาน สรุปการเคลื่อนไหวสินค้า");
        return t("รายงาน สรุปการเคลื่อนไหวสินค้า (เฉพาะที่มีการเคลื่อนไหว)");
    }

protected:
    QString rangeLine() const override {
        RangeValue date = m_params.range(QStringLiteral("txtDate"));
        date.caption = t("วันที่เอกสาร");
        RangeValue product = m_params.range(QStringLiteral("txtProductID"));
        product.caption = t("รหัสสินค้า");
        return QStringLiteral("จาก ") + rangeText(product, rangeText(date, QString()));
    }
    // The report footer writes the sums gathered from the details before it. A product with 10
    // brought forward, 5 in and 3 out carries 12 forward, and an issue stored as -3 gives the same
    // 12.
    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::ReportFooter) {
            for (int i = 0; i < 4; ++i) s.setValue(QString::fromLatin1(kGrand[i]), QVariant::fromValue(m_sums[i]));
            return;
        }
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        const DecimalSum bf = qtyOf(s, "bfterm"), in = qtyOf(s, "sumin"), out = qtyOf(s, "sumout");
        // The carried-forward quantity is the same whether the issues arrive signed or not.
        const DecimalSum values[4] = {bf, in, out, bf + in - out.abs()};
        for (int i = 0; i < 4; ++i) {
            m_sums[i] += values[i];
            // Blanking affects what is printed and not the sum above. The test i < 3 exempts
            // txtNetAmount, so a product that is used up still prints 0.00 there.
            const bool blank = i < 3 && values[i] == DecimalSum();
            s.setValue(QString::fromLatin1(kItems[i]), blank ? QVariant() : QVariant::fromValue(values[i]));
        }
    }

private:
    // These two lists, m_sums and the values array in formatSection share one order: brought
    // forward, in, out, carried forward. A change of order has to be made in all of them.
    static constexpr const char* kItems[4] = {"txtBfTerm", "txtIN", "txtOUT", "txtNetAmount"};
    static constexpr const char* kGrand[4] = {"txtGrandBfTerm", "txtGrandIN", "txtGrandOUT", "txtGrandNetAmount"};
    DecimalSum m_sums[4];
};

// A quantity ledger per product: brought forward, each line with the running balance,
// the product's totals, optionally one product per page; a null quantity counts 0.
class ProductLedger : public ListingFrame {
public:
    explicit ProductLedger(const ReportParams& p)
        : ListingFrame(QStringLiteral("Dsr_Ic_ProductRaw"), t("รายงาน สินค้าและวัตถุดิบ"), kIc, p),
          m_newPage(p.option(QStringLiteral("chkNewPage")).toBool()) {
        Group& g =
            addCountedGroup(QStringLiteral("productid"), QStringLiteral("ProductID"), QStringLiteral("GroupFooter2"));
        // The header holds two lines: the product at the top and, from kRow + 30, the
        // brought-forward quantity. txtBF_Bl has no column, as formatSection writes it.
        g.header.height = 2 * kRow + 60;
        g.header.field(QStringLiteral("txtProductID"), {kLeft, 0, 1740, kRow - 30}, QStringLiteral("productid")).bold();
        g.header
            .field(QStringLiteral("txtProductName"), {kLeft + 1770, 0, 6000, kRow - 30}, QStringLiteral("productname"))
            .bold();
        g.header.field(QStringLiteral("txtUnitName"), {kLeft + 8000, 0, 1500, kRow - 30}, QStringLiteral("unitname"))
            .bold();
        g.header.label(QStringLiteral("lblBF"), {6000, kRow + 30, 840, kRow - 30}, t("ยอดยกมา")).bold();
        g.header.field(QStringLiteral("txtBF_Bl"), {9615, kRow + 30, 1350, kRow - 30}).bold().right().fmt(kQty);
        setColumns({col("วันที่เอกสาร", "txtDocdate", "", 1000), col("เลขที่เอกสาร", "txtDocno", "docno", 1100),
                    col("รายการ", "txtPersonName", "description", 4700),
                    col("ยอดรับ", "txtIN", "sumin", 1300, Align::Right, kQty),
                    col("ยอดจ่าย", "txtOUT", "sumout", 1300, Align::Right, kQty),
                    col("ยอดคงเหลือ", "txtBl", "", 1350, Align::Right, kQty)},
                   nullptr, 110);
        // The fields are created at the left edge with a common size and then moved into place by
        // the lines below; moveLeft keeps the width of 1300. The positions are fixed numbers, so
        // they do not follow a change of the column widths.
        for (const char* item : {"txtSumIN", "txtSumOUT", "txtSumBal"})
            g.footer.field(QString::fromLatin1(item), {0, 40, 1300, 300}).bold().right().fmt(kQty);
        g.footer.find(QStringLiteral("txtSumIN"))->rect.moveLeft(6980);
        g.footer.find(QStringLiteral("txtSumOUT"))->rect.moveLeft(8291);
        g.footer.find(QStringLiteral("txtSumBal"))->rect.moveLeft(9615);
        setReportFooter(QStringLiteral("txtCount_Grand"));
        for (const char* item : {"txtGrandIN", "txtGrandOUT"})
            layout.reportFooter.field(QString::fromLatin1(item), {0, 40, 1300, 330}).bold().right().fmt(kQty);
        layout.reportFooter.find(QStringLiteral("txtGrandIN"))->rect.moveLeft(6980);
        layout.reportFooter.find(QStringLiteral("txtGrandOUT"))->rect.moveLeft(8291);
    }

protected:
    QString rangeLine() const override {
        RangeValue date = m_params.range(QStringLiteral("txtDate"));
        date.caption = t("วันที่เอกสาร");
        RangeValue product = m_params.range(QStringLiteral("txtProductID"));
        product.caption = t("รหัสสินค้า");
        return QStringLiteral("จาก ") + rangeText(product, rangeText(date, QString()));
    }
    // A product without movements comes as a row with a null docno. Its heading and brought
    // forward print, but it adds no line to the count.
    bool countsRow(const SectionRun& s) const override { return s.hasRow() && !s.isNull(QStringLiteral("docno")); }
    // From 10 brought forward, a line with 5 in and 3 out shows 12 and the next with 4 out shows
    // 8. A line builds on the one before it, so the balances depend on the order in which the
    // query delivers the rows.
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::GroupHeader:
                m_balance = m_bf = qtyOf(s, "bfterm");
                m_in = m_out = DecimalSum();
                if (s.hasRow()) ++m_products;
                s.setValue(QStringLiteral("txtBF_Bl"), QVariant::fromValue(m_bf));
                break;
            case SectionKind::Detail: {
                // The same test as in countsRow: the row of a product without movements has no
                // line to show and must not write a balance.
                if (!s.hasRow() || s.isNull(QStringLiteral("docno"))) break;
                const DecimalSum in = qtyOf(s, "sumin"), out = qtyOf(s, "sumout");
                m_balance += in - out;
                m_in += in;
                m_out += out;
                // EmptyDate stands for no date, so it is blanked like an invalid one instead of
                // being printed.
                const QDate d = dateFromDb(s.value(QStringLiteral("docdate")));
                s.setValue(QStringLiteral("txtDocdate"),
                           d.isValid() && d != cKeelwork::EmptyDate() ? QVariant(d) : QVariant());
                s.setValue(QStringLiteral("txtBl"), QVariant::fromValue(m_balance));
                break;
            }
            case SectionKind::GroupFooter:
                m_grandIn += m_in;
                m_grandOut += m_out;
                s.setValue(QStringLiteral("txtSumIN"), QVariant::fromValue(m_in));
                s.setValue(QStringLiteral("txtSumOUT"), QVariant::fromValue(m_out));
                s.setValue(QStringLiteral("txtSumBal"), QVariant::fromValue(m_bf + m_in - m_out.abs()));
                // The option asks for a break after the product; without a row there is no
                // product, and no page is forced.
                if (m_newPage) s.setNewPageAfter(s.hasRow());
                break;
            case SectionKind::ReportFooter:
                s.setValue(QStringLiteral("txtCount_Grand"), m_products);
                s.setValue(QStringLiteral("txtGrandIN"), QVariant::fromValue(m_grandIn));
                s.setValue(QStringLiteral("txtGrandOUT"), QVariant::fromValue(m_grandOut));
                break;
            default:
                break;
        }
    }

private:
    bool m_newPage;
    int m_products = 0;
    // m_bf, m_balance, m_in and m_out belong to the current product and are set again in its
    // header; m_bf keeps the opening figure while m_balance moves with the lines. m_grandIn and
    // m_grandOut run through the whole report.
    DecimalSum m_bf, m_balance, m_in, m_out, m_grandIn, m_grandOut;
};

// Product lines of stock documents under their groups, with the engine's sums (a null
// adds 0).
class StockListing : public ListingFrame {
public:
    // Name, title, group column, group caption and range names come from the declaration, so
    // another report of this shape needs another declaration, not another class. m_decl is a copy
    // because rangeLine and formatSection use it after the constructor has returned, when the
    // caller's object may be gone.
    StockListing(const StockListingLayout& l, const ReportParams& p)
        : ListingFrame(l.name, l.title, kIc, p), m_decl(l) {
        Group& g = addCountedGroup(l.groupColumn, QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter2"));
        g.header.height = kRow;
        g.header.label(QStringLiteral("lblGroup"), {kLeft, 0, 1500, kRow - 30}, l.groupCaption).bold();
        g.header.field(QStringLiteral("txtGroup"), {kLeft + 1500, 0, 4000, kRow - 30}, l.groupColumn).bold();
        setColumns({col("วันที่เอกสาร", "txtDocdate", "docdate", 1000), col("เลขที่เอกสาร", "txtDocno", "docno", 1100),
                    col("รหัสสินค้า", "txtProductID", "ProductID", 1500),
                    col("ชื่อสินค้า", "txtProductName", "ProductName", 2300), col("คลัง", "txtStoreID", "storeID", 700),
                    col("หน่วยนับ", "txtPackName", "unitname", 800),
                    col("จำนวน", "txtQTY", "QTY", 1100, Align::Right, QStringLiteral("#,##0.00")),
                    col("ต้นทุน/หน่วย", "txtCost", "costperunit", 1100, Align::Right, QStringLiteral("#,##0.00")),
                    col("รวมทั้งสิ้น", "txtTotal", "Total", 1235, Align::Right, QStringLiteral("#,##0.00"))});
        setReportFooter(QStringLiteral("txtCount_Grand"));
        // The sums stand under their columns as the frame laid them.
        const struct {
            // One entry ties a detail item to its group sum, its report sum and the column they
            // add up. As the engine sums these columns, the class keeps no running figures of its
            // own.
            const char* group;
            const char* grand;
            const char* column;
            const char* item;
        } sums[] = {{"txtSumQTY", "txtGrandQTY", "QTY", "txtQTY"},
                    {"txtSumCost", "txtGrandCost", "costperunit", "txtCost"},
                    {"txtSumTotal", "txtGrandTotal", "Total", "txtTotal"}};
        for (const auto& sum : sums) {
            const QRectF under = layout.detail.find(QLatin1String(sum.item))->rect;
            const double left = under.left(), width = under.width();
            g.footer.field(QString::fromLatin1(sum.group), {left, 40, width, 300}, QString::fromLatin1(sum.column))
                .bold()
                .right()
                .fmt(QStringLiteral("#,##0.00"))
                .summed(SumScope::Group);
            layout.reportFooter
                .field(QString::fromLatin1(sum.grand), {left, 40, width, 330}, QString::fromLatin1(sum.column))
                .bold()
                .right()
                .fmt(QStringLiteral("#,##0.00"))
                .summed(SumScope::Report);
        }
    }

protected:
    QString rangeLine() const override {
        QString text;
        for (const QString& pair : m_decl.pairs) text = rangeText(m_params.range(pair), text);
        return QStringLiteral("จาก ") + text;
    }
    // Dates show in the program's date form on both engines.
    void formatSection(SectionRun& s) override {
        if (!s.hasRow()) return;
        const QDate d = dateFromDb(s.value(QStringLiteral("docdate")));
        const QVariant date = d.isValid() && d != cKeelwork::EmptyDate() ? QVariant(d) : QVariant();
        if (s.kind() == SectionKind::Detail) s.setValue(QStringLiteral("txtDocdate"), date);
        // The group field is bound to the group column, so for a date group its value is replaced
        // with the QDate here. The comparison is case-sensitive: a declaration has to spell the
        // column docdate.
        if (s.kind() == SectionKind::GroupHeader && m_decl.groupColumn == QLatin1String("docdate"))
            s.setValue(QStringLiteral("txtGroup"), date);
    }

private:
    StockListingLayout m_decl;
};

// Store transfer lines under their dates or products; a group's repeated values print
// once.
class TransferListing : public ListingFrame {
public:
    // The group header is named "DocDate" in both orders. It gets no items here: the group's value
    // prints on its first detail line instead, and formatSection blanks the repeats.
    TransferListing(bool byDate, const ReportParams& p)
        : ListingFrame(byDate ? QStringLiteral("Dsr_Ic_Transferstock_Orderby_Date")
                              : QStringLiteral("Dsr_Ic_Transferstock_Orderby_Product"),
                       byDate ? t("รายงาน โอนย้ายคลัง (เรียงตามวันที่เอกสาร)") : t("รายงาน โอนย้ายคลัง (เรียงตามสินค้า)"), kIc, p),
          m_byDate(byDate) {
        Group& g = addCountedGroup(byDate ? QStringLiteral("docdate") : QStringLiteral("ProductID"),
                                   QStringLiteral("DocDate"), QStringLiteral("GroupFooter2"));
        setColumns(
            {col("วันที่เอกสาร", "txtDocdate", "", 900), col("เลขที่เอกสาร", "txtDocno", "docno", 930),
             col("รหัสสินค้า", "txtProductID", "ProductID", 1650), col("ชื่อสินค้า", "txtProductName", "ProductName", 2610),
             col("จำนวน", "txtQTY", "QTY", 950, Align::Right, QStringLiteral("#,##0.00")),
             col("หน่วยนับ", "txtPackName", "unitname", 870), col("คลังโอนออก", "txtStockOut", "stockname_out", 1510),
             col("คลังโอนเข้า", "txtStockIN", "stockname_in", 1515)});
        const QRectF qty = layout.detail.find(QStringLiteral("txtQTY"))->rect;
        g.footer.field(QStringLiteral("txtSumQTY"), {qty.left(), 40, qty.width(), 300}, QStringLiteral("QTY"))
            .bold()
            .right()
            .fmt(QStringLiteral("#,##0.00"))
            .summed(SumScope::Group);
        setReportFooter(QStringLiteral("txtCount_Grand"));
        layout.reportFooter
            .field(QStringLiteral("txtGrandQTY"), {qty.left(), 40, qty.width(), 330}, QStringLiteral("QTY"))
            .bold()
            .right()
            .fmt(QStringLiteral("#,##0.00"))
            .summed(SumScope::Report);
        countsBeforeFigures();
    }

protected:
    QString rangeLine() const override {
        QString text;
        for (const char* pair : {"txtDate", "txtDocno", "txtProductID"})
            text = rangeText(m_params.range(QString::fromLatin1(pair)), text);
        return QStringLiteral("จาก ") + text;
    }
    // By date, lines of documents A1, A1 and A2 print the date and A1, then neither, then A2
    // alone. By product, the code and name print on the first line and are blank on the rest, as
    // the group is one product.
    void formatSection(SectionRun& s) override {
        // Clearing here makes the first line of the next group print in full, even when its
        // document number equals the last one of the group before.
        if (s.kind() == SectionKind::GroupHeader) m_previous.clear();
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        const QDate d = dateFromDb(s.value(QStringLiteral("docdate")));
        s.setValue(QStringLiteral("txtDocdate"), d.isValid() && d != cKeelwork::EmptyDate() ? QVariant(d) : QVariant());
        const QString key = m_byDate ? s.text(QStringLiteral("docno")) : s.text(QStringLiteral("ProductID"));
        if (!m_previous.isEmpty()) {
            if (m_byDate) {
                s.setText(QStringLiteral("txtDocdate"), QString());
                s.setValue(QStringLiteral("txtDocdate"), QVariant());
                if (key == m_previous) s.setText(QStringLiteral("txtDocno"), QString());
            } else {
                s.setText(QStringLiteral("txtProductID"), QString());
                s.setText(QStringLiteral("txtProductName"), QString());
            }
        }
        // A single space stands for an empty key. An empty m_previous means that no line of the
        // group has printed yet, so the next line would be mistaken for the first.
        m_previous = key.isEmpty() ? QStringLiteral(" ") : key;
    }

private:
    bool m_byDate;
    QString m_previous;
};

// Count sheets and count results: the document's date, number (and counter) over its
// lines; the quantities print as stored, a null as 0.
class CountListing : public ListingFrame {
public:
    // The kind decides the layout in two ways: byStore adds an outer store group and one more
    // heading row, and sheet swaps the recorded count for space to write in. name and title are
    // static because they supply the base class's arguments.
    CountListing(CountListingKind kind, const ReportParams& p)
        : ListingFrame(name(kind), title(kind), kIc, p), m_kind(kind) {
        const bool sheet = kind == CountListingKind::Sheets;
        const bool byStore = kind == CountListingKind::ResultsByStore;
        Section& ph = layout.pageHeader;
        // By store the headings lie about one row lower (1965 against 1677, 2280 against 1995) to
        // leave room for the store captions at 1665. m_headingTop is a field of the frame, not of
        // this class.
        const double docTop = byStore ? 1965 : 1677;
        m_headingTop = byStore ? 2280 : 1995;
        ph.height = byStore ? 2625 : 2370;
        // Finds the heading rule by its exact top of 2000 and moves it under the lowered column
        // headings. If the frame drew it elsewhere, the test would no longer match and the line
        // would stay where it was.
        for (Item& it : ph.items)
            if (it.kind == ItemKind::Line && it.rect.top() == 2000) it.rect.moveTop(byStore ? 2580 : 2340);
        if (byStore) {
            // The store group is added first and is therefore level 0, with the document group at
            // level 1; formatSection depends on these levels.
            Group& s = addCountedGroup(QStringLiteral("StoreID"), QStringLiteral("GroupHeader1"),
                                       QStringLiteral("GroupFooter1"));
            s.header.height = kRow;
            s.header.field(QStringLiteral("txtStoreID"), {60, 0, 900, kRow - 30}, QStringLiteral("StoreID")).bold();
            s.header.field(QStringLiteral("txtStoreName"), {1005, 0, 4800, kRow - 30}, QStringLiteral("StoreName"))
                .bold();
            ph.label(QStringLiteral("lblStoreID"), {60, 1665, 900, 300}, t("รหัสคลัง")).bold();
            ph.label(QStringLiteral("lblStoreName"), {1005, 1665, 4800, 300}, t("ชื่อคลัง")).bold();
        }
        // Groups break on the number: two documents of one date keep their own headings.
        Group& d = byStore ? layout.addGroup(QStringLiteral("DocNO"), QStringLiteral("GroupHeader2"),
                                             QStringLiteral("GroupFooter2"))
                           : addCountedGroup(QStringLiteral("DocNO"), QStringLiteral("GroupHeader1"),
                                             QStringLiteral("GroupFooter1"));
        d.header.height = kRow;
        const double x = byStore ? 285 : 60;
        d.header.field(QStringLiteral("txtDocDate"), {x, 0, 900, kRow - 30}).bold(sheet);
        d.header.field(QStringLiteral("txtDocNo"), {x + 915, 0, 1200, kRow - 30}, QStringLiteral("DocNO")).bold(sheet);
        ph.label(QStringLiteral("lblDocDate"), {x, docTop, 900, 300}, t("วันที่เอกสาร")).bold();
        ph.label(QStringLiteral("lblDocNo"), {x + 915, docTop, 1200, 300}, t("เลขที่เอกสาร")).bold();
        if (!sheet) {
            d.header.field(QStringLiteral("txtEmpName"), {x + 2970, 0, 4065, kRow - 30}, QStringLiteral("personname"));
            ph.label(QStringLiteral("lblEmpName"), {x + 2970, docTop, 4065, 300}, t("ผู้ตรวจนับ")).bold();
        }
        const QString q = QStringLiteral("#,##0.00");
        QVector<Column> columns = {col("รหัสสินค้า", "txtProductID", "ProductID", 1640),
                                   col("ชื่อสินค้า", "txtProductName", "ProductName", byStore ? 3000 : 2700)};
        // By store the store is already in the group header, so its column is dropped and the
        // product name takes 300 of the width.
        if (!byStore) columns << col("คลัง", "txtStoreID", "StoreID", 700);
        columns << col("หน่วยนับ", "txtUnitName", "UnitName", 870)
                << col("ยอดตาม บ/ช", "txtQTY", "QTY", 1000, Align::Right, q);
        if (sheet) {
            // No column is bound here: the count and the remark are written in by hand, and
            // formatSection prints dots as guides.
            columns << col("ยอดตรวจนับ", "txtCountst", "", 1150, Align::Right)
                    << col("หมายเหตุ", "txtDescription", "", 2700);
        } else {
            columns << col("ยอดตรวจนับ", "txtCountst", "CountSt", 1000, Align::Right, q)
                    << col("ผลต่าง", "txtDiffSt", "DiffSt", 1000, Align::Right, q)
                    << col("หมายเหตุ", "txtDescription", "row_description", byStore ? 2000 : 1900);
        }
        setColumns(columns, nullptr, byStore ? 435 : 97);
        setReportFooter(QStringLiteral("txtSumRec"));
        // Runs after setReportFooter, because clearing the items earlier would let the count back
        // in. A sheet therefore shows no total, and its page footer is set to 765 to hold the two
        // signature lines.
        if (sheet) {
            d.footer.height = 480;
            layout.reportFooter.items.clear();
            layout.reportFooter.height = 150;
            Section& pf = layout.pageFooter;
            pf.height = 765;
            pf.label(QStringLiteral("lblSign"), {7465, 24, 2917, 330},
                     t("( ..................................................................)"))
                .bold();
            pf.label(QStringLiteral("lblCounter"), {6839, 366, 3507, 330},
                     t("ผู้ตรวจนับ ..................................................................."))
                .bold();
        }
    }

protected:
    void formatSection(SectionRun& s) override {
        // Without a row nothing is written, so an empty report has neither dots nor a forced page.
        if (!s.hasRow()) return;
        const bool sheet = m_kind == CountListingKind::Sheets;
        // The document group is level 1 under a store and level 0 otherwise. The store header has
        // no txtDocDate, so it must not take this branch.
        if (s.kind() == SectionKind::GroupHeader &&
            s.groupLevel() == (m_kind == CountListingKind::ResultsByStore ? 1 : 0)) {
            const QDate d = dateFromDb(s.value(QStringLiteral("docdate")));
            s.setValue(QStringLiteral("txtDocDate"),
                       d.isValid() && d != cKeelwork::EmptyDate() ? QVariant(d) : QVariant());
        } else if (s.kind() == SectionKind::Detail && sheet) {
            s.setText(QStringLiteral("txtCountst"), QStringLiteral("...................."));
            s.setText(QStringLiteral("txtDescription"),
                      QStringLiteral("......................................................"));
        } else if (s.kind() == SectionKind::GroupFooter && sheet && s.groupLevel() == 0) {
            // Each document starts a page; none follows the last.
            s.setNewPageAfter(true);
        }
    }

private:
    // ResultsByStore breaks out to the return after the switch, so every path returns a name; a
    // new kind would take the by-store name until it gets its own case.
    static QString name(CountListingKind k) {
        switch (k) {
            case CountListingKind::Sheets:
                return QStringLiteral("Dsr_Ic_Countstock_doc");
            case CountListingKind::ResultsByDate:
                return QStringLiteral("Dsr_Ic_Countstock_Orderby_Date");
            case CountListingKind::ResultsByStore:
                break;
        }
        return QStringLiteral("Dsr_Ic_Countstock_Orderby_StoreID");
    }
    static QString title(CountListingKind k) {
        switch (k) {
            case CountListingKind::Sheets:
                return t("เอกสารตรวจนับสินค้า");
            case CountListingKind::ResultsByDate:
                return t("รายงาน การตรวจนับสินค้า (เรียงตามวันที่เอกสาร)");
            case CountListingKind::ResultsByStore:
                break;
        }
        return t("รายงาน การตรวจนับสินค้า (เรียงตามคลังสินค้า)");
    }
    CountListingKind m_kind;
};
}  // namespace

// The classes sit in the unnamed namespace, so callers get the listing as a Report and own it
// through the pointer.
std::unique_ptr<Report> makeTransferListing(bool byDate, const ReportParams& p) {
    return std::make_unique<TransferListing>(byDate, p);
}

std::unique_ptr<Report> makeCountListing(CountListingKind kind, const ReportParams& p) {
    return std::make_unique<CountListing>(kind, p);
}

std::unique_ptr<Report> makeStockListing(const StockListingLayout& l, const ReportParams& p) {
    return std::make_unique<StockListing>(l, p);
}

std::unique_ptr<Report> makeProductList(bool byGroup, bool prices, const ReportParams& p) {
    return std::make_unique<ProductList>(byGroup, prices, p);
}
std::unique_ptr<Report> makeStockLimitList(bool over, const ReportParams& p) {
    return std::make_unique<StockLimitList>(over, p);
}
std::unique_ptr<Report> makeStockOnHand(bool byStore, const ReportParams& p) {
    return std::make_unique<StockOnHand>(byStore, p);
}
std::unique_ptr<Report> makeMovementSummary(const ReportParams& p) { return std::make_unique<MovementSummary>(p); }
// Takes no flag: the choice of one product per page travels in p as chkNewPage.
std::unique_ptr<Report> makeProductLedger(const ReportParams& p) { return std::make_unique<ProductLedger>(p); }

}  // namespace reports
