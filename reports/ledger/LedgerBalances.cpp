/*
 * Lays out and fills the general ledger's reports: trial balances, financial statements,
 * worksheet, account ledger and movement summary. A constructor places headings, detail items and
 * footer totals at fixed positions on the shared LedgerFrame; formatSection then computes the
 * figures of each row, writes them into the section and adds them to sums held in the object. The
 * report footer prints those sums and the object's own row count, so it has to come after the
 * details. The sums start at zero with the object and are not reset here, so a run needs a fresh
 * one from the factory functions at the end.
 */
#include "core/Maincode.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "reportengine/PrintProfile.h"
#include "reports/ledger/LedgerFrame.h"
#include "reports/ledger/LedgerLayouts.h"

using namespace rpt;

namespace reports {

namespace {

using namespace ledgerframe;

// Six columns of a year's balances (99,999,999,999.99) ending at the frame's right: three pairs
// of debit and credit.
constexpr double kColumnWidth = 1250;
// The columns touch, as each starts 1250 after the last, and the sixth ends at 10980. Even indexes
// are debits and odd ones credits; the loops below rely on that.
constexpr double kColumns[6] = {3480, 4730, 5980, 7230, 8480, 9730};

// A layout of an account's code and name and three pairs of debit and credit columns.
class PairedBalances : public LedgerFrame {
protected:
    using LedgerFrame::LedgerFrame;

    // The headings: the account's two, each pair's caption over it, debit and credit under it.
    // A caption's arrows reach across the room it has always had, centred over its pair, so
    // that they stand apart from the next pair's.
    void pairHeadings(const char* const (&pairs)[3]) {
        // The name column runs from 990 to 3465, 15 short of the first amount; the detail items of
        // the derived layouts use the same numbers and have to move with it.
        heading(QStringLiteral("Label9"), 45, 1980, 930, t("รหัสผังบัญชี"));
        heading(QStringLiteral("Label17"), 990, 1980, kColumns[0] - 1005, t("ชื่อผังบัญชี"));
        constexpr double kCaptionWidth = 2338;
        const char* const groups[3] = {"Label21", "Label22", "Label23"};
        // A pair is 2500 wide and its caption 2338, so the caption starts 81 into the pair: the
        // first spans 3561 to 5899 and the second starts at 6061, leaving 162 between them.
        for (int i = 0; i < 3; ++i)
            heading(QString::fromLatin1(groups[i]), kColumns[2 * i] + (2 * kColumnWidth - kCaptionWidth) / 2, 1680,
                    kCaptionWidth, t(pairs[i]), Align::Center);
        const char* const labels[6] = {"Label26", "Label27", "Label24", "Label25", "Label18", "Label20"};
        for (int i = 0; i < 6; ++i)
            heading(QString::fromLatin1(labels[i]), kColumns[i], 1980, kColumnWidth,
                    t(i % 2 ? "เครดิต(Cr)" : "เดบิต(Dr)"), Align::Right);
    }
};

// ---- full trial balance ------------------------------------------------------------------

class TrialBalance : public PairedBalances {
public:
    // The amounts have no field of the query behind them here; formatSection works them out and
    // fills them by the names in kItems and kGrand, which follow the order of kColumns.
    explicit TrialBalance(const ReportParams& p)
        : PairedBalances(QStringLiteral("Dsr_Gl_Trial"), t("รายงาน งบทดลอง"), p, QStringLiteral("txtHeadReport")) {
        pairHeadings({"<------------  ยอดยกมา  ------------>", "<---------  ยอดประจำงวด  --------->",
                      "<------------  ยอดยกไป  ------------>"});
        headingRows(2339);
        text(layout.detail, QStringLiteral("txtAccno"), 45, 930, QStringLiteral("accno"));
        text(layout.detail, QStringLiteral("txtAccname"), 990, kColumns[0] - 1005, QStringLiteral("accname"));
        for (int i = 0; i < 6; ++i) {
            money(layout.detail, QString::fromLatin1(kItems[i]), kColumns[i], kColumnWidth, kMoney);
            money(layout.reportFooter, QString::fromLatin1(kGrand[i]), kColumns[i], kColumnWidth, kMoney, 40).bold();
        }
        layout.reportFooter.height = 615;
        layout.reportFooter.line({kLeft, 410, kWidth, 0}, true);
    }

protected:
    // The printed count is m_rows, kept by formatSection itself. The other layouts below do the
    // same.
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::ReportFooter) {
            // With no row the grand totals are left unwritten. The last argument false makes a
            // zero total print and not go blank.
            for (int i = 0; i < 6; ++i)
                if (m_any) put(s, QString::fromLatin1(kGrand[i]), m_sums[i], false);
            s.setValue(QStringLiteral("txtCount_Grand"), m_rows);
            return;
        }
        if (s.kind() != SectionKind::Detail) return;
        // Indexes 0, 1, 4 and 5 are the brought-forward and carried-forward pairs. They are zeroed
        // before the test for a row, so a detail without one still gets a value in them.
        for (int i : {0, 1, 4, 5}) s.setValue(QString::fromLatin1(kItems[i]), QVariant::fromValue(DecimalSum()));
        if (!s.hasRow()) return;
        // Both opening amounts are netted first, so an account shows its opening balance on one
        // side: 100 debit and 30 credit make a net of 70 debit.
        const Sides bf = split(amount(s, QStringLiteral("amountbf_dr")) - amount(s, QStringLiteral("amountbf_cr")));
        const DecimalSum dr = amount(s, QStringLiteral("amountdr"));
        const DecimalSum cr = amount(s, QStringLiteral("amountcr"));
        // The closing balance is the net of opening and period. After an opening debit of 70, a
        // period of 20 debit and 120 credit gives 70 + 20 - 120 = -30, which split turns into the
        // closing pair. The period's own two amounts are not netted.
        const Sides cf = split(bf.dr + dr - (bf.cr + cr));
        const DecimalSum v[6] = {bf.dr, bf.cr, dr, cr, cf.dr, cf.cr};
        for (int i = 0; i < 6; ++i) {
            put(s, QString::fromLatin1(kItems[i]), v[i]);
            // The totals add the figures as split, not the raw ones, so a printed column adds up
            // to its own total.
            m_sums[i] += v[i];
        }
        m_any = true;
        ++m_rows;
    }

private:
    static constexpr const char* kItems[6] = {"txtBF_Dr", "txtBF_Cr", "txtDr", "txtCr", "txtBl_Dr", "txtBl_Cr"};
    static constexpr const char* kGrand[6] = {"txtGrandBF_Dr", "txtGrandBF_Cr", "txtGrandDr",
                                              "txtGrandCr",    "txtGrandBl_Dr", "txtGrandBl_Cr"};
    DecimalSum m_sums[6];
    bool m_any = false;
    int m_rows = 0;
};

// ---- three-month trial balance --------------------------------------------------------------

class TrialThree : public LedgerFrame {
public:
    // Balances stand in one signed column each, not in debit and credit pairs. Five columns of
    // 1400 start at 3960 and step by 1404, so the last one runs from 9576 to 10976.
    explicit TrialThree(const ReportParams& p)
        : LedgerFrame(QStringLiteral("Dsr_Gl_Trial_3"), t("รายงาน งบทดลอง 3 เดือน"), p,
                      QStringLiteral("txtHeadReport")) {
        heading(QStringLiteral("Label9"), 45, 1680, 1000, t("รหัสผังบัญชี"));
        heading(QStringLiteral("Label17"), 1050, 1680, 2900, t("ชื่อผังบัญชี"));
        const char* const heads[5] = {"Label27", "lblMonth1", "lblMonth2", "lblMonth3", "Label20"};
        // The MONTH texts hold the place of the month names, which are written when a page header
        // is formatted.
        const QString caps[5] = {t("ยอดยกมา"), QStringLiteral("MONTH1"), QStringLiteral("MONTH2"),
                                 QStringLiteral("MONTH3"), t("ยอดคงเหลือ")};
        for (int i = 0; i < 5; ++i) {
            const double x = 3960 + i * 1404;
            heading(QString::fromLatin1(heads[i]), x, 1680, 1400, caps[i], Align::Right);
            money(layout.detail, QString::fromLatin1(kItems[i]), x, 1400, kSigned);
            money(layout.reportFooter, QString::fromLatin1(kGrand[i]), x, 1400, kSigned, 40).bold();
        }
        text(layout.detail, QStringLiteral("txtAccno"), 45, 1000, QStringLiteral("accno"));
        text(layout.detail, QStringLiteral("txtAccname"), 1050, 2900, QStringLiteral("accname"));
    }

protected:
    // Names the account range under the title, with the caption the range itself carries.
    QString rangeLine() const override {
        const RangeValue acc = m_params.range(QStringLiteral("txtAccno"));
        return QStringLiteral("จาก ") + gobjKeelwork().ShowfindText(acc.caption, acc.from, acc.to, QString());
    }
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::PageHeader:
                // The dialog's parameters hold the month captions under the names of the labels
                // they fill, so one name serves both.
                for (int i = 1; i <= 3; ++i) {
                    const QString name = QStringLiteral("lblMonth%1").arg(i);
                    s.setText(name, m_params.option(name).toString());
                }
                break;
            case SectionKind::Detail: {
                // The closing balance is computed and not read from a column, so a detail without
                // a row gets zero in it.
                s.setValue(QStringLiteral("txtBalance"), QVariant::fromValue(DecimalSum()));
                if (!s.hasRow()) break;
                const DecimalSum v[4] = {amount(s, QStringLiteral("balancebf")), amount(s, QStringLiteral("month1")),
                                         amount(s, QStringLiteral("month2")), amount(s, QStringLiteral("month3"))};
                // The opening balance plus the three months, with their signs: 100 + 20 - 50 + 5
                // closes at 75.
                const DecimalSum closing = v[0] + v[1] + v[2] + v[3];
                // Covers the four figures that come from the query; the fifth, the closing
                // balance, is written and summed separately below.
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
    static constexpr const char* kItems[5] = {"txtBF", "txtMonth1", "txtMonth2", "txtMonth3", "txtBalance"};
    static constexpr const char* kGrand[5] = {"txtGrandBF", "txtGrandMonth1", "txtGrandMonth2", "txtGrandMonth3",
                                              "txtGrandBalance"};
    DecimalSum m_sums[5];
    bool m_any = false;
    int m_rows = 0;
};

// ---- twelve-month trial balance ---------------------------------------------------------------

class TrialTwelve : public LedgerFrame {
public:
    // Passes SAL to the frame as a further argument, which the other layouts here leave out, and
    // then reshapes the frame's own header and footer for the wider page.
    explicit TrialTwelve(const ReportParams& p)
        : LedgerFrame(QStringLiteral("Dsr_Gl_Trial_12"), t("รายงาน งบทดลอง 12 เดือน"), p,
                      QStringLiteral("txtReportName"), QStringLiteral("SAL")) {
        // A4 landscape: the header block spans the wider page.
        constexpr double wide = 15600;
        // The loop has to run before this class adds its own items. It moves whatever starts to
        // the right of 9000, and the later months' totals added below start there too.
        layout.printWidth = wide;
        for (Section* sec : {&layout.pageHeader, &layout.reportFooter})
            for (Item& it : sec->items) {
                // An item as wide as the frame is stretched to the new width; one at the right
                // edge keeps its size and moves by the width gained.
                if (it.rect.width() >= kWidth - 1)
                    it.rect.setWidth(wide - kLeft);
                else if (it.rect.left() > 9000)
                    it.rect.moveLeft(it.rect.left() + wide - kWidth - kLeft);
            }
        if (Item* label = layout.pageHeader.find(QStringLiteral("Label19"))) label->name = QStringLiteral("Label20");
        heading(QStringLiteral("Text5"), 45, 1680, 900, t("รหัสผังบัญชี"));
        // Twelve months of ten figures of baht each at the smallest size a reader reads; a
        // year's balances in every month have no room across the page and are refused.
        constexpr double monthWidth = 1140, monthLeft = wide - 12 * monthWidth;
        heading(QStringLiteral("Label21"), 945, 1680, monthLeft - 960, t("ชื่อผังบัญชี"));
        text(layout.detail, QStringLiteral("txtAccno"), 45, 900, QStringLiteral("accno"));
        text(layout.detail, QStringLiteral("txtAccname"), 945, monthLeft - 960, QStringLiteral("accname")).pt(10);
        for (int n = 1; n <= 12; ++n) {
            const double x = monthLeft + (n - 1) * monthWidth;
            // The caption stays empty until the page header is formatted. Being 6 narrower than
            // its step keeps a month's figure off its neighbour.
            heading(QStringLiteral("lblMonth%1").arg(n), x, 1680, monthWidth - 6, QString(), Align::Right).pt(10);
            money(layout.detail, QStringLiteral("txtMonth%1").arg(n), x, monthWidth - 6, kSigned).pt(10);
            money(layout.reportFooter, QStringLiteral("txtGrandMonth%1").arg(n), x, monthWidth - 6, kSigned, 40)
                .bold()
                .pt(10);
        }
        // The count's words in the room before the first month.
        Section& rf = layout.reportFooter;
        // The frame has to supply these three items, as they are used without a null check. They
        // end at 635, 1145 and 1870, short of the first month's total at 1920.
        rf.find(QStringLiteral("Text25"))->rect = {35, 40, 600, 330};
        rf.find(QStringLiteral("txtCount_Grand"))->rect = {645, 40, 500, 330};
        rf.find(QStringLiteral("Text26"))->rect = {1155, 40, monthLeft - 1205, 330};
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
                // The title given to the constructor is replaced here by one that carries the year
                // chosen in the dialog.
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
                for (int n = 0; n < 12; ++n) {
                    // The query's columns count from period1 to period12, as the item names do,
                    // while the sums count from 0.
                    const DecimalSum v = amount(s, QStringLiteral("period%1").arg(n + 1));
                    put(s, QStringLiteral("txtMonth%1").arg(n + 1), v);
                    m_sums[n] += v;
                }
                ++m_rows;
                break;
            case SectionKind::ReportFooter:
                // There is no test for rows here, so an empty report prints twelve zero totals.
                for (int n = 0; n < 12; ++n) put(s, QStringLiteral("txtGrandMonth%1").arg(n + 1), m_sums[n], false);
                s.setValue(QStringLiteral("txtCount_Grand"), m_rows);
                break;
            default:
                break;
        }
    }

private:
    DecimalSum m_sums[12];
    int m_rows = 0;
};

// ---- the balance split: statements, worksheet, ledger summary ---------------------------------

class BalanceSplitLayout : public PairedBalances {
public:
    // The base is built before m_kind is set, so name and title are static and take the kind as an
    // argument.
    BalanceSplitLayout(BalanceSplit kind, const ReportParams& p)
        : PairedBalances(name(kind), title(kind), p, QStringLiteral("txtHeadReport")), m_kind(kind) {
        Section& rf = layout.reportFooter;
        // The difference and grand-total rows take the frame's closing rule's place.
        if (kind != BalanceSplit::LedgerSummary)
            rf.items.removeIf([](const Item& it) { return it.kind == ItemKind::DoubleLine; });
        // The worksheet has six amount columns and its own footer, and returns early. The code
        // after this block serves the kinds with two amount columns.
        if (kind == BalanceSplit::Worksheet) {
            pairHeadings({"<------------  งบทดลอง  ------------>", "<---------  งบกำไรขาดทุน  --------->",
                          "<--------------  งบดุล  -------------->"});
            // Signed figures fill the details, while the sums below them use the format of the
            // money columns.
            for (int i = 0; i < 6; ++i) {
                money(layout.detail, QString::fromLatin1(kWorkItems[i]), kColumns[i], kColumnWidth, kSigned);
                money(rf, QString::fromLatin1(kWorkSums[i]), kColumns[i], kColumnWidth, kMoney, 40).bold();
            }
            headingRows(2339);
            text(layout.detail, QStringLiteral("txtAccno"), 45, 930, QStringLiteral("accno"));
            text(layout.detail, QStringLiteral("txtAccname"), 990, kColumns[0] - 1005, QStringLiteral("accname"));
            rf.line({kLeft, 390, kWidth, 0});
            // The caption of the difference sits under the first pair, which gets no difference of
            // its own and so leaves the room free.
            rf.label(QStringLiteral("Label28"), {kColumns[0], 437, 2 * kColumnWidth - 50, 330}, t("กำไร(ขาดทุน) ขั้นต้น"))
                .bold()
                .right();
            // Four items for the second and third pairs, hence the offset of 2 into kColumns. From
            // top to bottom the footer holds the sums at 40, the differences at 437 and the grand
            // totals at 810.
            for (int i = 0; i < 4; ++i) {
                const double x = kColumns[i + 2];
                money(rf, QString::fromLatin1(kWorkDiff[i]), x, kColumnWidth, kUnsigned, 437).bold();
                money(rf, QString::fromLatin1(kWorkGrand[i]), x, kColumnWidth, kMoney, 810).bold();
            }
            rf.line({kColumns[2], 800, 4 * kColumnWidth, 0});
            rf.line({kColumns[2], 1157, 4 * kColumnWidth, 0}, true);
            rf.height = 1275;
            return;
        }
        const bool summary = kind == BalanceSplit::LedgerSummary;
        // The ledger summary stands slightly apart from the two statements. Headings, details and
        // footer all derive from these three positions, so a column moves as a whole when one of
        // them changes.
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
        // The ledger summary ends with plain totals: no difference and no balancing row, which is
        // why it kept the frame's closing rule above.
        if (summary) {
            money(rf, QStringLiteral("txtGrandDr"), dr, 1530, kMoney, 40).bold();
            money(rf, QStringLiteral("txtGrandCr"), cr, 1530, kMoney, 40).bold();
            return;
        }
        // The statements name their plain sums txtSumDr and txtSumCr, because txtGrandDr and
        // txtGrandCr are the balanced totals two rows further down.
        money(rf, QStringLiteral("txtSumDr"), dr, 1530, kMoney, 30).bold();
        money(rf, QStringLiteral("txtSumCr"), cr, 1530, kMoney, 30).bold();
        rf.line({kLeft, 390, kWidth, 0});
        rf.label(QStringLiteral("Label28"), {dr - 2400, 437, 2350, 330}, t("กำไร(ขาดทุน) ขั้นต้น")).bold().right();
        money(rf, QStringLiteral("txtDiffDr"), dr, 1530, kUnsigned, 437).bold();
        money(rf, QStringLiteral("txtDiffCr"), cr, 1530, kUnsigned, 437).bold();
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
        // The ledger summary is always as at the start of txtDate. The other kinds read the
        // checkbox: ticked, they show txtDate from and to; otherwise the single date in txtAtDate.
        if (m_kind == BalanceSplit::LedgerSummary) {
            text = k.ShowfindAtDate(t("ณ วันที่"), m_params.range(QStringLiteral("txtDate")).from, QString());
        } else if (m_params.option(QStringLiteral("chkRangDate")).toBool()) {
            const RangeValue d = m_params.range(QStringLiteral("txtDate"));
            text = k.ShowfindDate(t("วันที่เอกสาร"), d.from, d.to, QString());
        } else {
            text = k.ShowfindAtDate(t("ณ วันที่"), m_params.range(QStringLiteral("txtAtDate")).from, QString());
        }
        const RangeValue acc = m_params.range(QStringLiteral("txtAccno"));
        // The date text goes in as the last argument, so that dates and accounts end up in one
        // line.
        return QStringLiteral("จาก ") + k.ShowfindText(t("รหัสผังบัญชี"), acc.from, acc.to, text);
    }
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::Detail) {
            // A detail without a row is neither filled nor counted.
            if (s.hasRow()) detail(s);
        } else if (s.kind() == SectionKind::ReportFooter) {
            s.setValue(QStringLiteral("txtCount_Grand"), m_rows);
            footer(s);
        }
    }

private:
    static QString name(BalanceSplit k) {
        // The ledger summary leaves the switch and takes the return after it, so every path gives
        // a name. Without a default label a compiler can warn when BalanceSplit gains a value not
        // handled here; title follows the same pattern.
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
        // The account is netted before it is shown, so it stands on one side: 500 debit against
        // 620 credit is a net of -120.
        const Sides b = split(amount(s, QStringLiteral("amountdr")) - amount(s, QStringLiteral("amountcr")));
        ++m_rows;
        // The kinds with two columns use only the first two of the six sums, and the footer reads
        // them back from there.
        if (m_kind != BalanceSplit::Worksheet) {
            put(s, QStringLiteral("txtDr"), b.dr);
            put(s, QStringLiteral("txtCr"), b.cr);
            m_sum[0] += b.dr;
            m_sum[1] += b.cr;
            return;
        }
        const int type = s.value(QStringLiteral("typeid")).toInt();
        // The type decides which pair repeats the balance: 1 to 3 the third pair, 4 and 5 the
        // second. With any other type the account shows in the trial balance pair alone and takes
        // no part in the differences below.
        const bool sheet = type >= 1 && type <= 3;
        const bool profit = type == 4 || type == 5;
        // An account of type 4 with b.dr at 120 puts 120 in slots 0 and 2 and zero in the rest; of
        // type 2 it would be slots 0 and 4.
        const DecimalSum v[6] = {b.dr,
                                 b.cr,
                                 profit ? b.dr : DecimalSum(),
                                 profit ? b.cr : DecimalSum(),
                                 sheet ? b.dr : DecimalSum(),
                                 sheet ? b.cr : DecimalSum()};
        for (int i = 0; i < 6; ++i) {
            put(s, QString::fromLatin1(kWorkItems[i]), v[i]);
            m_sum[i] += v[i];
        }
    }
    void footer(SectionRun& s) {
        if (m_kind == BalanceSplit::LedgerSummary) {
            // With no row the totals stay unwritten, while the count has already been set to 0 by
            // formatSection.
            if (m_rows > 0) {
                put(s, QStringLiteral("txtGrandDr"), m_sum[0], false);
                put(s, QStringLiteral("txtGrandCr"), m_sum[1], false);
            }
            return;
        }
        if (m_kind != BalanceSplit::Worksheet) {
            // The test covers the plain sums only. The closing rows are written for an empty
            // statement too, with zeros.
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
        // Pair 0 takes sums 2 and 3, pair 1 sums 4 and 5; the trial balance pair in 0 and 1 is
        // left out. Here a zero difference goes blank.
        for (int pair = 0; pair < 2; ++pair)
            closePair(s, m_sum[2 + 2 * pair], m_sum[3 + 2 * pair], QString::fromLatin1(kWorkDiff[2 * pair]),
                      QString::fromLatin1(kWorkDiff[2 * pair + 1]), QString::fromLatin1(kWorkGrand[2 * pair]),
                      QString::fromLatin1(kWorkGrand[2 * pair + 1]), true);
    }
    // The difference on the side that balances the pair, and the two equal grand totals.
    static void closePair(SectionRun& s, const DecimalSum& dr, const DecimalSum& cr, const QString& diffDr,
                          const QString& diffCr, const QString& grandDr, const QString& grandCr, bool blankZero) {
        // With 300 debit and 500 credit the difference is -200: 200 prints on the debit side and
        // both grand totals are 500. With 500 and 300 the 200 prints on the credit side and both
        // are again 500.
        const DecimalSum diff = dr - cr;
        // Both items are hidden first, so that the side without a difference stays empty.
        s.setVisible(diffDr, false);
        s.setVisible(diffCr, false);
        if (diff.isNegative())
            put(s, diffDr, diff.abs());
        else
            put(s, diffCr, diff, blankZero);
        // The smaller side is raised by the difference, so the two totals agree by construction.
        // They cannot serve as a check that the accounts balance.
        put(s, grandDr, dr + (diff.isNegative() ? diff.abs() : DecimalSum()), false);
        put(s, grandCr, cr + (diff.isNegative() ? DecimalSum() : diff), false);
    }

    static constexpr const char* kWorkItems[6] = {"txtTr_Dr", "txtTr_Cr", "txtPl_Dr",
                                                  "txtPl_Cr", "txtBl_Dr", "txtBl_Cr"};
    static constexpr const char* kWorkSums[6] = {"txtSumTr_Dr", "txtSumTr_Cr", "txtSumPl_Dr",
                                                 "txtSumPl_Cr", "txtSumBl_Dr", "txtSumBl_Cr"};
    static constexpr const char* kWorkDiff[4] = {"txtDiffPl_Dr", "txtDiffPl_Cr", "txtDiffBl_Dr", "txtDiffBl_Cr"};
    static constexpr const char* kWorkGrand[4] = {"txtGrandPl_Dr", "txtGrandPl_Cr", "txtGrandBl_Dr", "txtGrandBl_Cr"};
    BalanceSplit m_kind;
    DecimalSum m_sum[6];
    int m_rows = 0;
};

// ---- general ledger --------------------------------------------------------------------------

class GeneralLedger : public LedgerFrame {
public:
    // Prints one group per account: a header with the opening balance, the document lines with a
    // running balance, and a footer that closes the account. The choice of a new page per account
    // also decides whether the report has a grand total.
    explicit GeneralLedger(const ReportParams& p)
        : LedgerFrame(QStringLiteral("Dsr_Gl_GeneralLedger"), t("รายงาน บัญชีแยกประเภท"), p, QStringLiteral("Text12")),
          m_newPage(p.option(QStringLiteral("chkNewPage")).toBool()) {
        heading(QStringLiteral("Label27"), 45, 1680, 900, t("รหัสผังบัญชี"));
        heading(QStringLiteral("Label10"), 1050, 1680, 1695, t("ชื่อผังบัญชี"));
        heading(QStringLiteral("Label28"), kDep, 1680, 800, t("แผนก"));
        heading(QStringLiteral("Label6"), kProject, 1680, 900, t("โครงการ"));
        heading(QStringLiteral("Label29"), 45, 1980, 900, t("วันที่เอกสาร"));
        heading(QStringLiteral("Label16"), 945, 1980, 1200, t("เลขที่เอกสาร"));
        heading(QStringLiteral("Label12"), 2145, 1980, 600, t("สมุด"));
        heading(QStringLiteral("Label17"), kProject + 900, 1980, 2700, t("คำอธิบาย"));
        heading(QStringLiteral("Label11"), kDr, 1980, kMoneyWidth, t("เดบิต"), Align::Right);
        heading(QStringLiteral("Label14"), kCr, 1980, kMoneyWidth, t("เครดิต"), Align::Right);
        heading(QStringLiteral("Label20"), kBl, 1980, kMoneyWidth, t("คงเหลือ"), Align::Right);
        headingRows(2339);

        // Grouping on accno needs the rows sorted by it. An account that came back later would
        // open a second group, be counted twice and restart from its opening balance.
        Group& g = layout.addGroup(QStringLiteral("accno"), QStringLiteral("Accno"), QStringLiteral("GroupFooter2"));
        Section& h = g.header;
        h.height = 345;
        text(h, QStringLiteral("txtAccno"), 45, 900, QStringLiteral("accno")).bold();
        text(h, QStringLiteral("txtaccname"), 945, 4200, QStringLiteral("accname")).bold();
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
        // The description starts at 4445 and is 2650 wide, so it ends at 7095, 50 before the debit
        // column.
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
        // The three rows stand at 30, 360 and 690, one step of 330 apart; the rules at 690 and
        // 1000 enclose the last one, the balanced totals.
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
        // When each account has pages of its own, the grand total is not printed.
        rf.visible = !m_newPage;
    }

protected:
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::GroupHeader: {
                // Counted once per account header, so the printed count is of accounts and not of
                // document lines.
                ++m_rows;
                // The opening balance is a column of the row that opens the group. It is signed,
                // and a negative value is a credit balance.
                m_balance = amount(s, QStringLiteral("balancebf"));
                const Sides bf =
                    m_balance.isNegative() ? Sides{DecimalSum(), m_balance.abs()} : Sides{m_balance, DecimalSum()};
                put(s, QStringLiteral("txtBF_Dr"), bf.dr);
                put(s, QStringLiteral("txtBF_Cr"), bf.cr);
                put(s, QStringLiteral("txtBF_Bl"), m_balance, false);
                // The sums start from the opening balance and not from zero. That keeps m_balance
                // equal to m_sumDr less m_sumCr throughout the account.
                m_sumDr = bf.dr;
                m_sumCr = bf.cr;
                break;
            }
            case SectionKind::Detail: {
                if (!s.hasRow()) break;
                // A date that cannot be read prints as blank.
                const QDate date = dateFromDb(s.value(QStringLiteral("docdate")));
                s.setText(QStringLiteral("txtDocdate"), date.isValid() ? gobjKeelwork().Date2Str(date) : QString());
                const DecimalSum dr = amount(s, QStringLiteral("amountdr"));
                const DecimalSum cr = amount(s, QStringLiteral("amountcr"));
                // An opening of -100 followed by a line of 300 debit and 50 credit leaves a
                // balance of 150; the sums are then 300 debit and 50 + 100 = 150 credit.
                m_balance += dr - cr;
                m_sumDr += dr;
                m_sumCr += cr;
                // A row with a null docno carries no document. Its debit and credit are not
                // written, though they still enter the sums, and the balance prints as usual.
                const bool line = !s.isNull(QStringLiteral("docno"));
                if (line) {
                    put(s, QStringLiteral("txtDr"), dr);
                    put(s, QStringLiteral("txtCr"), cr);
                }
                put(s, QStringLiteral("txtBl"), m_balance, false);
                break;
            }
            case SectionKind::GroupFooter: {
                // The difference is written on the smaller side to balance the account: with 300
                // debit and 150 credit, 150 goes to the credit side and both closing totals are
                // 300.
                const DecimalSum diff = m_sumDr - m_sumCr;
                put(s, QStringLiteral("txtSumDr"), m_sumDr, false);
                put(s, QStringLiteral("txtSumCr"), m_sumCr, false);
                put(s, QStringLiteral("txtDiffDr"), diff.isNegative() ? diff.abs() : DecimalSum());
                put(s, QStringLiteral("txtDiffCr"), diff.isNegative() ? DecimalSum() : diff);
                const DecimalSum closing = diff.isNegative() ? m_sumCr : m_sumDr;
                put(s, QStringLiteral("txtBalanceDr"), closing, false);
                put(s, QStringLiteral("txtBalanceCr"), closing, false);
                // Adds the larger side of each account, so accounts closing at 300 and 120 make
                // 420. The report footer prints this one sum in both columns.
                m_grand += closing;
                // The break is asked for only while rows remain, so the last account is not
                // followed by an empty page.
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
    // The amount columns follow one another at 1275 from kDr, and the balance ends at 10970. The
    // description gets what lies between kProject and kDr, so moving either changes its room.
    static constexpr double kDep = 2745;
    static constexpr double kProject = 3545;
    static constexpr double kDr = 7145;
    static constexpr double kCr = 8420;
    static constexpr double kBl = 9695;
    static constexpr double kMoneyWidth = 1275;
    bool m_newPage;
    // Balance and both sums are set anew at each account header, while m_grand runs through the
    // whole report.
    DecimalSum m_balance, m_sumDr, m_sumCr, m_grand;
    int m_rows = 0;
};

// ---- account movement -----------------------------------------------------------------------------

class AccountMovement : public LedgerFrame {
public:
    // Uses the two amount positions of the financial statements, but shows debit and credit as the
    // query gives them, without netting one against the other.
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
                // The title is written again for the page header, as it names the chosen
                // transaction and whether accounts with a zero balance are shown. The checkbox
                // affects only the wording here; which rows arrive is up to the query.
                s.setText(QStringLiteral("txtHeadReport"),
                          t("รายงาน สรุปยอดเคลื่อนไหว // ") + m_params.option(QStringLiteral("cboTrans.text")).toString() +
                              (m_params.option(QStringLiteral("chkMovement")).toBool() ? t("-แสดงยอดบัญชีที่เป็นศูนย์")
                                                                                       : t("-ไม่แสดงยอดบัญชีที่เป็นศูนย์")));
                break;
            case SectionKind::Detail: {
                if (!s.hasRow()) break;
                const DecimalSum dr = amount(s, QStringLiteral("amountdr"));
                const DecimalSum cr = amount(s, QStringLiteral("amountcr"));
                put(s, QStringLiteral("txtDr"), dr);
                put(s, QStringLiteral("txtCr"), cr);
                // An account with 500 debit and 620 credit adds 500 and 620 to the totals, where
                // the statements above would add only the net.
                m_dr += dr;
                m_cr += cr;
                ++m_rows;
                break;
            }
            case SectionKind::ReportFooter:
                s.setValue(QStringLiteral("txtCount_Grand"), m_rows);
                // An empty report shows a count of 0 and leaves both totals unwritten.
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
    DecimalSum m_dr, m_cr;
    int m_rows = 0;
};

}  // namespace

// The layout classes stay private to this unit and callers hold them as Report. Each call makes a
// new object, which is what starts the sums and counts at zero.
std::unique_ptr<Report> makeTrialBalance(const ReportParams& p) { return std::make_unique<TrialBalance>(p); }
std::unique_ptr<Report> makeTrialThree(const ReportParams& p) { return std::make_unique<TrialThree>(p); }
std::unique_ptr<Report> makeTrialTwelve(const ReportParams& p) { return std::make_unique<TrialTwelve>(p); }
// One class serves the four kinds; the kind fixes the layout's name, title, columns and footer
// when it is built and cannot change afterwards.
std::unique_ptr<Report> makeBalanceSplit(BalanceSplit kind, const ReportParams& p) {
    return std::make_unique<BalanceSplitLayout>(kind, p);
}
std::unique_ptr<Report> makeGeneralLedger(const ReportParams& p) { return std::make_unique<GeneralLedger>(p); }
std::unique_ptr<Report> makeAccountMovement(const ReportParams& p) { return std::make_unique<AccountMovement>(p); }

}  // namespace reports
