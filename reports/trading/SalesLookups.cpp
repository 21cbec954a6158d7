#include "reports/trading/SalesLookups.h"

#include "core/MsgBox.h"
#include "core/Utf8.h"
#include "db/Connection.h"
#include "forms/mPeriod.h"
#include "reportengine/ListingFrame.h"
#include "reportengine/ReportFormat.h"
#include "reportengine/ReportOutput.h"
#include "reports/trading/SalesAnalyses.h"
#include "session/cIcConstant.h"

#include <QComboBox>
#include <QHash>

using namespace rpt;

namespace reports {

namespace {

constexpr double kLeft = ListingFrame::kLeft;
constexpr double kRow = ListingFrame::kRow;

int christianYear(const QString& shown) {
    const int y = shown.trimmed().toInt();
    return y > 2400 ? y - 543 : y;
}

class AnalysisReport : public ListingFrame {
public:
    AnalysisReport(const AnalysisDecl& d, const AnalysisOrder& o, const ReportParams& p)
        : ListingFrame(QLatin1String(o.layout), d.title ? d.title(o, p) : u8(o.title),
                       o.marginSection ? QLatin1String(o.marginSection) : d.marginSection, p),
          m_decl(d),
          m_order(o),
          m_perGroup(d.rowsPerGroup ? p.option(QLatin1String(d.rowsPerGroup)).toInt() : 0) {
        layout.title = d.title ? d.title(o, p) : u8(o.title);
        QString fmt = d.yearList && p.option(QStringLiteral("optShow")).toInt() == 1
                          ? QStringLiteral("#,##0.00;(#,##0.00)")
                          : QStringLiteral("#,##0.00");
        // The inventory options' decimals, read before the rows are (a second query would
        // cut their stream short on PostgreSQL).
        QString qtyFormat, priceFormat;
        for (const AnalysisColumn& c : columnsOf(d, o))
            if (c.format && (qstrcmp(c.format, "qty") == 0 || qstrcmp(c.format, "price") == 0) && qtyFormat.isEmpty()) {
                const cIcConstant options;
                qtyFormat = options.qtyformat();
                priceFormat = options.priceformat();
            }
        const auto formatOf = [&](const AnalysisColumn& c) {
            if (!c.format) return fmt;
            if (qstrcmp(c.format, "qty") == 0) return qtyFormat;
            return qstrcmp(c.format, "price") == 0 ? priceFormat : QString::fromUtf8(c.format);
        };
        const QStringList head =
            o.headColumns ? QString::fromLatin1(o.headColumns).split(QLatin1Char(',')) : QStringList();
        Section* groupFooter = nullptr;
        if (o.key) {
            Group& g =
                addCountedGroup(QLatin1String(o.key), QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"));
            g.header.height = o.onceColumn ? 0 : kRow + 30;
            if (!head.isEmpty()) {
                // The group's own columns under the first heading row.
                double hx = kLeft;
                for (const AnalysisColumn& c : columnsOf(d, o))
                    if (head.contains(QLatin1String(c.field))) {
                        layout.pageHeader
                            .label(QStringLiteral("lbl") + QLatin1String(c.item), {hx, m_headingTop, c.width, 300},
                                   u8(c.heading))
                            .bold();
                        g.header.field(QLatin1String(c.item), {hx, 15, c.width, kRow - 30}, QLatin1String(c.field))
                            .bold();
                        hx += c.width;
                    }
                m_headingTop += 340;
                for (Item& it : layout.pageHeader.items)
                    if (it.kind == ItemKind::Line && it.rect.top() == 2000) it.rect.moveTop(2370);
                layout.pageHeader.height = 2400;
            } else if (!o.onceColumn) {
                g.header.field(QStringLiteral("txtGroupKey"), {kLeft, 15, 1400, kRow - 30}, QLatin1String(o.key))
                    .bold();
                if (o.keyName)
                    g.header
                        .field(QStringLiteral("txtGroupName"), {kLeft + 1450, 15, 6000, kRow - 30},
                               QLatin1String(o.keyName))
                        .bold();
            }
            groupFooter = &g.footer;
            place(g.footer, "Label5", "txtCount_Sub", "Label6");
            if (d.groupsCounted) {
                g.footer.items.clear();
                g.footer.height = 0;
            }
        }
        if (d.groupsCounted) {
            setReportFooter(QStringLiteral("txtSumRec"), QStringLiteral("รวมสินค้า"), QStringLiteral("รายการ"));
            place(layout.reportFooter, "Text25", "txtSumRec", "Text26");
        } else {
            setReportFooter(QStringLiteral("txtCount_Grand"));
            place(layout.reportFooter, "Text25", "txtCount_Grand", "Text26");
        }
        double x = kLeft + (o.key && !o.onceColumn ? (head.isEmpty() ? 200 : 60) : 0);
        QVector<AnalysisColumn> row;
        for (const AnalysisColumn& c : columnsOf(d, o)) {
            if (head.contains(QLatin1String(c.field))) continue;
            // The key and its name stand in the group header, not in every row.
            if (o.key && !o.onceColumn && head.isEmpty() &&
                (QLatin1String(c.field).compare(QLatin1String(o.key), Qt::CaseInsensitive) == 0 ||
                 (o.keyName && QLatin1String(c.field).compare(QLatin1String(o.keyName), Qt::CaseInsensitive) == 0)))
                continue;
            row << c;
        }
        // The amounts' columns get the room their largest figures need from the texts';
        // a text after a figure starts clear of it.
        QVector<double> widths;
        QStringList figures;
        QVector<bool> kept;
        for (const AnalysisColumn& c : row) {
            const QString f = formatOf(c);
            widths << c.width;
            figures << (c.number && f.contains(QLatin1String("#,##0")) ? f : QString());
            kept << (c.number || QLatin1String(c.field).contains(QLatin1String("date"), Qt::CaseInsensitive));
        }
        widths = roomForFigures(widths, figures, kept, layout.detail.font, layout);
        for (qsizetype i = 0; i < row.size(); ++i) {
            AnalysisColumn c = row[i];
            c.width = widths[i];
            const double inset = i > 0 && row[i - 1].number && !c.number ? kFigureGap : 0;
            Item& h = layout.pageHeader
                          .label(QStringLiteral("lbl") + QLatin1String(c.item),
                                 {x + inset, m_headingTop, c.width - inset, 300}, u8(c.heading))
                          .bold();
            Item& f = layout.detail.field(QLatin1String(c.item), {x + inset, 15, c.width - inset, kRow - 30},
                                          QLatin1String(c.field));
            if (c.number) {
                h.right();
                f.right().fmt(formatOf(c));
            }
            if (c.summed) {
                const QString rest = QLatin1String(c.item).mid(3);
                if (groupFooter)
                    groupFooter->field(QStringLiteral("txtSub") + rest, {x, 40, c.width, 300}, QLatin1String(c.field))
                        .bold()
                        .right()
                        .fmt(formatOf(c))
                        .summed(SumScope::Group);
                layout.reportFooter
                    .field(QStringLiteral("txtGrand") + rest, {x, 40, c.width, 300}, QLatin1String(c.field))
                    .bold()
                    .right()
                    .fmt(formatOf(c))
                    .summed(SumScope::Report);
            }
            x += c.width;
        }
        // The count's words end short of the first sum beside them, in the room the columns leave.
        for (Section* f : {groupFooter, &layout.reportFooter}) {
            if (!f) continue;
            double firstSum = kLeft + kWidth * 2;
            for (const Item& it : f->items)
                if (it.sum != SumScope::None) firstSum = std::min(firstSum, it.rect.left());
            const double room = firstSum - kFigureGap - kLeft, words = 1000 + 600 + 1000 + 40;
            if (room < words)
                for (Item& it : f->items)
                    if (it.kind != ItemKind::Line && it.sum == SumScope::None && it.rect.left() < firstSum) {
                        it.rect.moveLeft(kLeft + (it.rect.left() - kLeft) * room / words);
                        it.rect.setWidth(it.rect.width() * room / words);
                    }
        }
        if (p.option(QStringLiteral("chkCanGrow")).toBool() && o.key &&
            QLatin1String(o.key) == QLatin1String("docdate"))
            if (Item* name = layout.detail.find(QStringLiteral("txtpersonname"))) name->grow();
    }

protected:
    QString rangeLine() const override {
        QString text;
        QStringList names;
        for (const ListingRange& r : m_decl.ranges)
            if (r.printed) names << r.pair.name;
        if (!m_decl.captionOrder.isEmpty()) names = m_decl.captionOrder;
        for (const QString& name : names) text = rpt::rangeText(m_params.range(name), text);
        return QStringLiteral("จาก ") + text;
    }
    // The latest rows of a group only, where the report says how many: the others are
    // neither printed nor counted.
    bool countsRow(const SectionRun& s) const override {
        return s.hasRow() && !beyond() && (!m_decl.groupsCounted || m_inGroup == 1);
    }
    void format(SectionRun& s) override {
        if (s.kind() == SectionKind::GroupHeader) {
            m_inGroup = 0;
            m_lastShown.clear();
        }
        if (s.kind() == SectionKind::Detail && s.hasRow()) ++m_inGroup;
        ListingFrame::format(s);
    }
    void formatSection(SectionRun& s) override {
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        if (beyond()) {
            s.cancel();
            return;
        }
        // Repeats within a group print blank; the first row of a group shows all.
        for (const AnalysisColumn& c : columnsOf(m_decl, m_order)) {
            const QString field = QLatin1String(c.field);
            if (!m_decl.repeatsBlank.contains(field) &&
                !(m_order.onceColumn && field == QLatin1String(m_order.onceColumn)))
                continue;
            const QVariant v = s.value(field);
            const QString shown = v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
            if (m_lastShown.contains(field) && shown == m_lastShown.value(field))
                s.setText(QLatin1String(c.item), QString());
            m_lastShown.insert(field, shown);
        }
        for (const AnalysisColumn& c : columnsOf(m_decl, m_order))
            if (c.zeroBlank && s.section().find(QLatin1String(c.item)) &&
                amountOf(s.value(QLatin1String(c.field))).isZero())
                s.setText(QLatin1String(c.item), QString());
    }

private:
    // The declared columns, the once-per-group column moved first.
    static QVector<AnalysisColumn> columnsOf(const AnalysisDecl& d, const AnalysisOrder& o) {
        QVector<AnalysisColumn> out = o.columns.isEmpty() ? d.columns : o.columns;
        if (o.onceColumn)
            for (int i = 0; i < out.size(); ++i)
                if (qstrcmp(out[i].field, o.onceColumn) == 0) out.move(i, 0);
        return out;
    }
    bool beyond() const { return m_decl.rowsPerGroup && m_perGroup > 0 && m_inGroup > m_perGroup; }
    static void place(Section& s, const char* a, const char* n, const char* b) {
        double x = kLeft;
        for (const char* name : {a, n, b})
            if (Item* it = s.find(QLatin1String(name))) {
                const double w = name == n ? 600 : 1000;
                it->rect = {x, it->rect.top(), w, it->rect.height()};
                x += w + 20;
            }
    }
    const AnalysisDecl& m_decl;
    const AnalysisOrder& m_order;
    int m_perGroup;
    int m_inGroup = 0;
    QHash<QString, QString> m_lastShown;  // the repeated columns' values on the group's last row
};

class AnalysisDialog : public ReportDialog {
public:
    explicit AnalysisDialog(const AnalysisDecl& d) : ReportDialog(dialogDecl(d)), m_decl(d) {
        if (d.yearList) {
            QComboBox* year = addCombo(QStringLiteral("cboYear"), QStringLiteral("ประจำปี"), {});
            try {
                if (d.side == Side::Purchase)
                    us_fill_purchaseyear(year);
                else
                    us_fill_saleyear(year);
            } catch (const std::exception&) {
                // An unreadable year list stays empty; a run then asks for the year.
            }
            if (d.side == Side::Purchase)
                addChoice(QStringLiteral("optShow"), QStringLiteral("สรุปตาม"),
                          {QStringLiteral("ยอดซื้อ"), QStringLiteral("ปริมาณซื้อ")});
            else
                addChoice(QStringLiteral("optShow"), QStringLiteral("สรุปตาม"),
                          {QStringLiteral("ยอดขาย"), QStringLiteral("ปริมาณขาย")});
        }
        if (d.orders.size() > 1) {
            QStringList captions;
            for (const AnalysisOrder& o : d.orders) captions << u8(o.caption);
            addChoice(QStringLiteral("optShow"), QStringLiteral("เรียงข้อมูล"), captions, d.defaultOrder);
        }
        for (const AnalysisDecl::Check& c : d.checks) addCheck(QLatin1String(c.name), u8(c.caption), c.def);
        if (d.rowsPerGroup)
            addNumber(QLatin1String(d.rowsPerGroup), QStringLiteral("ราคาล่าสุด (รายการ)"), d.rowsPerGroupDefault);
    }

protected:
    ReportQuery query(const ReportParams& p) const override { return analysisQuery(m_decl, order(p), p); }
    std::unique_ptr<Report> makeReport(const ReportParams& p) const override {
        return makeAnalysisReport(m_decl, order(p), p);
    }
    SqlCondition searchCondition(const RangePairDecl& pair) const override { return productsInGroups(pair, params()); }
    bool ready() override {
        if (!m_decl.yearList) return true;
        auto* year = qobject_cast<QComboBox*>(option(QStringLiteral("cboYear")));
        if (year && year->currentIndex() >= 0) return true;
        MsgBox(QStringLiteral("โปรดระบุ ประจำปี.."), MsgStyle::Information);
        if (year) year->setFocus();
        return false;
    }

private:
    static DialogDecl dialogDecl(const AnalysisDecl& d) {
        QVector<RangePairDecl> pairs;
        for (const ListingRange& r : d.ranges) pairs << r.pair;
        DialogDecl out(d.form, d.caption, pairs);
        out.paperSize = d.paperSize;
        out.orientation = d.orientation;
        return out;
    }
    int order(const ReportParams& p) const {
        if (m_decl.orders.size() < 2) return 0;
        return qBound(0, p.option(QStringLiteral("optShow")).toInt(), int(m_decl.orders.size()) - 1);
    }
    const AnalysisDecl& m_decl;
};

ListingRange range(const char* name, const char* caption, const char* column, CodeKind kind, bool printed = true) {
    return {RangePairDecl(QLatin1String(name), u8(caption)).codes(kind), QLatin1String(column), printed};
}
ListingRange dates(const char* caption, const char* column = "docdate") {
    return {RangePairDecl(QStringLiteral("txtDate"), u8(caption), RangeKind::Date), QLatin1String(column), true};
}

QVector<AnalysisDecl> declare() {
    QVector<AnalysisDecl> out;

    AnalysisDecl transport;
    transport.form = QStringLiteral("Rep_Sal_SumTransport");
    transport.caption = u8("รายงาน - สรุปค่าขนส่ง");
    transport.ranges = {dates("วันที่เอกสาร"), range("txtPersonid", "รหัสลูกค้า", "personid", CodeKind::Customer),
                        range("txtTransportID", "รหัสการขนส่ง", "transportid", CodeKind::Transport)};
    transport.select = QStringLiteral(
        "SELECT docdate,docno,taxno,docno_po,personid,personname,transportid,transportname, transport_unitid, "
        "transport_unitname,transport_rate,transport_qty,transport_value From v_sal_rep_sumtransport");
    transport.columns = {{"วันที่เอกสาร", "txtdocdate", "docdate", 950},
                         {"เลขที่เอกสาร", "txtdocno", "docno", 1100},
                         {"เลขที่ PO", "txtdocno_po", "docno_po", 1000},
                         {"ชื่อลูกค้า", "txtpersonname", "personname", 2600},
                         {"รหัส ข/ส", "txttransportid", "transportid", 900},
                         {"หน่วยบรรจุ", "txttransport_unitname", "transport_unitname", 900},
                         {"จำนวน(Qty)", "txttransport_qty", "transport_qty", 1000, true, true, true},
                         {"อัตรา/หน่วย", "txttransport_rate", "transport_rate", 1000, true, true, true},
                         {"รวมทั้งสิ้น", "txttransport_value", "transport_value", 1200, true, true}};
    transport.orders = {{"วันที่เอกสาร", "Dsr_Sal_SumTransport_Orderby_date", "รายงาน สรุปค่าขนส่ง (เรียงตามวันที่เอกสาร)",
                         "docdate", nullptr, "ORDER BY docdate,docno", "docdate"},
                        {"รหัสลูกค้า", "Dsr_Sal_SumTransport_Orderby_person", "รายงาน สรุปค่าขนส่ง (เรียงตามรหัสลูกค้า)",
                         "personid", "personname", "ORDER BY personid,docdate,docno", "personname"}};
    transport.checks = {{"chkSpecify", "เฉพาะบิลที่มีค่าขนส่ง", true, "COALESCE(transport_unitid, '') <> ''"},
                        {"chkCanGrow", "แสดงชื่อลูกค้าเต็ม", true, nullptr}};
    out << transport;

    AnalysisDecl remain;
    remain.form = QStringLiteral("Rep_Sal_Remain");
    remain.caption = u8("รายงาน - สินค้าค้างส่ง");
    remain.ranges = {dates("วันที่สั่งขาย"),
                     {RangePairDecl(QStringLiteral("txtDocno"), u8("เลขที่เสนอราคา"))
                          .find(quotationSearch())
                          .addNew(QStringLiteral("frm_Sal_Quotation")),
                      QStringLiteral("docno"), false},
                     range("txtProductID", "รหัสสินค้า", "productid", CodeKind::Product),
                     range("txtPersonid", "รหัสลูกค้า", "personid", CodeKind::Customer)};
    remain.select = QStringLiteral(
        "SELECT docno,docdate,personid,personname,productid,productname,unitname,priceperunit,discount,vat,total,"
        "QtyOrder,QtyIn,QtyRemain,rowitem From v_sal_rep_remainsale");
    remain.fixedCondition = QStringLiteral("(QtyRemain is not null) AND (iscancel=0)");
    // By product the product heads its group and the customer stands in the rows; by
    // customer the other way round. An order's number and date print once in a row.
    const auto qty = [](double w1, double w2, double w3) {
        return QVector<AnalysisColumn>{{"จำนวนสั่งขาย", "txtQtyOrder", "QtyOrder", w1, true, true, false, "qty"},
                                       {"จำนวนส่ง", "txtQtyIn", "QtyIn", w2, true, true, false, "qty"},
                                       {"จำนวนค้างส่ง", "txtQtyRemain", "QtyRemain", w3, true, true, false, "qty"}};
    };
    QVector<AnalysisColumn> byProduct{
        {"รหัสสินค้า", "txtProductID", "productid", 1774}, {"ชื่อสินค้า", "txtProductName", "productname", 4394},
        {"หน่วยนับ", "txtUnitName", "unitname", 944},     {"วันที่สั่งขาย", "txtdocdate", "docdate", 1020},
        {"เลขที่สั่งขาย", "txtdocno", "docno", 1076},       {"รหัสลูกค้า", "txtPersonID", "personid", 898},
        {"ชื่อลูกค้า", "txtPersonName", "personname", 4594}};
    byProduct << qty(1075, 1111, 1011);
    QVector<AnalysisColumn> byCustomer{
        {"รหัสลูกค้า", "txtPersonID", "personid", 825},    {"ชื่อลูกค้า", "txtPersonName", "personname", 6075},
        {"วันที่สั่งขาย", "txtdocdate", "docdate", 1016},    {"เลขที่สั่งขาย", "txtdocno", "docno", 1087},
        {"รหัสสินค้า", "txtProductID", "productid", 1602}, {"ชื่อสินค้า", "txtProductName", "productname", 3193},
        {"หน่วยนับ", "txtUnitName", "unitname", 827}};
    byCustomer << qty(1039, 1046, 1005);
    remain.columns = byProduct;
    remain.orders = {
        {"รหัสสินค้า", "Dsr_Sal_Remain_Orderby_Product", "รายงาน สินค้าค้างส่ง (เรียงตามสินค้า)", "productid", "productname",
         "ORDER BY productid,docdate,docno", nullptr, byProduct, "productid,productname,unitname"},
        {"รหัสลูกค้า", "Dsr_Sal_Remain_Orderby_PersonID", "รายงาน สินค้าค้างส่ง (เรียงตามรหัสลูกค้า)", "personid", "personname",
         "ORDER BY personid,docdate,docno,productid", nullptr, byCustomer, "personid,personname", "PUR"}};
    remain.repeatsBlank = {QStringLiteral("docno"), QStringLiteral("docdate")};
    remain.captionOrder = {QStringLiteral("txtDate"), QStringLiteral("txtPersonid"), QStringLiteral("txtProductID")};
    out << remain;

    AnalysisDecl last;
    last.form = QStringLiteral("Rep_Sal_LastPrice");
    last.caption = u8("รายงาน - ราคาขายล่าสุด");
    last.ranges = {dates("วันที่เอกสาร"), range("txtPersonid", "รหัสลูกค้า", "personid", CodeKind::Customer),
                   range("txtProductID", "รหัสสินค้า", "productid", CodeKind::Product, false)};
    last.select = QStringLiteral(
        "SELECT docno,docdate,personid,personname,productid,productname,quantity,unitname,priceperunit,discount,total "
        "From v_sal_lastprice");
    // By customer the customer heads its group and the product stands in the rows; by
    // product the product with its unit heads it and the customer stands in the rows. A
    // document's number and date print once in a row; a zero quantity, price or discount
    // prints blank.
    const QVector<AnalysisColumn> figures{
        {"จำนวน", "txtquantity", "quantity", 945, true, false, true, "qty"},
        {"ราคา/หน่วย", "txtpriceperunit", "priceperunit", 957, true, false, true, "price"},
        {"ส่วนลด", "txtdiscount", "discount", 732, true, false, true},
        {"จำนวนเงิน", "txttotal", "total", 1028, true}};
    QVector<AnalysisColumn> lastByCustomer{
        {"รหัสลูกค้า", "txtPersonID", "personid", 840},    {"ชื่อลูกค้า", "txtPersonName", "personname", 4245},
        {"วันที่เอกสาร", "txtdocdate", "docdate", 882},    {"เลขที่เอกสาร", "txtdocno", "docno", 948},
        {"รหัสสินค้า", "txtProductID", "productid", 1477}, {"ชื่อสินค้า", "txtProductName", "productname", 2941},
        {"หน่วยนับ", "txtUnitName", "unitname", 797}};
    lastByCustomer << figures;
    QVector<AnalysisColumn> lastByProduct{
        {"รหัสสินค้า", "txtProductID", "productid", 1680}, {"ชื่อสินค้า", "txtProductName", "productname", 4695},
        {"หน่วยนับ", "txtUnitName", "unitname", 825},     {"วันที่เอกสาร", "txtdocdate", "docdate", 882},
        {"เลขที่เอกสาร", "txtdocno", "docno", 952},       {"รหัสลูกค้า", "txtPersonID", "personid", 791},
        {"ชื่อลูกค้า", "txtPersonName", "personname", 4406}};
    lastByProduct << figures;
    last.columns = lastByProduct;
    last.repeatsBlank = {QStringLiteral("docno"), QStringLiteral("docdate")};
    // Newest first within a group; the document number breaks ties of one day.
    last.orders = {
        {"รหัสลูกค้า", "Dsr_Sal_LastPrice_Orderby_PersonID", "", "personid", "personname",
         "ORDER BY personid,docdate DESC,docno DESC", nullptr, lastByCustomer, "personid,personname"},
        {"รหัสสินค้า", "Dsr_Sal_LastPrice_Orderby_Product", "", "productid", "productname",
         "ORDER BY productid,docdate DESC,docno DESC", nullptr, lastByProduct, "productid,productname,unitname"}};
    last.defaultOrder = 1;
    last.rowsPerGroup = "txtTopLevel";
    last.title = [](const AnalysisOrder& o, const ReportParams& p) {
        return QStringLiteral("รายงาน ราคาขายสินค้าล่าสุด %1 ครั้งล่าสุด (เรียงตาม%2)")
            .arg(p.option(QStringLiteral("txtTopLevel")).toInt())
            .arg(QLatin1String(o.key) == QLatin1String("personid") ? QStringLiteral("รหัสลูกค้า")
                                                                   : QStringLiteral("สินค้า"));
    };
    out << last;

    AnalysisDecl prices;
    prices.form = QStringLiteral("Rep_Sal_PriceList");
    prices.caption = u8("รายงาน - กำหนดราคาขาย");
    prices.ranges = {range("txtProductGroup", "รหัสกลุ่มสินค้า", "g.groupid", CodeKind::ProductGroup),
                     range("txtProductID", "รหัสสินค้า", "h.productid", CodeKind::Product),
                     range("txtPersonid", "รหัสลูกค้า", "s.personid", CodeKind::Customer, false)};
    prices.select = QStringLiteral(
        "SELECT h.productid, g.productname, h.unitid, u.unitname, s.BQty, s.NQty, s.BDate, s.NDate, s.personid, "
        "LTRIM(COALESCE(x.prefixname, '') || ' ' || p.name) AS personname, s.pricesale, s.discount "
        "FROM tb_sal_pricelist h INNER JOIN tb_sal_pricelist_sub s ON h.productid = s.productid "
        "LEFT OUTER JOIN tb_ic_product g ON h.productid = g.productid "
        "LEFT OUTER JOIN tb_ic_unit u ON h.unitid = u.unitid "
        "LEFT OUTER JOIN tb_ar_person p ON s.personid = p.id LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = "
        "x.prefixid");
    // The product, its name and unit head the group; a price rule's zero price or
    // discount prints blank, a negative from-quantity or price in brackets.
    prices.columns = {{"รหัสสินค้า", "txtProductID", "productid", 1500},
                      {"ชื่อสินค้า", "txtProductName", "productname", 6466},
                      {"หน่วยนับ", "txtUnitName", "unitname", 1230},
                      {"จากจำนวน", "txtBQty", "BQty", 1063, true, false, false, "#,##0.00;(#,##0.00)"},
                      {"ถึงจำนวน", "txtNQty", "NQty", 1170, true},
                      {"จากวันที่", "txtBDate", "BDate", 944},
                      {"ถึงวันที่", "txtNDate", "NDate", 962},
                      {"รหัสลูกค้า", "txtPersonid", "personid", 1140},
                      {"ชื่อลูกค้า", "txtpersonname", "personname", 3465},
                      {"ราคาขาย", "txtpricesale", "pricesale", 1110, true, false, true, "#,##0.00;(#,##0.00)"},
                      {"ส่วนลด(บาท)", "txtdiscount", "discount", 1005, true, false, true}};
    prices.orders = {{"",
                      "Dsr_Sal_PriceList",
                      "รายงาน กำหนดราคาสินค้า(เรียงตามรหัสสินค้า)",
                      "productid",
                      "productname",
                      "ORDER BY h.productid, s.rowitem",
                      nullptr,
                      {},
                      "productid,productname,unitname"}};
    prices.groupsCounted = true;
    prices.marginSection = QStringLiteral("IC");
    out << prices;

    AnalysisDecl compare;
    compare.form = QStringLiteral("Rep_Sal_Summary_CompareAllYear");
    compare.caption = u8("รายงาน - เปรียบเทียบยอดขาย(ประจำปี)");
    compare.ranges = {range("txtProductID", "รหัสสินค้า", "s.productid", CodeKind::Product)};
    compare.columns = {{"รหัสสินค้า", "txtProductID", "ProductID", 1050},
                       {"ชื่อสินค้า", "txtProductName", "ProductName", 2160}};
    static const char* const months[][2] = {
        {"มกราคม", "Month_1"},       {"กุมภาพันธ์", "Month_2"}, {"มีนาคม", "Month_3"},     {"เมษายน", "Month_4"},
        {"พฤษภาคม", "Month_5"},      {"มิถุนายน", "Month_6"},  {"กรกฎาคม", "Month_7"},   {"สิงหาคม", "Month_8"},
        {"กันยายน", "Month_9"},       {"ตุลาคม", "Month_10"},  {"พฤศจิกายน", "Month_11"}, {"ธันวาคม", "Month_12"},
        {"รวมยอดทั้งปี", "Month_Total"}};
    static const char* const items[] = {"txtMonth_1",  "txtMonth_2",  "txtMonth_3",    "txtMonth_4", "txtMonth_5",
                                        "txtMonth_6",  "txtMonth_7",  "txtMonth_8",    "txtMonth_9", "txtMonth_10",
                                        "txtMonth_11", "txtMonth_12", "txtMonth_Total"};
    for (int m = 0; m < 13; ++m)
        compare.columns.append({months[m][0], items[m], months[m][1], m < 12 ? 920.0 : 1365.0, true, true});
    compare.orders = {{"", "Dsr_Sal_Summary_CompareAllYear", "", nullptr, nullptr, ""}};
    compare.paperSize = 9;
    compare.orientation = 2;
    compare.yearList = true;
    compare.title = [](const AnalysisOrder&, const ReportParams& p) {
        return QStringLiteral("รายงาน เปรียบเทียบยอดขาย (ประจำปี %1) // %2")
            .arg(p.option(QStringLiteral("cboYear.text")).toString(),
                 p.option(QStringLiteral("optShow.text")).toString());
    };
    compare.query = [](const AnalysisDecl& d, const ReportParams& p) {
        const Dialect& dialect = gobjConnection().dialect();
        const QString measure =
            p.option(QStringLiteral("optShow")).toInt() == 1 ? QStringLiteral("s.quantity") : QStringLiteral("s.total");
        QStringList cols{QStringLiteral("s.productid AS ProductID"),
                         QStringLiteral("MAX(g.productname) AS ProductName")};
        for (int m = 1; m <= 12; ++m)
            cols << QStringLiteral("SUM(CASE WHEN %1 = %2 THEN COALESCE(%3, 0) ELSE 0 END) AS Month_%2")
                        .arg(dialect.monthOf(QStringLiteral("h.docdate")))
                        .arg(m)
                        .arg(measure);
        cols << QStringLiteral("SUM(COALESCE(%1, 0)) AS Month_Total").arg(measure);
        Criteria c;
        c.add(QStringLiteral("COALESCE(s.productid, '') <> ''"));
        c.add(QStringLiteral("%1 = ?").arg(dialect.yearOf(QStringLiteral("h.docdate"))),
              {christianYear(p.option(QStringLiteral("cboYear.text")).toString())});
        for (const ListingRange& r : d.ranges) p.addRange(c, r.pair.name, r.column);
        const QString side = d.side == Side::Purchase ? QStringLiteral("pur") : QStringLiteral("sal");
        ReportQuery q = buildQuery(
            QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
                QStringLiteral(" FROM v_%1_unionall h INNER JOIN v_%1_unionall_sub s ON h.doctype = s.doctype AND "
                               "h.docno = s.docno LEFT OUTER JOIN tb_ic_product g ON s.productid = g.productid")
                    .arg(side),
            c, QString());
        q.sql += QStringLiteral(" GROUP BY s.productid ORDER BY s.productid");
        return q;
    };
    out << compare;
    return out;
}

}  // namespace

const QVector<AnalysisDecl>& salesAnalyses() {
    static const QVector<AnalysisDecl> decls = declare();
    return decls;
}

ReportDialog* makeSalesAnalysisDialog(const QString& formName) {
    for (const AnalysisDecl& d : salesAnalyses())
        if (d.form == formName) return new AnalysisDialog(d);
    return nullptr;
}

ReportDialog* makeAnalysisDialog(const AnalysisDecl& d) { return new AnalysisDialog(d); }

std::unique_ptr<Report> makeAnalysisReport(const AnalysisDecl& d, int order, const ReportParams& p) {
    return std::make_unique<AnalysisReport>(d, d.orders[qBound(0, order, int(d.orders.size()) - 1)], p);
}

ReportQuery analysisQuery(const AnalysisDecl& d, int order, const ReportParams& p) {
    if (d.query) return d.query(d, p);
    Criteria c;
    c.add(d.fixedCondition);
    for (const ListingRange& r : d.ranges) p.addRange(c, r.pair.name, r.column);
    for (const AnalysisDecl::Check& k : d.checks)
        if (k.condition && p.option(QLatin1String(k.name)).toBool()) c.add(QLatin1String(k.condition));
    return buildQuery(d.select, c, QLatin1String(d.orders[qBound(0, order, int(d.orders.size()) - 1)].orderBy));
}

}  // namespace reports
