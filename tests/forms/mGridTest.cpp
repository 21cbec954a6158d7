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

Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

class GridTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    // A grid with a header row and the given data rows, each a list of cell texts from column 1.
    void fill(const std::vector<QStringList>& rows, int cols) {
        grid.setCols(cols);
        grid.setRows(int(rows.size()) + 1);
        for (int c = 0; c < cols; ++c) grid.setTextMatrix(0, c, QStringLiteral("H%1").arg(c));
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < rows[r].size(); ++c) grid.setTextMatrix(r + 1, c + 1, rows[r][c]);
    }

    QStringList column(int col) const {
        QStringList cells;
        for (int r = 1; r < grid.Rows(); ++r) cells << grid.TextMatrix(r, col);
        return cells;
    }

    Matrixpad grid;
};

// ---- VAT spread ----------------------------------------------------------------------

// Item grid of the trading documents: 1 product code, 2 description, 3 VAT flag,
// 8 amount, 10 line VAT.
constexpr int kDesc = 2, kFlag = 3, kAmount = 8, kLineVat = 10;

struct Line {
    const char* desc;
    const char* flag;
    const char* amount;
    const char* lineVatBefore;
};

struct VatCase {
    const char* name;
    std::vector<Line> lines;
    int mode;
    const char* rate;
    const char* docVat;
    const char* total;
    const char* discount;
    std::vector<const char*> expected;  // line VAT column after the spread
};

void PrintTo(const VatCase& c, std::ostream* os) { *os << c.name; }

class VatSpreadTest : public GridTest, public ::testing::WithParamInterface<VatCase> {};

TEST_P(VatSpreadTest, WritesLineVatThatAddsUpToTheDocumentVat) {
    const VatCase& c = GetParam();
    std::vector<QStringList> rows;
    for (const Line& l : c.lines) {
        QStringList cells(kLineVat);
        cells[0] = QStringLiteral("P");
        cells[kDesc - 1] = QString::fromUtf8(l.desc);
        cells[kFlag - 1] = QString::fromLatin1(l.flag);
        cells[kAmount - 1] = QString::fromLatin1(l.amount);
        cells[kLineVat - 1] = QString::fromLatin1(l.lineVatBefore);
        rows.push_back(cells);
    }
    fill(rows, kLineVat + 1);

    us_calc_vat_perline(&grid, kDesc, kFlag, dec(c.docVat), dec(c.rate), kAmount, kLineVat, c.mode, dec(c.total),
                        dec(c.discount));

    QStringList expected;
    for (const char* e : c.expected) expected << QString::fromLatin1(e);
    EXPECT_EQ(column(kLineVat), expected);
    EXPECT_TRUE(grid.Redraw());

    // The item lines' VAT adds up to the document VAT whenever there is an item line.
    bool anyItem = false;
    Decimal sum;
    for (int r = 1; r < grid.Rows(); ++r) {
        if (grid.TextMatrix(r, kDesc).trimmed().isEmpty()) continue;
        anyItem = true;
        sum += gobjKeelwork().GetNumberFromGrid(grid.TextMatrix(r, kLineVat));
    }
    if (anyItem) {
        EXPECT_EQ(sum, dec(c.docVat));
    }
}

const VatCase kVatCases[] = {
    {"ExclusiveThreeLines",
     {{"a", "V", "100.00", ""}, {"b", "V", "200.00", ""}, {"c", "V", "300.00", ""}},
     kVatExclusive,
     "7",
     "42.00",
     "600.00",
     "0",
     {"7.00", "14.00", "21.00"}},
    {"ExclusiveDiscountFallsOnTheLastLine",
     {{"a", "V", "100.00", ""}, {"b", "V", "100.00", ""}},
     kVatExclusive,
     "7",
     "12.60",
     "200.00",
     "20.00",
     {"7.00", "5.60"}},
    {"InclusiveLineShareOfDiscount",
     {{"a", "V", "107.00", ""}, {"b", "V", "214.00", ""}},
     kVatInclusive,
     "7",
     "19.60",
     "321.00",
     "21.40",
     {"6.53", "13.07"}},
    {"InclusiveTotalZero",
     {{"a", "V", "107.00", "9.99"}, {"b", "V", "214.00", ""}, {"c", "V", "5.00", ""}},
     kVatInclusive,
     "7",
     "1.50",
     "0",
     "0",
     {"0.00", "0.00", "1.50"}},
    {"InclusiveHundredOverThreeLines",
     {{"a", "V", "100.00", ""}, {"b", "V", "100.00", ""}, {"c", "V", "100.00", ""}},
     kVatInclusive,
     "7",
     "19.63",
     "300.00",
     "0",
     {"6.54", "6.54", "6.55"}},
    {"ExclusiveHundredOverThreeLines",
     {{"a", "V", "33.33", ""}, {"b", "V", "33.33", ""}, {"c", "V", "33.34", ""}},
     kVatExclusive,
     "7",
     "7.00",
     "100.00",
     "0",
     {"2.33", "2.33", "2.34"}},
    {"OneCentOverTwoLines",
     {{"a", "V", "0.07", ""}, {"b", "V", "0.07", ""}},
     kVatExclusive,
     "7",
     "0.01",
     "0.14",
     "0",
     {"0.00", "0.01"}},
    {"SingleLineTakesTheWholeVatInEveryMode",
     {{"a", "V", "1,000.00", ""}},
     kVatNone,
     "7",
     "70.00",
     "1,000.00",
     "0",
     {"70.00"}},
    {"NoVatModeWritesZeroButTheLastLine",
     {{"a", "V", "100.00", ""}, {"b", "V", "100.00", ""}},
     kVatNone,
     "7",
     "0.00",
     "200.00",
     "0",
     {"0.00", "0.00"}},
    {"BlankDescriptionRowIsNeitherWrittenNorCounted",
     {{"a", "V", "100.00", ""}, {"  ", "V", "500.00", "keep"}, {"b", "", "50.00", "3.00"}, {"c", "V", "200.00", ""}},
     kVatExclusive,
     "7",
     "21.00",
     "350.00",
     "0",
     {"7.00", "keep", "0.00", "14.00"}},
    {"FlagIsCaseSensitiveAndTrimmed",
     {{"a", " V ", "100.00", ""}, {"b", "v", "100.00", ""}, {"c", "V", "100.00", ""}},
     kVatExclusive,
     "7",
     "14.00",
     "300.00",
     "0",
     {"7.00", "0.00", "7.00"}},
    // The last item line bears no VAT: the last line that does takes the remainder.
    {"RemainderGoesToTheLastVatLine",
     {{"a", "V", "100.00", ""}, {"b", "V", "200.00", ""}, {"c", "", "300.00", ""}},
     kVatExclusive,
     "7",
     "21.01",
     "600.00",
     "0",
     {"7.00", "14.01", "0.00"}},
    {"NoVatLineLastItemLineTakesTheDocumentVat",
     {{"a", "", "100.00", ""}, {"b", "", "200.00", ""}},
     kVatExclusive,
     "7",
     "1.00",
     "300.00",
     "0",
     {"0.00", "1.00"}},
    {"UnknownModeLeavesFlaggedCellsAndCountsThem",
     {{"a", "V", "100.00", "1.25"}, {"b", "V", "100.00", "2.00"}, {"c", "V", "100.00", ""}},
     5,
     "7",
     "10.00",
     "300.00",
     "0",
     {"1.25", "2.00", "6.75"}},
    {"LargeAmountsStayExact",
     {{"a", "V", "12,345,678.90", ""}, {"b", "V", "1,000.00", ""}},
     kVatInclusive,
     "7",
     "807,645.89",
     "12,346,678.90",
     "1,234.56",
     {"807,580.48", "65.41"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, VatSpreadTest, ::testing::ValuesIn(kVatCases),
                         [](const ::testing::TestParamInfo<VatCase>& info) { return std::string(info.param.name); });

TEST_F(GridTest, VatSpreadOnAHeaderOnlyGridWritesNothing) {
    fill({}, 11);
    us_calc_vat_perline(&grid, kDesc, kFlag, dec("7.00"), dec("7"), kAmount, kLineVat, kVatExclusive, dec("100"),
                        Decimal());
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.TextMatrix(0, kLineVat), QStringLiteral("H10"));
    EXPECT_EQ(uf_count_filled_rows(&grid, kDesc), 0);
}

TEST_F(GridTest, AVatSpreadThatFailsLeavesThePaintingAsItWas) {
    std::vector<QStringList> rows;
    for (const char* amount : {"100.00", "50.00"}) {
        QStringList cells(kLineVat);
        cells[kDesc - 1] = QStringLiteral("item");
        cells[kFlag - 1] = QStringLiteral("V");
        cells[kAmount - 1] = QString::fromLatin1(amount);
        rows.push_back(cells);
    }
    fill(rows, kLineVat + 1);
    for (bool paintingOn : {true, false}) {
        SCOPED_TRACE(paintingOn ? "painting on" : "painting held off by the caller");
        grid.setRedraw(paintingOn);
        // Inclusive VAT at a rate of -100 divides by zero: the failure reaches the caller.
        EXPECT_ANY_THROW(us_calc_vat_perline(&grid, kDesc, kFlag, dec("7.00"), dec("-100"), kAmount, kLineVat,
                                             kVatInclusive, dec("150"), Decimal()));
        EXPECT_EQ(grid.Redraw(), paintingOn);
    }
}

// ---- payment spread -----------------------------------------------------------------

struct PayCase {
    const char* name;
    std::vector<const char*> sources;
    const char* amount;
    std::vector<const char*> expected;  // "old" = untouched
};

void PrintTo(const PayCase& c, std::ostream* os) { *os << c.name; }

class PaySpreadTest : public GridTest, public ::testing::WithParamInterface<PayCase> {};

TEST_P(PaySpreadTest, SpreadsTheAmountOverTheOutstandingRows) {
    const PayCase& c = GetParam();
    std::vector<QStringList> rows;
    for (const char* s : c.sources)
        rows.push_back({QStringLiteral("doc"), QString::fromLatin1(s), QStringLiteral("old")});
    fill(rows, 4);

    us_spread_payamount(&grid, 2, 3, dec(c.amount));

    QStringList expected;
    for (const char* e : c.expected) expected << QString::fromLatin1(e);
    EXPECT_EQ(column(3), expected);

    // What was written adds up to the amount.
    Decimal written;
    bool any = false;
    for (int r = 1; r < grid.Rows(); ++r)
        if (grid.TextMatrix(r, 3) != QLatin1String("old")) {
            any = true;
            written += gobjKeelwork().GetNumberFromGrid(grid.TextMatrix(r, 3));
        }
    if (any) {
        EXPECT_EQ(written, dec(c.amount));
    }
}

const PayCase kPayCases[] = {
    {"StopsWhenUsedUp", {"100.00", "200.00", "300.00"}, "250", {"100.00", "150.00", "old"}},
    {"StopsExactlyAtARowAmount", {"100.00", "200.00", "300.00"}, "300", {"100.00", "200.00", "old"}},
    {"LastRowTakesTheExcess", {"100.00", "200.00", "300.00"}, "700", {"100.00", "200.00", "400.00"}},
    {"WholeOutstanding", {"100.00", "200.00", "300.00"}, "600", {"100.00", "200.00", "300.00"}},
    {"HundredOverThreeRows", {"33.33", "33.33", "33.33"}, "100.00", {"33.33", "33.33", "33.34"}},
    {"OneCentOverTwoRows", {"0.01", "0.01"}, "0.01", {"0.01", "old"}},
    {"AmountBelowTheFirstRow", {"100.00", "200.00"}, "40.50", {"40.50", "old"}},
    {"BlankSourcesArePassedOver", {"", "1,000.00", "", "500.00"}, "1,200.00", {"old", "1,000.00", "old", "200.00"}},
    // A zero amount as text: passed over, and the last real row still takes the rest.
    {"ZeroTextInTheMiddle", {"100.00", "0.00", "200.00"}, "500", {"100.00", "old", "400.00"}},
    {"ZeroTextAtTheEnd", {"100.00", "200.00", "0.00"}, "500", {"100.00", "400.00", "old"}},
    {"NoSource", {"", "0.00"}, "500", {"old", "old"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PaySpreadTest, ::testing::ValuesIn(kPayCases),
                         [](const ::testing::TestParamInfo<PayCase>& info) { return std::string(info.param.name); });

// ---- counts, sums and clearing --------------------------------------------------------

TEST_F(GridTest, CountsAndSumsReadFormattedAndEmptyCells) {
    fill({{QStringLiteral("1,234.50")},
          {QString()},
          {QStringLiteral("  ")},
          {QStringLiteral("0.25")},
          {QStringLiteral("-1,000.00")},
          {QStringLiteral(".5")},
          {QStringLiteral("123,456.00")}},
         2);
    EXPECT_EQ(uf_count_filled_rows(&grid, 1), 5);
    EXPECT_TRUE(grid.Redraw());
    EXPECT_EQ(sumGridColumn(&grid, 1), dec("123691.25"));
    // The header row is never counted.
    grid.setTextMatrix(0, 1, QStringLiteral("999.00"));
    EXPECT_EQ(sumGridColumn(&grid, 1), dec("123691.25"));
}

TEST_F(GridTest, ClearRowEmptiesFromTheFirstColumnToTheLast) {
    fill({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")},
          {QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g"), QStringLiteral("h")}},
         5);
    us_clear_grid_row(&grid, 1, 2);
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("a"));
    for (int c = 2; c < 5; ++c) EXPECT_TRUE(grid.TextMatrix(1, c).isEmpty()) << c;
    EXPECT_EQ(grid.TextMatrix(2, 4), QStringLiteral("h"));
    us_clear_grid_row2(&grid, 2, 1);
    for (int c = 1; c < 5; ++c) EXPECT_TRUE(grid.TextMatrix(2, c).isEmpty()) << c;
    EXPECT_TRUE(grid.Redraw());
}

// ---- current year ---------------------------------------------------------------------

TEST(CurrentYear, SelectsTheYearInTheYearLanguage) {
    ensureApplication();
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
