#include "reports/debts/DebtStatements.h"

#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "documents/debts/OpenDebts.h"
#include "reportengine/ReportData.h"
#include "reportengine/ReportFormat.h"
#include "reports/debts/DebtAgeing.h"
#include "schema/SchemaRegistry.h"
#include "widgets/DateBox.h"

#include <QCheckBox>

#include <array>
#include <stdexcept>

using namespace rpt;

namespace reports {

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }
const QString kSigned = QStringLiteral("#,##0.00;(#,##0.00)");
const QString kUnsigned = QStringLiteral("#,##0.00;#,##0.00");

// The item of the name in any band of the layout.
Item& itemIn(Layout& layout, const QString& name) {
    for (Section* s : {&layout.pageHeader, &layout.detail, &layout.reportFooter})
        if (Item* i = s->find(name)) return *i;
    for (Group& g : layout.groups)
        for (Section* s : {&g.header, &g.footer})
            if (Item* i = s->find(name)) return *i;
    throw std::logic_error("no layout item " + name.toStdString());
}

// The payable card and status print without sign when the dialog's hidden chkShowAdd is ticked.
bool showsUnsigned(Side side, const ReportParams& p) {
    return side == Side::Purchase && p.option(QStringLiteral("chkShowAdd")).toBool();
}
constexpr double kLeft = ListingFrame::kLeft;
constexpr double kWidth = ListingFrame::kWidth;
constexpr double kRow = ListingFrame::kRow;
// The band width of the landscape A4 layouts.
constexpr double kWide = 15600;

// What the twins say differently.
struct SideWords {
    const char* person;     // "ลูกหนี้"
    const char* settled;    // settlement column of the per-person balances
    const char* settledBy;  // of the itemised balances
    const char* margin;
    CodeKind codes;
};
const SideWords& words(Side side) {
    static const SideWords ar{"ลูกหนี้", "รับชำระ", "ยอดรับชำระ", "AR", CodeKind::Customer};
    static const SideWords ap{"เจ้าหนี้", "จ่ายชำระ", "ยอดจ่ายชำระ", "AP", CodeKind::Supplier};
    return side == Side::Sales ? ar : ap;
}
QString personWord(Side side) { return u8(words(side).person); }
QString codeCaption(Side side) { return u8("รหัส") + personWord(side); }
QString nameCaption(Side side) { return u8("ชื่อ") + personWord(side); }

Decimal amountOf(const QVariant& v) { return decimalOf(v).value_or(Decimal()); }

// A date as the layouts print it; the empty date of 1900 prints nothing.
QString dateText(const QVariant& v) {
    const QDate d = v.toDate();
    if (!d.isValid() || d.year() == 1900) return QString();
    return gobjKeelwork().Date2Str(d);
}

// A money field that prints its value, blank when `blankZero` and the value is 0.
void putMoney(SectionRun& s, const QString& item, const Decimal& value, bool blankZero) {
    s.setValue(item, QVariant::fromValue(value));
    s.setVisible(item, !(blankZero && value.isZero()));
}

struct Col {
    const char* headingName;
    const char* heading;
    const char* item;
    const char* field;  // empty: set by the layout
    double width;
    bool money;
};

// Headings in `head` at `top` and the fields of `band`, left to right from x.
void placeColumns(Section& head, double top, Section& band, double x, std::initializer_list<Col> cols,
                  const QStringList& headings = {}) {
    int i = 0;
    for (const Col& c : cols) {
        const QString heading = i < headings.size() && !headings[i].isEmpty() ? headings[i] : u8(c.heading);
        Item& h = head.label(QLatin1String(c.headingName), {x, top, c.width, 300}, heading).bold();
        Item& f = band.field(QLatin1String(c.item), {x, 15, c.width, kRow - 30}, QLatin1String(c.field));
        if (c.money) {
            h.right();
            f.right().fmt(kSigned);
        }
        x += c.width;
        ++i;
    }
}

// The column headings' rules: the frame's lower one moved under the headings ending at `bottom`.
void closeHeadings(Section& ph, double bottom, double width) {
    for (Item& it : ph.items)
        if (it.kind == ItemKind::Line) {
            it.rect.setWidth(width);
            if (it.rect.top() == 2000) it.rect.moveTop(bottom);
        }
    ph.height = bottom + 30;
}

// The frame's page header stretched over a landscape band.
void widenHeader(Section& ph) {
    for (const char* name : {"txtLtdName", "Text12", "labBetCode"})
        if (Item* it = ph.find(QLatin1String(name))) it->rect.setWidth(kWide);
    for (const char* name : {"Text41", "Field14", "Field25", "Field2072"})
        if (Item* it = ph.find(QLatin1String(name))) it->rect.translate(kWide - kWidth, 0);
}

// "*** รวม n รายการ ***" at the left of a footer.
void countAtLeft(Section& s, double x) {
    const struct {
        const char* name;
        double w;
    } parts[] = {{"Label5", 900}, {"txtCount_Sub", 600}, {"Label6", 1100}};
    for (const auto& p : parts)
        if (Item* it = s.find(QLatin1String(p.name))) {
            it->rect = {x, it->rect.top(), p.w, it->rect.height()};
            it->align = Align::Left;
            x += p.w + 20;
        }
}

// The report footer: caption, count and unit at the left, totals under their columns.
void reportFooterAtLeft(Section& rf) {
    double x = kLeft;
    for (const char* name : {"Text25", "", "Text26"}) {
        Item* it = *name ? rf.find(QLatin1String(name)) : nullptr;
        if (!*name)
            for (Item& i : rf.items)
                if (i.kind == ItemKind::Field && i.name != QLatin1String("Text25") && i.name != QLatin1String("Text26"))
                    it = &i;
        if (!it) continue;
        const double w = *name ? 1300 : 600;
        it->rect = {x, it->rect.top(), w, it->rect.height()};
        it->align = *name && QLatin1String(name) == QLatin1String("Text25") ? Align::Left : it->align;
        x += w + 20;
    }
}

Item& total(Section& s, const QString& name, const Item& over) {
    return s.field(name, {over.rect.left(), 40, over.rect.width(), 330}).right().bold().fmt(kSigned);
}

// ---- balances ---------------------------------------------------------------------------------

// The range caption of the balances: the as-at date, then the person codes.
QString balanceRange(Side side, const ReportParams& p) {
    const cKeelwork& k = gobjKeelwork();
    const RangeValue persons = p.range(QStringLiteral("txtPersonid"));
    QString s = k.ShowfindAtDate(u8(" ณ วันที่"), p.range(QStringLiteral("txtDate")).from, QString());
    s = k.ShowfindText(codeCaption(side), persons.from, persons.to, s);
    return QStringLiteral("จาก ") + s;
}

// One line per person: set up, increases, decreases, settled and the balance; a person
// without movement is left out, one with a zero balance unless chkShowAll is ticked.
class BalanceSummaryReport : public ListingFrame {
public:
    BalanceSummaryReport(Side side, const ReportParams& p)
        : ListingFrame(side == Side::Sales ? QStringLiteral("Dsr_Ar_SummaryAr") : QStringLiteral("Dsr_Ap_SummaryAp"),
                       title(side), QLatin1String(words(side).margin), p),
          m_side(side),
          m_showAll(p.option(QStringLiteral("chkShowAll")).toBool()) {
        layout.title = title(side);
        Section& ph = layout.pageHeader;
        const QStringList heads{codeCaption(side), nameCaption(side), {}, {}, {}, u8(words(side).settled), {}};
        placeColumns(ph, m_headingTop, layout.detail, kLeft,
                     {{"Text5", "", "txtPersonid", "personid", 1200, false},
                      {"Label17", "", "txtPersonName", "personname", 3135, false},
                      {"Label11", "ยอดตั้งหนี้", "txtAmount", "sum_createap", 1320, true},
                      {"Label22", "เพิ่มหนี้", "txtInc", "sum_inc", 1320, true},
                      {"Label14", "ลดหนี้", "txtDiscount", "sum_dec", 1320, true},
                      {"Label18", "", "txtPayment", "sum_payment", 1320, true},
                      {"Label20", "ยอดคงเหลือ", "txtNetAmount", "", 1320, true}},
                     heads);
        setReportFooter(QStringLiteral("txtCount_Grand"), u8("รวม") + personWord(side), u8("ราย"));
        reportFooterAtLeft(layout.reportFooter);
        Section& rf = layout.reportFooter;
        for (const char* pair : {"txtAmount:txtGrandAmount", "txtInc:txtGrandInc", "txtDiscount:txtGrandDiscount",
                                 "txtPayment:txtGrandPayment", "txtNetAmount:txtGrandNetAmount"}) {
            const QStringList names = QString::fromLatin1(pair).split(QLatin1Char(':'));
            total(rf, names[1], *layout.detail.find(names[0]));
        }
    }

protected:
    QString rangeLine() const override { return balanceRange(m_side, m_params); }
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::Detail && s.hasRow()) {
            const Decimal c = amountOf(s.value(QStringLiteral("sum_createap")));
            const Decimal i = amountOf(s.value(QStringLiteral("sum_inc")));
            const Decimal d = amountOf(s.value(QStringLiteral("sum_dec")));
            const Decimal pay = amountOf(s.value(QStringLiteral("sum_payment")));
            const Decimal balance = c + i + d - pay;
            if ((c.isZero() && i.isZero() && d.isZero() && pay.isZero()) || (!m_showAll && balance.isZero())) {
                s.cancel();
                return;
            }
            const Decimal row[] = {c, i, d, pay, balance};
            for (int k = 0; k < 5; ++k) m_totals[k] += row[k];
            ++m_count;
            putMoney(s, QStringLiteral("txtAmount"), c, true);
            putMoney(s, QStringLiteral("txtInc"), i, true);
            putMoney(s, QStringLiteral("txtDiscount"), d, true);
            putMoney(s, QStringLiteral("txtPayment"), pay, true);
            putMoney(s, QStringLiteral("txtNetAmount"), balance, false);
        }
        if (s.kind() == SectionKind::ReportFooter) {
            s.setValue(QStringLiteral("txtCount_Grand"), m_count);
            const char* names[] = {"txtGrandAmount", "txtGrandInc", "txtGrandDiscount", "txtGrandPayment",
                                   "txtGrandNetAmount"};
            for (int k = 0; k < 5; ++k) {
                if (m_count > 0) s.setValue(QLatin1String(names[k]), QVariant::fromValue(m_totals[k]));
                s.setVisible(QLatin1String(names[k]), m_count > 0);
            }
        }
    }

private:
    static QString title(Side side) { return u8("รายงาน สรุปยอด") + personWord(side); }
    Side m_side;
    bool m_showAll;
    qint64 m_count = 0;
    std::array<Decimal, 5> m_totals{};
};

// Every debt of each person as at the date, with its amount, what was settled on it and
// what remains; the person's sums and count, the grand totals and the person count.
class BalanceItemisedReport : public ListingFrame {
public:
    BalanceItemisedReport(Side side, const ReportParams& p)
        : ListingFrame(side == Side::Sales ? QStringLiteral("Dsr_Ar_Remain") : QStringLiteral("Dsr_Ap_Remain"),
                       title(side), QLatin1String(words(side).margin), p),
          m_side(side) {
        layout.title = title(side);
        Section& ph = layout.pageHeader;
        ph.label(QStringLiteral("lblPersonid"), {kLeft, m_headingTop, 1500, 300}, codeCaption(side)).bold();
        ph.label(QStringLiteral("lblPersonname"), {1600, m_headingTop, 4000, 300}, nameCaption(side)).bold();
        Group& g =
            addCountedGroup(QStringLiteral("personid"), QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter4"));
        g.header.height = kRow;
        g.header.field(QStringLiteral("txtPersonID"), {kLeft, 15, 1500, kRow - 30}, QStringLiteral("personid")).bold();
        g.header.field(QStringLiteral("txtpersonname"), {1600, 15, 6000, kRow - 30}, QStringLiteral("personname"))
            .bold();
        const double top = m_headingTop + 316;
        const QStringList heads{{}, {}, {}, {}, {}, {}, u8(words(side).settledBy), {}};
        placeColumns(ph, top, layout.detail, kLeft,
                     {{"lbldocdate", "วันที่เอกสาร", "txtdocdate", "", 1100, false},
                      {"lblDocno", "เลขที่เอกสาร", "txtDocno", "docno", 1300, false},
                      {"lblTaxno", "เลขที่ใบกำกับ", "txtTaxno", "taxno", 1300, false},
                      {"lblCredit", "เครดิต", "txtCredit", "creditterm", 700, false},
                      {"lblDuedate", "ครบกำหนด", "txtDuedate", "", 1100, false},
                      {"lblamount", "ยอดตามบิล", "txtamount", "amount", 1800, true},
                      {"lblpayment", "", "txtpayment", "payment", 1800, true},
                      {"lblRemain", "ยอดคงค้าง", "txtRemain", "", 1835, true}},
                     heads);
        if (Item* credit = layout.detail.find(QStringLiteral("txtCredit"))) credit->center();
        closeHeadings(ph, top + 330, kWidth);
        countAtLeft(g.footer, 1000);
        for (const char* pair : {"txtamount:txtSumAmount", "txtpayment:txtSumPayment", "txtRemain:txtSumRemain"}) {
            const QStringList names = QString::fromLatin1(pair).split(QLatin1Char(':'));
            total(g.footer, names[1], *layout.detail.find(names[0]));
        }
        setReportFooter(QStringLiteral("txtCount_Grand"), u8("รวม") + personWord(side), u8("ราย"));
        reportFooterAtLeft(layout.reportFooter);
        for (const char* pair :
             {"txtamount:txtGrandAmount", "txtpayment:txtGrandPayment", "txtRemain:txtGrandRemain"}) {
            const QStringList names = QString::fromLatin1(pair).split(QLatin1Char(':'));
            total(layout.reportFooter, names[1], *layout.detail.find(names[0]));
        }
    }

protected:
    QString rangeLine() const override { return balanceRange(m_side, m_params); }
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::GroupHeader:
                if (s.hasRow()) ++m_persons;
                m_sums = {};
                break;
            case SectionKind::Detail: {
                if (!s.hasRow()) break;
                const Decimal amount = amountOf(s.value(QStringLiteral("amount")));
                const Decimal payment = amountOf(s.value(QStringLiteral("payment")));
                const Decimal row[] = {amount, payment, amount - payment};
                for (int k = 0; k < 3; ++k) m_sums[k] += row[k];
                s.setText(QStringLiteral("txtdocdate"), dateText(s.value(QStringLiteral("docdate"))));
                s.setText(QStringLiteral("txtDuedate"), dateText(s.value(QStringLiteral("duedate"))));
                s.setVisible(QStringLiteral("txtCredit"), s.value(QStringLiteral("creditterm")).toLongLong() != 0);
                putMoney(s, QStringLiteral("txtamount"), amount, false);
                putMoney(s, QStringLiteral("txtpayment"), payment, true);
                putMoney(s, QStringLiteral("txtRemain"), amount - payment, false);
                break;
            }
            case SectionKind::GroupFooter: {
                const char* names[] = {"txtSumAmount", "txtSumPayment", "txtSumRemain"};
                for (int k = 0; k < 3; ++k) {
                    s.setValue(QLatin1String(names[k]), QVariant::fromValue(m_sums[k]));
                    m_grand[k] += m_sums[k];
                }
                break;
            }
            case SectionKind::ReportFooter: {
                s.setValue(QStringLiteral("txtCount_Grand"), m_persons);
                const char* names[] = {"txtGrandAmount", "txtGrandPayment", "txtGrandRemain"};
                for (int k = 0; k < 3; ++k) s.setValue(QLatin1String(names[k]), QVariant::fromValue(m_grand[k]));
                break;
            }
            default:
                break;
        }
    }

private:
    static QString title(Side side) { return u8("รายงาน สรุปยอด%1 (เรียงตามรหัส%1)").arg(personWord(side)); }
    Side m_side;
    qint64 m_persons = 0;
    std::array<Decimal, 3> m_sums{};
    std::array<Decimal, 3> m_grand{};
};

// ---- ageing -----------------------------------------------------------------------------------

AgeLimits limitsOf(const ReportParams& p) {
    AgeLimits l;
    for (int k = 0; k < 4; ++k) {
        const QVariant v = p.option(QStringLiteral("INTERVAL%1").arg(k + 1));
        if (v.isValid()) l.upper[k] = v.toLongLong();
    }
    return l;
}

const char* const kAgeItems[] = {"txtAmount",     "txtNow",        "txtInterval_1", "txtInterval_2",
                                 "txtInterval_3", "txtInterval_4", "txtInterval_5"};
const char* const kSumItems[] = {"txtSumAmount",     "txtSumNow",        "txtSumInterval_1", "txtSumInterval_2",
                                 "txtSumInterval_3", "txtSumInterval_4", "txtSumInterval_5"};
const char* const kGrandItems[] = {"txtGrandAmount",     "txtGrandNow",        "txtGrandInterval_1",
                                   "txtGrandInterval_2", "txtGrandInterval_3", "txtGrandInterval_4",
                                   "txtGrandInterval_5"};
using AgeRow = std::array<Decimal, 7>;  // balance, not due, intervals 1 to 5

// The ageing by debt (one line each, the person's sums under them) or per person (one line
// each, the debt lines summed); a person is left out of the summary only when every
// column is 0.
class AgeingReport : public ListingFrame {
public:
    AgeingReport(Side side, bool summary, const ReportParams& p)
        : ListingFrame(name(side, summary), title(side, summary), QLatin1String(words(side).margin), p),
          m_summary(summary),
          m_limits(limitsOf(p)),
          m_asAt(gobjKeelwork().Str2Date(p.range(QStringLiteral("txtAtDate")).from)) {
        layout.title = title(side, summary);
        Section& ph = layout.pageHeader;
        widenHeader(ph);
        Group& g =
            addCountedGroup(QStringLiteral("personid"), QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"));
        const double top = m_headingTop + 316;
        QStringList heads;
        if (summary) {
            // The person line is the group's footer; its debts are summed, not shown.
            g.header.visible = false;
            layout.detail.visible = false;
            g.footer.items.clear();
            g.footer.height = kRow;
            heads = QStringList{codeCaption(side), nameCaption(side), {}, {}};
            for (int k = 1; k <= 5; ++k) heads << m_limits.caption(k);
            placeColumns(ph, top, g.footer, kLeft,
                         {{"Label4", "", "txtPersonID", "", 1400, false},
                          {"Text5", "", "txtPersonName", "", 4400, false},
                          {"Label18", "ยอดคงเหลือ", "txtAmount", "", 1400, true},
                          {"Label20", "ไม่ครบกำหนด", "txtNow", "", 1400, true},
                          {"lblInterval1", "", "txtInterval_1", "", 1400, true},
                          {"lblInterval2", "", "txtInterval_2", "", 1400, true},
                          {"lblInterval3", "", "txtInterval_3", "", 1400, true},
                          {"lblInterval4", "", "txtInterval_4", "", 1400, true},
                          {"lblInterval5", "", "txtInterval_5", "", 1400, true}},
                         heads);
        } else {
            ph.label(QStringLiteral("Label4"), {kLeft, m_headingTop, 1500, 300}, codeCaption(side)).bold();
            ph.label(QStringLiteral("Text5"), {1600, m_headingTop, 4000, 300}, nameCaption(side)).bold();
            g.header.height = kRow;
            g.header.field(QStringLiteral("txtPersonID"), {kLeft, 15, 1500, kRow - 30}, QStringLiteral("personid"))
                .bold();
            g.header.field(QStringLiteral("txtPersonName"), {1600, 15, 6000, kRow - 30}, QStringLiteral("personname"))
                .bold();
            heads = QStringList{{}, {}, {}, {}, {}, {}, {}};
            for (int k = 1; k <= 5; ++k) heads << m_limits.caption(k);
            placeColumns(ph, top, layout.detail, kLeft,
                         {{"Label12", "วันที่เอกสาร", "txtDocDate", "", 1000, false},
                          {"Label9", "เลขที่เอกสาร", "txtDocNo", "docno", 1300, false},
                          {"Label22", "เลขที่ใบกำกับ", "txtTaxno", "taxno", 1300, false},
                          {"Label28", "ชนิดเอกสาร", "txtdoctype", "doctype", 1000, false},
                          {"Label17", "วันครบกำหนด", "txtDueDate", "", 1000, false},
                          {"Label18", "ยอดคงเหลือ", "txtAmount", "", 1400, true},
                          {"Label20", "ไม่ครบกำหนด", "txtNow", "", 1400, true},
                          {"lblInterval1", "", "txtInterval_1", "", 1400, true},
                          {"lblInterval2", "", "txtInterval_2", "", 1400, true},
                          {"lblInterval3", "", "txtInterval_3", "", 1400, true},
                          {"lblInterval4", "", "txtInterval_4", "", 1400, true},
                          {"lblInterval5", "", "txtInterval_5", "", 1400, true}},
                         heads);
            countAtLeft(g.footer, 1000);
            for (int k = 0; k < 7; ++k)
                total(g.footer, QLatin1String(kSumItems[k]), *layout.detail.find(QLatin1String(kAgeItems[k])));
        }
        // Over the overdue columns.
        const Item* first = ph.find(QStringLiteral("lblInterval1"));
        const Item* last = ph.find(QStringLiteral("lblInterval5"));
        ph.label(QStringLiteral("Label27"),
                 {first->rect.left(), m_headingTop, last->rect.right() - first->rect.left(), 300},
                 u8("ช่วงอายุหนี้เกินกำหนด"))
            .bold()
            .center();
        closeHeadings(ph, top + 330, kWide);
        setReportFooter(QStringLiteral("txtSumRec"));
        reportFooterAtLeft(layout.reportFooter);
        const Section& band = summary ? g.footer : layout.detail;
        for (int k = 0; k < 7; ++k)
            total(layout.reportFooter, QLatin1String(kGrandItems[k]), *band.find(QLatin1String(kAgeItems[k])));
        for (Item& it : layout.reportFooter.items)
            if (it.kind != ItemKind::Field && it.kind != ItemKind::Label) it.rect.setWidth(kWide);
        for (Item& it : g.footer.items)
            if (it.kind == ItemKind::Line) it.rect.setWidth(kWide);
    }

protected:
    QString rangeLine() const override {
        const cKeelwork& k = gobjKeelwork();
        const RangeValue dates = m_params.range(QStringLiteral("txtDocdate"));
        const RangeValue numbers = m_params.range(QStringLiteral("txtDocno"));
        QString s = k.ShowfindAtDate(u8("ณ วันที่"), m_params.range(QStringLiteral("txtAtDate")).from, QString());
        s = k.ShowfindDate(u8("วันที่เอกสาร"), dates.from, dates.to, s);
        s = k.ShowfindText(u8("เลขที่เอกสาร"), numbers.from, numbers.to, s);
        return QStringLiteral("จาก ") + s;
    }
    bool countsRow(const SectionRun& s) const override { return !m_summary && s.hasRow(); }
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::GroupHeader:
                m_sums = {};
                m_person = s.text(QStringLiteral("personid"));
                m_personName = s.text(QStringLiteral("personname"));
                break;
            case SectionKind::Detail: {
                if (!s.hasRow()) break;
                AgeRow row{};
                row[0] = amountOf(s.value(QStringLiteral("amount"))) - amountOf(s.value(QStringLiteral("settled")));
                const AgeColumn c = ageColumn(s.value(QStringLiteral("due_date")).toDate(), m_asAt, m_limits);
                if (c != AgeColumn::None) row[1 + int(c)] = row[0];
                for (int k = 0; k < 7; ++k) m_sums[k] += row[k];
                if (m_summary) break;
                for (int k = 0; k < 7; ++k) putMoney(s, QLatin1String(kAgeItems[k]), row[k], true);
                s.setText(QStringLiteral("txtDocDate"), dateText(s.value(QStringLiteral("docdate"))));
                s.setText(QStringLiteral("txtDueDate"), dateText(s.value(QStringLiteral("due_date"))));
                break;
            }
            case SectionKind::GroupFooter: {
                const bool empty =
                    std::all_of(m_sums.begin(), m_sums.end(), [](const Decimal& d) { return d.isZero(); });
                if (m_summary && empty) {
                    s.cancel();
                    break;
                }
                ++m_persons;
                for (int k = 0; k < 7; ++k) m_grand[k] += m_sums[k];
                if (m_summary) {
                    s.setText(QStringLiteral("txtPersonID"), m_person);
                    s.setText(QStringLiteral("txtPersonName"), m_personName);
                    for (int k = 0; k < 7; ++k) putMoney(s, QLatin1String(kAgeItems[k]), m_sums[k], true);
                } else {
                    for (int k = 0; k < 7; ++k) putMoney(s, QLatin1String(kSumItems[k]), m_sums[k], false);
                }
                break;
            }
            case SectionKind::ReportFooter:
                s.setValue(QStringLiteral("txtSumRec"), m_persons);
                for (int k = 0; k < 7; ++k) {
                    if (m_persons > 0) s.setValue(QLatin1String(kGrandItems[k]), QVariant::fromValue(m_grand[k]));
                    s.setVisible(QLatin1String(kGrandItems[k]), m_persons > 0);
                }
                break;
            default:
                break;
        }
    }

private:
    static QString name(Side side, bool summary) {
        return (side == Side::Sales ? QStringLiteral("Dsr_Ar_AnalysisAge") : QStringLiteral("Dsr_Ap_AnalysisAge")) +
               (summary ? QStringLiteral("_Summary") : QString());
    }
    static QString title(Side side, bool summary) {
        return u8("รายงาน วิเคราะห์อายุ%1 (%2)").arg(personWord(side), summary ? u8("สรุป") : u8("แจกแจง"));
    }
    bool m_summary;
    AgeLimits m_limits;
    QDate m_asAt;
    QString m_person, m_personName;
    qint64 m_persons = 0;
    AgeRow m_sums{};
    AgeRow m_grand{};
};

// ---- status ------------------------------------------------------------------------------------

// One line per person: brought forward, sales (purchases), increases, decreases, settled
// and carried forward; a person without figures is left out, one carrying 0 forward
// unless chkShowAll is ticked.
class StatusReport : public ListingFrame {
public:
    StatusReport(Side side, const ReportParams& p)
        : ListingFrame(side == Side::Sales ? QStringLiteral("Dsr_Ar_StatusAr") : QStringLiteral("Dsr_Ap_StatusAp"),
                       title(side), QLatin1String(words(side).margin), p),
          m_side(side),
          m_showAll(p.option(QStringLiteral("chkShowAll")).toBool()) {
        layout.title = title(side);
        const QStringList heads{
            codeCaption(side),      nameCaption(side), {}, side == Side::Sales ? u8("ยอดขาย") : u8("ยอดซื้อ"), {}, {},
            u8(words(side).settled)};
        placeColumns(layout.pageHeader, m_headingTop, layout.detail, kLeft,
                     {{"Text5", "", "txtPersonid", "personid", 1000, false},
                      {"Label17", "", "txtPersonName", "personname", 2315, false},
                      {"Label21", "ยอดยกมา", "txtBfterm", "sum_bf", 1270, true},
                      {"Label11", "", "txtAmount", "", 1270, true},
                      {"Label22", "เพิ่มหนี้", "txtInc", "sum_inc", 1270, true},
                      {"Label14", "ลดหนี้", "txtDiscount", "sum_dec", 1270, true},
                      {"Label18", "", "txtPayment", "sum_payment", 1270, true},
                      {"Label20", "ยอดยกไป", "txtNetAmount", "", 1270, true}},
                     heads);
        setReportFooter(QStringLiteral("txtCount_Grand"));
        reportFooterAtLeft(layout.reportFooter);
        for (int k = 0; k < 6; ++k)
            total(layout.reportFooter, QLatin1String(kGrand[k]), *layout.detail.find(QLatin1String(kItems[k])));
        // The payable status may print its balances without sign.
        if (showsUnsigned(side, p))
            for (const char* item : {"txtBfterm", "txtNetAmount", "txtGrandBfterm", "txtGrandNetAmount"})
                itemIn(layout, QLatin1String(item)).fmt(kUnsigned);
    }

protected:
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::Detail && s.hasRow()) {
            const Decimal bf = amountOf(s.value(QStringLiteral("sum_bf")));
            const Decimal created = amountOf(s.value(createdColumn()));
            const Decimal inc = amountOf(s.value(QStringLiteral("sum_inc")));
            const Decimal decr = amountOf(s.value(QStringLiteral("sum_dec")));
            const Decimal pay = amountOf(s.value(QStringLiteral("sum_payment")));
            // The created column holds the signed increases and decreases too.
            const Decimal sales = created - inc - decr;
            const Decimal net = bf + sales + inc + decr - pay;
            const std::array<Decimal, 6> row{bf, sales, inc, decr, pay, net};
            const bool none = std::all_of(row.begin(), row.end() - 1, [](const Decimal& d) { return d.isZero(); });
            if (none || (!m_showAll && net.isZero())) {
                s.cancel();
                return;
            }
            for (int k = 0; k < 6; ++k) {
                m_totals[k] += row[k];
                putMoney(s, QLatin1String(kItems[k]), row[k], k < 5);
            }
            ++m_count;
        }
        if (s.kind() == SectionKind::ReportFooter) {
            s.setValue(QStringLiteral("txtCount_Grand"), m_count);
            for (int k = 0; k < 6; ++k) {
                if (m_count > 0) s.setValue(QLatin1String(kGrand[k]), QVariant::fromValue(m_totals[k]));
                s.setVisible(QLatin1String(kGrand[k]), m_count > 0);
            }
        }
    }

private:
    static constexpr const char* kItems[] = {"txtBfterm",   "txtAmount",  "txtInc",
                                             "txtDiscount", "txtPayment", "txtNetAmount"};
    static constexpr const char* kGrand[] = {"txtGrandBfterm",   "txtGrandAmount",  "txtGrandInc",
                                             "txtGrandDiscount", "txtGrandPayment", "txtGrandNetAmount"};
    static QString title(Side side) { return u8("รายงาน สถานะ") + personWord(side); }
    QString createdColumn() const {
        return m_side == Side::Sales ? QStringLiteral("sum_createar") : QStringLiteral("sum_createap");
    }
    Side m_side;
    bool m_showAll;
    qint64 m_count = 0;
    std::array<Decimal, 6> m_totals{};
};

// ---- opening balances --------------------------------------------------------------------------

// The opening balances, one line per document (a date printed once for a run of the same
// date, across pages too) or one per person; the count and the grand total.
class OpeningBalanceReport : public ListingFrame {
public:
    OpeningBalanceReport(Side side, bool summary, const ReportParams& p)
        : ListingFrame(name(side, summary), title(side, summary), QLatin1String(words(side).margin), p),
          m_summary(summary) {
        layout.title = title(side, summary);
        setReportFooter(QStringLiteral("txtCount_Grand"));
        reportFooterAtLeft(layout.reportFooter);
        if (summary) {
            placeColumns(layout.pageHeader, m_headingTop, layout.detail, kLeft,
                         {{"Text5", "", "txtpersonid", "personid", 1800, false},
                          {"Label17", "", "txtPersonName", "personname", 6135, false},
                          {"Label20", "รวมทั้งสิ้น", "txtTotal", "total", 3000, true}},
                         {codeCaption(side), nameCaption(side)});
            // The receivable summary keeps its minus sign.
            const QString fmt = side == Side::Sales ? QStringLiteral("#,##0.00") : kSigned;
            layout.detail.find(QStringLiteral("txtTotal"))->format = fmt;
            total(layout.reportFooter, QStringLiteral("txtGrandtotal"), *layout.detail.find(QStringLiteral("txtTotal")))
                .format = fmt;
        } else {
            placeColumns(layout.pageHeader, m_headingTop, layout.detail, kLeft,
                         {{"Text5", "วันที่เอกสาร", "txtDocdate", "", 1300, false},
                          {"Label11", "เลขที่เอกสาร", "txtDocNo", "docno", 1700, false},
                          {"Label17", "เลขที่ใบกำกับ", "txtBankID", "taxno", 1700, false},
                          {"Label21", "", "txtPersonName", "personname", 4035, false},
                          {"Label20", "รวมทั้งสิ้น", "txtNetAmount", "total", 2200, true}},
                         {{}, {}, {}, nameCaption(side)});
            total(layout.reportFooter, QStringLiteral("txtGrandNetAmount"),
                  *layout.detail.find(QStringLiteral("txtNetAmount")));
        }
    }

protected:
    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::Detail && s.hasRow()) {
            m_total += amountOf(s.value(QStringLiteral("total")));
            if (!m_summary) {
                const QString date = dateText(s.value(QStringLiteral("docdate")));
                s.setText(QStringLiteral("txtDocdate"), date == m_lastDate ? QString() : date);
                m_lastDate = date;
            }
        }
        if (s.kind() == SectionKind::ReportFooter) {
            const QString item = m_summary ? QStringLiteral("txtGrandtotal") : QStringLiteral("txtGrandNetAmount");
            if (rowCount() > 0) s.setValue(item, QVariant::fromValue(m_total));
            s.setVisible(item, rowCount() > 0);
        }
    }

private:
    static QString name(Side side, bool summary) {
        return (side == Side::Sales ? QStringLiteral("Dsr_Ar_BeginTerm") : QStringLiteral("Dsr_Ap_BeginTerm")) +
               (summary ? QStringLiteral("_Sum") : QString());
    }
    static QString title(Side side, bool summary) {
        if (side == Side::Sales) return summary ? u8("รายงาน ลูกหนี้ค้างชำระยกมา (สรุป)") : u8("รายงาน ลูกหนี้ค้างชำระยกมา ");
        return summary ? u8("รายงาน เจ้าหนี้ค้างชำระยกมา(สรุป)") : u8("รายงาน เจ้าหนี้ค้างชำระยกมา");
    }
    bool m_summary;
    Decimal m_total;
    QString m_lastDate;
};

// ---- cards ---------------------------------------------------------------------------------------

// The person card: the balance brought forward, every debt and settlement of the period
// with the running balance, the person's totals; with settlement detail, each
// settlement's lines under it at the right. The rows come in one ordered query: a
// brought-forward row (kind "BF"), the movements, and the lines (sub 1) after their
// settlement.
class CardReport : public ListingFrame {
public:
    CardReport(Side side, bool detail, const ReportParams& p)
        : ListingFrame(name(side, detail), u8("รายงาน การ์ด") + personWord(side), QLatin1String(words(side).margin), p),
          m_detail(detail),
          m_newPage(p.option(QStringLiteral("chkNewPage")).toBool()) {
        layout.title = u8("รายงาน การ์ด") + personWord(side);
        Section& ph = layout.pageHeader;
        if (detail) widenHeader(ph);
        const double w = detail ? 0.954 : 1.0;  // the card line ends at about 10,430 twips beside the detail
        placeColumns(ph, m_headingTop, layout.detail, kLeft,
                     {{"Label4", "วันที่เอกสาร", "txtDocdate", "", 1100 * w, false},
                      {"Label9", "เลขที่เอกสาร", "txtDocno", "docno", 1300 * w, false},
                      {"Label21", "เลขที่ใบกำกับ", "txtTaxno", "taxno", 1300 * w, false},
                      {"Label17", "รายการ", "txtPersonName", "description", 3035 * w, false},
                      {"Label11", "เดบิต", "txtDr", "", 1400 * w, true},
                      {"Label14", "เครดิต", "txtCr", "", 1400 * w, true},
                      {"Label20", "คงเหลือ", "txtBl", "", 1400 * w, true}});
        double bottom = m_headingTop + 330;
        if (detail) {
            ph.label(QStringLiteral("Label27"), {10465, m_headingTop, kWide - 10465, 300},
                     side == Side::Sales ? u8("รายละเอียดการรับชำระ") : u8("รายละเอียดการจ่ายชำระ"))
                .bold()
                .center();
            ph.line({10465, m_headingTop + 310, kWide - 10465, 0});
            placeColumns(ph, m_headingTop + 330, layout.detail, 10465,
                         {{"Label28", "เลขที่เอกสาร", "txtSubDocno", "refno", 1500, false},
                          {"Label29", "วันที่เอกสาร", "txtSubDocdate", "", 1300, false},
                          {"Label30", "จำนวนเงิน", "txtSubAmount", "payment", 1800, true}});
            bottom += 330;
        }
        closeHeadings(ph, bottom, detail ? kWide : kWidth);

        Group& g =
            layout.addGroup(QStringLiteral("personid"), QStringLiteral("PersonID"), QStringLiteral("GroupFooter2"));
        Section& h = g.header;
        h.height = 2 * kRow;
        h.label(QStringLiteral("Label22"), {kLeft, 15, 1100, kRow - 30}, codeCaption(side)).bold();
        h.field(QStringLiteral("txtPersonid"), {1200, 15, 1500, kRow - 30}, QStringLiteral("personid")).bold();
        h.label(QStringLiteral("Label26"), {2800, 15, 1100, kRow - 30}, nameCaption(side)).bold();
        h.field(QStringLiteral("Field2074"), {3950, 15, 6000, kRow - 30}, QStringLiteral("personname")).bold();
        h.label(QStringLiteral("Label24"), {kLeft, kRow + 15, 1100, kRow - 30}, u8("ยอดยกมา"));
        for (const char* pair : {"txtDr:txtBF_Dr", "txtCr:txtBF_Cr", "txtBl:txtBF_Bl"}) {
            const QStringList names = QString::fromLatin1(pair).split(QLatin1Char(':'));
            const Item& over = *layout.detail.find(names[0]);
            h.field(names[1], {over.rect.left(), kRow + 15, over.rect.width(), kRow - 30}).right().fmt(kSigned);
        }
        Section& f = g.footer;
        f.height = 400;
        f.line({kLeft, 0, detail ? 10430 : kWidth, 0});
        f.label(QStringLiteral("Label25"), {kLeft, 40, 1500, 330}, u8("รวมทั้งสิ้น")).bold();
        for (const char* pair : {"txtDr:txtSumDr", "txtCr:txtSumCr", "txtBl:txtSumBal"}) {
            const QStringList names = QString::fromLatin1(pair).split(QLatin1Char(':'));
            total(f, names[1], *layout.detail.find(names[0]));
        }
        setReportFooter(QStringLiteral("txtCount_Grand"));
        reportFooterAtLeft(layout.reportFooter);
        for (const char* pair : {"txtDr:txtGrandDr", "txtCr:txtGrandCr", "txtBl:txtGrandBl"}) {
            const QStringList names = QString::fromLatin1(pair).split(QLatin1Char(':'));
            total(layout.reportFooter, names[1], *layout.detail.find(names[0]));
        }
        // One person a page: no grand totals.
        layout.reportFooter.visible = !m_newPage;
        // The payable card may print its amounts without sign.
        if (showsUnsigned(side, p))
            for (const char* item : {"txtBF_Dr", "txtBF_Cr", "txtBF_Bl", "txtDr", "txtCr", "txtBl", "txtSumDr",
                                     "txtSumCr", "txtSumBal", "txtGrandDr", "txtGrandCr", "txtGrandBl"})
                itemIn(layout, QLatin1String(item)).fmt(kUnsigned);
    }

protected:
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::GroupHeader: {
                const Decimal bf = s.text(QStringLiteral("kind")) == QLatin1String("BF")
                                       ? amountOf(s.value(QStringLiteral("amount")))
                                       : Decimal();
                m_running = bf;
                m_sumDr = bf.isNegative() ? Decimal() : bf;
                m_sumCr = bf.isNegative() ? -bf : Decimal();
                putMoney(s, QStringLiteral("txtBF_Dr"), m_sumDr, true);
                putMoney(s, QStringLiteral("txtBF_Cr"), m_sumCr, true);
                putMoney(s, QStringLiteral("txtBF_Bl"), bf, false);
                break;
            }
            case SectionKind::Detail: {
                if (!s.hasRow()) break;
                const QString kind = s.text(QStringLiteral("kind"));
                if (kind == QLatin1String("BF")) {
                    s.cancel();
                    break;
                }
                const bool line = s.value(QStringLiteral("sub")).toInt() == 1;
                if (line && !m_detail) {
                    s.cancel();
                    break;
                }
                if (line) {
                    for (const char* item :
                         {"txtDocdate", "txtDocno", "txtTaxno", "txtPersonName", "txtDr", "txtCr", "txtBl"})
                        s.setVisible(QLatin1String(item), false);
                    s.setText(QStringLiteral("txtSubDocdate"), dateText(s.value(QStringLiteral("refdate"))));
                    break;
                }
                if (m_detail)
                    for (const char* item : {"txtSubDocno", "txtSubDocdate", "txtSubAmount"})
                        s.setVisible(QLatin1String(item), false);
                Decimal dr, cr;
                if (kind == QLatin1String("D")) {
                    cr = amountOf(s.value(QStringLiteral("credit")));
                } else {
                    const Decimal amount = amountOf(s.value(QStringLiteral("amount")));
                    (amount.isNegative() ? cr : dr) = amount.isNegative() ? -amount : amount;
                }
                m_running += dr - cr;
                m_sumDr += dr;
                m_sumCr += cr;
                s.setText(QStringLiteral("txtDocdate"), dateText(s.value(QStringLiteral("docdate"))));
                putMoney(s, QStringLiteral("txtDr"), dr, true);
                putMoney(s, QStringLiteral("txtCr"), cr, true);
                putMoney(s, QStringLiteral("txtBl"), m_running, false);
                ++m_lines;
                break;
            }
            case SectionKind::GroupFooter:
                putMoney(s, QStringLiteral("txtSumDr"), m_sumDr, false);
                putMoney(s, QStringLiteral("txtSumCr"), m_sumCr, false);
                putMoney(s, QStringLiteral("txtSumBal"), m_sumDr - m_sumCr, false);
                m_grandDr += m_sumDr;
                m_grandCr += m_sumCr;
                s.setNewPageAfter(m_newPage && s.moreRows());
                break;
            case SectionKind::ReportFooter:
                s.setValue(QStringLiteral("txtCount_Grand"), m_lines);
                putMoney(s, QStringLiteral("txtGrandDr"), m_grandDr, false);
                putMoney(s, QStringLiteral("txtGrandCr"), m_grandCr, false);
                putMoney(s, QStringLiteral("txtGrandBl"), m_grandDr - m_grandCr, false);
                break;
            default:
                break;
        }
    }

private:
    static QString name(Side side, bool detail) {
        return (side == Side::Sales ? QStringLiteral("Dsr_Ar_CardAr") : QStringLiteral("Dsr_Ap_CardAp")) +
               (detail ? QStringLiteral("_Detail") : QString());
    }
    bool m_detail;
    bool m_newPage;
    Decimal m_running, m_sumDr, m_sumCr, m_grandDr, m_grandCr;
    qint64 m_lines = 0;
};

}  // namespace

std::unique_ptr<Report> makeDebtAgeing(Side side, bool summary, const ReportParams& p) {
    return std::make_unique<AgeingReport>(side, summary, p);
}
std::unique_ptr<Report> makeDebtStatus(Side side, const ReportParams& p) {
    return std::make_unique<StatusReport>(side, p);
}
std::unique_ptr<Report> makeDebtCard(Side side, bool detail, const ReportParams& p) {
    return std::make_unique<CardReport>(side, detail, p);
}

ReportQuery debtsAsAtQuery(const Dialect& d, Side side, const ReportParams& p, const QString& atPair,
                           const QString& columns, const Criteria& more, const QString& orderBy) {
    const RangeValue persons = p.range(QStringLiteral("txtPersonid"));
    const DebtQuery debts = OpenDebts::asAtQuery(
        side, persons.from, persons.to, gobjKeelwork().Str2Date(p.range(atPair).from), QDate(), OpenDebts::shapeFor(d));
    const QString select = QStringLiteral(
                               "SELECT %1, %2 AS personname FROM (%3) d LEFT OUTER JOIN %4 p ON p.id = d.personid"
                               " LEFT OUTER JOIN tb_sys_prefix x ON x.prefixid = p.prefixid")
                               .arg(columns, schema::personNameSql(QStringLiteral("p"), QStringLiteral("x")), debts.sql,
                                    personTable(side));
    ReportQuery q = buildQuery(select, more, orderBy);
    q.values = debts.values + q.values;
    return q;
}

namespace {
const QString kDebtOrder =
    QStringLiteral("ORDER BY d.personid, d.docdate_ref, d.doctype, d.docno_ref, d.apprecord_ref, d.kind_ref");
// The ageing's order: on one date the opening balances, then the increases and decreases,
// then the creations.
const QString kAgeingOrder = QStringLiteral(
    "ORDER BY d.personid, d.docdate_ref, CASE d.doctype WHEN 'C' THEN 'B' WHEN 'B' THEN 'C' ELSE d.doctype END, "
    "d.docno_ref, d.apprecord_ref, d.kind_ref");
}  // namespace

BalanceDialog::BalanceDialog(Side side)
    : ReportDialog(
          DialogDecl(side == Side::Sales ? QStringLiteral("Rep_Ar_SummaryAr") : QStringLiteral("Rep_Ap_SummaryAP"),
                     u8("รายงาน - สรุปยอด") + personWord(side),
                     {RangePairDecl(QStringLiteral("txtDate"), u8("ณ วันที่"), RangeKind::AtDate),
                      RangePairDecl(QStringLiteral("txtPersonid"), codeCaption(side)).codes(words(side).codes)})),
      m_side(side) {
    addChoice(QStringLiteral("optData"), u8("แสดงข้อมูล"), {u8("แจกแจง"), u8("สรุป")}, 1);
    addCheck(QStringLiteral("chkShowAll"), u8("แสดงยอดที่เป็นศูนย์"), false);
    if (side == Side::Purchase) addCheck(QStringLiteral("chkShowAdd"), u8("แสดงยอดเป็นบวกเสมอ"), false)->hide();
}

namespace {
// A debt not wholly settled: its amount less what was paid, worked out exactly.
QString stillOpen(const Dialect& d) {
    return d.exactAdd(
               {QStringLiteral("COALESCE(d.amount, 0)"), d.exactNegate(QStringLiteral("COALESCE(d.settled, 0)"))}) +
           QStringLiteral(" <> 0");
}
}  // namespace

ReportQuery BalanceDialog::itemisedQuery(const Dialect& d, Side side, const ReportParams& p) {
    Criteria c;
    if (!p.option(QStringLiteral("chkShowAll")).toBool()) c.add(stillOpen(d));
    return debtsAsAtQuery(d, side, p, QStringLiteral("txtDate"),
                          QStringLiteral("d.personid, d.doctype, d.docno_ref AS docno, d.docdate_ref AS docdate,"
                                         " d.taxno_ref AS taxno, d.credit_term AS creditterm, d.duedate_ref AS duedate,"
                                         " d.amount, COALESCE(d.settled, 0) AS payment"),
                          c, kDebtOrder);
}

ReportQuery BalanceDialog::summaryQuery(const Dialect& d, Side side, const ReportParams& p) {
    const RangeValue persons = p.range(QStringLiteral("txtPersonid"));
    const DebtQuery debts = OpenDebts::asAtQuery(side, persons.from, persons.to,
                                                 gobjKeelwork().Str2Date(p.range(QStringLiteral("txtDate")).from),
                                                 QDate(), OpenDebts::shapeFor(d));
    // Summed per person before it meets the person table.
    const QString select =
        QStringLiteral(
            "SELECT p.id AS personid, %1 AS personname, COALESCE(s.sum_createap, 0) AS sum_createap,"
            " COALESCE(s.sum_inc, 0) AS sum_inc, COALESCE(s.sum_dec, 0) AS sum_dec,"
            " COALESCE(s.sum_payment, 0) AS sum_payment"
            " FROM %2 p LEFT OUTER JOIN tb_sys_prefix x ON x.prefixid = p.prefixid"
            " LEFT OUTER JOIN (SELECT d.personid,"
            " SUM(CASE WHEN d.doctype IN ('C', 'E') THEN 0 ELSE d.amount END) AS sum_createap,"
            " SUM(CASE WHEN d.doctype IN ('C', 'E') AND d.description_ref <> ? THEN d.amount ELSE 0 END) AS sum_inc,"
            " SUM(CASE WHEN d.doctype = 'C' AND d.description_ref = ? THEN d.amount ELSE 0 END) AS sum_dec,"
            " SUM(COALESCE(d.settled, 0)) AS sum_payment"
            " FROM (%3) d GROUP BY d.personid) s ON s.personid = p.id")
            .arg(schema::personNameSql(QStringLiteral("p"), QStringLiteral("x")), personTable(side), debts.sql);
    Criteria c;
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("p.id"));
    ReportQuery q = buildQuery(select, c, QStringLiteral("ORDER BY p.id"));
    q.values = QVariantList{u8("ลดหนี้"), u8("ลดหนี้")} + debts.values + q.values;
    return q;
}

ReportQuery BalanceDialog::query(const ReportParams& p) const {
    const Dialect& d = gobjConnection().dialect();
    return p.option(QStringLiteral("optData")).toInt() == 0 ? itemisedQuery(d, m_side, p) : summaryQuery(d, m_side, p);
}

std::unique_ptr<Report> BalanceDialog::makeReport(const ReportParams& p) const {
    if (p.option(QStringLiteral("optData")).toInt() == 0) return std::make_unique<BalanceItemisedReport>(m_side, p);
    return std::make_unique<BalanceSummaryReport>(m_side, p);
}

namespace {
// The ageing's number boxes search the side's debts.
CodeSearch ageingDocumentSearch(Side side) {
    const bool ar = side == Side::Sales;
    return CodeSearch{u8("select docno,docdate,taxno,case doctype when 'BF' then 'ยอดยกมา' when '*' then 'ตั้งหนี้' "
                         "when '+' then 'เพิ่มหนี้' when '-' then 'ลดหนี้' else '-' end as "
                         "doctype,personid,personname,amount from ") +
                          (ar ? QStringLiteral("v_ar_aging ") : QStringLiteral("v_ap_aging ")),
                      QStringLiteral("docno"),
                      ar ? u8("เลขที่เอกสาร,วันที่เอกสาร,เลขที่ใบกำกับ,ประเภท,รหัสลูกค้า,ชื่อลูกค้า,จำนวนเงิน|docno,"
                              "docdate,taxno,doctype,personid,personname,total")
                         : u8("เลขที่เอกสาร,วันที่เอกสาร,เลขที่ใบกำกับ,ประเภท,รหัสผู้ขาย,ชื่อผู้ขาย,จำนวนเงิน|docno,"
                              "docdate,taxno,doctype,personid,personname,total"),
                      ar ? 17 : 8, 0};
}
}  // namespace

AgeingDialog::AgeingDialog(Side side)
    : ReportDialog([side] {
          DialogDecl d(
              side == Side::Sales ? QStringLiteral("Rep_Ar_AnalysisAge") : QStringLiteral("Rep_Ap_AnalysisAge"),
              u8("รายงาน - วิเคราะห์อายุ") + personWord(side),
              {RangePairDecl(QStringLiteral("txtAtDate"), u8("ณ วันที่"), RangeKind::AtDate),
               RangePairDecl(QStringLiteral("txtDocdate"), u8("วันที่เอกสาร"), RangeKind::Date),
               RangePairDecl(QStringLiteral("txtDocno"), u8("เลขที่เอกสาร")).find(ageingDocumentSearch(side)),
               RangePairDecl(QStringLiteral("txtPersonid"), codeCaption(side)).codes(words(side).codes)});
          d.paperSize = 9;
          d.orientation = 2;
          return d;
      }()),
      m_side(side) {
    const int defaults[] = {30, 60, 90, 120};
    for (int k = 0; k < 4; ++k)
        addNumber(QStringLiteral("INTERVAL%1").arg(k + 1), k == 0 ? u8("ช่วงอายุหนี้") : QStringLiteral(":"), defaults[k]);
    addChoice(QStringLiteral("optShow"), u8("รูปแบบ"), {u8("แจกแจง"), u8("สรุป")}, 0);
    addNote(QStringLiteral("lblPaper"), u8("*** ใช้พิมพ์กับกระดาษ A4 เท่านั้น ***"));
}

ReportQuery AgeingDialog::ageingQuery(const Dialect& d, Side side, const ReportParams& p) {
    Criteria c;
    c.add(stillOpen(d));
    p.addRange(c, QStringLiteral("txtDocdate"), QStringLiteral("d.docdate_ref"));
    p.addRange(c, QStringLiteral("txtDocno"), QStringLiteral("d.docno_ref"));
    return debtsAsAtQuery(d, side, p, QStringLiteral("txtAtDate"),
                          QStringLiteral("d.docno_ref AS docno, d.docdate_ref AS docdate, d.taxno_ref AS taxno,"
                                         " d.description_ref AS doctype, d.duedate_ref AS due_date, d.amount,"
                                         " COALESCE(d.settled, 0) AS settled, d.personid"),
                          c, kAgeingOrder);
}

ReportQuery AgeingDialog::query(const ReportParams& p) const {
    return ageingQuery(gobjConnection().dialect(), m_side, p);
}

std::unique_ptr<Report> AgeingDialog::makeReport(const ReportParams& p) const {
    return makeDebtAgeing(m_side, p.option(QStringLiteral("optShow")).toInt() == 1, p);
}

StatusDialog::StatusDialog(Side side)
    : ReportDialog(
          DialogDecl(side == Side::Sales ? QStringLiteral("Rep_Ar_StatusAr") : QStringLiteral("Rep_Ap_StatusAp"),
                     u8("รายงาน - สถานะ") + personWord(side),
                     {RangePairDecl(QStringLiteral("txtDate"), u8("วันที่เอกสาร"), RangeKind::Date),
                      RangePairDecl(QStringLiteral("txtPersonid"), codeCaption(side)).codes(words(side).codes)})),
      m_side(side) {
    addCheck(QStringLiteral("chkShowAll"), u8("แสดงยอดที่เป็นศูนย์"), false);
    if (side == Side::Purchase) addCheck(QStringLiteral("chkShowAdd"), u8("แสดงยอดเป็นบวกเสมอ"), false)->hide();
}

bool StatusDialog::ready() {
    for (int i = 0; i < 2; ++i) {
        DateBox* box = dateBox(QStringLiteral("txtDate"), i);
        if (!box->IsEmpty()) continue;
        MsgBox(u8("โปรดระบุวันที่เอกสาร.."), MsgStyle::Information);
        box->setFocus();
        return false;
    }
    return true;
}

ReportQuery StatusDialog::statusQuery(const Dialect& d, Side side, const ReportParams& p) {
    const cKeelwork& k = gobjKeelwork();
    const RangeValue dates = p.range(QStringLiteral("txtDate"));
    const RangeValue persons = p.range(QStringLiteral("txtPersonid"));
    const QDate from = k.Str2Date(dates.from);
    const QDate to = k.Str2Date(dates.to);
    // The rule's sums per person, each line read once, rather than its rows per debt: the
    // status shows no debt of its own.
    const DebtQuery debts = OpenDebts::perPersonQuery(d, side, persons.from, persons.to, to, from);
    const QString inPeriod = QStringLiteral("d.docdate_ref >= ?");
    // Summed per person before it meets the person table.
    const QString select =
        QStringLiteral(
            "SELECT p.id AS personid, %1 AS personname, COALESCE(s.sum_bf, 0) AS sum_bf,"
            " COALESCE(s.sum_created, 0) AS %2, COALESCE(s.sum_inc, 0) AS sum_inc, COALESCE(s.sum_dec, 0) AS sum_dec,"
            " COALESCE(s.sum_payment, 0) AS sum_payment"
            " FROM %3 p LEFT OUTER JOIN tb_sys_prefix x ON x.prefixid = p.prefixid"
            " LEFT OUTER JOIN (SELECT d.personid, %4 AS sum_bf,"
            " SUM(CASE WHEN %5 THEN d.amount ELSE 0 END) AS sum_created,"
            " SUM(CASE WHEN %5 AND d.doctype IN ('C', 'E') AND d.description_ref <> ? THEN d.amount ELSE 0 END) AS "
            "sum_inc,"
            " SUM(CASE WHEN %5 AND d.doctype = 'C' AND d.description_ref = ? THEN d.amount ELSE 0 END) AS sum_dec,"
            " %6 AS sum_payment"
            " FROM (%7) d GROUP BY d.personid) s ON s.personid = p.id")
            .arg(schema::personNameSql(QStringLiteral("p"), QStringLiteral("x")),
                 side == Side::Sales ? QStringLiteral("sum_createar") : QStringLiteral("sum_createap"),
                 personTable(side),
                 d.netSum(QStringLiteral("CASE WHEN %1 THEN 0 ELSE d.amount END").arg(inPeriod),
                          QStringLiteral("CASE WHEN %1 THEN 0 ELSE d.settled_before END").arg(inPeriod)),
                 inPeriod,
                 d.netSum(QStringLiteral("d.settled"),
                          QStringLiteral("CASE WHEN %1 THEN 0 ELSE d.settled_before END").arg(inPeriod)),
                 debts.sql);
    Criteria c;
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("p.id"));
    ReportQuery q = buildQuery(select, c, QStringLiteral("ORDER BY p.id"));
    const QString decrease = u8("ลดหนี้");
    q.values = QVariantList{from, from, from, from, decrease, from, decrease, from} + debts.values + q.values;
    return q;
}

ReportQuery StatusDialog::query(const ReportParams& p) const {
    return statusQuery(gobjConnection().dialect(), m_side, p);
}

std::unique_ptr<Report> StatusDialog::makeReport(const ReportParams& p) const { return makeDebtStatus(m_side, p); }

OpeningBalanceDialog::OpeningBalanceDialog(Side side)
    : ReportDialog(
          DialogDecl(side == Side::Sales ? QStringLiteral("Rep_Ar_BeginTerm") : QStringLiteral("Rep_Ap_BeginTerm"),
                     u8("รายงาน - %1ค้างชำระ (ยกมา)").arg(personWord(side)),
                     {RangePairDecl(QStringLiteral("txtPersonid"), codeCaption(side))
                          .names(QStringLiteral("lblPersonname"), side == Side::Sales ? 4 : 1)
                          .codes(words(side).codes)})),
      m_side(side) {
    addChoice(QStringLiteral("optShow"), u8("แสดงข้อมูล"), {u8("แจกแจง"), u8("สรุป")}, 1);
}

ReportQuery OpeningBalanceDialog::query(const ReportParams& p) const {
    // A document without a person stands under the code "-".
    const QString code = QStringLiteral("CASE WHEN COALESCE(b.personid, '') = '' THEN '-' ELSE b.personid END");
    const QString from =
        QStringLiteral(" FROM %1sbeginterm b").arg(QStringLiteral("v_") + debtTablePrefix(m_side).mid(3));
    Criteria c;
    p.addRange(c, QStringLiteral("txtPersonid"), code);
    if (p.option(QStringLiteral("optShow")).toInt() == 0)
        return buildQuery(
            QStringLiteral("SELECT b.docdate, b.docno, b.taxno, %1 AS personid, COALESCE(b.personname, '-')"
                           " AS personname, b.total")
                    .arg(code) +
                from,
            c, QStringLiteral("ORDER BY b.docdate, b.docno, b.taxno"));
    return buildQuery(QStringLiteral("SELECT %1 AS personid, MAX(COALESCE(b.personname, '-')) AS personname,"
                                     " SUM(b.total) AS total")
                              .arg(code) +
                          from,
                      c, QStringLiteral("GROUP BY %1 ORDER BY %1").arg(code));
}

std::unique_ptr<Report> OpeningBalanceDialog::makeReport(const ReportParams& p) const {
    return std::make_unique<OpeningBalanceReport>(m_side, p.option(QStringLiteral("optShow")).toInt() == 1, p);
}

CardDialog::CardDialog(Side side)
    : ReportDialog(
          DialogDecl(side == Side::Sales ? QStringLiteral("Rep_Ar_CardAr") : QStringLiteral("Rep_Ap_CardAp"),
                     u8("รายงาน - การ์ด") + personWord(side),
                     {RangePairDecl(QStringLiteral("txtDate"), u8("วันที่เอกสาร"), RangeKind::Date),
                      RangePairDecl(QStringLiteral("txtPersonid"), codeCaption(side)).codes(words(side).codes)})),
      m_side(side) {
    addCheck(QStringLiteral("chkNewPage"), u8("แสดง %1/หน้า").arg(personWord(side)), true);
    addCheck(QStringLiteral("ChkDetailPayment"),
             side == Side::Sales ? u8("แสดง รายละเอียดการรับชำระ") : u8("แสดง รายละเอียดการจ่ายชำระ"), true);
    if (side == Side::Purchase) addCheck(QStringLiteral("chkShowAdd"), u8("แสดง ยอดเป็นบวกเสมอ"), false)->hide();
}

// The card with settlement detail prints landscape.
bool CardDialog::ready() {
    const auto* detail = qobject_cast<const QCheckBox*>(option(QStringLiteral("ChkDetailPayment")));
    m_declared.orientation = detail && detail->isChecked() ? 2 : 1;
    return true;
}

// A date box's bound: none when it is empty (the dialog has refused an impossible date).
QDate dateBound(const QString& text) {
    const QDate d = gobjKeelwork().Str2Date(text);
    return d.isValid() && d.year() != 1900 ? d : QDate();
}

// Typed empty columns, so that the parts of a union agree on both engines.
const QString kNoDate = QStringLiteral("CAST(NULL AS TIMESTAMP)");
const QString kNoAmount = QStringLiteral("CAST(NULL AS NUMERIC)");

namespace {

// The card's rows of the persons in the range, as "m": the brought-forward, the debts of
// the period and its settlements each followed by its lines, with the settlement lines as
// the common table `settled` put before them (`with`).
struct CardRows {
    QString with;
    QString rows;
    QVariantList values;
};

// The dates of a card's debts in the period: from its first date, or undated too when it has none.
void addPeriodDates(Criteria& debts, const QDate& from, const QDate& to) {
    if (from.isValid()) debts.add(QStringLiteral("h.docdate_ref >= ?"), {from});
    if (to.isValid())
        debts.add(from.isValid() ? QStringLiteral("h.docdate_ref <= ?")
                                 : QStringLiteral("(h.docdate_ref <= ? OR h.docdate_ref IS NULL)"),
                  {to});
}

// Each settlement of "settled" as one row with its total, then its lines; the lines are
// read once for both. `person` leads the columns and the grouping ("s.personid, ") or is empty.
void addSettlementParts(QStringList& parts, QVariantList& values, const QDate& from, const QString& person) {
    const QString sortDate = from.isValid()
                                 ? QStringLiteral("CASE WHEN s.docdate >= ? THEN s.docdate ELSE s.docdate_ref END")
                                 : QStringLiteral("s.docdate");
    const QVariantList sortValues = from.isValid() ? QVariantList{from} : QVariantList{};
    parts << QStringLiteral(
                 "SELECT %2 1, 'D', s.docno, s.docdate, MAX(s.taxno), MAX(s.description), NULL, SUM(s.payment), NULL,"
                 " NULL, NULL, 0, s.sortdate, NULL FROM (SELECT s.*, %1 AS sortdate FROM settled s) s"
                 " GROUP BY %2 s.docno, s.docdate, s.sortdate")
                 .arg(sortDate, person);
    values << sortValues;
    parts << QStringLiteral(
                 "SELECT %2 1, 'D', s.docno, s.docdate, NULL, NULL, NULL, NULL, s.docno_ref, s.docdate_ref, s.payment,"
                 " 1, %1, NULL FROM settled s")
                 .arg(sortDate, person);
    values << sortValues;
}

CardRows cardRows(const Dialect& d, Side side, const QDate& from, const QDate& to, const QString& personFrom,
                  const QString& personTo, SettledShape shape) {
    QVariantList values;
    QStringList parts;
    // Brought forward: the balance as at the day before the period.
    if (from.isValid()) {
        const DebtQuery bf = OpenDebts::asAtQuery(side, personFrom, personTo, from.addDays(-1), QDate(), shape);
        parts << QStringLiteral(
                     "SELECT d.personid, 0 AS seq, 'BF' AS kind, NULL AS docno, %3 AS docdate, NULL AS taxno,"
                     " NULL AS description, %1 AS amount, %4 AS credit, NULL AS refno, %3 AS refdate,"
                     " %4 AS payment, 0 AS sub, %3 AS sortdate, NULL AS ident FROM (%2) d GROUP BY d.personid")
                     .arg(d.netSum(QStringLiteral("d.amount"), QStringLiteral("d.settled")), bf.sql, kNoDate,
                          kNoAmount);
        values << bf.values;
    }
    // The debts of the period.
    Criteria debts;
    addPeriodDates(debts, from, to);
    if (!personFrom.trimmed().isEmpty())
        debts.add(QStringLiteral("UPPER(h.personid) >= UPPER(?)"), {personFrom.trimmed()});
    if (!personTo.trimmed().isEmpty()) debts.add(QStringLiteral("UPPER(h.personid) <= UPPER(?)"), {personTo.trimmed()});
    parts << buildQuery(QStringLiteral("SELECT h.personid, 1 AS seq, h.doctype AS kind, h.docno_ref AS docno,"
                                       " h.docdate_ref AS docdate, h.taxno_ref AS taxno, h.description_ref AS"
                                       " description, h.amount AS amount, %2 AS credit, NULL AS refno,"
                                       " %3 AS refdate, %2 AS payment, 0 AS sub, h.docdate_ref AS sortdate,"
                                       " h.apprecord_ref || h.kind_ref AS ident"
                                       " FROM %1 h")
                            .arg(OpenDebts::historyView(side), kNoAmount, kNoDate),
                        debts, QString())
                 .sql;
    values << debts.values;
    // The settlements of the period, each followed by its lines.
    const DebtQuery lines = OpenDebts::settlementLinesQuery(side, personFrom, personTo, from, to, shape);
    addSettlementParts(parts, values, from, QStringLiteral("s.personid, "));
    return {QStringLiteral("WITH settled AS MATERIALIZED (%1)").arg(lines.sql),
            parts.join(QStringLiteral(" UNION ALL ")), lines.values + values};
}

// The card's rows of one person, as "m", from the person's debts and settlement lines each
// read once (OpenDebts::personLinesWith); the person's code is bound as `person`, twice.
CardRows personCardRows(const Dialect& d, Side side, const QDate& from, const QDate& to, const QVariant& person) {
    QVariantList values{person, person};
    QStringList parts;
    // Brought forward: the balance as at the day before the period, when anything makes it.
    if (from.isValid()) {
        const DebtQuery bf = OpenDebts::personBalanceAsAt(d, from.addDays(-1));
        parts << QStringLiteral(
                     "SELECT 0 AS seq, 'BF' AS kind, NULL AS docno, %2 AS docdate, NULL AS taxno,"
                     " NULL AS description, b.amount AS amount, %3 AS credit, NULL AS refno, %2 AS refdate,"
                     " %3 AS payment, 0 AS sub, %2 AS sortdate, NULL AS ident FROM (%1) b WHERE b.counted > 0")
                     .arg(bf.sql, kNoDate, kNoAmount);
        values << bf.values;
    }
    // The debts of the period.
    Criteria debts;
    addPeriodDates(debts, from, to);
    parts << buildQuery(QStringLiteral("SELECT 1 AS seq, h.doctype AS kind, h.docno_ref AS docno,"
                                       " h.docdate_ref AS docdate, h.taxno_ref AS taxno, h.description_ref AS"
                                       " description, h.amount AS amount, %1 AS credit, NULL AS refno,"
                                       " %2 AS refdate, %1 AS payment, 0 AS sub, h.docdate_ref AS sortdate,"
                                       " h.apprecord_ref || h.kind_ref AS ident FROM person_debts h")
                            .arg(kNoAmount, kNoDate),
                        debts, QString())
                 .sql;
    values << debts.values;
    // The settlements of the period, each followed by its lines.
    const DebtQuery lines = OpenDebts::personSettlementLines(from, to);
    addSettlementParts(parts, values, from, QString());
    return {QStringLiteral("WITH %1,\nsettled AS MATERIALIZED (%2)").arg(OpenDebts::personLinesWith(side), lines.sql),
            parts.join(QStringLiteral(" UNION ALL ")), values.mid(0, 2) + lines.values + values.mid(2)};
}

const QString kCardOrder = QStringLiteral(
    "m.seq, CASE WHEN m.sortdate IS NULL THEN 0 ELSE 1 END, m.sortdate, m.kind, m.docno, m.ident, m.sub, m.refno");
const char* const kCardColumns[] = {"kind",   "docno", "docdate", "taxno",   "description", "amount",
                                    "credit", "refno", "refdate", "payment", "sub"};

QString cardColumns() {
    QStringList c;
    for (const char* name : kCardColumns) c << QStringLiteral("m.") + QLatin1String(name);
    return c.join(QStringLiteral(", "));
}

// The statement with the placeholders at `at` (their places among `values`) made the
// column given, and the other values kept in `kept`, in order. Placeholders are counted
// outside quoted texts, as the driver counts them.
QString placeholdersAsColumn(const QString& sql, const QVariantList& values, const QVector<int>& at,
                             const QString& column, QVariantList& kept) {
    QString out;
    out.reserve(sql.size() + at.size() * column.size());
    int mark = 0;
    bool quoted = false;
    for (const QChar ch : sql) {
        if (ch == QLatin1Char('\'')) quoted = !quoted;
        if (ch != QLatin1Char('?') || quoted) {
            out += ch;
            continue;
        }
        if (at.contains(mark)) {
            out += column;
        } else {
            out += ch;
            kept << values.value(mark);
        }
        ++mark;
    }
    return out;
}

// The card read person by person: the query gives the persons in code order through their
// key, and each person's rows come from one keyed statement kept prepared, in the card's
// order, so that a page needs only the persons on it. The query's open read holds the
// engine's snapshot until its last person, so every person's statement reads that one.
class CardPersonMerge : public RowMerge {
public:
    CardPersonMerge(QString sql, QVariantList values, QVector<int> personAt)
        : m_sql(std::move(sql)), m_values(std::move(values)), m_personAt(std::move(personAt)) {}

    void attach(Connection& conn) override { m_conn = &conn; }

    QStringList columns(const ColumnIndex& q) override {
        m_id = q.column(QStringLiteral("personid"));
        m_name = q.column(QStringLiteral("personname"));
        QStringList out{QStringLiteral("personid"), QStringLiteral("personname")};
        for (const char* name : kCardColumns) out << QLatin1String(name);
        return out;
    }

    bool next(const std::function<bool(QVector<QVariant>&)>& read, QVector<QVariant>& row) override {
        for (;;) {
            if (m_rows) {
                if (m_rows->next(m_raw)) {
                    fill(row, &m_raw);
                    return true;
                }
                m_rows.reset();
                if (!m_shown) {
                    // A person without rows stands alone, as a person meets no rows in an outer join.
                    m_shown = true;
                    fill(row, nullptr);
                    return true;
                }
            }
            if (!read(m_person)) return false;
            QVariantList values = m_values;
            for (int i : m_personAt) values[i] = m_person[m_id];
            m_rows = std::make_unique<QueryRows>(*m_conn, ReportQuery{m_sql, values});
            m_shown = false;
        }
    }

private:
    void fill(QVector<QVariant>& row, const QVector<QVariant>* line) {
        constexpr int n = int(std::size(kCardColumns));
        row.resize(2 + n);
        row[0] = m_person[m_id];
        row[1] = m_person[m_name];
        for (int i = 0; i < n; ++i) row[2 + i] = line ? line->value(i) : QVariant();
        m_shown = true;
    }

    QString m_sql;
    QVariantList m_values;
    QVector<int> m_personAt;  // the places of the person's code among the values
    Connection* m_conn = nullptr;
    int m_id = -1;
    int m_name = -1;
    QVector<QVariant> m_person, m_raw;
    std::unique_ptr<QueryRows> m_rows;
    bool m_shown = false;
};

}  // namespace

ReportQuery CardDialog::cardQuery(const Dialect& d, Side side, const ReportParams& p) {
    const RangeValue dates = p.range(QStringLiteral("txtDate"));
    const RangeValue persons = p.range(QStringLiteral("txtPersonid"));
    const QDate from = dateBound(dates.from);
    const QDate to = dateBound(dates.to);
    const QString personName = schema::personNameSql(QStringLiteral("p"), QStringLiteral("x"));
    Criteria c;
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("p.id"));
    const bool byPerson = d.lateralJoins() || OpenDebts::shapeFor(d) == SettledShape::PerDebt;
    if (byPerson) {
        // One person's rows, its debts and its settlement lines each read once through the
        // person indexes, with a mark no code is bound where the person's code goes.
        const QString mark = QStringLiteral(
            "\x1f"
            "card person");
        const CardRows rows = personCardRows(d, side, from, to, mark);
        QVector<int> personAt;
        for (int i = 0; i < rows.values.size(); ++i)
            if (rows.values[i].typeId() == QMetaType::QString && rows.values[i].toString() == mark) personAt << i;
        if (d.lateralJoins()) {
            // The persons in code order, each with its rows read by a lateral join on its code:
            // the rows are sorted within each person only, so a page waits on its persons alone.
            QVariantList values;
            const QString personRows = placeholdersAsColumn(
                rows.with + QStringLiteral(" SELECT m.* FROM (") + rows.rows + QStringLiteral(") m"), rows.values,
                personAt, QStringLiteral("p.id"), values);
            const QString select = QStringLiteral(
                                       "SELECT p.id AS personid, %1 AS personname, %4"
                                       " FROM %2 p LEFT OUTER JOIN tb_sys_prefix x ON x.prefixid = p.prefixid"
                                       " LEFT OUTER JOIN LATERAL (%3) m ON TRUE")
                                       .arg(personName, personTable(side), personRows, cardColumns());
            ReportQuery q = buildQuery(select, c, QStringLiteral("ORDER BY p.id, ") + kCardOrder);
            q.values = values + q.values;
            return q;
        }
        const QString sql =
            QStringLiteral("%1 SELECT %2 FROM (%3) m ORDER BY %4").arg(rows.with, cardColumns(), rows.rows, kCardOrder);
        ReportQuery q = buildQuery(QStringLiteral("SELECT p.id AS personid, %1 AS personname FROM %2 p"
                                                  " LEFT OUTER JOIN tb_sys_prefix x ON x.prefixid = p.prefixid")
                                       .arg(personName, personTable(side)),
                                   c, QStringLiteral("ORDER BY p.id"));
        q.merge = [sql, values = rows.values, personAt] {
            return std::make_unique<CardPersonMerge>(sql, values, personAt);
        };
        return q;
    }
    const CardRows rows = cardRows(d, side, from, to, persons.from, persons.to, OpenDebts::shapeFor(d));
    const QString select = QStringLiteral(
                               "%4 SELECT p.id AS personid, %1 AS personname, %5"
                               " FROM %2 p LEFT OUTER JOIN tb_sys_prefix x ON x.prefixid = p.prefixid"
                               " LEFT OUTER JOIN (%3) m ON m.personid = p.id")
                               .arg(personName, personTable(side), rows.rows, rows.with, cardColumns());
    ReportQuery q = buildQuery(select, c, QStringLiteral("ORDER BY p.id, ") + kCardOrder);
    q.values = rows.values + q.values;
    return q;
}

ReportQuery CardDialog::query(const ReportParams& p) const { return cardQuery(gobjConnection().dialect(), m_side, p); }

std::unique_ptr<Report> CardDialog::makeReport(const ReportParams& p) const {
    return makeDebtCard(m_side, p.option(QStringLiteral("ChkDetailPayment")).toBool(), p);
}

}  // namespace reports
