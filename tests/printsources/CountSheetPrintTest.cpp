// The count sheet printed from its stored rows on the template a new company starts with,
// on both engines: to PDF and read back for the number, the date, the description and
// each line with its store and unit names and its book quantity; a line fills its number,
// texts and book quantity only, and the sheet has no footer routine.
#include "core/Maincode.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "formprint/DefaultTemplates.h"
#include "formprint/DocumentPrint.h"
#include "printsources/stock/CountSheetSource.h"
#include "support/CompanyDbFixture.h"
#include "support/OpenPeriods.h"
#include "support/PdfText.h"
#include "support/PrintedCompany.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace formprint;
using printsources::CountSheetSource;

namespace {

// Saves a count sheet of three lines, loads it again and gives the stored copy to
// CountSheetSource. The slots are checked first by calling the fill methods directly; the same
// source then prints to PDF and the extracted text is searched. One table of lines drives both the
// document that is saved and the texts expected on paper, so a line added there is stored and
// looked for without further changes.
Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

class CountSheetPrintTest : public printtest::PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        // The base SetUp may have failed or skipped, and returning from it does not stop this one.
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = ?"), {u8("บริษัท ค้าส่งไทย จำกัด")});
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', ?)"), {u8("ชิ้น")});
        // The lines store only the codes S1 and S2. The names given here are what the slots and
        // the PDF must show.
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', ?), ('S2', ?)"),
                     {u8("คลังหลัก"), u8("คลังสำรอง")});
        openPeriods(conn);
    }
};

TEST_P(CountSheetPrintTest, TheStoredSheetPrintsOnTheCountSheetForm) {
    // The book quantity is held twice, as entered and as the form should show it. An empty printed
    // text means that no figure is looked for.
    struct Line {
        const char* product;
        const char* name;
        const char* store;
        const char* book;
        const char* printed;
    };
    // The three lines cover a quantity with thousands and a fraction (1250.5 prints as 1,250.50),
    // a negative one, and a zero on a line without a store.
    const Line lines[] = {{"P01", "น้ำปลาแท้ ตราปลาหมึก", "S1", "1250.5", "1,250.50"},
                          {"P02", "ข้าวหอมมะลิ ๑๐๐%", "S2", "-3", "-3.00"},
                          {"P03", "ไม่เคลื่อนไหว", "", "0", ""}};
    CountDocument d;
    d.kind = CountKind::Sheet;
    d.docno = QStringLiteral("CS-0001");
    d.docdate = QDate(2024, 3, 15);
    // Padded with spaces on both sides; the header slot is expected to hold the text without them.
    d.description = u8("  ตรวจนับสิ้นเดือน  ");
    for (const Line& l : lines) {
        DocumentLine line = blankLine(CountDocument::lineDescriptor(CountKind::Sheet));
        line.setText(countline::ProductCode, QLatin1String(l.product));
        line.setText(countline::Name, u8(l.name));
        line.setText(countline::Store, QLatin1String(l.store));
        line.setText(countline::Unit, QStringLiteral("U1"));
        line.setAmount(countline::Book, dec(l.book));
        d.lines << line;
    }
    {
        // The inner block ends the transaction before the sheet is loaded again.
        Transaction tx(conn);
        CountDocumentStore(conn).save(d, QString());
        tx.commit();
    }
    std::optional<CountDocument> stored = CountDocumentStore(conn).load(CountKind::Sheet, d.docno);
    // Loading gives an optional, so the test must stop here when it is empty; the next line
    // dereferences it.
    ASSERT_TRUE(stored);
    CountSheetSource src(conn, *stored);
    EXPECT_EQ(src.name(), QStringLiteral("Header_ic_countstock"));
    EXPECT_EQ(src.sectionName(PrintSection::Detail), QStringLiteral("Detail_ic_countstock"));
    EXPECT_EQ(sectionsOfCode(QStringLiteral("W6")).footer, false);
    PrintSlots v;
    src.fillHeader(v);
    EXPECT_EQ(v.t[1], u8("บริษัท ค้าส่งไทย จำกัด"));
    EXPECT_EQ(v.t[35], QStringLiteral("CS-0001"));
    EXPECT_EQ(v.d[1], QStringLiteral("15/03/2567"));
    EXPECT_EQ(v.t[49], u8("ตรวจนับสิ้นเดือน"));
    ASSERT_EQ(src.rowCount(), 3);
    // Marker values planted before the row is filled. If fillRow wrote or cleared these slots, 7
    // and 8 would be gone afterwards.
    v.n[3] = dec("7");
    v.n[5] = dec("8");
    src.fillRow(1, v);
    // Rows are indexed from 0 but numbered from 1, so index 1 carries number 2.
    EXPECT_EQ(v.n[1], Decimal(2));
    EXPECT_EQ(v.t[18], QStringLiteral("P02"));
    EXPECT_EQ(v.t[21], u8("คลังสำรอง"));
    EXPECT_EQ(v.t[23], u8("ชิ้น"));
    // The slot holds the plain number; the two decimals of -3.00 are looked for only in the
    // printed text.
    EXPECT_EQ(v.n[2], dec("-3"));
    EXPECT_EQ(v.n[3], dec("7"));  // a count line leaves the cost and amount slots alone
    EXPECT_EQ(v.n[5], dec("8"));

    const QString form =
        conn.Scalar(QStringLiteral("SELECT filename FROM tb_sys_printform WHERE formid = 'W6'")).toString();
    EXPECT_EQ(form, QStringLiteral("STOCKCOUNT.W6"));
    // Comes after the slot and template checks, so those still run where pdftotext is not
    // installed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    const QString file = tempPath() + QStringLiteral("/W6.pdf");
    ASSERT_TRUE(printSavedDocument(form, &src, PrintTarget::Pdf, file));
    const QString text = pdfText(file);
    // The company name is stored with spaces but looked for without them, as are the product names
    // added below.
    QStringList expected = {QStringLiteral("CS-0001"),
                            u8("บริษัทค้าส่งไทยจำกัด"),
                            u8("15/03/2567"),
                            u8("ตรวจนับสิ้นเดือน"),
                            u8("เอกสารตรวจนับสินค้า"),
                            u8("ผู้ตรวจนับ"),
                            u8("คลังหลัก"),
                            u8("คลังสำรอง"),
                            u8("ชิ้น")};
    for (const Line& l : lines) {
        expected << QLatin1String(l.product) << u8(l.name).remove(QLatin1Char(' '));
        // Tests the first character: for P03 the text is empty, so nothing is added. Adding an
        // empty string would check nothing, because every text contains it.
        if (*l.printed) expected << QLatin1String(l.printed);
    }
    // Expectations, not assertions, so one run reports every missing text along with the whole
    // page.
    for (const QString& e : expected) EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_DB_TEST(CountSheetPrintTest);

}  // namespace
