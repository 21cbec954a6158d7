// The pages of a report kept compact and read back: every field of every op as it was
// recorded, from memory or from the temporary file, and the files written from either.
#include "core/Utf8.h"
#include "reportengine/PageSpool.h"
#include "reportengine/ReportDocument.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportOutput.h"
#include "support/PdfText.h"
#include "support/TestDb.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rpt;

namespace {

// Makes the same report twice, once with its pages kept in memory and once with a spool limit so
// small that they go to the temporary file, and expects no difference between the two. The
// comparers here go page by page and op by op. LedgerReport and ledgerRows supply a listing with
// groups, sums and wrapped names, and ledger runs it under a given limit. The tests then compare
// single ops, whole documents and the exported files.
void expectSameOp(const DrawOp& a, const DrawOp& b, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(int(a.kind), int(b.kind));
    EXPECT_EQ(a.rect, b.rect);
    EXPECT_EQ(a.text, b.text);
    // Type and null state are checked apart from the value, because QVariant's equality converts
    // between numbers: an int 7 equals a qlonglong 7, and a lost type would pass unseen.
    EXPECT_EQ(a.value.userType(), b.value.userType());
    EXPECT_EQ(a.value.isNull(), b.value.isNull());
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.format, b.format);
    EXPECT_EQ(a.font, b.font);
    EXPECT_EQ(int(a.align), int(b.align));
    EXPECT_EQ(a.wrap, b.wrap);
    EXPECT_EQ(int(a.page), int(b.page));
    EXPECT_EQ(int(a.section), int(b.section));
    EXPECT_EQ(a.sectionName, b.sectionName);
    EXPECT_EQ(a.itemName, b.itemName);
    EXPECT_EQ(a.band, b.band);
}

void expectSamePages(const ReportDocument& a, const ReportDocument& b) {
    // A failed ASSERT leaves this function only, which keeps the loops below within both
    // documents; the calling test goes on.
    ASSERT_EQ(a.pageCount(), b.pageCount());
    for (int p = 0; p < a.pageCount(); ++p) {
        const PageRef pa = a.page(p), pb = b.page(p);
        ASSERT_EQ(pa->ops.size(), pb->ops.size()) << "page " << p;
        for (qsizetype i = 0; i < pa->ops.size(); ++i)
            expectSameOp(pa->ops[i], pb->ops[i], "page " + std::to_string(p) + " op " + std::to_string(i));
    }
}

// A grouped listing of many pages: Thai texts, exact sums, dates, a text that wraps,
// page numbers "n / m" and a page footer that reads its page's row.
class LedgerReport : public Report {
public:
    LedgerReport() {
        layout.name = QStringLiteral("Ledger");
        // Besides 1440 of the height there is room for 14 bands of 300. The page header and footer
        // take two, so at most twelve are left for groups and details, and a modest number of rows
        // fills many pages.
        layout.paperHeight = 720 * 2 + 300 * 14;
        layout.pageHeader.height = 300;
        layout.pageHeader.field(QStringLiteral("pageNo"), {0, 0, 500, 300}).page = PageSummary::PageNumber;
        layout.pageHeader.label(QStringLiteral("slash"), {520, 0, 100, 300}, QStringLiteral("/"));
        // The total is known only when the last page is made, so pages that have long gone to the
        // file must still read back with it.
        layout.pageHeader.field(QStringLiteral("pages"), {640, 0, 500, 300}).page = PageSummary::PageCount;
        layout.pageHeader.line({0, 290, 9000, 0});
        Group& g =
            layout.addGroup(QStringLiteral("region"), QStringLiteral("RegionHeader"), QStringLiteral("RegionFooter"));
        g.header.height = 300;
        g.header.field(QStringLiteral("regionName"), {0, 0, 3000, 300}, QStringLiteral("region")).bold();
        g.footer.height = 300;
        g.footer.line({0, 0, 9000, 0}, true);
        g.footer.field(QStringLiteral("regionSum"), {6000, 20, 2000, 280}, QStringLiteral("amount"))
            .fmt(QStringLiteral("#,##0.00;(#,##0.00)"))
            .right()
            .summed(SumScope::Group);
        layout.detail.height = 300;
        // A name too long for its width makes its row higher, so rows do not all take the same
        // room.
        layout.detail.field(QStringLiteral("name"), {200, 0, 1500, 300}, QStringLiteral("name")).grow();
        layout.detail.field(QStringLiteral("day"), {1800, 0, 1500, 300}, QStringLiteral("day"))
            .fmt(QStringLiteral("dd/MM/yyyy"));
        layout.detail.field(QStringLiteral("qty"), {3400, 0, 1000, 300}, QStringLiteral("qty")).right();
        layout.detail.field(QStringLiteral("amount"), {6000, 0, 2000, 300}, QStringLiteral("amount"))
            .fmt(QStringLiteral("#,##0.00;(#,##0.00)"))
            .right();
        layout.pageFooter.height = 300;
        layout.pageFooter.field(QStringLiteral("footName"), {0, 0, 3000, 300}, QStringLiteral("name"));
        layout.reportFooter.height = 300;
        layout.reportFooter.field(QStringLiteral("total"), {6000, 0, 2000, 300}, QStringLiteral("amount"))
            .fmt(QStringLiteral("#,##0.00"))
            .summed(SumScope::Report);
    }
};

// The rows depend on n alone, so two reports made from the same count can be compared op by op.
ReportRows ledgerRows(int n) {
    ReportRows rows({QStringLiteral("region"), QStringLiteral("name"), QStringLiteral("day"), QStringLiteral("qty"),
                     QStringLiteral("amount")});
    for (int i = 0; i < n; ++i) {
        const QString name = i % 37 == 0 ? u8("ชื่อยาวมาก ที่ต้องตัดขึ้นบรรทัดใหม่ หลายบรรทัด %1").arg(i) : u8("ลูกค้า %1").arg(i);
        // The region changes every 40 rows, so 1500 rows make 38 groups. Every eleventh amount is
        // a null of text type instead of a Decimal. The others are negative up to row 40 and
        // positive from row 41, so both halves of the amount format are used.
        rows.append({u8("ภาค %1").arg(i / 40), name, QDate(2024, 1, 1).addDays(i % 366), i % 9,
                     i % 11 == 0 ? QVariant(QMetaType::fromType<QString>())
                                 : QVariant::fromValue(Decimal::fromRaw(qint64(i) * 1234567 - 50000000))});
    }
    return rows;
}

// The limit has to be set before run, which makes the pages. The report and the engine end with
// this function, so the returned document must stand without them.
ReportDocument ledger(const ReportRows& rows, qint64 spoolLimit) {
    LedgerReport r;
    ReportEngine e(r, rows);
    e.setSpoolLimit(spoolLimit);
    return e.run();
}

}  // namespace

class PageSpoolTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
    QTemporaryDir dir;
};

// The list holds values that a compact form could easily fold into one another: an invalid
// QVariant, an empty string, nulls typed as text and as date, an invalid QDate, and a whole number
// too large for 32 bits.
TEST_F(PageSpoolTest, EveryKindOfValueAndFieldReadsBackAsRecordedFromMemoryAndFromTheFile) {
    // Values of every kind a field holds, and ops differing in every field.
    const QVector<QVariant> values = {QVariant(),
                                      QVariant::fromValue(Decimal::fromRaw(-123456789)),
                                      QDate(2006, 3, 5),
                                      QDate(),
                                      QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7)),
                                      QVariant(int(-7)),
                                      QVariant(qlonglong(1) << 40),
                                      QVariant(0.1),
                                      QVariant(u8("ธนาคาร")),
                                      QVariant(QString()),
                                      QVariant(QMetaType::fromType<QString>()),
                                      QVariant(QMetaType::fromType<QDate>()),
                                      QVariant(true),
                                      QVariant(QTime(9, 7))};
    Page page;
    for (int i = 0; i < values.size(); ++i) {
        DrawOp op;
        // Integer division makes pairs: ops 6 and 7 are lines, 8 and 9 double lines, and the rest
        // text.
        op.kind = i / 2 == 4 ? DrawOp::Kind::DoubleLine : i / 2 == 3 ? DrawOp::Kind::Line : DrawOp::Kind::Text;
        // The fractions must come back exactly as given. The height also differs within a pair: op
        // 4 has 333.333 and op 5 has 300, though they share an item.
        op.rect = QRectF(100.5 + i / 2, 1000.25 * (i / 3), 1500, i % 4 == 0 ? 333.333 : 300);
        op.text = i % 3 == 0 ? QString() : u8("ข้อความ %1  มีช่องว่าง").arg(i);
        op.value = values[i];
        const int k = i / 2;
        // k is the number of the pair, 0 to 6. The fields below take it by different divisors, so
        // neighbouring pairs differ in several fields at once, and k % 7 gives each pair a section
        // of its own.
        op.format = k % 2 ? QStringLiteral("#,##0.00") : QString();
        op.font = TextFont{double(10 + k % 3), k % 2 == 0, k == 2 ? QStringLiteral("Loma") : QString()};
        op.align = Align(k % 3);
        op.wrap = k % 2 == 1;
        op.page = PageSummary(k % 3);
        op.section = SectionKind(k % 7);
        op.sectionName = QStringLiteral("S%1").arg(k % 4);
        // Pairs of ops share their item and so their style; what varies must still differ.
        op.itemName = QStringLiteral("item%1").arg(i / 2);
        // Bands repeat, step by one and then jump: 1 up to op 4, 2 up to op 7, then 48 to 53. The
        // step from 1 to 2 falls inside the pair of ops 4 and 5.
        op.band = i < 5 ? 1 : i < 8 ? 2 : 40 + i;
        page.ops << op;
    }
    // The first limit keeps the three pages in memory and the limit of 1 sends them to the file;
    // the check on fileBytes proves that each round took its way.
    for (const qint64 limit : {qint64(PageSpool::kMemoryLimit), qint64(1)}) {
        SCOPED_TRACE(limit);
        ReportDocument doc;
        doc.spool().setMemoryLimit(limit);
        for (int p = 0; p < 3; ++p) doc.appendPage(page);
        EXPECT_EQ(doc.spool().fileBytes() > 0, limit == 1);
        ASSERT_EQ(doc.pageCount(), 3);
        // Pages are read out of order and one of them twice, so a read may not depend on the one
        // before it.
        for (int p : {2, 0, 1, 2}) {
            const PageRef back = doc.page(p);
            ASSERT_EQ(back->ops.size(), page.ops.size());
            for (qsizetype i = 0; i < page.ops.size(); ++i)
                expectSameOp(back->ops[i], page.ops[i], "op " + std::to_string(i));
        }
    }
}

TEST_F(PageSpoolTest, AReportOfManyPagesReadsBackTheSameAfterGoingToTheFile) {
    const ReportRows rows = ledgerRows(1500);
    const ReportDocument inMemory = ledger(rows, PageSpool::kMemoryLimit);
    ReportDocument onFile = ledger(rows, 4096);
    ASSERT_GT(inMemory.pageCount(), 100);
    EXPECT_GT(onFile.spool().fileBytes(), 100000);
    // What stays in memory may pass the limit, but by less than 8192 bytes.
    EXPECT_LT(onFile.spool().memoryBytes(), 4096 + 8192);
    EXPECT_EQ(ReportDocument(inMemory).spool().fileBytes(), 0);
    expectSamePages(inMemory, onFile);
    // Most pages went to the file; the page numbers read "n / m" on every one.
    EXPECT_EQ(
        onFile.texts(onFile.pageCount() - 1).mid(0, 3),
        (QStringList{QString::number(onFile.pageCount()), QStringLiteral("/"), QString::number(onFile.pageCount())}));
    // Each row prints one name, in row order, so names[i] belongs to row i, and i % 37 == 0 finds
    // the long names ledgerRows made.
    const QVector<DrawOp> names = onFile.opsOf(QStringLiteral("name"));
    EXPECT_EQ(names.size(), 1500);
    // A long name grew its band; the next band starts below it.
    for (qsizetype i = 0; i + 1 < names.size(); ++i)
        if (i % 37 == 0 && names[i + 1].rect.top() > names[i].rect.top()) {
            EXPECT_GT(names[i].rect.height(), 300) << i;
            // A next name that stands no lower is on a new page and is passed over. A region can
            // also change in between, as after row 999, so the next row need only start at or
            // below this one's end.
            EXPECT_GE(names[i + 1].rect.top(), names[i].rect.bottom()) << i;
        }
    EXPECT_EQ(onFile.opsOf(QStringLiteral("total")).value(0).value,
              inMemory.opsOf(QStringLiteral("total")).value(0).value);

    // Each page's footer reads the row its page started on: the first detail of the page,
    // or the row of the group footer that opened it.
    QString lastName;
    // lastName is brought up to date after the page's check, so during the check it still holds
    // the last name of the pages before.
    for (int p = 0; p < onFile.pageCount(); ++p) {
        const PageRef page = onFile.page(p);
        QString first, footer;
        bool footerFirst = false;
        for (const DrawOp& op : page->ops) {
            if (op.itemName == QLatin1String("footName")) footer = op.text;
            // A group footer met before any name opened the page. It belongs to the last row of
            // the group it closes, which was printed on an earlier page, so the page footer must
            // show that name.
            if (first.isEmpty() && !footerFirst && op.section == SectionKind::GroupFooter) footerFirst = true;
            if (op.itemName == QLatin1String("name") && first.isEmpty()) first = op.text;
        }
        const QString expected = footerFirst ? lastName : first;
        // A page may have neither a name nor a group footer, such as one with just the report
        // footer, and then there is nothing to compare.
        if (!expected.isEmpty()) {
            EXPECT_EQ(footer, expected) << "page " << p;
        }
        for (const DrawOp& op : page->ops)
            if (op.itemName == QLatin1String("name")) lastName = op.text;
    }

    // A copy shares the pages; a page added to the copy leaves the first document as it was.
    ReportDocument copy = onFile;
    copy.appendPage(*onFile.page(0));
    EXPECT_EQ(copy.pageCount(), onFile.pageCount() + 1);
    // The first three texts are the page number, the slash and the total, which follow from the
    // page's place in its document, so only the rest must match.
    EXPECT_EQ(copy.texts(copy.pageCount() - 1).mid(3), onFile.texts(0).mid(3));
    EXPECT_EQ(onFile.pageCount(), inMemory.pageCount());
    expectSamePages(inMemory, onFile);
}

TEST_F(PageSpoolTest, TheFilesOfASpooledReportAreTheSameAsFromMemory) {
    const ReportRows rows = ledgerRows(400);
    const ReportDocument inMemory = ledger(rows, PageSpool::kMemoryLimit);
    const ReportDocument onFile = ledger(rows, 1);
    ASSERT_GT(inMemory.pageCount(), 20);
    EXPECT_EQ(documentText(onFile), documentText(inMemory));
    EXPECT_EQ(documentRtf(onFile), documentRtf(inMemory));
    const QString a = dir.filePath(QStringLiteral("a.xlsx")), b = dir.filePath(QStringLiteral("b.xlsx"));
    // A zip archive also holds the times of its entries, so the sheet's XML is compared and not
    // the bytes of the two files.
    writeXlsx(inMemory, a);
    writeXlsx(onFile, b);
    const char* sheet =
        "import sys,zipfile;z=zipfile.ZipFile(sys.argv[1]);print(z.read('xl/worksheets/sheet1.xml').decode('utf-8'))";
    const QString sa = toolOutput(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(sheet), a});
    // Two empty outputs would be equal as well, so the first must be shown to have content.
    EXPECT_GT(sa.size(), 1000);
    EXPECT_EQ(toolOutput(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(sheet), b}), sa);
    const QString pa = dir.filePath(QStringLiteral("a.pdf")), pb = dir.filePath(QStringLiteral("b.pdf"));
    writePdf(inMemory, pa);
    writePdf(onFile, pb);
    const QString ta = toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pa, QStringLiteral("-")});
    // The last row's name proves that the text was read to the end of the report before the two
    // PDFs are compared.
    EXPECT_TRUE(ta.contains(u8("ลูกค้า 399")));
    EXPECT_EQ(toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pb, QStringLiteral("-")}), ta);
}
