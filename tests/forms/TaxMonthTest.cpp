// Tax month and tax year of VAT rows, and today's year as shown, in both year eras.
#include "core/cKeelwork.h"
#include "core/frmErrDes.h"
#include "core/mUtil.h"
#include "forms/mPeriod.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

class TaxMonthTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        m_saved = gi_yearlang;
        m_answers.errorWindow([this](frmErrDes& w) {
            errors << w.errModule();
            return int(ErrWindowDismiss);
        });
    }
    void TearDown() override { gi_yearlang = m_saved; }

    QStringList errors;

private:
    int m_saved = 0;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};

TEST_F(TaxMonthTest, TaxYearTable) {
    const struct {
        const char* date;
        const char* year;
        int expected;
    } cases[] = {
        {"15/03/2549", "", 2006},  // Buddhist-era date
        {"15/03/2006", "", 2006},  // Christian-era date
        {"31/12/2567", "", 2024},
        {"29/02/2567", "", 2024},  // 2024 is a leap year
        {"29/02/2566", "", 0},     // 2023 is not: no date
        {"31/02/2549", "", 0},     // never rolled into March
        {"__/__/____", "", 0},
        {"", "", 0},
        {"01/01/1900", "", 0},         // the empty date
        {"15/03/2549", "2549", 2006},  // the year text wins over the date
        {"", "2006", 2006},
        {"", "1463", 2006},  // below 1900: plus 543
        {"", "2401", 1858},  // above 2400: only minus 543
        {"", "2400", 2400},
        {"", "1900", 1900},
        {"", "1899", 2442},
        {"", "abc", 543},  // reads as 0
        {"", "   ", 543},
        {"", " 25 49", 2006},  // blanks inside are skipped
        {"", "2549abc", 2006},
        {"", "2549.5", 2007},  // halves to even: 2550
        {"", "2548.5", 2005},  // halves to even: 2548
        {"", "-5", 538},
    };
    for (int era : {kLangThai, kLangEnglish}) {
        gi_yearlang = era;
        for (const auto& c : cases)
            EXPECT_EQ(uf_gettaxyear_Err(QString::fromUtf8(c.date), QString::fromUtf8(c.year)), c.expected)
                << "date " << c.date << " year \"" << c.year << "\" era " << era;
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(TaxMonthTest, TaxYearBeyondSixteenBitsIsReported) {
    EXPECT_EQ(uf_gettaxyear_Err(QString(), QStringLiteral("40000")), 0);
    EXPECT_EQ(errors, QStringList{QStringLiteral("uf_gettaxyear_Err")});
}

TEST_F(TaxMonthTest, TaxMonthTable) {
    const int today = QDate::currentDate().month();
    const struct {
        const char* date;
        int expected;  // 0: today's month
    } cases[] = {
        {"31/01/2549", 1}, {"15/12/2006", 12}, {"1/2/2549", 2},   {"__/__/____", 0},
        {"", 0},           {"01/01/1900", 0},  {"31/02/2549", 0}, {"no date", 0},
    };
    for (int era : {kLangThai, kLangEnglish}) {
        gi_yearlang = era;
        for (const auto& c : cases)
            EXPECT_EQ(uf_gettaxmonth_Err(QString::fromUtf8(c.date)), c.expected ? c.expected : today)
                << c.date << " era " << era;
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(TaxMonthTest, CurrentYearInTheShownEra) {
    const int year = QDate::currentDate().year();
    gi_yearlang = kLangThai;
    EXPECT_EQ(fGetCurrentYear_Err(), year + 543);
    gi_yearlang = kLangEnglish;
    EXPECT_EQ(fGetCurrentYear_Err(), year);
}

}  // namespace
