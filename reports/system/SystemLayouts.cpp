/*
 * Builds the printed form of the system, inventory and journal-book lists: where headings, fields,
 * rules and footers stand, and which text is worked out while printing. Each class takes the
 * frame's ready-made page, changes it in its constructor from the report parameters, and then
 * answers the frame's calls for the range line, the counting of rows and the formatting of
 * sections. Items without a column are filled in those formatting calls, so item names must agree
 * between constructor and override. Grouping and the blanking of repeats rely on rows arriving
 * sorted by the matching key. Callers reach the classes through the factory functions at the end.
 */
#include "reports/system/SystemLayouts.h"

#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "session/cUser.h"

#include <QDateTime>

using namespace rpt;

namespace reports {

namespace {

// Handed to the frame by each layout in this file, the inventory and journal-book lists included.
const QString kSys = QStringLiteral("SYS");
// The frame's own measures under short names, so that items placed by hand line up with the
// columns the frame places.
constexpr double kLeft = ListingFrame::kLeft;
constexpr double kWidth = ListingFrame::kWidth;
constexpr double kRow = ListingFrame::kRow;

// A master list: one line per row under the frame's headings.
class MasterList : public ListingFrame {
public:
    // `rangeCaption`: the range line names its codes so, where the dialog calls them otherwise.
    MasterList(const QString& name, const QString& title, const ReportParams& p, const QVector<Column>& columns,
               const QString& countItem, QString rangeCaption = QString())
        : ListingFrame(name, title, kSys, p), m_rangeCaption(std::move(rangeCaption)) {
        // The columns come ready made from makeMasterList; this class adds nothing to a row and
        // has no formatting step.
        setColumns(columns);
        setReportFooter(countItem);
    }

protected:
    // Changes the captions in a copy, because the method is const and m_params must keep the
    // dialog's captions for other uses. The one caption goes to each range, which suits the single
    // code pair of the master-list dialogs.
    QString rangeLine() const override {
        // Without a caption of its own the list keeps the frame's standard line.
        if (m_rangeCaption.isEmpty()) return ListingFrame::rangeLine();
        ReportParams named = m_params;
        for (RangeValue& r : named.ranges) r.caption = m_rangeCaption;
        return QStringLiteral("จาก ") + named.rangeText();
    }

private:
    // Empty for most lists; makeMasterList passes a caption just for "Dsr_Gl_Book", whose dialog
    // words the book code differently from the report.
    QString m_rangeCaption;
};

// Transport kinds with their rates: a group per kind; only rows with a rate count.
class TransportList : public ListingFrame {
public:
    // The page header gets two heading lines, the kind above and its units below, and the group
    // header repeats the positions of the upper line so that code and name stand under their
    // headings.
    explicit TransportList(const ReportParams& p)
        : ListingFrame(QStringLiteral("Dsr_Sys_Transport"), QStringLiteral("รายงาน ข้อมูลการขนส่ง"), kSys, p) {
        // A reference into the layout, so the changes below act on the page header that will be
        // printed.
        Section& ph = layout.pageHeader;
        ph.label(QStringLiteral("lblTransportid"), {kLeft, m_headingTop, 1500, 300}, QStringLiteral("รหัสการขนส่ง"))
            .bold();
        ph.label(QStringLiteral("lblTransportName"), {kLeft + 1500, m_headingTop, 4000, 300},
                 QStringLiteral("ชื่อการขนส่ง"))
            .bold();
        // The two labels above used the old heading position; moving it down 320 before setColumns
        // leaves the upper line to them and puts the unit headings beneath. With the steps
        // swapped, both lines would be meant for the same place.
        m_headingTop += 320;
        // The frame's rule under the headings is known by its position alone, exactly 2000. It
        // goes down to 2330 to stay below the second heading line; a frame that drew it elsewhere
        // would leave it unmoved.
        for (Item& it : ph.items)
            if (it.kind == ItemKind::Line && it.rect.top() == 2000) it.rect.moveTop(2330);
        // Ends 30 below the moved rule: 2330 + 30.
        ph.height = 2360;
        setColumns({{QStringLiteral("รหัสหน่วยบรรจุ"), QStringLiteral("txtUnitid"), QStringLiteral("unitid"), 1500},
                    {QStringLiteral("ชื่อหน่วยบรรจุ"), QStringLiteral("txtUnitname"), QStringLiteral("unitname"), 3000},
                    {QStringLiteral("อัตราค่าขนส่ง"), QStringLiteral("txtTransport_value"),
                     QStringLiteral("transport_value"), 2000, Align::Right, QStringLiteral("#,##0.00")}},
                   nullptr, 600);
        // The transport query sorts by transportid first and then by row_item, which keeps the
        // rates of one kind together under one header.
        Group& g = addCountedGroup(QStringLiteral("transportid"), QStringLiteral("GroupHeader1"),
                                   QStringLiteral("GroupFooter1"));
        // One row high; the fields in it are 30 lower than the row, which leaves a small gap
        // before the first unit.
        g.header.height = kRow;
        g.header.field(QStringLiteral("txtTransportid"), {kLeft, 0, 1500, kRow - 30}, QStringLiteral("transportid"))
            .bold();
        g.header
            .field(QStringLiteral("txtTransportName"), {kLeft + 1500, 0, 5000, kRow - 30},
                   QStringLiteral("transportname"))
            .bold();
    }
    // The query's outer joins return a kind without rates as one row whose unitid is null. Such a
    // row is not counted: a kind with three rates adds 3 and a kind with none adds 0.
    bool countsRow(const SectionRun& s) const override { return s.hasRow() && !s.isNull(QStringLiteral("unitid")); }
};

// Vendor codes: a customer's code and name print on its first line only.
class VenderCodeList : public ListingFrame {
public:
    // The columns are declared like those of a plain list; the blanking of repeated customers
    // happens later, in formatSection, which needs the item names given here.
    explicit VenderCodeList(const ReportParams& p)
        : ListingFrame(QStringLiteral("Dsr_Sys_VenderCode"), QStringLiteral("รายงาน ข้อมูล VENDER CODE"), kSys, p) {
        setColumns(
            {{QStringLiteral("รหัสลูกค้า"), QStringLiteral("txtpersonid"), QStringLiteral("personid"), 1500},
             {QStringLiteral("ชื่อลูกค้า"), QStringLiteral("txtPersonName"), QStringLiteral("personname"), 5000},
             {QStringLiteral("VENDER CODE"), QStringLiteral("txtVenderCode"), QStringLiteral("VenderCode"), 3000}});
        setReportFooter(QStringLiteral("txtCount_Grand"), QStringLiteral("รวมทั้งหมด"), QStringLiteral("รายการ"), 14,
                        false);
    }
    // Compares each detail row with the one before and empties the printed code and name where
    // they repeat. Rows C1 Ann, C1 Ann, C2 Bob print C1 Ann, two blanks, C2 Bob, while the vendor
    // code prints on each row. This works because the query sorts by personid.
    void formatSection(SectionRun& s) override {
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        // Read from the columns, not from the printed items, so emptying an item below does not
        // change what is compared.
        const QString code = s.text(QStringLiteral("personid"));
        const QString name = s.text(QStringLiteral("personname"));
        if (code == m_lastCode) s.setText(QStringLiteral("txtpersonid"), QString());
        if (name == m_lastName) s.setText(QStringLiteral("txtPersonName"), QString());
        // Remembers the row's real values even when they were blanked; otherwise the third of
        // three equal rows would be compared with an empty text and print again.
        m_lastCode = code;
        m_lastName = name;
    }

private:
    // Values of the last detail row formatted. They carry over from page to page, so a customer
    // who continues on a new page is not printed again there.
    QString m_lastCode, m_lastName;
};

// Bank books grouped by deposit type or by bank, optionally one group per page.
class BankBookList : public ListingFrame {
public:
    // One flag picks the report name, title, group key and third column together. It has to agree
    // with the sort order of the query, and both are taken from the same optShow choice.
    BankBookList(bool byBank, const ReportParams& p)
        : ListingFrame(byBank ? QStringLiteral("Dsr_Sys_BankBook_Order_BankID")
                              : QStringLiteral("Dsr_Sys_BankBook_Order_Typebankbook"),
                       byBank ? QStringLiteral("รายงาน ข้อมูลบัญชีเงินฝาก(เรียงตามธนาคาร)")
                              : QStringLiteral("รายงาน ข้อมูลบัญชีเงินฝาก(เรียงตามประเภทเงินฝาก)"),
                       kSys, p),
          m_newPage(p.option(QStringLiteral("chkNewPage")).toBool()) {
        // The headings move into the group header.
        Section& ph = layout.pageHeader;
        // The rule that stood under the page headings goes, since the headings are now drawn in
        // each group header, which brings a rule of its own.
        ph.items.removeIf([](const Item& it) { return it.kind == ItemKind::Line && it.rect.top() == 2000; });
        ph.height = 1680;
        // The key is the first column of the query's ORDER BY, bankid or typeid, so each bank or
        // deposit type forms one unbroken group.
        Group& g = addCountedGroup(byBank ? QStringLiteral("BankID") : QStringLiteral("TypeID"),
                                   byBank ? QStringLiteral("BankID") : QStringLiteral("TypeID"),
                                   QStringLiteral("GroupFooter2"));
        // Drawn along the top edge of the group header to part it from what was printed before.
        g.header.line({kLeft, 0, kWidth, 0});
        g.header
            .label(QStringLiteral("lblGroup"), {kLeft, 30, 1500, 300},
                   byBank ? QStringLiteral("ธนาคาร") : QStringLiteral("ประเภทเงินฝาก"))
            .bold();
        g.header
            .field(QStringLiteral("txtTypeName"), {kLeft + 1500, 30, 6000, 300},
                   byBank ? QStringLiteral("BankName") : QStringLiteral("TypeName"))
            .bold();
        // Room for the group's name line, which ends at 30 + 300 = 330. The height is set before
        // setColumns receives this header to place the headings in.
        g.header.height = 360;
        // The third column shows whichever of bank and deposit type is not the group, as the group
        // header already names the other. Its item is called txtBankName in both cases, whatever
        // it shows.
        setColumns({{QStringLiteral("เลขที่สมุดเงินฝาก"), QStringLiteral("txtacc_id"), QStringLiteral("acc_id"), 2000},
                    {QStringLiteral("ชื่อเจ้าของบัญชี"), QStringLiteral("txtacc_name"), QStringLiteral("acc_name"), 3500},
                    {byBank ? QStringLiteral("ประเภทเงินฝาก") : QStringLiteral("ธนาคาร"), QStringLiteral("txtBankName"),
                     byBank ? QStringLiteral("TypeName") : QStringLiteral("BankName"), 2700},
                    {QStringLiteral("สาขาธนาคาร"), QStringLiteral("txtbankbranchname"),
                     QStringLiteral("bankbranchname"), 2700}},
                   &g.header);
        setReportFooter(QStringLiteral("txtCount_Grand"));
    }
    // Starts a new page after a group when the option was ticked. A group footer that has no row
    // at hand asks for no break.
    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::GroupFooter && m_newPage) s.setNewPageAfter(s.hasRow());
    }

private:
    // Read once from chkNewPage when the layout is built; later changes in the dialog do not reach
    // this report.
    bool m_newPage;
};

// Staff as cards or as one line each; the range line starts with the chosen type.
class PersonList : public ListingFrame {
public:
    // Builds one of two quite different details. Both name the type item txtFlagPerson, which lets
    // the one formatSection below serve cards and lines alike.
    PersonList(bool summary, const ReportParams& p)
        : ListingFrame(summary ? QStringLiteral("Dsr_Sys_Person_Summary") : QStringLiteral("Dsr_Sys_Person"),
                       QStringLiteral("รายงาน ข้อมูลพนักงาน"), kSys, p) {
        if (summary) {
            // The type column has no data column, because the stored value is a code;
            // formatSection writes its text.
            setColumns(
                {{QStringLiteral("รหัสพนักงาน"), QStringLiteral("txtPersonID"), QStringLiteral("PersonID"), 1800},
                 {QStringLiteral("ชื่อ - สกุล"), QStringLiteral("txtPersonName"), QStringLiteral("PersonName"), 4500},
                 {QStringLiteral("ประเภทพนักงาน"), QStringLiteral("txtFlagPerson"), QString(), 2500},
                 {QStringLiteral("อัตราค่าคอมฯ(%)"), QStringLiteral("txtcomrate"), QStringLiteral("comrate"), 2000,
                  Align::Center, QStringLiteral("#,##0.00")}});
            setReportFooter(QStringLiteral("txtCount_Grand"), QStringLiteral("*** รวม"), QStringLiteral("รายการ ***"));
            // The summary is complete here; what follows builds the card and must not be added to
            // it.
            return;
        }
        Section& ph = layout.pageHeader;
        // A card carries its labels beside the values, so the page header loses its heading rule
        // and the height that headings would need.
        ph.items.removeIf([](const Item& it) { return it.kind == ItemKind::Line && it.rect.top() == 2000; });
        ph.height = 1680;
        Section& d = layout.detail;
        // One labelled value of the card. A null label marks an empty place, and an empty column
        // means that the text is set while formatting.
        struct Cell {
            const char* label;
            const char* item;
            const char* column;
        };
        // Printed in this arrangement, row by row with two cells side by side. Item names must
        // stay as they are where other code uses them: txtFlagPerson in formatSection and
        // txtcomrate in the format test below.
        const Cell cells[5][2] = {
            {{"เลขประจำตัวผู้เสียภาษี", "txttax_no", "tax_no"}, {"รหัสพนักงาน", "txtPersonID", "PersonID"}},
            {{"เลขบัตรประชาชน", "txtcard_no", "card_no"}, {"ประเภทพนักงาน", "txtFlagPerson", ""}},
            {{"ชื่อพนักงาน", "txtPersonName", "PersonName"}, {"อัตราค่าคอมฯ(%)", "txtcomrate", "comrate"}},
            {{"โทรศัพท์", "txtTelephone", "Telephone"}, {"E-Mail", "txtemail", "email"}},
            {{"ทีอยู่", "txtAddress", "Address"}, {nullptr, nullptr, nullptr}},
        };
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 2; ++c) {
                const Cell& cell = cells[r][c];
                // Leaves out the right half of the last row, whose place the address takes; its
                // null pointers must not reach the string conversions below.
                if (!cell.label) continue;
                // A cell is 5500 wide: 2100 for the label and 3300 for the value make 5400, which
                // leaves a gap of 100 before the right-hand cell.
                const double x = kLeft + c * 5500;
                // The label's name is the item name with a prefix, for example lbltxttax_no.
                // Labels are read as UTF-8 because they are Thai, while item and column names are
                // plain ASCII.
                d.label(QStringLiteral("lbl") + QString::fromLatin1(cell.item), {x, r * kRow + 40, 2100, kRow - 30},
                        QString::fromUtf8(cell.label))
                    .bold();
                // The address has row 4 to itself and runs on to the right edge; the other values
                // stop at 3300 to leave room for the neighbouring cell.
                const double w = r == 4 ? kWidth - 2100 : 3300;
                Item& f = d.field(QString::fromLatin1(cell.item), {x + 2100, r * kRow + 40, w, kRow - 30},
                                  QString::fromLatin1(cell.column));
                // An address may need more than one line, so this field may grow in height.
                if (r == 4) f.grow();
                // The rate is the one value on the card with a number format; a negative rate
                // prints in brackets, -1.5 as (1.50).
                if (QString::fromLatin1(cell.item) == QLatin1String("txtcomrate"))
                    f.fmt(QStringLiteral("#,##0.00;(#,##0.00)"));
            }
        // The fifth row starts at 4 * kRow + 40 and ends at 5 * kRow + 10, so this closing rule
        // stands 50 below it, and the section ends 30 below the rule.
        d.line({kLeft, 5 * kRow + 60, kWidth, 0});
        d.height = 5 * kRow + 90;
    }
    // Puts the combo's chosen text in brackets into the caption of the code range, so that one
    // line tells both filters, the type of staff and the codes.
    QString rangeLine() const override {
        const QString type = QStringLiteral("ประเภทพนักงาน (") +
                             m_params.option(QStringLiteral("cboFlagperson.text")).toString() + QLatin1Char(')');
        return QStringLiteral("จาก ") + rangeText(m_params.range(QStringLiteral("txtPersonid")), type);
    }
    // Passes the raw column value on, not its text, so that personTypeText can tell null from
    // other values.
    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::Detail && s.hasRow())
            s.setText(QStringLiteral("txtFlagPerson"), personTypeText(s.value(QStringLiteral("flagperson"))));
    }
};

// Employees of the employee table; its own range line and a shorter page header.
class EmployeeList : public ListingFrame {
public:
    // Rearranges the top of the page by hand: the range line moves to the left half and the print
    // date to the right. The items are looked up by name and used at once, so the frame's page
    // header must contain all three.
    explicit EmployeeList(const ReportParams& p)
        : ListingFrame(QStringLiteral("List_Employee"), QStringLiteral("รายงานข้อมูลพนักงาน"), kSys, p) {
        setHeaderParts(false, false);
        Item* range = layout.pageHeader.find(QStringLiteral("labBetCode"));
        // Ends at kLeft + 5500, and the print-date items are shifted by 5600, so a long range text
        // has the left half for itself.
        range->rect = QRectF(kLeft, 1275, 5500, 345);
        range->align = Align::Left;
        for (const char* moved : {"Text42", "fldPrintDate"})
            layout.pageHeader.find(QString::fromLatin1(moved))->rect.translate(5600, 0);
        // The widths add up to 10935, the same total as in the log-in history; widening one column
        // means narrowing another to keep the line's length.
        setColumns({{QStringLiteral("รหัสพนักงาน"), QStringLiteral("AccNO"), QStringLiteral("EmpID"), 1300},
                    {QStringLiteral("ชื่อพนักงาน"), QStringLiteral("Field15"), QStringLiteral("EmpName"), 2800},
                    {QStringLiteral("ชื่อเล่น"), QStringLiteral("Field18"), QStringLiteral("NickName"), 1200},
                    {QStringLiteral("ที่อยู่"), QStringLiteral("Field16"), QStringLiteral("Address"), 3135},
                    {QStringLiteral("เบอร์โทรศัพท์"), QStringLiteral("Field17"), QStringLiteral("Telephone"), 1700},
                    {QStringLiteral("ประเภท"), QStringLiteral("Field19"), QStringLiteral("EMPTYPE"), 800}});
        setReportFooter(QStringLiteral("txtSumRec"), QStringLiteral("รวมทั้งหมด"), QStringLiteral("ท่าน"), 14, false);
    }
    // Joins each code with the name that the dialog showed beside it, where .0 belongs to the
    // first box and .1 to the last. Codes or names left empty simply leave gaps between the fixed
    // words.
    QString rangeLine() const override {
        const RangeValue r = m_params.range(QStringLiteral("txtempid"));
        return QStringLiteral("ช่างทำของ ") + r.from + QLatin1Char(' ') +
               m_params.option(QStringLiteral("lblempname.0")).toString() + QStringLiteral("  ถึง ") + r.to +
               QLatin1Char(' ') + m_params.option(QStringLiteral("lblempname.1")).toString();
    }
};

// Log-ins with their log-outs; the title carries the chosen order.
class LoginHistory : public ListingFrame {
public:
    // The sort text is taken from p, not from m_params, because the title is needed while the base
    // class is still being constructed.
    explicit LoginHistory(const ReportParams& p)
        : ListingFrame(QStringLiteral("Dsr_Sys_HistoryLogIn"),
                       QStringLiteral("รายงานประวัติการ Log In/Log Out (") +
                           p.option(QStringLiteral("optSort.text")).toString() + QLatin1Char(')'),
                       kSys, p) {
        setHeaderParts(false, false);
        layout.pageHeader.find(QStringLiteral("labBetCode"))->align = Align::Left;
        auto text = [](const char* s) { return QString::fromUtf8(s); };
        // The four date and time columns have no data column; formatSection fills them so that
        // missing moments can print blank.
        setColumns({{text("วันที่(Log In) "), QStringLiteral("fldBRecDate"), QString(), 1500},
                    {text("เวลา(Log In)"), QStringLiteral("fldBRecTime"), QString(), 1200},
                    {text("วันที่(Log Out) "), QStringLiteral("fldNRecDate"), QString(), 1500},
                    {text("เวลา(Log Out)"), QStringLiteral("fldNRecTime"), QString(), 1200},
                    {text("รหัสพนักงาน"), QStringLiteral("Field18"), QStringLiteral("EmpID"), 1500},
                    {text("ชื่อพนักงาน"), QStringLiteral("Field19"), QStringLiteral("EmpName"), 4035}});
    }
    // Shows both filters of the dialog on one line, the log-in dates first and then the employee
    // codes.
    QString rangeLine() const override {
        const RangeValue d = m_params.range(QStringLiteral("txtDate"));
        const RangeValue e = m_params.range(QStringLiteral("txtEmp"));
        return QStringLiteral("วันที่ Log in: ") + d.from + QStringLiteral(" ถึง ") + d.to + QStringLiteral("  //  ") +
               QStringLiteral("รหัสพนักงาน: ") + e.from + QStringLiteral(" ถึง ") + e.to;
    }
    // Turns the stored dates and times of a log-in and its log-out into what is printed. The
    // helpers are given column names and the set calls item names, which differ just in their
    // prefix.
    void formatSection(SectionRun& s) override {
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        auto date = [&](const char* column) {
            const QDate d = dateFromDb(s.value(QString::fromLatin1(column)));
            return d.isValid() && d != cKeelwork::EmptyDate() ? QVariant(d) : QVariant();
        };
        // Takes just the clock part of the stored moment, in 24-hour form: five past two in the
        // afternoon prints 14:05. Midnight is a valid time and prints 00:00; an invalid one prints
        // blank.
        auto time = [&](const char* column) {
            const QDateTime t = toDatetime(s.value(QString::fromLatin1(column)));
            return t.isValid() ? t.time().toString(QStringLiteral("HH:mm")) : QString();
        };
        s.setValue(QStringLiteral("fldBRecDate"), date("BRecDate"));
        s.setText(QStringLiteral("fldBRecTime"), time("BRecTime"));
        s.setValue(QStringLiteral("fldNRecDate"), date("NRecDate"));
        s.setText(QStringLiteral("fldNRecTime"), time("NRecTime"));
    }
};

// Each user's rights on a page of its own.
class PermissionList : public ListingFrame {
public:
    // Strips the frame's page header down to a few items and builds a new one around them. The
    // header names the user, which holds for the whole page because each user starts on a new one.
    explicit PermissionList(const ReportParams& p)
        : ListingFrame(QStringLiteral("Dsr_sys_permission"), QStringLiteral("สิทธิ์การใช้งาน"), kSys, p) {
        Section& ph = layout.pageHeader;
        // The frame items that stay. All others go, including the range line, which matches the
        // empty rangeLine below.
        const QStringList keep = {QStringLiteral("Text41"), QStringLiteral("Field14"), QStringLiteral("Field25"),
                                  QStringLiteral("Field2072")};
        ph.items.removeIf([&](const Item& it) { return it.kind != ItemKind::Line && !keep.contains(it.name); });
        ph.items.removeIf([](const Item& it) { return it.kind == ItemKind::Line; });
        // Moves the kept items up by 776, so one at 1276 lands at 500, under the title. It runs
        // before the new items are added, or these would be shifted too.
        for (Item& it : ph.items) it.rect.moveTop(it.rect.top() - 1276 + 500);
        ph.field(QStringLiteral("Field24"), {kLeft, 0, kWidth, 450}).pt(18).bold().center().text =
            QStringLiteral("สิทธิ์การใช้งาน");
        ph.label(QStringLiteral("lblGroup"), {kLeft, 900, 1500, 330}, QStringLiteral("กลุ่มผู้ใช้ : ")).bold();
        // Group and user come from the data row at hand when the page header is printed, hence the
        // need for one user per page.
        ph.field(QStringLiteral("Field18"), {kLeft + 1500, 900, 6000, 330}, QStringLiteral("groupname"));
        ph.label(QStringLiteral("lblUser"), {kLeft, 1230, 1500, 330}, QStringLiteral("ผู้ใช้     : ")).bold();
        ph.field(QStringLiteral("Field19"), {kLeft + 1500, 1230, 6000, 330}, QStringLiteral("Username"));
        // A box for a single mark, without a column; format writes the X or leaves it empty.
        ph.field(QStringLiteral("txtAllowSetPermission"), {kLeft, 1560, 300, 330})
            .bold()
            .center()
            .family(QStringLiteral("DejaVu Sans"))
            .pt(10);
        ph.label(QStringLiteral("lblAllow"), {kLeft + 350, 1560, 3000, 330}, QStringLiteral("กำหนดสิทธิ์การใช้งาน"));
        ph.line({kLeft, 1920, kWidth, 0});
        // Top of the heading line, 30 below the rule at 1920. The rule under the headings and the
        // header's height are counted from it: 2310 and 2340.
        const double top = 1950;
        ph.label(QStringLiteral("lblMenuName"), {kLeft, top, 6000, 330}, QStringLiteral("รายการ")).bold().pt(14);
        // The order must match the list from permissionMarks: menu, add, delete, edit.
        const char* marks[][2] = {{"เมนู", "txtMenu"}, {"เพิ่ม", "txtAddNew"}, {"ลบ", "txtDelete"}, {"แก้ไข", "txtEdit"}};
        Section& d = layout.detail;
        d.field(QStringLiteral("txtMenuName"), {kLeft, 0, 6500, kRow - 30});
        for (int i = 0; i < 4; ++i) {
            // Heading and mark share this position, so they stay in one column. The four start at
            // 6500, 7600, 8700 and 9800 from the left edge, just past the menu name's 6500.
            const double x = kLeft + 6500 + i * 1100;
            ph.label(QStringLiteral("lbl") + QString::fromLatin1(marks[i][1]), {x, top, 1100, 330},
                     QString::fromUtf8(marks[i][0]))
                .bold()
                .pt(14)
                .center();
            d.field(QString::fromLatin1(marks[i][1]), {x, 0, 1100, kRow - 30})
                .bold()
                .center()
                .pt(11)
                .family(QStringLiteral("DejaVu Sans"));
        }
        ph.line({kLeft, top + 360, kWidth, 0});
        ph.height = top + 390;
        // A plain group without a count; it exists to close a user's list with a rule and to give
        // format a footer after which to break the page.
        Group& g =
            layout.addGroup(QStringLiteral("UserID"), QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"));
        g.footer.line({kLeft, 30, kWidth, 0});
        g.footer.height = 60;
        // The list ends without a total, so the frame's closing section is emptied and takes no
        // space.
        layout.reportFooter.items.clear();
        layout.reportFooter.height = 0;
    }
    QString rangeLine() const override { return QString(); }
    // Overrides format itself, where the other layouts use formatSection, and does not call the
    // base version. Whatever must be filled in while printing therefore has to be set in this
    // switch.
    void format(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::PageHeader:
                // Just the exact text "Y" gives a mark. The row is tested first, so a page header
                // printed without data leaves the box empty.
                s.setText(QStringLiteral("txtAllowSetPermission"),
                          s.hasRow() && s.text(QStringLiteral("AllowSetPermission")) == QLatin1String("Y")
                              ? QStringLiteral("X")
                              : QString());
                break;
            case SectionKind::Detail: {
                if (!s.hasRow()) break;
                // One rights string holds all four answers; the indexes below follow the order
                // that permissionMarks returns.
                const QStringList m = permissionMarks(s.text(QStringLiteral("Permission")));
                s.setText(QStringLiteral("txtMenu"), m[0]);
                s.setText(QStringLiteral("txtAddNew"), m[1]);
                s.setText(QStringLiteral("txtDelete"), m[2]);
                s.setText(QStringLiteral("txtEdit"), m[3]);
                s.setText(QStringLiteral("txtMenuName"),
                          indentedMenuName(s.text(QStringLiteral("MenuType")), s.text(QStringLiteral("menuname"))));
                break;
            }
            case SectionKind::GroupFooter:
                // Breaks the page after each user, with no option to turn it off, unlike the bank
                // books.
                s.setNewPageAfter(s.hasRow());
                break;
            default:
                break;
        }
    }
};

}  // namespace

// Just the exact value "S" means sales staff. Null, "G", an empty text and a small "s" all give
// the text for general staff, so each person shows a type.
QString personTypeText(const QVariant& flagperson) {
    return !flagperson.isNull() && flagperson.toString() == QLatin1String("S") ? QStringLiteral("พนักงานขาย")
                                                                               : QStringLiteral("พนักงานทั่วไป");
}

// Leaves the reading of the string to UserRights and turns its four flags into X or an empty text.
// Rights to open and edit alone give X, empty, empty, X.
QStringList permissionMarks(const QString& r) {
    const UserRights rights = UserRights::fromPermission(r);
    const auto mark = [](bool on) { return on ? QStringLiteral("X") : QString(); };
    return {mark(rights.menu), mark(rights.insert), mark(rights.del), mark(rights.edit)};
}

// Shows the menu tree by leading spaces: type "M" starts at the margin, "S2" is set in by 16 and
// every other type, an empty one too, by 8.
QString indentedMenuName(const QString& menuType, const QString& menuName) {
    if (menuType == QLatin1String("M")) return menuName;
    if (menuType == QLatin1String("S2")) return QString(16, u' ') + menuName;
    return QString(8, u' ') + menuName;
}

// Picks the layout by its exact, case-sensitive name. The names are those in the layout field of
// the dialogs' table, so a new list needs an entry in both places. What a column shows is decided
// by its data column, not its item name: the prefix list uses an item called txtpersonid for
// prefixid.
std::unique_ptr<Report> makeMasterList(const QString& name, const ReportParams& p) {
    auto t = [](const char* s) { return QString::fromUtf8(s); };
    // Shortens the column lists below; the heading is decoded as UTF-8, while item and column
    // names are plain ASCII.
    auto col = [&](const char* h, const char* item, const char* column, double w, Align a = Align::Left) {
        return Column(t(h), QString::fromLatin1(item), QString::fromLatin1(column), w, a);
    };
    if (name == QLatin1String("Dsr_Sys_Bank"))
        return std::make_unique<MasterList>(
            name, t("รายงานข้อมูลธนาคาร"), p,
            QVector<Column>{col("รหัสธนาคาร", "AccNO", "BankID", 2000), col("ชื่อธนาคาร", "Field15", "BankName", 7000)},
            QStringLiteral("txtSumRec"));
    if (name == QLatin1String("Dsr_Sys_BankBranch"))
        return std::make_unique<MasterList>(
            name, t("รายงานข้อมูลสาขาธนาคาร"), p,
            QVector<Column>{col("รหัสสาขา", "txtBankBranchID", "BankbranchID", 2000),
                            col("ชื่อสาขาธนาคาร", "txtBankBranchName", "BankbranchName", 7000)},
            QStringLiteral("txtSumRec"));
    if (name == QLatin1String("Dsr_Sys_Prefix"))
        return std::make_unique<MasterList>(name, t("รายงาน คำนำหน้า"), p,
                                            QVector<Column>{col("รหัสคำนำหน้า", "txtpersonid", "prefixid", 2000),
                                                            col("ชื่อคำนำหน้า", "txtPersonName", "prefixname", 7000)},
                                            QStringLiteral("txtCount_Grand"));
    // TypeID, TypeName and crunning are not stored under these names: the query makes them as
    // aliases, so the two must be changed together.
    if (name == QLatin1String("Dsr_Sys_Docruning"))
        return std::make_unique<MasterList>(
            name, t("รายงานข้อมูลเลขที่อัตโนมัติ"), p,
            QVector<Column>{col("ประเภทเอกสาร", "txtTypeID", "TypeID", 1500),
                            col("ชื่อประเภทเอกสาร", "txtTypeName", "TypeName", 3800),
                            col("เลขที่อัตโนมัติ", "txtRunning", "crunning", 1500, Align::Center),
                            col("รูปแบบ", "txtpattern", "Pattern", 2000),
                            col("เลขที่ล่าสุด", "txtLastDocno", "LastDocno", 2135)},
            QStringLiteral("txtSumRec"));
    if (name == QLatin1String("Dsr_Sys_Type_bankbook"))
        return std::make_unique<MasterList>(name, t("รายงาน ประเภทเงินฝาก"), p,
                                            QVector<Column>{col("รหัส", "txtpersonid", "typeid", 2000),
                                                            col("ประเภทเงินฝาก", "txtPersonName", "TypeName", 7000)},
                                            QStringLiteral("txtCount_Grand"));
    if (name == QLatin1String("Dsr_Ic_ProductGroup"))
        return std::make_unique<MasterList>(name, t("รายงาน กลุ่มสินค้า"), p,
                                            QVector<Column>{col("รหัสกลุ่มสินค้า", "txtpersonid", "groupid", 1080),
                                                            col("ชื่อกลุ่มสินค้า", "txtPersonName", "Groupname", 5250)},
                                            QStringLiteral("txtCount_Grand"));
    if (name == QLatin1String("Dsr_Ic_Store"))
        return std::make_unique<MasterList>(name, t("รายงาน ข้อมูลคลังสินค้า"), p,
                                            QVector<Column>{col("รหัสคลัง", "txtStoreID", "StoreID", 1230),
                                                            col("ชื่อคลัง", "txtStoreName", "StoreName", 4575)},
                                            QStringLiteral("txtSumRec"));
    if (name == QLatin1String("Dsr_Ic_Unit"))
        return std::make_unique<MasterList>(name, t("รายงาน ข้อมูลหน่วยนับ"), p,
                                            QVector<Column>{col("รหัสหน่วยนับ", "txtUnitID", "UnitID", 1230),
                                                            col("ชื่อหน่วยนับ", "txtUnitName", "UnitName", 4575)},
                                            QStringLiteral("txtSumRec"));
    // The last argument replaces the dialog's caption in the range line.
    if (name == QLatin1String("Dsr_Gl_Book"))
        return std::make_unique<MasterList>(
            name, t("รายงานข้อมูลสมุดรายวัน"), p,
            QVector<Column>{col("รหัสสมุด", "txtBookID", "bookid", 1500), col("ชื่อสมุด", "txtBookName", "bookname", 5000),
                            col("อักษรนำ", "txtprefix", "prefix", 1500), col("เลขที่ล่าสุด", "txtdocno", "docno", 2000)},
            QStringLiteral("txtSumRec"), t("รหัสสมุดรายวัน"));
    // These two need more than plain columns, a group per kind and the blanking of repeats, so
    // they have classes of their own.
    if (name == QLatin1String("Dsr_Sys_Transport")) return std::make_unique<TransportList>(p);
    if (name == QLatin1String("Dsr_Sys_VenderCode")) return std::make_unique<VenderCodeList>(p);
    // An unknown name gives null, not a default list.
    return nullptr;
}

// The caller must sort the rows by the same choice: bankid first when byBank is true, otherwise
// typeid.
std::unique_ptr<Report> makeBankBookList(bool byBank, const ReportParams& p) {
    return std::make_unique<BankBookList>(byBank, p);
}
std::unique_ptr<Report> makePersonList(bool summary, const ReportParams& p) {
    return std::make_unique<PersonList>(summary, p);
}
std::unique_ptr<Report> makeEmployeeList(const ReportParams& p) { return std::make_unique<EmployeeList>(p); }
std::unique_ptr<Report> makeLoginHistory(const ReportParams& p) { return std::make_unique<LoginHistory>(p); }
std::unique_ptr<Report> makePermissionList(const ReportParams& p) { return std::make_unique<PermissionList>(p); }

}  // namespace reports
