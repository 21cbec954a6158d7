/*
 * Lays out and fills the printed ledger listings: journal vouchers with their account lines, a
 * one-line-per-voucher summary, and other income or expense documents. In each layout class the
 * constructor places headings and fields by position, and formatSection later converts dates,
 * writes amounts and adds up totals as the sections are formatted. Counts and running totals live
 * in the layout object, so sections have to be formatted once each and in report order, with the
 * report footer last. The factories at the end hand the layouts out as Report, and the two order
 * functions give the sort text that goes with the same JournalOrder.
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

// ---- journal listings ---------------------------------------------------------------------------

// The range line of the journal listings: dates, numbers, books.
QString journalRange(const ReportParams& p) {
    // Each call is handed the text built so far and returns the text that replaces it, so the
    // order of the list decides the order in which the ranges are worked in.
    QString text;
    for (const char* pair : {"txtDate", "txtDocno", "txtBookID"})
        text = rangeText(p.range(QString::fromLatin1(pair)), text);
    return QStringLiteral("จาก ") + text;
}

// The display text of the chosen journal kind, used only as the tail of the page headings.
QString journalKind(const ReportParams& p) { return p.option(QStringLiteral("cboTrans.text")).toString(); }

// One block per voucher: the header of the innermost group carries the voucher's own columns, the
// detail its account lines, and the footer its debit and credit sums. The cancelled variant has a
// narrower reference column to make room for a reason column at the right.
class JournalListing : public LedgerFrame {
public:
    JournalListing(JournalOrder order, bool cancelled, const ReportParams& p)
        : LedgerFrame(formName(order, cancelled), title(order, cancelled), p, QStringLiteral("txtHeadReport")),
          m_order(order),
          m_cancelled(cancelled) {
        // The first two columns follow the order; the cancelled listing is by date.
        // A bold date takes its full width, and a gap stands between the voucher's columns.
        const bool dateFirst = cancelled || order == JournalOrder::Date;
        // Date and number together take 1220 + 60 + 1500 + 60 = 2840 whichever comes first, so the
        // book column starts at kLeft + 2840 in both arrangements and nothing to its right depends
        // on the order.
        constexpr double kGap = 60, kDateWidth = 1220, kDocnoWidth = 1500, kBookWidth = 900;
        const double dateLeft = dateFirst ? kLeft : kLeft + kDocnoWidth + kGap;
        const double docnoLeft = dateFirst ? kLeft + kDateWidth + kGap : kLeft;
        const double bookLeft = kLeft + kDateWidth + kDocnoWidth + 2 * kGap;
        const double refLeft = bookLeft + kBookWidth + kGap;
        const double refWidth = cancelled ? 1020 : 1400;
        const double descLeft = refLeft + refWidth;
        const double reasonLeft = kRight - 3375;
        // The description takes what is left. It starts at kLeft + 5200 and runs to the right
        // edge, or in the cancelled listing starts at kLeft + 4820 and stops one gap before the
        // reason, which leaves kWidth - 8255. Widening an earlier column narrows this one.
        const double descWidth = cancelled ? reasonLeft - kGap - descLeft : kRight - descLeft;
        heading(QStringLiteral("Label1"), docnoLeft, 1680, kDocnoWidth, t("เลขที่เอกสาร"));
        heading(QStringLiteral("Label2"), dateLeft, 1680, kDateWidth, t("วันที่เอกสาร"));
        heading(QStringLiteral("Label3"), bookLeft, 1680, kBookWidth, t("สมุดรายวัน"));
        heading(QStringLiteral("Label4"), refLeft, 1680, refWidth, t("เอกสารอ้างอิง"));
        heading(QStringLiteral("Label5"), descLeft, 1680, descWidth, t("อธิบาย"));
        if (cancelled) heading(QStringLiteral("Label6"), reasonLeft, 1680, 3375, t("สาเหตุยกเลิก"));
        // The second heading row, at 1980, names the account lines. Its left positions and widths
        // are repeated by the detail fields below, so a column has to be moved in both places.
        heading(QStringLiteral("Label7"), 330, 1980, 1200, t("รหัสผังบัญชี"));
        heading(QStringLiteral("Label8"), 1530, 1980, 4000, t("ชื่อผังบัญชี"));
        heading(QStringLiteral("Label9"), 5530, 1980, 900, t("แผนก"));
        heading(QStringLiteral("Label10"), 6430, 1980, 1200, t("โครงการ"));
        heading(QStringLiteral("Label11"), kDr, 1980, kMoneyWidth, t("เดบิต(Dr)"), Align::Right);
        heading(QStringLiteral("Label12"), kCr, 1980, kMoneyWidth, t("เครดิต(Cr)"), Align::Right);
        // The second heading row ends at 1980 + 300 = 2280, so the rule goes below it at 2339 and
        // the page header becomes 2369 high.
        headingRows(2339);

        // The leading column of the order, then the voucher's book and number inside it.
        const QString lead = order == JournalOrder::Book     ? QStringLiteral("bookid")
                             : order == JournalOrder::Number ? QStringLiteral("docno")
                                                             : QStringLiteral("docdate");
        // By date the groups are docdate, bookid, docno; by book they are bookid, docno; by number
        // docno, bookid. The grouping follows `order` alone and does not look at `cancelled`.
        QStringList keys{lead};
        for (const QString& k : {QStringLiteral("bookid"), QStringLiteral("docno")})
            if (k != lead) keys << k;
        // The names are fixed section names and do not say which column a group is on: by number,
        // the group on docno gets the DocDate header and the group on bookid the Docno header.
        const char* const headers[3] = {"DocDate", "Bookid", "Docno"};
        const char* const footers[3] = {"GroupFooter2", "GroupFooter4", "GroupFooter3"};
        for (int i = 0; i < keys.size(); ++i) {
            // The innermost group takes the third pair of names whatever the depth. With two keys
            // the pairs used are 0 and 2, with three keys 0, 1 and 2.
            const int n = i == keys.size() - 1 ? 2 : i;
            Group& g = layout.addGroup(keys[i], QString::fromLatin1(headers[n]), QString::fromLatin1(footers[n]));
            // Only the voucher's own group prints a footer; the outer groups are there for the
            // ordering and have no subtotals.
            if (i < keys.size() - 1) g.footer.visible = false;
        }
        // The level of the voucher block, 2 by date and 1 otherwise. formatSection compares
        // groupLevel with it to pass over the outer groups.
        m_block = keys.size() - 1;
        Group& block = layout.groups[m_block];
        Section& h = block.header;
        h.height = 360;
        text(h, QStringLiteral("txtdocno"), docnoLeft, kDocnoWidth, QStringLiteral("docno")).bold();
        // Given no column because the stored date needs converting first; formatSection writes the
        // text.
        text(h, QStringLiteral("txtdocdate"), dateLeft, kDateWidth).bold();
        text(h, QStringLiteral("txtbookid"), bookLeft, kBookWidth, QStringLiteral("bookid")).bold();
        text(h, QStringLiteral("txtdocno_ref"), refLeft, refWidth, QStringLiteral("docno_ref")).bold();
        text(h, QStringLiteral("txtDescription"), descLeft, descWidth, QStringLiteral("description")).bold();
        if (cancelled) text(h, QStringLiteral("Field2073"), reasonLeft, 3375, QStringLiteral("desccancel")).bold();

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
        // The sums sit at 60 between the rules at 30 and 400, and each rule is 2 * 1305 = 2610
        // long, covering just the two money columns.
        money(f, QStringLiteral("txtSumDr"), kDr, kMoneyWidth, kMoney, 60).bold();
        money(f, QStringLiteral("txtSumCr"), kCr, kMoneyWidth, kMoney, 60).bold();
        f.line({kDr, 30, 2 * kMoneyWidth, 0});
        f.line({kDr, 400, 2 * kMoneyWidth, 0});

        Section& rf = layout.reportFooter;
        // Top 40 puts the grand totals level with the count texts, which LedgerFrame also places
        // at 40.
        money(rf, QStringLiteral("txtGrandDr"), kDr, kMoneyWidth, kMoney, 40).bold();
        money(rf, QStringLiteral("txtGrandCr"), kCr, kMoneyWidth, kMoney, 40).bold();
        rf.height = 615;
        rf.line({kLeft, 410, kWidth, 0}, true);
    }

protected:
    QString rangeLine() const override { return journalRange(m_params); }
    // The count printed here is of vouchers, not rows, so the class keeps m_count itself and
    // writes it to txtCount_Grand.
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::PageHeader:
                // The cancelled listing keeps the heading the frame was built with; the others add
                // the chosen journal kind, which is known only from the parameters.
                if (!m_cancelled)
                    s.setText(QStringLiteral("txtHeadReport"),
                              title(m_order, false) + t(" // ") + journalKind(m_params));
                break;
            case SectionKind::GroupHeader:
                if (s.groupLevel() != m_block) break;
                // The sums start again with each voucher. This comes before the row check so that
                // a header without a row also leaves no old sums for the footer.
                m_sumDr = m_sumCr = DecimalSum();
                if (!s.hasRow()) break;
                s.setText(QStringLiteral("txtdocdate"), dateText(s));
                // One header of the voucher level is one voucher, so a voucher of five lines adds
                // 1. Counting at the outer levels as well would count a new date or book on top.
                ++m_count;
                break;
            case SectionKind::Detail: {
                if (!s.hasRow()) break;
                const DecimalSum dr = amount(s, QStringLiteral("amountdr"));
                const DecimalSum cr = amount(s, QStringLiteral("amountcr"));
                // Added here for the footer. A voucher with a line of 100.00 debit and a line of
                // 100.00 credit prints one figure on each line, the zero side blank, and 100.00 on
                // both sides in its footer.
                m_sumDr += dr;
                m_sumCr += cr;
                put(s, QStringLiteral("txtdr"), dr);
                put(s, QStringLiteral("txtcr"), cr);
                break;
            }
            case SectionKind::GroupFooter:
                if (s.groupLevel() != m_block) break;
                // With `false` a zero sum still prints, unlike the zero amounts on the lines.
                put(s, QStringLiteral("txtSumDr"), m_sumDr, false);
                put(s, QStringLiteral("txtSumCr"), m_sumCr, false);
                // The grand totals are built from the voucher sums, so this has to run before the
                // next voucher's header clears them, and only at the voucher level, or the same
                // sums would be added again.
                m_grandDr += m_sumDr;
                m_grandCr += m_sumCr;
                break;
            case SectionKind::ReportFooter:
                s.setValue(QStringLiteral("txtCount_Grand"), m_count);
                // With no vouchers the count prints 0 and the grand totals are not written.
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
    // Static, like title below, because both are called for the base constructor's arguments,
    // before this object's own members exist.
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
    // A missing or invalid docdate gives an empty text instead of a formatted date.
    static QString dateText(const SectionRun& s) {
        const QDate date = dateFromDb(s.value(QStringLiteral("docdate")));
        return date.isValid() ? gobjKeelwork().Date2Str(date) : QString();
    }

    // The money columns are measured back from the right edge: credit ends at kRight and debit
    // ends where credit begins. Each constant uses the one before it, so their order of
    // declaration matters.
    static constexpr double kRight = kLeft + kWidth;
    static constexpr double kMoneyWidth = 1305;
    static constexpr double kCr = kRight - kMoneyWidth;
    static constexpr double kDr = kCr - kMoneyWidth;
    JournalOrder m_order;
    bool m_cancelled;
    int m_block = 0;
    int m_count = 0;
    // The first two hold the current voucher, the last two the whole report.
    DecimalSum m_sumDr, m_sumCr, m_grandDr, m_grandCr;
};

// ---- journal summaries --------------------------------------------------------------------------

class JournalSummary : public LedgerFrame {
public:
    // A flat layout without groups: a detail row is a whole voucher with its total already in the
    // `total` column, so rows and vouchers are the same count here.
    JournalSummary(JournalOrder order, const ReportParams& p)
        : LedgerFrame(formName(order), title(order), p, QStringLiteral("txtHeadreport")), m_order(order) {
        // The three leading columns change places with the order but end before 2906, where the
        // reference column starts. By date the last of them is the book, 2035 + 851 = 2886; by
        // book it is the date, 2040 + 840 = 2880. A wider column has to keep within that limit in
        // all three orders.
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
        // The single heading row ends at 1980, so the rule goes to 2025 and the page header is
        // 2055 high.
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
                // The texts of pageHeading already end with the separator, so the journal kind
                // follows directly.
                s.setText(QStringLiteral("txtHeadreport"), pageHeading(m_order) + journalKind(m_params));
                break;
            case SectionKind::Detail: {
                if (!s.hasRow()) break;
                const QDate date = dateFromDb(s.value(QStringLiteral("docdate")));
                s.setText(QStringLiteral("txtDocdate"), date.isValid() ? gobjKeelwork().Date2Str(date) : QString());
                const DecimalSum total = amount(s, QStringLiteral("total"));
                put(s, QStringLiteral("txtAmount"), total);
                // A zero total is blank on its row, yet the row still counts as a voucher.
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
    DecimalSum m_grand;
};

// ---- other income and expense -------------------------------------------------------------------

class OtherIncomeListing : public LedgerFrame {
public:
    // `showName` matters only in the date order: by person the name column is shown anyway.
    // Without a name the same item, txtPersonName, carries the description, under that caption.
    OtherIncomeListing(bool expense, bool byPerson, bool showName, const ReportParams& p)
        : LedgerFrame(formName(expense, byPerson), title(expense, byPerson), p, QStringLiteral("Text12")),
          m_byPerson(byPerson) {
        const bool name = byPerson || showName;
        const QString nameCaption = !name ? t("อธิบาย") : expense ? t("ชื่อเจ้าหนี้") : t("ชื่อลูกหนี้");
        // By person the name leads and the document columns follow it.
        const double nameLeft = byPerson ? 45 : 3345;
        // Both arrangements fill the space up to 5965. By date the documents run from 45 to 3345
        // and the name from 3345 to 5965; by person the name runs from 45 to 2665 and the
        // documents from 2665 to 5965.
        const double docLeft = byPerson ? 45 + kNameWidth : 45;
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
            const double x = kMoneyLeft + i * kMoneyWidth;
            const double w = kMoneyWidth;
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
        // The inner call takes the date range first, and its text is then passed on with the
        // person range.
        return QStringLiteral("จาก ") +
               rangeText(person, rangeText(m_params.range(QStringLiteral("txtDate")), QString()));
    }
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        // Handled before the row check below, so the footer is filled whether or not the section
        // has a row.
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
            // The row count guards the first row: m_person starts empty, so a first row with an
            // empty code would otherwise pass as a repeat and lose its name.
            const bool same = m_rows > 0 && person == m_person;
            s.setVisible(QStringLiteral("txtPersonName"), !same);
            // Forgetting the last date makes the new person's first date print even when it equals
            // the one above. If A ends on a date and B starts on that same date, B's row shows
            // both name and date.
            if (!same) m_date.clear();
            m_person = person;
        }
        s.setText(QStringLiteral("txtDocdate"), date);
        // A date prints only on the first row of its run; rows after it with the same date leave
        // the column blank.
        s.setVisible(QStringLiteral("txtDocdate"), !(m_rows > 0 && date == m_date));
        m_date = date;
        // The order is that of the captions, kItems, kGrand and m_sums, which share one index. A
        // column added or moved has to change in all of them, along with the loops' count of 4.
        const DecimalSum v[4] = {amount(s, QStringLiteral("afterdiscount")), amount(s, QStringLiteral("discount")),
                                 amount(s, QStringLiteral("amountvat")), amount(s, QStringLiteral("total"))};
        for (int i = 0; i < 4; ++i) {
            // Zero amount, discount and tax stay blank, but the total, index 3, prints even at
            // zero so that a row always ends in a figure.
            put(s, QString::fromLatin1(kItems[i]), v[i], i < 3);
            m_sums[i] += v[i];
        }
        // Counted last because the tests above use m_rows > 0 to mean that an earlier row exists.
        ++m_rows;
    }

private:
    static QString formName(bool expense, bool byPerson) {
        // For example, expense by person gives Dsr_Gl_Expense_Orderby_PersonID.
        return QStringLiteral("Dsr_Gl_%1_Orderby_%2")
            .arg(expense ? QStringLiteral("Expense") : QStringLiteral("Income"),
                 byPerson ? QStringLiteral("PersonID") : QStringLiteral("Date"));
    }
    static QString title(bool expense, bool byPerson) {
        if (expense) return byPerson ? t("รายงาน ค่าใช้จ่ายอื่น ๆ(เรียงตามเจ้าหนี้)") : t("รายงาน ค่าใช้จ่ายอื่น ๆ(เรียงตามวันที่)");
        return byPerson ? t("รายงาน รายได้อื่น ๆ(เรียงตามลูกหนี้)") : t("รายงาน รายได้อื่น ๆ(เรียงตามวันที่)");
    }

    // Four columns of a year's amounts (99,999,999,999.99) ending at the frame's right, the
    // name giving them their room.
    static constexpr double kMoneyWidth = 1250;
    // 10980 - 4 * 1250 = 5980, so the fourth column ends exactly at 10980.
    static constexpr double kMoneyLeft = 10980 - 4 * kMoneyWidth;
    // 5980 - 15 - 3345 = 2620: the room between the 3345 where the document columns end in the
    // date order and the money, less a gap of 15. Widening the money columns by 10 takes 40 from
    // the name.
    static constexpr double kNameWidth = kMoneyLeft - 15 - 3345;
    static constexpr const char* kItems[4] = {"txtAmount", "txtDiscount", "txtVat", "txtTotal"};
    static constexpr const char* kGrand[4] = {"txtGrandAmount", "txtGrandDiscount", "txtGrandVat", "txtGrandTotal"};
    bool m_byPerson;
    // The date text and person code of the row before, kept to tell repeats.
    QString m_date, m_person;
    DecimalSum m_sums[4];
    int m_rows = 0;
};

}  // namespace

// The layout classes are local to this file; callers get them only through these factories, as a
// Report they own.
std::unique_ptr<Report> makeJournalListing(JournalOrder order, bool cancelled, const ReportParams& p) {
    return std::make_unique<JournalListing>(order, cancelled, p);
}
std::unique_ptr<Report> makeJournalSummary(JournalOrder order, const ReportParams& p) {
    return std::make_unique<JournalSummary>(order, p);
}

std::unique_ptr<Report> makeOtherIncomeListing(bool expense, bool byPerson, bool showName, const ReportParams& p) {
    return std::make_unique<OtherIncomeListing>(expense, byPerson, showName, p);
}

// Inside the leading column a voucher's lines come together by book and number.
QString journalListingOrder(JournalOrder order) {
    // The sort has to bring together the groups JournalListing builds for the same order, so the
    // leading column here and the first key there must change together. The closing rowitem keeps
    // a voucher's lines in their own sequence.
    switch (order) {
        case JournalOrder::Number:
            return QStringLiteral("ORDER BY docno, bookid, docdate, rowitem");
        case JournalOrder::Book:
            return QStringLiteral("ORDER BY bookid, docdate, docno, rowitem");
        // Date leaves the switch for the return below, which also serves as the fallback for a
        // value outside the enum.
        case JournalOrder::Date:
            break;
    }
    return QStringLiteral("ORDER BY docdate, bookid, docno, rowitem");
}

QString journalSummaryOrder(JournalOrder order) {
    // The summary has no groups, so this only decides the sequence of rows. The first sort column
    // is the layout's leftmost one; by date and by number the rest follow the printed columns too,
    // while by book the date sorts ahead of the number.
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

}  // namespace reports
