/*
 * Checks the arithmetic of a document's totals against worked figures, from one line's amount to
 * the grand total, and the split of the VAT back over the lines. Small builders turn decimal text
 * into lines and terms; computeTotals takes both, and its result feeds lineVats. TotalsKeeper
 * holds lines and terms between edits, and its totals are compared with a fresh computeTotals over
 * the same lines. The last tests go to the edge of the decimal(18,4) range, where a result that
 * does not fit has to come back as an SvError.
 */
#include "core/SvError.h"
#include "documents/DocumentTotals.h"
#include "support/TestPrinters.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Throws on a literal that does not parse, so a mistyped figure cannot pass for a value. The case
// table is built before main runs, and a bad figure there ends the program before a test starts.
Decimal dec(const char* text) {
    const auto d = Decimal::parse(QString::fromUtf8(text));
    if (!d) throw std::invalid_argument(text);
    return *d;
}

// The discount is an amount off the whole line, not per unit and not a percentage: 3 at 10 with
// discount 5 comes to 25.
TotalsLine line(const char* qty, const char* price, const char* discount = "0", bool vat = true) {
    return {dec(qty), dec(price), dec(discount), vat};
}
TotalsLine plain(const char* amount, bool vat = true) { return line("1", amount, "0", vat); }

TotalsTerms terms(VatMode mode, DocumentDiscount discount = {}, const char* rate = "7") {
    TotalsTerms t;
    t.vat = mode;
    t.vatRate = dec(rate);
    t.discount = discount;
    return t;
}

// The table fills these by position and they are all text, so reordering them would shift the
// figures without a compile error. With VAT included, afterDiscount is net of it: 1350 - 58.88 =
// 1291.12.
struct Expected {
    const char* total;
    const char* discount;
    const char* afterDiscount;
    const char* baseVat;
    const char* vat;
    const char* grandTotal;
};

// The name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits and underscores.
struct TotalsCase {
    const char* name;
    QVector<TotalsLine> lines;
    TotalsTerms terms;
    Expected expected;
};

void PrintTo(const TotalsCase& c, std::ostream* os) { *os << c.name; }

const auto kOnTop = VatMode::Exclusive;
const auto kIncluded = VatMode::Inclusive;
const auto kNoVat = VatMode::None;

// One VAT line of 1000 and one line of 500 without VAT, discount 150: 100 of it on the VAT line.
const QVector<TotalsLine> kMixed = {plain("1000"), plain("500", false)};

// A typed VAT replaces the computed one in vat but leaves afterDiscount alone. For 1070 with VAT
// included the computed VAT is 70, so afterDiscount is 1000; typing 75 gives baseVat 1070 - 75 =
// 995 and a grand total of 1000 + 75 = 1075.
TotalsTerms typed(VatMode mode, const char* vat) {
    TotalsTerms t = terms(mode);
    t.typedVat = dec(vat);
    return t;
}

// The discount is shared by amount: of 150 on 1500 the VAT line of 1000 bears 100, which leaves a
// base of 900. On top, the VAT is 900 x 7 / 100 = 63; included, it is 900 x 7 / 107 = 58.88.
// Halves round away from zero: 1.5 at 7% is 0.105 and gives 0.11, and -1.5 gives -0.11. The rows
// copy kMixed while the table is initialized, so kMixed has to be defined above it.
const TotalsCase kCases[] = {
    {"mixed_on_top",
     kMixed,
     terms(kOnTop, DocumentDiscount::amount(dec("150"))),
     {"1500", "150", "1350", "900", "63", "1413"}},
    {"mixed_included",
     kMixed,
     terms(kIncluded, DocumentDiscount::amount(dec("150"))),
     {"1500", "150", "1291.12", "841.12", "58.88", "1350"}},
    {"mixed_no_vat",
     kMixed,
     terms(kNoVat, DocumentDiscount::amount(dec("150"))),
     {"1500", "150", "1350", "900", "0", "1350"}},
    {"percent_discount",
     kMixed,
     terms(kOnTop, DocumentDiscount::percent(dec("10"))),
     {"1500", "150", "1350", "900", "63", "1413"}},
    {"percent_to_the_satang",
     {plain("33.33")},
     terms(kNoVat, DocumentDiscount::percent(dec("10"))),
     {"33.33", "3.33", "30", "30", "0", "30"}},
    {"typed_discount_to_the_satang",
     {plain("100")},
     terms(kNoVat, DocumentDiscount::amount(dec("10.005"))),
     {"100", "10.01", "89.99", "89.99", "0", "89.99"}},
    {"included_whole", {plain("1070")}, terms(kIncluded), {"1070", "0", "1000", "1000", "70", "1070"}},
    {"on_top_rounds_vat", {plain("333.33")}, terms(kOnTop), {"333.33", "0", "333.33", "333.33", "23.33", "356.66"}},
    {"half_satang_up", {plain("1.5")}, terms(kOnTop), {"1.5", "0", "1.5", "1.5", "0.11", "1.61"}},
    {"half_satang_negative", {plain("-1.5")}, terms(kOnTop), {"-1.5", "0", "-1.5", "-1.5", "-0.11", "-1.61"}},
    {"below_half_satang", {plain("100.05")}, terms(kOnTop), {"100.05", "0", "100.05", "100.05", "7", "107.05"}},
    // 2 x 1.0125 keeps 2.0250; the VAT is taken of the base rounded to 2.03.
    {"four_place_line", {line("2", "1.0125")}, terms(kOnTop), {"2.025", "0", "2.03", "2.03", "0.14", "2.17"}},
    {"line_discount_past_amount", {line("1", "10", "15")}, terms(kOnTop), {"-5", "0", "-5", "-5", "-0.35", "-5.35"}},
    {"return_lines",
     {plain("-1000"), plain("-500", false)},
     terms(kOnTop),
     {"-1500", "0", "-1500", "-1000", "-70", "-1570"}},
    {"zero_lines", {plain("0"), line("0", "25")}, terms(kIncluded), {"0", "0", "0", "0", "0", "0"}},
    // With VAT on top or included a total of 0 or less takes no discount; without VAT it does.
    {"no_lines_with_discount", {}, terms(kOnTop, DocumentDiscount::amount(dec("10"))), {"0", "10", "0", "0", "0", "0"}},
    {"no_lines_with_discount_included",
     {},
     terms(kIncluded, DocumentDiscount::amount(dec("10"))),
     {"0", "10", "0", "0", "0", "0"}},
    {"no_lines_with_discount_no_vat",
     {},
     terms(kNoVat, DocumentDiscount::amount(dec("10"))),
     {"0", "10", "-10", "0", "0", "-10"}},
    {"return_lines_with_discount",
     {plain("-1000")},
     terms(kOnTop, DocumentDiscount::amount(dec("50"))),
     {"-1000", "50", "-1000", "-1000", "-70", "-1070"}},
    {"discount_past_total",
     {plain("100")},
     terms(kOnTop, DocumentDiscount::amount(dec("150"))),
     {"100", "150", "-50", "-50", "-3.5", "-53.5"}},
    {"no_vat_lines_only", {plain("200", false)}, terms(kIncluded), {"200", "0", "200", "0", "0", "200"}},
    {"typed_vat_on_top", {plain("1000")}, typed(kOnTop, "75"), {"1000", "0", "1000", "1000", "75", "1075"}},
    {"typed_vat_included", {plain("1070")}, typed(kIncluded, "75"), {"1070", "0", "1000", "995", "75", "1075"}},
    {"typed_vat_ignored_without_vat", {plain("1000")}, typed(kNoVat, "75"), {"1000", "0", "1000", "1000", "0", "1000"}},
};

class TotalsTable : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(TotalsTable, ComputesEachTotalToItsPlaces) {
    const TotalsCase& c = GetParam();
    const DocumentTotals t = computeTotals(c.lines, c.terms);
    EXPECT_EQ(t.total, dec(c.expected.total));
    EXPECT_EQ(t.discount, dec(c.expected.discount));
    EXPECT_EQ(t.afterDiscount, dec(c.expected.afterDiscount));
    EXPECT_EQ(t.baseVat, dec(c.expected.baseVat));
    EXPECT_EQ(t.vat, dec(c.expected.vat));
    EXPECT_EQ(t.grandTotal, dec(c.expected.grandTotal));
    // What the voucher and the VAT register read agrees with the printed grand total.
    EXPECT_EQ(t.grandTotal, t.afterDiscount + t.vat);
    // The total is left out because it may keep four places: four_place_line has 2.025 there and
    // 2.03 in afterDiscount.
    for (Decimal satang : {t.discount, t.afterDiscount, t.baseVat, t.vat, t.grandTotal})
        EXPECT_EQ(satang, satang.rounded(2));
}

INSTANTIATE_TEST_SUITE_P(Cases, TotalsTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineAmount, KeepsFourPlacesHalfAwayFromZero) {
    // The product is rounded at the fourth place: 0.5 x 0.0001 = 0.00005 becomes 0.0001. Cutting
    // off the fifth digit would give 0.
    const struct {
        TotalsLine line;
        const char* amount;
    } cases[] = {
        {line("3", "10", "5"), "25"},        {line("2", "1.0125"), "2.025"},  {line("0.5", "0.0001"), "0.0001"},
        {line("-0.5", "0.0001"), "-0.0001"}, {line("0.3333", "3"), "0.9999"},
    };
    for (const auto& c : cases) EXPECT_EQ(lineAmount(c.line), dec(c.amount)) << c.amount;
}

TEST(DocumentTotals, SumsQuantitiesAndComputesTransportApart) {
    TotalsTerms t = terms(kOnTop);
    // Transport is quantity times rate to four places: 2.5 x 40.3333 = 100.83325, kept as
    // 100.8333. It stays out of the grand total, which is 230 for the goods plus 14 of VAT on the
    // 200 that bears it.
    t.transportQuantity = dec("2.5");
    t.transportRate = dec("40.3333");
    const DocumentTotals totals = computeTotals({line("2", "100"), line("3", "10", "0", false)}, t);
    EXPECT_EQ(totals.quantity, dec("5"));
    EXPECT_EQ(totals.vatLines, dec("200"));
    EXPECT_EQ(totals.transport, dec("100.8333"));
    EXPECT_EQ(totals.grandTotal, dec("244"));
}

TEST(DocumentTotals, DiscountRemembersWhichOneWasTyped) {
    EXPECT_EQ(computeTotals({plain("1000")}, terms(kNoVat, DocumentDiscount::amount(dec("50")))).discountPercent,
              Decimal());
    EXPECT_EQ(computeTotals({plain("1000")}, terms(kNoVat, DocumentDiscount::percent(dec("5")))).discountPercent,
              dec("5"));

    // The kind is told from the stored percentage: 5 beside an amount of 50 comes back as Percent,
    // while a percentage of 0 gives Amount, also when the amount is 0.
    const struct {
        const char* amount;
        const char* percent;
        DiscountKind kind;
        const char* value;
    } stored[] = {
        {"50", "0", DiscountKind::Amount, "50"},
        {"50", "5", DiscountKind::Percent, "5"},
        {"0", "0", DiscountKind::Amount, "0"},
    };
    for (const auto& s : stored) {
        const DocumentDiscount d = DocumentDiscount::fromStored(dec(s.amount), dec(s.percent));
        EXPECT_EQ(d.kind, s.kind) << s.amount << " " << s.percent;
        EXPECT_EQ(d.value, dec(s.value));
    }
}

// The lines' parts of the VAT add up to the document VAT whatever the rounding; the last
// VAT-bearing line takes the remainder, lines without VAT take none.
TEST(LineVats, AddUpToTheDocumentVat) {
    // In remainder_on_the_last_vat_line the document VAT is 0.3 x 7% = 0.021, so 0.02. The first
    // two lines take 0.01 each and the third is left with 0; rounding the three on their own would
    // add up to 0.03.
    const struct {
        const char* name;
        QVector<TotalsLine> lines;
        TotalsTerms terms;
        QVector<const char*> vats;
    } cases[] = {
        {"thirds", {plain("100"), plain("100"), plain("100")}, terms(kOnTop), {"7", "7", "7"}},
        {"remainder_on_the_last_vat_line",
         {plain("0.1"), plain("0.1"), plain("0.1"), plain("5", false)},
         terms(kOnTop),
         {"0.01", "0.01", "0", "0"}},
        {"discounted_included",
         {plain("1000"), plain("500", false), plain("107")},
         terms(kIncluded, DocumentDiscount::amount(dec("160.7"))),
         {"58.88", "0", "6.3"}},
        {"no_vat_lines", {plain("10", false)}, terms(kOnTop), {"0"}},
        {"returns", {plain("-100"), plain("-50")}, terms(kOnTop), {"-7", "-3.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentTotals t = computeTotals(c.lines, c.terms);
        const QVector<Decimal> vats = lineVats(c.lines, t);
        ASSERT_EQ(vats.size(), c.vats.size());
        Decimal sum;
        for (int i = 0; i < vats.size(); ++i) {
            EXPECT_EQ(vats[i], dec(c.vats[i])) << i;
            sum += vats[i];
        }
        if (!t.vatLines.isZero()) {
            EXPECT_EQ(sum, t.vat);
        }
    }
}

TEST(TotalsKeeper, EditsGiveWhatAFullComputationGives) {
    TotalsKeeper keeper;
    keeper.setTerms(terms(kOnTop, DocumentDiscount::percent(dec("10"))));
    QVector<TotalsLine> lines = {plain("100"), line("2", "50.125"), plain("30", false)};
    keeper.setLines(lines);

    // Reads lines by reference, so a step has to change that list and give the keeper the same
    // edit before calling this. The ASSERT returns from the lambda alone: it guards the loop over
    // the amounts, and the later steps still run.
    const auto same = [&](const char* step) {
        const DocumentTotals kept = keeper.totals();
        const DocumentTotals full = computeTotals(lines, keeper.terms());
        EXPECT_EQ(kept.total, full.total) << step;
        EXPECT_EQ(kept.vatLines, full.vatLines) << step;
        EXPECT_EQ(kept.quantity, full.quantity) << step;
        EXPECT_EQ(kept.grandTotal, full.grandTotal) << step;
        ASSERT_EQ(keeper.lineCount(), lines.size()) << step;
        for (int i = 0; i < lines.size(); ++i) EXPECT_EQ(keeper.amount(i), lineAmount(lines[i])) << step;
    };
    same("loaded");
    lines[1] = line("3", "50.125", "1");
    keeper.setLine(1, lines[1]);
    same("edited");
    // The amount stays 100 and the flag alone changes, so the total holds at 279.375 while
    // vatLines has to fall from 249.375 to 149.375. Adjusting the sums by the change in amount
    // would miss this.
    lines[0].bearsVat = false;
    keeper.setLine(0, lines[0]);
    same("VAT kind changed");
    lines.insert(1, plain("-20"));
    keeper.insertLine(1, lines[1]);
    same("inserted");
    lines.remove(0);
    keeper.removeLine(0);
    same("removed");
}

TEST(TotalsKeeper, TypedDiscountAmountSurvivesLineEdits) {
    TotalsKeeper keeper;
    keeper.setTerms(terms(kOnTop, DocumentDiscount::amount(dec("50"))));
    keeper.setLines({plain("1000")});
    keeper.setLine(0, plain("2000"));
    EXPECT_EQ(keeper.totals().discount, dec("50"));

    // New terms leave the loaded line in place. A percentage follows the edit, so 10 percent of
    // the new 3000 is 300.
    keeper.setTerms(terms(kOnTop, DocumentDiscount::percent(dec("10"))));
    keeper.setLine(0, plain("3000"));
    EXPECT_EQ(keeper.totals().discount, dec("300"));
}

// Past decimal(18,4) is refused with a message the caller shows, never a bare arithmetic error.
TEST(DocumentTotals, RefusesWhatPassesTheColumn) {
    const char* kMax = "99999999999999.9999";
    const auto refused = [](auto&& compute) {
        try {
            compute();
        } catch (const SvError& e) {
            EXPECT_EQ(e.number(), int(SvError::Overflow));
            EXPECT_EQ(e.description(), decimalOutOfRangeMessage());
            return true;
        } catch (...) {
            ADD_FAILURE() << "not an SvError";
            return true;
        }
        return false;
    };

    EXPECT_FALSE(refused([&] { computeTotals({plain("99999999999999.99", false)}, terms(kNoVat)); }));
    // The line fits its column, its total to the satang does not.
    EXPECT_TRUE(refused([&] { computeTotals({plain(kMax, false)}, terms(kNoVat)); }));
    EXPECT_TRUE(refused([&] { computeTotals({plain(kMax), plain("0.0001")}, terms(kNoVat)); }));
    EXPECT_TRUE(refused([&] { lineAmount(line("99999999999", "10000")); }));
    EXPECT_TRUE(refused([&] { computeTotals({plain(kMax)}, terms(kOnTop)); }));
    // The range holds below zero too. Without VAT a negative total still takes its discount, so
    // this comes to -180000000000000; with VAT on top the discount would be passed over and the
    // result would fit.
    EXPECT_TRUE(refused([&] {
        computeTotals({plain("-90000000000000")}, terms(kNoVat, DocumentDiscount::amount(dec("90000000000000"))));
    }));

    // A refused line leaves the kept sums as they were; a sum past the range is refused when read.
    TotalsKeeper keeper;
    // The sum, 100000000000000.9999, is past the range, yet setLines accepts it. The keeper has to
    // hold it exactly, so that the edit to -1 below can bring it back to 99999999999998.9999.
    keeper.setLines({plain(kMax, false), plain("1", false)});
    EXPECT_TRUE(refused([&] { keeper.setLine(1, line("99999999999", "10000")); }));
    EXPECT_EQ(keeper.amount(1), dec("1"));
    EXPECT_TRUE(refused([&] { keeper.totals(); }));
    keeper.setLine(1, plain("-1", false));
    EXPECT_EQ(keeper.totals().total, dec("99999999999998.9999"));
}

// A share of an amount up to the largest is an amount, the largest included; one satang
// past it is refused.
TEST(DocumentTotals, AShareUpToTheLargestAmountIsOne) {
    // The share is a x b / c to the satang. The first row multiplies two 18-digit figures, so the
    // product needs more room than the column before it is divided. Its quotient would round up
    // past the range and gives 99999999999999.99 instead, while 50000000000000.005 x 2 =
    // 100000000000000.01 is refused.
    struct Case {
        const char *a, *b, *c, *share;  // share: null when refused
    } cases[] = {
        {"99999999999999.9999", "99999999999999.9999", "99999999999999.9999", "99999999999999.99"},
        {"99999999999999.9999", "1", "1", "99999999999999.99"},
        {"-99999999999999.9999", "1", "1", "-99999999999999.99"},
        {"99999999999999.99", "1", "1", "99999999999999.99"},
        {"50000000000000.005", "2", "1", nullptr},
        {"-50000000000000.005", "2", "1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        if (c.share) {
            EXPECT_EQ(mulDivToSatang(dec(c.a), dec(c.b), dec(c.c)), dec(c.share));
        } else {
            EXPECT_THROW(mulDivToSatang(dec(c.a), dec(c.b), dec(c.c)), SvError);
        }
    }
}

// The VAT inside an included amount is found by dividing by 100 plus the rate, and a rate of -100
// makes that divisor 0.
TEST(DocumentTotals, RefusesARateThatDividesByZero) {
    EXPECT_THROW(computeTotals({plain("100")}, terms(kIncluded, {}, "-100")), SvError);
}

}  // namespace
