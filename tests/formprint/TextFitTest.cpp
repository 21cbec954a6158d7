// Fitting Thai text to a width by what a reader sees, and the template's number readers
// and patterns.
#include "formprint/FieldFormat.h"
#include "formprint/TextFit.h"
#include "support/TestPrinters.h"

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
