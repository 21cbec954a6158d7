/*
 * Builds the printed ledger reports: trial balances, statements, general ledger, journals, charts,
 * patterns and tax registers. Each layout class places its page, group, detail and footer items in
 * its constructor, then works section by section during the run, where detail steps convert the
 * row's amounts, write the items and add to member totals that later footer steps print. Nearly
 * all of them share LedgerFrame for placing headings, text and money items; the tax register
 * stands on Report directly. Item names are the link between the two halves, so a name set in a
 * constructor has to match the one used while formatting. The classes are private to this unit and
 * are reached through the make functions at the end, and the ORDER BY texts there have to keep
 * step with the grouping of the journal listing.
 */
#include "reports/ledger/LedgerLayouts.h"

#include "core/Maincode.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "reportengine/PrintProfile.h"

using namespace rpt;

namespace reports {

namespace {

// The Thai captions are plain char literals holding UTF-8, so they go through fromUtf8 here;
// passing them through fromLatin1, as is done with the plain item names, would garble them.
QString t(const char* s) { return QString::fromUtf8(s); }

// The three formats differ in how a negative amount looks, set by the part after the semicolon.
// With -1234.5, kSigned gives (1,234.50) and kUnsigned gives 1,234.50 with no sign at all.
// kUnsigned is used where the column an amount stands in already tells its side.
const QString kMoney = QStringLiteral("#,##0.00");
const QString kSigned = QStringLiteral("#,##0.00;(#,##0.00)");
const QString kUnsigned = QStringLiteral("#,##0.00;#,##0.00");
constexpr double kLeft = ListingFrame::kLeft;
constexpr double kRow = ListingFrame::kRow;

Decimal amount(const SectionRun& s, const QString& column) { return decimalFromDb(s.value(column)); }

// A computed amount; a zero one blank when `blankZero`.
void put(SectionRun& s, const QString& item, const Decimal& v, bool blankZero = true) {
    // The value is stored even when the item is hidden, and the visibility is written on each call
    // in both directions. That second point matters because the same item serves row after row: a
    // 0 hides it, and the next row's 5 has to bring it back. With blankZero false the item is
    // shown whatever the amount.
    s.setValue(item, QVariant::fromValue(v));
    s.setVisible(item, !(blankZero && v.isZero()));
}

// A balance on its side: above 0 debit, otherwise the credit as a positive amount.
struct Sides {
    // A result of split has at most one member above zero, and neither is negative, so the two can
    // be added to separate debit and credit totals directly.
    Decimal dr, cr;
};
// For example 250 gives {250, 0}, -250 gives {0, 250}, and 0 takes the second branch and gives {0,
// 0}, which prints as two blanks where zeros are blanked.
Sides split(const Decimal& balance) {
    return balance > Decimal() ? Sides{balance, Decimal()} : Sides{Decimal(), balance.abs()};
}

// Frame pieces the ledger layouts place themselves.
class LedgerFrame : public ListingFrame {
public:
    // Takes the frame that ListingFrame has built and adapts it: the title item gets the name the
    // report uses for it, and the three pieces of the closing count line are set side by side. The
    // margins argument is a key, "GL" unless a layout passes another such as "SAL" or "SYS".
    LedgerFrame(const QString& name, const QString& title, const ReportParams& p, const QString& titleItem,
                const QString& margins = QStringLiteral("GL"))
        : ListingFrame(name, title, margins, p) {
        // Layouts that rewrite their title on the page header address it by titleItem, so this
        // rename has to match the name used there. Passing "Text12" leaves the item as it is.
        if (Item* it = layout.pageHeader.find(QStringLiteral("Text12"))) it->name = titleItem;
        setReportFooter(QStringLiteral("txtCount_Grand"));
        Section& rf = layout.reportFooter;
        // The finds below are dereferenced directly, so Text25, Text26 and txtCount_Grand have to
        // be in the footer by now; the last of them is the name handed to setReportFooter just
        // above. A change to the frame's footer names has to be carried through here.
        rf.find(QStringLiteral("Text25"))->rect = {35, 40, 1100, 330};
        rf.find(QStringLiteral("Text25"))->align = Align::Left;
        rf.find(QStringLiteral("txtCount_Grand"))->rect = {1157, 40, 650, 330};
        rf.find(QStringLiteral("Text26"))->rect = {1854, 40, 900, 330};
    }

protected:
    // The page header's column rows end at `bottom`: the second rule moves there.
    void headingRows(double bottom) {
        // Lines are told apart by position: one whose top lies beyond 1700 counts as the rule
        // under the headings and is moved, while a higher one stays. The header then ends 30 below
        // the rule. Heading rows at 1680 and 1980 are 300 high, so the second ends at 2280, and a
        // bottom of 2339 clears it and gives a height of 2369.
        Section& ph = layout.pageHeader;
        for (Item& it : ph.items)
            if (it.kind == ItemKind::Line && it.rect.top() > 1700) it.rect.moveTop(bottom);
        ph.height = bottom + 30;
    }
    // The item is returned so that a caller can finish it in the same statement, as the
    // twelve-month layout does with a smaller type size. Headings are bold, 300 high and
    // left-aligned unless told otherwise.
    Item& heading(const QString& name, double left, double top, double width, const QString& caption,
                  Align a = Align::Left) {
        Item& h = layout.pageHeader.label(name, {left, top, width, 300}, caption).bold();
        h.align = a;
        return h;
    }
    // Without a column name the item is bound to nothing and formatSection has to fill it. The
    // document dates are placed that way because they need formatting first, and so are the
    // indented account names of the chart.
    Item& text(Section& s, const QString& name, double left, double width, const QString& column = QString()) {
        return s.field(name, {left, 0, width, kRow - 30}, column);
    }
    // Money items are placed without a column on purpose: their amounts are computed or blanked
    // while formatting, so they are filled by name. An item added here without a matching put or
    // setValue would have no amount to print. The top offset serves footers that stack several
    // rows.
    Item& money(Section& s, const QString& name, double left, double width, const QString& format, double top = 0) {
        return s.field(name, {left, top, width, kRow - 30}).right().fmt(format);
    }
};

// ---- full trial balance ------------------------------------------------------------------

class TrialBalance : public LedgerFrame {
public:
    // One line per account with three pairs of columns: brought forward, movement of the period
    // and carried forward. The arrays of captions, column edges, item names and totals are all
    // walked by one index from 0 to 5, where an even index is a debit and an odd one a credit.
    // Reordering one array means reordering the others.
    explicit TrialBalance(const ReportParams& p)
        : LedgerFrame(QStringLiteral("Dsr_Gl_Trial"), t("รายงาน งบทดลอง"), p, QStringLiteral("txtHeadReport")) {
        heading(QStringLiteral("Label9"), 45, 1980, 930, t("รหัสผังบัญชี"));
        heading(QStringLiteral("Label17"), 990, 1980, 2940, t("ชื่อผังบัญชี"));
        heading(QStringLiteral("Label21"), 3945, 1680, 2338, t("<------------  ยอดยกมา  ------------>"), Align::Center);
        heading(QStringLiteral("Label22"), 6300, 1680, 2338, t("<---------  ยอดประจำงวด  --------->"), Align::Center);
        heading(QStringLiteral("Label23"), 8654, 1680, 2326, t("<------------  ยอดยกไป  ------------>"), Align::Center);
        const char* const caps[2] = {"เดบิต(Dr)", "เครดิต(Cr)"};
        // These names are listed in column order, left to right, which is not their numeric order.
        const char* const labels[6] = {"Label26", "Label27", "Label24", "Label25", "Label18", "Label20"};
        for (int i = 0; i < 6; ++i)
            heading(QString::fromLatin1(labels[i]), kColumns[i], 1980, 1155, t(caps[i % 2]), Align::Right);
        headingRows(2339);
        text(layout.detail, QStringLiteral("txtAccno"), 45, 930, QStringLiteral("accno"));
        text(layout.detail, QStringLiteral("txtAccname"), 990, 2940, QStringLiteral("accname"));
        for (int i = 0; i < 6; ++i) {
            money(layout.detail, QString::fromLatin1(kItems[i]), kColumns[i], 1155, kMoney);
            money(layout.reportFooter, QString::fromLatin1(kGrand[i]), kColumns[i], 1155, kMoney, 40).bold();
        }
        layout.reportFooter.height = 615;
        layout.reportFooter.line({kLeft, 410, kWidth, 0}, true);
    }

protected:
    // The row count is kept in m_rows by this class and written to txtCount_Grand in the report
    // footer, so the frame is told not to count.
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::ReportFooter) {
            // The totals are written only once a row has been seen, so a report without rows has a
            // count of 0 and no grand amounts. With rows, a total of zero is still printed, since
            // blankZero is false here.
            for (int i = 0; i < 6; ++i)
                if (m_any) put(s, QString::fromLatin1(kGrand[i]), m_sums[i], false);
            s.setValue(QStringLiteral("txtCount_Grand"), m_rows);
            return;
        }
        if (s.kind() != SectionKind::Detail) return;
        // Indexes 0, 1, 4 and 5 are the balance columns; the period columns 2 and 3 are left out.
        // This comes before the row check so that a detail section without a row gets zero
        // balances. When there is a row, the loop further down overwrites these values and blanks
        // the zeros.
        for (int i : {0, 1, 4, 5}) s.setValue(QString::fromLatin1(kItems[i]), QVariant::fromValue(Decimal()));
        if (!s.hasRow()) return;
        // The opening amounts are netted before anything else, so an account shows its balance on
        // one side. Stored amounts of 500 debit and 200 credit become 300 debit, and it is the 300
        // that goes into the line and the totals.
        const Sides bf = split(amount(s, QStringLiteral("amountbf_dr")) - amount(s, QStringLiteral("amountbf_cr")));
        const Decimal dr = amount(s, QStringLiteral("amountdr"));
        const Decimal cr = amount(s, QStringLiteral("amountcr"));
        // The closing balance is worked out from the netted opening plus the period and netted
        // again. With 300 debit brought forward, 100 debit and 450 credit in the period, it is 400
        // - 450 = -50, so the line reads 300, blank, 100, 450, blank, 50. The period's own two
        // amounts are not netted.
        const Sides cf = split(bf.dr + dr - (bf.cr + cr));
        const Decimal v[6] = {bf.dr, bf.cr, dr, cr, cf.dr, cf.cr};
        for (int i = 0; i < 6; ++i) {
            put(s, QString::fromLatin1(kItems[i]), v[i]);
            // The totals add the printed sides account by account. Two accounts closing at 50
            // debit and 50 credit therefore give 50 in both total columns and do not cancel out.
            m_sums[i] += v[i];
        }
        m_any = true;
        ++m_rows;
    }

private:
    // Left edges of the six columns, shared by the headings, the detail items and the grand totals
    // so that they line up. kItems and kGrand below follow the same order.
    static constexpr double kColumns[6] = {3945, 5114, 6319, 7476, 8655, 9825};
    static constexpr const char* kItems[6] = {"txtBF_Dr", "txtBF_Cr", "txtDr", "txtCr", "txtBl_Dr", "txtBl_Cr"};
    static constexpr const char* kGrand[6] = {"txtGrandBF_Dr", "txtGrandBF_Cr", "txtGrandDr",
                                              "txtGrandCr",    "txtGrandBl_Dr", "txtGrandBl_Cr"};
    Decimal m_sums[6];
    bool m_any = false;
    int m_rows = 0;
};

// ---- three-month trial balance --------------------------------------------------------------

class TrialThree : public LedgerFrame {
public:
    // One line per account with a single signed column each for the amount brought forward, the
    // three months and the closing balance. A credit balance is a negative number here and prints
    // in parentheses, so no split into sides is made.
    explicit TrialThree(const ReportParams& p)
        : LedgerFrame(QStringLiteral("Dsr_Gl_Trial_3"), t("รายงาน งบทดลอง 3 เดือน"), p,
                      QStringLiteral("txtHeadReport")) {
        heading(QStringLiteral("Label9"), 45, 1680, 1000, t("รหัสผังบัญชี"));
        heading(QStringLiteral("Label17"), 1050, 1680, 2900, t("ชื่อผังบัญชี"));
        const char* const heads[5] = {"Label27", "lblMonth1", "lblMonth2", "lblMonth3", "Label20"};
        const QString caps[5] = {t("ยอดยกมา"), QStringLiteral("MONTH1"), QStringLiteral("MONTH2"),
                                 QStringLiteral("MONTH3"), t("ยอดคงเหลือ")};
        for (int i = 0; i < 5; ++i) {
            // The columns start at 3960, 5364, 6768, 8172 and 9576. The step of 1404 against a
            // width of 1400 leaves a narrow gap, and the last column ends at 10976.
            const double x = 3960 + i * 1404;
            heading(QString::fromLatin1(heads[i]), x, 1680, 1400, caps[i], Align::Right);
            money(layout.detail, QString::fromLatin1(kItems[i]), x, 1400, kSigned);
            money(layout.reportFooter, QString::fromLatin1(kGrand[i]), x, 1400, kSigned, 40).bold();
        }
        text(layout.detail, QStringLiteral("txtAccno"), 45, 1000, QStringLiteral("accno"));
        text(layout.detail, QStringLiteral("txtAccname"), 1050, 2900, QStringLiteral("accname"));
    }

protected:
    QString rangeLine() const override {
        // The line names the account range alone. The last argument of ShowfindText is text to
        // build on, empty here; BalanceSplitLayout passes its date text in that place.
        const RangeValue acc = m_params.range(QStringLiteral("txtAccno"));
        return QStringLiteral("จาก ") + gobjKeelwork().ShowfindText(acc.caption, acc.from, acc.to, QString());
    }
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::PageHeader:
                for (int i = 1; i <= 3; ++i) {
                    // The option key and the label item share one name, so the same string reads
                    // the caption and addresses the item. Renaming the label would also change
                    // which option is looked up.
                    const QString name = QStringLiteral("lblMonth%1").arg(i);
                    s.setText(name, m_params.option(name).toString());
                }
                break;
            case SectionKind::Detail: {
                // Set before the row check so that the closing column holds a zero when the
                // section runs without a row.
                s.setValue(QStringLiteral("txtBalance"), QVariant::fromValue(Decimal()));
                if (!s.hasRow()) break;
                const Decimal v[4] = {amount(s, QStringLiteral("balancebf")), amount(s, QStringLiteral("month1")),
                                      amount(s, QStringLiteral("month2")), amount(s, QStringLiteral("month3"))};
                // The closing balance is the plain signed sum. For 1000, -200, 50 and 0 it is 850;
                // the third month stays blank because it is zero, while the balance is printed
                // even when it comes to 0.
                const Decimal closing = v[0] + v[1] + v[2] + v[3];
                for (int i = 0; i < 4; ++i) {
                    put(s, QString::fromLatin1(kItems[i]), v[i]);
                    m_sums[i] += v[i];
                }
                put(s, QStringLiteral("txtBalance"), closing, false);
                m_sums[4] += closing;
                m_any = true;
                ++m_rows;
                break;
            }
            case SectionKind::ReportFooter:
                for (int i = 0; i < 5; ++i)
                    if (m_any) put(s, QString::fromLatin1(kGrand[i]), m_sums[i], false);
                s.setValue(QStringLiteral("txtCount_Grand"), m_rows);
                break;
            default:
                break;
        }
    }

private:
    // The first four entries are filled in a loop from the row; the fifth serves the placement
    // loop, and formatSection addresses it by its literal name, which has to stay the same.
    static constexpr const char* kItems[5] = {"txtBF", "txtMonth1", "txtMonth2", "txtMonth3", "txtBalance"};
    static constexpr const char* kGrand[5] = {"txtGrandBF", "txtGrandMonth1", "txtGrandMonth2", "txtGrandMonth3",
                                              "txtGrandBalance"};
    Decimal m_sums[5];
    bool m_any = false;
    int m_rows = 0;
};

// ---- twelve-month trial balance ---------------------------------------------------------------

class TrialTwelve : public LedgerFrame {
public:
    // One line per account with twelve month columns and no opening or closing column. It is the
    // one layout here on LedgerFrame that widens the page, so the frame pieces have to be
    // stretched before its own items are added.
    explicit TrialTwelve(const ReportParams& p)
        : LedgerFrame(QStringLiteral("Dsr_Gl_Trial_12"), t("รายงาน งบทดลอง 12 เดือน"), p,
                      QStringLiteral("txtReportName"), QStringLiteral("SAL")) {
        // A4 landscape: the header block spans the wider page.
        constexpr double wide = 15600;
        layout.printWidth = wide;
        // Pieces as wide as the normal page are stretched to end at the new right edge, with a
        // tolerance of 1 on the width. Pieces in the right part are shifted by wide - kWidth -
        // kLeft, so one that ended at kLeft + kWidth ends at 15600. This has to run before the
        // month headings exist: from the seventh month on they start beyond 9000 (9321 for n = 7)
        // and would be shifted too.
        for (Section* sec : {&layout.pageHeader, &layout.reportFooter})
            for (Item& it : sec->items) {
                if (it.rect.width() >= kWidth - 1)
                    it.rect.setWidth(wide - kLeft);
                else if (it.rect.left() > 9000)
                    it.rect.moveLeft(it.rect.left() + wide - kWidth - kLeft);
            }
        if (Item* label = layout.pageHeader.find(QStringLiteral("Label19"))) label->name = QStringLiteral("Label20");
        heading(QStringLiteral("Text5"), 45, 1680, 900, t("รหัสผังบัญชี"));
        heading(QStringLiteral("Label21"), 945, 1680, 2100, t("ชื่อผังบัญชี"));
        text(layout.detail, QStringLiteral("txtAccno"), 45, 900, QStringLiteral("accno"));
        text(layout.detail, QStringLiteral("txtAccname"), 945, 2100, QStringLiteral("accname")).pt(10);
        for (int n = 1; n <= 12; ++n) {
            // The first column starts at 3045 and the twelfth at 3045 + 11 * 1046 = 14551, ending
            // at 15591, just inside the page width of 15600. A wider step would push December off
            // the page.
            const double x = 3045 + (n - 1) * 1046;
            heading(QStringLiteral("lblMonth%1").arg(n), x, 1680, 1040, QString(), Align::Right).pt(10);
            money(layout.detail, QStringLiteral("txtMonth%1").arg(n), x, 1040, kSigned).pt(10);
            money(layout.reportFooter, QStringLiteral("txtGrandMonth%1").arg(n), x, 1040, kSigned, 40).bold().pt(10);
        }
    }

protected:
    QString rangeLine() const override {
        const RangeValue acc = m_params.range(QStringLiteral("txtAccno"));
        return QStringLiteral("จาก ") + gobjKeelwork().ShowfindText(acc.caption, acc.from, acc.to, QString());
    }
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::PageHeader:
                // The title is rewritten on the page header because it carries the year chosen in
                // the options, which the fixed title given to the frame does not have.
                s.setText(QStringLiteral("txtReportName"),
                          t("รายงาน งบทดลอง 12 เดือน (ประจำปี ") +
                              m_params.option(QStringLiteral("cboYear.text")).toString() + QStringLiteral(")"));
                for (int n = 1; n <= 12; ++n) {
                    const QString name = QStringLiteral("lblMonth%1").arg(n);
                    s.setText(name, m_params.option(name).toString());
                }
                break;
            case SectionKind::Detail:
                if (!s.hasRow()) break;
                // The loop counts from 0 for the totals array, while columns and items are
                // numbered from 1: n = 0 reads period1, fills txtMonth1 and adds to m_sums[0].
                for (int n = 0; n < 12; ++n) {
                    const Decimal v = amount(s, QStringLiteral("period%1").arg(n + 1));
                    put(s, QStringLiteral("txtMonth%1").arg(n + 1), v);
                    m_sums[n] += v;
                }
                ++m_rows;
                break;
            case SectionKind::ReportFooter:
                // The totals are written without asking for rows, so an empty report prints twelve
                // zero totals next to a count of 0.
                for (int n = 0; n < 12; ++n) put(s, QStringLiteral("txtGrandMonth%1").arg(n + 1), m_sums[n], false);
                s.setValue(QStringLiteral("txtCount_Grand"), m_rows);
                break;
            default:
                break;
        }
    }

private:
    Decimal m_sums[12];
    int m_rows = 0;
};

// ---- the balance split: statements, worksheet, ledger summary ---------------------------------

class BalanceSplitLayout : public LedgerFrame {
public:
    // One class for four reports that turn an account's movement into a net debit or credit. The
    // worksheet has three pairs of columns and its own footer. The other three share a two-column
    // layout, in which the ledger summary closes with a single total row and the two statements
    // close with sum, difference and equal grand totals.
    BalanceSplitLayout(BalanceSplit kind, const ReportParams& p)
        : LedgerFrame(name(kind), title(kind), p, QStringLiteral("txtHeadReport")), m_kind(kind) {
        Section& rf = layout.reportFooter;
        // The difference and grand-total rows take the frame's closing rule's place.
        if (kind != BalanceSplit::LedgerSummary)
            rf.items.removeIf([](const Item& it) { return it.kind == ItemKind::DoubleLine; });
        // The worksheet places everything it needs in this branch and returns, so nothing after it
        // applies to that kind. Its six columns share kWorkColumns between headings, detail and
        // footer.
        if (kind == BalanceSplit::Worksheet) {
            heading(QStringLiteral("Label9"), 45, 1980, 930, t("รหัสผังบัญชี"));
            heading(QStringLiteral("Label17"), 990, 1980, 2940, t("ชื่อผังบัญชี"));
            heading(QStringLiteral("Label21"), 3945, 1680, 2338, t("<------------  งบทดลอง  ------------>"),
                    Align::Center);
            heading(QStringLiteral("Label22"), 6319, 1680, 2327, t("<---------  งบกำไรขาดทุน  --------->"),
                    Align::Center);
            heading(QStringLiteral("Label23"), 8655, 1680, 2325, t("<--------------  งบดุล  -------------->"),
                    Align::Center);
            const char* const labels[6] = {"Label26", "Label27", "Label24", "Label25", "Label18", "Label20"};
            for (int i = 0; i < 6; ++i) {
                heading(QString::fromLatin1(labels[i]), kWorkColumns[i], 1980, 1160,
                        t(i % 2 ? "เครดิต(Cr)" : "เดบิต(Dr)"), Align::Right);
                money(layout.detail, QString::fromLatin1(kWorkItems[i]), kWorkColumns[i], 1160, kSigned);
                money(rf, QString::fromLatin1(kWorkSums[i]), kWorkColumns[i], 1160, kMoney, 40).bold();
            }
            headingRows(2339);
            text(layout.detail, QStringLiteral("txtAccno"), 45, 930, QStringLiteral("accno"));
            text(layout.detail, QStringLiteral("txtAccname"), 990, 2940, QStringLiteral("accname"));
            rf.line({kLeft, 390, kWidth, 0});
            rf.label(QStringLiteral("Label28"), {3945, 437, 2338, 330}, t("กำไร(ขาดทุน) ขั้นต้น")).bold().right();
            // The difference and grand-total rows belong to the last two pairs only, hence the
            // offset of two: i = 0 stands in the column at 6319. The trial pair on the left has a
            // sum and nothing below it.
            for (int i = 0; i < 4; ++i) {
                const double x = kWorkColumns[i + 2];
                money(rf, QString::fromLatin1(kWorkDiff[i]), x, 1160, kUnsigned, 437).bold();
                money(rf, QString::fromLatin1(kWorkGrand[i]), x, 1160, kMoney, 810).bold();
            }
            rf.line({6319, 800, 4661, 0});
            rf.line({6319, 1157, 4661, 0}, true);
            rf.height = 1275;
            return;
        }
        // The summary uses slightly different column edges from the statements. The name column is
        // derived from them and stops 600 before the debit column: for a statement it runs from
        // 1200 over 7830 - 1200 - 600 = 6030.
        const bool summary = kind == BalanceSplit::LedgerSummary;
        const double nameLeft = summary ? 1305 : 1200;
        const double dr = summary ? 7755 : 7830;
        const double cr = summary ? 9405 : 9425;
        heading(QStringLiteral("Label9"), 45, 1680, nameLeft - 60, t("รหัสผังบัญชี"));
        heading(QStringLiteral("Label17"), nameLeft, 1680, dr - nameLeft - 600, t("ชื่อผังบัญชี"));
        heading(QStringLiteral("Label18"), dr, 1680, 1530, t("เดบิต(Dr)"), Align::Right);
        heading(QStringLiteral("Label20"), cr, 1680, 1530, t("เครดิต(Cr)"), Align::Right);
        text(layout.detail, QStringLiteral("txtAccno"), 45, nameLeft - 60, QStringLiteral("accno"));
        text(layout.detail, QStringLiteral("txtAccname"), nameLeft, dr - nameLeft - 600, QStringLiteral("accname"));
        money(layout.detail, QStringLiteral("txtDr"), dr, 1530, kMoney);
        money(layout.detail, QStringLiteral("txtCr"), cr, 1530, kMoney);
        // The summary needs one row of totals, and returning here leaves the frame's closing rule
        // and footer height as they are. That is why the rule was not removed for this kind at the
        // top of the constructor.
        if (summary) {
            money(rf, QStringLiteral("txtGrandDr"), dr, 1530, kMoney, 40).bold();
            money(rf, QStringLiteral("txtGrandCr"), cr, 1530, kMoney, 40).bold();
            return;
        }
        money(rf, QStringLiteral("txtSumDr"), dr, 1530, kMoney, 30).bold();
        money(rf, QStringLiteral("txtSumCr"), cr, 1530, kMoney, 30).bold();
        rf.line({kLeft, 390, kWidth, 0});
        rf.label(QStringLiteral("Label28"), {dr - 2400, 437, 2350, 330}, t("กำไร(ขาดทุน) ขั้นต้น")).bold().right();
        money(rf, QStringLiteral("txtDiffDr"), dr, 1530, kUnsigned, 437).bold();
        money(rf, QStringLiteral("txtDiffCr"), cr, 1530, kUnsigned, 437).bold();
        // The rule runs from the left edge of the debit column to the right edge of the credit
        // column: 9425 + 1530 - 7830 = 3125 wide.
        rf.line({dr, 780, cr + 1530 - dr, 0});
        money(rf, QStringLiteral("txtGrandDr"), dr, 1530, kMoney, 810).bold();
        money(rf, QStringLiteral("txtGrandCr"), cr, 1530, kMoney, 810).bold();
        rf.line({dr, 1155, cr + 1530 - dr, 0}, true);
        rf.height = 1275;
    }

protected:
    // Statements: the date range or the as-at date, then the accounts.
    QString rangeLine() const override {
        const cKeelwork& k = gobjKeelwork();
        QString text;
        // The ledger summary takes its as-at date from the start of the txtDate range. The other
        // kinds look at chkRangDate first and use either the whole txtDate range or the separate
        // txtAtDate. The chosen date text is then handed to ShowfindText so that the accounts
        // follow it.
        if (m_kind == BalanceSplit::LedgerSummary) {
            text = k.ShowfindAtDate(t("ณ วันที่"), m_params.range(QStringLiteral("txtDate")).from, QString());
        } else if (m_params.option(QStringLiteral("chkRangDate")).toBool()) {
            const RangeValue d = m_params.range(QStringLiteral("txtDate"));
            text = k.ShowfindDate(t("วันที่เอกสาร"), d.from, d.to, QString());
        } else {
            text = k.ShowfindAtDate(t("ณ วันที่"), m_params.range(QStringLiteral("txtAtDate")).from, QString());
        }
        const RangeValue acc = m_params.range(QStringLiteral("txtAccno"));
        return QStringLiteral("จาก ") + k.ShowfindText(t("รหัสผังบัญชี"), acc.from, acc.to, text);
    }
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::Detail) {
            // The footer step runs even when no row has come, so footer has to cope with m_rows
            // being 0; detail is entered only with a current row.
            if (s.hasRow()) detail(s);
        } else if (s.kind() == SectionKind::ReportFooter) {
            s.setValue(QStringLiteral("txtCount_Grand"), m_rows);
            footer(s);
        }
    }

private:
    // Static, as is title, because both are called for the base class arguments, before the
    // members of this object exist. The summary kind leaves the switch and takes the return at the
    // end, so every path has a value.
    static QString name(BalanceSplit k) {
        switch (k) {
            case BalanceSplit::BalanceSheet:
                return QStringLiteral("Dsr_Gl_Balance");
            case BalanceSplit::ProfitAndLoss:
                return QStringLiteral("Dsr_Gl_Profit_Lost");
            case BalanceSplit::Worksheet:
                return QStringLiteral("Dsr_Gl_WorkSheet");
            case BalanceSplit::LedgerSummary:
                break;
        }
        return QStringLiteral("Dsr_Gl_GeneralLedger_Summary");
    }
    static QString title(BalanceSplit k) {
        switch (k) {
            case BalanceSplit::BalanceSheet:
                return t("รายงาน งบแสดงฐานะทางการเงิน");
            case BalanceSplit::ProfitAndLoss:
                return t("รายงาน งบกำไรขาดทุน");
            case BalanceSplit::Worksheet:
                return t("รายงาน กระดาษทำการ");
            case BalanceSplit::LedgerSummary:
                break;
        }
        return t("รายงาน บัญชีแยกประเภท (สรุป)");
    }

    void detail(SectionRun& s) {
        // Movement is netted per account: 800 debit and 1,000 credit become 200 credit. The totals
        // gather these net sides, so they are sums of balances, not of turnover.
        const Sides b = split(amount(s, QStringLiteral("amountdr")) - amount(s, QStringLiteral("amountcr")));
        ++m_rows;
        if (m_kind != BalanceSplit::Worksheet) {
            put(s, QStringLiteral("txtDr"), b.dr);
            put(s, QStringLiteral("txtCr"), b.cr);
            m_sum[0] += b.dr;
            m_sum[1] += b.cr;
            return;
        }
        // The account type picks the second pair an amount is repeated in: 4 and 5 go to txtPl, 1
        // to 3 to txtBl. A type outside 1 to 5, including a null that reads as 0, shows in the
        // trial pair alone. An account of type 4 with 200 credit gives {0, 200, 0, 200, 0, 0}.
        const int type = s.value(QStringLiteral("typeid")).toInt();
        const bool sheet = type >= 1 && type <= 3;
        const bool profit = type == 4 || type == 5;
        const Decimal v[6] = {b.dr,
                              b.cr,
                              profit ? b.dr : Decimal(),
                              profit ? b.cr : Decimal(),
                              sheet ? b.dr : Decimal(),
                              sheet ? b.cr : Decimal()};
        for (int i = 0; i < 6; ++i) {
            put(s, QString::fromLatin1(kWorkItems[i]), v[i]);
            m_sum[i] += v[i];
        }
    }
    // Works only from m_sum and m_rows, so it has to come after the last detail row. The plain
    // sums need at least one row; the difference and the grand totals are written in any case, and
    // an empty statement therefore shows zero grand totals.
    void footer(SectionRun& s) {
        if (m_kind == BalanceSplit::LedgerSummary) {
            if (m_rows > 0) {
                put(s, QStringLiteral("txtGrandDr"), m_sum[0], false);
                put(s, QStringLiteral("txtGrandCr"), m_sum[1], false);
            }
            return;
        }
        if (m_kind != BalanceSplit::Worksheet) {
            if (m_rows > 0) {
                put(s, QStringLiteral("txtSumDr"), m_sum[0], false);
                put(s, QStringLiteral("txtSumCr"), m_sum[1], false);
            }
            // A zero difference prints 0.00 in the credit column.
            closePair(s, m_sum[0], m_sum[1], QStringLiteral("txtDiffDr"), QStringLiteral("txtDiffCr"),
                      QStringLiteral("txtGrandDr"), QStringLiteral("txtGrandCr"), false);
            return;
        }
        if (m_rows > 0)
            for (int i = 0; i < 6; ++i) put(s, QString::fromLatin1(kWorkSums[i]), m_sum[i], false);
        // Pair 0 reads m_sum[2] and m_sum[3], pair 1 reads m_sum[4] and m_sum[5], while the name
        // arrays start at the profit pair and use 0, 1 and 2, 3. Here a zero difference is left
        // blank, unlike on the statements.
        for (int pair = 0; pair < 2; ++pair)
            closePair(s, m_sum[2 + 2 * pair], m_sum[3 + 2 * pair], QString::fromLatin1(kWorkDiff[2 * pair]),
                      QString::fromLatin1(kWorkDiff[2 * pair + 1]), QString::fromLatin1(kWorkGrand[2 * pair]),
                      QString::fromLatin1(kWorkGrand[2 * pair + 1]), true);
    }
    // The difference on the side that balances the pair, and the two equal grand totals.
    static void closePair(SectionRun& s, const Decimal& dr, const Decimal& cr, const QString& diffDr,
                          const QString& diffCr, const QString& grandDr, const QString& grandCr, bool blankZero) {
        // With 700 debit and 1,000 credit the difference is -300: it goes to the debit column and
        // both grand totals become 1,000. With the sums the other way round, 300 goes to the
        // credit column and the totals are again 1,000 each. The smaller side is always the one
        // topped up.
        const Decimal diff = dr - cr;
        // Both items are hidden first because only one of them is written afterwards, and put then
        // makes that one visible if it is to show.
        s.setVisible(diffDr, false);
        s.setVisible(diffCr, false);
        if (diff.isNegative())
            put(s, diffDr, diff);
        else
            put(s, diffCr, diff, blankZero);
        put(s, grandDr, dr + (diff.isNegative() ? diff.abs() : Decimal()), false);
        put(s, grandCr, cr + (diff.isNegative() ? Decimal() : diff), false);
    }

    static constexpr double kWorkColumns[6] = {3945, 5114, 6319, 7476, 8655, 9825};
    static constexpr const char* kWorkItems[6] = {"txtTr_Dr", "txtTr_Cr", "txtPl_Dr",
                                                  "txtPl_Cr", "txtBl_Dr", "txtBl_Cr"};
    static constexpr const char* kWorkSums[6] = {"txtSumTr_Dr", "txtSumTr_Cr", "txtSumPl_Dr",
                                                 "txtSumPl_Cr", "txtSumBl_Dr", "txtSumBl_Cr"};
    // These two arrays have four entries, without the trial pair, so an index here is two less
    // than the matching index in kWorkItems and kWorkSums.
    static constexpr const char* kWorkDiff[4] = {"txtDiffPl_Dr", "txtDiffPl_Cr", "txtDiffBl_Dr", "txtDiffBl_Cr"};
    static constexpr const char* kWorkGrand[4] = {"txtGrandPl_Dr", "txtGrandPl_Cr", "txtGrandBl_Dr", "txtGrandBl_Cr"};
    BalanceSplit m_kind;
    Decimal m_sum[6];
    int m_rows = 0;
};

// ---- general ledger --------------------------------------------------------------------------

class GeneralLedger : public LedgerFrame {
public:
    // One group per account: the header shows the balance brought forward, each detail line a
    // posting with the running balance, and the footer the sums, the balance and the closing
    // totals. State passes from header to detail to footer through the members, so the three steps
    // of a group depend on running in that order.
    explicit GeneralLedger(const ReportParams& p)
        : LedgerFrame(QStringLiteral("Dsr_Gl_GeneralLedger"), t("รายงาน บัญชีแยกประเภท"), p, QStringLiteral("Text12")),
          m_newPage(p.option(QStringLiteral("chkNewPage")).toBool()) {
        heading(QStringLiteral("Label27"), 45, 1680, 900, t("รหัสผังบัญชี"));
        heading(QStringLiteral("Label10"), 1050, 1680, 1695, t("ชื่อผังบัญชี"));
        heading(QStringLiteral("Label28"), kDep, 1680, 800, t("แผนก"));
        heading(QStringLiteral("Label6"), kProject, 1680, 900, t("โครงการ"));
        heading(QStringLiteral("Label29"), 45, 1980, 900, t("วันทีเอกสาร"));
        heading(QStringLiteral("Label16"), 945, 1980, 1200, t("เลขที่เอกสาร"));
        heading(QStringLiteral("Label12"), 2145, 1980, 600, t("สมุด"));
        heading(QStringLiteral("Label17"), kProject + 900, 1980, 2700, t("คำอธิบาย"));
        heading(QStringLiteral("Label11"), kDr, 1980, kMoneyWidth, t("เดบิต"), Align::Right);
        heading(QStringLiteral("Label14"), kCr, 1980, kMoneyWidth, t("เครดิต"), Align::Right);
        heading(QStringLiteral("Label20"), kBl, 1980, kMoneyWidth, t("คงเหลือ"), Align::Right);
        headingRows(2339);

        Group& g = layout.addGroup(QStringLiteral("accno"), QStringLiteral("Accno"), QStringLiteral("GroupFooter2"));
        Section& h = g.header;
        h.height = 345;
        text(h, QStringLiteral("txtAccno"), 45, 900, QStringLiteral("accno")).bold();
        text(h, QStringLiteral("txtaccname"), 945, 4200, QStringLiteral("accname")).bold();
        // The label ends at 7095, 50 short of the debit column, so that its right-aligned caption
        // stands next to the amounts. The footer captions use the same measure.
        h.label(QStringLiteral("Label24"), {5200, 0, kDr - 5250, kRow - 30}, t("ยอดยกมา")).bold().right();
        money(h, QStringLiteral("txtBF_Dr"), kDr, kMoneyWidth, kSigned);
        money(h, QStringLiteral("txtBF_Cr"), kCr, kMoneyWidth, kSigned);
        money(h, QStringLiteral("txtBF_Bl"), kBl, kMoneyWidth, kSigned);

        Section& d = layout.detail;
        text(d, QStringLiteral("txtDocdate"), 45, 900);
        text(d, QStringLiteral("txtDocno"), 945, 1200, QStringLiteral("docno"));
        text(d, QStringLiteral("txtBookid"), 2145, 600, QStringLiteral("bookid"));
        text(d, QStringLiteral("txtDepid"), kDep, 800, QStringLiteral("depid"));
        text(d, QStringLiteral("txtProjectid"), kProject, 900, QStringLiteral("projectid"));
        text(d, QStringLiteral("txtDescription"), kProject + 900, kDr - kProject - 950, QStringLiteral("description"));
        money(d, QStringLiteral("txtDr"), kDr, kMoneyWidth, kSigned);
        money(d, QStringLiteral("txtCr"), kCr, kMoneyWidth, kSigned);
        money(d, QStringLiteral("txtBl"), kBl, kMoneyWidth, kSigned);

        Section& f = g.footer;
        f.height = 1080;
        const char* const rows[3][3] = {{"Label25", "txtSumDr", "txtSumCr"},
                                        {"Label30", "txtDiffDr", "txtDiffCr"},
                                        {"Label31", "txtBalanceDr", "txtBalanceCr"}};
        const char* const caps[3] = {"ยอดเปลี่ยนแปลง", "ยอดยกไป", "ยอดรวมทั้งสิ้น"};
        // The rows sit at 30, 360 and 690: the sums, then the difference that balances them, then
        // the two equal closing totals. The rule drawn at 690 separates the third row from the two
        // above it, and the one at 1000 closes the block.
        for (int r = 0; r < 3; ++r) {
            const double top = 30 + r * 330;
            f.label(QString::fromLatin1(rows[r][0]), {5200, top, kDr - 5250, kRow - 30}, t(caps[r])).bold().right();
            money(f, QString::fromLatin1(rows[r][1]), kDr, kMoneyWidth, kUnsigned, top).bold();
            money(f, QString::fromLatin1(rows[r][2]), kCr, kMoneyWidth, kUnsigned, top).bold();
        }
        f.line({kDr, 690, 2 * kMoneyWidth, 0});
        f.line({kDr, 1000, 2 * kMoneyWidth, 0}, true);

        Section& rf = layout.reportFooter;
        money(rf, QStringLiteral("txtGrandDr"), kDr, kMoneyWidth, kSigned, 40).bold();
        money(rf, QStringLiteral("txtGrandCr"), kCr, kMoneyWidth, kSigned, 40).bold();
        // When every account starts its own page, the closing section with the count and grand
        // totals is left out.
        rf.visible = !m_newPage;
    }

protected:
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::GroupHeader: {
                ++m_rows;
                // The signed balance is kept for the running column, while its debit or credit
                // side seeds the two sums. A balance of -500 sets m_balance to -500, m_sumDr to 0
                // and m_sumCr to 500. Because all three are assigned and not added to, nothing
                // carries over from the previous account.
                m_balance = amount(s, QStringLiteral("balancebf"));
                const Sides bf =
                    m_balance.isNegative() ? Sides{Decimal(), m_balance.abs()} : Sides{m_balance, Decimal()};
                put(s, QStringLiteral("txtBF_Dr"), bf.dr);
                put(s, QStringLiteral("txtBF_Cr"), bf.cr);
                put(s, QStringLiteral("txtBF_Bl"), m_balance, false);
                m_sumDr = bf.dr;
                m_sumCr = bf.cr;
                break;
            }
            case SectionKind::Detail: {
                if (!s.hasRow()) break;
                const QDate date = dateFromDb(s.value(QStringLiteral("docdate")));
                s.setText(QStringLiteral("txtDocdate"), date.isValid() ? gobjKeelwork().Date2Str(date) : QString());
                const Decimal dr = amount(s, QStringLiteral("amountdr"));
                const Decimal cr = amount(s, QStringLiteral("amountcr"));
                // A debit raises the balance and a credit lowers it. Continuing from -500, a row
                // with 200 debit and one with 100 credit give -300 and then -400, and the sums
                // reach 200 and 600.
                m_balance += dr - cr;
                m_sumDr += dr;
                m_sumCr += cr;
                // A row with a null docno has no voucher behind it. Its amounts still enter the
                // balance and the sums, but the debit and credit items are not written; the
                // balance is printed for it all the same.
                const bool line = !s.isNull(QStringLiteral("docno"));
                if (line) {
                    put(s, QStringLiteral("txtDr"), dr);
                    put(s, QStringLiteral("txtCr"), cr);
                }
                put(s, QStringLiteral("txtBl"), m_balance, false);
                break;
            }
            case SectionKind::GroupFooter: {
                // The sums include the balance brought forward, so this difference equals the
                // running balance at the end of the account. With 200 and 600 it is -400, which
                // goes into the debit column as the balancing amount and prints as 400 through
                // kUnsigned.
                const Decimal diff = m_sumDr - m_sumCr;
                put(s, QStringLiteral("txtSumDr"), m_sumDr, false);
                put(s, QStringLiteral("txtSumCr"), m_sumCr, false);
                put(s, QStringLiteral("txtDiffDr"), diff.isNegative() ? diff : Decimal());
                put(s, QStringLiteral("txtDiffCr"), diff.isNegative() ? Decimal() : diff);
                // The closing total is the larger of the two sums, which is what both sides reach
                // once the difference is added: 600 for sums of 200 and 600. As it is the same on
                // both sides, a single m_grand can serve both grand totals.
                const Decimal closing = diff.isNegative() ? m_sumCr : m_sumDr;
                put(s, QStringLiteral("txtBalanceDr"), closing, false);
                put(s, QStringLiteral("txtBalanceCr"), closing, false);
                m_grand += closing;
                // The break is asked for only while rows remain, so the last account does not
                // leave an empty page behind it.
                if (m_newPage) s.setNewPageAfter(s.moreRows());
                break;
            }
            case SectionKind::ReportFooter:
                s.setValue(QStringLiteral("txtCount_Grand"), m_rows);
                if (m_rows > 0) {
                    put(s, QStringLiteral("txtGrandDr"), m_grand, false);
                    put(s, QStringLiteral("txtGrandCr"), m_grand, false);
                }
                break;
            default:
                break;
        }
    }

private:
    static constexpr double kDep = 2745;
    static constexpr double kProject = 3545;
    static constexpr double kDr = 7145;
    static constexpr double kCr = 8420;
    static constexpr double kBl = 9695;
    static constexpr double kMoneyWidth = 1275;
    bool m_newPage;
    // The first three are set anew by each account's header; m_grand and the count of accounts run
    // through the whole report.
    Decimal m_balance, m_sumDr, m_sumCr, m_grand;
    int m_rows = 0;
};

// ---- account movement -----------------------------------------------------------------------------

class AccountMovement : public LedgerFrame {
public:
    // One line per account with its debit and credit movement as the row gives them. They are not
    // netted, so an account can show an amount in both columns.
    explicit AccountMovement(const ReportParams& p)
        : LedgerFrame(QStringLiteral("Dsr_Gl_Movement"), t("รายงาน สรุปยอดเคลื่อนไหว"), p,
                      QStringLiteral("txtHeadReport")) {
        heading(QStringLiteral("Label9"), 45, 1680, 1155, t("รหัสผังบัญชี"));
        heading(QStringLiteral("Label17"), 1200, 1680, 5700, t("ชื่อผังบัญชี"));
        heading(QStringLiteral("Label18"), 7830, 1680, 1530, t("เดบิต(Dr)"), Align::Right);
        heading(QStringLiteral("Label20"), 9425, 1680, 1530, t("เครดิต(Cr)"), Align::Right);
        text(layout.detail, QStringLiteral("txtAccno"), 45, 1155, QStringLiteral("accno"));
        text(layout.detail, QStringLiteral("txtAccname"), 1200, 5700, QStringLiteral("accname"));
        money(layout.detail, QStringLiteral("txtDr"), 7830, 1530, kMoney);
        money(layout.detail, QStringLiteral("txtCr"), 9425, 1530, kMoney);
        money(layout.reportFooter, QStringLiteral("txtGrandDr"), 7830, 1530, kMoney, 40).bold();
        money(layout.reportFooter, QStringLiteral("txtGrandCr"), 9425, 1530, kMoney, 40).bold();
    }

protected:
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::PageHeader:
                // The heading names the chosen kind of transaction and says whether accounts at
                // zero are included. It is wording only: chkMovement does not make this class drop
                // a row, so the rows supplied have to agree with it.
                s.setText(QStringLiteral("txtHeadReport"),
                          t("รายงาน สรุปยอดเคลื่อนไหว // ") + m_params.option(QStringLiteral("cboTrans.text")).toString() +
                              (m_params.option(QStringLiteral("chkMovement")).toBool() ? t("-แสดงยอดบัญชีที่เป็นศูนย์")
                                                                                       : t("-ไม่แสดงยอดบัญชีที่เป็นศูนย์")));
                break;
            case SectionKind::Detail: {
                if (!s.hasRow()) break;
                const Decimal dr = amount(s, QStringLiteral("amountdr"));
                const Decimal cr = amount(s, QStringLiteral("amountcr"));
                put(s, QStringLiteral("txtDr"), dr);
                put(s, QStringLiteral("txtCr"), cr);
                m_dr += dr;
                m_cr += cr;
                ++m_rows;
                break;
            }
            case SectionKind::ReportFooter:
                s.setValue(QStringLiteral("txtCount_Grand"), m_rows);
                if (m_rows > 0) {
                    put(s, QStringLiteral("txtGrandDr"), m_dr, false);
                    put(s, QStringLiteral("txtGrandCr"), m_cr, false);
                }
                break;
            default:
                break;
        }
    }

private:
    Decimal m_dr, m_cr;
    int m_rows = 0;
};

// ---- journal listings ---------------------------------------------------------------------------

// The range line of the journal listings: dates, numbers, books.
QString journalRange(const ReportParams& p) {
    // Each pass hands the text so far to rangeText and keeps what comes back, so the ranges appear
    // in the order of this list: dates, document numbers, books.
    QString text;
    for (const char* pair : {"txtDate", "txtDocno", "txtBookID"})
        text = rangeText(p.range(QString::fromLatin1(pair)), text);
    return QStringLiteral("จาก ") + text;
}

QString journalKind(const ReportParams& p) { return p.option(QStringLiteral("cboTrans.text")).toString(); }

class JournalListing : public LedgerFrame {
public:
    // Covers four forms: three orders of the same journal and the cancelled listing with an extra
    // column for the reason. Each voucher is a block whose header holds the document, whose detail
    // lines hold the accounts and whose footer holds the two sums.
    JournalListing(JournalOrder order, bool cancelled, const ReportParams& p)
        : LedgerFrame(formName(order, cancelled), title(order, cancelled), p, QStringLiteral("txtHeadReport")),
          m_order(order),
          m_cancelled(cancelled) {
        // The first two columns follow the order; the cancelled listing is by date.
        const bool dateFirst = cancelled || order == JournalOrder::Date;
        // The two leading columns swap inside the same space, from 45 to 2205. With the date first
        // it takes 45 to 885 and the number 885 to 2205; otherwise the number takes 45 to 1365 and
        // the date 1365 to 2205.
        const double dateLeft = dateFirst ? 45 : 1365;
        const double docnoLeft = dateFirst ? 885 : 45;
        // The cancelled listing narrows the reference and description columns to make room for the
        // reason, which ends at the right edge. In the other forms the description runs on to that
        // edge itself: it starts at 3105 + 1400 = 4505 and takes the rest.
        const double refWidth = cancelled ? 1020 : 1400;
        const double descLeft = 3105 + refWidth;
        const double descWidth = cancelled ? 3437 : kRight - descLeft;
        heading(QStringLiteral("Label1"), docnoLeft, 1680, 1320, t("เลขที่เอกสาร"));
        heading(QStringLiteral("Label2"), dateLeft, 1680, 840, t("วันที่เอกสาร"));
        heading(QStringLiteral("Label3"), 2205, 1680, 900, t("สมุดรายวัน"));
        heading(QStringLiteral("Label4"), 3105, 1680, refWidth, t("เอกสารอ้างอิง"));
        heading(QStringLiteral("Label5"), descLeft, 1680, descWidth, t("อธิบาย"));
        if (cancelled) heading(QStringLiteral("Label6"), kRight - 3375, 1680, 3375, t("สาเหตุยกเลิก"));
        heading(QStringLiteral("Label7"), 330, 1980, 1200, t("รหัสผังบัญชี"));
        heading(QStringLiteral("Label8"), 1530, 1980, 4000, t("ชื่อผังบัญชี"));
        heading(QStringLiteral("Label9"), 5530, 1980, 900, t("แผนก"));
        heading(QStringLiteral("Label10"), 6430, 1980, 1200, t("โครงการ"));
        heading(QStringLiteral("Label11"), kDr, 1980, kMoneyWidth, t("เดบิต(Dr)"), Align::Right);
        heading(QStringLiteral("Label12"), kCr, 1980, kMoneyWidth, t("เครดิต(Cr)"), Align::Right);
        headingRows(2339);

        // The leading column of the order, then the voucher's book and number inside it.
        const QString lead = order == JournalOrder::Book     ? QStringLiteral("bookid")
                             : order == JournalOrder::Number ? QStringLiteral("docno")
                                                             : QStringLiteral("docdate");
        // The lead comes first and is not repeated. By date this gives docdate, bookid, docno; by
        // book it gives bookid, docno; by number it gives docno, bookid. The last key is the
        // voucher level, and it need not be docno.
        QStringList keys{lead};
        for (const QString& k : {QStringLiteral("bookid"), QStringLiteral("docno")})
            if (k != lead) keys << k;
        const char* const headers[3] = {"DocDate", "Bookid", "Docno"};
        const char* const footers[3] = {"GroupFooter2", "GroupFooter4", "GroupFooter3"};
        for (int i = 0; i < keys.size(); ++i) {
            // The innermost level gets the third pair of section names whatever its key, and the
            // second pair is passed over when there are two levels. The names therefore tell the
            // level's place, not its column: by book, the outer level is keyed on bookid but named
            // DocDate.
            const int n = i == keys.size() - 1 ? 2 : i;
            Group& g = layout.addGroup(keys[i], QString::fromLatin1(headers[n]), QString::fromLatin1(footers[n]));
            // Outer levels exist to break the rows into vouchers, and only the innermost footer
            // prints sums.
            if (i < keys.size() - 1) g.footer.visible = false;
        }
        // This is 2 for the date order and 1 for the others. formatSection compares group levels
        // with it so that an outer header or footer neither resets nor adds the sums.
        m_block = keys.size() - 1;
        // Taken from the list after the last group has been added, since growing the list could
        // move the groups and leave an earlier reference dangling.
        Group& block = layout.groups[m_block];
        Section& h = block.header;
        h.height = 360;
        text(h, QStringLiteral("txtdocno"), docnoLeft, 1320, QStringLiteral("docno")).bold();
        text(h, QStringLiteral("txtdocdate"), dateLeft, 840).bold();
        text(h, QStringLiteral("txtbookid"), 2205, 900, QStringLiteral("bookid")).bold();
        text(h, QStringLiteral("txtdocno_ref"), 3105, refWidth, QStringLiteral("docno_ref")).bold();
        text(h, QStringLiteral("txtDescription"), descLeft, descWidth, QStringLiteral("description")).bold();
        if (cancelled) text(h, QStringLiteral("Field2073"), kRight - 3375, 3375, QStringLiteral("desccancel")).bold();

        Section& d = layout.detail;
        d.height = 345;
        text(d, QStringLiteral("txtaccno"), 330, 1200, QStringLiteral("accno"));
        text(d, QStringLiteral("txtaccname"), 1530, 4000, QStringLiteral("accname"));
        text(d, QStringLiteral("txtdepid"), 5530, 900, QStringLiteral("depid")).visible = false;
        text(d, QStringLiteral("txtprojectid"), 6430, 1200, QStringLiteral("projectid")).visible = false;
        money(d, QStringLiteral("txtdr"), kDr, kMoneyWidth, kMoney);
        money(d, QStringLiteral("txtcr"), kCr, kMoneyWidth, kMoney);

        Section& f = block.footer;
        f.height = 450;
        money(f, QStringLiteral("txtSumDr"), kDr, kMoneyWidth, kMoney, 60).bold();
        money(f, QStringLiteral("txtSumCr"), kCr, kMoneyWidth, kMoney, 60).bold();
        f.line({kDr, 30, 2 * kMoneyWidth, 0});
        f.line({kDr, 400, 2 * kMoneyWidth, 0});

        Section& rf = layout.reportFooter;
        money(rf, QStringLiteral("txtGrandDr"), kDr, kMoneyWidth, kMoney, 40).bold();
        money(rf, QStringLiteral("txtGrandCr"), kCr, kMoneyWidth, kMoney, 40).bold();
        rf.height = 615;
        rf.line({kLeft, 410, kWidth, 0}, true);
    }

protected:
    QString rangeLine() const override { return journalRange(m_params); }
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::PageHeader:
                // The cancelled listing keeps the title given to the frame; the others add the
                // chosen kind of journal to theirs.
                if (!m_cancelled)
                    s.setText(QStringLiteral("txtHeadReport"),
                              title(m_order, false) + t(" // ") + journalKind(m_params));
                break;
            case SectionKind::GroupHeader:
                if (s.groupLevel() != m_block) break;
                // Each voucher starts from zero. The reset stands before the row check, so it
                // happens even when the header has no row, whereas the count of vouchers rises
                // only with one.
                m_sumDr = m_sumCr = Decimal();
                if (!s.hasRow()) break;
                s.setText(QStringLiteral("txtdocdate"), dateText(s));
                ++m_count;
                break;
            case SectionKind::Detail: {
                if (!s.hasRow()) break;
                const Decimal dr = amount(s, QStringLiteral("amountdr"));
                const Decimal cr = amount(s, QStringLiteral("amountcr"));
                m_sumDr += dr;
                m_sumCr += cr;
                put(s, QStringLiteral("txtdr"), dr);
                put(s, QStringLiteral("txtcr"), cr);
                break;
            }
            case SectionKind::GroupFooter:
                if (s.groupLevel() != m_block) break;
                put(s, QStringLiteral("txtSumDr"), m_sumDr, false);
                put(s, QStringLiteral("txtSumCr"), m_sumCr, false);
                // The grand totals are built from the voucher sums and not from the detail rows.
                // The footer of a block therefore has to run before the header of the next one
                // clears the sums, and the level check keeps an outer footer from adding them a
                // second time.
                m_grandDr += m_sumDr;
                m_grandCr += m_sumCr;
                break;
            case SectionKind::ReportFooter:
                s.setValue(QStringLiteral("txtCount_Grand"), m_count);
                if (m_count > 0) {
                    put(s, QStringLiteral("txtGrandDr"), m_grandDr, false);
                    put(s, QStringLiteral("txtGrandCr"), m_grandCr, false);
                }
                break;
            default:
                break;
        }
    }

private:
    static QString formName(JournalOrder o, bool cancelled) {
        if (cancelled) return QStringLiteral("Dsr_Gl_Cancel_Orderby_Date");
        return o == JournalOrder::Book     ? QStringLiteral("Dsr_Gl_Trans_Orderby_BookID")
               : o == JournalOrder::Number ? QStringLiteral("Dsr_Gl_Trans_Orderby_Docno")
                                           : QStringLiteral("Dsr_Gl_Trans_Orderby_Date");
    }
    static QString title(JournalOrder o, bool cancelled) {
        if (cancelled) return t("รายงาน รายวันยกเลิก (เรียงตามวันที่เอกสาร)");
        return o == JournalOrder::Book ? t("รายงาน ข้อมูลรายวัน (เรียงตามสมุดรายวัน)")
               : o == JournalOrder::Number ? t("รายงาน ข้อมูลรายวัน (เรียงตามเลขที่เอกสาร)")
                                           : t("รายงาน ข้อมูลรายวัน (เรียงตามวันที่เอกสาร)");
    }
    static QString dateText(const SectionRun& s) {
        const QDate date = dateFromDb(s.value(QStringLiteral("docdate")));
        return date.isValid() ? gobjKeelwork().Date2Str(date) : QString();
    }

    // The two money columns are measured back from the right edge: credit ends there and debit
    // ends where credit begins. Changing kMoneyWidth moves both, and with them the headings, the
    // sums and the rules.
    static constexpr double kRight = kLeft + kWidth;
    static constexpr double kMoneyWidth = 1305;
    static constexpr double kCr = kRight - kMoneyWidth;
    static constexpr double kDr = kCr - kMoneyWidth;
    JournalOrder m_order;
    bool m_cancelled;
    int m_block = 0;
    int m_count = 0;
    Decimal m_sumDr, m_sumCr, m_grandDr, m_grandCr;
};

// ---- journal summaries --------------------------------------------------------------------------

class JournalSummary : public LedgerFrame {
public:
    // One line per voucher with its total and no groups, so the order affects only the titles and
    // the places of the first three columns.
    JournalSummary(JournalOrder order, const ReportParams& p)
        : LedgerFrame(formName(order), title(order), p, QStringLiteral("txtHeadreport")), m_order(order) {
        // The defaults are those of the date order. Each arrangement keeps the three columns to
        // the left of 2906, where the reference column starts: in the book order the date stands
        // last and ends at 2040 + 840 = 2880.
        double date = 45, number = 905, book = 2035;
        if (order == JournalOrder::Number) {
            number = 45;
            date = 1170;
        } else if (order == JournalOrder::Book) {
            book = 45;
            number = 886;
            date = 2040;
        }
        const double bookWidth = order == JournalOrder::Book ? 825 : 851;
        const double numberWidth = order == JournalOrder::Book ? 1122 : 1110;
        heading(QStringLiteral("Label22"), book, 1680, bookWidth, t("สมุดรายวัน"), Align::Center);
        heading(QStringLiteral("Label9"), number, 1680, numberWidth, t("เลขที่เอกสาร"));
        heading(QStringLiteral("Label4"), date, 1680, 840, t("วันที่เอกสาร"));
        heading(QStringLiteral("Label21"), 2906, 1680, 1110, t("เอกสารอ้างอิง"));
        heading(QStringLiteral("Label17"), 4036, 1680, 5469, t("อธิบาย"));
        heading(QStringLiteral("Label20"), 9540, 1680, 1440, t("รวมทั้งสิ้น"), Align::Right);
        // There is a single heading row here, from 1680 to 1980, so the rule goes to 2025 and not
        // to the place used for two rows.
        headingRows(2025);
        Section& d = layout.detail;
        d.height = 345;
        text(d, QStringLiteral("txtBookid"), book, bookWidth, QStringLiteral("bookid")).align = Align::Center;
        text(d, QStringLiteral("txtDocno"), number, numberWidth, QStringLiteral("docno"));
        text(d, QStringLiteral("txtDocdate"), date, 840);
        text(d, QStringLiteral("txtdocno_ref"), 2906, 1110, QStringLiteral("docno_ref"));
        text(d, QStringLiteral("txtdescription"), 4036, 5469, QStringLiteral("description"));
        money(d, QStringLiteral("txtAmount"), 9540, 1440, kMoney);
        Section& rf = layout.reportFooter;
        money(rf, QStringLiteral("txtGrandAmount"), 9540, 1440, kMoney, 40).bold();
        rf.height = 510;
        rf.line({kLeft, 420, kWidth, 0}, true);
    }

protected:
    QString rangeLine() const override { return journalRange(m_params); }
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::PageHeader:
                // The text of the chosen journal kind follows the separator that pageHeading ends
                // with, so that ending has to stay.
                s.setText(QStringLiteral("txtHeadreport"), pageHeading(m_order) + journalKind(m_params));
                break;
            case SectionKind::Detail: {
                if (!s.hasRow()) break;
                const QDate date = dateFromDb(s.value(QStringLiteral("docdate")));
                s.setText(QStringLiteral("txtDocdate"), date.isValid() ? gobjKeelwork().Date2Str(date) : QString());
                const Decimal total = amount(s, QStringLiteral("total"));
                // A voucher with a total of zero is printed and counted, but its amount is blank.
                put(s, QStringLiteral("txtAmount"), total);
                m_grand += total;
                ++m_count;
                break;
            }
            case SectionKind::ReportFooter:
                s.setValue(QStringLiteral("txtCount_Grand"), m_count);
                if (m_count > 0) put(s, QStringLiteral("txtGrandAmount"), m_grand, false);
                break;
            default:
                break;
        }
    }

private:
    static QString formName(JournalOrder o) {
        return o == JournalOrder::Book     ? QStringLiteral("Dsr_Gl_Summary_trans_OrderBy_BookID")
               : o == JournalOrder::Number ? QStringLiteral("Dsr_Gl_Summary_trans_OrderBy_docno")
                                           : QStringLiteral("Dsr_Gl_Summary_trans_OrderBy_Date");
    }
    static QString title(JournalOrder o) {
        return o == JournalOrder::Book     ? t("รายงาน ข้อมูลรายวัน(สรุป-เรียงตามสมุดรายวัน)")
               : o == JournalOrder::Number ? t("รายงาน ข้อมูลรายวัน(สรุป-เรียงตามเลขที่เอกสาร)")
                                           : t("รายงาน ข้อมูลรายวัน(สรุป-เรียงตามวันที่)");
    }
    // The page heading, which differs from the title in the date order.
    static QString pageHeading(JournalOrder o) {
        return o == JournalOrder::Book     ? t("รายงาน ข้อมูลรายวัน(สรุป-เรียงตามสมุดรายวัน) // ")
               : o == JournalOrder::Number ? t("รายงาน ข้อมูลรายวัน(สรุป-เรียงตามเลขที่เอกสาร) // ")
                                           : t("รายงาน ข้อมูลรายวัน(สรุป-เรียงตามวันที่เอกสาร) // ");
    }

    JournalOrder m_order;
    int m_count = 0;
    Decimal m_grand;
};

// ---- other income and expense -------------------------------------------------------------------

class OtherIncomeListing : public LedgerFrame {
public:
    // One class for other income and other expense, each by date or by person. The expense flag
    // changes wording and form name; byPerson changes the column order and hides repeated names.
    // By date, showName decides whether the text column holds the person or the description.
    OtherIncomeListing(bool expense, bool byPerson, bool showName, const ReportParams& p)
        : LedgerFrame(formName(expense, byPerson), title(expense, byPerson), p, QStringLiteral("Text12")),
          m_byPerson(byPerson) {
        // The person's name is shown in any by-person listing whatever showName says. The caption
        // here and the column bound further down both depend on this flag, so they stay in
        // agreement.
        const bool name = byPerson || showName;
        const QString nameCaption = !name ? t("อธิบาย") : expense ? t("ชื่อเจ้าหนี้") : t("ชื่อลูกหนี้");
        // By person the name leads and the document columns follow it.
        const double nameLeft = byPerson ? 45 : 3345;
        const double docLeft = byPerson ? 3345 : 45;
        heading(QStringLiteral("lblPersonName"), nameLeft, 1680, kNameWidth, nameCaption);
        heading(QStringLiteral("Label1"), docLeft, 1680, 900, t("วันที่เอกสาร"));
        heading(QStringLiteral("Label2"), docLeft + 900, 1680, 1200, t("เลขที่เอกสาร"));
        heading(QStringLiteral("Label3"), docLeft + 2100, 1680, 1200, t("เลขที่ใบกำกับ"));
        Section& d = layout.detail;
        text(d, QStringLiteral("txtPersonName"), nameLeft, kNameWidth,
             name ? QStringLiteral("personname") : QStringLiteral("description"));
        text(d, QStringLiteral("txtDocdate"), docLeft, 900);
        text(d, QStringLiteral("txtDocno"), docLeft + 900, 1200, QStringLiteral("docno"));
        text(d, QStringLiteral("txtTaxno"), docLeft + 2100, 1200, QStringLiteral("taxno"));
        const char* const caps[4] = {"จำนวนเงิน", "ส่วนลด", "ภาษี", "รวมทั้งสิ้น"};
        for (int i = 0; i < 4; ++i) {
            const double x = 6645 + i * 1080;
            // The amount columns start at 6645, 7725, 8805 and 9885; the last is 15 wider than the
            // others and ends at 10980.
            const double w = i == 3 ? 1095 : 1080;
            heading(QStringLiteral("Label%1").arg(4 + i), x, 1680, w, t(caps[i]), Align::Right);
            money(d, QString::fromLatin1(kItems[i]), x, w, kMoney);
            money(layout.reportFooter, QString::fromLatin1(kGrand[i]), x, w, kMoney, 40).bold();
        }
        layout.reportFooter.height = 615;
        layout.reportFooter.line({kLeft, 410, kWidth, 0}, true);
    }

protected:
    QString rangeLine() const override {
        const RangeValue person = m_params.range(QStringLiteral("txtPersonid"));
        return QStringLiteral("จาก ") +
               rangeText(person, rangeText(m_params.range(QStringLiteral("txtDate")), QString()));
    }
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::ReportFooter) {
            s.setValue(QStringLiteral("txtCount_Grand"), m_rows);
            if (m_rows > 0)
                for (int i = 0; i < 4; ++i) put(s, QString::fromLatin1(kGrand[i]), m_sums[i], false);
            return;
        }
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        const QDate d = dateFromDb(s.value(QStringLiteral("docdate")));
        const QString date = d.isValid() ? gobjKeelwork().Date2Str(d) : QString();
        // A new person starts its own run of dates; persons are told apart by code.
        if (m_byPerson) {
            const QString person = s.text(QStringLiteral("personid"));
            // The check on m_rows matters for the first row: m_person starts empty, and a first
            // row with an empty code would otherwise count as a repeat and lose its name.
            const bool same = m_rows > 0 && person == m_person;
            s.setVisible(QStringLiteral("txtPersonName"), !same);
            // Clearing the remembered date makes the new person's first date print even if it
            // equals the one above. For A on 1 May twice and then B on 1 May, name and date appear
            // on the first and third lines and are hidden on the second.
            if (!same) m_date.clear();
            m_person = person;
        }
        s.setText(QStringLiteral("txtDocdate"), date);
        // A date equal to the one on the row before is hidden, so a run of documents shows it
        // once. This holds in both orders, and the text is set either way.
        s.setVisible(QStringLiteral("txtDocdate"), !(m_rows > 0 && date == m_date));
        m_date = date;
        // The order matches kItems and the four captions. The first column takes the amount after
        // discount, with the discount itself next to it.
        const Decimal v[4] = {amount(s, QStringLiteral("afterdiscount")), amount(s, QStringLiteral("discount")),
                              amount(s, QStringLiteral("amountvat")), amount(s, QStringLiteral("total"))};
        for (int i = 0; i < 4; ++i) {
            // The first three amounts are blank at zero; the line total is printed even at 0.00.
            put(s, QString::fromLatin1(kItems[i]), v[i], i < 3);
            m_sums[i] += v[i];
        }
        ++m_rows;
    }

private:
    static QString formName(bool expense, bool byPerson) {
        return QStringLiteral("Dsr_Gl_%1_Orderby_%2")
            .arg(expense ? QStringLiteral("Expense") : QStringLiteral("Income"),
                 byPerson ? QStringLiteral("PersonID") : QStringLiteral("Date"));
    }
    static QString title(bool expense, bool byPerson) {
        if (expense) return byPerson ? t("รายงาน ค่าใช้จ่ายอื่น ๆ(เรียงตามเจ้าหนี้)") : t("รายงาน ค่าใช้จ่ายอื่น ๆ(เรียงตามวันที่)");
        return byPerson ? t("รายงาน รายได้อื่น ๆ(เรียงตามลูกหนี้)") : t("รายงาน รายได้อื่น ๆ(เรียงตามวันที่)");
    }

    static constexpr double kNameWidth = 3300;
    static constexpr const char* kItems[4] = {"txtAmount", "txtDiscount", "txtVat", "txtTotal"};
    static constexpr const char* kGrand[4] = {"txtGrandAmount", "txtGrandDiscount", "txtGrandVat", "txtGrandTotal"};
    bool m_byPerson;
    QString m_date, m_person;
    Decimal m_sums[4];
    int m_rows = 0;
};

// ---- opening balances ---------------------------------------------------------------------------

class OpeningBalances : public LedgerFrame {
public:
    // One line per account with its opening debit and credit, printed as stored and summed in the
    // footer. Neither the lines nor the totals are netted.
    explicit OpeningBalances(const ReportParams& p)
        : LedgerFrame(QStringLiteral("Dsr_Gl_Beginterm"), t("รายงาน ยอดบัญชียกมา"), p, QStringLiteral("Text12"),
                      QStringLiteral("SYS")) {
        heading(QStringLiteral("Label1"), 45, 1680, 1500, t("รหัสผังบัญชี"));
        heading(QStringLiteral("Label2"), 1545, 1680, 5500, t("ชื่อผังบัญชี"));
        heading(QStringLiteral("Label3"), kDr, 1680, kMoneyWidth, t("เดบิต (Dr)"), Align::Right);
        heading(QStringLiteral("Label4"), kCr, 1680, kMoneyWidth, t("เครดิต (Cr)"), Align::Right);
        Section& d = layout.detail;
        text(d, QStringLiteral("txtAccno"), 45, 1500, QStringLiteral("accno"));
        text(d, QStringLiteral("txtAccname"), 1545, 5500, QStringLiteral("accname"));
        money(d, QStringLiteral("txtdr"), kDr, kMoneyWidth, kSigned);
        money(d, QStringLiteral("txtcr"), kCr, kMoneyWidth, kSigned);
        money(layout.reportFooter, QStringLiteral("txtSumdr"), kDr, kMoneyWidth, kSigned, 40).bold();
        money(layout.reportFooter, QStringLiteral("txtSumcr"), kCr, kMoneyWidth, kSigned, 40).bold();
        layout.reportFooter.height = 615;
        layout.reportFooter.line({kLeft, 410, kWidth, 0}, true);
    }

protected:
    QString rangeLine() const override {
        // A type of 0 or below, which is also what an absent option reads as, stands for all
        // categories. The category text is passed to rangeText as the opening, so the account
        // range follows it.
        const int type = m_params.option(QStringLiteral("cboTypeid")).toInt();
        const QString category = type > 0 ? t("รหัสหมวด ") + m_params.option(QStringLiteral("cboTypeid.text")).toString()
                                          : t("รหัสหมวด ทั้งหมด");
        return QStringLiteral("จาก ") + rangeText(m_params.range(QStringLiteral("txtAccno")), category);
    }
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::ReportFooter) {
            s.setValue(QStringLiteral("txtCount_Grand"), m_rows);
            if (m_rows > 0) {
                put(s, QStringLiteral("txtSumdr"), m_dr, false);
                put(s, QStringLiteral("txtSumcr"), m_cr, false);
            }
            return;
        }
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        ++m_rows;
        const Decimal dr = amount(s, QStringLiteral("amountdr"));
        const Decimal cr = amount(s, QStringLiteral("amountcr"));
        m_dr += dr;
        m_cr += cr;
        put(s, QStringLiteral("txtdr"), dr);
        put(s, QStringLiteral("txtcr"), cr);
    }

private:
    static constexpr double kMoneyWidth = 1800;
    // Credit is set against the right edge and debit directly to its left, so both follow from
    // kMoneyWidth.
    static constexpr double kCr = kLeft + kWidth - kMoneyWidth;
    static constexpr double kDr = kCr - kMoneyWidth;
    Decimal m_dr, m_cr;
    int m_rows = 0;
};

// ---- chart of accounts --------------------------------------------------------------------------

class AccountChart : public LedgerFrame {
public:
    // Lists the accounts by category, indented by their level. Each category starts a new page,
    // which is what lets the category name stand in the page header. countsRow is not overridden
    // in this class, and the report footer is switched off.
    explicit AccountChart(const ReportParams& p)
        : LedgerFrame(QStringLiteral("Dsr_Gl_AccChart"), t("รายงาน ข้อมูลผังบัญชี"), p, QStringLiteral("Text12"),
                      QStringLiteral("SYS")) {
        heading(QStringLiteral("Label21"), 59, 1680, 980, t("หมวด"));
        // This item is bound to a column although it sits in the page header. It fits the rows
        // below it because the group footer starts a new page whenever another category follows.
        layout.pageHeader.field(QStringLiteral("txtTypeName"), {1098, 1680, 8315, 300}, QStringLiteral("typename"))
            .bold();
        heading(QStringLiteral("Label17"), 130, 1996, 1441, t("รหัสผังบัญชี"));
        heading(QStringLiteral("Text5"), 1605, 1996, 6075, t("ชื่อผังบัญชี"));
        heading(QStringLiteral("Label23"), 7710, 1996, 840, t("ประเภท"));
        heading(QStringLiteral("Label22"), 8565, 1996, 510, t("ระดับ"), Align::Center);
        heading(QStringLiteral("Label24"), 9094, 1996, 1193, t("รหัสผังบัญชีคุม"));
        headingRows(2320);
        addCountedGroup(QStringLiteral("typeid"), QStringLiteral("TypeID"), QStringLiteral("GroupFooter2"));
        Section& d = layout.detail;
        d.height = 345;
        text(d, QStringLiteral("txtAccno"), 130, 2657);
        text(d, QStringLiteral("txtAccname"), 1605, 6075);
        text(d, QStringLiteral("txttype"), 7710, 840, QStringLiteral("flag"));
        text(d, QStringLiteral("txtlevel"), 8563, 508, QStringLiteral("level_acc")).align = Align::Center;
        text(d, QStringLiteral("txtparent"), 9090, 1200, QStringLiteral("parent"));
        layout.reportFooter.visible = false;
    }

protected:
    QString rangeLine() const override {
        const int type = m_params.option(QStringLiteral("cboTypeid")).toInt();
        const QString category = type > 0 ? t("รหัสหมวด ") + m_params.option(QStringLiteral("cboTypeid.text")).toString()
                                          : t("รหัสหมวด ทั้งหมด");
        return QStringLiteral("จาก ") + rangeText(m_params.range(QStringLiteral("txtAccno")), category);
    }
    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::GroupFooter) {
            // Breaks after each category except the last, so the report does not end on an empty
            // page.
            s.setNewPageAfter(s.moreRows());
            return;
        }
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        // With control accounts in the chart a detail account stands one step further in.
        const int level = s.value(QStringLiteral("level_acc")).toInt();
        const bool parents = s.value(QStringLiteral("parents")).toInt() > 0;
        // The level counts from 1, so level 1 adds no step, and a level of 0 or below is treated
        // the same. With level 3, subaccount 1 and parents above 0 the depth is 1 + 2 = 3 and the
        // indent 15 spaces; with parents at 0 it is 2 and 10 spaces.
        const int depth = (parents ? s.value(QStringLiteral("subaccount")).toInt() : 0) + (level > 0 ? level - 1 : 0);
        const QString indent(5 * depth, u' ');
        // The number and the name get the same indent. Both items were placed without a column so
        // that this text is what they show.
        s.setText(QStringLiteral("txtAccno"), indent + s.text(QStringLiteral("accno")));
        s.setText(QStringLiteral("txtAccname"), indent + s.text(QStringLiteral("accname")));
    }
};

// ---- voucher patterns and user templates ----------------------------------------------------------

// The listing frame with the column headings in each block's header, the page header
// ending under the range line.
class BlockListing : public LedgerFrame {
public:
    // Base for the pattern listings. It adds one group on the given key and leaves the derived
    // constructors to fill that group's header through caption and value, while the derived format
    // hooks fill the computed items.
    BlockListing(const QString& name, const QString& title, const ReportParams& p, const QString& key)
        : LedgerFrame(name, title, p, QStringLiteral("Text12"), QStringLiteral("SYS")) {
        Section& ph = layout.pageHeader;
        // The rule under the column headings goes, by the same 1700 threshold that headingRows
        // uses, because the headings stand inside each block. The page header then ends at 1680,
        // the height at which other layouts start their headings.
        ph.items.removeIf([](const Item& it) { return it.kind == ItemKind::Line && it.rect.top() > 1700; });
        ph.height = 1680;
        // The frame's constructor has already set a footer with its own count name; this call
        // names the count item txtSumRec, which is the one formatSection writes.
        setReportFooter(QStringLiteral("txtSumRec"));
        Group& g = layout.addGroup(key, QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"));
        g.footer.line({kLeft, 20, kWidth, 0});
        g.footer.height = 60;
    }

protected:
    // Both helpers work on the first group, which the constructor above has added by the time a
    // derived constructor calls them. They return the item for further settings such as alignment.
    Item& caption(const QString& name, double left, double top, double width, const QString& text) {
        return layout.groups[0].header.label(name, {left, top, width, 300}, text).bold();
    }
    Item& value(const QString& name, double left, double top, double width, const QString& column) {
        return layout.groups[0].header.field(name, {left, top, width, 300}, column).bold();
    }
    bool countsRow(const SectionRun&) const override { return false; }
    // The block header's own steps when a row is current.
    virtual void formatBlock(SectionRun&) {}
    // The hooks do nothing by default, so a derived class overrides just those it needs. Both are
    // called only when a row is current and may read its columns without checking.
    virtual void formatLine(SectionRun&) {}
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::GroupHeader:
                if (!s.hasRow()) break;
                // The count is of blocks, not of detail lines, and it is what the report footer
                // shows.
                ++m_blocks;
                formatBlock(s);
                break;
            case SectionKind::Detail:
                if (s.hasRow()) formatLine(s);
                break;
            case SectionKind::ReportFooter:
                s.setValue(QStringLiteral("txtSumRec"), m_blocks);
                break;
            default:
                break;
        }
    }

private:
    int m_blocks = 0;
};

class VoucherPatternListing : public BlockListing {
public:
    // The flag chooses between user templates and system patterns. It decides the titles, the
    // grouping column (tempid or patternid) and the codes expected in drcr; the placement is the
    // same for both.
    VoucherPatternListing(bool user, const ReportParams& p)
        : BlockListing(user ? QStringLiteral("Dsr_Gl_Pattern_USER") : QStringLiteral("Dsr_Gl_Pattern_SYS"),
                       user ? t("รายงาน การบันทึกบัญชี (USER)") : t("รายงาน การบันทึกบัญชี (SYS)"), p,
                       user ? QStringLiteral("tempid") : QStringLiteral("patternid")) {
        Section& h = layout.groups[0].header;
        caption(QStringLiteral("Label24"), 45, 60, 900, t("รหัสสาขา"));
        value(QStringLiteral("txtBranch"), 960, 60, 4000, QStringLiteral("branch"));
        caption(QStringLiteral("Label25"), 5000, 60, 1000, t("สมุดรายวัน"));
        value(QStringLiteral("txtBook"), 6015, 60, 4965, QStringLiteral("book"));
        caption(QStringLiteral("Label26"), 45, 390, 900, t("รูปแบบ"));
        value(QStringLiteral("txtPatternName"), 960, 390, 10020, QStringLiteral("pattern"));
        h.line({kLeft, 720, kWidth, 0}).name = QStringLiteral("Line46");
        caption(QStringLiteral("Label20"), 45, 750, 700, t("DR/CR"));
        caption(QStringLiteral("Label21"), 800, 750, 4000, t("รายการ"));
        caption(QStringLiteral("Label22"), 4850, 750, 1500, t("รหัสผังบัญชี"));
        caption(QStringLiteral("Label23"), 6400, 750, 4580, t("ชื่อบัญชี"));
        h.line({kLeft, 1070, kWidth, 0}).name = QStringLiteral("Line47");
        h.height = 1100;
        Section& d = layout.detail;
        text(d, QStringLiteral("txtDrCr"), 45, 700);
        text(d, QStringLiteral("txtDescription"), 800, 4000, QStringLiteral("row_desc"));
        text(d, QStringLiteral("txtAccNo"), 4850, 1500, QStringLiteral("accno"));
        text(d, QStringLiteral("txtAccName"), 6400, 4580, QStringLiteral("accname"));
        m_user = user;
    }

protected:
    // A debit row "DR", a credit row "  CR" standing in; system patterns store "D" or "C".
    void formatLine(SectionRun& s) override {
        // Spaces and letter case are removed first, so " cr" is read as "CR".
        const QString side = s.text(QStringLiteral("drcr")).trimmed().toUpper();
        // The match is on the whole code of the chosen kind. A "C" in a user template is neither
        // debit nor credit and leaves the item empty, as does an empty or null value.
        const bool credit = side == (m_user ? QLatin1String("CR") : QLatin1String("C"));
        const bool debit = side == (m_user ? QLatin1String("DR") : QLatin1String("D"));
        s.setText(QStringLiteral("txtDrCr"), credit  ? QStringLiteral("  CR")
                                             : debit ? QStringLiteral("DR")
                                                     : QString());
    }

private:
    bool m_user = false;
};

// ---- journal patterns ----------------------------------------------------------------------------

class JournalPatternListing : public BlockListing {
public:
    // One block per journal pattern with its name, book and allocation flag, then its accounts
    // with preset debit and credit amounts.
    explicit JournalPatternListing(const ReportParams& p)
        : BlockListing(QStringLiteral("Dsr_Gl_Pattern"), t("รายงาน รูปแบบรายวัน"), p, QStringLiteral("patternid")) {
        Section& h = layout.groups[0].header;
        caption(QStringLiteral("Label26"), 45, 60, 900, t("รูปแบบ"));
        value(QStringLiteral("txtPatternName"), 960, 60, 6000, QStringLiteral("patternname"));
        // Placed without a column, since its text is put together from the flag and a caption in
        // formatBlock.
        value(QStringLiteral("chkAllowcate"), 7100, 60, 3880, QString()).checkBox();
        caption(QStringLiteral("Label25"), 45, 390, 900, t("สมุดรายวัน"));
        value(QStringLiteral("txtBook"), 960, 390, 10020, QStringLiteral("bookname"));
        h.line({kLeft, 720, kWidth, 0}).name = QStringLiteral("Line46");
        caption(QStringLiteral("Label22"), 45, 750, 1500, t("รหัสผังบัญชี"));
        caption(QStringLiteral("Label23"), 1600, 750, 5500, t("ชื่อบัญชี"));
        caption(QStringLiteral("Label27"), kDr, 750, kMoneyWidth, t("เดบิต (Dr)")).align = Align::Right;
        caption(QStringLiteral("Label8"), kCr, 750, kMoneyWidth, t("เครดิต (Cr)")).align = Align::Right;
        h.line({kLeft, 1070, kWidth, 0}).name = QStringLiteral("Line47");
        h.height = 1100;
        Section& d = layout.detail;
        text(d, QStringLiteral("txtAccNo"), 45, 1500, QStringLiteral("accno"));
        text(d, QStringLiteral("txtAccName"), 1600, 5500, QStringLiteral("accname"));
        money(d, QStringLiteral("txtdr"), kDr, kMoneyWidth, kSigned);
        money(d, QStringLiteral("txtcr"), kCr, kMoneyWidth, kSigned);
    }

protected:
    // The check box of the allocation flag, ticked when the flag is not 0.
    void formatBlock(SectionRun& s) override {
        // A null flag reads as 0 and gives the empty box. The mark is part of the text written to
        // the item, so the caption has to be written with it each time.
        const bool allocated = s.value(QStringLiteral("allowcate")).toInt() != 0;
        s.setText(QStringLiteral("chkAllowcate"),
                  (allocated ? QStringLiteral("[X] ") : QStringLiteral("[  ] ")) + t("จัดสรรตามเปอร์เซ็นต์"));
    }
    void formatLine(SectionRun& s) override {
        // These amounts belong to the pattern and are not totalled; a zero one is left blank.
        put(s, QStringLiteral("txtdr"), amount(s, QStringLiteral("amountdr")));
        put(s, QStringLiteral("txtcr"), amount(s, QStringLiteral("amountcr")));
    }

private:
    static constexpr double kMoneyWidth = 1800;
    static constexpr double kCr = kLeft + kWidth - kMoneyWidth;
    static constexpr double kDr = kCr - kMoneyWidth;
};

// ---- tax registers --------------------------------------------------------------------------------

class VatRegisterLayout : public Report {
public:
    // Builds the whole page itself, as it does not use the listing frame: heading block, three-row
    // column heads, numbered detail lines and the closing totals. The sales and purchase registers
    // differ in titles, in the wording for the other party and in the tax number column.
    // Parameters and heading are held by value.
    VatRegisterLayout(bool sales, const VatHeading& heading, const ReportParams& p) : m_params(p), m_heading(heading) {
        layout.name = sales ? QStringLiteral("Dsr_Vat_VatSale") : QStringLiteral("Dsr_Vat_VatPur");
        const QString title = sales ? t("รายงานภาษีขาย") : t("รายงานภาษีซื้อ");
        // A caption in the parameters replaces the layout's title only; the heading printed on the
        // page keeps the fixed wording for the side.
        layout.title = p.caption.isEmpty() ? title : p.caption;
        layout.margins = Margins{240, 240, 600, 600};
        layout.printWidth = kPrintWidth;

        Section& ph = layout.pageHeader;
        ph.height = 2685;
        ph.label(QStringLiteral("Text12"), {45, 60, 15255, 450}, title).pt(18).bold().center();
        ph.label(QStringLiteral("Text112"), {5752, 520, 1157, 345}, t("เดือนภาษี")).bold().right();
        ph.field(QStringLiteral("txtTaxmonth"), {6945, 520, 1216, 345});
        ph.label(QStringLiteral("Text119"), {8197, 520, 460, 345}, t("ปี")).bold().right();
        ph.field(QStringLiteral("txtTaxYear"), {8717, 520, 744, 345});
        ph.field(QStringLiteral("txtOffice"), {13642, 555, 1653, 345}).bold();
        ph.label(QStringLiteral("Text48"), {30, 930, 1290, 345}, t("ชื่อผู้ประกอบการ :")).bold();
        ph.field(QStringLiteral("txtCompanyName"), {1370, 933, 9910, 345}).bold();
        ph.label(QStringLiteral("Text51"), {11303, 933, 2303, 345}, t("เลขประจำตัวผู้เสียภาษีอากร")).bold().right();
        ph.field(QStringLiteral("txtTaxID"), {13642, 933, 1653, 345}).bold();
        ph.label(QStringLiteral("Text49"), {30, 1320, 1440, 345}, t("สถานที่ประกอบการ :")).bold();
        ph.field(QStringLiteral("txtAddress"), {1500, 1323, 11457, 345}).bold();
        ph.label(QStringLiteral("Text41"), {13016, 1323, 590, 345}, t("แผ่นที่")).bold();
        Item& n =
            ph.field(QStringLiteral("Field14"), {13642, 1323, 485, 345}).pt(14).center().fmt(QStringLiteral("##0"));
        // This field and the one after the slash take their numbers from the page summary and not
        // from a row, giving "page / pages" in the header.
        n.page = PageSummary::PageNumber;
        ph.field(QStringLiteral("Field25"), {14161, 1250, 154, 420}).pt(24).center().text = QStringLiteral("/");
        Item& m =
            ph.field(QStringLiteral("Field2072"), {14339, 1323, 484, 345}).pt(14).center().fmt(QStringLiteral("##0"));
        m.page = PageSummary::PageCount;
        ph.line({30, 1710, kPrintWidth - 30, 0});
        ph.line({30, 2655, kPrintWidth - 30, 0});

        const char* const seller[3] = {"ชื่อผู้ขายสินค้า/ผู้ให้บริการ", "ของผู้ขายสินค้า/", "ผู้ให้บริการ"};
        const char* const buyer[3] = {"ชื่อผู้ซื้อสินค้า/ผู้รับบริการ", "ของผู้ซื้อสินค้า/", "ผู้รับบริการ"};
        // The sales register names the buyer and the purchase register the seller. The three
        // strings are the name column's head and the last two lines of the tax number head, so
        // both arrays have to keep that order.
        const char* const* who = sales ? buyer : seller;
        head(QStringLiteral("Label4"), 30, 645, 0, t("ลำดับที่"));
        head(QStringLiteral("Text57"), 697, 1086, 0, t("วันที่ใบกำกับ"));
        head(QStringLiteral("Text58"), 1800, 1560, 0, t("เลขที่ใบกำกับ"));
        head(QStringLiteral("Label19"), 3375, 4635, 0, t(who[0]));
        head(QStringLiteral("Text5"), 8055, 2020, 0, t("เลขประจำตัวผู้เสียภาษีอากร"));
        head(QStringLiteral("Label22"), 8055, 2020, 1, t(who[1]));
        head(QStringLiteral("Label23"), 8055, 2020, 2, t(who[2]));
        head(QStringLiteral("Label21"), 10110, 2010, 0, t("สถานประกอบการ"));
        head(QStringLiteral("Label24"), 10110, 1110, 1, t("สำนักงานใหญ่"));
        head(QStringLiteral("Label25"), 11265, 855, 1, t("สาขาที่"));
        head(QStringLiteral("Label18"), 12150, 1575, 0, t("มูลค่าสินค้า"));
        head(QStringLiteral("Label26"), 12150, 1575, 1, t("หรือบริการ"));
        head(QStringLiteral("Label20"), 13748, 1547, 0, t("จำนวนเงิน"));
        head(QStringLiteral("Label27"), 13748, 1547, 1, t("ภาษีมูลค่าเพิ่ม"));

        Section& d = layout.detail;
        d.height = 390;
        d.field(QStringLiteral("txtNo"), {30, 30, 645, 345}).center();
        d.field(QStringLiteral("txtTaxdate"), {697, 30, 1086, 345}).center();
        d.field(QStringLiteral("txtTaxno"), {1800, 30, 1560, 345}, QStringLiteral("taxno"));
        d.field(QStringLiteral("txtDescription"), {3375, 30, 4635, 345}, QStringLiteral("description"));
        // The column differs by side, and the item name is built from it, so the rows supplied
        // have to carry CustTaxID for sales and VenderTaxID for purchases.
        const QString taxId = sales ? QStringLiteral("CustTaxID") : QStringLiteral("VenderTaxID");
        d.field(QStringLiteral("txt") + taxId, {8055, 30, 2020, 345}, taxId).center();
        d.field(QStringLiteral("txtIsHeadOffice"), {10110, 30, 1110, 345}, QStringLiteral("IsHeadOffice")).center();
        d.field(QStringLiteral("txtBranchID"), {11265, 30, 855, 345}, QStringLiteral("BranchID")).center();
        d.field(QStringLiteral("txtAmount"), {12150, 30, 1575, 345}).right().fmt(kSigned);
        d.field(QStringLiteral("txtVat"), {13748, 30, 1547, 345}).right().fmt(kSigned);

        Section& rf = layout.reportFooter;
        rf.height = 615;
        rf.line({30, 30, kPrintWidth - 30, 0});
        rf.label(QStringLiteral("Text114"), {11040, 60, 1080, 345}, t("รวมทั้งสิ้น")).bold().right();
        rf.field(QStringLiteral("txtGrandAmount"), {12150, 60, 1575, 345}).bold().right().fmt(kSigned);
        rf.field(QStringLiteral("txtGrandVat"), {13755, 60, 1545, 345}).bold().right().fmt(kSigned);
        rf.line({30, 420, kPrintWidth - 30, 0}, true);
    }

    void reportStart() override {
        // Number and totals are cleared at the start, so running the same object again begins at 1
        // and does not add to earlier sums. The "VAT" margins are also applied here, after the
        // defaults the constructor set.
        m_no = 0;
        m_amount = m_vat = Decimal();
        applyMarginFile(layout, QStringLiteral("VAT"), gs_marginpath);
    }
    void format(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::PageHeader:
                s.setText(QStringLiteral("txtCompanyName"), m_heading.companyName);
                s.setText(QStringLiteral("txtAddress"), m_heading.address);
                s.setText(QStringLiteral("txtTaxID"), m_heading.taxNo);
                s.setText(QStringLiteral("txtOffice"), m_heading.office);
                s.setText(QStringLiteral("txtTaxmonth"), m_params.option(QStringLiteral("cboTaxmoth.text")).toString());
                s.setText(QStringLiteral("txtTaxYear"), m_params.option(QStringLiteral("cboTaxYear.text")).toString());
                break;
            case SectionKind::Detail: {
                if (!s.hasRow()) break;
                const QDate date = dateFromDb(s.value(QStringLiteral("taxdate")));
                s.setText(QStringLiteral("txtTaxdate"), date.isValid() ? gobjKeelwork().Date2Str(date) : QString());
                // Numbered through the whole report, across pages.
                s.setValue(QStringLiteral("txtNo"), ++m_no);
                const Decimal a = amount(s, QStringLiteral("amount"));
                const Decimal v = amount(s, QStringLiteral("vat"));
                // Written with setValue and not with put, so an amount of zero is printed in the
                // register and not blanked.
                s.setValue(QStringLiteral("txtAmount"), QVariant::fromValue(a));
                s.setValue(QStringLiteral("txtVat"), QVariant::fromValue(v));
                m_amount += a;
                m_vat += v;
                break;
            }
            case SectionKind::ReportFooter:
                // Without rows the grand totals stay blank.
                if (m_no > 0) {
                    s.setValue(QStringLiteral("txtGrandAmount"), QVariant::fromValue(m_amount));
                    s.setValue(QStringLiteral("txtGrandVat"), QVariant::fromValue(m_vat));
                }
                break;
            default:
                break;
        }
    }

private:
    static constexpr double kPrintWidth = 15345;
    // A column head on row 0, 1 or 2 of the three.
    void head(const QString& name, double left, double width, int row, const QString& caption) {
        // The rows start at 1755, 2052.5 and 2350. The last ends at 2650, just above the rule at
        // 2655, so there is no space for a fourth row.
        layout.pageHeader.label(name, {left, 1755.0 + row * 297.5, width, 300}, caption).bold().center();
    }

    ReportParams m_params;
    VatHeading m_heading;
    int m_no = 0;
    Decimal m_amount, m_vat;
};

}  // namespace

// Each make function returns a new object owned by the caller. They are the way in from outside,
// since the classes sit in an unnamed namespace, and changing a class needs no change for callers
// as long as these signatures stay.
std::unique_ptr<Report> makeTrialBalance(const ReportParams& p) { return std::make_unique<TrialBalance>(p); }
std::unique_ptr<Report> makeTrialThree(const ReportParams& p) { return std::make_unique<TrialThree>(p); }
std::unique_ptr<Report> makeTrialTwelve(const ReportParams& p) { return std::make_unique<TrialTwelve>(p); }
std::unique_ptr<Report> makeBalanceSplit(BalanceSplit kind, const ReportParams& p) {
    return std::make_unique<BalanceSplitLayout>(kind, p);
}
std::unique_ptr<Report> makeGeneralLedger(const ReportParams& p) { return std::make_unique<GeneralLedger>(p); }
std::unique_ptr<Report> makeAccountMovement(const ReportParams& p) { return std::make_unique<AccountMovement>(p); }

std::unique_ptr<Report> makeJournalListing(JournalOrder order, bool cancelled, const ReportParams& p) {
    return std::make_unique<JournalListing>(order, cancelled, p);
}
std::unique_ptr<Report> makeJournalSummary(JournalOrder order, const ReportParams& p) {
    return std::make_unique<JournalSummary>(order, p);
}

std::unique_ptr<Report> makeOtherIncomeListing(bool expense, bool byPerson, bool showName, const ReportParams& p) {
    return std::make_unique<OtherIncomeListing>(expense, byPerson, showName, p);
}

std::unique_ptr<Report> makeOpeningBalances(const ReportParams& p) { return std::make_unique<OpeningBalances>(p); }

std::unique_ptr<Report> makeAccountChart(const ReportParams& p) { return std::make_unique<AccountChart>(p); }

// Inside the leading column a voucher's lines come together by book and number.
QString journalListingOrder(JournalOrder order) {
    // The sort has to bring the rows of one voucher together for the groups of JournalListing: a
    // group ends when its key changes, so scattered rows would split a voucher into several blocks
    // with partial sums. rowitem comes last and orders the lines inside the voucher.
    switch (order) {
        case JournalOrder::Number:
            return QStringLiteral("ORDER BY docno, bookid, docdate, rowitem");
        case JournalOrder::Book:
            return QStringLiteral("ORDER BY bookid, docdate, docno, rowitem");
        case JournalOrder::Date:
            break;
    }
    return QStringLiteral("ORDER BY docdate, bookid, docno, rowitem");
}

QString journalSummaryOrder(JournalOrder order) {
    // The summary has one row per voucher and no groups, so this sort decides only the sequence of
    // lines. The leading column matches the one JournalSummary places at the left.
    switch (order) {
        case JournalOrder::Number:
            return QStringLiteral("ORDER BY docno, docdate, bookid");
        case JournalOrder::Book:
            return QStringLiteral("ORDER BY bookid, docdate, docno");
        case JournalOrder::Date:
            break;
    }
    return QStringLiteral("ORDER BY docdate, docno, bookid");
}

std::unique_ptr<Report> makeVoucherPatternListing(bool user, const ReportParams& p) {
    return std::make_unique<VoucherPatternListing>(user, p);
}

std::unique_ptr<Report> makeJournalPatternListing(const ReportParams& p) {
    return std::make_unique<JournalPatternListing>(p);
}

std::unique_ptr<Report> makeVatRegister(Side side, const VatHeading& heading, const ReportParams& p) {
    // A side other than Sales gives the purchase register.
    return std::make_unique<VatRegisterLayout>(side == Side::Sales, heading, p);
}

}  // namespace reports
