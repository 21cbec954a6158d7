// Fitting Thai text to a width by what a reader sees, a page's texts kept in their rooms,
// and the template's number readers and patterns.
#include "formprint/AmountWords.h"
#include "formprint/FieldFormat.h"
#include "formprint/TextFit.h"
#include "support/TestDb.h"
#include "support/TestPrinters.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <algorithm>

using namespace formprint;

namespace {

struct FitCase {
    const char* text;
    int width;
    const char* fitted;
    int columns;
};

class TextFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(TextFitTest, MarksCountWithTheirLetterAndStayOnIt) {
    const FitCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(fitToWidth(text, c.width), QString::fromUtf8(c.fitted));
    // The text's columns: the least width that leaves it whole.
    EXPECT_EQ(fitToWidth(text, std::max(c.columns, 1)), text);
    for (int w = 1; w < c.columns; ++w) EXPECT_NE(fitToWidth(text, w), text) << w;
}

INSTANTIATE_TEST_SUITE_P(Cases, TextFitTest,
                         ::testing::Values(FitCase{"สวัสดีครับ", 5, "สวัสดีค", 7},
                                           // The upper vowel of the second letter stays on it.
                                           FitCase{"สวัสดีครับ", 2, "สวั", 7},
                                           // A vowel and a tone mark stacked on one letter: one column.
                                           FitCase{"ที่นี่", 1, "ที่", 2}, FitCase{"ปู่ย่า", 2, "ปู่ย่", 3},
                                           FitCase{"กุ้งก้ามกราม", 3, "กุ้งก้", 9},
                                           // Fits, width 0, width past the length: unchanged.
                                           FitCase{"ABC", 3, "ABC", 3}, FitCase{"ABCDEF", 0, "ABCDEF", 6},
                                           FitCase{"ที่", 2, "ที่", 1}, FitCase{"", 4, "", 0},
                                           FitCase{"ABCDEF", 4, "ABCD", 6},
                                           // Sara am is a column of its own, also under a tone mark.
                                           FitCase{"น้ำตาล", 2, "น้ำ", 5}, FitCase{"น้ำตาล", 1, "น้", 5},
                                           FitCase{"ทำงาน", 3, "ทำง", 5}, FitCase{"จำนำ", 4, "จำนำ", 4}));

// A text too long for its cell of a form: on the rows below it where the cell has them,
// at its own size; else smaller, never below the smallest size a reader reads, and at that
// size on one line when even it does not fit. A figure only ever set smaller.
TEST(KeepTextsInTheirRoomsTest, ATextWrapsOntoTheRowsItsRoomHasBeforeItIsSetSmaller) {
    ensureApplication();
    const QString english = QStringLiteral(
        "(Three billion one hundred seventy seven million seven hundred seventy seven thousand and 77/100)");
    const QString thai = amountInThaiWords(*Decimal::parse(QStringLiteral("3177777777.77")));
    struct Case {
        const char* what;
        QString text;
        double cellRight;       // the cell's rule down at its right
        double cellBottom;      // its rule across below the text
        bool textBelow;         // another text on the cell's next row
        int lines;              // the text's lines as printed
        double smallest, most;  // the size it is printed at
    } cases[] = {
        {"rows below", english, 8600, 2600, false, 2, 9, 9},
        {"Thai words, rows below", thai, 4600, 2600, false, 2, 9, 9},
        {"one row", english, 8600, 1420, false, 1, kSmallestPointSize, 8.99},
        {"a text on the row below", english, 8600, 2600, true, 1, kSmallestPointSize, 8.99},
        {"too long for one row at the smallest size", english + english, 8600, 1420, false, 1, kSmallestPointSize,
         kSmallestPointSize},
        // A figure is read whole: it never goes on the rows below, though Qt would break it
        // after a thousands comma.
        {"a figure, rows below", QStringLiteral("1,025,601,580.47"), 1950, 2600, false, 1, kSmallestPointSize, 8.99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintedPage page;
        const auto rule = [&](double x1, double y1, double x2, double y2) {
            PageOp op;
            op.kind = PageOp::Kind::Line;
            op.from = QPointF(x1, y1);
            op.to = QPointF(x2, y2);
            page.ops << op;
        };
        rule(600, 1000, c.cellRight, 1000);
        rule(600, c.cellBottom, c.cellRight, c.cellBottom);
        rule(600, 1000, 600, c.cellBottom);
        rule(c.cellRight, 1000, c.cellRight, c.cellBottom);
        PageOp text;
        text.from = QPointF(700, 1100);
        text.text = c.text;
        text.font.pointSize = 9;
        page.ops << text;
        if (c.textBelow) {
            text.from.setY(1400);
            text.text = QStringLiteral("below");
            page.ops << text;
        }
        const double baseline = 1100 + QFontMetricsF(fontInTwips(text.font)).ascent();
        keepTextsInTheirRooms(page);
        QVector<PageOp> lines;
        for (const PageOp& op : page.ops)
            if (op.kind == PageOp::Kind::Text && op.text != QLatin1String("below")) lines << op;
        ASSERT_EQ(lines.size(), c.lines);
        QString printed;
        for (const PageOp& line : lines) {
            EXPECT_GE(line.font.pointSize, c.smallest);
            EXPECT_LE(line.font.pointSize, c.most);
            EXPECT_EQ(line.from.x(), 700);
            const QFontMetricsF fm(fontInTwips(line.font));
            const QRectF ink = fm.tightBoundingRect(line.text).translated(line.from + QPointF(0, fm.ascent()));
            // Inside the cell, each line below the one before; the last case runs past it.
            if (c.smallest < c.most || c.lines > 1) {
                EXPECT_LT(ink.right(), c.cellRight);
                EXPECT_LT(ink.bottom(), c.cellBottom);
            }
            printed += line.text;
        }
        EXPECT_NEAR(lines.first().from.y() + QFontMetricsF(fontInTwips(lines.first().font)).ascent(), baseline, 0.5);
        for (qsizetype i = 1; i < lines.size(); ++i) EXPECT_GT(lines[i].from.y(), lines[i - 1].from.y());
        // Parted between its words: nothing left out.
        EXPECT_EQ(QString(printed).remove(u' '), QString(c.text).remove(u' '));
    }
}

TEST(FieldFormatTest, NumberPatterns) {
    const struct {
        const char* value;
        const char* pattern;
        const char* text;
    } cases[] = {{"1234.5", "#,##0.00", "1,234.50"},
                 {"1234567.891", "#,##0.00", "1,234,567.89"},
                 {"-1234.5", "#,##0.00", "-1,234.50"},
                 {"0", "#,##0.00", "0.00"},
                 {"1234.5", "#,##0", "1,235"},
                 {"0.005", "0.00", "0.01"},
                 {"-0.004", "0.00", "0.00"},
                 {"12.5", "0.0#", "12.5"},
                 {"12.5", "", "12.5"},
                 {"12", "", "12"},
                 {"7", "00", "07"},
                 {"1234.5", "\xe0\xb8\xbf#,##0.00",
                  "\xe0\xb8\xbf"
                  "1,234.50"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(*Decimal::parse(QString::fromUtf8(c.value)), QString::fromUtf8(c.pattern)),
                  QString::fromUtf8(c.text))
            << c.value << " " << c.pattern;
}

TEST(FieldFormatTest, ZeroSuppressionReadsFromTheStart) {
    EXPECT_TRUE(readsAsZero(u"0.00"));
    EXPECT_TRUE(readsAsZero(u"-0.00"));
    EXPECT_TRUE(readsAsZero(u"  0"));
    EXPECT_TRUE(readsAsZero(u"(1.00)"));  // does not start with a number
    EXPECT_TRUE(readsAsZero(u"$5"));
    EXPECT_FALSE(readsAsZero(u"1,234.50"));
    EXPECT_FALSE(readsAsZero(u"0.01"));
    EXPECT_FALSE(readsAsZero(u"-3"));
}

TEST(FieldFormatTest, NumberReaders) {
    EXPECT_EQ(leadingNumber(u" 12.5abc"), 12.5);
    EXPECT_EQ(leadingNumber(u"abc"), 0);
    EXPECT_EQ(leadingNumber(u"100,200"), 100);
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(strictNumber(u" 1,200 ").value_or(-1), 1200);
    EXPECT_FALSE(strictNumber(u"abc").has_value());
}

TEST(FieldFormatTest, DateAndTimePatterns) {
    const QDate d(2026, 12, 16);
    const QTime t(9, 5);
    EXPECT_EQ(formatDateTime(d, 2569, t, QStringLiteral("dd/mm/yyyy")), QStringLiteral("16/12/2569"));
    EXPECT_EQ(formatDateTime(d, 2569, t, QStringLiteral("d/m/yy")), QStringLiteral("16/12/69"));
    EXPECT_EQ(formatDateTime(d, 2569, t, QStringLiteral("HH:MM")), QStringLiteral("09:05"));
    EXPECT_EQ(formatDateTime(d, 2569, t, QStringLiteral("hh:nn")), QStringLiteral("09:05"));
}

}  // namespace
