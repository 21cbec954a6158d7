/*
 * Builds the printed layouts of the bank-book reports and fills the cells that no single query
 * column supplies. Each layout's constructor places columns, groups and footers once;
 * formatSection is then called for each section printed and sets the texts and amounts worked out
 * from the row. The listing and balance layouts work row by row, while the statement carries a
 * running balance from header to lines to footers, so its sections must be formatted in print
 * order. A static table declares the five document listings, and the make functions at the end
 * hand out the layouts.
 */
#include "reports/bank/BankLayouts.h"

#include "core/Utf8.h"
#include "db/DbValue.h"
#include "reportengine/ReportFormat.h"

using namespace rpt;

namespace reports {

namespace {

const QString kMargin = QStringLiteral("CHQ");
// The part after the semicolon is the form for negative amounts: -1250.5 prints as (1,250.50).
// kPlain has no such part.
const QString kSigned = QStringLiteral("#,##0.00;(#,##0.00)");
const QString kPlain = QStringLiteral("#,##0.00");
constexpr double kLeft = ListingFrame::kLeft;
constexpr double kWidth = ListingFrame::kWidth;

// A total under the column of `over`.
Item& totalUnder(Section& s, const QString& name, const Item& over, double top = 40) {
    // Left edge and width are taken from the column's item, so the total stays under its column
    // when the widths change. Only the top is the caller's choice.
    return s.field(name, {over.rect.left(), top, over.rect.width(), 300}).right().bold().fmt(kSigned);
}

// The count captions of a footer moved to its left, from x.
void countAt(Section& s, const QStringList& names, double x) {
    // One width for each position: caption, count, caption. A call may therefore pass three names
    // at most.
    const double widths[] = {1100, 700, 1200};
    for (int i = 0; i < names.size(); ++i)
        if (Item* it = s.find(names[i])) {
            // From x = 1300 the three items start at 1300, 2420 and 3140, each one its
            // predecessor's width plus a gap of 20 further on. A name not found in the section is
            // skipped and takes no room.
            it->rect = {x, it->rect.top(), widths[i], it->rect.height()};
            it->align = i == 1 ? Align::Center : Align::Left;
            x += widths[i] + 20;
        }
}

// ---- bank documents -----------------------------------------------------------------------------

class BankListingLayout : public ListingFrame {
public:
    // The kind of document decides the columns here and the cells filled in formatSection, so both
    // go by the same m_transfer.
    BankListingLayout(const BankListingDecl& d, const ReportParams& p)
        : ListingFrame(d.layout, d.title, kMargin, p), m_transfer(d.transfer()) {
        const Column date =
            Column::date(u8("วันที่เอกสาร"), QStringLiteral("txtDocDate"), QStringLiteral("docdate"), 1200);
        const Column number(u8("เลขที่เอกสาร"), QStringLiteral("txtDocNo"), QStringLiteral("docno"), 1400);
        auto amount = [](double width) {
            return Column::money(u8("จำนวนเงิน"), QStringLiteral("txtNetAmount"), QStringLiteral("amount"), width,
                                 kSigned, SumScope::Group);
        };
        // Both sets of columns add up to a width of 10935, as do those of the two other layouts.
        // Widening one column means narrowing another. The two book columns of a transfer name no
        // query field, because formatSection composes their text.
        if (m_transfer)
            setColumns({date,
                        number,
                        {u8("จาก สมุดเงินฝาก"), QStringLiteral("txtAccID_Out"), {}, 2900},
                        {u8("เข้า สมุดเงินฝาก"), QStringLiteral("txtAccID_IN"), {}, 2900},
                        {u8("เลขที่เช็ค"), QStringLiteral("txtChqNo"), QStringLiteral("chqno"), 1235},
                        amount(1300)});
        else
            setColumns({date,
                        number,
                        {u8("เลขที่สมุดเงินฝาก"), QStringLiteral("txtAccID"), QStringLiteral("acc_id"), 1500},
                        {u8("ชื่อสมุดเงินฝาก"), QStringLiteral("txtAccName"), QStringLiteral("acc_name"), 2600},
                        {u8("ธนาคาร"), QStringLiteral("txtBankID"), QStringLiteral("bankid"), 900},
                        {u8("สาขาธนาคาร"), QStringLiteral("txtBankBranchName"), QStringLiteral("bankbranchname"), 1835},
                        amount(1500)});
        // Groups follow the document date, so the rows must come ordered by docdate. Otherwise a
        // date would be split into several groups, each with its own count and sum.
        addCountedGroup(QStringLiteral("docdate"), QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"));
        setReportFooter(QStringLiteral("txtCount_Grand"));
    }

protected:
    void formatSection(SectionRun& s) override {
        // Only detail lines with a row behind them are filled; a report without data would have no
        // values to read.
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        // The date on its group's first row only.
        s.setText(QStringLiteral("txtDocDate"),
                  groupRowCount() == 1 ? m_dates.of(s.value(QStringLiteral("docdate"))) : QString());
        // The query columns accid_out and accid_in, with their names, exist for transfers only,
        // and so do the two cells set here.
        if (m_transfer) {
            s.setText(QStringLiteral("txtAccID_Out"), book(s, "accid_out", "accname_out"));
            s.setText(QStringLiteral("txtAccID_IN"), book(s, "accid_in", "accname_in"));
        }
    }

private:
    // A book as its code, "//" and its name; the code stays when the name is missing.
    static QString book(const SectionRun& s, const char* id, const char* name) {
        // Code 101 with the name Main gives "101//Main", and without a name "101//".
        return s.text(QLatin1String(id)) + QStringLiteral("//") + s.text(QLatin1String(name));
    }

    bool m_transfer;
    DateTexts m_dates;
};

// ---- balances as at a date ---------------------------------------------------------------------

class BalanceLayout : public ListingFrame {
public:
    // One line for each book, without groups; only the report footer counts and totals.
    explicit BalanceLayout(const ReportParams& p)
        : ListingFrame(QStringLiteral("Dsr_Chq_AccRemain"), u8("รายงาน ยอดคงเหลือ"), kMargin, p) {
        // The amount column names no query field: the balance is the sum of two columns and is set
        // in formatSection.
        setColumns(
            {{u8("เลขที่สมุดเงินฝาก"), QStringLiteral("txtAccID"), QStringLiteral("acc_id"), 1800},
             {u8("ชื่อสมุดเงินฝาก"), QStringLiteral("txtAccName"), QStringLiteral("acc_name"), 3400},
             {u8("ธนาคาร"), QStringLiteral("txtBankName"), QStringLiteral("bankname"), 2200},
             {u8("สาขาธนาคาร"), QStringLiteral("txtBankbranchname"), QStringLiteral("bankbranchname"), 2035},
             Column::money(u8("จำนวนเงิน"), QStringLiteral("txtNetAmount"), {}, 1500, kSigned, SumScope::Report)});
        setReportFooter(QStringLiteral("txtCount_Grand"));
    }

protected:
    void formatSection(SectionRun& s) override {
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        // What the book started with plus its net movement up to the date: 1,000.00 brought
        // forward and -250.00 moved give 750.00. balanceQuery turns missing amounts into 0, so
        // both parts are there for every book.
        const DecimalSum balance =
            amountOf(s.value(QStringLiteral("bf_term"))) + amountOf(s.value(QStringLiteral("moved")));
        // The amount is set as a value and not as text, which leaves its printed form to the
        // column's format.
        s.setValue(QStringLiteral("txtNetAmount"), QVariant::fromValue(balance));
    }
};

// ---- bank statement ----------------------------------------------------------------------------

class StatementLayout : public ListingFrame {
public:
    // The order of the steps matters here: the page items are copied before they are removed, and
    // the balance column must exist before the items aligned to it.
    explicit StatementLayout(const ReportParams& p)
        : ListingFrame(QStringLiteral("Dsr_Chq_BankStatement"), QStringLiteral("BANK STATEMENT"), kMargin, p) {
        setHeaderParts(false, true, true, false);
        Section& ph = layout.pageHeader;
        // The page number goes with the book heading; no print date or time.
        const QStringList pageItems{QStringLiteral("Text41"), QStringLiteral("Field14"), QStringLiteral("Field25"),
                                    QStringLiteral("Field2072")};
        // The page items are copied out first, since the removal below deletes them from the page
        // header along with its ruled lines.
        QVector<Item> moved;
        for (const Item& it : ph.items)
            if (pageItems.contains(it.name)) moved << it;
        ph.items.removeIf([&](const Item& it) { return it.kind == ItemKind::Line || pageItems.contains(it.name); });
        ph.height = 1300;

        // Groups by book. StatementBookMerge writes the book's acc_id onto each of its lines, so
        // the value stays the same from a book's first line to its last and the group does not
        // break early.
        Group& g =
            addCountedGroup(QStringLiteral("acc_id"), QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"));
        Section& gh = g.header;
        gh.label(QStringLiteral("Label1"), {kLeft, 0, 1000, 330}, u8("ธนาคาร")).bold();
        gh.field(QStringLiteral("txtBankName"), {kLeft + 1000, 0, 3400, 330}, QStringLiteral("bankname"));
        gh.label(QStringLiteral("Label2"), {4500, 0, 1100, 330}, u8("สาขาธนาคาร")).bold();
        gh.field(QStringLiteral("txtBankBranchName"), {5600, 0, 3000, 330}, QStringLiteral("bankbranchname"));
        // Each item is a copy, free to be moved to the top row of the group header. Field25 also
        // gets a fixed place, 144 wide.
        for (Item it : moved) {
            it.rect.moveTop(0);
            if (it.name == QLatin1String("Field25")) it.rect = {10338, 0, 144, 330};
            gh.items << it;
        }
        gh.label(QStringLiteral("Label3"), {kLeft, 330, 1500, 330}, u8("เลขที่สมุดเงินฝาก")).bold();
        gh.field(QStringLiteral("txtacc_id"), {kLeft + 1500, 330, 2000, 330}, QStringLiteral("acc_id"));
        gh.label(QStringLiteral("Label4"), {3600, 330, 1300, 330}, u8("ชื่อสมุดเงินฝาก")).bold();
        gh.field(QStringLiteral("txtacc_name"), {4900, 330, 6080, 330}, QStringLiteral("acc_name"));
        gh.line({kLeft, 700, kWidth, 0});
        auto amount = [](const char* heading, const char* item, const char* field, double width, SumScope sums) {
            return Column::money(u8(heading), QLatin1String(item), QLatin1String(field), width, kSigned, sums);
        };
        const QVector<Column> cols{
            Column::date(u8("วันที่เอกสาร"), QStringLiteral("txtDocDate"), QStringLiteral("docdate"), 1200),
            {u8("เลขที่เอกสาร"), QStringLiteral("txtDocNo"), QStringLiteral("docno"), 1400},
            {u8("เลขที่เช็ค"), QStringLiteral("txtChqNo"), QStringLiteral("chqno"), 1300},
            {u8("รับจาก/จ่ายให้"), QStringLiteral("txtDescription"), QStringLiteral("description"), 2935},
            amount("ยอดฝาก", "txtIN", "amountin", 1350, SumScope::Group),
            amount("ยอดถอน", "txtOut", "amountout", 1350, SumScope::Group),
            // Its footers hold the closing balances, not a sum.
            amount("ยอดคงเหลือ", "txtBal", "", 1400, SumScope::None)};
        // The headings go into the group header and the cells into the detail section, so every
        // book starts with its own column headings.
        placeColumns(gh, 730, layout.detail, 0, kLeft, cols);
        sumColumns(cols);
        gh.line({kLeft, 1060, kWidth, 0});
        // The item is there only once placeColumns has run, and it is used without a null check.
        // It also belongs to the detail section, so adding further detail items while `bal` is in
        // use could leave the reference dangling.
        const Item& bal = *layout.detail.find(QStringLiteral("txtBal"));
        // The caption ends 50 short of the balance column, where the amount brought forward is
        // printed on the same line.
        gh.label(QStringLiteral("Label7"), {bal.rect.left() - 1400, 1090, 1350, 300}, u8("ยอดยกมา")).bold().right();
        gh.field(QStringLiteral("txtBF"), {bal.rect.left(), 1090, bal.rect.width(), 300}).right().fmt(kPlain);
        gh.height = 1420;

        Section& gf = g.footer;
        // Moves the counts to the left of the footer, clear of the totals on the right.
        countAt(gf, {QStringLiteral("Label5"), QStringLiteral("txtCount_Sub"), QStringLiteral("Label6")}, 1300);
        // Filled in formatSection with the book's last balance. A sum of the balance column would
        // add up intermediate results.
        totalUnder(gf, QStringLiteral("txtSumBal"), bal);

        setReportFooter(QStringLiteral("txtCount_Grand"));
        Section& rf = layout.reportFooter;
        countAt(rf, {QStringLiteral("Text25"), QStringLiteral("txtCount_Grand"), QStringLiteral("Text26")}, 1300);
        totalUnder(rf, QStringLiteral("txtGrandBal"), bal);
    }

protected:
    // The amounts pass from section to section through the members: the header sets the opening
    // balance, each line moves it on, the footer prints it and adds it to the grand total.
    // Formatting a section twice would count its amounts twice.
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::GroupHeader: {
                // Brought forward: the balance as at the day before the first date, read
                // with the lines in the one query.
                m_bf = amountOf(s.value(QStringLiteral("bf_term"))) + amountOf(s.value(QStringLiteral("bf_moved")));
                // Starts the book afresh, so nothing of the previous book's balance is carried
                // over.
                m_balance = m_bf;
                s.setValue(QStringLiteral("txtBF"), QVariant::fromValue(m_bf));
                // A zero is left blank, but its caption still prints.
                s.setVisible(QStringLiteral("txtBF"), !m_bf.isZero());
                break;
            }
            case SectionKind::Detail: {
                if (!s.hasRow()) return;
                s.setText(QStringLiteral("txtDocDate"), m_dates.of(s.value(QStringLiteral("docdate"))));
                const DecimalSum in = amountOf(s.value(QStringLiteral("amountin")));
                const DecimalSum out = amountOf(s.value(QStringLiteral("amountout")));
                // The balance is moved on before it is printed, so each line shows the state after
                // it: 1,000.00 brought forward with 500.00 in gives 1,500.00, and then 200.00 out
                // gives 1,300.00.
                m_balance += in - out;
                s.setValue(QStringLiteral("txtIN"), QVariant::fromValue(in));
                s.setValue(QStringLiteral("txtOut"), QVariant::fromValue(out));
                // A line usually has an amount on one side only, and the zero on the other is
                // hidden. A book without lines comes as one row with both amounts 0, so it shows
                // just its balance.
                s.setVisible(QStringLiteral("txtIN"), !in.isZero());
                s.setVisible(QStringLiteral("txtOut"), !out.isZero());
                s.setValue(QStringLiteral("txtBal"), QVariant::fromValue(m_balance));
                break;
            }
            case SectionKind::GroupFooter:
                // After the last line the running balance is the closing one. A book without
                // movements closes at what it brought forward.
                s.setValue(QStringLiteral("txtSumBal"), QVariant::fromValue(m_balance));
                // Books closing at 1,300.00 and -300.00 give a grand total of 1,000.00.
                m_grandBal += m_balance;
                // Each book on a page of its own.
                s.setNewPageAfter(s.moreRows());
                break;
            case SectionKind::ReportFooter:
                // The sum of the books' closing balances.
                s.setValue(QStringLiteral("txtGrandBal"), QVariant::fromValue(m_grandBal));
                break;
            default:
                break;
        }
    }

private:
    // m_bf and m_balance are set anew for each book, but m_grandBal only grows. One layout object
    // therefore serves one run of the report, and makeStatementLayout gives a new one at each
    // call.
    DecimalSum m_bf, m_balance, m_grandBal;
    DateTexts m_dates;
};

}  // namespace

const QVector<BankListingDecl>& bankListings() {
    // Built at the first call and kept until the program ends, so pointers and references to its
    // rows stay valid. Each row gives the kind, dialog name, caption, layout name, title and view,
    // in that order; the strings are all of one type, so a swap would go unnoticed by the
    // compiler.
    static const QVector<BankListingDecl> rows{
        {BankKind::Deposit, QStringLiteral("Rep_Chq_Deposit"), u8("รายงาน - ฝากเงินสด"),
         QStringLiteral("Dsr_Chq_Deposit"), u8("รายงาน ฝากเงินสด"), QStringLiteral("v_chq_rep_deposit")},
        {BankKind::Withdrawal, QStringLiteral("Rep_Chq_Draw"), u8("รายงาน - ถอนเงินสด"), QStringLiteral("Dsr_Chq_Draw"),
         u8("รายงาน ถอนเงินสด"), QStringLiteral("v_chq_rep_draw")},
        {BankKind::Transfer, QStringLiteral("Rep_Chq_TransferBook"), u8("รายงาน - โอนเงินระหว่างบัญชี"),
         QStringLiteral("Dsr_Chq_TransferBook"), u8("รายงาน โอนเงินระหว่างบัญชี"),
         QStringLiteral("v_chq_rep_transferbook")},
        {BankKind::Income, QStringLiteral("Rep_Chq_Income"), u8("รายงาน - รายได้ธนาคาร"),
         QStringLiteral("Dsr_Chq_Income"), u8("รายงาน รายได้ธนาคาร"), QStringLiteral("v_chq_rep_income")},
        {BankKind::Charge, QStringLiteral("Rep_Chq_Expense"), u8("รายงาน - ค่าใช้จ่ายธนาคาร"),
         QStringLiteral("Dsr_Chq_Expense"), u8("รายงาน ค่าใช้จ่ายธนาคาร"), QStringLiteral("v_chq_rep_expense")},
    };
    return rows;
}

const BankListingDecl* bankListing(const QString& form) {
    // The comparison is exact, including upper and lower case. The pointer returned leads into the
    // static table and must not be deleted.
    for (const BankListingDecl& d : bankListings())
        if (d.form == form) return &d;
    return nullptr;
}

std::unique_ptr<Report> makeBankListingLayout(const BankListingDecl& d, const ReportParams& p) {
    // The layout classes are local to this file, so callers get them only as a Report, which they
    // then own.
    return std::make_unique<BankListingLayout>(d, p);
}
std::unique_ptr<Report> makeBalanceLayout(const ReportParams& p) { return std::make_unique<BalanceLayout>(p); }
std::unique_ptr<Report> makeStatementLayout(const ReportParams& p) { return std::make_unique<StatementLayout>(p); }

}  // namespace reports
