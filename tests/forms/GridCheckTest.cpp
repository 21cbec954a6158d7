// Repeated values within a grid, amount cells of vouchers and data-group list entries.
#include "forms/mCheck.h"
#include "support/TestDb.h"
#include "widgets/Matrixpad.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class GridCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        grid = std::make_unique<Matrixpad>();
        grid->setCols(4);
    }

    // One data row per entry; each entry holds the cells of columns 1 and 2.
    void fill(const QList<QPair<QString, QString>>& rows) {
        grid->setRows(int(rows.size()) + 1);
        for (int r = 0; r < rows.size(); ++r) {
            grid->setTextMatrix(r + 1, 1, rows[r].first);
            grid->setTextMatrix(r + 1, 2, rows[r].second);
        }
    }

    std::unique_ptr<Matrixpad> grid;
};

TEST_F(GridCheckTest, FindDupGridrowTable) {
    const struct {
        const char* name;
        QStringList cells;
        int expected;
    } cases[] = {
        {"firstPairInRowOrder", {"A", "B", "B", "A"}, 4},
        {"noRepeat", {"A", "B", "C"}, 0},
        {"emptyCellsNeverPair", {"", "A", "  ", "", "B"}, 0},
        {"trimmed", {" A", "B", "A  "}, 3},
        {"caseBlindLikeTheDatabase", {"inv001", "INV001"}, 2},
        {"laterRepeatOfEarlierValue", {"A", "B", "C", "B", "A"}, 5},
        {"onlyHeader", {}, 0},
    };
    for (const auto& c : cases) {
        QList<QPair<QString, QString>> rows;
        for (const QString& cell : c.cells) rows << qMakePair(cell, QString());
        fill(rows);
        EXPECT_EQ(uf_find_dup_gridrow(grid.get(), 1), c.expected) << c.name;
    }
}

TEST_F(GridCheckTest, FindDupGridrow2ComparesThePair) {
    using Rows = QList<QPair<QString, QString>>;
    const struct {
        const char* name;
        Rows rows;
        int expected;
    } cases[] = {
        {"samePair", Rows{{"C100", "BBL"}, {"C200", "BBL"}, {"C100", "BBL"}}, 3},
        {"joinedTextsCollideButPairsDiffer", Rows{{"AB", "C"}, {"A", "BC"}}, 0},
        {"digitsSplitDifferently", Rows{{"12", "3"}, {"1", "23"}}, 0},
        {"sameFirstOtherSecond", Rows{{"C100", "BBL"}, {"C100", "KTB"}}, 0},
        {"emptyFirstCellSkipped", Rows{{"", "BBL"}, {"", "BBL"}}, 0},
        {"emptySecondCellsPair", Rows{{"C1", ""}, {"C1", " "}}, 2},
        {"trimmedAndCaseBlind", Rows{{" c100", "bbl "}, {"C100", "BBL"}}, 2},
    };
    for (const auto& c : cases) {
        fill(c.rows);
        EXPECT_EQ(uf_find_dup_gridrow2(grid.get(), 1, 2), c.expected) << c.name;
    }
}

TEST_F(GridCheckTest, RepaintingIsRestored) {
    fill({{"A", ""}, {"A", ""}});
    grid->setRedraw(true);
    EXPECT_EQ(uf_find_dup_gridrow(grid.get(), 1), 2);
    EXPECT_TRUE(grid->Redraw());
    grid->setRedraw(false);
    EXPECT_EQ(uf_find_dup_gridrow2(grid.get(), 1, 2), 2);
    EXPECT_FALSE(grid->Redraw());
}

TEST(GetshowDrcr, BlanksAmountsThatAreNotAboveZero) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] =
        {
            {"0.00", ""},     {"-5.00", ""},    {"-1,250.00", ""},
            {"", ""},         {"abc", ""},      {"1,250.00", "1,250.00"},
            {"0.01", "0.01"}, {".5", ".5"},     {" 12.00", " 12.00"},
            {"+3", "+3"},     {"0,500.00", ""},  // leading number reads 0
        };
    for (const auto& c : cases)
        EXPECT_EQ(uf_getshow_drcr(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(Getdbname, TakesTheIdBetweenTheBraces) {
    const struct {
        const char* entry;
        const char* expected;
    } cases[] = {
        {"{GROUP1} บริษัท ตัวอย่าง จำกัด", "GROUP1"},
        {"{A}", "A"},
        {"{} no id", ""},
        {"}first", ""},
        {"{no close", ""},
        {"", ""},
        {"{A}{B}", "A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uf_getdbname(QString::fromUtf8(c.entry)), QString::fromUtf8(c.expected)) << c.entry;
}

}  // namespace
