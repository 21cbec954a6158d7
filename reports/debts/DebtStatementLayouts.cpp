/*
 * Builds the printed customer and supplier debt statements: balances, ageing, status and opening
 * balances. The factories at the end create a report object, whose constructor lays out the bands
 * on top of ListingFrame and whose formatSection then works as the bands are printed. There it
 * derives amounts the query does not deliver, drops persons with nothing to show and adds up the
 * totals for the footers. Because totals grow while formatting, they are right only if a band is
 * formatted once per row, in print order. Items are tied to values by name, so a name used in a
 * constructor and in formatSection must change in both.
 */
#include "reports/debts/DebtStatementLayouts.h"

#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "opendebts/OpenDebts.h"
#include "reportengine/ReportData.h"
#include "reportengine/ReportFormat.h"
#include "reports/debts/DebtAgeing.h"
#include "reports/debts/DebtFrame.h"
#include "reports/debts/DebtStatementLayouts.h"
#include "reports/debts/DebtStatements.h"
#include "schema/SchemaRegistry.h"
#include "widgets/DateBox.h"

#include <QCheckBox>

#include <array>
#include <stdexcept>

using namespace rpt;

namespace reports {

namespace {

using namespace debtframe;

// ---- balances ---------------------------------------------------------------------------------

// The range caption of the balances: the as-at date, then the person codes.
QString balanceRange(Side side, const ReportParams& p) {
    const cKeelwork& k = gobjKeelwork();
    const RangeValue persons = p.range(QStringLiteral("txtPersonid"));
    QString s = k.ShowfindAtDate(u8(" ณ วันที่"), p.range(QStringLiteral("txtDate")).from, QString());
    // The text so far goes in as the last argument and the result replaces s, so the order of the
    // calls is the order of the criteria in the caption.
    s = k.ShowfindText(codeCaption(side), persons.from, persons.to, s);
    return QStringLiteral("จาก ") + s;
}

// One line per person: set up, increases, decreases, settled and the balance; a person
// without movement is left out, one with a zero balance unless chkShowAll is ticked.
class BalanceSummaryReport : public ListingFrame {
public:
    // title() is static because the base class is initialised with it before the members of this
    // class exist. The side picks the report name, the margins and the captions; the columns and
    // their data fields are the same for both sides.
    BalanceSummaryReport(Side side, const ReportParams& p)
        : ListingFrame(side == Side::Sales ? QStringLiteral("Dsr_Ar_SummaryAr") : QStringLiteral("Dsr_Ap_SummaryAp"),
                       title(side), QLatin1String(words(side).margin), p),
          m_side(side),
          m_showAll(p.option(QStringLiteral("chkShowAll")).toBool()) {
        layout.title = title(side);
        Section& ph = layout.pageHeader;
        // Matched to the columns by position: an entry here supplies a caption that depends on the
        // side, and a blank one leaves the caption written in col(). A column inserted below needs
        // an entry at the same place.
        const QStringList heads{codeCaption(side), nameCaption(side), {}, {}, {}, u8(words(side).settled), {}};
        // The widths add up to 10935 (1200 + 3135 + 5 x 1320), the same sum as in the other
        // layouts here except the ageing, so widening one column means narrowing another. The last
        // column has no data field, as the balance is worked out in formatSection.
        placeColumns(ph, m_headingTop, layout.detail, kLeft,
                     {col("Text5", "", "txtPersonid", "personid", 1200, false),
                      col("Label17", "", "txtPersonName", "personname", 3135, false),
                      col("Label11", "ยอดตั้งหนี้", "txtAmount", "sum_createap", 1320, true),
                      col("Label22", "เพิ่มหนี้", "txtInc", "sum_inc", 1320, true),
                      col("Label14", "ลดหนี้", "txtDiscount", "sum_dec", 1320, true),
                      col("Label18", "", "txtPayment", "sum_payment", 1320, true),
                      col("Label20", "ยอดคงเหลือ", "txtNetAmount", "", 1320, true)},
                     heads);
        setReportFooter(QStringLiteral("txtCount_Grand"), u8("รวม") + personWord(side), u8("ราย"));
        reportFooterAtLeft(layout.reportFooter);
        Section& rf = layout.reportFooter;
        // Each pair is "detail item:total item". The detail columns must be placed before this
        // loop, because find() looks the first name up among them and its result is dereferenced
        // without a check.
        for (const char* pair : {"txtAmount:txtGrandAmount", "txtInc:txtGrandInc", "txtDiscount:txtGrandDiscount",
                                 "txtPayment:txtGrandPayment", "txtNetAmount:txtGrandNetAmount"}) {
            const QStringList names = QString::fromLatin1(pair).split(QLatin1Char(':'));
            total(rf, names[1], *layout.detail.find(names[0]));
        }
    }

protected:
    QString rangeLine() const override { return balanceRange(m_side, m_params); }
    // Rows are counted in m_count instead, after the test that may drop a person, so that the
    // printed count covers only the persons printed.
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::Detail && s.hasRow()) {
            const DecimalSum c = amountOf(s.value(QStringLiteral("sum_createap")));
            const DecimalSum i = amountOf(s.value(QStringLiteral("sum_inc")));
            const DecimalSum d = amountOf(s.value(QStringLiteral("sum_dec")));
            const DecimalSum pay = amountOf(s.value(QStringLiteral("sum_payment")));
            // Decreases are added, not subtracted, because they arrive with a minus sign: set up
            // 1000, increases 100, decreases -50 and settled 300 leave 1000 + 100 - 50 - 300 =
            // 750.
            const DecimalSum balance = c + i + d - pay;
            // Two different cases. A person with four zero figures is dropped even when chkShowAll
            // is ticked; one with 500 set up and 500 settled has movement but a zero balance, and
            // is dropped only when it is not ticked.
            if ((c.isZero() && i.isZero() && d.isZero() && pay.isZero()) || (!m_showAll && balance.isZero())) {
                s.cancel();
                return;
            }
            const DecimalSum row[] = {c, i, d, pay, balance};
            // Reached only by printed persons, so the grand totals agree with the lines above
            // them. Leaving out a person with 500 set up and 500 settled lowers both of those
            // totals by 500 but not the balance total.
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
            // With no person printed the totals are hidden and left unset, while the count still
            // prints as 0.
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
    // Set up, increases, decreases, settled, balance: the order of row and of the footer names in
    // formatSection, which share the index.
    std::array<DecimalSum, 5> m_totals{};
};

// Every debt of each person as at the date, with its amount, what was settled on it and
// what remains; the person's sums and count, the grand totals and the person count.
class BalanceItemisedReport : public ListingFrame {
public:
    // The headings take two lines: the person's code and name above, the debt columns below. The
    // person is printed once in the group header, the debts in the detail band, and the sums in
    // the group and report footers.
    BalanceItemisedReport(Side side, const ReportParams& p)
        : ListingFrame(side == Side::Sales ? QStringLiteral("Dsr_Ar_Remain") : QStringLiteral("Dsr_Ap_Remain"),
                       title(side), QLatin1String(words(side).margin), p),
          m_side(side) {
        layout.title = title(side);
        Section& ph = layout.pageHeader;
        ph.label(QStringLiteral("lblPersonid"), {kLeft, m_headingTop, 1500, 300}, codeCaption(side)).bold();
        ph.label(QStringLiteral("lblPersonname"), {1600, m_headingTop, 4000, 300}, nameCaption(side)).bold();
        // The group breaks when personid changes, so the rows must come sorted by person. A person
        // whose debts were not adjacent would get two headers and two sets of sums, and be counted
        // twice.
        Group& g =
            addCountedGroup(QStringLiteral("personid"), QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter4"));
        g.header.height = kRow;
        g.header.field(QStringLiteral("txtPersonID"), {kLeft, 15, 1500, kRow - 30}, QStringLiteral("personid")).bold();
        g.header.field(QStringLiteral("txtpersonname"), {1600, 15, 6000, kRow - 30}, QStringLiteral("personname"))
            .bold();
        // The column headings start 316 below the person headings, which are 300 high, so the two
        // lines do not overlap.
        const double top = m_headingTop + 316;
        const QStringList heads{{}, {}, {}, {}, {}, {}, u8(words(side).settledBy), {}};
        placeColumns(ph, top, layout.detail, kLeft,
                     {col("lbldocdate", "วันที่เอกสาร", "txtdocdate", "", 1100, false),
                      col("lblDocno", "เลขที่เอกสาร", "txtDocno", "docno", 1300, false),
                      col("lblTaxno", "เลขที่ใบกำกับ", "txtTaxno", "taxno", 1300, false),
                      col("lblCredit", "เครดิต", "txtCredit", "creditterm", 700, false),
                      col("lblDuedate", "ครบกำหนด", "txtDuedate", "", 1100, false),
                      col("lblamount", "ยอดตามบิล", "txtamount", "amount", 1800, true),
                      col("lblpayment", "", "txtpayment", "payment", 1800, true),
                      col("lblRemain", "ยอดคงค้าง", "txtRemain", "", 1835, true)},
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
                // Persons are counted by their headers; the row test keeps a header without data
                // from counting as a person.
                if (s.hasRow()) ++m_persons;
                // Must happen before the person's first debt is formatted, or the sums of the
                // previous person would run on into this one.
                m_sums = {};
                break;
            case SectionKind::Detail: {
                if (!s.hasRow()) break;
                const DecimalSum amount = amountOf(s.value(QStringLiteral("amount")));
                const DecimalSum payment = amountOf(s.value(QStringLiteral("payment")));
                // What remains is not a field of the query but is derived here: a debt of 1000
                // with 400 settled gives the row 1000, 400, 600.
                const DecimalSum row[] = {amount, payment, amount - payment};
                for (int k = 0; k < 3; ++k) m_sums[k] += row[k];
                // The two date columns and the remaining amount have no data field in the
                // constructor, so they stay empty unless they are filled here.
                s.setText(QStringLiteral("txtdocdate"), dateText(s.value(QStringLiteral("docdate"))));
                s.setText(QStringLiteral("txtDuedate"), dateText(s.value(QStringLiteral("duedate"))));
                // A credit term of 0 is hidden instead of printed as a number.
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
                    // The grand totals are fed from the person sums and not from the rows, so a
                    // debt reaches them only once its group footer has been formatted.
                    m_grand[k] += m_sums[k];
                }
                break;
            }
            case SectionKind::ReportFooter: {
                s.setValue(QStringLiteral("txtCount_Grand"), m_persons);
                const char* names[] = {"txtGrandAmount", "txtGrandPayment", "txtGrandRemain"};
                // Set even when no person was counted; the summary variant hides its totals in
                // that case.
                for (int k = 0; k < 3; ++k) s.setValue(QLatin1String(names[k]), QVariant::fromValue(m_grand[k]));
                break;
            }
            default:
                break;
        }
    }

private:
    // arg() replaces both occurrences of %1, so the person word appears in the title and again in
    // the sort note from a single argument.
    static QString title(Side side) { return u8("รายงาน สรุปยอด%1 (เรียงตามรหัส%1)").arg(personWord(side)); }
    Side m_side;
    qint64 m_persons = 0;
    // Amount, settled and remaining of the current person, in the order of row in formatSection;
    // m_grand uses the same order.
    std::array<DecimalSum, 3> m_sums{};
    std::array<DecimalSum, 3> m_grand{};
};

// ---- ageing -----------------------------------------------------------------------------------

AgeLimits limitsOf(const ReportParams& p) {
    // Starts from the limits AgeLimits gives itself, so an INTERVAL option that was not passed
    // keeps its default.
    AgeLimits l;
    for (int k = 0; k < 4; ++k) {
        const QVariant v = p.option(QStringLiteral("INTERVAL%1").arg(k + 1));
        // The options are numbered from 1 and the array from 0, so INTERVAL1 lands in upper[0]. A
        // value that is present but cannot be read as a number becomes 0, as toLongLong gives it,
        // and replaces the default.
        if (v.isValid()) l.upper[k] = v.toLongLong();
    }
    return l;
}

// The three name lists and AgeRow share one index: 0 is the balance, 1 what is not yet due, 2 to 6
// the five overdue intervals. A column added or moved in one of them has to be added or moved in
// all.
const char* const kAgeItems[] = {"txtAmount",     "txtNow",        "txtInterval_1", "txtInterval_2",
                                 "txtInterval_3", "txtInterval_4", "txtInterval_5"};
const char* const kSumItems[] = {"txtSumAmount",     "txtSumNow",        "txtSumInterval_1", "txtSumInterval_2",
                                 "txtSumInterval_3", "txtSumInterval_4", "txtSumInterval_5"};
const char* const kGrandItems[] = {"txtGrandAmount",     "txtGrandNow",        "txtGrandInterval_1",
                                   "txtGrandInterval_2", "txtGrandInterval_3", "txtGrandInterval_4",
                                   "txtGrandInterval_5"};
using AgeRow = std::array<DecimalSum, 7>;  // balance, not due, intervals 1 to 5

// The ageing by debt (one line each, the person's sums under them) or per person (one line
// each, the debt lines summed); a person is left out of the summary only when every
// column is 0.
class AgeingReport : public ListingFrame {
public:
    // Both variants group by person and use the same item names for the seven amounts, but in
    // different bands: the detail band with debts listed, the group footer in the summary. This
    // lets one formatSection and one footer set-up serve both.
    AgeingReport(Side side, bool summary, const ReportParams& p)
        : ListingFrame(name(side, summary), title(side, summary), QLatin1String(words(side).margin), p),
          m_summary(summary),
          m_limits(limitsOf(p)),
          m_asAt(gobjKeelwork().Str2Date(p.range(QStringLiteral("txtAtDate")).from)) {
        layout.title = title(side, summary);
        Section& ph = layout.pageHeader;
        // Seven amount columns do not fit the usual width, so this report works with kWide where
        // the others use kWidth. What the frame has already drawn is stretched to match at the end
        // of the constructor.
        widenHeader(ph);
        Group& g =
            addCountedGroup(QStringLiteral("personid"), QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"));
        const double top = m_headingTop + 316;
        QStringList heads;
        if (summary) {
            // The person line is the group's footer; its debts are summed, not shown.
            g.header.visible = false;
            // Hidden, but not idle: the summary still needs formatSection to be called for the
            // header and the detail, since the sums are reset and the person noted in the one and
            // the debts added in the other.
            layout.detail.visible = false;
            // Whatever addCountedGroup put into the footer goes first, so that the band holds just
            // the person line. Clearing after placeColumns would remove the columns themselves.
            g.footer.items.clear();
            g.footer.height = kRow;
            heads = QStringList{codeCaption(side), nameCaption(side), {}, {}};
            // The interval captions are made from the limits in use, so the headings follow the
            // INTERVAL options.
            for (int k = 1; k <= 5; ++k) heads << m_limits.caption(k);
            placeColumns(
                ph, top, g.footer, kLeft,
                {col("Label4", "", "txtPersonID", "", 1400, false), col("Text5", "", "txtPersonName", "", 4400, false),
                 col("Label18", "ยอดคงเหลือ", "txtAmount", "", 1400, true),
                 col("Label20", "ไม่ครบกำหนด", "txtNow", "", 1400, true),
                 col("lblInterval1", "", "txtInterval_1", "", 1400, true),
                 col("lblInterval2", "", "txtInterval_2", "", 1400, true),
                 col("lblInterval3", "", "txtInterval_3", "", 1400, true),
                 col("lblInterval4", "", "txtInterval_4", "", 1400, true),
                 col("lblInterval5", "", "txtInterval_5", "", 1400, true)},
                heads);
        } else {
            ph.label(QStringLiteral("Label4"), {kLeft, m_headingTop, 1500, 300}, codeCaption(side)).bold();
            ph.label(QStringLiteral("Text5"), {1600, m_headingTop, 4000, 300}, nameCaption(side)).bold();
            g.header.height = kRow;
            g.header.field(QStringLiteral("txtPersonID"), {kLeft, 15, 1500, kRow - 30}, QStringLiteral("personid"))
                .bold();
            g.header.field(QStringLiteral("txtPersonName"), {1600, 15, 6000, kRow - 30}, QStringLiteral("personname"))
                .bold();
            // Seven blanks stand for the columns with captions of their own, so that the interval
            // captions fall on the eighth to twelfth columns. Another column before the intervals
            // needs another blank.
            heads = QStringList{{}, {}, {}, {}, {}, {}, {}};
            for (int k = 1; k <= 5; ++k) heads << m_limits.caption(k);
            placeColumns(ph, top, layout.detail, kLeft,
                         {col("Label12", "วันที่เอกสาร", "txtDocDate", "", 1000, false),
                          col("Label9", "เลขที่เอกสาร", "txtDocNo", "docno", 1300, false),
                          col("Label22", "เลขที่ใบกำกับ", "txtTaxno", "taxno", 1300, false),
                          col("Label28", "ชนิดเอกสาร", "txtdoctype", "doctype", 1000, false),
                          col("Label17", "วันครบกำหนด", "txtDueDate", "", 1000, false),
                          col("Label18", "ยอดคงเหลือ", "txtAmount", "", 1400, true),
                          col("Label20", "ไม่ครบกำหนด", "txtNow", "", 1400, true),
                          col("lblInterval1", "", "txtInterval_1", "", 1400, true),
                          col("lblInterval2", "", "txtInterval_2", "", 1400, true),
                          col("lblInterval3", "", "txtInterval_3", "", 1400, true),
                          col("lblInterval4", "", "txtInterval_4", "", 1400, true),
                          col("lblInterval5", "", "txtInterval_5", "", 1400, true)},
                         heads);
            countAtLeft(g.footer, 1000);
            for (int k = 0; k < 7; ++k)
                total(g.footer, QLatin1String(kSumItems[k]), *layout.detail.find(QLatin1String(kAgeItems[k])));
        }
        // Over the overdue columns.
        const Item* first = ph.find(QStringLiteral("lblInterval1"));
        // The heading spans from the left edge of the first interval to the right edge of the
        // last. It is measured, not fixed, because the columns before the intervals add up to 8400
        // with debts listed and to 8600 in the summary. Both branches must keep these two label
        // names.
        const Item* last = ph.find(QStringLiteral("lblInterval5"));
        ph.label(QStringLiteral("Label27"),
                 {first->rect.left(), m_headingTop, last->rect.right() - first->rect.left(), 300},
                 u8("ช่วงอายุหนี้เกินกำหนด"))
            .bold()
            .center();
        closeHeadings(ph, top + 330, kWide);
        setReportFooter(QStringLiteral("txtSumRec"));
        reportFooterAtLeft(layout.reportFooter);
        // The band that carries the amount columns in this variant; the grand totals take their
        // columns from it. The summary has no such items in its detail band, so find() there would
        // give nothing to dereference.
        const Section& band = summary ? g.footer : layout.detail;
        for (int k = 0; k < 7; ++k)
            total(layout.reportFooter, QLatin1String(kGrandItems[k]), *band.find(QLatin1String(kAgeItems[k])));
        // Items that are neither fields nor labels, such as rules, were made by the frame for its
        // usual width; they are stretched here, and the lines of the group footer below, to reach
        // across the wide page. Fields and labels keep their column widths.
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
    // Debts are counted only where they are printed; the summary counts persons alone, in
    // m_persons.
    bool countsRow(const SectionRun& s) const override { return !m_summary && s.hasRow(); }
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::GroupHeader:
                m_sums = {};
                // Kept for the summary, whose person line is the group footer: its code and name
                // items have no data field and are filled from these copies. With debts listed the
                // header prints the fields itself.
                m_person = s.text(QStringLiteral("personid"));
                m_personName = s.text(QStringLiteral("personname"));
                break;
            case SectionKind::Detail: {
                if (!s.hasRow()) break;
                AgeRow row{};
                // The balance of the debt is its amount less what was settled: 1000 with 300
                // settled is aged as 700, not as 1000.
                row[0] = amountOf(s.value(QStringLiteral("amount"))) - amountOf(s.value(QStringLiteral("settled")));
                // The age runs from the due date and not from the document date. A row without a
                // due date passes an invalid QDate.
                const AgeColumn c = ageColumn(s.value(QStringLiteral("due_date")).toDate(), m_asAt, m_limits);
                // The balance goes into one column besides the first: column value 0 lands in
                // txtNow, 1 in txtInterval_1. A debt of 700 in the first interval gives row[0] =
                // 700, row[2] = 700 and zeros elsewhere. With None it counts in the balance only,
                // so the ageing columns may add up to less than the balance.
                if (c != AgeColumn::None) row[1 + int(c)] = row[0];
                for (int k = 0; k < 7; ++k) m_sums[k] += row[k];
                // The summary stops after adding, as its detail band has no columns to fill.
                if (m_summary) break;
                for (int k = 0; k < 7; ++k) putMoney(s, QLatin1String(kAgeItems[k]), row[k], true);
                s.setText(QStringLiteral("txtDocDate"), dateText(s.value(QStringLiteral("docdate"))));
                s.setText(QStringLiteral("txtDueDate"), dateText(s.value(QStringLiteral("due_date"))));
                break;
            }
            case SectionKind::GroupFooter: {
                // All seven sums are tested, not just the balance: a person with 100 in one
                // interval and -100 in another has a zero balance but still something to show, and
                // stays in the summary.
                const bool empty =
                    std::all_of(m_sums.begin(), m_sums.end(), [](const DecimalSum& d) { return d.isZero(); });
                if (m_summary && empty) {
                    s.cancel();
                    break;
                }
                // After the cancel, so the count matches the printed lines. With debts listed no
                // person is cancelled, and one whose sums are all zero is counted too.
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
                    // As with the balances, an empty report shows the count but no totals.
                    if (m_persons > 0) s.setValue(QLatin1String(kGrandItems[k]), QVariant::fromValue(m_grand[k]));
                    s.setVisible(QLatin1String(kGrandItems[k]), m_persons > 0);
                }
                break;
            default:
                break;
        }
    }

private:
    // This and title() are static because the base class initialiser calls them, before m_summary
    // is set.
    static QString name(Side side, bool summary) {
        return (side == Side::Sales ? QStringLiteral("Dsr_Ar_AnalysisAge") : QStringLiteral("Dsr_Ap_AnalysisAge")) +
               (summary ? QStringLiteral("_Summary") : QString());
    }
    static QString title(Side side, bool summary) {
        return u8("รายงาน วิเคราะห์อายุ%1 (%2)").arg(personWord(side), summary ? u8("สรุป") : u8("แจกแจง"));
    }
    bool m_summary;
    AgeLimits m_limits;
    // The date the ages are reckoned at, taken from the start of the txtAtDate range; rangeLine
    // prints the same value.
    QDate m_asAt;
    QString m_person, m_personName;
    qint64 m_persons = 0;
    // Running sums of the current person, reset in the group header and added to m_grand in the
    // group footer.
    AgeRow m_sums{};
    AgeRow m_grand{};
};

// ---- status ------------------------------------------------------------------------------------

// One line per person: brought forward, sales (purchases), increases, decreases, settled
// and carried forward; a person without figures is left out, one carrying 0 forward
// unless chkShowAll is ticked.
class StatusReport : public ListingFrame {
public:
    // The heading of the fourth column names sales or purchases by side, and its amount has no
    // data field: it is worked out in formatSection, as is the balance carried forward.
    StatusReport(Side side, const ReportParams& p)
        : ListingFrame(side == Side::Sales ? QStringLiteral("Dsr_Ar_StatusAr") : QStringLiteral("Dsr_Ap_StatusAp"),
                       title(side), QLatin1String(words(side).margin), p),
          m_side(side),
          m_showAll(p.option(QStringLiteral("chkShowAll")).toBool()) {
        layout.title = title(side);
        const QStringList heads{
            codeCaption(side),      nameCaption(side), {}, side == Side::Sales ? u8("ยอดขาย") : u8("ยอดซื้อ"), {}, {},
            u8(words(side).settled)};
        placeColumns(
            layout.pageHeader, m_headingTop, layout.detail, kLeft,
            {col("Text5", "", "txtPersonid", "personid", 1000, false),
             col("Label17", "", "txtPersonName", "personname", 2315, false),
             col("Label21", "ยอดยกมา", "txtBfterm", "sum_bf", 1270, true),
             col("Label11", "", "txtAmount", "", 1270, true), col("Label22", "เพิ่มหนี้", "txtInc", "sum_inc", 1270, true),
             col("Label14", "ลดหนี้", "txtDiscount", "sum_dec", 1270, true),
             col("Label18", "", "txtPayment", "sum_payment", 1270, true),
             col("Label20", "ยอดยกไป", "txtNetAmount", "", 1270, true)},
            heads);
        setReportFooter(QStringLiteral("txtCount_Grand"));
        reportFooterAtLeft(layout.reportFooter);
        // The loop must come before the format change that follows, which looks up two of the
        // totals created here by name.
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
            const DecimalSum bf = amountOf(s.value(QStringLiteral("sum_bf")));
            const DecimalSum created = amountOf(s.value(createdColumn()));
            const DecimalSum inc = amountOf(s.value(QStringLiteral("sum_inc")));
            const DecimalSum decr = amountOf(s.value(QStringLiteral("sum_dec")));
            const DecimalSum pay = amountOf(s.value(QStringLiteral("sum_payment")));
            // The created column holds the signed increases and decreases too.
            const DecimalSum sales = created - inc - decr;
            // Decreases are negative here too. With 200 brought forward, a created column of 1050,
            // increases 100, decreases -50 and settled 300, sales are 1050 - 100 + 50 = 1000 and
            // the balance is 200 + 1000 + 100 - 50 - 300 = 950. Adding created instead of sales
            // would count the increases and decreases twice.
            const DecimalSum net = bf + sales + inc + decr - pay;
            const std::array<DecimalSum, 6> row{bf, sales, inc, decr, pay, net};
            // The last element, the balance carried forward, is left out of the test because it
            // follows from the other five. A person with 500 brought forward and 500 settled is
            // therefore not empty, only carrying 0, and chkShowAll decides.
            const bool none = std::all_of(row.begin(), row.end() - 1, [](const DecimalSum& d) { return d.isZero(); });
            if (none || (!m_showAll && net.isZero())) {
                s.cancel();
                return;
            }
            for (int k = 0; k < 6; ++k) {
                // Added only after the test above, so persons left out do not enter the totals of
                // sales, settlements or the rest.
                m_totals[k] += row[k];
                putMoney(s, QLatin1String(kItems[k]), row[k], k < 5);
            }
            ++m_count;
        }
        if (s.kind() == SectionKind::ReportFooter) {
            s.setValue(QStringLiteral("txtCount_Grand"), m_count);
            // Totals are shown only if at least one person was printed; the count is set either
            // way.
            for (int k = 0; k < 6; ++k) {
                if (m_count > 0) s.setValue(QLatin1String(kGrand[k]), QVariant::fromValue(m_totals[k]));
                s.setVisible(QLatin1String(kGrand[k]), m_count > 0);
            }
        }
    }

private:
    // Both lists follow the order of row in formatSection; the constructor and the footer pair
    // them by index as well.
    static constexpr const char* kItems[] = {"txtBfterm",   "txtAmount",  "txtInc",
                                             "txtDiscount", "txtPayment", "txtNetAmount"};
    static constexpr const char* kGrand[] = {"txtGrandBfterm",   "txtGrandAmount",  "txtGrandInc",
                                             "txtGrandDiscount", "txtGrandPayment", "txtGrandNetAmount"};
    static QString title(Side side) { return u8("รายงาน สถานะ") + personWord(side); }
    // The field holding the debts set up is named differently in the rows of the two sides, so it
    // is chosen here and not bound in the layout.
    QString createdColumn() const {
        return m_side == Side::Sales ? QStringLiteral("sum_createar") : QStringLiteral("sum_createap");
    }
    Side m_side;
    bool m_showAll;
    qint64 m_count = 0;
    std::array<DecimalSum, 6> m_totals{};
};

// ---- opening balances --------------------------------------------------------------------------

// The opening balances, one line per document (a date printed once for a run of the same
// date, across pages too) or one per person; the count and the grand total.
class OpeningBalanceReport : public ListingFrame {
public:
    // The report footer is set up before the columns, but the total can be added only after them,
    // since it takes its place from the amount column of the variant. The variants name that
    // column and its total differently.
    OpeningBalanceReport(Side side, bool summary, const ReportParams& p)
        : ListingFrame(name(side, summary), title(side, summary), QLatin1String(words(side).margin), p),
          m_summary(summary) {
        layout.title = title(side, summary);
        setReportFooter(QStringLiteral("txtCount_Grand"));
        reportFooterAtLeft(layout.reportFooter);
        if (summary) {
            placeColumns(layout.pageHeader, m_headingTop, layout.detail, kLeft,
                         {col("Text5", "", "txtpersonid", "personid", 1800, false),
                          col("Label17", "", "txtPersonName", "personname", 6135, false),
                          col("Label20", "รวมทั้งสิ้น", "txtTotal", "total", 3000, true)},
                         {codeCaption(side), nameCaption(side)});
            // The receivable summary keeps its minus sign.
            const QString fmt = side == Side::Sales ? QStringLiteral("#,##0.00") : kSigned;
            layout.detail.find(QStringLiteral("txtTotal"))->format = fmt;
            // The total gets the same format as the column, so that a negative sum and a negative
            // line look alike.
            total(layout.reportFooter, QStringLiteral("txtGrandtotal"), *layout.detail.find(QStringLiteral("txtTotal")))
                .format = fmt;
        } else {
            placeColumns(layout.pageHeader, m_headingTop, layout.detail, kLeft,
                         {col("Text5", "วันที่เอกสาร", "txtDocdate", "", 1300, false),
                          col("Label11", "เลขที่เอกสาร", "txtDocNo", "docno", 1700, false),
                          col("Label17", "เลขที่ใบกำกับ", "txtBankID", "taxno", 1700, false),
                          col("Label21", "", "txtPersonName", "personname", 4035, false),
                          col("Label20", "รวมทั้งสิ้น", "txtNetAmount", "total", 2200, true)},
                         {{}, {}, {}, nameCaption(side)});
            total(layout.reportFooter, QStringLiteral("txtGrandNetAmount"),
                  *layout.detail.find(QStringLiteral("txtNetAmount")));
        }
    }

protected:
    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::Detail && s.hasRow()) {
            // Added for both variants, as no row is cancelled in this report.
            m_total += amountOf(s.value(QStringLiteral("total")));
            if (!m_summary) {
                const QString date = dateText(s.value(QStringLiteral("docdate")));
                // The date is compared with the row just before, not with all earlier ones: the
                // dates 1, 1, 2, 1 print as 1, blank, 2, 1. The rows must come in date order for a
                // date to appear once.
                s.setText(QStringLiteral("txtDocdate"), date == m_lastDate ? QString() : date);
                m_lastDate = date;
            }
        }
        if (s.kind() == SectionKind::ReportFooter) {
            // The name of the total depends on the variant, as in the constructor; with no rows it
            // stays hidden and unset.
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
    DecimalSum m_total;
    // The date text of the previous row, even if it was left blank on paper. It is not cleared at
    // a page break, so a run that continues on a new page starts there without its date.
    QString m_lastDate;
};

}  // namespace

// The report classes are local to this file, so callers know them only as Report and own what they
// get. A further variant needs its own way in through these functions.
std::unique_ptr<Report> makeDebtAgeing(Side side, bool summary, const ReportParams& p) {
    return std::make_unique<AgeingReport>(side, summary, p);
}
std::unique_ptr<Report> makeDebtStatus(Side side, const ReportParams& p) {
    return std::make_unique<StatusReport>(side, p);
}
// The itemised variant expects one row per debt, the summary one row per person with its sums, so
// the query must be chosen by the same flag.
std::unique_ptr<Report> makeDebtBalance(Side side, bool itemised, const ReportParams& p) {
    if (itemised) return std::make_unique<BalanceItemisedReport>(side, p);
    return std::make_unique<BalanceSummaryReport>(side, p);
}
std::unique_ptr<Report> makeDebtOpeningBalances(Side side, bool byDocument, const ReportParams& p) {
    return std::make_unique<OpeningBalanceReport>(side, byDocument, p);
}

}  // namespace reports
