/*
 * Pins how cKeelwork carries dates, years and numbers between typed text, the screen's era and SQL
 * literals. Typed text goes through Str2Date, which takes 543 off a year above 2400; StrFindDate
 * then writes the Christian year into SQL, while Date2Str puts a date back into the era of the
 * year language. That language lives in the program-wide gi_yearlang, shared by all instances, so
 * a test that sets it would colour the next one without the fixture's restore. Most tests are
 * tables walked row by row, with the era set again for each row where the result depends on it.
 */
#include "core/SvError.h"
#include "core/cKeelwork.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Takes the number as text, so a fraction such as 10.5 reaches Decimal without passing through a
// double.
Decimal dec(const char* text) { return Decimal::parse(QString::fromUtf8(text)).value(); }

// Restores the program-wide language values after each test.
class KeelworkTest : public ::testing::Test {
protected:
    // Runs before each test body, so the values kept are those from before the test's first era()
    // call. Only the two language values are kept; anything else a test sets on the gobjKeelwork()
    // object is not put back.
    void SetUp() override {
        m_yearlang = gi_yearlang;
        m_language = gi_language;
    }
    // Writes the globals directly. gtest calls this after a failed assertion too, so a broken test
    // does not hand its era on to the next.
    void TearDown() override {
        gi_yearlang = m_yearlang;
        gi_language = m_language;
    }
    // Sets the era through gobjKeelwork(), yet it holds for every cKeelwork, since setYearLang
    // writes gi_yearlang.
    static void era(int yearLang) { gobjKeelwork().setYearLang(yearLang); }

private:
    int m_yearlang = 0;
    int m_language = 0;
};

// Declared first: runs before any test changes the shared values.
TEST_F(KeelworkTest, DefaultsBeforeLogIn) {
    const cKeelwork& k = gobjKeelwork();
    EXPECT_EQ(k.YearLang(), 0);
    EXPECT_EQ(k.Language(), 0);
    EXPECT_EQ(k.vatrate(), Decimal(7));
    EXPECT_EQ(k.psdrate(), Decimal(3));
    EXPECT_EQ(k.decimal_use(), 2);
    EXPECT_EQ(k.vattype(), 0);
    EXPECT_EQ(k.producttype(), 0);
    EXPECT_EQ(k.Boundsystem(), 0);
    EXPECT_TRUE(k.docsametax());
    EXPECT_FALSE(k.EditTotalPrice_P());
    EXPECT_FALSE(k.EditTotalPrice_S());
    EXPECT_FALSE(k.EditName_P());
    EXPECT_FALSE(k.EditName_S());
    // YearLang 0 follows the Christian-era rules.
    EXPECT_EQ(k.Date2Str(QDate(2006, 3, 5)), QStringLiteral("05/03/2006"));
}

// The language values are set on one instance and read from another, from gobjKeelwork() and from
// the globals; the tax values must stay with the instance they were set on.
TEST_F(KeelworkTest, LanguageValuesAreSharedCompanyDefaultsAreNot) {
    cKeelwork a;
    cKeelwork b;
    a.setYearLang(kLangThai);
    a.setLanguage(kLangEnglish);
    EXPECT_EQ(b.YearLang(), kLangThai);
    EXPECT_EQ(gobjKeelwork().YearLang(), kLangThai);
    EXPECT_EQ(gi_yearlang, kLangThai);
    EXPECT_EQ(b.Language(), kLangEnglish);
    EXPECT_EQ(gi_language, kLangEnglish);
    // The shared value steers conversions made through any instance.
    EXPECT_EQ(b.Date2Str(QDate(2006, 3, 5)), QStringLiteral("05/03/2549"));

    // Set on the local object on purpose: TearDown does not restore tax values, and
    // DefaultsBeforeLogIn expects 7 from gobjKeelwork().
    a.setvatrate(dec("10.5"));
    a.setdocsametax(false);
    EXPECT_EQ(b.vatrate(), Decimal(7));
    EXPECT_TRUE(b.docsametax());
    EXPECT_EQ(a.vatrate(), dec("10.5"));
}

// Each era has a window of years it leaves alone: 2400 to 3000 for Thai, 1900 to 2400 for English
// and for 0. Outside it the year moves by 543, up when below and down when above: Thai 2399 gives
// 2942 and 3001 gives 2458, English 1899 gives 2442 and 2401 gives 1858. The rows sit on both
// sides of each edge. A year as large as 40000 gives 0 and not a shifted year.
TEST_F(KeelworkTest, Year2DefaultBothEras) {
    struct Case {
        int yearLang;
        int year;
        int expected;
    };
    const Case cases[] = {
        {kLangThai, 2006, 2549},
        {kLangThai, 2399, 2942},
        {kLangThai, 2400, 2400},
        {kLangThai, 2499, 2499},
        {kLangThai, 2549, 2549},
        {kLangThai, 3000, 3000},
        {kLangThai, 3001, 2458},
        {kLangEnglish, 2400, 2400},
        {kLangEnglish, 2401, 1858},
        {kLangEnglish, 1900, 1900},
        {kLangEnglish, 1899, 2442},
        {kLangEnglish, 2549, 2006},
        {0, 2549, 2006},
        {kLangThai, 40000, 0},
    };
    for (const Case& c : cases) {
        era(c.yearLang);
        EXPECT_EQ(gobjKeelwork().Year2Default(c.year), c.expected) << "YearLang " << c.yearLang << " year " << c.year;
    }
}

// Text is first read as a date and then shown in the era, so under Thai "5/3/2006" and
// "15/03/2549" both end in 2549. Dates go through the same year windows: 3092 less 543 shows as
// 2549. What lands on 1 January 1900, the empty date, shows as empty text, as does English
// "01/01/2443" (2443 - 543 = 1900). Under Thai a date in 2400 to 2499 is empty too, although
// Year2Default keeps those years; 2500 is the first one shown.
TEST_F(KeelworkTest, Date2StrBothEras) {
    struct Case {
        int yearLang;
        QVariant value;
        const char* expected;
    };
    const Case cases[] = {
        // empty inputs
        {kLangThai, QVariant(), ""},
        {kLangThai, QVariant(QMetaType::fromType<QDate>()), ""},
        {kLangThai, QVariant(QDate()), ""},
        {kLangThai, QVariant(QString()), ""},
        {kLangThai, QStringLiteral(""), ""},
        {kLangThai, QStringLiteral("__/__/____"), ""},
        {kLangEnglish, QStringLiteral("__/__/____"), ""},
        {kLangThai, QDate(1900, 1, 1), ""},
        {kLangEnglish, QDate(1900, 1, 1), ""},
        {kLangThai, QStringLiteral("01/01/1900"), ""},
        // Buddhist era
        {kLangThai, QDate(2006, 3, 5), "05/03/2549"},
        {kLangThai, QDateTime(QDate(2006, 3, 5), QTime(23, 30)), "05/03/2549"},
        {kLangThai, QStringLiteral("15/03/2549"), "15/03/2549"},
        {kLangThai, QStringLiteral("5/3/2006"), "05/03/2549"},
        {kLangThai, QStringLiteral("2006-03-05"), "05/03/2549"},
        {kLangThai, QStringLiteral("2006-03-05 00:00:00"), "05/03/2549"},
        {kLangThai, QDate(3092, 6, 1), "01/06/2549"},
        {kLangThai, QDate(2400, 1, 1), ""},
        {kLangThai, QDate(2450, 6, 15), ""},
        {kLangThai, QDate(2499, 12, 31), ""},
        {kLangThai, QDate(2500, 1, 1), "01/01/2500"},
        {kLangThai, QDate(1357, 1, 1), ""},  // shows as 1 January 1900
        {kLangThai, QStringLiteral("29/02/2567"), "29/02/2567"},
        // Christian era
        {kLangEnglish, QStringLiteral("15/03/2549"), "15/03/2006"},
        {kLangEnglish, QDate(2006, 3, 5), "05/03/2006"},
        {kLangEnglish, QDate(1850, 1, 2), "02/01/2393"},
        {kLangEnglish, QDate(2401, 7, 8), "08/07/1858"},
        {kLangEnglish, QStringLiteral("01/01/2443"), ""},  // 1 January 1900
        {kLangEnglish, QStringLiteral("29/02/2567"), "29/02/2024"},
    };
    for (const Case& c : cases) {
        era(c.yearLang);
        EXPECT_EQ(gobjKeelwork().Date2Str(c.value), QString::fromUtf8(c.expected))
            << "YearLang " << c.yearLang << " value " << c.value.toString().toStdString();
    }
}

// The dates a store accepts: inside the range nothing is said; outside, the field, the date
// in the era without folding, and the bound passed.
TEST_F(KeelworkTest, DatesOutsideTheStoredRangeAreNamed) {
    // The bounds are Christian years 1000 and 2400, worded in the current era: Thai reads the last
    // day as 31/12/2943. The refused date is shown by plain addition, 9999 + 543 = 10542, and
    // English 2401 stays 2401 where Date2Str would show 1858. An invalid QDate counts as no date
    // and gives no message.
    const struct {
        int era;
        QDate date;
        const char* message;
    } cases[] = {
        {kLangThai, cKeelwork::LastDate(), ""},
        {kLangThai, cKeelwork::FirstDate(), ""},
        {kLangThai, QDate(), ""},
        {kLangThai, QDate(9999, 12, 31), "วันที่ [31/12/10542] เกินวันที่สุดท้ายที่บันทึกได้ 31/12/2943 โปรดระบุใหม่"},
        {kLangEnglish, QDate(2401, 1, 1), "วันที่ [01/01/2401] เกินวันที่สุดท้ายที่บันทึกได้ 31/12/2400 โปรดระบุใหม่"},
        {kLangEnglish, QDate(999, 12, 31), "วันที่ [31/12/999] ก่อนวันที่แรกที่บันทึกได้ 01/01/1000 โปรดระบุใหม่"},
    };
    for (const auto& c : cases) {
        era(c.era);
        EXPECT_EQ(gobjKeelwork().DateOutOfRange(QString::fromUtf8("วันที่"), c.date), QString::fromUtf8(c.message))
            << c.date.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(KeelworkTest, StoredMomentsShowInTheEra) {
    // The date part gains the era's 543 years (2024 to 2567) and the time is kept, with a blank or
    // a T between them. Text that cannot be read comes back unchanged instead of raising an error.
    const struct {
        int lang;
        const char* stored;
        const char* shown;
    } cases[] = {
        {kLangThai, "2024-03-05 14:07:09", "05/03/2567 14:07:09"},
        {kLangThai, "2024-03-05T14:07:09", "05/03/2567 14:07:09"},
        {kLangEnglish, "2024-03-05 14:07:09", "05/03/2024 14:07:09"},
        {kLangThai, "2024-02-30 10:00:00", "2024-02-30 10:00:00"},  // no such day: as it stands
        {kLangThai, "yesterday", "yesterday"},
        {kLangThai, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        era(c.lang);
        EXPECT_EQ(eraDateTime(QString::fromLatin1(c.stored)), QString::fromLatin1(c.shown));
    }
}

TEST_F(KeelworkTest, Date2StrRefusesTextThatIsNoDate) {
    era(kLangThai);
    // These must raise an error and not give empty text: Str2Date answers such text with an
    // invalid QDate, and Date2Str shows an invalid QDate as "", which would make a mistyped date
    // look like none.
    const char* texts[] = {"abc",        "31/02/2567", "29/02/2566", "29/02/2023", "15/13/2006",
                           "00/01/2567", "2023-02-29", "15/03/06",   "1_/03/2549"};
    for (const char* text : texts) {
        try {
            gobjKeelwork().Date2Str(QString::fromUtf8(text));
            ADD_FAILURE() << "no failure for " << text;
        } catch (const SvError& e) {
            // Both the number and the quoted text matter: the description has to name the input
            // that was refused.
            EXPECT_EQ(e.number(), SvError::TypeMismatch) << text;
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(text))) << text;
        }
    }
}

TEST_F(KeelworkTest, Year2Eng) {
    struct Case {
        const char* text;
        int expected;
    };
    // The number at the start of the text counts, blanks skipped and the rest ignored. It is
    // rounded once to choose the era and again after 543 is taken off the unrounded value, hence
    // the .5 rows. 32767 is the last number accepted (32767 - 543 = 32224); 32767.5 rounds past it
    // and gives 0.
    const Case cases[] = {
        {"2549", 2006},
        {"2400", 2400},
        {"2401", 1858},
        {"2006", 2006},
        {"", 0},
        {"abc", 0},
        {"  2549", 2006},
        {"2 549", 2006},
        {"2549abc", 2006},
        {"2549.5", 2006},  // 2550 first, then 2006.5 rounds to
                           // the even 2006
        {"2400.5", 2400},  // halves to even: stays a Christian year
        {"2401.5", 1858},  // 2402, then 1858.5 to 1858
        {"-5", -5},
        {"32767", 32224},
        {"32767.5", 0},
        {"40000", 0},
        {"1e400", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(gobjKeelwork().Year2Eng(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Two results must stay apart: 1 January 1900 means nothing was typed, an invalid QDate means
// something wrong was typed. An underscore in the first place makes the whole mask count as empty,
// so "_5/03/2549" is empty while "1_/03/2549" is invalid. The era is not set here because the
// year's own size decides: 2400 stays, 2401 becomes 1858.
TEST_F(KeelworkTest, Str2DateIsStrict) {
    const QDate empty(1900, 1, 1);
    struct Case {
        const char* text;
        QDate expected;
    };
    const Case cases[] = {
        {"", empty},
        {"__/__/____", empty},
        {"_5/03/2549", empty},
        {"  /  /    ", empty},
        {"15/03/2549", QDate(2006, 3, 15)},
        {"15/03/2006", QDate(2006, 3, 15)},
        {"5/3/2549", QDate(2006, 3, 5)},
        {"29/02/2567", QDate(2024, 2, 29)},   // leap year
        {"31/12/2400", QDate(2400, 12, 31)},  // up to 2400: Christian
        {"01/01/2401", QDate(1858, 1, 1)},
        // no real calendar date: invalid, never rolled over
        {"31/02/2567", QDate()},
        {"29/02/2566", QDate()},  // 2023 is no leap year
        {"00/01/2567", QDate()},
        {"01/00/2567", QDate()},
        {"01/13/2567", QDate()},
        {"31/04/2006", QDate()},
        {"15/03/06", QDate()},
        {"15/03/0050", QDate()},
        {"1_/03/2549", QDate()},
        {"abc", QDate()},
        {"15/03/25491", QDate()},
        // blanks around, and '-' or '.' between the parts, also mixed
        {" 15/03/2549 ", QDate(2006, 3, 15)},
        {"\t5/3/2549\r\n", QDate(2006, 3, 5)},
        {"15-03-2549", QDate(2006, 3, 15)},
        {"15.03.2549", QDate(2006, 3, 15)},
        {"15/03-2549", QDate(2006, 3, 15)},
        {"015/03/2549", QDate()},
        {"15//03/2549", QDate()},
        {"15/03/2549x", QDate()},
        {"15 /03/2549", QDate()},
    };
    for (const Case& c : cases) {
        const QDate got = gobjKeelwork().Str2Date(QString::fromUtf8(c.text));
        EXPECT_EQ(got, c.expected) << c.text << " gave " << got.toString(Qt::ISODate).toStdString();
    }
}

// Stricter than Str2Date on a half-filled mask: "_5/03/2549" is refused here though Str2Date reads
// it as the empty date. A blank or untouched mask passes, so a field may be left empty.
TEST_F(KeelworkTest, DateTextCheckForForms) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"", true},
        {"__/__/____", true},
        {"15/03/2549", true},
        {"29/02/2567", true},
        {"31/02/2567", false},
        {"29/02/2566", false},
        {"_5/03/2549", false},
        {"15/__/2549", false},
        {"abc", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isDatetext(QString::fromUtf8(c.text)), c.ok) << c.text;
}

// The literal carries its own quotes, and its year is padded to four digits, so year 1 becomes
// '0001'.
TEST_F(KeelworkTest, StrFindDate) {
    const cKeelwork& k = gobjKeelwork();
    EXPECT_EQ(k.StrFindDate(QDate(2006, 3, 5)), QStringLiteral("'2006-03-05'"));
    EXPECT_EQ(k.StrFindDate(QDate(2024, 12, 31)), QStringLiteral("'2024-12-31'"));
    EXPECT_EQ(k.StrFindDate(QDate(1, 2, 3)), QStringLiteral("'0001-02-03'"));
    EXPECT_EQ(k.StrFindDate(QDate(987, 10, 9)), QStringLiteral("'0987-10-09'"));
    EXPECT_EQ(k.StrFindDate(cKeelwork::EmptyDate()), QStringLiteral("'1900-01-01'"));
    // The usual cycle: typed text back into a date, then into SQL.
    EXPECT_EQ(k.StrFindDate(k.Str2Date(QStringLiteral("__/__/____"))), QStringLiteral("'1900-01-01'"));
    EXPECT_EQ(k.StrFindDate(k.Str2Date(QStringLiteral("15/03/2549"))), QStringLiteral("'2006-03-15'"));
    // An impossible typed date never becomes SQL.
    try {
        // Str2Date raises nothing here, it returns an invalid QDate; the error comes from
        // StrFindDate.
        k.StrFindDate(k.Str2Date(QStringLiteral("31/02/2567")));
        ADD_FAILURE() << "an invalid date became a literal";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), SvError::TypeMismatch);
    }
}

TEST_F(KeelworkTest, GetNumber) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Blank text is zero, thousands commas are dropped, and the value is kept to four decimals
    // with a half rounded up: 0.00005 becomes 0.0001.
    const Case cases[] = {
        {"", "0"},      {"   ", "0"},          {"-12.5", "-12.5"},
        {".5", "0.5"},  {"-.5", "-0.5"},       {"1,234.50", "1234.5"},
        {" 42 ", "42"}, {"0.00005", "0.0001"}, {"1,234,567.1234", "1234567.1234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gobjKeelwork().GetNumber(QString::fromUtf8(c.text)), dec(c.expected)) << c.text;

    // A lone minus sign is an error, unlike blank text, and Thai digits are not read as numbers.
    const char* bad[] = {"abc", "12a", "-", "1.2.3", "๑๒"};
    for (const char* text : bad) {
        try {
            gobjKeelwork().GetNumber(QString::fromUtf8(text));
            ADD_FAILURE() << "no failure for " << text;
        } catch (const SvError& e) {
            EXPECT_EQ(e.number(), SvError::TypeMismatch) << text;
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(text))) << text;
        }
    }
}

TEST_F(KeelworkTest, CvNull) {
    const cKeelwork& k = gobjKeelwork();
    // Both kinds of null give zero: a variant without a type, and on the next line one typed as
    // double but holding no value.
    EXPECT_EQ(k.uf_CvNull(QVariant()), Decimal());
    EXPECT_EQ(k.uf_CvNull(QVariant(QMetaType::fromType<double>())), Decimal());
    EXPECT_EQ(k.uf_CvNull(QVariant(15)), Decimal(15));
    EXPECT_EQ(k.uf_CvNull(QVariant(2.5)), dec("2.5"));
    EXPECT_EQ(k.uf_CvNull(QVariant::fromValue(dec("-3.1416"))), dec("-3.1416"));
    EXPECT_EQ(k.uf_CvNull(QVariant(QStringLiteral("12.25"))), dec("12.25"));
}

// A plain TEST without the fixture, as no language value is set here. Only a Latin letter in the
// very first place gives "E"; a leading blank is not skipped, so " John" is "T". '@' and '[' are
// the characters just before 'A' and just after 'Z', and so hold the edges of the range.
TEST(TextLang, FirstCharacterDecides) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"", "T"},     {"   ", "T"},  {"สมชาย ใจดี", "T"}, {"John Smith", "E"}, {" John", "T"},
        {"zeta", "E"}, {"Acme", "E"}, {"1abc", "T"},      {"@home", "T"},      {"[x", "T"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uf_get_textlang(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

}  // namespace
