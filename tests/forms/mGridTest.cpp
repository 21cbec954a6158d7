/*
 * Checks that selecting the current year in a combo box follows the year language, with Thai
 * entries 543 years ahead, and leaves the selection alone when the year is not listed.
 */
#include "core/cKeelwork.h"
#include "forms/mGrid.h"
#include "support/TestDb.h"
#include "widgets/Matrixpad.h"

#include <QComboBox>
#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CurrentYear, SelectsTheYearInTheYearLanguage) {
    ensureApplication();
    // The year language is shared by the whole program, so it is saved here and restored at the
    // end for the tests that follow.
    const int saved = gobjKeelwork().YearLang();
    const int year = QDate::currentDate().year();
    QComboBox combo;
    combo.addItems({QString::number(year - 1), QString::number(year), QString::number(year + 543)});

    gobjKeelwork().setYearLang(kLangThai);
    combo.setCurrentIndex(0);
    uf_select_current_year(&combo);
    EXPECT_EQ(combo.currentIndex(), 2);

    gobjKeelwork().setYearLang(kLangEnglish);
    uf_select_current_year(&combo);
    EXPECT_EQ(combo.currentIndex(), 1);

    // No such entry: the selection stays.
    QComboBox other;
    other.addItems({QStringLiteral("1999"), QStringLiteral("2000")});
    other.setCurrentIndex(1);
    uf_select_current_year(&other);
    EXPECT_EQ(other.currentIndex(), 1);
    gobjKeelwork().setYearLang(saved);
}

}  // namespace
