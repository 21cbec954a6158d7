// The outputs of a report, each read back: PDF through pdftotext, the workbook through
// its XML, RTF through its Unicode escapes, text as written.
#include "core/SvError.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "reportengine/ListingFrame.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportFormat.h"
#include "reportengine/ReportOutput.h"
#include "reportengine/ReportViewer.h"
#include "support/MarkInk.h"
#include "support/PdfText.h"
#include "support/TestDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rpt;

namespace {

class ThaiReport : public Report {
public:
    ThaiReport() {
        layout.name = QStringLiteral("Dsr_Test");
        layout.title = u8("รายงานทดสอบ");
        layout.pageHeader.height = 600;
        layout.pageHeader.label(QStringLiteral("title"), {0, 0, 11025, 400}, u8("รายงาน ข้อมูลธนาคาร"))
            .pt(18)
            .bold()
            .center();
        layout.pageHeader.field(QStringLiteral("pageNo"), {9000, 0, 500, 300}).fmt(QStringLiteral("##0")).page =
            PageSummary::PageNumber;
        layout.pageHeader.line({0, 550, 11025, 0});
        layout.detail.height = 300;
        layout.detail.field(QStringLiteral("code"), {0, 0, 1500, 300}, QStringLiteral("code"));
        layout.detail.field(QStringLiteral("name"), {1600, 0, 4000, 300}, QStringLiteral("name"));
        layout.detail.field(QStringLiteral("day"), {5700, 0, 1500, 300}, QStringLiteral("day"));
        layout.detail.field(QStringLiteral("amount"), {7300, 0, 2000, 300}, QStringLiteral("amount"))
            .fmt(QStringLiteral("#,##0.00;(#,##0.00)"))
            .right();
        layout.reportFooter.height = 400;
        layout.reportFooter.line({0, 0, 11025, 0}, true);
        layout.reportFooter.label(QStringLiteral("sumCaption"), {0, 60, 1500, 300}, u8("รวมทั้งหมด")).bold();
        layout.reportFooter.field(QStringLiteral("total"), {7300, 60, 2000, 300}, QStringLiteral("amount"))
            .fmt(QStringLiteral("#,##0.00;(#,##0.00)"))
            .right()
            .summed(SumScope::Report);
    }
};

ReportDocument thaiDocument(int rowsCount = 3) {
    static ThaiReport report;
    ReportRows rows({QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("day"), QStringLiteral("amount")});
    const QStringList names = {u8("ธนาคารกรุงเทพ"), u8("กสิกรไทย"), u8("ไทยพาณิชย์")};
    const QStringList amounts = {QStringLiteral("1234.5"), QStringLiteral("-20.25"), QStringLiteral("0.05")};
    for (int i = 0; i < rowsCount; ++i)
        rows.append({QStringLiteral("B%1").arg(i + 1, 2, 10, QLatin1Char('0')), names[i % 3],
                     QDate(2006, 3, 5 + i % 20), amounts[i % 3]});
    ThaiReport r;
    return ReportEngine(r, rows).run();
}

// A listing on the frame, whose page header reads "แผ่นที่ n / m".
class CodeListing : public ListingFrame {
public:
    explicit CodeListing(const ReportParams& p)
        : ListingFrame(QStringLiteral("Dsr_Test"), u8("รายงาน รหัส"), QStringLiteral("SYS"), p) {
        setColumns({{u8("รหัส"), QStringLiteral("txtCode"), QStringLiteral("code"), 1500}});
    }
};

ReportDocument listingDocument(int rowsCount) {
    ReportParams p;
    CodeListing r(p);
    ReportRows rows({QStringLiteral("code")});
    for (int i = 0; i < rowsCount; ++i) rows.append({QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'))});
    return ReportEngine(r, rows).run();
}

// Every cell of the first sheet as "A1 s text" / "B2 n 1234.5"; texts shared or inline.
QStringList xlsxCells(const QString& path) {
    const char* script = R"py(
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
ss = []
if 'xl/sharedStrings.xml' in z.namelist():
    ss = [re.sub('<[^>]+>', '', m) for m in re.findall(r'<si>(.*?)</si>', z.read('xl/sharedStrings.xml').decode('utf-8'))]
sheet = z.read('xl/worksheets/sheet1.xml').decode('utf-8')
for m in re.finditer(r'<c r="([A-Z]+[0-9]+)"([^>]*?)(?:/>|>(.*?)</c>)', sheet):
    ref, attrs, body = m.group(1), m.group(2), m.group(3) or ''
    v = re.search(r'<v>(.*?)</v>', body)
    v = v.group(1) if v else ''
    if 't="s"' in attrs: print(ref, 's', ss[int(v)])
    elif 't="inlineStr"' in attrs: print(ref, 's', re.sub('<[^>]+>', '', body))
    else: print(ref, 'n', v)
)py";
    return toolOutput(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path})
        .split(u'\n', Qt::SkipEmptyParts);
}

// Every cell of the first sheet as "A1 s text" / "B2 n 1234.5 #,##0.00" (a number with its
// format code), bold cells marked "b"; texts shared or inline.
QStringList xlsxCellsWithFormats(const QString& path) {
    const char* script = R"py(
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
styles = z.read('xl/styles.xml').decode('utf-8')
codes = dict(re.findall(r'<numFmt numFmtId="(\d+)" formatCode="([^"]*)"', styles))
fonts = re.findall(r'<font>(.*?)</font>', styles.split('<fonts')[1].split('</fonts>')[0])
xfs = re.findall(r'<xf ([^>]*)', styles.split('<cellXfs')[1].split('</cellXfs>')[0])
def style(i):
    a = dict(re.findall(r'(\w+)="([^"]*)"', xfs[i]))
    code = a.get('numFmtId', '0')
    code = codes.get(code, code).replace('&quot;', '"')
    bold = '<b/>' in fonts[int(a.get('fontId', '0'))]
    return code + (' b' if bold else '')
sheet = z.read('xl/worksheets/sheet1.xml').decode('utf-8')
for m in re.finditer(r'<c r="([A-Z]+[0-9]+)"([^>]*?)(?:/>|>(.*?)</c>)', sheet):
    ref, attrs, body = m.group(1), m.group(2), m.group(3) or ''
    s = re.search(r's="(\d+)"', attrs)
    fmt = style(int(s.group(1))) if s else '0'
    v = re.search(r'<v>(.*?)</v>', body)
    v = v.group(1) if v else ''
    if 't="inlineStr"' in attrs: print(ref, 's', re.sub('<[^>]+>', '', body), '|', fmt)
    else: print(ref, 'n', v, '|', fmt)
)py";
    return toolOutput(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path})
        .split(u'\n', Qt::SkipEmptyParts);
}

// A listing with two group levels, a counted one whose every group starts a page, sums per
// group and for the report, negative amounts, zeros blanked by their pattern and by the
// layout, a date column and Thai texts.
class BandListing : public ListingFrame {
public:
    explicit BandListing(const ReportParams& p)
        : ListingFrame(QStringLiteral("Dsr_Bands"), u8("รายงาน ยอดขายตามภาค"), QStringLiteral("SYS"), p) {
        Group& region =
            addCountedGroup(QStringLiteral("region"), QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"));
        region.header.height = kRow;
        region.header.field(QStringLiteral("txtregion"), {kLeft, 15, 3000, kRow - 30}, QStringLiteral("region")).bold();
        Group& city =
            layout.addGroup(QStringLiteral("city"), QStringLiteral("GroupHeader2"), QStringLiteral("GroupFooter2"));
        city.header.height = kRow;
        city.header.field(QStringLiteral("txtcity"), {300, 15, 3000, kRow - 30}, QStringLiteral("city"));
        setColumns(
            {Column(u8("รหัส"), QStringLiteral("txtcode"), QStringLiteral("code"), 900),
             Column(u8("ชื่อสินค้า"), QStringLiteral("txtname"), QStringLiteral("name"), 2600),
             Column(u8("วันที่"), QStringLiteral("txtdocdate"), QStringLiteral("docdate"), 1300),
             Column::money(u8("จำนวนเงิน"), QStringLiteral("txtamount"), QStringLiteral("amount"), 1600,
                           QStringLiteral("#,##0.00;(#,##0.00)"), SumScope::Group),
             Column::money(u8("ส่วนลด"), QStringLiteral("txtdiscount"), QStringLiteral("discount"), 1400,
                           QStringLiteral("#,##0.00;-#,##0.00;"), SumScope::Report),
             Column::money(u8("จำนวน"), QStringLiteral("txtqty"), QStringLiteral("qty"), 900, QStringLiteral("0"))});
    }

protected:
    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::Detail && s.hasRow())
            s.setVisible(QStringLiteral("txtqty"), s.value(QStringLiteral("qty")).toInt() != 0);
        if (s.kind() == SectionKind::GroupFooter && s.groupLevel() == 0) s.setNewPageAfter(s.hasRow());
    }
};

// The rows of the two-level listing: Thai texts, dates (one missing), amounts negative,
// nought and of three places, zero quantities hidden by the report.
ReportRows bandRows() {
    const auto money = [](const char* v) { return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(v))); };
    ReportRows rows({QStringLiteral("region"), QStringLiteral("city"), QStringLiteral("code"), QStringLiteral("name"),
                     QStringLiteral("docdate"), QStringLiteral("amount"), QStringLiteral("discount"),
                     QStringLiteral("qty")});
    const QStringList regions = {u8("เหนือ"), u8("ใต้"), u8("กลาง")};
    const QStringList cities = {u8("เชียงใหม่"), u8("ลำปาง"), u8("ภูเก็ต")};
    const char* amounts[] = {"1234.5", "-20.25", "0", "99999.995", "-0.004", "7.125"};
    for (int i = 0; i < 90; ++i)
        rows.append({regions[i / 30], cities[(i / 10) % 3], QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')),
                     u8("สินค้า %1").arg(i),
                     i % 17 == 0 ? QVariant(QDate()) : QVariant(QDate(2024, 1 + i % 12, 1 + i % 28)),
                     money(amounts[i % 6]), money(amounts[(i + 2) % 6]), i % 4});
    return rows;
}

QString rtfPlainText(const QByteArray& rtf) {
    QString s = QString::fromLatin1(rtf);
    QString out;
    static const QRegularExpression esc(QStringLiteral(R"(\\u(-?\d+)\?)"));
    int pos = 0;
    auto it = esc.globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        out += s.mid(pos, m.capturedStart() - pos);
        out += QChar(ushort(m.captured(1).toInt()));
        pos = int(m.capturedEnd());
    }
    out += s.mid(pos);
    return out;
}

}  // namespace

class ReportOutputTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(ReportOutputTest, PdfCarriesThaiTextThatReadsBack) {
    const ReportDocument doc = thaiDocument();
    writePdf(doc, path("r.pdf"));
    if (qEnvironmentVariableIsSet("KEEP_PDF")) QFile::copy(path("r.pdf"), qEnvironmentVariable("KEEP_PDF"));
    const QString text =
        toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path("r.pdf"), QStringLiteral("-")});
    for (const QString& want :
         {u8("รายงาน ข้อมูลธนาคาร"), u8("ธนาคารกรุงเทพ"), u8("กสิกรไทย"), u8("ไทยพาณิชย์"), QStringLiteral("1,234.50"),
          QStringLiteral("(20.25)"), QStringLiteral("1,214.30"), u8("รวมทั้งหมด")})
        EXPECT_TRUE(text.contains(want)) << want.toStdString() << "\n" << text.toStdString();
}

TEST_F(ReportOutputTest, WorkbookHoldsNumbersAsNumbersDatesAsDatesAndThaiAsText) {
    const ReportDocument doc = thaiDocument();
    writeXlsx(doc, path("r.xlsx"));
    const QStringList cells = xlsxCells(path("r.xlsx"));
    auto has = [&](const QString& kind, const QString& value) {
        for (const QString& c : cells)
            if (c.section(u' ', 1, 1) == kind && c.section(u' ', 2) == value) return true;
        return false;
    };
    EXPECT_TRUE(has("s", u8("รายงาน ข้อมูลธนาคาร"))) << cells.join(u'\n').toStdString();
    EXPECT_TRUE(has("s", u8("ธนาคารกรุงเทพ")));
    EXPECT_TRUE(has("n", "1234.5"));
    EXPECT_TRUE(has("n", "-20.25"));
    EXPECT_TRUE(has("n", "1214.3"));
    EXPECT_TRUE(has("n", "38781"));  // 5 March 2006 as a date serial
    EXPECT_FALSE(has("s", "1,234.50"));
}

// Figures past the fifteen digits a spreadsheet's number holds exactly, on the detail rows
// and in their column's total: one kind in the column, and no figure written rounded (each
// cell reads back as the report's figure to the satang).
TEST_F(ReportOutputTest, AColumnOfFiguresPastFifteenDigitsIsOneKindAndNeverRounded) {
    ReportRows rows({QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("day"), QStringLiteral("amount")});
    const QStringList amounts = {QStringLiteral("99999999999999.99"), QStringLiteral("-88888888888888.89"),
                                 QStringLiteral("1234.5")};
    for (int i = 0; i < 3; ++i)
        rows.append({QStringLiteral("B%1").arg(i), u8("ธนาคาร"), QDate(2006, 3, 5), amounts[i]});
    ThaiReport r;
    const ReportDocument doc = ReportEngine(r, rows).run();
    writeXlsx(doc, path("big.xlsx"));
    const QStringList cells = xlsxCells(path("big.xlsx"));
    // The amount column: the detail rows' and the total's cells.
    QStringList column;
    for (const QString& c : cells) {
        const QString v = c.section(u' ', 2);
        if (c.startsWith(u'D')) column << c;
    }
    ASSERT_EQ(column.size(), 4) << cells.join(u'\n').toStdString();
    const QString kind = column[0].section(u' ', 1, 1);
    const QStringList want = {QStringLiteral("99999999999999.99"), QStringLiteral("-88888888888888.89"),
                              QStringLiteral("1234.5"), QStringLiteral("11111111112345.6")};
    for (qsizetype i = 0; i < column.size(); ++i) {
        EXPECT_EQ(column[i].section(u' ', 1, 1), kind) << column.join(u'\n').toStdString();
        QString v = column[i].section(u' ', 2);
        v.remove(u',');
        if (v.startsWith(u'(')) v = QStringLiteral("-") + v.mid(1, v.size() - 2);
        EXPECT_EQ(Decimal::parse(v), Decimal::parse(want[i])) << column[i].toStdString();
    }
}

TEST_F(ReportOutputTest, WorkbookDatesAreDateSerialsShownInTheBuddhistEra) {
    writeXlsx(thaiDocument(), path("d.xlsx"));
    // The number format of each date serial's cell.
    const char* script = R"py(
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
styles = z.read('xl/styles.xml').decode('utf-8')
codes = dict(re.findall(r'<numFmt numFmtId="(\d+)" formatCode="([^"]*)"', styles))
xfs = re.findall(r'<xf [^>]*numFmtId="(\d+)"', styles.split('<cellXfs')[1])
sheet = z.read('xl/worksheets/sheet1.xml').decode('utf-8')
for m in re.finditer(r'<c r="[A-Z]+[0-9]+" s="(\d+)"><v>(3878[0-9])</v>', sheet):
    print(m.group(2), codes.get(xfs[int(m.group(1))], xfs[int(m.group(1))]).replace('&quot;', '"'))
)py";
    const QStringList dates =
        toolOutput(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path("d.xlsx")})
            .split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(dates, (QStringList{"38781 [$-107041E]dd/mm/yyyy", "38782 [$-107041E]dd/mm/yyyy",
                                  "38783 [$-107041E]dd/mm/yyyy"}));
}

TEST_F(ReportOutputTest, RtfEscapesThaiAsUnicodeAndTextKeepsItsColumns) {
    const ReportDocument doc = thaiDocument();
    const QByteArray rtf = documentRtf(doc);
    for (char c : rtf) ASSERT_GE(static_cast<signed char>(c), 0) << "RTF is 7-bit";
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    const QString plain = rtfPlainText(rtf);
    EXPECT_TRUE(plain.contains(u8("ธนาคารกรุงเทพ")));
    EXPECT_TRUE(plain.contains(u8("รวมทั้งหมด")));
    writeRtf(doc, path("r.rtf"));
    EXPECT_TRUE(QFile::exists(path("r.rtf")));

    writeText(doc, path("r.txt"));
    QFile f(path("r.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u'\n');
    int row = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(u8("กสิกรไทย"))) row = i;
    ASSERT_GE(row, 0);
    EXPECT_TRUE(lines[row].startsWith(QStringLiteral("B02")));
    EXPECT_TRUE(lines[row].trimmed().endsWith(QStringLiteral("(20.25)")));
    EXPECT_TRUE(lines[row].contains(QStringLiteral("05/03/")) || lines[row].contains(QStringLiteral("06/03/")));
}

// The workbook of a listing holds every cell of its bands as it did: the page heading once,
// each group's head, its lines and its foot with the count and sums, the report's foot;
// numbers and dates as typed cells in their formats, zeros left blank where the report
// shows none, Thai as text.
TEST_F(ReportOutputTest, AListingsWorkbookHoldsEveryCellOfItsBands) {
    const auto money = [](const char* v) { return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(v))); };
    ReportRows rows({QStringLiteral("region"), QStringLiteral("city"), QStringLiteral("code"), QStringLiteral("name"),
                     QStringLiteral("docdate"), QStringLiteral("amount"), QStringLiteral("discount"),
                     QStringLiteral("qty")});
    rows.append({u8("เหนือ"), u8("เชียงใหม่"), QStringLiteral("A01"), u8("ข้าวหอมมะลิ"), QDate(2024, 1, 5), money("1234.5"),
                 money("0"), 3});
    rows.append({u8("เหนือ"), u8("เชียงใหม่"), QStringLiteral("A02"), u8("น้ำปลา"), QDate(2024, 1, 6), money("-20.25"),
                 money("5"), 0});
    rows.append({u8("เหนือ"), u8("ลำปาง"), QStringLiteral("A03"), u8("ถ้วยชาม"), QDate(2024, 2, 29), money("0"),
                 money("-1.5"), 12});
    rows.append({u8("ใต้"), u8("ภูเก็ต"), QStringLiteral("B01"), u8("กุ้งแห้ง"), QDate(2024, 3, 1), money("99999.995"),
                 money("0"), 1});
    rows.append({u8("ใต้"), u8("ภูเก็ต"), QStringLiteral("B02"), u8("ยางพารา"), QDate(), money("-0.004"), money("10"), 0});
    ReportParams p;
    BandListing r(p);
    const ReportDocument doc = ReportEngine(r, rows).run();
    ASSERT_EQ(doc.pageCount(), 2);
    writeXlsx(doc, path("bands.xlsx"));
    QStringList cells = xlsxCellsWithFormats(path("bands.xlsx"));
    // The print date and time are the run's own.
    const QString today = gobjKeelwork().Date2Str(QDate::currentDate());
    static const QRegularExpression time(QStringLiteral("^([A-Z]+[0-9]+ s) [0-9][0-9]:[0-9][0-9] "));
    for (QString& c : cells) {
        c.replace(QStringLiteral(" s ") + today + QStringLiteral(" |"), QStringLiteral(" s <today> |"));
        c.replace(time, QStringLiteral("\\1 <time> "));
    }
    const QStringList expected = {u8("A1 s รายงาน ยอดขายตามภาค | 0 b"),
                                  u8("A2 s จาก  | 0"),
                                  u8("A3 s วันที่พิมพ์ | 0"),
                                  u8("C3 s <today> | 0"),
                                  u8("D3 s เวลา | 0"),
                                  u8("E3 s <time> | 0"),
                                  u8("N3 s แผ่นที่ 1 / 2 | 0"),
                                  u8("A4 s รหัส | 0 b"),
                                  u8("C4 s ชื่อสินค้า | 0 b"),
                                  u8("F4 s วันที่ | 0 b"),
                                  u8("I4 s จำนวนเงิน | 0 b"),
                                  u8("L4 s ส่วนลด | 0 b"),
                                  u8("M4 s จำนวน | 0 b"),
                                  u8("A5 s เหนือ | 0 b"),
                                  u8("B6 s เชียงใหม่ | 0"),
                                  u8("A7 s A01 | 0"),
                                  u8("C7 s ข้าวหอมมะลิ | 0"),
                                  u8("F7 n 45296 | [$-107041E]dd/mm/yyyy"),
                                  u8("I7 n 1234.5 | #,##0.00;(#,##0.00)"),
                                  u8("M7 n 3 | 0"),
                                  u8("A8 s A02 | 0"),
                                  u8("C8 s น้ำปลา | 0"),
                                  u8("F8 n 45297 | [$-107041E]dd/mm/yyyy"),
                                  u8("I8 n -20.25 | #,##0.00;(#,##0.00)"),
                                  u8("L8 n 5 | #,##0.00;-#,##0.00;"),
                                  u8("B9 s ลำปาง | 0"),
                                  u8("A10 s A03 | 0"),
                                  u8("C10 s ถ้วยชาม | 0"),
                                  u8("F10 n 45351 | [$-107041E]dd/mm/yyyy"),
                                  u8("I10 n 0 | #,##0.00;(#,##0.00)"),
                                  u8("L10 n -1.5 | #,##0.00;-#,##0.00;"),
                                  u8("M10 n 12 | 0"),
                                  u8("H11 s *** รวม | 0 b"),
                                  u8("I11 n 1214.25 | #,##0.00;(#,##0.00) b"),
                                  u8("J11 n 3 | 0 b"),
                                  u8("K11 s รายการ *** | 0 b"),
                                  u8("A12 s ใต้ | 0 b"),
                                  u8("B13 s ภูเก็ต | 0"),
                                  u8("A14 s B01 | 0"),
                                  u8("C14 s กุ้งแห้ง | 0"),
                                  u8("F14 n 45352 | [$-107041E]dd/mm/yyyy"),
                                  u8("I14 n 99999.995 | #,##0.00;(#,##0.00)"),
                                  u8("M14 n 1 | 0"),
                                  u8("A15 s B02 | 0"),
                                  u8("C15 s ยางพารา | 0"),
                                  u8("I15 n -0.004 | #,##0.00;(#,##0.00)"),
                                  u8("L15 n 10 | #,##0.00;-#,##0.00;"),
                                  u8("H16 s *** รวม | 0 b"),
                                  u8("I16 n 99999.99099999999 | #,##0.00;(#,##0.00) b"),
                                  u8("J16 n 2 | 0 b"),
                                  u8("K16 s รายการ *** | 0 b"),
                                  u8("G17 s รวมทั้งหมด | 0 b"),
                                  u8("I17 n 101214.241 | #,##0.00;(#,##0.00) b"),
                                  u8("J17 n 5 | 0 b"),
                                  u8("K17 s รายการ | 0 b"),
                                  u8("L17 n 13.5 | #,##0.00;-#,##0.00; b")};
    EXPECT_EQ(cells, expected) << cells.join(u'\n').toStdString();
}

// Each kind of report's workbook is written byte for byte as it was: a report of a row a line
// over many pages, a listing of two group levels with its heads, feet and sums, and a listing
// whose page number joins its caption and count.
TEST_F(ReportOutputTest, WorkbooksKeepTheirCellsFormatsAndWidths) {
    ReportParams p;
    BandListing bands(p);
    const ReportRows rows = bandRows();
    const struct {
        const char* name;
        ReportDocument doc;
        const char* digest;
    } cases[] = {
        {"rows", thaiDocument(120), "7c3270f1d1b203957aff8eff42308e40c1d80fd48a9697305908e5da3cff2298"},
        {"bands", ReportEngine(bands, rows).run(), "4b33d0b506dc1017f1f04dd6abe3fd459fd0ee49367662e7c200dc0b80006c2f"},
        {"pages", listingDocument(150), "915b6ccd4f5aa22df006e36d30d7a61d7403d6f34992364553c5af5b9ec7aab6"},
    };
    for (const auto& c : cases) {
        ASSERT_GT(c.doc.pageCount(), 1) << c.name;
        writeXlsx(c.doc, path("w.xlsx"));
        const QString parts = xlsxParts(path("w.xlsx"), gobjKeelwork().Date2Str(QDate::currentDate()));
        ASSERT_TRUE(parts.contains(QStringLiteral("<cols>"))) << c.name;
        const QByteArray digest = QCryptographicHash::hash(parts.toUtf8(), QCryptographicHash::Sha256).toHex();
        EXPECT_EQ(digest.toStdString(), c.digest) << c.name << "\n" << parts.toStdString();
    }
}

TEST_F(ReportOutputTest, ManyPagesRenderAndExportWithTheirPageNumbers) {
    const ReportDocument doc = thaiDocument(200);
    ASSERT_GT(doc.pageCount(), 3);
    const QImage img = PageImages(doc).image(1, 1.0);
    EXPECT_EQ(img.width(), qRound(doc.pageWidth * 96 / 1440));
    int dark = 0;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3) dark += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);
    const QString text = documentText(doc);
    EXPECT_EQ(text.count(u'\f'), doc.pageCount() - 1);
    writePdf(doc, path("m.pdf"));
    const QString info = toolOutput(QStringLiteral("pdfinfo"), {path("m.pdf")});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(doc.pageCount()))));
    EXPECT_THROW(writePdf(doc, dir.filePath(QStringLiteral("no/such/folder/x.pdf"))), SvError);
    EXPECT_THROW(writeXlsx(doc, dir.filePath(QStringLiteral("no/such/folder/x.xlsx"))), SvError);
}

// The slash between page number and count stands on their row, in their size.
TEST_F(ReportOutputTest, ThePageSlashStandsOnThePageNumbersRow) {
    const ReportDocument doc = listingDocument(3);
    const DrawOp* slash = nullptr;
    const DrawOp* number = nullptr;
    for (const DrawOp& op : doc.page(0)->ops) {
        if (op.itemName == QLatin1String("Field25")) slash = &op;
        if (op.page == PageSummary::PageNumber) number = &op;
    }
    ASSERT_TRUE(slash && number);
    EXPECT_EQ(slash->text, QStringLiteral("/"));
    EXPECT_EQ(slash->rect.top(), number->rect.top());
    EXPECT_EQ(slash->rect.height(), number->rect.height());
    EXPECT_EQ(slash->font.pt, number->font.pt);
}

TEST_F(ReportOutputTest, ThePageNumberIsOneTextInEveryFile) {
    for (const int rows : {3, 150}) {
        const ReportDocument doc = listingDocument(rows);
        const int pages = doc.pageCount();
        ASSERT_EQ(pages > 1, rows > 3);
        const auto pageOf = [&](int page) { return u8("แผ่นที่ %1 / %2").arg(page).arg(pages); };

        const QStringList text = documentText(doc).split(u'\f');
        ASSERT_EQ(text.size(), pages);
        for (int page = 0; page < pages; ++page)
            EXPECT_EQ(text[page].count(pageOf(page + 1)), 1) << text[page].toStdString();

        writeXlsx(doc, path("p.xlsx"));
        const QStringList cells = xlsxCells(path("p.xlsx"));
        QStringList texts;
        for (const QString& c : cells) texts << c.section(u' ', 2);
        EXPECT_EQ(texts.count(pageOf(1)), 1) << cells.join(u'\n').toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("/")));
        EXPECT_FALSE(texts.contains(u8("แผ่นที่")));

        EXPECT_TRUE(rtfPlainText(documentRtf(doc)).contains(pageOf(pages)));
    }
}

// A report's PDF shows each tone mark over its letter, placed as the font shapes it, and
// its text reads back as written.
TEST_F(ReportOutputTest, PdfPageShowsTheToneMarkOverItsLetter) {
    auto printed = [&](const QString& text) {
        class One : public Report {
        public:
            explicit One(const QString& text) {
                layout.name = QStringLiteral("Dsr_Mark");
                layout.pageHeader.height = 1400;
                layout.pageHeader.label(QStringLiteral("word"), {0, 0, 3000, 1400}, text).pt(48);
            }
        } report(text);
        ReportRows rows({QStringLiteral("code")});
        writePdf(ReportEngine(report, rows).run(), path("mark.pdf"));
        EXPECT_TRUE(toolOutput(QStringLiteral("pdftotext"), {path("mark.pdf"), QStringLiteral("-")}).contains(text));
        return markink::pageCorner(path("mark.pdf"));
    };
    for (const auto& [letter, marked] : {std::pair{u"ร", u"ร้"}, {u"ผู", u"ผู้"}, {u"ห", u"ห้"}, {u"ม", u"ม่"}})
        EXPECT_EQ(markink::markOffLetter(printed(QString::fromUtf16(letter)), printed(QString::fromUtf16(marked))), "")
            << QString::fromUtf16(marked).toStdString();
}

// The preview draws each text shaped once; its page is the one QPainter::drawText gives,
// pixel for pixel, at every zoom: Thai marks, alignments, a text shrunk to fit its item,
// one cut with an ellipsis, one that wraps, blanks at either end, a page number.
TEST_F(ReportOutputTest, ThePreviewPageIsTheOneDrawnTextByText) {
    ReportDocument doc;
    doc.fontFamily = defaultFontFamily();
    Page page;
    struct Case {
        const char* text;
        double width;
        Align align;
        bool wrap;
    };
    const Case cases[] = {
        {"ผู้ใหญ่ น้ำใจ ที่นี่ กำไร(ขาดทุน) ขั้นต้น", 6000, Align::Left, false},
        {"1,234,567.89", 2000, Align::Right, false},
        {"(20.25)", 2000, Align::Center, false},
        {"รายงาน บัญชีแยกประเภท ประจำปี 2567", 2600, Align::Left, false},
        {"ยอดยกมา ยอดยกไป ยอดประจำงวด ยอดรวมทั้งสิ้น คงเหลือ", 900, Align::Right, false},
        {"  V200  ", 1500, Align::Right, false},
        {"ชื่อผังบัญชี ยาวพอที่จะขึ้นบรรทัดใหม่ในกรอบแคบ", 2000, Align::Left, true},
    };
    double top = 300;
    for (const Case& c : cases) {
        DrawOp op;
        op.rect = QRectF(500, top, c.width, 300);
        op.text = u8(c.text);
        op.align = c.align;
        op.wrap = c.wrap;
        op.font.bold = top > 1000;
        page.ops << op;
        top += c.wrap ? 900 : 400;
    }
    DrawOp number;
    number.rect = QRectF(9000, 300, 500, 300);
    number.page = PageSummary::PageNumber;
    number.format = QStringLiteral("##0");
    page.ops << number;
    DrawOp rule;
    rule.kind = DrawOp::Kind::Line;
    rule.rect = QRectF(500, top, 9000, 0);
    page.ops << rule;
    doc.appendPage(page);

    PageImages images(doc);
    for (const double zoom : {1.0, 1.25, 2.0}) {
        SCOPED_TRACE(zoom);
        const QImage shown = images.image(0, zoom);
        QImage drawn(shown.size(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        QPainter p(&drawn);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(zoom * 96 / 1440, zoom * 96 / 1440);
        renderPage(p, doc, 0);
        p.end();
        EXPECT_TRUE(shown == drawn);
        EXPECT_TRUE(PageImages(doc).image(0, zoom) == shown);
    }
}

// On a page image the rules are filled, not stroked; they cover the pixels the pen's
// stroke does, to a few levels of grey, at every zoom.
TEST_F(ReportOutputTest, APreviewsRulesCoverWhatThePenWould) {
    ReportDocument doc;
    doc.fontFamily = defaultFontFamily();
    Page page;
    const auto add = [&page](DrawOp::Kind kind, QRectF rect) {
        DrawOp op;
        op.kind = kind;
        op.rect = rect;
        page.ops << op;
    };
    add(DrawOp::Kind::Line, {500, 700, 9000, 0});
    add(DrawOp::Kind::Line, {1233, 1011, 77, 0});
    add(DrawOp::Kind::DoubleLine, {500, 1600, 9000, 0});
    doc.appendPage(page);

    for (const double zoom : {1.0, 1.25, 2.0}) {
        SCOPED_TRACE(zoom);
        const QImage shown = PageImages(doc).image(0, zoom);
        QImage stroked(shown.size(), QImage::Format_RGB32);
        stroked.fill(Qt::white);
        QPainter p(&stroked);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(zoom * 96 / 1440, zoom * 96 / 1440);
        QPen pen(Qt::black);
        pen.setWidthF(15);
        p.setPen(pen);
        for (const DrawOp& op : page.ops) {
            const QRectF& r = op.rect;
            p.drawLine(r.topLeft(), r.topRight());
            if (op.kind == DrawOp::Kind::DoubleLine)
                p.drawLine(r.topLeft() + QPointF(0, 40), r.topRight() + QPointF(0, 40));
        }
        p.end();
        int inked = 0, worst = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const int a = qRed(shown.pixel(x, y)), b = qRed(stroked.pixel(x, y));
                if (b < 128) ++inked;
                worst = qMax(worst, qAbs(a - b));
            }
        EXPECT_GT(inked, 600 * zoom);
        EXPECT_LE(worst, 8);
    }
}

// PDFs written one after another read and look the same as when written first: nothing
// of one document goes into another, even the same texts in another size.
TEST_F(ReportOutputTest, APdfWrittenAfterOthersIsTheSameAsWrittenFirst) {
    const auto page = [&](const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"),
                                             QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, pdf});
        p.waitForFinished(30000);
        return QImage(pdf + QStringLiteral(".png"));
    };
    const ReportDocument doc = thaiDocument(30);
    ReportDocument larger = thaiDocument(30);
    larger.fontScale = 1.5;
    writePdf(doc, path("first.pdf"));
    writePdf(larger, path("larger.pdf"));
    writePdf(doc, path("again.pdf"));
    EXPECT_EQ(pdfText(path("again.pdf")), pdfText(path("first.pdf")));
    EXPECT_NE(pdfText(path("first.pdf")), QString());
    const QImage first = page(path("first.pdf"));
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(page(path("again.pdf")) == first);
    EXPECT_FALSE(page(path("larger.pdf")) == first);
}

// A PDF goes through its document's words before it draws them: their moved glyphs come
// from the fewest copies of the face that hold them, whatever copies earlier PDFs made.
TEST_F(ReportOutputTest, APdfDrawsItsWordsFromTheFewestCopiesOfTheirFace) {
    // A face no other test here draws: the copies are the process's.
    const QString family = QStringLiteral("Waree");
    if (!QFontDatabase::families().contains(family)) GTEST_SKIP() << "no Waree";
    const auto document = [&](const QStringList& words) {
        ReportDocument doc;
        doc.fontFamily = family;
        Page page;
        double top = 300;
        for (const QString& word : words) {
            DrawOp op;
            op.rect = QRectF(500, top, 3000, 400);
            op.text = word;
            page.ops << op;
            top += 500;
        }
        doc.appendPage(page);
        return doc;
    };
    // A tone mark moved aside over a tall letter, the same mark placed over a vowel, and
    // another mark moved, each written alone: each makes a copy of the face.
    const QString aside = u8("ป่า"), overVowel = u8("ปี่"), other = u8("ผู้");
    for (const QString& word : {aside, overVowel, other}) writePdf(document({word}), path("alone.pdf"));
    writePdf(document({aside, other}), path("both.pdf"));
    // The face and one copy, below the two heading lines.
    const QStringList fonts =
        toolOutput(QStringLiteral("pdffonts"), {path("both.pdf")}).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(fonts.size() - 2, 2) << fonts.join(u'\n').toStdString();
    EXPECT_EQ(pdfText(path("both.pdf")), aside + other);
}

namespace {

// The listing whose page count is shown in as many digits as its format's noughts.
class WideCountListing : public CodeListing {
public:
    WideCountListing(const ReportParams& p, const QString& countFormat) : CodeListing(p) {
        layout.pageHeader.find(QStringLiteral("Field2072"))->fmt(countFormat);
    }
};

// The page with its page numbers and counts written out as the plain texts they show: drawn
// item by item, each in its own room.
ReportDocument itemByItem(const ReportDocument& doc, int page) {
    ReportDocument out;
    out.fontFamily = doc.fontFamily;
    out.fontScale = doc.fontScale;
    out.margins = doc.margins;
    out.pageWidth = doc.pageWidth;
    out.pageHeight = doc.pageHeight;
    Page plain = *doc.page(page);
    for (DrawOp& op : plain.ops) {
        op.text = doc.textOf(op, page);
        op.page = PageSummary::None;
    }
    out.appendPage(plain);
    return out;
}

QImage pageImage(const ReportDocument& doc, int page) { return PageImages(doc).image(page, 1.0); }

}  // namespace

// A page count wider than its item even at the smallest size takes the blank room left of
// the page number on its row: the header's caption, number, slash and count are one text,
// drawn right of the time before it and inside the page, in the PDF and on the preview.
class APageCountOutgrowingItsItem : public ReportOutputTest, public ::testing::WithParamInterface<int> {};

TEST_P(APageCountOutgrowingItsItem, IsDrawnWithItsRunInTheRoomBesideIt) {
    const int digits = GetParam();
    ReportParams params;
    WideCountListing report(params, QString(digits, u'0'));
    ReportRows rows({QStringLiteral("code")});
    rows.append({QStringLiteral("C001")});
    const ReportDocument doc = ReportEngine(report, rows).run();
    ASSERT_EQ(doc.pageCount(), 1);
    const QString count = QStringLiteral("1").rightJustified(digits, u'0');
    ASSERT_EQ(doc.textOf(doc.opsOf(QStringLiteral("Field2072")).first(), 0), count);

    ASSERT_NO_THROW(writePdf(doc, path("wide.pdf")));
    if (qEnvironmentVariableIsSet("KEEP_PDF")) QFile::copy(path("wide.pdf"), qEnvironmentVariable("KEEP_PDF"));
    EXPECT_TRUE(pdfText(path("wide.pdf")).contains(bare(u8("แผ่นที่ 1 / ") + count)))
        << pdfText(path("wide.pdf")).toStdString();
    const QVector<PdfWord> words = pdfWords(path("wide.pdf"));
    const DrawOp time = doc.opsOf(QStringLiteral("txtTime")).first();
    const QString timeText = doc.textOf(time, 0).trimmed();
    const auto wordOf = [&](const QString& text) {
        const auto w = std::find_if(words.cbegin(), words.cend(), [&](const PdfWord& w) { return w.text == text; });
        return w == words.cend() ? PdfWord{-1, -1, -1, -1, {}, -1} : *w;
    };
    const PdfWord shown = wordOf(count), clock = wordOf(timeText);
    ASSERT_GE(shown.x0, 0) << count.toStdString();
    ASSERT_GE(clock.x0, 0) << timeText.toStdString();
    const double points = 1440.0 / 72;
    int onRow = 0;
    for (const PdfWord& w : words) {
        if (w.y1 <= shown.y0 || w.y0 >= shown.y1 || w.x1 <= clock.x1) continue;
        ++onRow;
        EXPECT_GE(w.x0, clock.x1) << w.text.toStdString();
        EXPECT_LE(w.x1 * points, doc.pageWidth - doc.margins.right + 40) << w.text.toStdString();
    }
    EXPECT_GE(onRow, 3);
    // The preview and the print agree with the PDF: the run is not drawn item by item, and
    // nothing of it is refused.
    EXPECT_NO_THROW(refuseFiguresThatDoNotFit(doc));
    EXPECT_FALSE(pageImage(doc, 0) == pageImage(itemByItem(doc, 0), 0));
    // The text export has always joined the run.
    EXPECT_TRUE(documentText(doc).contains(u8("แผ่นที่ 1 / ") + count));
}

INSTANTIATE_TEST_SUITE_P(SixAndSevenDigits, APageCountOutgrowingItsItem, ::testing::Values(6, 7));

// A report of more pages than five digits count: every page, the last one's number and
// count six digits wide, is printed.
TEST_F(ReportOutputTest, AReportOfAHundredThousandPagesIsPrinted) {
    const ReportDocument listing = listingDocument(3);
    Page header;
    for (const DrawOp& op : listing.page(0)->ops)
        if (op.section == SectionKind::PageHeader) header.ops << op;
    ReportDocument doc;
    doc.fontFamily = listing.fontFamily;
    doc.fontScale = listing.fontScale;
    doc.margins = listing.margins;
    for (int i = 0; i < 100037; ++i) doc.appendPage(header);
    EXPECT_NO_THROW(refuseFiguresThatDoNotFit(doc));
    const int last = doc.pageCount() - 1;
    EXPECT_TRUE(doc.texts(last).contains(QStringLiteral("100037")));
    EXPECT_FALSE(pageImage(doc, last) == pageImage(itemByItem(doc, last), 0));
}

// Page numbers and counts that fit their items are drawn item by item, as they always were.
TEST_F(ReportOutputTest, APageHeaderThatFitsIsDrawnItemByItem) {
    const ReportDocument doc = listingDocument(150);
    ASSERT_GT(doc.pageCount(), 1);
    for (const int page : {0, doc.pageCount() - 1})
        EXPECT_TRUE(pageImage(doc, page) == pageImage(itemByItem(doc, page), 0)) << page;
}

// An amount wider than its item is refused still, and so is a page count with no room
// beside it: neither is printed over its neighbour.
TEST_F(ReportOutputTest, AFigureWithNoRoomIsRefusedStill) {
    const auto refused = [](const DrawOp& op, const QVector<DrawOp>& beside) {
        ReportDocument doc;
        doc.fontFamily = defaultFontFamily();
        Page page;
        page.ops << beside << op;
        doc.appendPage(page);
        try {
            refuseFiguresThatDoNotFit(doc);
        } catch (const SvError& e) {
            return e.number() == SvError::Overflow;
        }
        return false;
    };
    DrawOp amount;
    amount.rect = QRectF(5000, 300, 500, 300);
    amount.text = QStringLiteral("1,234,567,890.00");
    amount.align = Align::Right;
    DrawOp neighbour;
    neighbour.rect = QRectF(3800, 300, 990, 300);
    neighbour.text = u8("ยอดรวม");
    EXPECT_TRUE(refused(amount, {neighbour}));

    DrawOp count;
    count.rect = QRectF(5000, 300, 484, 300);
    count.page = PageSummary::PageCount;
    count.format = QStringLiteral("00000000000");
    count.align = Align::Center;
    count.font.pt = 14.5;
    EXPECT_TRUE(refused(count, {neighbour}));
    neighbour.rect.moveRight(3000);
    EXPECT_FALSE(refused(count, {neighbour}));
}

namespace {

// A document of `pages` pages, each with a caption and an amount beside it; on the last page
// the amount has no room beside its caption even at the smallest size (unless `refused` is
// false: then it has the room the others have), and past fifteen digits besides when `long`
// (a workbook then writes its column as text).
ReportDocument refusedOnItsLastPage(int pages, bool longFigure = false, bool refused = true) {
    ReportDocument doc;
    doc.fontFamily = defaultFontFamily();
    for (int i = 0; i < pages; ++i) {
        const bool last = i + 1 == pages;
        Page page;
        DrawOp caption;
        caption.rect = QRectF(3800, 300, 990, 300);
        caption.text = u8("ยอดรวม");
        caption.itemName = QStringLiteral("lblTotal");
        DrawOp amount;
        amount.rect = QRectF(5000, 300, last && refused ? 500 : 2500, 300);
        amount.align = Align::Right;
        amount.format = QStringLiteral("#,##0.00");
        amount.itemName = QStringLiteral("txtTotal");
        amount.sectionName = QStringLiteral("ReportFooter");
        const Decimal value = *Decimal::parse(last && longFigure ? u"12345678901234.56" : u"1234567890.00");
        amount.value = QVariant::fromValue(value);
        amount.text = formatNumber(value, amount.format);
        page.ops << caption << amount;
        doc.appendPage(page);
    }
    return doc;
}

// The steps an export told, each "step/steps", stopping it when told `stopAt`.
struct ToldSteps {
    QStringList told;
    int stopAt = -1;
    ExportProgress progress() {
        return [this](int step, int steps) {
            told << QStringLiteral("%1/%2").arg(step).arg(steps);
            return step != stopAt;
        };
    }
};

}  // namespace

// Every file and the printer tell their first step before anything goes through the whole
// report, and take a stop told there: a workbook whose figures pass a number's digits tells its
// look at the columns a page a step, and nothing is left. (A figure a print refuses refuses a
// PDF and the printer before their first step: below.)
TEST_F(ReportOutputTest, AnExportOrPrintTellsItsFirstPageAndStopsThereBeforeGoingThroughTheReport) {
    constexpr int kPages = 40;
    for (const bool longFigure : {false, true}) {
        SCOPED_TRACE(longFigure ? "a figure past fifteen digits" : "figures within them");
        const ReportDocument doc = refusedOnItsLastPage(kPages, longFigure, false);
        for (const ExportKind kind : {ExportKind::Pdf, ExportKind::Xlsx, ExportKind::Text, ExportKind::Rtf}) {
            SCOPED_TRACE(extensionOf(kind).toStdString());
            const QString file = path("stopped") + extensionOf(kind);
            ToldSteps steps;
            steps.stopAt = 2;
            bool written = true;
            ASSERT_NO_THROW(written = exportDocument(doc, kind, file, steps.progress()));
            EXPECT_FALSE(written);
            // A PDF goes through its texts and then draws; a workbook that may hold such a
            // figure looks at its columns first.
            const int of = kind == ExportKind::Pdf || (kind == ExportKind::Xlsx && longFigure) ? 2 * kPages : kPages;
            EXPECT_EQ(steps.told, (QStringList{QStringLiteral("0/%1").arg(of), QStringLiteral("1/%1").arg(of),
                                               QStringLiteral("2/%1").arg(of)}));
            EXPECT_FALSE(QFile::exists(file));
        }
    }
    const ReportDocument doc = refusedOnItsLastPage(kPages, false, false);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("printed.pdf"));
    ToldSteps steps;
    steps.stopAt = 2;
    bool printed = true;
    ASSERT_NO_THROW(printed = printDocument(doc, printer, steps.progress()));
    EXPECT_FALSE(printed);
    EXPECT_EQ(steps.told, (QStringList{QStringLiteral("0/40"), QStringLiteral("1/40"), QStringLiteral("2/40")}));
    // The pages drawn before the stop are the printer's.
    EXPECT_TRUE(toolOutput(QStringLiteral("pdfinfo"), {path("printed.pdf")})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))));
}

// A figure a print refuses on the last page refuses the PDF in Thai naming it and its page,
// leaving no file and a file it was to replace as it was; the printer is refused it before it
// gets a page; the preview marks it on its page and says what the print says, and nothing on
// the pages that print.
// The preview draws a refused figure inside its red frame: none of its digits runs out of its
// item over the room before it and the caption there, at either length.
TEST_F(ReportOutputTest, APreviewDrawsARefusedFigureInsideItsFrame) {
    for (const bool longFigure : {false, true}) {
        SCOPED_TRACE(longFigure ? "fourteen figures" : "ten figures");
        const ReportDocument doc = refusedOnItsLastPage(1, longFigure);
        PageImages images(doc);
        const double zoom = 2;
        const QImage img = images.image(0, zoom);
        ASSERT_FALSE(images.refusal().isEmpty());
        // Between the caption's item (to 4,790 twips) and the figure's (from 5,000), on its row,
        // the page stays white but for the frame's pen.
        const double px = zoom * 96 / 1440;
        int ink = 0;
        for (int y = qRound(300 * px); y < qRound(600 * px); ++y)
            for (int x = qCeil(4790 * px); x < qFloor(5000 * px) - 2; ++x) ink += qGray(img.pixel(x, y)) < 200;
        EXPECT_EQ(ink, 0);
    }
}

TEST_F(ReportOutputTest, AFigureRefusedOnTheLastPageLeavesNoFileAndThePreviewSaysSo) {
    const ReportDocument doc = refusedOnItsLastPage(5);
    const QString refusal = u8("พิมพ์รายงานไม่ได้: ตัวเลข 1,234,567,890.00 ของช่อง txtTotal (ReportFooter) หน้าที่ 5 ");
    const auto refusedWith = [&](const std::function<void()>& print) {
        try {
            print();
        } catch (const SvError& e) {
            EXPECT_EQ(e.number(), SvError::Overflow);
            return e.description();
        }
        return QString();
    };
    const QString pdf = refusedWith([&] { writePdf(doc, path("new.pdf")); });
    EXPECT_TRUE(pdf.startsWith(refusal)) << pdf.toStdString();
    EXPECT_FALSE(QFile::exists(path("new.pdf")));
    {
        QFile old(path("old.pdf"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("kept");
    }
    EXPECT_TRUE(refusedWith([&] { writePdf(doc, path("old.pdf")); }).startsWith(refusal));
    QFile old(path("old.pdf"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("kept"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.pdf")});

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("printed.pdf"));
    EXPECT_EQ(refusedWith([&] { printDocument(doc, printer); }), pdf);
    EXPECT_FALSE(QFile::exists(path("printed.pdf")));

    // The preview: the page's figure framed in red, and the print's words over the page.
    const auto red = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                n += qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
            }
        return n;
    };
    PageImages images(doc);
    EXPECT_EQ(red(images.image(0, 1)), 0);
    EXPECT_EQ(images.refusal(), QString());
    EXPECT_GT(red(images.image(4, 1)), 0);
    EXPECT_EQ(images.refusal(), pdf);
    ReportViewer viewer(doc);
    viewer.showPage(4);
    EXPECT_FALSE(viewer.refusalView->isHidden());
    EXPECT_EQ(viewer.refusalView->text(), pdf);
    viewer.showPage(0);
    EXPECT_TRUE(viewer.refusalView->isHidden());
}

namespace {

// A listing of codes and amounts summed in its report footer: each amount has the room a money
// column gives (the largest printed amount at the smallest size); the sum of many large ones
// has not.
class AmountListing : public ListingFrame {
public:
    explicit AmountListing(const ReportParams& p)
        : ListingFrame(QStringLiteral("Dsr_Amounts"), u8("รายงาน ยอดเงิน"), QStringLiteral("SYS"), p) {
        setColumns({Column(u8("รหัส"), QStringLiteral("txtcode"), QStringLiteral("code"), 1500),
                    Column::money(u8("จำนวนเงิน"), QStringLiteral("txtamount"), QStringLiteral("amount"), 900,
                                  QStringLiteral("#,##0.00;(#,##0.00)"), SumScope::Report)});
    }
};

// The text a print refusing a figure begins with.
QString refusalOf(const QString& figure, const QString& item, const QString& section, int page) {
    return u8("พิมพ์รายงานไม่ได้: ตัวเลข %1 ของช่อง %2 (%3) หน้าที่ %4 ").arg(figure, item, section).arg(page + 1);
}

// What a call refusing the print says; empty when it refuses nothing.
QString refusalBy(const std::function<void()>& call) {
    try {
        call();
    } catch (const SvError& e) {
        return e.description();
    }
    return QString();
}

// The font of a figure at the smallest size a print sets it in: 7 points, in twips.
QFontMetricsF smallestFigures(const QString& family, bool bold = false) {
    QFont font(family);
    font.setPixelSize(140);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return QFontMetricsF(font);
}

}  // namespace

// A long report whose grand total, on its last page, passes its room is refused in Thai naming
// the total before a PDF or the printer draws a page or tells a step, from what its pages noted
// as they were laid: they are not read back one by one to find it, and no file is left.
TEST_F(ReportOutputTest, ALongReportsTotalRefusedOnItsLastPageIsToldBeforeAPageIsDrawn) {
    ReportParams params;
    AmountListing report(params);
    ReportRows rows({QStringLiteral("code"), QStringLiteral("amount")});
    for (int i = 0; i < 11000; ++i)
        rows.append({QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')),
                     QVariant::fromValue(*Decimal::parse(u"99999999.99"))});
    ReportDocument doc = ReportEngine(report, rows).run();
    const int last = doc.pageCount() - 1;
    ASSERT_GT(last, 200);
    const QVector<DrawOp> totals = doc.opsOf(QStringLiteral("txtGrandamount"));
    ASSERT_EQ(totals.size(), 1);
    const QString refusal =
        refusalOf(totals.first().text, QStringLiteral("txtGrandamount"), totals.first().sectionName, last);
    PageImages images(doc);
    images.image(last, 1);
    ASSERT_TRUE(images.refusal().startsWith(refusal)) << images.refusal().toStdString();

    const qint64 readBefore = doc.spool().pagesRead();
    ToldSteps pdfSteps;
    EXPECT_EQ(refusalBy([&] { writePdf(doc, path("long.pdf"), pdfSteps.progress()); }), images.refusal());
    EXPECT_EQ(pdfSteps.told, QStringList());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("printed.pdf"));
    ToldSteps printSteps;
    EXPECT_EQ(refusalBy([&] { printDocument(doc, printer, printSteps.progress()); }), images.refusal());
    EXPECT_EQ(printSteps.told, QStringList());
    EXPECT_LE(doc.spool().pagesRead() - readBefore, 4);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// A figure is refused exactly where it is wider than its item's room at the smallest size, as a
// printer measures it, in every face and weight, of Latin or Thai digits, aligned right or
// centred: held where the room is its width there (also where the steps down from its own size
// pass over that size), refused a hair short of it. The print, the PDF and the preview judge it
// alike, the PDF before it tells a step.
class AFigureAtTheSmallestSize : public ReportOutputTest,
                                 public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};

TEST_P(AFigureAtTheSmallestSize, IsRefusedExactlyWhereItsRoomEnds) {
    const QString family = QString::fromLatin1(std::get<0>(GetParam()));
    const bool bold = std::get<1>(GetParam());
    if (!QFontDatabase::families().contains(family)) GTEST_SKIP() << "no " << family.toStdString();
    const QFontMetricsF smallest = smallestFigures(family, bold);
    enum class Room { Exact, JustAbove, HairShort };
    for (const QString& text : {QStringLiteral("99,999,999,999.99"), QStringLiteral("(1,234,567.10)"),
                                QStringLiteral("-7.00 %"), u8("๑๒๓,๔๕๖.๗๘")})
        for (const Align align : {Align::Right, Align::Center})
            for (const Room room : {Room::Exact, Room::JustAbove, Room::HairShort}) {
                SCOPED_TRACE(text.toStdString() + (align == Align::Right ? " right" : " centred") +
                             (room == Room::Exact       ? " in its room"
                              : room == Room::JustAbove ? " in a room just above"
                                                        : " a hair past its room"));
                const double width = smallest.horizontalAdvance(text);
                const double gaps = kFigureGap * (align == Align::Center ? 2 : 1);
                ReportDocument doc;
                doc.fontFamily = family;
                DrawOp caption;
                caption.rect = QRectF(1000, 300, 2000, 300);
                caption.text = u8("ยอดรวม");
                DrawOp figure;
                figure.rect = QRectF(5000, 300,
                                     gaps + (room == Room::Exact       ? width
                                             : room == Room::JustAbove ? width * 1.005
                                                                       : width - 0.01),
                                     300);
                figure.text = text;
                figure.font = TextFont{9, bold, QString()};
                figure.align = align;
                figure.itemName = QStringLiteral("txtTotal");
                figure.sectionName = QStringLiteral("ReportFooter");
                Page first;
                first.ops << caption;
                Page second;
                second.ops << caption << figure;
                doc.appendPage(first);
                doc.appendPage(second);
                const QString judged = refusalBy([&] { refuseFiguresThatDoNotFit(doc); });
                if (room == Room::HairShort)
                    EXPECT_TRUE(judged.startsWith(refusalOf(text, figure.itemName, figure.sectionName, 1)))
                        << judged.toStdString();
                else
                    EXPECT_EQ(judged, QString());
                PageImages images(doc);
                images.image(1, 1);
                EXPECT_EQ(images.refusal(), judged);
                ToldSteps steps;
                EXPECT_EQ(refusalBy([&] { writePdf(doc, path("figure.pdf"), steps.progress()); }), judged);
                EXPECT_EQ(steps.told.isEmpty(), !judged.isEmpty());
            }
}

INSTANTIATE_TEST_SUITE_P(Faces, AFigureAtTheSmallestSize,
                         ::testing::Combine(::testing::Values("Kinnari", "Norasi", "Loma", "Garuda"),
                                            ::testing::Bool()));

// A page number that outgrows its item is refused where its run has no room beside it to take:
// the first such page of a long report is told, found without its pages read one by one, as the
// preview of that page says it, and the page before it is printed.
TEST_F(ReportOutputTest, APageNumberRefusedFromItsThousandthPageIsToldOnThatPage) {
    ReportDocument doc;
    doc.fontFamily = defaultFontFamily();
    const QFontMetricsF smallest = smallestFigures(doc.fontFamily);
    // The caption at the page's left and the number beside it, each at the smallest size:
    // three digits fit the number's item, four do not, and the run has no blank room to take.
    DrawOp caption;
    caption.text = u8("แผ่นที่");
    caption.font.pt = 7;
    caption.section = SectionKind::PageHeader;
    caption.rect = QRectF(doc.margins.left, 300, std::ceil(smallest.horizontalAdvance(caption.text)) + 1, 300);
    DrawOp number;
    number.page = PageSummary::PageNumber;
    number.format = QStringLiteral("0");
    number.align = Align::Right;
    number.font.pt = 7;
    number.section = SectionKind::PageHeader;
    number.itemName = QStringLiteral("txtPage");
    number.sectionName = QStringLiteral("PageHeader");
    number.rect = QRectF(caption.rect.right() + 20, 300,
                         std::ceil(smallest.horizontalAdvance(QStringLiteral("999"))) + kFigureGap + 1, 300);
    Page page;
    page.ops << caption << number;
    for (int i = 0; i < 1200; ++i) doc.appendPage(page);
    PageImages images(doc);
    images.image(998, 1);
    ASSERT_EQ(images.refusal(), QString());
    images.image(999, 1);
    const QString refusal = images.refusal();
    ASSERT_TRUE(refusal.startsWith(refusalOf(QStringLiteral("1000"), number.itemName, number.sectionName, 999)))
        << refusal.toStdString();

    const qint64 readBefore = doc.spool().pagesRead();
    EXPECT_EQ(refusalBy([&] { refuseFiguresThatDoNotFit(doc); }), refusal);
    ToldSteps steps;
    EXPECT_EQ(refusalBy([&] { writePdf(doc, path("numbers.pdf"), steps.progress()); }), refusal);
    EXPECT_EQ(steps.told, QStringList());
    EXPECT_LE(doc.spool().pagesRead() - readBefore, 4);
}

namespace {

// The digests of what each output makes of a document: each page of the preview as drawn at
// 100%, the PDF's and the print's pages as a reader renders them, the text and RTF exports.
QMap<QString, QString> outputDigests(const ReportDocument& doc, const QTemporaryDir& dir) {
    QMap<QString, QString> out;
    const auto hex = [](QCryptographicHash& h) { return QString::fromLatin1(h.result().toHex()); };
    QCryptographicHash preview(QCryptographicHash::Sha256);
    PageImages images(doc);
    for (int page = 0; page < doc.pageCount(); ++page) {
        const QImage img = images.image(page, 1).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            preview.addData(QByteArrayView(reinterpret_cast<const char*>(img.constScanLine(y)), img.width() * 4));
    }
    out[QStringLiteral("preview")] = hex(preview);
    const auto rendered = [&](const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-gray"),
                                             QStringLiteral("-png"), pdf, pdf + QStringLiteral("-page")});
        p.waitForFinished(120000);
        QCryptographicHash h(QCryptographicHash::Sha256);
        QStringList pages = QDir(dir.path()).entryList({QFileInfo(pdf).fileName() + QStringLiteral("-page*.png")});
        pages.sort();
        for (const QString& name : pages) {
            const QImage img = QImage(dir.filePath(name)).convertToFormat(QImage::Format_Grayscale8);
            for (int y = 0; y < img.height(); ++y)
                h.addData(QByteArrayView(reinterpret_cast<const char*>(img.constScanLine(y)), img.width()));
        }
        return QStringLiteral("%1 pages %2").arg(pages.size()).arg(hex(h));
    };
    writePdf(doc, dir.filePath(QStringLiteral("digest.pdf")));
    out[QStringLiteral("pdf")] = rendered(dir.filePath(QStringLiteral("digest.pdf")));
    out[QStringLiteral("pdf text")] =
        QString::fromLatin1(QCryptographicHash::hash(pdfText(dir.filePath(QStringLiteral("digest.pdf"))).toUtf8(),
                                                     QCryptographicHash::Sha256)
                                .toHex());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    printDocument(doc, printer);
    out[QStringLiteral("print")] = rendered(dir.filePath(QStringLiteral("printed.pdf")));
    out[QStringLiteral("text")] =
        QString::fromLatin1(QCryptographicHash::hash(documentText(doc).toUtf8(), QCryptographicHash::Sha256).toHex());
    out[QStringLiteral("rtf")] =
        QString::fromLatin1(QCryptographicHash::hash(documentRtf(doc), QCryptographicHash::Sha256).toHex());
    return out;
}

}  // namespace

// A report no print refuses is printed as it always was, in every output: amounts at the largest
// a money column is given room for, shrunk to fit, negative ones, a total, and a page count of
// seven digits that outgrows its item on every page. The digests are those of the outputs as
// they were before a figure was judged from what its pages noted.
TEST_F(ReportOutputTest, AReportNoPrintRefusesIsPrintedAsItWas) {
    if (defaultFontFamily() != QStringLiteral("Kinnari")) GTEST_SKIP() << "the digests are of Kinnari's pages";
    // Printed at one moment, whenever the test runs.
    class PrintedOnce : public AmountListing {
    public:
        using AmountListing::AmountListing;

    protected:
        void formatSection(SectionRun& s) override {
            if (s.kind() != SectionKind::PageHeader) return;
            s.setText(QStringLiteral("fldPrintDate"), QStringLiteral("05/03/2567"));
            s.setText(QStringLiteral("txtTime"), QStringLiteral("09:30"));
        }
    };
    ReportParams params;
    PrintedOnce report(params);
    report.layout.pageHeader.find(QStringLiteral("Field2072"))->fmt(QStringLiteral("0000000"));
    ReportRows rows({QStringLiteral("code"), QStringLiteral("amount")});
    const char* amounts[] = {"99999999999.99", "-99999999999.99", "1234.5", "-20.25", "0", "-3333333333.33"};
    for (int i = 0; i < 120; ++i)
        rows.append({QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')),
                     QVariant::fromValue(*Decimal::parse(QString::fromLatin1(amounts[i % 6])))});
    const ReportDocument doc = ReportEngine(report, rows).run();
    ASSERT_GT(doc.pageCount(), 2);
    const QMap<QString, QString> before{
        {QStringLiteral("pdf"),
         QStringLiteral("4 pages 996a82c8a026f1f1d5c2deaf30cd219effeb5cd3b17c076c7e89a542065b569a")},
        {QStringLiteral("pdf text"),
         QStringLiteral("3939fb00b117a6192b8f056c619d0b3ef8f728129596d4fbb8e051a0ffe955cb")},
        {QStringLiteral("preview"), QStringLiteral("c7ca3d5ac2a480ecf1ad991c1ac8fc057104af3fa8f54084f3dbd1c924dc90fa")},
        {QStringLiteral("print"),
         QStringLiteral("4 pages f1575e929a8ff16c42e45973980ec42cef6e991670ec20e9174cb6198d03c3b9")},
        {QStringLiteral("rtf"), QStringLiteral("0dc3adfc2c19fcb379532e76213e49b99e0a30f38c6f17bcf240a24489f7f786")},
        {QStringLiteral("text"), QStringLiteral("df1b01a172ae1f1aa1b3631304e14d122b8b9d82fa353020145f6113454ec4bd")}};
    const QMap<QString, QString> digests = outputDigests(doc, dir);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(digests.value(it.key()), it.value()) << it.key().toStdString();
}
