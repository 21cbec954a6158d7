/*
 * Lists the settlements of one side through three parts that share an order and a shape: the
 * dialog derives both from its options, the query selects and sorts the rows, and the layout picks
 * its columns to match. Rows reach formatSection one at a time; it blanks repeated values, fills
 * the money cells and adds to the running totals that the report footer prints. Repeats are found
 * by comparing a row with the one before, so the layout relies on the ORDER BY of its own query.
 * What differs by side and by means of settlement sits in two tables that drive headings, SQL and
 * sums alike.
 */
#include "reports/debts/ReceiptListings.h"

#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "reportengine/ReportFormat.h"
#include "schema/SchemaRegistry.h"

#include <QHash>

#include <array>

using namespace rpt;

namespace reports {

namespace {

const QString kMoney = QStringLiteral("#,##0.00;(#,##0.00)");
constexpr double kLeft = ListingFrame::kLeft;
// The widest shape is the lines by date: its declared columns add up to 15050, 6850 before the
// means and 8200 for the seven means. A new or wider column has to find its room within this
// width.
constexpr double kWide = 15060;

// What the twins say differently.
struct SideWords {
    const char* what;     // "การรับชำระหนี้"
    const char* person;   // "ลูกหนี้"
    const char* settled;  // heading of the amount a line settles
    const char* cheque;
    const char* withheld;
    const char* bill;
    const char* margin;
    const char* layout;  // "Dsr_Ar_Receive"
    const char* header;  // the settlement tables
    const char* view;
};
// Both tables are function statics, so the returned reference stays valid. The Thai texts go
// through u8(); the layout, table, view and margin names are plain ASCII and go through
// QLatin1String.
const SideWords& words(Side side) {
    static const SideWords ar{"การรับชำระหนี้", "ลูกหนี้", "รับชำระ",         "เช็ครับ",         "ถูกหัก ณ ที่จ่าย",
                              "เลขที่ใบวางบิล", "AR",   "Dsr_Ar_Receive", "tb_ar_receipt", "v_ar_rep_receipt"};
    static const SideWords ap{"การจ่ายชำระหนี้",  "เจ้าหนี้", "จ่ายชำระ",        "เช็คจ่าย",        "หัก ณ ที่จ่าย",
                              "เลขที่ใบรับวางบิล", "AP",    "Dsr_Ap_Payment", "tb_ap_payment", "v_ap_rep_payment"};
    return side == Side::Sales ? ar : ap;
}
QString codeCaption(Side side) { return u8("รหัส") + u8(words(side).person); }
QString nameCaption(Side side) { return u8("ชื่อ") + u8(words(side).person); }

// The means of settlement: column, detail item, report total, heading (empty: the side's),
// width.
struct Means {
    const char* column;
    const char* item;
    const char* grand;
    const char* heading;
    double width;
};
// A row here drives its detail column, its footer total, its SQL column and its sum together. An
// empty heading is resolved in the constructor: txtCheque takes the side's cheque word, any other
// item the withheld word, so a further row with an empty heading would be headed as withheld.
constexpr std::array<Means, 7> kMeans{{{"pay_transfer", "txtTransferMoney", "txtGrandTransferMoney", "เงินโอน", 1100},
                                       {"pay_chash", "txtMoney", "txtGrandMoney", "เงินสด", 1100},
                                       {"pay_cheque", "txtCheque", "txtGrandCheque", "", 1100},
                                       {"pay_psd", "txtPsd", "txtGrandPsd", "", 1400},
                                       {"discount", "txtDiscount", "txtGrandDiscount", "ส่วนลด", 1000},
                                       {"pay_other", "txtOther", "txtGrandOther", "ค่าใช้จ่ายอื่น ๆ", 1350},
                                       {"income_other", "txtIncome", "txtGrandIncome", "รายได้อื่น ๆ", 1150}}};

// A null date and any date in the year 1900 both print as blank.
QString dateText(const QDate& d) {
    if (!d.isValid() || d.year() == 1900) return QString();
    return gobjKeelwork().Date2Str(d);
}

// Document is the summary when ordered by date but the detail when ordered by person. Sales with
// Date and Document gives Dsr_Ar_Receive_Orderby_Date_Summary, while Person and Document gives
// Dsr_Ar_Receive_Orderby_PersonID.
QString layoutName(Side side, SettlementOrder order, SettlementShape shape) {
    QString n =
        QLatin1String(words(side).layout) +
        (order == SettlementOrder::Date ? QStringLiteral("_Orderby_Date") : QStringLiteral("_Orderby_PersonID"));
    const bool summary =
        order == SettlementOrder::Date ? shape != SettlementShape::Line : shape == SettlementShape::Person;
    return summary ? n + QStringLiteral("_Summary") : n;
}

// Marks the summary by the same rule as layoutName, so the two have to change together.
QString titleOf(Side side, SettlementOrder order, SettlementShape shape) {
    const QString head = u8("รายงาน ") + u8(words(side).what);
    if (order == SettlementOrder::Date)
        return head + (shape == SettlementShape::Line ? u8("(เรียงตามวันที่)") : u8("(สรุป-เรียงตามวันที่)"));
    return head + (shape == SettlementShape::Person ? u8("(สรุป-เรียงตาม") : u8("(เรียงตาม")) + codeCaption(side) +
           QLatin1Char(')');
}

// The layout and the state of one run: totals and previous-row marks grow as rows are formatted
// and nothing in this class resets them, so a new run needs a new object.
class SettlementListing : public ListingFrame {
public:
    // Line has to come with Date. The Person branch makes no txtPayment column, yet the totals of
    // the Line shape look that item up in the detail section.
    SettlementListing(Side side, SettlementOrder order, SettlementShape shape, const ReportParams& p)
        : ListingFrame(layoutName(side, order, shape), titleOf(side, order, shape), QLatin1String(words(side).margin),
                       p),
          m_order(order),
          m_shape(shape) {
        const SideWords& w = words(side);
        const bool byLine = shape == SettlementShape::Line;
        // Columns with an empty field name are not bound to the query; formatSection writes them,
        // which lets it blank a repeated date or hide a zero amount.
        QVector<Column> cols;
        if (order == SettlementOrder::Person) {
            cols << Column(codeCaption(side), QStringLiteral("txtpersonid"), QStringLiteral("personid"), 1000)
                 << Column(nameCaption(side), QStringLiteral("txtPersonName"), QStringLiteral("personname"),
                           shape == SettlementShape::Person ? 4900 : 2800);
            if (shape == SettlementShape::Document)
                cols << Column(u8("วันที่เอกสาร"), QStringLiteral("txtDocdate"), QString(), 1000)
                     << Column(u8("เลขที่เอกสาร"), QStringLiteral("txtDocno"), QStringLiteral("docno"), 1100);
        } else {
            cols << Column(u8("วันที่เอกสาร"), QStringLiteral("txtDocdate"), QString(), 1000)
                 << Column(u8("เลขที่เอกสาร"), QStringLiteral("txtDocno"), QStringLiteral("docno"), 1100);
            if (!byLine) cols << Column(u8(w.bill), QStringLiteral("txtHoldingBill"), QStringLiteral("holdbill"), 1150);
            cols << Column(nameCaption(side), QStringLiteral("txtPersonName"), QStringLiteral("personname"),
                           byLine ? 2500 : 2700);
            if (byLine)
                cols << Column(u8("เลขที่ใบกำกับ"), QStringLiteral("txtTaxno"), QStringLiteral("taxno"), 1100)
                     << Column(u8(w.settled), QStringLiteral("txtPayment"), QString(), 1150, Align::Right, kMoney);
        }
        for (const Means& m : kMeans) {
            const QString heading = *m.heading                                            ? u8(m.heading)
                                    : QLatin1String(m.item) == QLatin1String("txtCheque") ? u8(w.cheque)
                                                                                          : u8(w.withheld);
            cols << Column(heading, QLatin1String(m.item), QString(), m.width, Align::Right, kMoney);
        }
        setColumns(cols);

        // The frame's footer has to hold the three items named below, as they are used without a
        // null check. They are set side by side from kLeft: a label of 1100, the count of 800 and
        // a label of 1100, with 20 between them.
        setReportFooter(QStringLiteral("txtCount_Grand"));
        Section& rf = layout.reportFooter;
        double x = kLeft;
        for (const char* name : {"Text25", "txtCount_Grand", "Text26"}) {
            Item* it = rf.find(QLatin1String(name));
            const double width = it->kind == ItemKind::Field ? 800 : 1100;
            it->rect = {x, it->rect.top(), width, it->rect.height()};
            if (it->kind == ItemKind::Label) it->align = Align::Left;
            x += width + 20;
        }
        // Pairs of detail item and report total, split at the colon. A total takes its left edge
        // and width from the detail item above it, so this has to follow setColumns.
        QStringList totals;
        if (byLine) totals << QStringLiteral("txtPayment:txtGrandPayment");
        for (const Means& m : kMeans) totals << QLatin1String(m.item) + QLatin1Char(':') + QLatin1String(m.grand);
        for (const QString& pair : totals) {
            const QStringList names = pair.split(QLatin1Char(':'));
            const Item* over = layout.detail.find(names[0]);
            rf.field(names[1], {over->rect.left(), 40, over->rect.width(), 330}).right().bold().fmt(kMoney);
            // Seeding the sum at zero gives the footer an entry for this total even when no row
            // arrives.
            m_totals[names[0]] = DecimalSum();
        }
        // Landscape Letter is 15840 twips wide; less 360 on either side that leaves 15120, enough
        // for 15060.
        widen(kWide);
        // The wide band fits landscape Letter between quarter-inch margins.
        layout.margins.left = layout.margins.right = 360;
    }

protected:
    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::ReportFooter) {
            // The hash has no fixed order, which does no harm here because each key writes its own
            // total.
            for (auto it = m_totals.cbegin(); it != m_totals.cend(); ++it)
                s.setValue(grandOf(it.key()), QVariant::fromValue(it.value()));
            return;
        }
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        // A settlement's own figures print and count on its first row only, by its number.
        bool first = true;
        // A receipt of 500 in cash settling lines of 100, 250 and 150 comes as three rows that
        // each carry the 500. The payments add up to 500 line by line, while the cash is taken
        // from the first row alone and not as 1500.
        if (m_shape == SettlementShape::Line) {
            const QString docno = s.text(QStringLiteral("docno"));
            // m_seen keeps the very first row from passing as a repeat when its number is empty
            // like the initial m_prevDocno.
            first = !m_seen || docno != m_prevDocno;
            const QString taxno = s.text(QStringLiteral("taxno"));
            if (!first) {
                s.setText(QStringLiteral("txtDocno"), QString());
                s.setText(QStringLiteral("txtPersonName"), QString());
                // A tax number is blanked only when it follows itself within one receipt; the
                // first row of the next receipt prints it again.
                if (taxno == m_prevTaxno) s.setText(QStringLiteral("txtTaxno"), QString());
            }
            m_prevDocno = docno;
            m_prevTaxno = taxno;
            // The payment belongs to the line and not to the receipt, so it counts on repeated
            // rows too.
            money(s, QStringLiteral("txtPayment"), amountOf(s.value(QStringLiteral("payment"))), true);
        }
        if (m_shape != SettlementShape::Person) {
            const QDate date = s.value(QStringLiteral("docdate")).toDate();
            // Only the order by date blanks a date equal to the one above, even across different
            // documents; ordered by person, each document shows its own.
            const bool repeated = m_order == SettlementOrder::Date && m_seen && date == m_prevDate;
            s.setText(QStringLiteral("txtDocdate"), repeated ? QString() : dateText(date));
            m_prevDate = date;
        }
        if (m_order == SettlementOrder::Person && m_shape == SettlementShape::Document) {
            // The person's code and name once per person, carried across pages.
            const QString person = s.text(QStringLiteral("personid"));
            if (m_seen && person == m_prevPerson) {
                s.setText(QStringLiteral("txtpersonid"), QString());
                s.setText(QStringLiteral("txtPersonName"), QString());
            }
            m_prevPerson = person;
        }
        // Outside the Line shape first stays true, so there each row's means count in full.
        for (const Means& m : kMeans)
            money(s, QLatin1String(m.item), first ? amountOf(s.value(QLatin1String(m.column))) : DecimalSum(), first);
        // Set last, because the comparisons above must still see the state before this row.
        m_seen = true;
    }

private:
    // The inverse of the pairs made in the constructor. The keys of m_totals come from there, so
    // each finds its total; an item added to one place has to be added to the other.
    QString grandOf(const QString& item) const {
        if (item == QLatin1String("txtPayment")) return QStringLiteral("txtGrandPayment");
        for (const Means& m : kMeans)
            if (item == QLatin1String(m.item)) return QLatin1String(m.grand);
        return QString();
    }
    // A zero amount leaves its cell blank; a counted one goes into its total.
    void money(SectionRun& s, const QString& item, const DecimalSum& value, bool counted) {
        // A repeated row arrives here with zero and counted false, so its cell is hidden and its
        // total stays as it was.
        s.setValue(item, QVariant::fromValue(value));
        s.setVisible(item, counted && !value.isZero());
        if (counted) m_totals[item] += value;
    }

    SettlementOrder m_order;
    SettlementShape m_shape;
    QHash<QString, DecimalSum> m_totals;
    bool m_seen = false;
    QDate m_prevDate;
    QString m_prevDocno, m_prevTaxno, m_prevPerson;
};

// The bare column name is kept in the result, because formatSection reads the means by it: with
// the alias h. and summed, pay_other becomes SUM(COALESCE(h.pay_other, 0)) AS pay_other. COALESCE
// makes a group of nulls come out as 0 and not as null.
QString meansColumns(const QString& alias, bool summed) {
    QStringList out;
    for (const Means& m : kMeans) {
        const QString col = alias + QLatin1String(m.column);
        out << (summed ? QStringLiteral("SUM(COALESCE(%1, 0)) AS %2").arg(col, QLatin1String(m.column)) : col);
    }
    return out.join(QStringLiteral(", "));
}

}  // namespace

// The Line shape ignores the order and sorts by date. The criteria name their columns to suit the
// source: bare for the view, with h. for the joined tables.
ReportQuery settlementListingQuery(Side side, SettlementOrder order, SettlementShape shape, const ReportParams& p) {
    const SideWords& w = words(side);
    Criteria c;
    if (shape == SettlementShape::Line) {
        // Both engines read the receipts in order through their date index, each one's lines
        // by their key, and sort one receipt's lines at a time.
        p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("docdate"));
        p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("personid"));
        // Sorting by docno within the date keeps a receipt's rows adjacent, which the first-row
        // test of the layout needs; rowitem fixes the order of its lines.
        return buildQuery(QStringLiteral("SELECT docdate, docno, rowitem, taxno, personid, name AS personname, "
                                         "payment, %1 FROM %2")
                              .arg(meansColumns(QString(), false), QLatin1String(w.view)),
                          c, QStringLiteral("ORDER BY docdate, docno, rowitem"));
    }
    p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("h.docdate"));
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("h.personid"));
    // The outer joins keep a settlement in the listing when its person or the person's prefix has
    // no record.
    const QString from = QStringLiteral(
                             " FROM %1 h LEFT OUTER JOIN %2 p ON p.id = h.personid"
                             " LEFT OUTER JOIN tb_sys_prefix x ON x.prefixid = p.prefixid")
                             .arg(QLatin1String(w.header), personTable(side));
    const QString name = schema::personNameSql(QStringLiteral("p"), QStringLiteral("x"));
    // Rows are grouped by personid alone, so the name has to be an aggregate; MAX picks one.
    if (shape == SettlementShape::Person)
        return buildQuery(QStringLiteral("SELECT h.personid, MAX(%1) AS personname, %2")
                                  .arg(name, meansColumns(QStringLiteral("h."), true)) +
                              from,
                          c, QStringLiteral("GROUP BY h.personid ORDER BY h.personid"));
    // In the order by person, personid must lead the sort, or the layout would print a person's
    // code and name again at each return to that person.
    return buildQuery(QStringLiteral("SELECT h.docdate, h.docno, h.holdbill, h.personid, %1 AS personname, %2")
                              .arg(name, meansColumns(QStringLiteral("h."), false)) +
                          from,
                      c,
                      order == SettlementOrder::Date ? QStringLiteral("ORDER BY h.docdate, h.docno")
                                                     : QStringLiteral("ORDER BY h.personid, h.docdate, h.docno"));
}

// Give it the order and shape the query was built with: payment and taxno, for instance, are
// selected for the Line shape alone.
std::unique_ptr<Report> makeSettlementListing(Side side, SettlementOrder order, SettlementShape shape,
                                              const ReportParams& p) {
    return std::make_unique<SettlementListing>(side, order, shape, p);
}

const QVector<SettlementListingDecl>& settlementListings() {
    static const QVector<SettlementListingDecl> rows{
        {Side::Sales, QStringLiteral("Rep_Ar_Receive"), u8("รายงาน - ") + u8(words(Side::Sales).what)},
        {Side::Purchase, QStringLiteral("Rep_Ap_Payment"), u8("รายงาน - ") + u8(words(Side::Purchase).what)},
    };
    return rows;
}

// The base is built before m_side is set, so the lambda takes the side from decl. It runs at once,
// so its reference to decl does not outlive the call.
SettlementListingDialog::SettlementListingDialog(const SettlementListingDecl& decl)
    : ReportDialog([&decl, side = decl.side] {
          DialogDecl d(decl.form, decl.caption,
                       {RangePairDecl(QStringLiteral("txtDate"), u8("วันที่เอกสาร"), RangeKind::Date),
                        RangePairDecl(QStringLiteral("txtPersonid"), codeCaption(side))
                            .codes(side == Side::Sales ? CodeKind::Customer : CodeKind::Supplier)});
          d.orientation = 2;
          return d;
      }()),
      m_side(decl.side) {
    // The captions stand in the order that orderOf and shapeOf expect: the second entry of either
    // group is the one they read as 1.
    addChoice(QStringLiteral("optShow"), u8("เรียงข้อมูล"), {u8("วันที่เอกสาร"), codeCaption(m_side)}, 0);
    addChoice(QStringLiteral("optData"), u8("แสดงข้อมูล"), {u8("แจกแจง"), u8("สรุป")}, 1);
}

// Any value but 1, a missing option included, means the order by date.
SettlementOrder SettlementListingDialog::orderOf(const ReportParams& p) {
    return p.option(QStringLiteral("optShow")).toInt() == 1 ? SettlementOrder::Person : SettlementOrder::Date;
}

// Detail and summary shift by one step with the order: by date they are Line and Document, by
// person Document and Person. Line with Person, which the layout cannot take, does not arise.
SettlementShape SettlementListingDialog::shapeOf(const ReportParams& p) {
    const bool summary = p.option(QStringLiteral("optData")).toInt() == 1;
    if (orderOf(p) == SettlementOrder::Date) return summary ? SettlementShape::Document : SettlementShape::Line;
    return summary ? SettlementShape::Person : SettlementShape::Document;
}

// This and makeReport derive order and shape from the same parameters, which keeps the selected
// columns and the layout in step.
ReportQuery SettlementListingDialog::query(const ReportParams& p) const {
    return settlementListingQuery(m_side, orderOf(p), shapeOf(p), p);
}

std::unique_ptr<Report> SettlementListingDialog::makeReport(const ReportParams& p) const {
    return makeSettlementListing(m_side, orderOf(p), shapeOf(p), p);
}

}  // namespace reports
