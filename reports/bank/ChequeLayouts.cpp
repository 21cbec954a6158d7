/*
 * Builds the printed cheque reports: registers by date, listings by state, and documents over
 * their cheque lines. ChequeFrame holds what they share; a subclass constructor sets up columns,
 * groups and footers on the inherited layout, and the make functions at the end hand the object
 * out as a Report. place() positions columns and also records the date columns among them, and
 * formatSection() later walks those records to write the dates of each row. A date column added
 * without place() would miss that step. No query is run here, so the field names must match the
 * rows supplied.
 */
#include "reports/bank/ChequeLayouts.h"

#include "core/Utf8.h"
#include "reportengine/ReportFormat.h"

#include <utility>

using namespace rpt;

namespace reports {

namespace {

// A negative amount prints in parentheses: -1234.5 gives (1,234.50).
const QString kSigned = QStringLiteral("#,##0.00;(#,##0.00)");
// Has to stay above kStates, which copies it while the program starts: objects at namespace level
// in one source file are initialised from top to bottom.
const QString kPlain = QStringLiteral("#,##0.00");
constexpr double kLeft = ListingFrame::kLeft;
constexpr double kWidth = ListingFrame::kWidth;
constexpr double kRow = ListingFrame::kRow;
// The band of the landscape Letter page.
constexpr double kWide = 14600;
// Cheque rows under a document row start this far in.
constexpr double kIndent = 285;

// What the twins say differently.
struct SideWords {
    const char* inOut;   // "In", "Out" in the layout names
    const char* word;    // "รับ", "จ่าย"
    const char* person;  // "ลูกหนี้", "เจ้าหนี้"
};
// Both sets are static, so the returned reference stays valid after the call. A side other than
// Sales gets the second set.
const SideWords& words(Side side) {
    static const SideWords in{"In", "รับ", "ลูกหนี้"};
    static const SideWords out{"Out", "จ่าย", "เจ้าหนี้"};
    return side == Side::Sales ? in : out;
}
// Side::Sales with "_Status" gives Dsr_Chq_In_Status; an empty rest gives Dsr_Chq_In.
QString layoutName(Side side, const char* rest) {
    return QStringLiteral("Dsr_Chq_") + QLatin1String(words(side).inOut) + QLatin1String(rest);
}
QString chequeWord(Side side) { return u8("เช็ค") + u8(words(side).word); }
// Gives ชื่อลูกหนี้ for Sales and ชื่อเจ้าหนี้ for the other side.
QString personHeading(Side side) { return u8("ชื่อ") + u8(words(side).person); }

// The layouts' columns from their texts; a money column in the signed format unless told.
Column textColumn(const char* heading, const char* item, const char* field, double width, Align align = Align::Left) {
    // Only the heading goes through u8 and may be Thai; item and field names are read as Latin-1,
    // so they have to stay plain ASCII.
    return Column(u8(heading), QLatin1String(item), QLatin1String(field), width, align);
}
Column dateColumn(const char* heading, const char* item, const char* field, double width) {
    return Column::date(u8(heading), QLatin1String(item), QLatin1String(field), width);
}
Column moneyColumn(const char* heading, const char* item, const char* field, double width, SumScope sums,
                   const QString& format = kSigned) {
    return Column::money(u8(heading), QLatin1String(item), QLatin1String(field), width, format, sums);
}

// A footer's count and its captions at the left of the band.
void countAtLeft(Section& s, const char* before, const char* count, const char* after) {
    // The boxes run from the left edge with gaps of 20: the first caption at kLeft, the count at
    // kLeft + 1020, the last caption at kLeft + 1640. An item the section lacks takes no room, so
    // the next one moves up into its place.
    double x = kLeft;
    for (const auto& [name, w] : {std::pair{before, 1000.0}, std::pair{count, 600.0}, std::pair{after, 1000.0}})
        if (Item* it = s.find(QLatin1String(name))) {
            it->rect = {x, it->rect.top(), w, it->rect.height()};
            // Compares pointers, not text; it works because name is a copy of the very pointer
            // passed as count.
            it->align = name == count ? Align::Center : Align::Left;
            x += w + 20;
        }
}

// The frame's listing with what every cheque layout shares: the range line of chosen
// pairs, the band width, the counts at the left, the date columns as text, one of them
// printed only where it changes within its group.
class ChequeFrame : public ListingFrame {
public:
    ChequeFrame(const QString& name, const QString& title, const ReportParams& p, const QStringList& rangePairs)
        : ListingFrame(name, title, QStringLiteral("CHQ"), p), m_rangePairs(rangePairs) {}

protected:
    // The pairs are taken in the order given to the constructor, each call receiving the text
    // gathered so far.
    QString rangeLine() const override {
        QString text;
        for (const QString& pair : m_rangePairs) text = rpt::rangeText(m_params.range(pair), text);
        return QStringLiteral("จาก ") + text;
    }

    void formatSection(SectionRun& s) override {
        // A new outer group forgets the last date, so its first row prints one even if the group
        // before ended on the same text. Inner headers must not do this: in DocumentLines the
        // docno header is where the date is printed, and clearing there would repeat it on every
        // document.
        if (s.kind() == SectionKind::GroupHeader && s.groupLevel() == 0) {
            m_lastDate.clear();
            m_hasLast = false;
        }
        // Without a current row there are no field values to read, so such a section gets neither
        // dates nor formatRow.
        if (!s.hasRow()) return;
        for (qsizetype i = 0; i < m_dates.size(); ++i) {
            const auto& [item, field] = m_dates[i];
            // m_dates gathers the date columns of every band passed to place(), so those of other
            // sections are passed over here.
            if (!s.section().find(item)) continue;
            const QString& text = m_dateTexts[i].of(s.value(field));
            // If printOnce was not called, m_onceItem is empty and matches no item, so the dates
            // print on every row, as in StateColumns and StateListing.
            if (item.compare(m_onceItem, Qt::CaseInsensitive) != 0) {
                s.setText(item, text);
                continue;
            }
            // Three rows of a group dated 5, 5 and 6 May print the 5th, a blank and the 6th. The
            // comparison is with the row just before, so a date that returns later in the group
            // prints again; the rows need to come in date order.
            s.setText(item, m_hasLast && text == m_lastDate ? QString() : text);
            m_lastDate = text;
            m_hasLast = true;
        }
        // Runs after the dates are written, so a layout's own step has the last word on the
        // section.
        formatRow(s);
    }
    // The layout's own steps for a section with a current row.
    virtual void formatRow(SectionRun&) {}

    // Headings and fields of a row, bold on a document's row; its date columns are printed
    // as text, and a detail row's columns summed as they say.
    void place(Section& head, double top, Section& band, double x, const QVector<Column>& cols, bool bold = false) {
        // Has to come first: the loop below looks each item up in the band and uses it without a
        // null test.
        placeColumns(head, top, band, 15, x, cols);
        for (const Column& c : cols) {
            band.find(c.item)->bold(bold);
            if (c.isDate) m_dates.append({c.item, c.dataField});
        }
        // A layout may call place() once per band, and m_dates grows each time. Resizing after
        // each call keeps the two vectors in step, since formatSection uses one index for both.
        m_dateTexts.resize(m_dates.size());
        // The band is told by its address: only columns placed in the layout's own detail section
        // are summed, so the columns of a document row in a group header are not.
        if (&band == &layout.detail) sumColumns(cols);
    }
    // The date column printed on the first row of its group only.
    void printOnce(const QString& item) { m_onceItem = item; }

    // The page header over a landscape band.
    void widen() {
        // Leaves kLeft free on each side of the wide band.
        layout.printWidth = kWide + 2 * kLeft;
        Section& ph = layout.pageHeader;
        for (const char* name : {"txtLtdName", "Text12", "labBetCode"})
            if (Item* it = ph.find(QLatin1String(name))) it->rect.setWidth(kWide);
        // Moved by the width gained, these items keep their distance from the right edge of the
        // band.
        for (const char* name : {"Text41", "Field14", "Field25", "Field2072"})
            if (Item* it = ph.find(QLatin1String(name))) it->rect.translate(kWide - kWidth, 0);
        for (Item& it : ph.items)
            if (it.kind == ItemKind::Line) it.rect.setWidth(kWide);
    }
    // The lower heading rule under headings ending at `bottom`.
    void closeHeadings(double bottom) {
        // The rule is recognised by its top of exactly 2000, which leaves the header's other lines
        // where they are. Once moved it is no longer found, so this is a step to take once per
        // layout.
        Section& ph = layout.pageHeader;
        for (Item& it : ph.items)
            if (it.kind == ItemKind::Line && it.rect.top() == 2000) it.rect.moveTop(bottom);
        ph.height = bottom + 30;
    }
    // The header starts with height 0, as a register row carries the date itself. DocumentLines
    // gives it a height again when it puts the document row there, so that must happen after this
    // call.
    Group& dateGroup(const QString& key) {
        Group& g = addCountedGroup(key, QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"));
        g.header.height = 0;
        countAtLeft(g.footer, "Label5", "txtCount_Sub", "Label6");
        return g;
    }
    void grandFooter(double width = kWidth) {
        // Comes first because the lines below move and stretch the items of the report footer.
        setReportFooter(QStringLiteral("txtCount_Grand"));
        countAtLeft(layout.reportFooter, "Text25", "txtCount_Grand", "Text26");
        for (Item& it : layout.reportFooter.items)
            if (it.kind == ItemKind::Line || it.kind == ItemKind::DoubleLine) it.rect.setWidth(width);
    }

private:
    QStringList m_rangePairs;
    QVector<std::pair<QString, QString>> m_dates;  // item, its date column
    QString m_onceItem;
    QString m_lastDate;
    bool m_hasLast = false;
    QVector<DateTexts> m_dateTexts;  // one to a date column
};

QString personPair() { return QStringLiteral("txtPersonid"); }

// ---- the register by date ---------------------------------------------------------------------

class RegisterListing : public ChequeFrame {
public:
    // The order picks the layout name, title, first range pair, columns, once-printed item and
    // group key. These have to agree: by due date the rows group on chqdate and txtDueDate prints
    // once, otherwise docdate and txtDocDate take those parts. The rows must arrive sorted the
    // same way, or one day would split into several groups.
    RegisterListing(Side side, ChequeOrder order, const ReportParams& p)
        : ChequeFrame(layoutName(side, order == ChequeOrder::DueDate ? "_Order_DueDate" : "_Order_DocDate"),
                      u8("รายงาน ") + chequeWord(side) +
                          u8(order == ChequeOrder::DueDate ? "(เรียงตามวันครบกำหนด)" : "(เรียงตามวันที่เอกสาร)"),
                      p,
                      {order == ChequeOrder::DueDate ? QStringLiteral("txtDueDate") : QStringLiteral("txtDate"),
                       QStringLiteral("txtbankid"), personPair()}) {
        // textColumn takes UTF-8 characters, so the heading is converted once and held here while
        // the column lists use its pointer.
        const QByteArray person = personHeading(side).toUtf8();
        const bool byDue = order == ChequeOrder::DueDate;
        // Both orders hold the same eight fields and their widths add up to 10935, as do those of
        // StateListing; widening one column means narrowing another.
        const QVector<Column> cols =
            byDue ? QVector<Column>{dateColumn("วันครบกำหนด", "txtDueDate", "chqdate", 1000),
                                    textColumn("เลขที่เช็ค", "txtChqNo", "chqno", 1300),
                                    textColumn("ธนาคาร", "txtBankID", "bankid", 700),
                                    textColumn("สาขาธนาคาร", "txtBankBranchName", "bankbranchname", 1600),
                                    dateColumn("วันที่เอกสาร", "txtDocdate", "docdate", 1000),
                                    textColumn("เลขที่เอกสาร", "txtDocNo", "docno", 1300),
                                    textColumn(person.constData(), "txtPersonName", "personname", 2635),
                                    moneyColumn("จำนวนเงิน", "txtNetAmount", "netamount", 1400, SumScope::Group)}
                  : QVector<Column>{dateColumn("วันที่เอกสาร", "txtDocDate", "docdate", 1000),
                                    textColumn("เลขที่เอกสาร", "txtDocNo", "docno", 1300),
                                    textColumn("เลขที่เช็ค", "txtChqNo", "chqno", 1300),
                                    dateColumn("วันที่บนเช็ค", "txtDateChq", "chqdate", 1000),
                                    textColumn("ธนาคาร", "txtBankID", "bankid", 700),
                                    textColumn("สาขาธนาคาร", "txtBankBranchName", "bankbranchname", 1600),
                                    textColumn(person.constData(), "txtPersonName", "personname", 2635),
                                    moneyColumn("จำนวนเงิน", "txtNetAmount", "netamount", 1400, SumScope::Group)};
        place(layout.pageHeader, m_headingTop, layout.detail, kLeft, cols);
        printOnce(byDue ? QStringLiteral("txtDueDate") : QStringLiteral("txtDocDate"));
        dateGroup(byDue ? QStringLiteral("chqdate") : QStringLiteral("docdate"));
        grandFooter();
    }
};

// ---- the register flat, by state ----------------------------------------------------------------

const Column kStates[] = {moneyColumn("เช็คในมือ", "txtChqWait", "chqwait", 1400, SumScope::Report, kPlain),
                          moneyColumn("เช็คผ่าน", "txtChqPass", "chqpass", 1400, SumScope::Report, kPlain),
                          moneyColumn("เช็คคืน", "txtChqReturn", "chqreturn", 1400, SumScope::Report, kPlain)};

class StateColumns : public ChequeFrame {
public:
    // The columns add up to kWide: for Sales 1300 + 1000 + 2000 + 1800 + 1300 + 3000 and three
    // state columns of 1400 make 14600.
    StateColumns(Side side, const ReportParams& p)
        : ChequeFrame(layoutName(side, ""), u8("รายงาน ") + chequeWord(side), p,
                      {QStringLiteral("txtDate"), QStringLiteral("txtbankid"), personPair()}) {
        widen();
        const QByteArray person = personHeading(side).toUtf8();
        QVector<Column> cols{textColumn("เลขที่เช็ค", "txtChqNo", "chqno", 1300),
                             dateColumn("วันที่บนเช็ค", "txtChqDate", "chqdate", 1000)};
        // Either branch fills 2000, one bank name or a book number of 1300 with a bank code of
        // 700, so the columns after it stand at the same place on both sides.
        if (side == Side::Sales)
            cols << textColumn("ธนาคาร", "txtBankName", "bankname", 2000);
        else
            cols << textColumn("เลขที่สมุดเงินฝาก", "txtAccID", "acc_id", 1300)
                 << textColumn("ธนาคาร", "txtBankID", "bankid", 700);
        cols << textColumn("สาขาธนาคาร", "txtBankBranchName", "bankbranchname", 1800)
             << textColumn("เลขที่เอกสาร", "txtDocNo", "docno", 1300)
             << textColumn(person.constData(), "txtPersonName", "personname", 3000);
        // formatRow walks the same array, so a state added to kStates is both placed and blanked,
        // but it also needs room in kWide.
        for (const Column& c : kStates) cols << c;
        place(layout.pageHeader, m_headingTop, layout.detail, kLeft, cols);
        grandFooter(kWide);
    }

protected:
    // A row shows the amount of its cheque's state only.
    void formatRow(SectionRun& s) override {
        // formatSection calls this for every section with a current row; the test keeps the
        // blanking to detail rows, so a total in a footer is not hidden for the sake of one row's
        // zero.
        if (s.kind() != SectionKind::Detail) return;
        for (const Column& c : kStates)
            if (amountOf(s.value(c.dataField)).isZero()) s.setVisible(c.item, false);
    }
};

// ---- one state ----------------------------------------------------------------------------------

class StateListing : public ChequeFrame {
public:
    // The title ends with the text of the chosen state in brackets, taken from the parameters, so
    // one class serves every state.
    StateListing(Side side, const ReportParams& p)
        : ChequeFrame(layoutName(side, "_Status"),
                      u8("รายงาน ") + chequeWord(side) + QStringLiteral("  (") +
                          p.option(QStringLiteral("cboChqstatus.text")).toString() + QLatin1Char(')'),
                      p, {QStringLiteral("txtDate"), QStringLiteral("txtbankid"), personPair()}) {
        // After this the title can no longer be found as Text12. widen() looks for that name and
        // would pass the title over, so a wide version would have to call it before the renaming.
        if (Item* title = layout.pageHeader.find(QStringLiteral("Text12")))
            title->name = QStringLiteral("txtHeadreport");
        const QByteArray person = personHeading(side).toUtf8();
        const QVector<Column> cols{textColumn("เลขที่เช็ค", "txtChqNo", "chqno", 1400),
                                   dateColumn("วันที่บนเช็ค", "txtChqDate", "chqdate", 1100),
                                   textColumn("ธนาคาร", "txtBankID", "bankid", 800),
                                   textColumn("สาขาธนาคาร", "txtBankBranchName", "bankbranchname", 1900),
                                   textColumn("เลขที่เอกสาร", "txtDocNo", "docno", 1400),
                                   textColumn(person.constData(), "txtPersonName", "personname", 2935),
                                   moneyColumn("จำนวนเงิน", "txtNetAmount", "netamount", 1400, SumScope::Report)};
        place(layout.pageHeader, m_headingTop, layout.detail, kLeft, cols);
        grandFooter();
    }
};

// ---- documents over their cheque lines ----------------------------------------------------------

// Grouped on a date (or a bank book) with a count and sums per group; the cheque rows
// stand under their document's line, and every document prints its own line.
class DocumentLines : public ChequeFrame {
public:
    // key is the field of the outer group, document the columns of the bold row and lines those of
    // the cheque rows. Line widths add up to 10650 in each caller, which with kIndent of 285 makes
    // the 10935 of the plain listings.
    DocumentLines(const QString& name, const QString& title, const ReportParams& p, const QStringList& pairs,
                  const QString& key, const QVector<Column>& document, const QVector<Column>& lines)
        : ChequeFrame(name, title, p, pairs) {
        Group& outer = dateGroup(key);
        Section* docHeader = &outer.header;
        // By date, a docno group is nested in the date group and its header carries the document
        // row: two documents of one day get a row each, while count and sums come once, after
        // both. With another key, such as acc_id, the outer header is itself the document row.
        if (key == QLatin1String("docdate")) {
            Group& doc = layout.addGroup(QStringLiteral("docno"), QStringLiteral("Docno"), QStringLiteral("DocFooter"));
            // The inner footer takes no space, since the count and sums stand in the outer group's
            // footer.
            doc.footer.height = 0;
            docHeader = &doc.header;
            // Requires the date to be the first document column. The second document of a day then
            // leaves its date blank, because only the outer header resets it.
            printOnce(document.front().item);
        }
        // Set after dateGroup, which left the outer header at height 0 and would otherwise hide a
        // book's row.
        docHeader->height = kRow + 30;
        place(layout.pageHeader, m_headingTop, *docHeader, kLeft, document, true);
        // The second heading row starts 330 below the first and is indented like the cheque rows;
        // the rule then closes at 650, below both.
        place(layout.pageHeader, m_headingTop + 330, layout.detail, kLeft + kIndent, lines);
        closeHeadings(m_headingTop + 650);
        grandFooter();
    }
};

}  // namespace

// The layout classes are local to this source file, so callers hold the result only as a Report,
// which they own.
std::unique_ptr<Report> makeChequeRegisterListing(Side side, ChequeOrder order, const ReportParams& p) {
    return std::make_unique<RegisterListing>(side, order, p);
}

std::unique_ptr<Report> makeChequeStateColumns(Side side, const ReportParams& p) {
    return std::make_unique<StateColumns>(side, p);
}

std::unique_ptr<Report> makeChequeStateListing(Side side, const ReportParams& p) {
    return std::make_unique<StateListing>(side, p);
}

// Both forms offer the same range pairs and differ in grouping. By book, date and document number
// move into the cheque lines, where no column is set to print once, so each line shows its own
// date. By date they form the document row, and the book number becomes a line column instead.
std::unique_ptr<Report> makeChequeDepositListing(bool byBook, const ReportParams& p) {
    const QStringList pairs{QStringLiteral("txtDate"), QStringLiteral("txtDocno"), QStringLiteral("txtaccid")};
    if (byBook)
        return std::make_unique<DocumentLines>(
            QStringLiteral("Dsr_Chq_Cheque_Deposit_OrderBy_AccID"), u8("รายงาน นำฝากเช็ค(เรียงตามเลขที่สมุดเงินฝาก)"), p,
            pairs, QStringLiteral("acc_id"),
            QVector<Column>{textColumn("เลขที่สมุดเงินฝาก", "txtAccID", "acc_id", 1700),
                            textColumn("ชื่อสมุดเงินฝาก", "txtAccName", "acc_name", 5000)},
            QVector<Column>{textColumn("เลขที่เช็ค", "txtChqNo", "chqno", 1300),
                            dateColumn("วันที่บนเช็ค", "txtDateChq", "chqdate", 1000),
                            textColumn("ธนาคาร", "txtBankID", "bankid", 700),
                            textColumn("สาขาธนาคาร", "txtBankBranchName", "bankbranchname", 1700),
                            dateColumn("วันที่เอกสาร", "txtDocDate", "docdate", 1000),
                            textColumn("เลขที่เอกสาร", "txtDocNo", "docno", 1300),
                            textColumn("ชื่อลูกหนี้", "txtPersonName", "personname", 2250),
                            moneyColumn("จำนวนเงิน", "txtNetAmount", "netamount", 1400, SumScope::Group)});
    return std::make_unique<DocumentLines>(
        QStringLiteral("Dsr_Chq_Cheque_Deposit_OrderBy_DocDate"), u8("รายงาน นำฝากเช็ค(เรียงตามวันที่เอกสาร)"), p, pairs,
        QStringLiteral("docdate"),
        QVector<Column>{dateColumn("วันที่เอกสาร", "txtDocDate", "docdate", 1300),
                        textColumn("เลขที่เอกสาร", "txtDocNo", "docno", 1700)},
        QVector<Column>{textColumn("เลขที่เช็ค", "txtChqNo", "chqno", 1300),
                        dateColumn("วันที่บนเช็ค", "txtDateChq", "chqdate", 1000),
                        textColumn("ธนาคาร", "txtBankID", "bankid", 700),
                        textColumn("สาขาธนาคาร", "txtBankBranchName", "bankbranchname", 1900),
                        textColumn("ชื่อลูกหนี้", "txtPersonName", "personname", 2850),
                        textColumn("เลขที่สมุดเงินฝาก", "txtAccID", "acc_id", 1500),
                        moneyColumn("จำนวนเงิน", "txtNetAmount", "netamount", 1400, SumScope::Group)});
}

const QVector<ChequeResultListingDecl>& chequeResultListings() {
    // Built on the first call and unchanged until the program ends, so the pointers
    // chequeResultListing returns into it stay valid.
    static const QVector<ChequeResultListingDecl> rows{
        {ChequeResultDocKind::ReceivedCleared, QStringLiteral("Rep_Chq_In_Pass"), u8("รายงาน - เช็ครับผ่าน"),
         QStringLiteral("Dsr_Chq_In_Pass"), u8("รายงาน เช็ครับผ่าน"), 26},
        {ChequeResultDocKind::IssuedCleared, QStringLiteral("Rep_Chq_Out_Pass"), u8("รายงาน - เช็คจ่ายผ่าน"),
         QStringLiteral("Dsr_Chq_Out_Pass"), u8("รายงาน เช็คจ่ายผ่าน"), 28},
        {ChequeResultDocKind::ReceivedReturned, QStringLiteral("Rep_Chq_In_Return"), u8("รายงาน - เช็ครับคืน"),
         QStringLiteral("Dsr_Chq_In_Return"), u8("รายงาน เช็ครับคืน"), 27},
        {ChequeResultDocKind::IssuedReturned, QStringLiteral("Rep_Chq_Out_Return"), u8("รายงาน - เช็คจ่ายคืน"),
         QStringLiteral("Dsr_Chq_Out_Return"), u8("รายงาน เช็คจ่ายคืน"), 29},
    };
    return rows;
}

// The comparison heeds letter case: Rep_Chq_In_Pass finds its row, rep_chq_in_pass gives nullptr,
// which the caller has to test before using makeChequeResultListing.
const ChequeResultListingDecl* chequeResultListing(const QString& form) {
    for (const ChequeResultListingDecl& d : chequeResultListings())
        if (d.form == form) return &d;
    return nullptr;
}

// One layout serves every row of chequeResultListings: the declaration brings name and title, and
// its side decides whether the person heading says debtor or creditor. Amount, fee and total are
// each summed per date group. The book's bank and the cheque's own bank are separate fields,
// bankid in the document row and chqbankid in the lines.
std::unique_ptr<Report> makeChequeResultListing(const ChequeResultListingDecl& d, const ReportParams& p) {
    const QByteArray person = personHeading(d.row().side).toUtf8();
    return std::make_unique<DocumentLines>(
        d.layout, d.title, p, QStringList{QStringLiteral("txtDate"), QStringLiteral("txtaccid"), personPair()},
        QStringLiteral("docdate"),
        QVector<Column>{dateColumn("วันที่เอกสาร", "txtDocdate", "docdate", 1000),
                        textColumn("เลขที่เอกสาร", "txtDocno", "docno", 1400),
                        textColumn("สมุดเงินฝาก", "txtaccid", "acc_id", 1400),
                        textColumn("ชื่อสมุดเงินฝาก", "txtaccname", "acc_name", 3000),
                        textColumn("ธนาคาร", "txtbankid", "bankid", 800, Align::Center),
                        textColumn("สาขาธนาคาร", "txtbankbranchname", "bankbranchname", 2000)},
        QVector<Column>{textColumn("เลขที่เช็ค", "txtChqNo", "chqno", 1400),
                        dateColumn("วันที่บนเช็ค", "txtChqDate", "chqdate", 1000),
                        textColumn("ธนาคาร", "txtchqbankid", "chqbankid", 700, Align::Center),
                        textColumn(person.constData(), "txtpersonname", "personname", 3250),
                        moneyColumn("จำนวนเงิน", "txtAmount", "amount", 1400, SumScope::Group),
                        moneyColumn("ค่าธรรมเนียม", "txtFee", "amountfee", 1300, SumScope::Group),
                        moneyColumn("มูลค่าสุทธิ", "txtTotal", "total", 1600, SumScope::Group)});
}

}  // namespace reports
