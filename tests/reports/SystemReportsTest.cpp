// The system and master-list reports from their dialogs through the layouts to the
// preview, the printer and the export files, on both engines.
#include "control/Inkfield.h"
#include "core/Maincode.h"
#include "core/UserSettings.h"
#include "core/Utf8.h"
#include "db/clsDatabase.h"
#include "formprint/CurrentPrinter.h"
#include "formprint/PrintFormOptions.h"
#include "popups/PopupWindows.h"
#include "popups/frm_Sys_Exportfile.h"
#include "reportengine/ReportViewer.h"
#include "reports/ReportWindows.h"
#include "reports/system/SystemLayouts.h"
#include "reports/system/SystemReportDialogs.h"
#include "session/MenuRegistry.h"
#include "support/CutRead.h"
#include "support/ModalAnswers.h"
#include "support/PdfText.h"
#include "support/ReportDialogFixture.h"
#include "widgets/DateBox.h"
#include "widgets/modCommonDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

using namespace rpt;

// Empties the system tables before a test and gives it short ways to add rows and read the printed
// range line. A test inserts its rows, opens a report dialog by name, narrows it with setRange,
// and runs preview(). The checks then read `shown`, the document of the latest run, through
// texts(), which lists what a named layout item printed, in print order. As `shown` and `dialog`
// are replaced as a test goes on, checks must stand before the next preview() or open().
class SystemReportsTest : public ReportDialogTest {
protected:
    void SetUp() override {
        ReportDialogTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be asked for here. Without this line the deletes would run on a connection the base
        // may not have set up.
        if (HasFatalFailure() || IsSkipped()) return;
        // Empty tables let the tests compare whole lists and exact counts. tb_sys_employee,
        // tb_sys_user and tb_sys_userpermission are not emptied, so tests on those clear them
        // themselves, narrow the range, or allow for rows already there.
        for (const char* t :
             {"tb_sys_bank", "tb_sys_bankbranch", "tb_sys_prefix", "tb_sys_type_bankbook", "tb_sys_docruning",
              "tb_sys_transport", "tb_sys_transport_sub", "tb_ic_unit", "tb_sys_vendercode", "tb_ar_person",
              "tb_sys_bankbook", "tb_sys_person", "tb_sys_history"})
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    }

    // Runs the statement once per row, binding the row's values to the question marks by position,
    // so each row needs as many values as the statement has marks. A QVariant() in a row stores
    // NULL.
    void insert(const QString& sql, const QList<QVariantList>& rows) {
        for (const QVariantList& r : rows) conn.Execute(sql, r);
    }
    // value(0) yields an empty string when the label was not printed, so a missing line shows up
    // as a failed comparison and not as an index out of range.
    QString rangeLine() const { return texts("labBetCode").value(0); }
};

// One master list report with its rows, its range and what it must print. The expected count is
// not a field of its own: it is the size of `codes`.
struct MasterCase {
    const char* form;
    QStringList setup;  // INSERT statements
    // Names the pair of range boxes for setRange; one name stands for both the lower and the upper
    // box.
    const char* pair;
    // An empty `from` or `to` leaves that end of the range open, which also changes the wording
    // expected in rangeLine.
    const char* from;
    const char* to;
    const char* codeItem;  // detail field of the code
    QStringList codes;     // printed codes, in order
    // The layouts do not agree on the name of the item with the record count: it is txtSumRec in
    // some and txtCount_Grand in others.
    const char* countItem;
    // Compared character by character, so the double blanks and the blank after "ทั้งหมด" belong
    // to the expected text.
    const char* rangeLine;
    const char* title;
};

TEST_P(SystemReportsTest, MasterListsPrintTheirRangeInCodeOrder) {
    // The cases cover the four wordings of the range line: both ends, none, only a lower end, only
    // an upper end. The bank rows show that bounds compare as text and include the upper code:
    // from A to C keeps AB, B9 and C but drops C1, which sorts after C. B9 is inserted last yet
    // printed third. The bound O'X checks that an apostrophe in a typed code reaches the query
    // unharmed; of C and S only C lies below it.
    const QList<MasterCase> cases = {
        {"Rep_Sys_Bank",
         {"INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('A', 'กรุงเทพ')",
          "INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('AB', 'กสิกรไทย')",
          "INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('C', 'ไทยพาณิชย์')",
          "INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('C1', 'กรุงไทย')",
          "INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('B9', 'ทหารไทย')"},
         "txtbankid",
         "A",
         "C",
         "AccNO",
         {"A", "AB", "B9", "C"},
         "txtSumRec",
         "จาก  รหัสธนาคาร A ถึง C",
         "รายงานข้อมูลธนาคาร"},
        {"Rep_Sys_Bankbranch",
         {"INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('001', 'สีลม')",
          "INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('002', 'บางรัก')"},
         "txtBankBranchID",
         "",
         "",
         "txtBankBranchID",
         {"001", "002"},
         "txtSumRec",
         "จาก  รหัสสาขาธนาคาร ทั้งหมด ",
         "รายงานข้อมูลสาขาธนาคาร"},
        {"Rep_Sys_Prefix",
         {"INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('01', 'นาย')",
          "INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('02', 'นาง')",
          "INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('03', 'นางสาว')"},
         "txtPrefixID",
         "02",
         "",
         "txtpersonid",
         {"02", "03"},
         "txtCount_Grand",
         "จาก  รหัสคำนำหน้า ตั้งแต่ 02",
         "รายงาน คำนำหน้า"},
        {"Rep_Sys_Type_bankbook",
         {"INSERT INTO tb_sys_type_bankbook (typeid, typename) VALUES ('S', 'ออมทรัพย์')",
          "INSERT INTO tb_sys_type_bankbook (typeid, typename) VALUES ('C', 'กระแสรายวัน')"},
         "txtTypeID",
         "",
         "O'X",
         "txtpersonid",
         {"C"},
         "txtCount_Grand",
         "จาก  ประเภทเงินฝาก ก่อนหน้า O'X",
         "รายงาน ประเภทเงินฝาก"},
        {"Rep_Sys_Docruning",
         {"INSERT INTO tb_sys_docruning (id, name, pattern, lastdocno, running_yn) VALUES ('IV', 'ขายเชื่อ', 'IV@', "
          "'IV0001', 1)",
          "INSERT INTO tb_sys_docruning (id, name, pattern, lastdocno, running_yn) VALUES ('RE', 'รับเงิน', 'RE@', "
          "'RE0001', NULL)"},
         "txtPatternID",
         "",
         "",
         "txtTypeID",
         {"IV", "RE"},
         "txtSumRec",
         "จาก  ประเภทเอกสาร ทั้งหมด ",
         "รายงานข้อมูลเลขที่อัตโนมัติ"},
    };
    // Each case fills a table of its own, so the rows left by earlier cases cannot change a later
    // count.
    for (const MasterCase& c : cases) {
        SCOPED_TRACE(c.form);
        for (const QString& s : c.setup) conn.Execute(s);
        open(c.form);
        setRange(c.pair, u8(c.from), u8(c.to));
        preview();
        EXPECT_EQ(texts(c.codeItem), c.codes);
        EXPECT_EQ(texts(c.countItem), QStringList{QString::number(c.codes.size())});
        EXPECT_EQ(rangeLine(), u8(c.rangeLine));
        EXPECT_EQ(texts("Text12"), QStringList{u8(c.title)});
        EXPECT_EQ(texts("txtLtdName"), QStringList{u8("บริษัท ทดสอบ จำกัด")});
        EXPECT_EQ(caption, dialog->windowTitle());
    }
    // Reads the document left by the last case, so Rep_Sys_Docruning has to stay at the end of the
    // list. Its running_yn of 1 prints R and its NULL prints N.
    EXPECT_EQ(texts("txtRunning"), (QStringList{"R", "N"}));
}

TEST_P(SystemReportsTest, TransportGroupsCountOnlyRatedRows) {
    // T01 has three rated units, T02 has none and T03 falls outside the range set below. UX is
    // rated but has no row in tb_ic_unit, to show what a missing unit name does.
    insert(QStringLiteral("INSERT INTO tb_sys_transport (transportid, transportname) VALUES (?, ?)"),
           {{"T01", u8("รถบรรทุก")}, {"T02", u8("ไปรษณีย์")}, {"T03", u8("เรือ")}});
    insert(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES (?, ?)"),
           {{"U1", u8("กล่อง")}, {"U2", u8("ชิ้น")}});
    insert(QStringLiteral(
               "INSERT INTO tb_sys_transport_sub (transportid, unitid, transport_value, row_item) VALUES (?, ?, ?, ?)"),
           {{"T01", "U2", "12.50", 2},
            {"T01", "U1", "100", 1},
            {"T01", "UX", "5", 3},
            {"T03", "U1", "7.25", 1},
            {"T03", "U2", "1", 2}});
    open("Rep_Sys_Transport");
    setRange("txtTransportID", QString(), QStringLiteral("T02"));
    preview();
    EXPECT_EQ(texts("txtTransportid"), (QStringList{"T01", "T02"}));
    // T02 still prints one line, with unit, name and value empty, because a transport without
    // rates is kept in the list. T01's rows are inserted as U2, U1, UX and printed as U1, U2, UX,
    // which agrees with both unitid and row_item.
    EXPECT_EQ(texts("txtUnitid"), (QStringList{"U1", "U2", "UX", ""}));
    EXPECT_EQ(texts("txtUnitname"), (QStringList{u8("กล่อง"), u8("ชิ้น"), "", ""}));
    EXPECT_EQ(texts("txtTransport_value"), (QStringList{"100.00", "12.50", "5.00", ""}));
    // The blank line of T02 is not counted: the groups give 3 and 0, so the grand count is 3
    // although four detail lines are printed.
    EXPECT_EQ(texts("txtCount_Sub"), (QStringList{"3", "0"}));
    EXPECT_EQ(texts("txtSumRec"), QStringList{"3"});
}

TEST_P(SystemReportsTest, VendorCodesShowACustomerOnItsFirstLine) {
    // C1 and C2 share one name on purpose, and C3 lies beyond the range, so V5 must not appear.
    insert(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, ?)"),
           {{"C1", u8("สมชาย")}, {"C2", u8("สมชาย")}, {"C3", u8("สมหญิง")}});
    insert(QStringLiteral("INSERT INTO tb_sys_vendercode (personid, vendercode) VALUES (?, ?)"),
           {{"C1", "V1"}, {"C1", "V2"}, {"C1", "V3"}, {"C2", "V4"}, {"C3", "V5"}});
    open("Rep_Sys_VenderCode");
    setRange("txtPersonid", QStringLiteral("C1"), QStringLiteral("C2"));
    preview();
    EXPECT_EQ(texts("txtpersonid"), (QStringList{"C1", "", "", "C2"}));
    EXPECT_EQ(texts("txtPersonName").value(0).trimmed(), u8("สมชาย"));
    // The name is blank on C2's line too, although its code is printed there: a name equal to the
    // one before it is left out, whichever customer it belongs to.
    EXPECT_EQ(texts("txtPersonName").mid(1), (QStringList{"", "", ""}));
    QStringList codes = texts("txtVenderCode");
    // Only C1's three codes are sorted, so the comparison still requires V4 of C2 to come last.
    std::sort(codes.begin(), codes.begin() + 3);  // one customer's codes come in no set order
    EXPECT_EQ(codes, (QStringList{"V1", "V2", "V3", "V4"}));
    EXPECT_EQ(texts("txtCount_Grand"), QStringList{"4"});
    EXPECT_EQ(shown.opsOf(QStringLiteral("txtCount_Grand")).value(0).font.pt, 14);
}

TEST_P(SystemReportsTest, BankBooksGroupOnePerPageWhenAsked) {
    insert(QStringLiteral("INSERT INTO tb_sys_type_bankbook (typeid, typename) VALUES (?, ?)"),
           {{"1", u8("ออมทรัพย์")}, {"2", u8("กระแสรายวัน")}});
    insert(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES (?, ?)"),
           {{"B1", u8("กรุงเทพ")}, {"B2", u8("กสิกรไทย")}});
    // Type 1 has two accounts, type 2 one and type 3 four, which gives three groups of different
    // sizes and a total of 7. The banks are mixed within the types, so that the second run below,
    // by bank, picks accounts across them.
    insert(QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid) VALUES (?, ?, ?, ?)"),
           {{"100", u8("บัญชีหนึ่ง"), "1", "B1"},
            {"101", u8("บัญชีสอง"), "1", "B2"},
            {"200", u8("บัญชีสาม"), "2", "B1"},
            {"300", u8("บัญชีสี่"), "3", "B2"},
            {"301", u8("บัญชีห้า"), "3", "B1"},
            {"302", u8("บัญชีหก"), "3", "B1"},
            {"303", u8("บัญชีเจ็ด"), "3", "B2"}});
    open("Rep_Sys_BankBook");
    // The first run relies on the box being ticked when the dialog opens, so that default is
    // checked before anything is previewed.
    ASSERT_TRUE(qobject_cast<QCheckBox*>(dialog->option(QStringLiteral("chkNewPage")))->isChecked());
    preview();
    EXPECT_EQ(shown.pageCount(), 3);
    EXPECT_EQ(texts("txtCount_Sub"), (QStringList{"2", "1", "4"}));
    EXPECT_EQ(texts("txtCount_Grand"), QStringList{"7"});
    // Pages count from 0, so this is the third and last one: the grand total shares the page of
    // the last group and gets no page of its own.
    EXPECT_TRUE(shown.texts(2).contains(QStringLiteral("7")));
    EXPECT_EQ(texts("txtTypeName"), (QStringList{u8("ออมทรัพย์"), u8("กระแสรายวัน"), ""}));  // type 3 has no master row
    EXPECT_EQ(rangeLine(), u8("จาก  รหัสประเภทเงินฝาก ทั้งหมด  //  รหัสธนาคาร ทั้งหมด "));

    qobject_cast<QCheckBox*>(dialog->option(QStringLiteral("chkNewPage")))->setChecked(false);
    // The second choice lists by bank, with another title. From B2 upwards leaves accounts 101,
    // 300 and 303, which belong to types 1 and 3; the range line words each of its two ranges
    // separately, so the type part still says all.
    dialog->choice(QStringLiteral("optShow"), 1)->setChecked(true);
    setRange("txtbankid", QStringLiteral("B2"), QString());
    preview();
    EXPECT_EQ(shown.pageCount(), 1);
    EXPECT_EQ(texts("Text12"), QStringList{u8("รายงาน ข้อมูลบัญชีเงินฝาก(เรียงตามธนาคาร)")});
    EXPECT_EQ(texts("txtacc_id"), (QStringList{"101", "300", "303"}));
    EXPECT_EQ(rangeLine(), u8("จาก  รหัสประเภทเงินฝาก ทั้งหมด  //  รหัสธนาคาร ตั้งแต่ B2"));
}

TEST_P(SystemReportsTest, PersonListsFilterByTypeAsCardsOrLines) {
    // One row for each way flagperson can be filled: S, G and NULL. P1 has a negative rate because
    // the two layouts print negative numbers differently.
    insert(QStringLiteral("INSERT INTO tb_sys_person (id, name, flagperson, comrate, address) VALUES (?, ?, ?, ?, ?)"),
           {{"P1", u8("สมศรี"), "S", "-1.5", u8("กรุงเทพ")},
            {"P2", u8("สมปอง"), "G", "2", u8("เชียงใหม่")},
            {"P3", u8("สมใจ"), QVariant(), "0", u8("ภูเก็ต")}});
    open("Rep_Sys_Person");
    preview();
    EXPECT_EQ(shown.name, QStringLiteral("Dsr_Sys_Person"));
    EXPECT_EQ(texts("txtPersonID"), (QStringList{"P1", "P2", "P3"}));
    // A NULL flagperson prints the same text as G, so P3 reads as a general employee here.
    EXPECT_EQ(texts("txtFlagPerson"), (QStringList{u8("พนักงานขาย"), u8("พนักงานทั่วไป"), u8("พนักงานทั่วไป")}));
    EXPECT_EQ(texts("txtcomrate").value(0), QStringLiteral("(1.50)"));
    EXPECT_EQ(rangeLine(), u8("จาก ประเภทพนักงาน (-- ทั้งหมด --) //  รหัสพนักงาน ทั้งหมด "));

    // The type filter goes by the stored value and not by the printed text: P3 was labelled like
    // P2 above, but its NULL does not match, so only P2 is listed.
    qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboFlagperson")))->setCurrentIndex(1);
    dialog->choice(QStringLiteral("optData"), 1)->setChecked(true);
    preview();
    EXPECT_EQ(shown.name, QStringLiteral("Dsr_Sys_Person_Summary"));
    EXPECT_EQ(texts("txtPersonID"), QStringList{"P2"});
    EXPECT_EQ(texts("txtCount_Grand"), QStringList{"1"});

    // The line layout chosen before is still in force, since the dialog was not reopened. It
    // prints P1's rate as -1.50, where the card layout gave (1.50).
    qobject_cast<QComboBox*>(dialog->option(QStringLiteral("cboFlagperson")))->setCurrentIndex(0);
    setRange("txtPersonid", QStringLiteral("P1"), QStringLiteral("P1"));
    preview();
    EXPECT_EQ(texts("txtcomrate"), QStringList{"-1.50"});
    EXPECT_EQ(rangeLine(), u8("จาก ประเภทพนักงาน (-- ทั้งหมด --) //  รหัสพนักงาน P1 ถึง P1"));
}

TEST_P(SystemReportsTest, EmployeeListPrintsToThePrinterWithItsOwnRangeLine) {
    // The fixture leaves this table filled, so all but ADMIN is removed here. ADMIN may still be
    // printed, which is why the code check below starts at E01.
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_employee WHERE empid <> 'ADMIN'"));
    insert(QStringLiteral("INSERT INTO tb_sys_employee (empid, empname, nickname, emptype) VALUES (?, ?, ?, ?)"),
           {{"E01", u8("วิชัย"), u8("ชัย"), "01"}, {"E02", u8("มานี"), u8("นี"), QVariant()}, {"E03", u8("ปิติ"), "", "02"}});
    open("RepList_Employee");
    EXPECT_FALSE(dialog->cmdExportFile);
    // The two blanks cut nothing off at the lower end but do come back in the range line. The
    // upper bound E02 keeps E03 out.
    setRange("txtempid", QStringLiteral("  "), QStringLiteral("E02"));
    // Index 1 is the upper box; its label must already show the employee's name before the report
    // is run.
    EXPECT_EQ(dialog->nameLabel(QStringLiteral("txtempid"), 1)->text(), u8("มานี"));
    preview();
    EXPECT_EQ(texts("AccNO").mid(texts("AccNO").indexOf("E01")), (QStringList{"E01", "E02"}));
    // The last row is E02, whose emptype was inserted as NULL; it must stay in the list with this
    // item empty.
    EXPECT_EQ(texts("Field19").last(), QString());
    // The boxes' texts as typed (two blanks), a blank, the empty name, "  ถึง ".
    EXPECT_EQ(rangeLine(), u8("ช่างทำของ ") + QStringLiteral("  ") + QStringLiteral(" ") + u8("  ถึง E02 มานี"));
    EXPECT_TRUE(shown.texts(0).contains(u8("ท่าน")));

    const QString pdf = QDir(tempPath()).filePath(QStringLiteral("printed.pdf"));
    // Answers the printer question without a window: the printer is turned into a PDF writer, and
    // true lets the run go on. The path is captured by reference, so the click has to come while
    // `pdf` is in scope.
    dialog->runner().askPrinter = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    };
    dialog->cmdP2Print->click();
    EXPECT_TRUE(dialog->lastRunDone());
    // The final "-" makes pdftotext write to its standard output, where the text can be searched.
    // Finding E02 shows that the pages really reached the printer device.
    EXPECT_TRUE(toolOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("E02")));
}

TEST_P(SystemReportsTest, LoginHistoryShowsMissingLogOutsEmptyInTheChosenOrder) {
    insert(QStringLiteral("INSERT INTO tb_sys_employee (empid, empname) VALUES (?, ?)"),
           {{"E1", u8("หนึ่ง")}, {"E2", u8("สอง")}});
    // Two log-ins fall on 5 January, with the earlier time inserted second, so the order by date
    // has to look at the time as well. Three rows have no log-out, and EX has no employee row.
    insert(QStringLiteral("INSERT INTO tb_sys_history (pincode, empid, BRecDate, BRecTime, NRecDate, NRecTime) VALUES "
                          "(?, ?, ?, ?, ?, ?)"),
           {{1, "E2", QDate(2024, 1, 5), QDateTime(QDate(2024, 1, 5), QTime(9, 7)), QDate(2024, 1, 5),
             QDateTime(QDate(2024, 1, 5), QTime(17, 30))},
            {2, "E1", QDate(2024, 1, 5), QDateTime(QDate(2024, 1, 5), QTime(8, 0)), QVariant(), QVariant()},
            {3, "E1", QDate(2024, 2, 1), QDateTime(QDate(2024, 2, 1), QTime(14, 5)), QVariant(), QVariant()},
            {4, "EX", QDate(2024, 3, 1), QDateTime(QDate(2024, 3, 1), QTime(10, 0)), QVariant(), QVariant()}});
    open("RepLogIn_LogOut");
    // Only the upper date is set. It keeps the two rows of January and drops those of 1 February
    // and 1 March; the open lower date prints as its empty mask in the range line.
    dialog->dateBox(QStringLiteral("txtDate"), 1)->setText(QStringLiteral("31/01/2024"));
    preview();
    EXPECT_EQ(texts("Field18"), (QStringList{"E1", "E2"}));
    EXPECT_EQ(texts("fldBRecTime"), (QStringList{"08:00", "09:07"}));
    EXPECT_EQ(texts("fldNRecTime"), (QStringList{"", "17:30"}));
    EXPECT_EQ(texts("fldNRecDate").value(0), QString());
    EXPECT_EQ(texts("Text12"), QStringList{u8("รายงานประวัติการ Log In/Log Out (เรียงตามวันที่ Log In)")});
    EXPECT_EQ(rangeLine(), u8("วันที่ Log in: __/__/____ ถึง 31/01/2024  //  รหัสพนักงาน:  ถึง "));
    // The printed item still carries a real date beside its text, and that value is checked here,
    // independent of the display format.
    EXPECT_EQ(shown.opsOf(QStringLiteral("fldBRecDate")).value(0).value.toDate(), QDate(2024, 1, 5));

    dialog->dateBox(QStringLiteral("txtDate"), 1)->setText(QString());
    // The second order goes by employee: E1's two log-ins come together, ahead of E2, although one
    // of them is from February. With no upper date all four rows are back, and EX prints with an
    // empty name.
    dialog->choice(QStringLiteral("optSort"), 1)->setChecked(true);
    preview();
    EXPECT_EQ(texts("Field18"), (QStringList{"E1", "E1", "E2", "EX"}));
    EXPECT_EQ(texts("Field19").last(), QString());
    EXPECT_EQ(texts("txtSumRec"), QStringList{"4"});
}

TEST_P(SystemReportsTest, PermissionsPrintEachUserOnAPageOfItsOwn) {
    const QStringList users = rowsOf(QStringLiteral("SELECT userid FROM tb_sys_user"));
    ASSERT_FALSE(users.isEmpty());
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_employee (empid, empname) VALUES ('E9', ?)"), {u8("ผู้ทดสอบ")});
    // The SELECT adds ZZ once for each row of tb_sys_groupuser, so no group id has to be known
    // here. One user can thus have several rows, which is why the users are counted with DISTINCT
    // below.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_user (groupid, userid, username, empid, AllowSetPermission) "
                       "SELECT groupid, 'ZZ', 'zz', 'E9', 'Y' FROM tb_sys_groupuser"));
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_userpermission WHERE userid = 'ZZ'"));
    const QStringList menus = rowsOf(QStringLiteral("SELECT menuid, menutype FROM tb_sys_menu ORDER BY menuid"));
    open("Rep_Sys_Permission");
    preview();
    const int userCount = rowsOf(QStringLiteral("SELECT DISTINCT userid FROM tb_sys_user")).size();
    // At least one page per user: a user with many menus may run over several pages, so the exact
    // number is not fixed.
    EXPECT_GE(shown.pageCount(), userCount);
    // The user without rights rows: one row, no item, no marks, on the last page, no empty page after it.
    const QStringList last = shown.texts(shown.pageCount() - 1);
    EXPECT_TRUE(last.contains(u8("[ZZ] ผู้ทดสอบ"))) << last.join(u'|').toStdString();
    EXPECT_TRUE(last.contains(QStringLiteral("X")));  // may assign rights
    EXPECT_EQ(texts("txtMenuName").last().trimmed(), QString());

    // The menu type sets the indent, with eight blanks to a level: S2 gives 16, S1M gives 8 and M
    // gives none.
    EXPECT_EQ(reports::indentedMenuName(QStringLiteral("S2"), QStringLiteral("a")), QString(16, u' ') + "a");
    EXPECT_EQ(reports::indentedMenuName(QStringLiteral("S1M"), QStringLiteral("a")), QString(8, u' ') + "a");
    EXPECT_EQ(reports::indentedMenuName(QStringLiteral("M"), QStringLiteral("a")), QStringLiteral("a"));
    Q_UNUSED(menus);
}

TEST_P(SystemReportsTest, PermissionMarksAreTheRightsTheUserHolds) {
    // Each rights string given to every menu of one user; the marks under menu, add, delete, edit.
    const struct {
        const char* rights;
        // Listed in the order of `items` in the loop below: menu, add, delete, edit. M gives the
        // menu mark only as the first letter, as EM shows with its edit mark alone. I, D and E
        // count wherever they stand, so MIED and MIDE print the same.
        QStringList marks;
    } cases[] = {{"MIED", {"X", "X", "X", "X"}}, {"MIDE", {"X", "X", "X", "X"}}, {"MDE", {"X", "", "X", "X"}},
                 {"ME", {"X", "", "", "X"}},     {"IDE", {"", "X", "X", "X"}},   {"M", {"X", "", "", ""}},
                 {"EM", {"", "", "", "X"}},      {"", {"", "", "", ""}}};
    // Takes a user who already has rights rows, since the UPDATE below changes existing rows and
    // adds none.
    const QString user = rowsOf(QStringLiteral("SELECT userid FROM tb_sys_userpermission ORDER BY userid")).value(0);
    ASSERT_FALSE(user.isEmpty());
    open("Rep_Sys_Permission");
    setRange("txtUserID", user, user);
    for (const auto& c : cases) {
        // All of the user's rows get the same rights, so each column must repeat a single mark on
        // every line. The dialog stays open between cases, and each preview has to read the table
        // afresh.
        conn.Execute(QStringLiteral("UPDATE tb_sys_userpermission SET permission = ? WHERE userid = ?"),
                     {QString::fromLatin1(c.rights), user});
        preview();
        const QStringList items{"txtMenu", "txtAddNew", "txtDelete", "txtEdit"};
        for (int i = 0; i < items.size(); ++i) {
            const QStringList marks = texts(items[i].toLatin1().constData());
            // Needed because the next check builds its expected list from the size of `marks`:
            // with nothing printed, two empty lists would be equal and the check would pass.
            ASSERT_FALSE(marks.isEmpty());
            EXPECT_EQ(marks, QStringList(marks.size(), c.marks[i])) << c.rights << " " << items[i].toStdString();
        }
    }
}

TEST_P(SystemReportsTest, ExportsReadBackWithThai) {
    ScopedAnswers answering;
    insert(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES (?, ?)"),
           {{"002", u8("ธนาคารกรุงเทพ")}, {"004", u8("ธนาคารกสิกรไทย")}, {"014", u8("ธนาคารไทยพาณิชย์")}});
    open("Rep_Sys_Bank");
    const QString base = QDir(tempPath()).filePath(QStringLiteral("banks"));
    // The four passes pick the chooser's four file types, whose filter index starts at 1. The
    // typed extension .x is replaced by the type's own, so four different files arise from one
    // name.
    for (int kind = 0; kind < 4; ++kind) {
        answering.saveFile([&](const SaveFileRequest&) {
            return SaveFileAnswer{true, base + QStringLiteral(".x"), kind + 1};
        });
        dialog->cmdExportFile->click();
        ASSERT_TRUE(dialog->lastRunDone()) << kind;
    }
    const QString pdf = toolOutput(QStringLiteral("pdftotext"),
                                   {QStringLiteral("-layout"), base + QStringLiteral(".PDF"), QStringLiteral("-")});
    for (const QString& want : {u8("ธนาคารกรุงเทพ"), u8("ธนาคารไทยพาณิชย์"), u8("รายงานข้อมูลธนาคาร"), u8("บริษัท ทดสอบ จำกัด"),
                                u8("จาก  รหัสธนาคาร ทั้งหมด")})
        EXPECT_TRUE(pdf.simplified().contains(want.simplified())) << want.toStdString() << "\n" << pdf.toStdString();
    const QString xlsx = xlsxXml(base + QStringLiteral(".XLSX"));
    EXPECT_TRUE(xlsx.contains(u8("ธนาคารกสิกรไทย")));
    QFile txt(base + QStringLiteral(".TXT"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(txt.readAll()).contains(u8("ธนาคารไทยพาณิชย์")));
    QFile rtf(base + QStringLiteral(".RTF"));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rtf.readAll().contains("\\u3608?\\u3609?\\u3634?"));  // ธนา
    // One message for each of the four exports, so none of them ended without telling the user.
    EXPECT_EQ(prompts.count(u8("นำข้อมูลออก เสร็จเรียบร้อย..")), 4);
}

// A report exported through "แฟ้มข้อมูล" as a user exports it, through the program's own export
// window: its "..." opens the chooser where the last export went (before any, the program's
// folder), a name typed there without an extension is saved with the type's own ".pdf" (or the
// type chosen in the chooser, ".txt"), and the folder is kept for the next export of any report
// or form (exportFolder).
TEST_P(SystemReportsTest, AReportsExportKeepsItsFolderForTheNextExport) {
    registerPopupWindows();
    // The choosers set by registerPopupWindows outlast the test. Clearing them in a destructor
    // also covers an ASSERT that returns early; otherwise later tests would meet the program's
    // windows.
    const struct Unregistered {
        ~Unregistered() {
            ReportDialog::setExportFileChooser(nullptr);
            formprint::setPrinterChooser(nullptr);
            formprint::setTemplateChooser(nullptr);
        }
    } unregistered;
    ScopedAnswers answering;
    // A folder kept from an earlier export would be proposed first, where this test expects the
    // program's folder.
    DeleteSetting(kAppTitle, QStringLiteral("ExportList"));
    insert(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES (?, ?)"), {{"002", u8("ธนาคารกรุงเทพ")}});
    QTemporaryDir chosen;
    ASSERT_TRUE(chosen.isValid());
    // The first time the user goes to the folder and types a name; the second, a name alone in
    // the folder proposed, with the text type picked in the chooser.
    const struct {
        QString typed;
        int filterIndex;
    } runs[] = {{chosen.filePath(QStringLiteral("list")), 1}, {QStringLiteral("rows"), 4}};
    // Declared outside the loop because the chooser's answer captures it by reference: when the
    // click opens the chooser, the answer belongs to the run then under way.
    int run = 0;
    QStringList proposed;
    answering.saveFile([&](const SaveFileRequest& r) {
        proposed << r.initialFolder;
        return SaveFileAnswer{true, runs[run].typed, runs[run].filterIndex};
    });
    // Works the export window as a user would: browse, then OK. Returning false leaves any other
    // dialog unanswered by this handler. If OK leaves the window open it is closed, so the modal
    // wait behind the click can end.
    answering.dialog([](QDialog& d) {
        auto* window = qobject_cast<frm_Sys_Exportfile*>(&d);
        if (!window) return false;
        window->cmdBrowseFile->click();
        window->cmdOk->click();
        if (window->isVisible()) window->cmdClose->click();
        return true;
    });
    for (run = 0; run < 2; ++run) {
        open(QStringLiteral("Rep_Sys_Bank"));
        dialog->cmdExportFile->click();
        ASSERT_TRUE(dialog->lastRunDone()) << run << prompts.join(u'\n').toStdString();
    }
    ASSERT_EQ(proposed.size(), 2);
    // Canonical paths are compared because the same folder may be written with a trailing slash or
    // through a symbolic link.
    EXPECT_EQ(QDir(proposed[0]).canonicalPath(), QDir(programFolder()).canonicalPath());
    EXPECT_EQ(QDir(proposed[1]).canonicalPath(), QDir(chosen.path()).canonicalPath());
    // The bare name "rows" must land in the proposed folder. The list is exact, so a stray file
    // would fail it too, and entryList sorts by name by default.
    EXPECT_EQ(QDir(chosen.path()).entryList(QDir::Files), (QStringList{"list.pdf", "rows.txt"}));
    EXPECT_EQ(exportFolder(), chosen.path());
    DeleteSetting(kAppTitle, QStringLiteral("ExportList"));
}

// A report exported while the server ends its session among its rows tells the lost session
// and says no export done: none of its files is written from the rows cut short.
TEST_P(SystemReportsTest, AnExportWhoseSessionEndsWhileItsRowsArriveTellsIt) {
    if (!isPg()) GTEST_SKIP() << "only a server's session can be ended under a read";
    ScopedAnswers answering;
    // Many rows are needed for the session to end while some are still to come. The ids are padded
    // to five digits, 00001 to 03000, so that their text order is also their number order.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) SELECT lpad(g::text, 5, '0'), "
                       "'bank ' || g FROM generate_series(1, 3000) g"));
    open("Rep_Sys_Bank");
    const QString base = QDir(tempPath()).filePath(QStringLiteral("banks"));
    answering.saveFile([&](const SaveFileRequest&) { return SaveFileAnswer{true, base + QStringLiteral(".x"), 4}; });
    {
        // The block limits the cut to this one export. cut() is checked as well, so the failed run
        // below is known to come from the ended session.
        CutRead cut(gobjConnection(), connectionText(), QStringLiteral("tb_sys_bank"), QStringLiteral("bankname"), 2000,
                    QStringLiteral("bankid"));
        dialog->cmdExportFile->click();
        EXPECT_TRUE(cut.cut());
    }
    EXPECT_FALSE(dialog->lastRunDone());
    const QStringList told = errorTexts + prompts;
    // Errors and prompts are joined, so a single text overall means that no message of a finished
    // export stands beside the one about the lost connection.
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(told.first(), u8("การเชื่อมต่อกับเครื่องแม่ข่ายฐานข้อมูลขาดไป ยังไม่ได้นำข้อมูลออก แฟ้มเดิมยังคงอยู่ "
                               "โปรแกรมจะเชื่อมต่อใหม่เมื่อทำงานครั้งต่อไป โปรดลองใหม่อีกครั้ง.."));
    EXPECT_FALSE(QFile::exists(base + QStringLiteral(".TXT")));
}

TEST_P(SystemReportsTest, EveryReportWindowOpensUnderItsMenuNameAndSaysWhenNothingMatches) {
    // The tables are empty but for users and employees, whose range is then one no code has.
    const struct {
        const char* name;
        // Null where the fixture has emptied the table. The other two reports read tables that
        // still hold rows, so their range is set from ZZZZ8 to ZZZZ9.
        const char* pair;
    } reports[] = {
        {"Rep_Sys_Bank", nullptr},          {"Rep_Sys_Bankbranch", nullptr}, {"Rep_Sys_Prefix", nullptr},
        {"Rep_Sys_Type_bankbook", nullptr}, {"Rep_Sys_Docruning", nullptr},  {"Rep_Sys_Transport", nullptr},
        {"Rep_Sys_VenderCode", nullptr},    {"Rep_Sys_BankBook", nullptr},   {"Rep_Sys_Person", nullptr},
        {"RepList_Employee", "txtempid"},   {"RepLogIn_LogOut", nullptr},    {"Rep_Sys_Permission", "txtUserID"}};
    for (const auto& r : reports) {
        open(r.name);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->objectName(), QString::fromLatin1(r.name));
        if (r.pair) setRange(r.pair, QStringLiteral("ZZZZ8"), QStringLiteral("ZZZZ9"));
        // Both are left over from the report before; uncleared, its message or pages would be
        // counted for this one.
        prompts.clear();
        shown = ReportDocument();
        dialog->cmdP2Screen->click();
        EXPECT_FALSE(dialog->lastRunDone()) << r.name;
        EXPECT_EQ(prompts, QStringList{kNothingToPrint}) << r.name;
        EXPECT_EQ(shown.pageCount(), 0) << r.name;
    }
    // Goes through the menu itself, so an entry added there with a Rep_Sys window name but no
    // factory fails here without the list above being changed.
    for (const MenuItem& item : menuArray(QStringLiteral("mS1_Rep"))) {
        if (item.how == MenuHow::Child && item.window.startsWith(QLatin1String("Rep_Sys"))) {
            EXPECT_TRUE(windowFactory(item.window)) << item.window.toStdString();
        }
    }
}

TEST_P(SystemReportsTest, AFailedLoginHistoryRunIsReportedAndLogged) {
    // The error log is written below this global path, so it points to the temporary folder during
    // the run. It is put back right after the click, before any ASSERT can leave the test.
    const QString saved = gs_apppath;
    gs_apppath = tempPath();
    // The report reads this view, so dropping it makes the query fail inside the run while the
    // dialog still opens.
    dropView(QStringLiteral("v_sys_alogin_logout"));
    open("RepLogIn_LogOut");
    dialog->cmdPrint->click();
    gs_apppath = saved;
    EXPECT_FALSE(dialog->lastRunDone());
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_TRUE(prompts.last().startsWith(QStringLiteral("ShowReport : ")));
    QFile log(tempPath() + QStringLiteral("/Errlog/ProcessErr.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log has to name the view, so that the cause can be found later from the file.
    EXPECT_TRUE(log.readAll().contains("v_sys_alogin_logout"));
}

TEST_P(SystemReportsTest, APrinterProfileChangesThePaperOfLaterRunsOfItsReportOnly) {
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('A', 'x')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('P', 'x')"));
    setProgramFolder(tempPath());
    open("Rep_Sys_Bank");
    preview();
    EXPECT_FALSE(shown.landscape);
    // Widths are in twips, 1440 to the inch: 8.5 inches make 12240.
    EXPECT_NEAR(shown.pageWidth, 12240, 2);  // Letter
    PrinterSettings a4;
    a4.port = QStringLiteral("lp0");
    // 9 is the Windows paper number of A4 and orientation 2 is landscape. The page width becomes
    // the long side: 297 mm / 25.4 * 1440 is about 16838 twips.
    a4.paperSize = 9;
    a4.orientation = 2;
    ASSERT_TRUE(dialog->runner().profile().write(a4));
    // The same dialog is still open, so the profile must be read at each run and not just when the
    // dialog opens.
    preview();
    EXPECT_TRUE(shown.landscape);
    EXPECT_NEAR(shown.pageWidth, 297 * 1440 / 25.4, 2);
    // Another report in the same program folder stays upright, which shows that the profile
    // belongs to one report.
    open("Rep_Sys_Prefix");
    preview();
    EXPECT_FALSE(shown.landscape);
    setProgramFolder(QString());
}

INSTANTIATE_DB_TEST(SystemReportsTest);
