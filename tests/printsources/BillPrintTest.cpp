// The billing note and the received bill printed from their saved value on the templates
// a new company starts with, on both engines: to PDF and read back, and the slots that
// set the two apart (the salesperson of a first listed credit sale, the description).
#include "core/Utf8.h"
#include "documents/debts/BillDocument.h"
#include "formprint/AmountWords.h"
#include "formprint/DocumentPrint.h"
#include "printsources/debts/BillSource.h"
#include "support/PdfText.h"
#include "support/PrintedCompany.h"

#include <QStandardPaths>

using namespace formprint;
using printsources::BillSource;

namespace {

// Seeds two open debts on the sales side and two on the purchase side, gathers them into one bill,
// saves it and reads it back, then checks what BillSource makes of the stored value. Two tests
// print to PDF and search the extracted text, while the third calls the fill methods directly and
// compares slots. They all lean on the same figures: IV-1 billed in full at 1,070 and IV-2 billed
// in part at 150, which makes 1,220. The tests that walk both sides delete the bill at the end of
// each pass, so the number BL-9 can be used again.
Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

class BillPrintTest : public printtest::PrintedCompanyTest {
protected:
    // A fatal failure or skip in the base SetUp only returns from that function, so it has to be
    // asked about here before the connection is used.
    void SetUp() override {
        PrintedCompanyTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // The printed company keeps the year 2024 and its period.
        for (const Side side : {Side::Sales, Side::Purchase}) {
            const QString t = side == Side::Sales ? u8("tb_ar_createar") : u8("tb_ap_createap");
            // The amount before VAT and the VAT are stored apart, and the tests expect their sum:
            // 1000 + 70 = 1,070.00. The document, due and tax dates all differ, so a mixed-up date
            // shows.
            conn.Execute(QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, duedate, personid, taxno, taxdate, "
                                        "afterdiscount, amountvat) VALUES ('SAL', 'IV-1', '2024-02-01', '2024-03-02', "
                                        "'C01', 'TX-1', '2024-02-03', 1000, 70)")
                             .arg(t));
            // IV-2 is given no tax date and no VAT. That makes it the case for an empty date slot
            // and for a debt whose value is just its 200.
            conn.Execute(QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, personid, taxno, afterdiscount, "
                                        "amountvat) VALUES ('AR', 'IV-2', '2024-02-05', 'C01', 'TX-2', 200, 0)")
                             .arg(t));
        }
        // Only the sales IV-1 gets a salesperson. The purchase side has no such row, and its
        // header slot is expected to stay empty.
        conn.Execute(QStringLiteral("INSERT INTO tb_sal_saledebit (docno, saleid) VALUES ('IV-1', 'S01')"));
    }
    // Needs the debts from SetUp. The bill returned is the one loaded after the commit, not the
    // one built here, so the tests see only what survived storage.
    BillDocument saved(Side side) {
        BillDocument b;
        b.side = side;
        b.docno = QStringLiteral("BL-9");
        b.docdate = QDate(2024, 3, 15);
        b.duedate = QDate(2024, 3, 31);
        b.personid = QStringLiteral("C01");
        // The outer spaces are deliberate: the slot checks expect the description without them.
        b.description = u8("  วางบิลประจำเดือน  ");
        // Only the person is given as a filter; the other three stay empty. The tests count on
        // IV-1 coming first and IV-2 second.
        for (const OpenDebt& d : OpenDebts(conn, side).list({QStringLiteral("C01"), {}, {}, {}}))
            b.lines << BillDocument::lineOf(side, d);
        // Bills 150 of the 200 owed on IV-2, so that the debt's value and the billed amount can be
        // told apart. The index needs both debts to have been listed.
        b.lines[1].setAmount(billline::Holdbill, dec("150"));
        Transaction tx(conn);
        BillStore(conn, side).save(b, QString());
        tx.commit();
        return *BillStore(conn, side).load(QStringLiteral("BL-9"));
    }
};

TEST_P(BillPrintTest, EachBillPrintsItsSavedLinesToPdf) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    for (const Side side : {Side::Sales, Side::Purchase}) {
        const BillKind& k = billKind(side);
        SCOPED_TRACE(k.printCode.toStdString());
        BillSource src(conn, saved(side));
        // The template's file name is looked up by print code, and the code read back from that
        // name must agree before anything is printed.
        const QString form =
            conn.Scalar(QStringLiteral("SELECT filename FROM tb_sys_printform WHERE formid = ?"), {k.printCode})
                .toString();
        ASSERT_EQ(printCodeOf(form), k.printCode);
        const QString pdf = tempPath() + QStringLiteral("/") + k.printCode + QStringLiteral(".pdf");
        ASSERT_TRUE(printSavedDocument(form, &src, PrintTarget::Pdf, pdf));
        const QString text = pdfText(pdf);
        // Expected texts are written without spaces, and the amount in words goes through bare()
        // for the same comparison. Years are Buddhist era: 2024 + 543 = 2567.
        for (const QString& e : {u8("BL-9"), u8("ร้านผู้ใหญ่ลี้การค้า"), u8("๑๒หมู่๓ตำบลบ้านใหม่"), u8("3100500123456"),
                                 u8("บริษัทค้าส่งไทยจำกัด"), u8("15/03/2567"), u8("31/03/2567"), u8("IV-1"), u8("IV-2"),
                                 u8("01/02/2567"), u8("02/03/2567"), u8("TX-1"), u8("1,070.00"), u8("150.00"),
                                 u8("1,220.00"), u8("วางบิลประจำเดือน"), bare(amountInThaiWords(dec("1220")))})
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
        if (side == Side::Sales) {
            EXPECT_TRUE(text.contains(u8("คุณสมศรีขายเก่ง"))) << text.toStdString();
        }
        EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
        // Lines go before their header, and both are cleared before the loop moves to the other
        // side.
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.lineTable));
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.table));
    }
}

// Each line of the billing note prints on a row of its own, in order, and the amount in
// words stands in one pair of brackets.
TEST_P(BillPrintTest, EachLinePrintsOnItsOwnRowAndTheWordsInOneBracket) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    BillSource src(conn, saved(Side::Sales));
    const QString pdf = tempPath() + QStringLiteral("/bill-rows.pdf");
    ASSERT_TRUE(printSavedDocument(QStringLiteral("BILL.AR4"), &src, PrintTarget::Pdf, pdf));
    const QStringList lines = pdfLines(pdf);
    // A missing text gives a negative index, so the first is asserted before it is used to
    // subscript. The second needs no check of its own: being greater than the first rules out a
    // miss.
    const int first = lineHolding(lines, u8("IV-1")), second = lineHolding(lines, u8("IV-2"));
    ASSERT_GE(first, 0) << lines.join(u'\n').toStdString();
    EXPECT_GT(second, first) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[first].contains(u8("1,070.00"))) << lines[first].toStdString();
    const int words = lineHolding(lines, amountInThaiWords(dec("1220")));
    ASSERT_GE(words, 0) << lines.join(u'\n').toStdString();
    EXPECT_FALSE(lines[words].contains(u8("((")));
    EXPECT_GT(words, second);
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

TEST_P(BillPrintTest, TheTwoBillsFillTheirOwnSlots) {
    for (const Side side : {Side::Sales, Side::Purchase}) {
        const bool ar = side == Side::Sales;
        SCOPED_TRACE(ar ? "AR4" : "AP4");
        BillSource src(conn, saved(side));
        EXPECT_EQ(src.name(), ar ? u8("Header_ar_bill") : u8("Header_ap_bill"));
        EXPECT_EQ(src.sectionName(PrintSection::Footer), ar ? u8("Footer_ar_bill") : u8("Footer_ap_bill"));
        // One set of slots is passed through header, rows and footer in turn, as values left by an
        // earlier call can still be there in the next.
        PrintSlots v;
        src.fillHeader(v);
        EXPECT_EQ(v.t[9], QStringLiteral("BL-9"));
        EXPECT_EQ(v.t[10], QStringLiteral("C01"));
        EXPECT_EQ(v.t[38], ar ? u8("S01") : QString());  // the first line is a credit sale
        // The description reaches this header slot on the purchase bill only, yet the footer slot
        // checked further down carries it on both.
        EXPECT_EQ(v.t[49], ar ? QString() : u8("วางบิลประจำเดือน"));
        EXPECT_EQ(v.t[155].isEmpty(), !ar);
        ASSERT_EQ(src.rowCount(), 2);
        src.fillRow(0, v);
        EXPECT_EQ(v.n[1], Decimal(1));
        EXPECT_EQ(v.t[20], QStringLiteral("TX-1"));
        EXPECT_EQ(v.d[5], QStringLiteral("03/02/2567"));
        EXPECT_EQ(v.n[5], dec("1070"));
        src.fillRow(1, v);
        // Row 0 left 03/02/2567 in this slot, so the second row has to empty it and not merely
        // skip it.
        EXPECT_EQ(v.d[5], QString());  // no tax date stored
        // The debt's own value and the amount billed sit in neighbouring slots: 200 owed, 150 on
        // this bill.
        EXPECT_EQ(v.n[4], dec("200"));
        EXPECT_EQ(v.n[5], dec("150"));
        src.fillFooter(v);
        // The total adds the billed amounts, 1070 + 150; taking the full 200 would give 1270.
        EXPECT_EQ(v.n[15], dec("1220"));
        EXPECT_EQ(v.t[23], u8("วางบิลประจำเดือน"));
        EXPECT_EQ(v.t[27], amountInEnglishWords(dec("1220")));
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(billKind(side).lineTable));
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(billKind(side).table));
    }
}

}  // namespace

INSTANTIATE_DB_TEST(BillPrintTest);
