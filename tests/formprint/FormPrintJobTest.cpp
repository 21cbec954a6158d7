// The template interpreter and the print run: each line kind, field references,
// patterns and widths, zero suppression, drawing commands, paper, paging and the
// reports of failing lines.
#include "core/Cp874.h"
#include "core/Maincode.h"
#include "core/cKeelwork.h"
#include "formprint/FormPrintJob.h"
#include "formprint/TextFit.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace formprint;

namespace {

// Rows T11 "ROW<n>", N1 = n; the header puts its texts into T1 and the numbers N3/N4.
class FakeSource : public PrintSource {
public:
    // No rows by default, so a template with just a header and a footer runs without detail lines.
    // A test of the detail passes its own count.
    explicit FakeSource(int rows = 0) : m_rows(rows) {}
    QString name() const override { return QStringLiteral("FakeSource"); }
    void fillHeader(PrintSlots& v) override {
        ++headerCalls;
        v.t[1] = QStringLiteral("บริษัท ตัวอย่าง จำกัด");
        v.t[2] = QStringLiteral("สำนักงานใหญ่");
        // 1234.5 separates the patterns: "#,##0.00" gives 1,234.50, "#,##0" gives 1,235, "0" gives
        // 1235, and no pattern at all leaves 1234.5.
        v.n[3] = *Decimal::parse(u"1234.5");
        // A zero in N4 is there for the rule that a zero figure prints nothing, even with
        // "#,##0.00" as its pattern.
        v.n[4] = Decimal();
        // The source hands dates over as ready text: the year 2569 is already the Buddhist one
        // (2026 + 543), and a width of 5 cuts it to "16/12".
        v.d[1] = QStringLiteral("16/12/2569");
        // An unfilled date carries this mask in place of an empty string; a field that refers to
        // D2 must print nothing, not the mask.
        v.d[2] = PrintSlots::kEmptyDateMask;
    }
    int rowCount() const override { return m_rows; }
    // Rows are counted from 0 by the job and from 1 on paper: row 0 becomes "ROW1" with N1 = 1.
    void fillRow(int row, PrintSlots& v) override {
        v.t[11] = QStringLiteral("ROW%1").arg(row + 1);
        v.n[1] = Decimal(row + 1);
    }
    void fillFooter(PrintSlots& v) override {
        ++footerCalls;
        v.t[13] = QStringLiteral("FOOTER");
    }
    // These count fills, not pages, so a test can tell a header filled once and printed on three
    // pages from one filled three times. runBytes() makes a new source per run, which starts both
    // again at 0.
    int headerCalls = 0;
    int footerCalls = 0;

private:
    int m_rows;
};

// Runs a template and keeps what the run leaves behind. run() encodes text lines and hands them to
// runBytes(), which writes the file, builds a source and a job with a fixed clock and returns the
// pages; path, source, job, reported and ran then describe that last run and are replaced by the
// next.
class FormPrintJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Font metrics need a running Qt application, both in the job and in widthOf(), so it must
        // exist before a test measures or prints text.
        ensureApplication();
        // The era is a global setting, set again ahead of each test: the clock's year 2026 is
        // expected as 2569, or as 69 with "d/m/yy".
        gi_yearlang = kLangThai;  // dates in the Buddhist era
    }

    // Writes the template (lines joined by CR LF, code page 874) and runs it.
    QVector<PrintedPage> run(const QStringList& lines, const QString& name = QStringLiteral("TEST.VOU"), int rows = 0) {
        // The last line gets its CR LF too. A test that wants a file ending in mid-line, or bytes
        // that are no valid text, has to write them itself or use runBytes().
        return runBytes(Cp874::fromUnicode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")), name, rows);
    }
    // Runs a template file of these very bytes.
    QVector<PrintedPage> runBytes(const QByteArray& bytes, const QString& name = QStringLiteral("TEST.VOU"),
                                  int rows = 0) {
        // The name matters beyond the file: the part after the dot is the form code that decides
        // which fill procedures are called. The path is kept so that a test can pass the same file
        // to rowsPerPageOf() after the run.
        path = dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        // Opening for writing truncates, so a test can run several templates in a row under one
        // name and none keeps lines of the one before.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closed before the job reads the file; otherwise the last bytes could still sit in the
        // write buffer.
        f.close();
        // Without this a second run in the same test would still show the reports of the first,
        // and the checks on reported[0] would look at the wrong run.
        reported.clear();
        source = std::make_unique<FakeSource>(rows);
        // The job works on a plain pointer to the source and does not own it here, so the source
        // has to live for as long as the job may be run, including a second run() by the test.
        job = std::make_unique<FormPrintJob>(path, source.get());
        job->setDiagnosticHandler([this](const PrintDiagnostic& d) { reported << d; });
        // A fixed day and time make {{DATE}} and {{TIME}} comparable: 16/12/2569 and 09:05,
        // whenever the tests run.
        job->setClock(QDate(2026, 12, 16), QTime(9, 5));
        PageList pages;
        // The result is stored because the pages alone do not tell a refusal from a problem in a
        // single line; tests of refused templates check both.
        ran = job->run(pages);
        return pages.pages;
    }

    // Texts in the order the page holds its operations, with lines and images left out, so that
    // whole pages can be compared as one list.
    static QStringList texts(const PrintedPage& page) {
        QStringList out;
        for (const PageOp& op : page.ops)
            if (op.kind == PageOp::Kind::Text) out << op.text;
        return out;
    }
    // The first text operation that matches exactly, or null. The pointer goes into the page
    // passed in, so it is good only while those pages live and are not changed; callers check it
    // for null before use.
    static const PageOp* find(const PrintedPage& page, const QString& text) {
        for (const PageOp& op : page.ops)
            if (op.kind == PageOp::Kind::Text && op.text == text) return &op;
        return nullptr;
    }
    // Measured with the font in twips, the unit of the page operations, so the result can be set
    // against their coordinates directly. Tests that print in Garuda 10 and call this without a
    // font rely on the default FontStyle measuring like that one.
    static double widthOf(const QString& text, const FontStyle& font = FontStyle()) {
        return QFontMetricsF(fontInTwips(font)).horizontalAdvance(text);
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<FakeSource> source;
    // Declared after source and therefore destroyed before it, which keeps the source alive for
    // the whole life of the job pointing at it.
    std::unique_ptr<FormPrintJob> job;
    QVector<PrintDiagnostic> reported;
    // What the last run() returned: false for a template refused as a whole, true when pages went
    // out even though single lines were reported.
    bool ran = false;
};

const QString kTitle = QStringLiteral("Test voucher");
const QString kFont = QStringLiteral(".FONT \"Garuda\",LEFT,10");

// One line after a header marker, with the alignment set first; the texts it prints.
struct LineCase {
    const char* line;
    // An empty list says that the line prints nothing and is not an error either: a zero figure,
    // the empty date mask, a remark, an empty line.
    QStringList printed;
};

// The parameter comes in through WithParamInterface because FormPrintJobTest is already a
// ::testing::Test; TestWithParam would add a second such base.
class TemplateLineTest : public FormPrintJobTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(TemplateLineTest, PrintsItsValue) {
    const LineCase& c = GetParam();
    const QString end = QStringLiteral("end");
    // The end mark stands on the row clear of every value: a figure it ran into would refuse the print.
    const auto pages = run({kTitle, QStringLiteral("[HEADER]"), kFont, QString::fromUtf8(c.line),
                            QStringLiteral("T 9000,\"end\""), QStringLiteral("[FOOTER]")});
    // Has to stop the test here: pages[0] below would be out of range on an empty list.
    ASSERT_EQ(pages.size(), 1);
    // Comparing the whole list with the end mark added shows two things at once: the line printed
    // nothing beyond its value, and the lines after it were still reached.
    EXPECT_EQ(texts(pages[0]), c.printed + QStringList{end}) << c.line;
    EXPECT_TRUE(reported.isEmpty()) << reported.value(0).text().toStdString();
}

// Widths count what stands in a column, not code points: {{&T1,4}} keeps "บริษัท", four consonants
// plus two marks written above them. A date pattern works in a "T" line, where "d/m/yy" gives
// 16/12/69, while .TEXT prints 16/12/2569 with the same pattern.
INSTANTIATE_TEST_SUITE_P(
    Lines, TemplateLineTest,
    ::testing::Values(
        LineCase{"T 1500,\"ABC\"", {QStringLiteral("ABC")}},
        LineCase{"T 100,{{&T1}}", {QStringLiteral("บริษัท ตัวอย่าง จำกัด")}},
        LineCase{"T 100,\"ที่ \"{{&T2}}\" / \"{{&T1}}", {QStringLiteral("ที่ สำนักงานใหญ่ / บริษัท ตัวอย่าง จำกัด")}},
        // A field group before the first quote is passed over.
        LineCase{"T 100,{{&T2}}\"only\"", {QStringLiteral("only")}},
        // A "T" line holding a number reference is a number field: pattern and width.
        LineCase{"T 3000,{{&N3,\"#,##0.00\",14}}", {QStringLiteral("1,234.50")}},
        // A figure is never cut at its field's width: the page sets it smaller, or refuses it.
        LineCase{"T 3000,{{&N3,\"#,##0.00\",4}}", {QStringLiteral("1,234.50")}},
        LineCase{".TEXT \"Total \"{{&N3,\"#,##0.00\",5}}", {QStringLiteral("Total 1,234.50")}},
        LineCase{"T 3000,{{&N3,\"#,##0.00\"}}", {QStringLiteral("1,234.50")}},
        LineCase{"T 3000,{{&N3}}", {QStringLiteral("1234.5")}},
        // Zero prints nothing.
        LineCase{"T 3000,{{&N4,\"#,##0.00\",14}}", {}}, LineCase{"N 3000,{{&N3,\"0\",10}}", {QStringLiteral("1235")}},
        // Text fields are never cut; date and .TEXT text fields are.
        LineCase{"T 100,{{&T1,3}}", {QStringLiteral("บริษัท ตัวอย่าง จำกัด")}},
        LineCase{"T 100,{{&D1}}", {QStringLiteral("16/12/2569")}},
        LineCase{"T 100,{{&D1,5}}", {QStringLiteral("16/12")}}, LineCase{"T 100,{{&D2}}", {}},
        LineCase{".TEXT \"Total \"{{&N3,\"#,##0.00\",14}}", {QStringLiteral("Total 1,234.50")}},
        LineCase{".TEXT \"Name: \"{{&T1,4}}", {QStringLiteral("Name: บริษัท")}},
        LineCase{".TEXT {{&N3,\"#,##0\"}}", {QStringLiteral("1,235")}},
        LineCase{".TEXT \"plain \"\"quoted\"\"\"", {QStringLiteral("plain \"\"quoted\"\"")}},
        // Special fields, the field word in either case.
        LineCase{"T 100,{{PAGE}}", {QStringLiteral("1")}}, LineCase{"T 100,{{page}}", {QStringLiteral("1")}},
        LineCase{"T 100,{{DATE}}", {QStringLiteral("16/12/2569")}},
        LineCase{"T 100,{{DATE,\"d/m/yy\"}}", {QStringLiteral("16/12/69")}},
        LineCase{"T 100,{{TIME}}", {QStringLiteral("09:05")}},
        LineCase{".TEXT \"Page \"{{PAGE}}", {QStringLiteral("Page 1")}},
        LineCase{".TEXT \"Page \"{{PAGENEXT}}", {QStringLiteral("Page 2")}},
        LineCase{".TEXT {{DATE,\"d/m/yy\"}}", {QStringLiteral("16/12/2569")}},
        // A command's first word N is a number field; other words and unknown commands are ignored.
        LineCase{"REM this is a remark", {}}, LineCase{".LOGO", {}}, LineCase{".FT_ 1,2", {}}, LineCase{"", {}}));

struct FailCase {
    const char* line;
    // The routine must match exactly; the message below is a fragment looked for inside the
    // reported one, so wording around it may change freely.
    const char* routine;
    const char* message;
};

class FailingLineTest : public FormPrintJobTest, public ::testing::WithParamInterface<FailCase> {};

// A line that cannot be carried out costs neither the page nor the lines behind it, and the report
// points to its place in the file.
TEST_P(FailingLineTest, IsReportedWithFileAndLineAndTheRunGoesOn) {
    const FailCase& c = GetParam();
    const auto pages = run({kTitle, QStringLiteral("[HEADER]"), kFont, QString::fromUtf8(c.line),
                            QStringLiteral("T 100,\"after\""), QStringLiteral("[FOOTER]")});
    ASSERT_EQ(pages.size(), 1);
    // A search, not a comparison of the whole page, since a failing line may still print its
    // caption: "a" stands before the bad field in one of the cases.
    EXPECT_TRUE(texts(pages[0]).contains(QStringLiteral("after")));
    ASSERT_FALSE(reported.isEmpty()) << c.line;
    EXPECT_EQ(reported[0].file, QStringLiteral("TEST.VOU"));
    EXPECT_EQ(reported[0].line, 4);
    EXPECT_EQ(reported[0].routine, QString::fromUtf8(c.routine));
    EXPECT_TRUE(reported[0].message.contains(QString::fromUtf8(c.message))) << reported[0].message.toStdString();
    EXPECT_TRUE(reported[0].text().contains(QStringLiteral("TEST.VOU")));
}

// The bounds differ by kind: &T240 is a subscript out of range and &N300 an overflow. Number
// fields are checked per command as well: "abc" is a type mismatch in .LINE, though .BOX reads it
// as 0. An unknown command is named in capitals whichever way it was typed, so .nosuch is told as
// .NOSUCH.
INSTANTIATE_TEST_SUITE_P(Lines, FailingLineTest,
                         ::testing::Values(FailCase{"T 100,{{&T240}}", "GetValue", "Subscript out of range"},
                                           FailCase{"T 100,{{&N300}}", "GetValue", "Overflow"},
                                           FailCase{"T 100,{{CUST.NAME}}", "GetValue", "'CUST' Not Define !!"},
                                           FailCase{"T 100,{{RESSYSCONST.companyname}}", "GetValue", "RESSYSCONST"},
                                           FailCase{"T 100,{&T1}", "CaseProperties", "posiion out of range"},
                                           FailCase{"T 100,{{&T1}", "CaseProperties", "Error  position 2"},
                                           FailCase{"T 100", "SetText1", "Invalid procedure call"},
                                           FailCase{"T 100,\"open", "SetText1", "Invalid procedure call"},
                                           FailCase{".BOX 100,100,2000,800,RED", "Drawbox", "Invalid procedure"},
                                           FailCase{".LINE 100,abc,2000,800,RED", "DrawLine", "Type mismatch"},
                                           FailCase{".LINE 100,100,2000", "DrawLine", "Overflow"},
                                           FailCase{".LINE 1,1,2,2,PINK", "uf_get_colorindex", "Not fond color : PINK"},
                                           FailCase{".STYLELINE DOT", "Stlyline", "Overflow"},
                                           FailCase{".FONTCOLOR RED", "us_set_fontcolor", "Invalid procedure"},
                                           FailCase{".PAPERSIZE A4,300,280", "SizeOFPaper", "Overflow"},
                                           FailCase{".PAPERSIZE A4,0,40", "SizeOFPaper", "มากกว่า 0"},
                                           FailCase{".NOSUCHCOMMAND", "CheckProcess", "ไม่รู้จักคำสั่ง .NOSUCHCOMMAND"},
                                           FailCase{".nosuch 1,2", "CheckProcess", "ไม่รู้จักคำสั่ง .NOSUCH"},
                                           FailCase{"T 100,{{&Q1}}", "GetValue", "&Q1"},
                                           FailCase{".TEXT {{&Q1,12}}", "GetValue", "&Q1"},
                                           FailCase{"T 100,\"a\"{{&}}", "GetValue", "&"},
                                           FailCase{"N 3000,{{&N3,\"0\",999}}", "Getformat", "Invalid width"}));

// A field that fails prints empty and is reported; its caption and the line's other
// fields still print.
TEST_F(FormPrintJobTest, AFailingFieldDropsOnlyItself) {
    // The first case traced: "Date ", then nothing for &Q1, then " / ", then T1. The two blanks in
    // "Date  / " are the ends of both captions meeting where the field dropped out.
    const struct {
        const char* line;
        const char* printed;
    } cases[] = {
        {"T 100,\"Date \"{{&Q1}}\" / \"{{&T1}}", "Date  / บริษัท ตัวอย่าง จำกัด"},
        {"T 100,\"No. \"{{&T240}}\" at \"{{&T2}}", "No.  at สำนักงานใหญ่"},
        {".TEXT \"Date \"{{DATE,\"dd/mm/yyyy\"}}", "Date "},
        {".TEXT \"Name \"{{CUST.NAME,20}}", "Name "},
    };
    for (const auto& c : cases) {
        const auto pages =
            run({kTitle, QStringLiteral("[HEADER]"), kFont, QString::fromUtf8(c.line), QStringLiteral("[FOOTER]")});
        ASSERT_EQ(pages.size(), 1) << c.line;
        // Equality with a one-element list also shows that the caption and the surviving fields
        // still go out as a single text, not in pieces.
        EXPECT_EQ(texts(pages[0]), QStringList{QString::fromUtf8(c.printed)}) << c.line;
        // One report for one bad field; a second would mean that the failure had also been counted
        // against the line.
        ASSERT_EQ(reported.size(), 1) << c.line;
        EXPECT_EQ(reported[0].routine, QStringLiteral("GetValue")) << c.line;
        EXPECT_EQ(reported[0].line, 4) << c.line;
    }
}

// A section that fails is reported under its own routine's name and the run goes on.
TEST_F(FormPrintJobTest, AFailingSectionIsReportedUnderItsOwnName) {
    // A source that throws in one chosen section and otherwise fills as FakeSource does. Where it
    // throws differs on purpose between the sections, before or after the slots are filled, and
    // the expected texts below follow from that.
    class Failing : public FakeSource {
    public:
        // Two rows, so that a failure in the second can be told apart from a failure of the whole
        // detail.
        explicit Failing(PrintSection failing) : FakeSource(2), m_failing(failing) {}
        // The name a report carries comes from the source; distinct ones per section show that the
        // right section is blamed.
        QString sectionName(PrintSection s) const override {
            return s == PrintSection::Header   ? QStringLiteral("Header_x")
                   : s == PrintSection::Detail ? QStringLiteral("Detail_x")
                                               : QStringLiteral("Footer_x");
        }
        void fillHeader(PrintSlots& v) override {
            FakeSource::fillHeader(v);
            // Thrown after the slots were filled, so T1 already holds its text and the header
            // still prints it.
            if (m_failing == PrintSection::Header) throw std::runtime_error("header broke");
        }
        void fillRow(int row, PrintSlots& v) override {
            // Thrown before the slots are touched. The page then shows ROW1 once and nothing for
            // the second row, so a failed row must not print the slot values left by the row
            // before.
            if (m_failing == PrintSection::Detail && row == 1) throw std::runtime_error("row broke");
            FakeSource::fillRow(row, v);
        }
        void fillFooter(PrintSlots& v) override {
            // The footer procedure fails before it fills anything, but the template's footer has a
            // fixed text, "end", which must print all the same.
            if (m_failing == PrintSection::Footer) throw std::runtime_error("footer broke");
            FakeSource::fillFooter(v);
        }

    private:
        PrintSection m_failing;
    };
    const QStringList lines = {kTitle,
                               QStringLiteral("[HEADER]"),
                               kFont,
                               QStringLiteral("T 100,{{&T1}}"),
                               QStringLiteral("[DETAIL]"),
                               QStringLiteral("T 100,{{&T11}}"),
                               QStringLiteral("# x"),
                               QStringLiteral("[FOOTER]"),
                               QStringLiteral("T 100,\"end\"")};
    // Written by hand because run() would build a plain FakeSource, and this test needs its own
    // source on the same file three times over.
    path = dir.path() + QStringLiteral("/TEST.VOU");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // No CR LF after the last line here, so the footer's only line ends with the file and must
    // still be read.
    f.write(Cp874::fromUnicode(lines.join(QStringLiteral("\r\n"))));
    f.close();
    const struct {
        PrintSection section;
        const char* routine;
        const char* message;
        QStringList printed;
    } cases[] = {
        {PrintSection::Header,
         "Header_x",
         "header broke",
         {QStringLiteral("บริษัท ตัวอย่าง จำกัด"), QStringLiteral("ROW1"), QStringLiteral("ROW2"), QStringLiteral("end")}},
        {PrintSection::Detail,
         "Detail_x",
         "row broke",
         {QStringLiteral("บริษัท ตัวอย่าง จำกัด"), QStringLiteral("ROW1"), QStringLiteral("end")}},
        {PrintSection::Footer,
         "Footer_x",
         "footer broke",
         {QStringLiteral("บริษัท ตัวอย่าง จำกัด"), QStringLiteral("ROW1"), QStringLiteral("ROW2"), QStringLiteral("end")}},
    };
    for (const auto& c : cases) {
        // A new source and job for each section, so nothing filled or reported for one case
        // reaches the next.
        Failing failing(c.section);
        FormPrintJob j(path, &failing);
        QVector<PrintDiagnostic> got;
        j.setDiagnosticHandler([&](const PrintDiagnostic& d) { got << d; });
        PageList pages;
        // An exception out of a source is turned into a report; it neither leaves run() nor makes
        // it return false.
        EXPECT_TRUE(j.run(pages)) << c.routine;
        ASSERT_EQ(got.size(), 1) << c.routine;
        EXPECT_EQ(got[0].routine, QString::fromUtf8(c.routine));
        EXPECT_TRUE(got[0].message.contains(QString::fromUtf8(c.message))) << got[0].message.toStdString();
        ASSERT_EQ(pages.pages.size(), 1) << c.routine;
        EXPECT_EQ(texts(pages.pages[0]), c.printed) << c.routine;
    }
}

// The rows per page of a template, or what keeps it from being known.
// A figure wider than its field is printed whole: set smaller where its room between the
// rules or the texts beside it on its row is narrower, down to 7 pt; where even that does
// not do, the print is refused as a whole, told in Thai with the figure, its field and its
// template line, and no page goes out.
TEST_F(FormPrintJobTest, AFigureIsPrintedWholeAndClearOrThePrintIsRefused) {
    // The figure 1,234.50 has eight characters in a field of 4 and is right-aligned at 3000. The
    // vertical rules run from 500 to 1500, across the row at 800, so the left one at 2000, 2300 or
    // 2450 sets the room. A most of 9.99 demands a size really below the template's 10, while 10
    // allows it unchanged.
    const struct {
        const char* what;
        const char* beside;  // the line before the figure's: a rule or a text on its row
        // For a rule this is its position plus 50, as 2050 for the rule at 2000. With a label it
        // is replaced below by the label's measured edge, and in refused cases it is not used.
        double bound;        // the figure's ink stays right of it
        bool printed;
        double most;  // the largest size it is printed at
    } cases[] = {
        {"room at its size", ".LINE 2000,500,2000,1500,BLACK", 2050, true, 10},
        {"set smaller between its rules", ".LINE 2300,500,2300,1500,BLACK", 2350, true, 9.99},
        {"too narrow even at 7 pt", ".LINE 2450,500,2450,1500,BLACK", 0, false, 0},
        {"set smaller clear of its label", "T 1900,\"Total\"", 1900, true, 9.99},
        {"its label too near even at 7 pt", "T 2150,\"Total\"", 0, false, 0},
    };
    for (const auto& c : cases) {
        // Adds the case's description to every failure in this pass, since the checks below do not
        // name the case themselves.
        SCOPED_TRACE(c.what);
        const auto pages = run({kTitle, QStringLiteral("[HEADER]"), QStringLiteral(".PSET 0,800"), kFont,
                                QString::fromLatin1(c.beside), QStringLiteral(".LINE 3050,500,3050,1500,BLACK"),
                                QStringLiteral(".FONT \"Garuda\",RIGHT,10"),
                                QStringLiteral("N 3000,{{&N3,\"#,##0.00\",4}}"), QStringLiteral("[FOOTER]")});
        EXPECT_EQ(ran, c.printed);
        if (!c.printed) {
            // The header already had something to print besides the figure, such as the rules, yet
            // nothing of it may go out.
            EXPECT_TRUE(pages.isEmpty());
            ASSERT_EQ(reported.size(), 1);
            EXPECT_EQ(reported[0].line, 8);
            EXPECT_TRUE(reported[0].message.startsWith(QStringLiteral("พิมพ์ไม่ได้: ตัวเลข 1,234.50 ของช่อง &N3 ")))
                << reported[0].text().toStdString();
            EXPECT_TRUE(reported[0].message.contains(QStringLiteral("7 พอยต์"))) << reported[0].text().toStdString();
            // A refused print has no page, so the measurements below have nothing to work on.
            continue;
        }
        ASSERT_EQ(pages.size(), 1);
        EXPECT_TRUE(reported.isEmpty()) << reported.value(0).text().toStdString();
        const PageOp* figure = find(pages[0], QStringLiteral("1,234.50"));
        ASSERT_NE(figure, nullptr) << texts(pages[0]).join(QLatin1Char('|')).toStdString();
        // Both ends are checked: never under the smallest size allowed, and never above the case's
        // own limit.
        EXPECT_GE(figure->font.pointSize, kSmallestPointSize);
        EXPECT_LE(figure->font.pointSize, c.most);
        const QFontMetricsF fm(fontInTwips(figure->font));
        // The operation's position is the top left of the text, while tightBoundingRect() measures
        // from the baseline. Moving it down by the ascent puts the ink where it stands on the
        // page.
        const QRectF ink = fm.tightBoundingRect(figure->text).translated(figure->from + QPointF(0, fm.ascent()));
        // The field is right-aligned at 3000; the half twip lets rounding of the position pass.
        EXPECT_LE(ink.right(), 3000.5);
        double bound = c.bound;
        if (const PageOp* label = find(pages[0], QStringLiteral("Total"))) {
            const QFontMetricsF lm(fontInTwips(label->font));
            // The label's width depends on the font in use, so its right edge is measured, and the
            // figure's ink must start at least 30 twips beyond it.
            bound = lm.tightBoundingRect(label->text).translated(label->from + QPointF(0, lm.ascent())).right() + 30;
        }
        EXPECT_GE(ink.left(), bound);
    }
}

TEST_F(FormPrintJobTest, RowsPerPageLookUpSaysWhyItHasNone) {
    const struct {
        const char* paper;  // null: no .PAPERSIZE line
        int rows;
        const char* problem;
    } cases[] = {{".PAPERSIZE A4,12,40", 12, ""},
                 {nullptr, 0, "ไม่มีบรรทัด .PAPERSIZE"},
                 {".PAPERSIZE A4", 0, "จำนวนแถวต่อหน้า"},
                 {".PAPERSIZE A4,0,40", 0, "จำนวนแถวต่อหน้า"}};
    for (const auto& c : cases) {
        QStringList lines = {kTitle, QStringLiteral("[HEADER]"), QStringLiteral("T 100,\"x\""),
                             QStringLiteral("[FOOTER]")};
        if (c.paper) lines.insert(2, QString::fromUtf8(c.paper));
        // Run just to write the file and set path; the pages and reports of this run are not
        // looked at.
        run(lines);
        // Filled beforehand so that the successful case proves the text is cleared, and a caller
        // can reuse one string for several templates.
        QString problem = QStringLiteral("stale");
        // 0 is the answer for "not known", with the reason in problem; a count above 0 comes with
        // an empty reason.
        EXPECT_EQ(FormPrintJob::rowsPerPageOf(path, &problem), c.rows) << c.problem;
        if (c.rows > 0)
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem))) << problem.toStdString();
    }
}

TEST_F(FormPrintJobTest, AlignmentPlacesTheTextAroundItsPosition) {
    const QString abc = QStringLiteral("ABC");
    for (const char* align : {"LEFT", "CENTER", "RIGHT"}) {
        const auto pages =
            run({kTitle, QStringLiteral("[HEADER]"),
                 QStringLiteral(".FONT \"Garuda\",%1,10").arg(QString::fromLatin1(align)),
                 QStringLiteral(".PSET 0,500"), QStringLiteral("T 1500,\"ABC\""), QStringLiteral("[FOOTER]")});
        const PageOp* op = find(pages[0], abc);
        ASSERT_NE(op, nullptr);
        // The expected place is built from a width rounded to whole twips first, then halved for
        // CENTER, in that order; other rounding could end a twip away and fail the exact
        // comparison.
        const double w = std::round(widthOf(abc));
        // For a width of 601, LEFT gives 1500, RIGHT 1500 - 601 = 899, and CENTER 1500 - 300 =
        // 1200, as nearbyint() takes 300.5 to the even 300 in the default rounding mode.
        const double expected = QByteArray(align) == "LEFT"     ? 1500
                                : QByteArray(align) == "CENTER" ? 1500 - std::nearbyint(w / 2)
                                                                : 1500 - w;
        EXPECT_DOUBLE_EQ(op->from.x(), expected) << align;
        // Alignment moves a text sideways only; its top stays at the .PSET row.
        EXPECT_DOUBLE_EQ(op->from.y(), 500);
    }
}

TEST_F(FormPrintJobTest, LineFeedMovesTheRowByTheTextHeightAndThePageTop) {
    const auto pages = run({kTitle, QStringLiteral("[HEADER]"), kFont, QStringLiteral(".PAPERSIZE A4,10,150"),
                            QStringLiteral(".PSET 0,1000"), QStringLiteral("# x"), QStringLiteral("T 200,\"below\""),
                            QStringLiteral("[FOOTER]")});
    const PageOp* op = find(pages[0], QStringLiteral("below"));
    ASSERT_NE(op, nullptr);
    // Three parts: the .PSET row at 1000, the height of the current font, and 150 from the third
    // field of .PAPERSIZE, which is thus added at a line feed as spacing.
    EXPECT_NEAR(op->from.y(), 1000 + QFontMetricsF(fontInTwips(FontStyle())).height() + 150, 0.01);
}

TEST_F(FormPrintJobTest, DrawingCommandsDrawInTheirColoursAndPen) {
    const auto pages = run({kTitle, QStringLiteral("[HEADER]"), QStringLiteral(".STYLELINE DOT,3"),
                            QStringLiteral(".BOX 100,100,2000,800,RED,X"), QStringLiteral(".BOX 1,abc,20,80,BLUE,X"),
                            QStringLiteral(".LINE 0,0,10,10, light blue "), QStringLiteral(".STYLELINE WAVY,1"),
                            QStringLiteral(".LINE 0,0,5,5,GREEN"), QStringLiteral("[FOOTER]")});
    QVector<PageOp> lines;
    for (const PageOp& op : pages[0].ops)
        if (op.kind == PageOp::Kind::Line) lines << op;
    // A box is four separate lines and a .LINE one, so 4 + 4 + 1 + 1. Indexes 0 to 3 are the first
    // box, 4 to 7 the second, 8 and 9 the two .LINE commands.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0].from, QPointF(100, 100));
    EXPECT_EQ(lines[0].to, QPointF(2000, 100));
    EXPECT_EQ(lines[1].from, QPointF(100, 800));
    EXPECT_EQ(lines[3].to, QPointF(2000, 800));
    // The template's RED is the dark one, not 255,0,0.
    EXPECT_EQ(lines[0].color, QColor(128, 0, 0));
    EXPECT_EQ(lines[0].penStyle, Qt::DotLine);
    // A pen width unit is 15 twips, so 3 gives 45; the later width of 1 gives 15.
    EXPECT_DOUBLE_EQ(lines[0].penWidth, 45);
    EXPECT_EQ(lines[4].from, QPointF(1, 0));  // a field that is no number reads as 0
    // The colour name was typed as " light blue " in small letters: blanks around it and its case
    // do not matter.
    EXPECT_EQ(lines[8].color, QColor(0, 0, 255));
    EXPECT_EQ(lines[9].penStyle, Qt::DotLine);  // an unknown style keeps the pen
    // Only the style of ".STYLELINE WAVY,1" is passed over. Its width is still taken, so the pen
    // goes from 45 to 15 while staying dotted.
    EXPECT_DOUBLE_EQ(lines[9].penWidth, 15);
}

TEST_F(FormPrintJobTest, LogoFromThePictureFolder) {
    // The job looks for the logo under this global folder. It is pointed at the test's own one and
    // has to be put back, as it outlives the test.
    const QString saved = gs_apppath;
    gs_apppath = dir.path();
    // No logo file: nothing drawn, and the run says it has nothing to print.
    auto pages = run({kTitle, QStringLiteral("[HEADER]"), QStringLiteral(".LOGO 100,200"), QStringLiteral("[FOOTER]")});
    EXPECT_TRUE(pages.isEmpty());
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].line, 0);
    QDir().mkpath(dir.path() + QStringLiteral("/picture"));
    // 96 by 48 dots at 96 to the inch is an inch by half an inch, which is 1440 by 720 twips on
    // the page.
    QImage logo(96, 48, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // The file stores dots per metre in whole numbers: 3780 is 96.01 per inch, so the size comes
    // out a fraction under 1440, within the 1 twip allowed below.
    logo.setDotsPerMeterX(3780);  // 96 dots per inch
    logo.setDotsPerMeterY(3780);
    ASSERT_TRUE(logo.save(dir.path() + QStringLiteral("/picture/logo.bmp")));
    pages = run({kTitle, QStringLiteral("[HEADER]"), QStringLiteral(".LOGO 100,200"), QStringLiteral(".LOGO 100"),
                 QStringLiteral("[FOOTER]")});
    // Put back ahead of the checks that follow, because a failing ASSERT leaves the test at once.
    gs_apppath = saved;
    // The second .LOGO, short of a field, adds no operation; the first one on the line before is
    // not affected by it.
    ASSERT_EQ(pages[0].ops.size(), 1);
    EXPECT_EQ(pages[0].ops[0].kind, PageOp::Kind::Image);
    EXPECT_EQ(pages[0].ops[0].from, QPointF(100, 200));
    EXPECT_NEAR(pages[0].ops[0].to.x() - 100, 1440, 1);  // an inch wide at its own size
    EXPECT_NEAR(pages[0].ops[0].to.y() - 200, 720, 1);
    ASSERT_EQ(reported.size(), 1);  // a logo line without its second field
    EXPECT_EQ(reported[0].line, 4);
}

TEST_F(FormPrintJobTest, FontAndScaleCommands) {
    // Settings last until they are changed, so the order of the commands is the test: "a" has the
    // first font, "b" the second font in millimetres, and "c" follows a scale name the job does
    // not accept.
    const auto pages =
        run({kTitle, QStringLiteral("[HEADER]"), QStringLiteral(".FONT \"Loma\",LEFT,16,BU"),
             QStringLiteral(".FONTCOLOR RED,YELLOW"), QStringLiteral("T 0,\"a\""),
             QStringLiteral(".FONT \"Loma\",LEFT,12"), QStringLiteral(".SCALEMODE Millimeter"),
             QStringLiteral(".PSET 0,10"), QStringLiteral("T 20,\"b\""), QStringLiteral(".SCALEMODE twip"),
             QStringLiteral(".PSET 0,20"), QStringLiteral("T 30,\"c\""), QStringLiteral("[FOOTER]")});
    const PageOp* a = find(pages[0], QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->font.family, QStringLiteral("Loma"));
    EXPECT_EQ(a->font.pointSize, 16);
    // The letters of the fourth field are separate switches: B sets bold, U underline, and the two
    // not given stay off.
    EXPECT_TRUE(a->font.bold && a->font.underline && !a->font.italic && !a->font.strikeOut);
    EXPECT_EQ(a->color, QColor(128, 0, 0));
    const PageOp* b = find(pages[0], QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    // The second .FONT has no style letters, which clears the styles of the first one instead of
    // keeping them.
    EXPECT_FALSE(b->font.bold || b->font.underline);
    // Operations are in twips whatever the scale: 20 mm is 20 * 1440 / 25.4, about 1133.86, and
    // the 10 mm of the .PSET about 566.93.
    EXPECT_NEAR(b->from.x(), 20 * 1440 / 25.4, 0.01);
    EXPECT_NEAR(b->from.y(), 10 * 1440 / 25.4, 0.01);
    // A scale name in the wrong case keeps the scale (millimetres here).
    const PageOp* c = find(pages[0], QStringLiteral("c"));
    ASSERT_NE(c, nullptr);
    // 30 mm is about 1700.79. Had "twip" been accepted, the text would stand at 30.
    EXPECT_NEAR(c->from.x(), 30 * 1440 / 25.4, 0.01);
}

TEST_F(FormPrintJobTest, PaperSizeSetsThePageRowsAndSpacing) {
    // Rows with a fraction are rounded, halves to the even number: 24.5 gives 24 and 25.5 gives
    // 26. The paper name is taken in either case and with a trailing blank. The half sheets halve
    // the height: 279.4 to 139.7 mm for LETTER/2, 297 to 148.5 for A4/2.
    struct {
        const char* line;
        QPageSize page;
        int rows;
        int top;
    } cases[] = {
        {".PAPERSIZE A4,25,280", QPageSize(QPageSize::A4), 25, 280},
        {".PAPERSIZE a4,25,280", QPageSize(QPageSize::A4), 25, 280},
        {".PAPERSIZE LETTER ,12,90", QPageSize(QPageSize::Letter), 12, 90},
        {".PAPERSIZE LETTER,12,90", QPageSize(QPageSize::Letter), 12, 90},
        {".PAPERSIZE LETTER/2,10,100",
         QPageSize(QSizeF(215.9, 139.7), QPageSize::Millimeter, QString(), QPageSize::ExactMatch), 10, 100},
        {".PAPERSIZE A4/2,8,100",
         QPageSize(QSizeF(210, 148.5), QPageSize::Millimeter, QString(), QPageSize::ExactMatch), 8, 100},
        {".PAPERSIZE BILLFORM,6,100", QPageSize(QSizeF(4, 5.5), QPageSize::Inch, QString(), QPageSize::ExactMatch), 6,
         100},
        {".PAPERSIZE A4,24.5,100", QPageSize(QPageSize::A4), 24, 100},
        {".PAPERSIZE A4,25.5,100", QPageSize(QPageSize::A4), 26, 100},
    };
    for (const auto& c : cases) {
        const auto pages = run({kTitle, QStringLiteral("[HEADER]"), QString::fromLatin1(c.line),
                                QStringLiteral("T 100,\"x\""), QStringLiteral("[FOOTER]")});
        ASSERT_EQ(pages.size(), 1) << c.line;
        // Sizes are compared in whole millimetres, so a page passes by its measurements and not by
        // its id or name.
        EXPECT_TRUE(pages[0].pageSize.size(QPageSize::Millimeter).toSize() ==
                    c.page.size(QPageSize::Millimeter).toSize())
            << c.line;
        EXPECT_EQ(job->rowsPerPage(), c.rows) << c.line;
        EXPECT_EQ(job->pageTop(), c.top) << c.line;
        // The static look-up reads the file on its own, without a source or a run, and must round
        // and parse just as the job did.
        EXPECT_EQ(FormPrintJob::rowsPerPageOf(path), c.rows) << c.line;
    }
}

// The voucher shape: header, detail line, footer, rows per page from the template.
QStringList pagedTemplate(int rowsPerPage) {
    // Tests change this list by index: 2 is the .PAPERSIZE line, and 6 is the page number line
    // inside the header. The .PSET in [DETAIL] places the first row of a page; the rows after it
    // move on by "# x" and are not set back to 2000.
    return {kTitle,
            QStringLiteral("[HEADER]"),
            QStringLiteral(".PAPERSIZE A4,%1,100").arg(rowsPerPage),
            kFont,
            QStringLiteral(".PSET 0,500"),
            QStringLiteral("T 100,{{&T1}}"),
            QStringLiteral(".TEXT \"Page \"{{PAGE}}"),
            QStringLiteral(".PSET 0,2000"),
            QStringLiteral("[DETAIL]"),
            QStringLiteral(".PSET 0,2000"),
            QStringLiteral("T 100,{{&T11}}"),
            QStringLiteral("N 4000,{{&N1,\"#,##0.00\",12}}"),
            QStringLiteral("# x"),
            QStringLiteral("[FOOTER]"),
            QStringLiteral(".PSET 0,9000"),
            QStringLiteral("T 100,{{&T13}}")};
}

TEST_F(FormPrintJobTest, RowsArePagedWithTheHeaderOnEveryPage) {
    // 20 rows at 7 a page: 7, 7 and the remaining 6.
    const auto pages = run(pagedTemplate(7), QStringLiteral("TEST.VOU"), 20);
    ASSERT_EQ(pages.size(), 3);
    const int perPage[] = {7, 7, 6};
    // Runs on across the pages while the inner counter starts again, so a row lost or repeated at
    // a page break shows up as a missing text.
    int row = 0;
    for (int p = 0; p < 3; ++p) {
        const QStringList t = texts(pages[p]);
        EXPECT_TRUE(t.contains(QStringLiteral("บริษัท ตัวอย่าง จำกัด"))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("Page %1").arg(p + 1))) << p;
        // Starts again for each page, as the first row goes back up to 2000.
        double lastY = 0;
        for (int i = 0; i < perPage[p]; ++i) {
            const PageOp* op = find(pages[p], QStringLiteral("ROW%1").arg(++row));
            ASSERT_NE(op, nullptr) << row;
            EXPECT_GT(op->from.y(), lastY);  // each row below the one before
            if (i == 0) {
                EXPECT_DOUBLE_EQ(op->from.y(), 2000);  // the first row of a page at the .PSET row
            }
            lastY = op->from.y();
        }
        EXPECT_EQ(t.contains(QStringLiteral("FOOTER")), p == 2);
        // The continuation line names the page that follows: the first page (p = 0) says 2, the
        // second 3, and the last page has none.
        EXPECT_EQ(t.contains(QStringLiteral("<< ต่อหน้าถัดไป (หน้าที่ %1) >>").arg(p + 2)), p < 2);
    }
    // The header slots are filled once and printed again on every page, so a costly or counting
    // fillHeader() is not repeated per page.
    EXPECT_EQ(source->headerCalls, 1);
    EXPECT_EQ(source->footerCalls, 1);
    EXPECT_EQ(job->headerFills(), 1);
    EXPECT_EQ(job->pageCount(), 3);
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(FormPrintJobTest, ExactlyAPageOfRowsNeedsNoBreak) {
    // The break belongs to the eighth row, not to the end of the seventh. Breaking as soon as a
    // page is full would leave an empty second page.
    EXPECT_EQ(run(pagedTemplate(7), QStringLiteral("TEST.VOU"), 7).size(), 1);
    // A second run of the same job starts again from page 1.
    PageList again;
    // Same job and same source, without a new template. Page numbers and the row count of the
    // first run must not carry over.
    ASSERT_TRUE(job->run(again));
    EXPECT_EQ(again.pages.size(), 1);
    EXPECT_TRUE(texts(again.pages[0]).contains(QStringLiteral("Page 1")));
}

TEST_F(FormPrintJobTest, TheCodeChoosesTheSections) {
    // A letter has only a header: no rows, no footer procedure, footer lines still print.
    auto pages = run(pagedTemplate(7), QStringLiteral("ENVELOPE.lt"), 5);
    EXPECT_EQ(source->headerCalls, 1);
    // The source could fill a footer and has five rows, but the form code, not the source, decides
    // what is called.
    EXPECT_EQ(source->footerCalls, 0);
    EXPECT_FALSE(texts(pages[0]).contains(QStringLiteral("ROW1")));
    // An unknown code and a name with two dots: no procedures, cleared slots.
    for (const char* name : {"PLAIN.XYZ", "TWO.DOTS.VOU"}) {
        pages = run(pagedTemplate(7), QString::fromLatin1(name), 5);
        EXPECT_EQ(source->headerCalls, 0) << name;
        EXPECT_FALSE(texts(pages[0]).contains(QStringLiteral("ROW1"))) << name;
    }
    // The code is upper-cased.
    run(pagedTemplate(7), QStringLiteral("lower.vou"), 2);
    EXPECT_EQ(source->headerCalls, 1);
}

TEST_F(FormPrintJobTest, MarkersAndMissingSections) {
    // Line 1 is the title even when it reads like a marker.
    auto pages = run({QStringLiteral("[HEADER]"), QStringLiteral("T 100,\"never\""), QStringLiteral("[FOOTER]")});
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_EQ(source->headerCalls, 0);
    // A header that runs to the end of the file.
    pages = run({kTitle, QStringLiteral("[HEADER]"), QStringLiteral("T 100,\"h\"")});
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].message, QStringLiteral("Not found [Detail] or [Footer] Section"));
    // Two header markers fill the header twice.
    run({kTitle, QStringLiteral("[HEADER]"), QStringLiteral("[DETAIL]"), QStringLiteral("[HEADER]"),
         QStringLiteral("[FOOTER]")});
    // One fill per marker met in the template, in contrast to one fill for a header repeated over
    // several pages.
    EXPECT_EQ(source->headerCalls, 2);
}

TEST_F(FormPrintJobTest, AMissingTemplateNamesThePathTried) {
    // Built without run(), which would create the very file that has to be absent.
    FakeSource src;
    FormPrintJob missing(dir.path() + QStringLiteral("/FormPrint/NOPE.VOU"), &src);
    QVector<PrintDiagnostic> got;
    missing.setDiagnosticHandler([&](const PrintDiagnostic& d) { got << d; });
    PageList pages;
    EXPECT_FALSE(missing.run(pages));
    EXPECT_TRUE(pages.pages.isEmpty());
    ASSERT_EQ(got.size(), 1);
    // The full path is in the message, not just the file name, so the reader sees which folder was
    // searched.
    EXPECT_TRUE(got[0].message.contains(dir.path() + QStringLiteral("/FormPrint/NOPE.VOU")));
    QString problem;
    EXPECT_EQ(FormPrintJob::rowsPerPageOf(dir.path() + QStringLiteral("/FormPrint/NOPE.VOU"), &problem), 0);
    EXPECT_TRUE(problem.contains(QStringLiteral("NOPE.VOU"))) << problem.toStdString();
}

TEST_F(FormPrintJobTest, AFailingHeaderLineIsReportedOncePerRun) {
    QStringList t = pagedTemplate(3);
    // Index 6 lies inside the header, which is printed on each page, so the bad field fails again
    // on every one of them.
    t.insert(6, QStringLiteral("T 100,{{&T999}}"));
    run(t, QStringLiteral("TEST.VOU"), 9);
    // 9 rows at 3 a page. The three pages are what gives the bad line three chances to be
    // reported.
    EXPECT_EQ(job->pageCount(), 3);
    // Reports are compared by their full text, which is what a user would see repeated.
    QSet<QString> distinct;
    for (const PrintDiagnostic& d : reported) distinct.insert(d.text());
    EXPECT_EQ(distinct.size(), 1);
    // One failure for each of the three pages, all kept on the job.
    EXPECT_EQ(job->diagnostics().size(), 3);  // every failure is kept, one report is shown
}

// Templates that cannot print as they stand: refused as a whole (line 0, nothing output)
// or reported at their line while the rest prints.
TEST_F(FormPrintJobTest, BadTemplatesSayWhatIsWrong) {
    // Built as raw bytes and passed to runBytes(), because run() encodes its text to code page 874
    // and could not carry bytes that are invalid there.
    const QByteArray crlf("\r\n");
    const QByteArray title = "Bad template" + crlf;
    const QByteArray head = title + "[HEADER]" + crlf + ".FONT \"Garuda\",LEFT,10" + crlf;
    const QByteArray tail = "T 100,\"after\"" + crlf + "[FOOTER]" + crlf;
    QByteArray huge = head;
    while (huge.size() <= FormPrintJob::kMaxTemplateBytes) huge += "T 100,\"" + QByteArray(200, 'x') + "\"" + crlf;
    const struct {
        const char* what;
        QByteArray bytes;
        // The number also picks the checks below: 0 expects no run and no page, anything else a
        // printed page with the rest of the template.
        int line;  // 0: the template is refused
        const char* message;
    } cases[] = {
        {"empty", QByteArray(), 0, "ไม่มีส่วน [HEADER]"},
        {"title only", title, 0, "ไม่มีส่วน [HEADER]"},
        {"title and blank lines", title + crlf + "  " + crlf, 0, "ไม่มีส่วน [HEADER]"},
        {"sections without a line", title + "[HEADER]" + crlf + "[FOOTER]" + crlf, 0, "ไม่มีสิ่งที่จะพิมพ์"},
        {"only fields with no value", title + "[HEADER]" + crlf + "T 100,{{&T200}}" + crlf + "[FOOTER]", 0,
         "ไม่มีสิ่งที่จะพิมพ์"},
        {"a byte code page 874 lacks", head + "T 100,\"\xDB\xA1\"" + crlf + tail, 4, "874"},
        {"a line saved as UTF-8", head + QString::fromUtf8("T 100,\"ไทย\"").toUtf8() + crlf + tail, 4, "874"},
        {"a line too long", head + "T 100,\"" + QByteArray(FormPrintJob::kMaxLineChars, 'x') + "\"" + crlf + tail, 4,
         "เกินกว่า"},
        {"a template too large", huge + tail, 0, "KB"},
    };
    for (const auto& c : cases) {
        const auto pages = runBytes(c.bytes);
        ASSERT_FALSE(reported.isEmpty()) << c.what;
        EXPECT_EQ(reported[0].file, QStringLiteral("TEST.VOU")) << c.what;
        EXPECT_EQ(reported[0].line, c.line) << c.what;
        EXPECT_TRUE(reported[0].message.contains(QString::fromUtf8(c.message)))
            << c.what << ": " << reported[0].message.toStdString();
        // A refusal covers the whole template, so there is no page to look into and the loop goes
        // on.
        if (c.line == 0) {
            EXPECT_FALSE(ran) << c.what;
            EXPECT_TRUE(pages.isEmpty()) << c.what;
            continue;
        }
        EXPECT_TRUE(ran) << c.what;
        ASSERT_EQ(pages.size(), 1) << c.what;
        // Nothing of the bad line is printed, not even the part that could be read, while the line
        // after it comes out as usual.
        EXPECT_EQ(texts(pages[0]), QStringList{QStringLiteral("after")}) << c.what;
        EXPECT_TRUE(reported[0].text().contains(QStringLiteral("TEST.VOU บรรทัดที่ 4"))) << c.what;
    }
    QString problem;  // the large one is not read for its rows either
    // path still names the file of the last case, so the oversized template has to stay last in
    // the list. The size limit holds for this look-up just as for a run.
    EXPECT_EQ(FormPrintJob::rowsPerPageOf(path, &problem), 0);
    EXPECT_TRUE(problem.contains(QStringLiteral("KB"))) << problem.toStdString();
}

TEST_F(FormPrintJobTest, NoRowsPerPageKeepsTheRowsThatFit) {
    QStringList t = pagedTemplate(7);
    // Replaces the line that carried the 7, so the template itself no longer gives a usable count.
    t[2] = QStringLiteral(".PAPERSIZE A4,0,40");
    const auto pages = run(t, QStringLiteral("TEST.VOU"), 40);
    // The first five pages take 35 rows and the sixth the last 5. The 7 now comes from the job,
    // which must neither stop nor put all rows on one page.
    EXPECT_EQ(pages.size(), 6);  // 40 rows at 7 a page
    ASSERT_FALSE(reported.isEmpty());
    // The bad count is reported at the .PAPERSIZE line, and the rows are printed all the same.
    EXPECT_EQ(reported[0].line, 3);
    EXPECT_EQ(reported[0].routine, QStringLiteral("SizeOFPaper"));
}

}  // namespace
