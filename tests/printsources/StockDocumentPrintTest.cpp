// The stock documents printed from their stored rows on the templates a new company
// starts with, on both engines: every print code to PDF, read back for the number, the
// date, the description, who drew or returned the goods, the referenced document, each
// line with its store and unit, the total and its Thai words; and the slots each kind
// fills where the kinds differ.
#include "core/Maincode.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "documents/stock/StockDocument.h"
#include "formprint/AmountWords.h"
#include "formprint/DefaultTemplates.h"
#include "formprint/DocumentPrint.h"
#include "printsources/stock/StockDocumentSource.h"
#include "support/CompanyDbFixture.h"
#include "support/OpenPeriods.h"
#include "support/PdfText.h"
#include "support/PrintedCompany.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace formprint;
using printsources::StockDocumentSource;

namespace {

// The literal must parse, since the optional from parse is dereferenced without a check.
Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

// Quantity and cost are texts, so the decimals are built exactly, with no double in between. The
// amount is not stored from here: it is what followLine's result must look like on paper,
// thousands comma included.
struct Line {
    const char* product;
    const char* name;
    const char* store;
    const char* quantity;
    const char* cost;
    const char* amount;  // as printed
};
// Total 1,531.25.
const Line kLines[] = {
    {"P01", "น้ำปลาแท้ ตราปลาหมึก", "S1", "12", "2.50", "30.00"},
    {"P02", "ข้าวหอมมะลิ ๑๐๐%", "S2", "100", "15.0125", "1,501.25"},
};

// SetUp fills the lookup rows the documents point at, store() saves a document through the real
// store and reads it back, and templateOf() finds the template for its print code.
class StockDocumentPrintTest : public printtest::PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        // A fatal failure or skip in the base SetUp leaves only that function, so it has to be
        // checked here before the connection is used.
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = ?, IsHeadOffice = 'Y'"),
                     {u8("บริษัท ค้าส่งไทย จำกัด")});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('01', ?)"), {u8("นาย")});
        // The person's name is stored without the prefix; slot 11 is expected to join the two as
        // "นาย สมชาย เบิกของ".
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_person (id, prefixid, name) VALUES ('E1', '01', ?)"),
                     {u8("สมชาย เบิกของ")});
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', ?)"), {u8("ชิ้น")});
        openPeriods(conn);
        // Two stores, one for each line, so a store name taken from the wrong line shows up in the
        // row checks.
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', ?), ('S2', ?)"),
                     {u8("คลังหลัก"), u8("คลังสำรอง")});
        for (const Line& l : kLines)
            conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, default_unit) "
                                        "VALUES (?, ?, 'U1')"),
                         {QString::fromUtf8(l.product), QString::fromUtf8(l.name)});
    }

    // A stored document of the kind with the two lines; a return names `ref`.
    StockDocument store(StockKind kind, const QString& docno, const QString& sign, const QString& ref) {
        StockDocument d;
        d.kind = kind;
        d.docno = docno;
        d.sign = sign;
        d.docdate = QDate(2024, 3, 15);
        // The outer blanks are deliberate: slot 49 is expected without them.
        d.description = u8("  เบิกใช้ในโรงงาน  ");
        // Kinds without an employee leave the code unset, which matches the empty t10 in their
        // KindCase rows.
        if (d.row().hasEmployee) d.empid = QStringLiteral("E1");
        d.docnoRef = ref;
        for (const Line& l : kLines) {
            DocumentLine line = blankLine(StockDocument::lineDescriptor(kind));
            line.setText(stockline::ProductCode, QString::fromUtf8(l.product));
            line.setText(stockline::Name, QString::fromUtf8(l.name));
            line.setText(stockline::Store, QString::fromUtf8(l.store));
            line.setText(stockline::Unit, QStringLiteral("U1"));
            line.setAmount(stockline::Quantity, dec(l.quantity));
            line.setAmount(stockline::Cost, dec(l.cost));
            // The amount is not set by hand. With quantity and cost already in the line,
            // followLine has to derive it: 12 x 2.50 = 30.00 and 100 x 15.0125 = 1,501.25.
            StockDocument::followLine(kind, line, stockline::Cost);
            d.lines << line;
        }
        Transaction tx(conn);
        StockDocumentStore(conn).save(d, {});
        tx.commit();
        // Reloading by key makes the print depend on what was stored, not on the object built
        // above.
        std::optional<StockDocument> stored = StockDocumentStore(conn).load(kind, d.key());
        EXPECT_TRUE(stored.has_value());
        // ASSERT macros need a function returning void, so a failed load is recorded by EXPECT and
        // the unsaved document is returned to let the test go on.
        return stored.value_or(d);
    }
    QString templateOf(const StockKindRow& k) {
        return conn.Scalar(QStringLiteral("SELECT filename FROM tb_sys_printform WHERE formid = ?"), {k.printCode})
            .toString();
    }
};

// Every printed kind, with the slots that set the kinds apart.
struct KindCase {
    StockKind kind;
    // Matters for the adjustment, where "-" must print in slot 11 as the sign followed by its
    // wording for a decrease.
    const char* sign;
    const char* ref;  // the referenced document of a return
    // The common tail of the section names: "ic_begin" gives Header_ic_begin, Detail_ic_begin and
    // Footer_ic_begin.
    const char* routine;
    const char* t10;
    const char* t11;
};
// The order counts: the print codes gathered from these rows are compared as a list with those of
// stockKinds(). No text may be null, since the test looks at the first character of t11 and ref.
const KindCase kKinds[] = {
    {StockKind::OpeningStock, "+", "", "ic_begin", "", ""},
    {StockKind::Adjustment, "-", "", "ic_adjust", "", "-  ปรับปรุงลด"},
    {StockKind::GoodsIssue, "+", "", "ic_transdraw", "E1", "นาย สมชาย เบิกของ"},
    {StockKind::IssueReturn, "+", "DOC-W2", "ic_transdraw_return", "E1", "นาย สมชาย เบิกของ"},
    {StockKind::FinishedReceipt, "+", "", "ic_trans", "E1", "นาย สมชาย เบิกของ"},
    {StockKind::FinishedReturn, "+", "DOC-W4", "ic_trans_return", "E1", "นาย สมชาย เบิกของ"},
};

TEST_P(StockDocumentPrintTest, EachPrintCodePrintsItsStoredDocument) {
    // Without pdftotext the slot checks still run; only the PDF part of each round is left out.
    const bool pdf = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    QStringList printed;
    for (const KindCase& c : kKinds) {
        const StockKindRow& k = stockKind(c.kind);
        SCOPED_TRACE(k.printCode.toStdString());
        printed << k.printCode;
        const QString docno = QStringLiteral("DOC-") + k.printCode;
        StockDocumentSource src(conn, store(c.kind, docno, QLatin1String(c.sign), QLatin1String(c.ref)));

        const QString routine = QString::fromLatin1(c.routine);
        EXPECT_EQ(src.name(), QStringLiteral("Header_") + routine);
        EXPECT_EQ(src.sectionName(PrintSection::Detail), QStringLiteral("Detail_") + routine);
        EXPECT_EQ(src.sectionName(PrintSection::Footer), QStringLiteral("Footer_") + routine);
        // One set of slots is passed through header, row and footer in turn, as the checks below
        // follow that order.
        PrintSlots v;
        src.fillHeader(v);
        EXPECT_EQ(v.t[1], u8("บริษัท ค้าส่งไทย จำกัด"));
        EXPECT_EQ(v.t[35], docno);
        // Dates print in the Buddhist era: 2024 + 543 = 2567.
        EXPECT_EQ(v.d[1], QStringLiteral("15/03/2567"));
        EXPECT_EQ(v.t[49], u8("เบิกใช้ในโรงงาน"));
        EXPECT_EQ(v.t[10], QString::fromLatin1(c.t10));
        EXPECT_EQ(v.t[11], QString::fromUtf8(c.t11));
        EXPECT_EQ(v.t[43], QString::fromLatin1(c.ref));
        EXPECT_EQ(v.t[12], QString());  // no person block
        ASSERT_EQ(src.rowCount(), 2);
        // Rows count from 0 but print from 1, so row 1 is the second line and n[1] is 2.
        src.fillRow(1, v);
        EXPECT_EQ(v.n[1], Decimal(2));
        EXPECT_EQ(v.t[20], QStringLiteral("S2"));
        EXPECT_EQ(v.t[21], u8("คลังสำรอง"));
        EXPECT_EQ(v.t[23], u8("ชิ้น"));
        // The slot keeps the full cost of 15.0125; rounding to 15.01 happens on paper.
        EXPECT_EQ(v.n[3], dec("15.0125"));
        EXPECT_EQ(v.n[5], dec("1501.25"));
        src.fillFooter(v);
        EXPECT_EQ(v.n[9], dec("1531.25"));
        EXPECT_EQ(v.t[27], amountInThaiWords(dec("1531.25")));

        const QString form = templateOf(k);
        ASSERT_EQ(printCodeOf(form), k.printCode);
        if (!pdf) continue;
        const QString file = tempPath() + QStringLiteral("/") + k.printCode + QStringLiteral(".pdf");
        ASSERT_TRUE(printSavedDocument(form, &src, PrintTarget::Pdf, file));
        const QString text = pdfText(file);
        // Blanks are left out of the comparison: the literals are spelled closed up and the other
        // Thai texts go through bare().
        QStringList expected = {docno,
                                u8("บริษัทค้าส่งไทยจำกัด"),
                                u8("15/03/2567"),
                                u8("เบิกใช้ในโรงงาน"),
                                u8("1,531.25"),
                                bare(amountInThaiWords(dec("1531.25")))};
        for (const Line& l : kLines)
            expected << bare(QString::fromUtf8(l.name)) << QString::fromUtf8(l.store) << QString::fromUtf8(l.amount);
        // The paper shows 15.01, yet the line's amount stays 1,501.25 because it comes from the
        // unrounded cost; 100 x 15.01 would be 1,501.00.
        expected << u8("12.00") << u8("100.00") << u8("2.50") << u8("15.01") << u8("ชิ้น");
        // An empty text is contained in every text, so it would prove nothing and is not added.
        if (*c.t11) expected << bare(QString::fromUtf8(c.t11));
        if (*c.ref) expected << QString::fromLatin1(c.ref);
        for (const QString& e : expected)
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
    }
    // Every kind with a paper form is printed above.
    QStringList withForm;
    for (const StockKindRow& k : stockKinds())
        if (k.printKind != 0) withForm << k.printCode;
    // A kind given a paper form but no row in kKinds fails here, as does one listed in another
    // order.
    EXPECT_EQ(printed, withForm);
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_DB_TEST(StockDocumentPrintTest);

}  // namespace
