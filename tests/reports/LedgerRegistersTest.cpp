// The pattern listings and the purchase and sales tax registers from their dialogs
// through the layouts, on both engines, over the small ledger of LedgerReportFixture
// with patterns of each kind and tax rows of both sides.
#include "reportengine/ReportOutput.h"
#include "reports/tax/VatReportDialogs.h"
#include "support/LedgerReportFixture.h"
#include "support/ModalAnswers.h"
#include "support/PdfText.h"
#include "widgets/modCommonDlg.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QtMath>

using namespace rpt;

// Drives the pattern and tax register dialogs as a user would and checks what lands on the page. A
// test writes its rows, opens a dialog by name, sets its options and previews; it then compares
// the texts of named items in the shown document. Rows go in before open(), because the year list
// is read while the dialog opens. The dialog, the shown document and the collected messages are
// shared by all steps of a test, so prompts or errorTexts are cleared before a run whose messages
// are compared exactly. TaxRegisterTest adds a company, people and tax rows to the same base.
class LedgerRegistersTest : public LedgerReportTest {
protected:
    // A fatal failure or skip in the base SetUp only returns from that function, so it is asked
    // for here before more rows are written. The names seeded here are what the tests expect
    // beside the codes: book JV prints as "JV - สมุดรายวันทั่วไป", and C1 and C2 name the lines of
    // template T01.
    void SetUp() override {
        LedgerReportTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        exec("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('00', ?)", {u8("สำนักงานใหญ่")});
        exec("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', ?), ('PV', ?)",
             {u8("สมุดรายวันทั่วไป"), u8("สมุดรายวันซื้อ")});
        exec("UPDATE tb_gl_variable SET varname = ? WHERE varid = 'C1'", {u8("ยอดรวม")});
        exec("UPDATE tb_gl_variable SET varname = ? WHERE varid = 'C2'", {u8("ภาษี")});
    }
    // The list starts with January at index 0, so month 5 picks index 4, which the register prints
    // as พฤษภาคม.
    void month(int m) { combo("cboTaxmoth", m - 1); }
    // Takes the year as the list shows it, in the Buddhist era: the rows' taxyear 2024 is picked
    // as "2567" (2024 + 543). The cast is unchecked, so the option named must be a combo box.
    void year(const char* text) {
        static_cast<QComboBox*>(dialog->option(QStringLiteral("cboTaxYear")))
            ->setCurrentText(QString::fromLatin1(text));
    }
    QStringList years() const {
        auto* c = static_cast<QComboBox*>(dialog->option(QStringLiteral("cboTaxYear")));
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    }
};

TEST_P(LedgerRegistersTest, VoucherPatternsAndTemplatesListEachBlockWithItsSides) {
    // The export test at the end prints $AP01 without inserting it, so the database starts with
    // patterns of its own. The exact lists and counts below hold only once these tables are
    // emptied. A table name cannot be a bound value, hence the text substitution.
    for (const char* table :
         {"tb_gl_pattern_voucher", "tb_gl_pattern_voucher_sub", "tb_gl_template", "tb_gl_template_sub"})
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // $AP05 has neither a branch nor lines, yet its block must still be listed, between the other
    // two as the codes sort.
    exec(
        "INSERT INTO tb_gl_pattern_voucher (patternid, patternname, branchid, bookid, description) VALUES "
        "('$AP01', ?, '00', 'PV', 'd1'), ('$AP05', ?, NULL, 'JV', 'd5'), ('$AP10', ?, '00', 'JV', 'd10')",
        {u8("ซื้อเชื่อ"), u8("ไม่มีรายการ"), u8("ส่งคืน")});
    // Row 2 goes in before row 1, so the expected order buy, vat, pay, cash shows that rowitem
    // decides and not the order of writing.
    exec(
        "INSERT INTO tb_gl_pattern_voucher_sub (patternid, rowitem, row_desc, accno, drcr, filltype) VALUES "
        "('$AP01', 2, 'vat', '5200', 'D', 'U'), ('$AP01', 1, 'buy', '5100', 'D', 'U'), "
        "('$AP01', 3, 'pay', '2100', 'C', 'S'), ('$AP01', 4, 'cash', '1110', 'C', 'U'), "
        "('$AP10', 1, 'ret', '2100', 'D', 'S')");
    // T02 has no branch, book or lines: it gives an empty book and an empty row, and still counts
    // in the total of 2.
    exec(
        "INSERT INTO tb_gl_template (tempid, tempname, branchid, bookid) VALUES ('T01', ?, '00', 'JV'), "
        "('T02', ?, NULL, NULL)",
        {u8("ค่าน้ำ"), u8("ว่าง")});
    // Template lines store their side as DR or CR where the voucher patterns store D or C; both
    // print alike. They carry no text of their own: the description comes from the variable's
    // name, so C1 prints ยอดรวม.
    exec(
        "INSERT INTO tb_gl_template_sub (tempid, accno, drcr, varid, rowitem) VALUES "
        "('T01', '5100', 'DR', 'C1', 1), ('T01', '1110', 'CR', 'C2', 2)");
    // sides and rows hold one entry for a printed line, with an empty one for a block without
    // lines; books holds one entry for a block. count is the number of blocks: the first case
    // prints six rows but counts 3.
    struct Case {
        const char *dialog, *caption, *title, *code, *name;
        QStringList sides, rows, books;
        const char* count;
    };
    for (const Case& c : {Case{"Rep_Gl_Pattern_SYS",
                               "รายงาน - ข้อมูลการบันทึกบัญชี (SYS)",
                               "รายงาน การบันทึกบัญชี (SYS)",
                               "$AP01",
                               "ซื้อเชื่อ",
                               {"DR", "DR", "  CR", "  CR", "", "DR"},
                               {"buy", "vat", "pay", "cash", "", "ret"},
                               {u8("PV - สมุดรายวันซื้อ"), u8("JV - สมุดรายวันทั่วไป"), u8("JV - สมุดรายวันทั่วไป")},
                               "3"},
                          Case{"Rep_Gl_Pattern_USER",
                               "รายงาน - ข้อมูลการบันทึกบัญชี (USER)",
                               "รายงาน การบันทึกบัญชี (USER)",
                               "T01",
                               "ค่าน้ำ",
                               {"DR", "  CR", ""},
                               {u8("ยอดรวม"), u8("ภาษี"), ""},
                               {u8("JV - สมุดรายวันทั่วไป"), ""},
                               "2"}}) {
        SCOPED_TRACE(c.dialog);
        open(QString::fromLatin1(c.dialog));
        EXPECT_EQ(dialog->windowTitle(), u8(c.caption));
        preview();
        EXPECT_EQ(caption, u8(c.caption));
        EXPECT_EQ(only("Text12"), u8(c.title));
        // With both code boxes empty the heading says ทั้งหมด, that is, all codes; the ranges
        // further down show the other wordings.
        EXPECT_EQ(only("labBetCode"), u8("จาก  รหัสรูปแบบ ทั้งหมด "));
        EXPECT_EQ(texts("txtDrCr"), c.sides);
        EXPECT_EQ(texts("txtDescription"), c.rows);
        EXPECT_EQ(texts("txtBook"), c.books);
        // A block without a branch shows an empty branch.
        EXPECT_EQ(texts("txtBranch").value(0), u8("00 - สำนักงานใหญ่"));
        EXPECT_EQ(texts("txtBranch").value(1), QString());
        EXPECT_EQ(only("txtSumRec"), QString::fromLatin1(c.count));
        EXPECT_EQ(overlapping(), QStringList());
        EXPECT_EQ(texts("txtPatternName").value(0), QString::fromLatin1(c.code) + QStringLiteral(" - ") + u8(c.name));

        // The name shows when the box is left after typing, not per keystroke.
        Inkfield* box = dialog->codeBox(QStringLiteral("txtPatternID"), 0);
        QLabel* name = dialog->nameLabel(QStringLiteral("txtPatternID"), 0);
        ASSERT_TRUE(name);
        QTest::keyClicks(box->Text1(), QString::fromLatin1(c.code));
        EXPECT_EQ(name->text(), QString());
        // QLineEdit sends editingFinished on Enter or on losing the focus, and typed keys alone do
        // not. Emitting it here stands for leaving the box without depending on the window's
        // focus.
        emit box->Text1()->editingFinished();
        EXPECT_EQ(name->text(), u8(c.name));
    }

    // Codes compare as text: "$AP01" to "$AP09" takes in "$AP05", not "$AP10".
    open(QStringLiteral("Rep_Gl_Pattern_SYS"));
    setRange(QStringLiteral("txtPatternID"), QStringLiteral("$AP01"), QStringLiteral("$AP09"));
    preview();
    EXPECT_EQ(texts("txtPatternName"), (QStringList{u8("$AP01 - ซื้อเชื่อ"), u8("$AP05 - ไม่มีรายการ")}));
    EXPECT_EQ(only("labBetCode"), u8("จาก  รหัสรูปแบบ $AP01 ถึง $AP09"));
    // A bound holding a quote selects by it and breaks nothing.
    setRange(QStringLiteral("txtPatternID"), QStringLiteral("$AP'1"), QStringLiteral("$AP'1"));
    // Cleared so that the exact comparison sees this run's message alone. A search that finds
    // nothing is a prompt, not an error, so errorTexts has to stay empty.
    prompts.clear();
    dialog->cmdP2Screen->click();
    EXPECT_EQ(prompts, QStringList{u8("ไม่พบข้อมูลตามที่ระบุ..")});
    EXPECT_TRUE(errorTexts.isEmpty());
}

// The allocation flag prints as a check box: a square, crossed when the flag is set, before
// its caption; the PDF holds the caption without the text mark, the text file keeps the mark.
TEST_P(LedgerRegistersTest, TheAllocationFlagPrintsAsACheckBox) {
    exec(
        "INSERT INTO tb_gl_pattern (patternid, patternname, allowcate, bookid) VALUES ('P01', 'A', 1, 'JV'), "
        "('P02', 'B', 0, 'JV')");
    // Each pattern needs a line here, because the report leaves out a pattern without lines and
    // two check boxes are expected.
    exec(
        "INSERT INTO tb_gl_pattern_sub (patternid, accno, depid, projectid, amountdr, amountcr, rowitem) VALUES "
        "('P01', '5100', '-', '-', 60, 0, 1), ('P02', '1110', '-', '-', 0, 100, 1)");
    open(QStringLiteral("Rep_Gl_Pattern"));
    preview();
    const QVector<DrawOp> boxes = shown.opsOf(QStringLiteral("chkAllowcate"));
    ASSERT_EQ(boxes.size(), 2);
    // Ten twips make one pixel, which is 144 pixels to the inch. The size is rounded up so that
    // the page's last partial pixel still fits. A new QImage holds undefined pixels, so it is
    // filled white before dark ones are looked for.
    QImage image(qCeil(shown.pageWidth / 10), qCeil(shown.pageHeight / 10), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter, and with it the painting, before the image's pixels
        // are read.
        QPainter painter(&image);
        painter.scale(0.1, 0.1);
        renderPage(painter, shown, 0);
    }
    // Dark pixels near a point given in twips.
    const auto inked = [&](double x, double y) {
        // Looks at the 3 by 3 pixels around the point, so a line that rounding moved by one pixel,
        // or 10 twips, is still found. The point must lie at least a pixel inside the image.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (qGray(image.pixel(qRound(x / 10) + dx, qRound(y / 10) + dy)) < 128) return true;
        return false;
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const DrawOp& op = boxes[i];
        EXPECT_TRUE(op.check);
        // Repeats the geometry in which renderPage draws the box, so the two must change together.
        // The side is 80 percent of the font size at 20 twips a point, but no more than the item's
        // height. For a 10 pt font in an item 240 high: 10 * 20 * 0.8 = 160, placed (240 - 160) /
        // 2 = 40 below the item's top and 20 in from its left.
        const double side = qMin(op.rect.height(), op.font.pt * 20 * 0.8);
        const double left = op.rect.left() + 20, top = op.rect.top() + (op.rect.height() - side) / 2;
        EXPECT_TRUE(inked(left, top + side / 2));                   // the square's left side
        EXPECT_TRUE(inked(left + side, top + side / 2));            // and its right side
        // The strokes of the cross meet in the centre, so that point is dark for P01, whose flag
        // is 1, and stays white for P02.
        EXPECT_EQ(inked(left + side / 2, top + side / 2), i == 0);  // crossed when allocated
    }
    const QString base = QDir(tempPath()).filePath(QStringLiteral("patterns"));
    writePdf(shown, base + QStringLiteral(".pdf"));
    const QString pdf = pdfText(base + QStringLiteral(".pdf"));
    EXPECT_TRUE(pdf.contains(bare(u8("จัดสรรตามเปอร์เซ็นต์")))) << pdf.toStdString();
    EXPECT_FALSE(pdf.contains(QStringLiteral("[X]"))) << pdf.toStdString();
    EXPECT_TRUE(documentText(shown).contains(u8("[X] จัดสรรตามเปอร์เซ็นต์")));
}

TEST_P(LedgerRegistersTest, JournalPatternsListTheirLinesInOrderWithTheSideThatCarriesAnAmount) {
    // P02 gets no lines, and P03 has an unset flag and a book that does not exist; the unset flag
    // must print like a cleared one.
    exec(
        "INSERT INTO tb_gl_pattern (patternid, patternname, allowcate, bookid) VALUES ('P01', ?, 1, 'JV'), "
        "('P02', ?, 0, 'JV'), ('P03', ?, NULL, 'XX')",
        {u8("ปันส่วน"), u8("ไม่มีรายการ"), u8("คืนเงิน")});
    // P01's rows are written 3, 1, 2. P03 brings an account outside the chart, a negative credit,
    // and a line with nought on both sides.
    exec(
        "INSERT INTO tb_gl_pattern_sub (patternid, accno, depid, projectid, amountdr, amountcr, rowitem) VALUES "
        "('P01', '5200', '-', '-', 40, 0, 3), ('P01', '5100', '-', '-', 60, 0, 1), "
        "('P01', '1110', '-', '-', 0, 100, 2), ('P03', '9999', '-', '-', 0, -250, 1), "
        "('P03', '1110', '-', '-', 0, 0, 2)");
    open(QStringLiteral("Rep_Gl_Pattern"));
    EXPECT_EQ(dialog->windowTitle(), u8("รายงาน - รูปแบบรายวัน"));
    preview();
    EXPECT_EQ(only("Text12"), u8("รายงาน รูปแบบรายวัน"));
    // The pattern without lines is not listed; lines in their order; an unknown account
    // or book blank.
    EXPECT_EQ(texts("txtPatternName"), (QStringList{u8("P01 - ปันส่วน"), u8("P03 - คืนเงิน")}));
    EXPECT_EQ(texts("txtBook"), (QStringList{u8("JV - สมุดรายวันทั่วไป"), QString()}));
    EXPECT_EQ(texts("chkAllowcate"), (QStringList{u8("[X] จัดสรรตามเปอร์เซ็นต์"), u8("[  ] จัดสรรตามเปอร์เซ็นต์")}));
    EXPECT_EQ(texts("txtAccNo"), (QStringList{"5100", "1110", "5200", "9999", "1110"}));
    EXPECT_EQ(texts("txtAccName").value(3), QString());
    // A side of nought gives no text at all, not an empty one: the five lines leave two debits and
    // two credits, and the last line appears in neither list. The negative credit stays in its own
    // column, in brackets.
    EXPECT_EQ(texts("txtdr"), (QStringList{"60.00", "40.00"}));
    EXPECT_EQ(texts("txtcr"), (QStringList{"100.00", "(250.00)"}));
    // Counts the patterns listed, not their lines, and leaves out P02.
    EXPECT_EQ(only("txtSumRec"), QStringLiteral("2"));
    EXPECT_EQ(overlapping(), QStringList());
    // The name shows when a code is written into the box; an unknown code shows none.
    setRange(QStringLiteral("txtPatternID"), QStringLiteral("P99"), QStringLiteral("P02"));
    EXPECT_EQ(dialog->nameLabel(QStringLiteral("txtPatternID"), 1)->text(), u8("ไม่มีรายการ"));
    EXPECT_EQ(dialog->nameLabel(QStringLiteral("txtPatternID"), 0)->text(), QString());
    // With the lower bound emptied the range is open below and takes in P01 and P02; only P01 is
    // listed, since P02 has no lines.
    dialog->codeBox(QStringLiteral("txtPatternID"), 0)->setText(QString());
    preview();
    EXPECT_EQ(texts("txtPatternName"), QStringList{u8("P01 - ปันส่วน")});
    EXPECT_EQ(only("labBetCode"), u8("จาก  รหัสรูปแบบ ก่อนหน้า P02"));
}

// Adds the data the tax registers print around their rows. GoogleTest ties a TEST_P to the fixture
// it names, so the parent's tests do not run again here, and each of the two fixtures is
// instantiated at the end.
class TaxRegisterTest : public LedgerRegistersTest {
protected:
    void SetUp() override {
        LedgerRegistersTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // Emptied first so that the row written next is the only company. It is a branch, so the
        // heading shows สาขาที่ 00002; a later test turns it into a head office.
        exec("DELETE FROM tb_sys_constant");
        exec(
            "INSERT INTO tb_sys_constant (companyname, address, tax_no, IsHeadOffice, BranchID) VALUES (?, ?, "
            "'0105550000001', 'N', '00002')",
            {u8("บริษัท สุมเวรา จำกัด"), u8("กรุงเทพฯ")});
        exec("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('P1', ?)", {u8("บริษัท")});
        // The same two people go into both tables, so one set of expected names serves purchases
        // and sales. S1 is a branch with a prefix and a tax number. S2 is a head office with
        // neither, and its branch 00009 must not be printed.
        for (const char* people : {"tb_ap_person", "tb_ar_person"}) {
            conn.Execute(QStringLiteral("INSERT INTO %1 (id, prefixid, name, tax_no, IsHeadOffice, BranchID) VALUES "
                                        "('S1', 'P1', ?, '3100000000001', 'N', '00001'), "
                                        "('S2', NULL, ?, NULL, 'Y', '00009')")
                             .arg(QLatin1String(people)),
                         {u8("ก้าวหน้า"), u8("สมชาย")});
        }
    }
    // A tax row of a side filed in a month of 2024.
    void tax(const char* side, const char* taxno, const QDate& date, int month, const char* person, const char* rate,
             const char* amount, const char* vat, const char* effect = "+", int cancelled = 0, int year = 2024) {
        // The tax number also serves as the reference document. Amounts arrive as text and are
        // bound as decimals, so no binary rounding enters, and the total is their exact sum. A row
        // with effect "-" is stored with positive amounts; the register turns its sign.
        exec(
            "INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, docno_ref, effact_tax, personid, taxmonth, "
            "taxyear, vatrate, amount, vat, totalamount, statustax, iscancel) VALUES ('VAT', ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?)",
            {taxno, date, taxno, effect, person, month, year, QVariant::fromValue(D(rate)),
             QVariant::fromValue(D(amount)), QVariant::fromValue(D(vat)), QVariant::fromValue(D(amount) + D(vat)), side,
             cancelled});
    }
    // Seen from the register of May at 7 percent: T03 is written first but dated last, and T01 and
    // T02 share a date. T02 takes off and names an unknown person. T04 has another rate and T05 is
    // cancelled. T06 is dated in April but filed in May, and T07 is dated in May but filed in
    // June.
    void fill(const char* side) {
        tax(side, "T03", {2024, 5, 20}, 5, "S1", "7", "1000", "70");
        tax(side, "T01", {2024, 5, 2}, 5, "S2", "7", "200.50", "14.04");
        tax(side, "T02", {2024, 5, 2}, 5, "XX", "7", "1000", "70", "-");
        tax(side, "T04", {2024, 5, 8}, 5, "S1", "0", "500", "0");
        tax(side, "T05", {2024, 5, 9}, 5, "S1", "7", "300", "21", "+", 1);
        tax(side, "T06", {2024, 4, 28}, 5, "S2", "7", "100", "7");
        tax(side, "T07", {2024, 5, 30}, 6, "S2", "7", "50", "3.5");
        // Dated in 2023, filed in January 2024: the list offers filing years only.
        tax(side, "T08", {2023, 12, 30}, 1, "S2", "7", "10", "0.7");
        // A row whose cancel mark was never set counts.
        exec("UPDATE tb_vat_doctax SET iscancel = NULL WHERE taxno = 'T06'", {});
    }
};

TEST_P(TaxRegisterTest, RegisterListsTheUncancelledRowsOfTheFilingMonthNumberedAndTotalled) {
    struct Case {
        const char *dialog, *side, *caption, *title, *who, *taxId;
    };
    for (const Case& c :
         {Case{"Rep_Vat_VatPur", "P", "รายงาน - ภาษีซื้อ", "รายงานภาษีซื้อ", "ชื่อผู้ขายสินค้า/ผู้ให้บริการ", "txtVenderTaxID"},
          Case{"Rep_Vat_VatSale", "S", "รายงาน - ภาษีขาย", "รายงานภาษีขาย", "ชื่อผู้ซื้อสินค้า/ผู้รับบริการ", "txtCustTaxID"}}) {
        SCOPED_TRACE(c.dialog);
        // Both passes of the loop use one database, so the first side's rows are removed before
        // the other side's go in.
        conn.Execute(QStringLiteral("DELETE FROM tb_vat_doctax"));
        fill(c.side);
        open(QString::fromLatin1(c.dialog));
        EXPECT_EQ(dialog->windowTitle(), u8(c.caption));
        EXPECT_EQ(years(), QStringList{QStringLiteral("2567")});
        // The dialog opens at rate 7, which is why T04, at rate 0, is missing from the first list
        // although it was filed in May.
        EXPECT_EQ(static_cast<QSpinBox*>(dialog->option(QStringLiteral("txtvatrate")))->value(), 7);
        year("2567");
        month(5);
        preview();
        EXPECT_EQ(caption, u8(c.caption));
        EXPECT_EQ(only("Text12"), u8(c.title));
        EXPECT_EQ(only("Label19"), u8(c.who));
        EXPECT_EQ(only("txtTaxmonth"), u8("พฤษภาคม"));
        EXPECT_EQ(only("txtTaxYear"), QStringLiteral("2567"));
        EXPECT_EQ(only("txtCompanyName"), u8("บริษัท สุมเวรา จำกัด"));
        EXPECT_EQ(only("txtAddress"), u8("กรุงเทพฯ"));
        EXPECT_EQ(only("txtTaxID"), QStringLiteral("0105550000001"));
        EXPECT_EQ(only("txtOffice"), u8("สาขาที่ 00002"));
        // The month's rows at 7 by date: the cancelled row counts nowhere, the invoice of
        // April filed in May is in, the one filed in June out.
        EXPECT_EQ(texts("txtTaxno"), (QStringList{"T06", "T01", "T02", "T03"}));
        EXPECT_EQ(texts("txtNo"), (QStringList{"1", "2", "3", "4"}));
        // Dates print in the Buddhist era. T01 and T02 fall on the same day and come in the order
        // of their numbers.
        EXPECT_EQ(texts("txtTaxdate"), (QStringList{"28/04/2567", "02/05/2567", "02/05/2567", "20/05/2567"}));
        EXPECT_EQ(texts("txtDescription"), (QStringList{u8("สมชาย"), u8("สมชาย"), "-", u8("บริษัท ก้าวหน้า")}));
        EXPECT_EQ(texts(QString::fromLatin1(c.taxId)), (QStringList{"", "", "", "3100000000001"}));
        // The unknown person of T02 prints as a dash, with an empty tax number, and is marked as a
        // head office. A head office shows no branch, so S2's 00009 stays out.
        EXPECT_EQ(texts("txtIsHeadOffice"), (QStringList{"X", "X", "X", ""}));
        EXPECT_EQ(texts("txtBranchID"), (QStringList{"", "", "", "00001"}));
        EXPECT_EQ(texts("txtAmount"), (QStringList{"100.00", "200.50", "(1,000.00)", "1,000.00"}));
        EXPECT_EQ(texts("txtVat"), (QStringList{"7.00", "14.04", "(70.00)", "70.00"}));
        // 100.00 + 200.50 - 1,000.00 + 1,000.00 = 300.50, and the tax 7.00 + 14.04 - 70.00 + 70.00
        // = 21.04.
        EXPECT_EQ(only("txtGrandAmount"), QStringLiteral("300.50"));
        EXPECT_EQ(only("txtGrandVat"), QStringLiteral("21.04"));
        EXPECT_EQ(overlapping(), QStringList());

        // By number, within dates, at another rate.
        dialog->choice(QStringLiteral("optShow"), 1)->setChecked(true);
        // The dates narrow the filing month further: T06, dated 28 April, and T03, dated 20 May,
        // drop out. That leaves 200.50 - 1,000.00 = -799.50 and 14.04 - 70.00 = -55.96, printed in
        // brackets.
        dates(QStringLiteral("txtDate"), QDate(2024, 5, 1), QDate(2024, 5, 2));
        preview();
        EXPECT_EQ(texts("txtTaxno"), (QStringList{"T01", "T02"}));
        EXPECT_EQ(only("txtGrandAmount"), QStringLiteral("(799.50)"));
        EXPECT_EQ(only("txtGrandVat"), QStringLiteral("(55.96)"));
        // Only the end date is emptied; the range still starts on 1 May, and T04 of 8 May is the
        // one row at rate 0.
        dialog->dateBox(QStringLiteral("txtDate"), 1)->setText(QString());
        static_cast<QSpinBox*>(dialog->option(QStringLiteral("txtvatrate")))->setValue(0);
        preview();
        EXPECT_EQ(texts("txtTaxno"), QStringList{"T04"});
        // A month without rows says so.
        month(7);
        prompts.clear();
        dialog->cmdP2Screen->click();
        EXPECT_EQ(prompts, QStringList{u8("ไม่พบข้อมูลตามที่ระบุ..")});

        // An impossible date or no year is refused with its message.
        dialog->dateBox(QStringLiteral("txtDate"), 1)->setText(QStringLiteral("31/02/2567"));
        prompts.clear();
        dialog->cmdP2Screen->click();
        EXPECT_FALSE(dialog->lastRunDone());
        EXPECT_EQ(prompts.size(), 1);
        // The date is emptied again so that the missing year is all that is wrong. Month 7 still
        // has no rows, yet only the year's message comes, so the options are checked before the
        // search.
        dialog->dateBox(QStringLiteral("txtDate"), 1)->setText(QString());
        static_cast<QComboBox*>(dialog->option(QStringLiteral("cboTaxYear")))->setCurrentIndex(-1);
        prompts.clear();
        dialog->cmdP2Screen->click();
        EXPECT_FALSE(dialog->lastRunDone());
        EXPECT_EQ(prompts, QStringList{u8("ไม่มีการระบุ ปีภาษี..")});
    }
}

// A row that takes off is negated exactly at full size by the register's query.
TEST_P(TaxRegisterTest, ARowThatTakesOffIsNegatedExactly) {
    // The amount has 18 significant digits. Near ten million million, neighbouring doubles lie
    // about 0.002 apart, so a sign turned in floating point would lose the last places; with the
    // tax of 0.0001 the total must end in .0150.
    tax("S", "T09", {2024, 5, 2}, 5, "S1", "7", "10000000000000.0149", "0.0001", "-");
    const ReportQuery q = reports::vatRegisterQuery(Side::Sales, {}, true, &conn.dialect());
    QSqlQuery r = conn.Query(q.sql, q.values);
    ASSERT_TRUE(r.next());
    EXPECT_EQ(decimalFromDb(r.value(QStringLiteral("amount"))), -D("10000000000000.0149"));
    EXPECT_EQ(decimalFromDb(r.value(QStringLiteral("totalamount"))), -D("10000000000000.0150"));
}

// The heading's "แผ่นที่ n / m": the slash on the page number's row, in its size, clear of
// the rule under the heading.
TEST_P(TaxRegisterTest, ThePageSlashStandsOnThePageNumbersRowAboveTheRule) {
    fill("S");
    open(QStringLiteral("Rep_Vat_VatSale"));
    year("2567");
    month(5);
    preview();
    ASSERT_GT(shown.pageCount(), 0);
    const rpt::DrawOp* slash = nullptr;
    const rpt::DrawOp* number = nullptr;
    double rule = 1e9;
    for (const rpt::DrawOp& op : shown.page(0)->ops) {
        // Both pointers point into the shown page's list and hold only until another document is
        // shown. The page number is known by its kind, since only the slash is looked up by item
        // name.
        if (op.itemName == QLatin1String("Field25")) slash = &op;
        if (op.page == rpt::PageSummary::PageNumber) number = &op;
    }
    ASSERT_TRUE(slash && number);
    // Takes the highest line that starts below the top of the page number, which is the rule the
    // slash must stay clear of.
    for (const rpt::DrawOp& op : shown.page(0)->ops)
        if (op.kind == rpt::DrawOp::Kind::Line && op.rect.top() > number->rect.top())
            rule = std::min(rule, op.rect.top());
    EXPECT_EQ(slash->rect.top(), number->rect.top());
    EXPECT_EQ(slash->rect.height(), number->rect.height());
    EXPECT_EQ(slash->font.pt, number->font.pt);
    EXPECT_LE(slash->rect.bottom(), rule);
}

TEST_P(TaxRegisterTest, RunningNumberGoesOnAcrossPagesAndAFailureEndsTheRun) {
    // Numbers padded to three digits, N001 to N045, sort as text in their numeric order. The rows
    // share one date, and 45 * 10 makes the total of 450.00.
    for (int i = 1; i <= 45; ++i)
        tax("P", qPrintable(QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0'))), {2024, 3, 1}, 3, "S1", "7", "10",
            "0.7");
    open(QStringLiteral("Rep_Vat_VatPur"));
    year("2567");
    month(3);
    preview();
    // The running number can only be shown to go on across pages if there is more than one; a last
    // number of 45 means it did not start again. The office stands once on each page, in its
    // heading.
    ASSERT_GT(shown.pageCount(), 1);
    const QStringList numbers = texts("txtNo");
    ASSERT_EQ(numbers.size(), 45);
    EXPECT_EQ(numbers.last(), QStringLiteral("45"));
    EXPECT_EQ(only("txtGrandAmount"), QStringLiteral("450.00"));
    EXPECT_EQ(texts("txtOffice").size(), shown.pageCount());

    // A company at its head office; a settings row that cannot be read ends the run.
    exec("UPDATE tb_sys_constant SET IsHeadOffice = 'Y'");
    preview();
    EXPECT_EQ(texts("txtOffice").value(0), u8("สำนักงานใหญ่"));
    dropTable(QStringLiteral("tb_sys_constant"));
    errorTexts.clear();
    // The earlier preview left its pages in shown, so it is replaced by an empty document; the
    // page count of 0 then proves that the failed run showed nothing.
    shown = ReportDocument();
    dialog->cmdP2Screen->click();
    EXPECT_FALSE(dialog->lastRunDone());
    EXPECT_EQ(errorTexts.size(), 1);
    EXPECT_EQ(shown.pageCount(), 0);

    // A year list that cannot be read is reported; the dialog opens without years.
    dropTable(QStringLiteral("tb_vat_doctax"));
    errorTexts.clear();
    open(QStringLiteral("Rep_Vat_VatSale"));
    EXPECT_EQ(errorTexts.size(), 1);
    EXPECT_TRUE(years().isEmpty());
}

TEST_P(TaxRegisterTest, RegisterAndPatternExportsReadBack) {
    ScopedAnswers answering;
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    fill("S");
    open(QStringLiteral("Rep_Vat_VatSale"));
    year("2567");
    month(5);
    const QString base = QDir(tempPath()).filePath(QStringLiteral("vatsale"));
    // The dialog's answer carries the file type counted from 1: kind 0 becomes 1 and writes a PDF,
    // kind 2 becomes 3 and writes a workbook. The ending ".x" gives way to .PDF or .XLSX. The
    // answer refers to kind by reference, so it is set anew in each pass.
    for (int kind : {0, 2}) {
        answering.saveFile([&](const SaveFileRequest&) {
            return SaveFileAnswer{true, base + QStringLiteral(".x"), kind + 1};
        });
        dialog->cmdExportFile->click();
        ASSERT_TRUE(dialog->lastRunDone()) << kind;
    }
    const QString pdf = pdfText(base + QStringLiteral(".PDF"));
    // The wanted texts are written without blanks: the office shown as "สาขาที่ 00002" is looked
    // for as "สาขาที่00002".
    for (const QString& want : {u8("รายงานภาษีขาย"), u8("สาขาที่00002"), u8("ลำดับที่"), u8("ชื่อผู้ซื้อสินค้า/ผู้รับบริการ"),
                                QStringLiteral("(1,000.00)"), QStringLiteral("300.50"), QStringLiteral("21.04")})
        EXPECT_TRUE(pdf.contains(want)) << want.toStdString() << "\n" << pdf.toStdString();
    const QStringList cells = xlsxValues(base + QStringLiteral(".XLSX"));
    // Cells hold plain numbers, not the printed form: (1,000.00) is stored as -1000 and 300.50 as
    // 300.5.
    for (const char* want : {"-1000", "300.5", "21.04"})
        EXPECT_TRUE(cells.contains(QString::fromLatin1(want))) << want << "\n" << cells.join(u' ').toStdString();
    EXPECT_TRUE(xlsxXml(base + QStringLiteral(".XLSX")).contains(QStringLiteral("3100000000001")));

    // The shipped system patterns, printed with their sides.
    open(QStringLiteral("Rep_Gl_Pattern_SYS"));
    // Another file name keeps this export apart from the register's, and type 1 is the PDF again.
    answering.saveFile([&](const SaveFileRequest&) {
        return SaveFileAnswer{true, base + QStringLiteral("-sys.x"), 1};
    });
    dialog->cmdExportFile->click();
    ASSERT_TRUE(dialog->lastRunDone());
    const QString patterns = pdfText(base + QStringLiteral("-sys.PDF"));
    for (const QString& want : {u8("รายงานการบันทึกบัญชี(SYS)"), QStringLiteral("$AP01"), QStringLiteral("DR/CR")})
        EXPECT_TRUE(patterns.contains(want)) << want.toStdString() << "\n" << patterns.toStdString();
}

INSTANTIATE_DB_TEST(LedgerRegistersTest);
INSTANTIATE_DB_TEST(TaxRegisterTest);
