/*
 * Builds the layouts of four printed ledger lists and fills in the parts that plain column binding
 * can't: indents, debit and credit marks, tick text, counts and totals. Constructors lay out
 * headings, fields and columns once, and formatSection then runs for a section at a time and
 * writes the values of the current row. The two pattern listings share a base that moves the
 * column headings into a group header and passes sections on to formatBlock and formatLine.
 * Counters and sums live in the report object and build up as sections are formatted, so footers
 * depend on the detail rows having gone before. Callers get the reports through the factory
 * functions at the end, as the concrete classes are local to this source.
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

// ---- opening balances ---------------------------------------------------------------------------

class OpeningBalances : public LedgerFrame {
public:
    // The item names given here are the keys that formatSection uses later, so a renamed field
    // must be renamed there too. The amount columns are placed from the right edge by kDr and kCr,
    // while the text columns have fixed positions.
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
    // Gives the account range together with the category chosen. An option that is missing or not
    // a number converts to 0 and so reads as all categories.
    QString rangeLine() const override {
        const int type = m_params.option(QStringLiteral("cboTypeid")).toInt();
        // The option holds the category's number and its ".text" companion the wording to print.
        // With type 3 the wording is appended to the prefix; with 0 or a negative number it isn't
        // read.
        const QString category = type > 0 ? t("รหัสหมวด ") + m_params.option(QStringLiteral("cboTypeid.text")).toString()
                                          : t("รหัสหมวด ทั้งหมด");
        return QStringLiteral("จาก ") + rangeText(m_params.range(QStringLiteral("txtAccno")), category);
    }
    // Refuses every row because the class keeps its own count in m_rows.
    bool countsRow(const SectionRun&) const override { return false; }
    // Detail rows add to the sums and the report footer prints them, so the footer must be
    // formatted after the last row.
    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::ReportFooter) {
            // The count is written even when it is 0, while the two sums are written only when at
            // least one row was added.
            s.setValue(QStringLiteral("txtCount_Grand"), m_rows);
            if (m_rows > 0) {
                put(s, QStringLiteral("txtSumdr"), m_dr, false);
                put(s, QStringLiteral("txtSumcr"), m_cr, false);
            }
            return;
        }
        // A detail section without a current row must neither raise the count nor add to the sums.
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        ++m_rows;
        // Each amount is read once and used for both the total and the printed cell, so the two
        // come from the same figure.
        const DecimalSum dr = amount(s, QStringLiteral("amountdr"));
        const DecimalSum cr = amount(s, QStringLiteral("amountcr"));
        m_dr += dr;
        m_cr += cr;
        put(s, QStringLiteral("txtdr"), dr);
        put(s, QStringLiteral("txtcr"), cr);
    }

private:
    static constexpr double kMoneyWidth = 1800;
    // Credit ends flush with the frame's right edge and debit ends where credit begins: kDr lies
    // 1800 left of kCr and 3600 left of the edge.
    static constexpr double kCr = kLeft + kWidth - kMoneyWidth;
    static constexpr double kDr = kCr - kMoneyWidth;
    // Running totals over the detail rows. Nothing here sets them back, so a report object is good
    // for one pass over its rows.
    DecimalSum m_dr, m_cr;
    int m_rows = 0;
};

// ---- chart of accounts --------------------------------------------------------------------------

class AccountChart : public LedgerFrame {
public:
    // The category name stands in the page header, which works because formatSection starts a new
    // page after each category that has rows following it.
    explicit AccountChart(const ReportParams& p)
        : LedgerFrame(QStringLiteral("Dsr_Gl_AccChart"), t("รายงาน ข้อมูลผังบัญชี"), p, QStringLiteral("Text12"),
                      QStringLiteral("SYS")) {
        heading(QStringLiteral("Label21"), 59, 1680, 980, t("หมวด"));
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
        // The number and name get no column here, since formatSection writes both with their
        // indent.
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
            // A break is asked for only while rows remain, so the last category doesn't push out
            // an empty page.
            s.setNewPageAfter(s.moreRows());
            return;
        }
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        // With control accounts in the chart a detail account stands one step further in.
        const int level = s.value(QStringLiteral("level_acc")).toInt();
        const bool parents = s.value(QStringLiteral("parents")).toInt() > 0;
        // Level 1 is the outermost step, and level 0 or less adds nothing. For example, level 3
        // with subaccount 1 gives 1 + 2 = 3 steps when parents is above 0, but only 2 steps when
        // it is 0, as subaccount is then ignored.
        const int depth = (parents ? s.value(QStringLiteral("subaccount")).toInt() : 0) + (level > 0 ? level - 1 : 0);
        // Five spaces a step, so a depth of 3 puts 15 spaces before both the number and the name.
        const QString indent(5 * depth, u' ');
        s.setText(QStringLiteral("txtAccno"), indent + s.text(QStringLiteral("accno")));
        s.setText(QStringLiteral("txtAccname"), indent + s.text(QStringLiteral("accname")));
    }
};

// ---- voucher patterns and user templates ----------------------------------------------------------

// The listing frame with the column headings in each block's header, the page header
// ending under the range line.
class BlockListing : public LedgerFrame {
public:
    // The key is the column whose value makes a block. The group is added here, before a derived
    // constructor's body runs, because caption and value need it to exist.
    BlockListing(const QString& name, const QString& title, const ReportParams& p, const QString& key)
        : LedgerFrame(name, title, p, QStringLiteral("Text12"), QStringLiteral("SYS")) {
        Section& ph = layout.pageHeader;
        // Only line items lying below 1700 are dropped; labels, fields and higher lines stay. The
        // shortened header would otherwise still carry rules meant for column headings, which here
        // belong to the block header.
        ph.items.removeIf([](const Item& it) { return it.kind == ItemKind::Line && it.rect.top() > 1700; });
        ph.height = 1680;
        setReportFooter(QStringLiteral("txtSumRec"));
        Group& g = layout.addGroup(key, QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"));
        g.footer.line({kLeft, 20, kWidth, 0});
        g.footer.height = 60;
    }

protected:
    // Puts a bold label into the first group's header and returns the item for further changes
    // such as alignment. No other group may be added ahead of the block's own, or the captions
    // would land in the wrong header.
    Item& caption(const QString& name, double left, double top, double width, const QString& text) {
        return layout.groups[0].header.label(name, {left, top, width, 300}, text).bold();
    }
    Item& value(const QString& name, double left, double top, double width, const QString& column) {
        return layout.groups[0].header.field(name, {left, top, width, 300}, column).bold();
    }
    // Blocks are counted in m_blocks instead of rows, so no row is to be counted.
    bool countsRow(const SectionRun&) const override { return false; }
    // The block header's own steps when a row is current.
    virtual void formatBlock(SectionRun&) {}
    // Called for each detail section that has a current row; the default leaves the bound columns
    // as they are.
    virtual void formatLine(SectionRun&) {}
    // Derived listings override formatBlock and formatLine and leave this method alone, so that
    // the block count goes on working for them.
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::GroupHeader:
                // A header without a row is not a block: it is neither counted nor formatted, and
                // a listing without data shows 0 in its footer.
                if (!s.hasRow()) break;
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

// One layout serves both kinds of pattern; the flag picks the report name, the title, the grouping
// column and the codes that formatLine accepts.
class VoucherPatternListing : public BlockListing {
public:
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
        // Left without a column because formatLine turns the stored code into the printed mark.
        text(d, QStringLiteral("txtDrCr"), 45, 700);
        text(d, QStringLiteral("txtDescription"), 800, 4000, QStringLiteral("row_desc"));
        text(d, QStringLiteral("txtAccNo"), 4850, 1500, QStringLiteral("accno"));
        text(d, QStringLiteral("txtAccName"), 6400, 4580, QStringLiteral("accname"));
        // Set after the base constructor has run, which is early enough since only formatLine
        // reads it.
        m_user = user;
    }

protected:
    // A debit row "DR", a credit row "  CR" standing in; system patterns store "D" or "C".
    void formatLine(SectionRun& s) override {
        // Spaces and letter case are evened out before comparing, so a stored " c " counts as "C".
        const QString side = s.text(QStringLiteral("drcr")).trimmed().toUpper();
        // The codes are matched whole and by kind: "C" is a credit in a system pattern but matches
        // nothing in a user template, where "CR" is expected. A code that matches neither side
        // prints blank.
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
    explicit JournalPatternListing(const ReportParams& p)
        : BlockListing(QStringLiteral("Dsr_Gl_Pattern"), t("รายงาน รูปแบบรายวัน"), p, QStringLiteral("patternid")) {
        Section& h = layout.groups[0].header;
        caption(QStringLiteral("Label26"), 45, 60, 900, t("รูปแบบ"));
        value(QStringLiteral("txtPatternName"), 960, 60, 6000, QStringLiteral("patternname"));
        // The text is supplied for each block by formatBlock, because it joins the tick mark with
        // a fixed caption.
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
        // A null or non-numeric flag converts to 0 and shows unticked, while any other number, -1
        // included, shows ticked.
        const bool allocated = s.value(QStringLiteral("allowcate")).toInt() != 0;
        s.setText(QStringLiteral("chkAllowcate"),
                  (allocated ? QStringLiteral("[X] ") : QStringLiteral("[  ] ")) + t("จัดสรรตามเปอร์เซ็นต์"));
    }
    // Amounts are only printed line by line; unlike the opening balances, this listing adds up no
    // totals.
    void formatLine(SectionRun& s) override {
        put(s, QStringLiteral("txtdr"), amount(s, QStringLiteral("amountdr")));
        put(s, QStringLiteral("txtcr"), amount(s, QStringLiteral("amountcr")));
    }

private:
    static constexpr double kMoneyWidth = 1800;
    static constexpr double kCr = kLeft + kWidth - kMoneyWidth;
    static constexpr double kDr = kCr - kMoneyWidth;
};

}  // namespace

std::unique_ptr<Report> makeOpeningBalances(const ReportParams& p) { return std::make_unique<OpeningBalances>(p); }

std::unique_ptr<Report> makeAccountChart(const ReportParams& p) { return std::make_unique<AccountChart>(p); }

// The flag chooses user templates when true and system patterns when false, and must agree with
// the rows supplied, since the grouping column and the side codes differ. The caller owns the
// report returned.
std::unique_ptr<Report> makeVoucherPatternListing(bool user, const ReportParams& p) {
    return std::make_unique<VoucherPatternListing>(user, p);
}

std::unique_ptr<Report> makeJournalPatternListing(const ReportParams& p) {
    return std::make_unique<JournalPatternListing>(p);
}

}  // namespace reports
