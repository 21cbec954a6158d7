/*
 * Checks fixed-point decimals kept as whole raw units, 10000 to one for Decimal and 100000 for
 * Decimal5, together with the wider sums they add up into. The static asserts settle at compile
 * time which types may mix; the rest runs as tables of cases or short tests. The helpers dec() and
 * sum() build values through parse(), so a parsing fault shows up in the arithmetic, rounding and
 * conversion tests as well. Two rules run through the expectations: a half rounds away from zero,
 * and a result outside the range is refused, never wrapped or clipped.
 */
#include "core/Decimal.h"
#include "support/TestPrinters.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <stdexcept>
#include <type_traits>

// Other headers may forward-declare the type.
class Decimal;

// Stands outside the unnamed namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, which searches the namespace of the argument's type. Inside the unnamed namespace it
// would not be found for a type declared globally.
void PrintTo(const Decimal5& d, std::ostream* os) { *os << d.toString().toStdString(); }

namespace {

// Eighteen nines, 999999999999999999, which reads as 99999999999999.9999 at four places. The range
// is symmetric, so -kMax is the lowest value.
constexpr std::int64_t kMax = Decimal::kMaxRaw;

// Turns a literal into a value for the tests. Text that parse() refuses throws with the text as
// its message, so a mistyped literal fails by name and the empty optional is never dereferenced.
Decimal dec(const char* text) {
    const auto d = Decimal::parse(QString::fromUtf8(text));
    if (!d) throw std::invalid_argument(text);
    return *d;
}

// Asks whether a + b compiles and yields false where it does not, which lets a static_assert prove
// that a mix of types is forbidden without breaking the build.
template <class A, class B>
concept Addable = requires(A a, B b) {
    a + b;
};
// Needs both == and < to compile. Its negation therefore shows that at least one of the two is
// missing, not necessarily both.
template <class A, class B>
concept Comparable = requires(A a, B b) {
    a == b;
    a < b;
};

// Scale and unit have to move together: the unit is ten to the power of the scale. The raw numbers
// written out in the tables below depend on these values.
static_assert(Decimal::kScale == 4 && Decimal::kUnit == 10000);
static_assert(Decimal5::kScale == 5 && Decimal5::kUnit == 100000);
// A whole number is scaled on construction, so 3 becomes 3 * 10000 = 30000 raw, while fromRaw()
// takes its argument as raw units already. Being in a static_assert, these calls must also stay
// usable in constant expressions.
static_assert(Decimal(3).raw() == 30000 && Decimal(-3LL).raw() == -30000);
static_assert(Decimal::fromRaw(-5).abs().raw() == 5);
static_assert(std::is_trivially_copyable_v<Decimal>);
// An int may stand beside a Decimal because a whole number converts implicitly. The asserts below
// shut out the other scale and double: the first has to go through from(), the second through
// fromDouble(), which can answer that there is no value.
static_assert(Addable<Decimal, Decimal> && Addable<Decimal, int> && Comparable<Decimal, int>);
static_assert(!Addable<Decimal, Decimal5> && !Comparable<Decimal, Decimal5>);
static_assert(!Addable<Decimal, double>);

// ---------------------------------------------------------------- parse

struct ParseCase {
    const char* text;
    // The expected value in units of 0.0001, so "12.5" is 125000. An empty optional means that the
    // text must be refused.
    std::optional<std::int64_t> raw;
};

// Shares the unnamed namespace with ParseCase, which is where argument-dependent lookup searches
// for it. The quotes keep blank and space-padded texts visible in the test output.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class DecimalParse : public testing::TestWithParam<ParseCase> {};

TEST_P(DecimalParse, GivesRawOrNothing) {
    const ParseCase& c = GetParam();
    const auto d = Decimal::parse(QString::fromUtf8(c.text));
    // Has to be an ASSERT: once both sides agree on having a value, a filled d guarantees that
    // c.raw may be dereferenced below.
    ASSERT_EQ(d.has_value(), c.raw.has_value()) << '"' << c.text << '"';
    if (d) {
        EXPECT_EQ(d->raw(), *c.raw) << '"' << c.text << '"';
    }
}

// Rounding looks at the fifth decimal alone. "1.23455" has a 5 there and goes from 12345 to 12346,
// while "1.23454999" has a 4 and stays at 12345 whatever follows. By the same rule
// 99999999999999.99994999 still lands on kMax. Leading zeros do not count towards the digits, so a
// long run of them before a 1 is still 10000 raw.
INSTANTIATE_TEST_SUITE_P(
    Valid, DecimalParse,
    testing::Values(ParseCase{"0", 0}, ParseCase{"-0", 0}, ParseCase{"1", 10000}, ParseCase{"-1", -10000},
                    ParseCase{"+1", 10000}, ParseCase{"  12.5 ", 125000}, ParseCase{"\t7\n", 70000},
                    ParseCase{".5", 5000}, ParseCase{"-.5", -5000}, ParseCase{"5.", 50000},
                    ParseCase{"00012.0100", 120100}, ParseCase{"000000000000000000000000001", 10000},
                    ParseCase{"1,234,567.891", 12345678910}, ParseCase{"-1,000", -10000000},
                    ParseCase{"999,999.9999", 9999999999}, ParseCase{"0.0001", 1},
                    // fifth place rounds half away from zero, both signs
                    ParseCase{"0.00005", 1}, ParseCase{"-0.00005", -1}, ParseCase{"0.000049999999", 0},
                    ParseCase{"-0.000049999999", 0}, ParseCase{"1.23455", 12346}, ParseCase{"-1.23455", -12346},
                    ParseCase{"1.23454999", 12345}, ParseCase{"2.99995", 30000}, ParseCase{"-2.99995", -30000},
                    // range edge
                    ParseCase{"99999999999999.9999", kMax}, ParseCase{"-99999999999999.9999", -kMax},
                    ParseCase{"99,999,999,999,999.9999", kMax}, ParseCase{"99999999999999.99994999", kMax},
                    ParseCase{"-99999999999999.99994", -kMax}));

// Refused texts fall into three groups: those that are no plain number, those with misplaced
// commas, and those past the range. 99999999999999.99995 belongs to the last group because its
// fifth decimal carries it to 100000000000000.0000, one raw unit above kMax. Exponents, hex and
// Thai digits are refused as well, so the accepted digits are narrower than what Unicode calls a
// digit.
INSTANTIATE_TEST_SUITE_P(
    Invalid, DecimalParse,
    testing::Values(ParseCase{"", std::nullopt}, ParseCase{"   ", std::nullopt}, ParseCase{".", std::nullopt},
                    ParseCase{"-", std::nullopt}, ParseCase{"+", std::nullopt}, ParseCase{"-.", std::nullopt},
                    ParseCase{"abc", std::nullopt}, ParseCase{"12a", std::nullopt}, ParseCase{"1.2.3", std::nullopt},
                    ParseCase{"1e5", std::nullopt}, ParseCase{"0x10", std::nullopt}, ParseCase{"--5", std::nullopt},
                    ParseCase{"+-5", std::nullopt}, ParseCase{"- 5", std::nullopt}, ParseCase{"5-", std::nullopt},
                    ParseCase{"1 234", std::nullopt}, ParseCase{"1.-5", std::nullopt}, ParseCase{"๕", std::nullopt},
                    // commas: integer part only, groups of three
                    ParseCase{"1,23", std::nullopt}, ParseCase{"1234,567", std::nullopt},
                    ParseCase{",123", std::nullopt}, ParseCase{"1,,234", std::nullopt},
                    ParseCase{"1,234,", std::nullopt}, ParseCase{"1,2345", std::nullopt},
                    ParseCase{"1.234,5", std::nullopt}, ParseCase{"1,234.567,8", std::nullopt},
                    // out of range, including by rounding at the fifth place
                    ParseCase{"100000000000000", std::nullopt}, ParseCase{"-100000000000000", std::nullopt},
                    ParseCase{"99999999999999.99995", std::nullopt}, ParseCase{"-99999999999999.99995", std::nullopt},
                    ParseCase{"123456789012345678901234567890", std::nullopt}));

// ---------------------------------------------------------------- text

struct TextCase {
    // Given raw, so that these cases do not depend on parse().
    std::int64_t raw;
    int places;
    // Expected from toString(), without thousands separators; the next field is the same number
    // from format(), with them.
    const char* plain;
    const char* formatted;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.raw << " @" << c.places; }

class DecimalText : public testing::TestWithParam<TextCase> {};

// Both methods get the same value and places, so their results may differ in the separators but
// not in rounding or sign.
TEST_P(DecimalText, ToStringAndFormat) {
    const TextCase& c = GetParam();
    const Decimal d = Decimal::fromRaw(c.raw);
    EXPECT_EQ(d.toString(c.places), QString::fromUtf8(c.plain)) << c.raw << " @" << c.places;
    EXPECT_EQ(d.format(c.places), QString::fromUtf8(c.formatted)) << c.raw << " @" << c.places;
}

// Rounding comes before both sign and grouping. 9999950 is 999.995, which becomes 1000.00 at two
// places and so gains a comma; -40 is -0.0040, which becomes 0.00 and loses its minus. kMax at two
// places prints 100000000000000.00, a figure no Decimal can hold, so the text has to be made
// without going through a rounded Decimal.
INSTANTIATE_TEST_SUITE_P(Table, DecimalText,
                         testing::Values(TextCase{0, 2, "0.00", "0.00"}, TextCase{0, 0, "0", "0"},
                                         TextCase{12345678910, 2, "1234567.89", "1,234,567.89"},
                                         TextCase{-12345678910, 2, "-1234567.89", "-1,234,567.89"},
                                         TextCase{50, 2, "0.01", "0.01"}, TextCase{-50, 2, "-0.01", "-0.01"},
                                         TextCase{40, 2, "0.00", "0.00"}, TextCase{-40, 2, "0.00", "0.00"},
                                         TextCase{-1, 3, "0.000", "0.000"}, TextCase{-1, 4, "-0.0001", "-0.0001"},
                                         TextCase{12345, 4, "1.2345", "1.2345"}, TextCase{12345, 3, "1.235", "1.235"},
                                         TextCase{-12345, 3, "-1.235", "-1.235"}, TextCase{15000, 0, "2", "2"},
                                         TextCase{-15000, 0, "-2", "-2"}, TextCase{9995000, 2, "999.50", "999.50"},
                                         TextCase{9999950, 2, "1000.00", "1,000.00"},
                                         TextCase{1000000000, 0, "100000", "100,000"}, TextCase{5, 1, "0.0", "0.0"},
                                         TextCase{kMax, 4, "99999999999999.9999", "99,999,999,999,999.9999"},
                                         TextCase{-kMax, 4, "-99999999999999.9999", "-99,999,999,999,999.9999"},
                                         TextCase{kMax, 2, "100000000000000.00", "100,000,000,000,000.00"},
                                         // places outside 0..4 are clamped
                                         TextCase{12345, 7, "1.2345", "1.2345"}, TextCase{12345, -1, "1", "1"}));

// The defaults differ on purpose of use: toString() keeps all four places and so loses nothing,
// while format() rounds to two for display.
TEST(DecimalTextDefaults, PlainHasFourPlacesDisplayHasTwo) {
    const Decimal d = dec("1234.5");
    EXPECT_EQ(d.toString(), "1234.5000");
    EXPECT_EQ(d.format(), "1,234.50");
}

TEST(DecimalTextRoundTrip, EighteenDigits) {
    for (const char* text :
         {"99999999999999.9999", "-99999999999999.9999", "12345678901234.5678", "-0.0001", "0.0000"}) {
        // Eighteen digits are more than a double can carry, so a conversion that passed through
        // one would change the last digits here.
        const Decimal d = dec(text);
        EXPECT_EQ(d.toString(), text);
        EXPECT_EQ(Decimal::parse(d.toString()), d);
        // The 4 matters: with its default of two places format() would drop digits and the value
        // could not come back. Parsing also has to accept the commas that format() puts in.
        EXPECT_EQ(Decimal::parse(d.format(4)), d);
    }
}

// ---------------------------------------------------------------- rounded

TEST(DecimalRounded, HalfAwayFromZero) {
    // Places are held within 0 to 4 here too: 9 leaves 1.2345 as it is, and -2 acts like 0,
    // turning 1.5 into 2.
    struct Case {
        const char* in;
        int places;
        const char* out;
    };
    const Case cases[] = {
        {"1.2345", 3, "1.235"}, {"-1.2345", 3, "-1.235"}, {"1.2344", 3, "1.234"},  {"2.5", 0, "3"},
        {"-2.5", 0, "-3"},      {"2.4999", 0, "2"},       {"0.005", 2, "0.01"},    {"-0.005", 2, "-0.01"},
        {"-0.0049", 2, "0"},    {"1.2345", 4, "1.2345"},  {"1.2345", 9, "1.2345"}, {"1.5", -2, "2"},
    };
    for (const Case& c : cases) EXPECT_EQ(dec(c.in).rounded(c.places), dec(c.out)) << c.in << " @" << c.places;
    // Rounding kMax to two places would give 100000000000000.00, above the range. rounded() has to
    // return a Decimal, so it throws where toString(2) can still print the figure.
    EXPECT_THROW(Decimal::fromRaw(kMax).rounded(2), std::overflow_error);
}

// Whether a value shows more than `places` decimals, at the ends of the range too, where
// rounding to compare would leave it.
TEST(DecimalRounded, PlacesBeyondNeverThrows) {
    // kMax - 9999 is 999999999999990000 raw, a whole number, so it shows nothing beyond 0 places.
    // A raw 5 is 0.0005, and with -1 places counted as 0 it does show more.
    struct Case {
        std::int64_t raw;
        int places;
        bool beyond;
    };
    const Case cases[] = {
        {kMax, 2, true},  {-kMax, 2, true},  {kMax, 4, false},   {kMax - 9999, 0, false}, {12500, 2, false},
        {12501, 2, true}, {-12510, 2, true}, {-12000, 1, false}, {5, -1, true},           {0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decimal::fromRaw(c.raw).hasPlacesBeyond(c.places), c.beyond) << c.raw << " @" << c.places;
}

// A number too large for the range is told apart from text that is no number.
TEST(DecimalParse, PastRangeIsToldApart) {
    // Range is judged after rounding: a fifth decimal of 5 pushes 99999999999999.99995 out, while
    // a 4 leaves the value inside. "1e20" gives false although the number would be huge, because
    // text with an exponent is not accepted as a number at all.
    const struct {
        const char* text;
        bool past;
    } cases[] = {
        {"99999999999999.9999", false},
        {"100000000000000", true},
        {"-100000000000000", true},
        {" 99999999999999.99995 ", true},
        {"999,999,999,999,999.00", true},
        {"12x", false},
        {"", false},
        {"1e20", false},
        {"-99999999999999.99994", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Decimal::isPastRange(QString::fromLatin1(c.text)), c.past) << c.text;
}

// ---------------------------------------------------------------- arithmetic

TEST(DecimalArithmetic, AddAndSubtractAreExact) {
    // On raw units this is 1000 + 2000 = 3000, an integer sum with no remainder. The same sum in
    // doubles does not equal 0.3.
    EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.3"));
    EXPECT_TRUE((dec("0.3") - dec("0.1") - dec("0.2")).isZero());

    // Relies on a default-constructed Decimal being zero. Ten thousand steps of 100 raw units make
    // exactly 1000000, which is 100; the way back must end on zero with no drift.
    Decimal sum;
    const Decimal cent = dec("0.01");
    for (int i = 0; i < 10000; ++i) sum += cent;
    EXPECT_EQ(sum, Decimal(100));
    for (int i = 0; i < 10000; ++i) sum -= cent;
    EXPECT_TRUE(sum.isZero());

    // Sums that land exactly on an end of the range are valid; the limit is inclusive on both
    // sides.
    EXPECT_EQ(Decimal::fromRaw(kMax - 1) + Decimal::fromRaw(1), Decimal::fromRaw(kMax));
    EXPECT_TRUE((Decimal::fromRaw(kMax) + Decimal::fromRaw(-kMax)).isZero());
    EXPECT_EQ(-Decimal::fromRaw(kMax) - Decimal::fromRaw(0), Decimal::fromRaw(-kMax));
}

struct OpCase {
    // '*' multiplies; any other character divides.
    char op;
    const char* a;
    const char* b;
    const char* result;
};

void PrintTo(const OpCase& c, std::ostream* os) { *os << c.a << ' ' << c.op << ' ' << c.b; }

class DecimalMulDiv : public testing::TestWithParam<OpCase> {};

// Checks the binary operator against the table, then requires the compound form, applied to a copy
// of a, to give the same value, so the two cannot drift apart in rounding.
TEST_P(DecimalMulDiv, RoundsHalfAwayFromZero) {
    const OpCase& c = GetParam();
    const Decimal a = dec(c.a), b = dec(c.b);
    const Decimal r = c.op == '*' ? a * b : a / b;
    EXPECT_EQ(r, dec(c.result)) << c.a << ' ' << c.op << ' ' << c.b << " = " << r.toString().toStdString();
    // compound forms agree
    Decimal x = a;
    if (c.op == '*')
        x *= b;
    else
        x /= b;
    EXPECT_EQ(x, r);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecimalMulDiv,
    testing::Values(
        OpCase{'/', "1", "3", "0.3333"}, OpCase{'/', "2", "3", "0.6667"}, OpCase{'/', "-2", "3", "-0.6667"},
        OpCase{'/', "2", "-3", "-0.6667"}, OpCase{'/', "-2", "-3", "0.6667"}, OpCase{'/', "0.0003", "2", "0.0002"},
        OpCase{'/', "-0.0003", "2", "-0.0002"}, OpCase{'/', "0.0001", "3", "0"}, OpCase{'/', "100", "7", "14.2857"},
        OpCase{'/', "-100", "7", "-14.2857"}, OpCase{'/', "1", "8", "0.125"}, OpCase{'/', "1", "0.0001", "10000"},
        OpCase{'/', "0.0001", "0.0002", "0.5"}, OpCase{'/', "99999999999999.9999", "1", "99999999999999.9999"},
        OpCase{'/', "99999999999999.9999", "-3", "-33333333333333.3333"}, OpCase{'*', "0.0001", "0.5", "0.0001"},
        OpCase{'*', "-0.0001", "0.5", "-0.0001"}, OpCase{'*', "0.0001", "-0.5", "-0.0001"},
        OpCase{'*', "0.0001", "0.4999", "0"}, OpCase{'*', "1.5", "1.5", "2.25"}, OpCase{'*', "-1.5", "-1.5", "2.25"},
        OpCase{'*', "1234.56", "0.07", "86.4192"}, OpCase{'*', "1.2345", "1.2345", "1.524"},
        OpCase{'*', "-1.2345", "1.2345", "-1.524"}, OpCase{'*', "0.0015", "0.0333", "0"},
        OpCase{'*', "0.0015", "0.0334", "0.0001"}, OpCase{'*', "99999999999999.9999", "0.5", "50000000000000"},
        OpCase{'*', "99999999999999.9999", "1", "99999999999999.9999"},
        OpCase{'*', "9999999.9999", "9999999.9999", "99999999998000"}));

TEST(DecimalArithmetic, OverflowAndDivisionByZeroThrow) {
    const Decimal max = Decimal::fromRaw(kMax);
    // The smallest step, 0.0001, and so the least that can push a value past the end.
    const Decimal tick = Decimal::fromRaw(1);
    EXPECT_THROW(max + tick, std::overflow_error);
    EXPECT_THROW(-max - tick, std::overflow_error);
    EXPECT_THROW(-max + -max, std::overflow_error);
    EXPECT_THROW(max * max, std::overflow_error);
    EXPECT_THROW(max * dec("1.0001"), std::overflow_error);
    EXPECT_THROW(-max * dec("1.0001"), std::overflow_error);
    EXPECT_THROW(max / dec("0.5"), std::overflow_error);
    // The quotient is 10000 and valid; it is the multiplication by 10000000000 that reaches 10^14
    // and throws.
    EXPECT_THROW(Decimal(1) / tick * dec("10000000000"), std::overflow_error);
    // Scaled, this is 10^18, one more than kMax but still well within a 64-bit integer. The
    // constructor therefore has to check against the decimal range and cannot rely on integer
    // overflow.
    EXPECT_THROW(Decimal(100000000000000LL), std::overflow_error);
    EXPECT_THROW(Decimal(-100000000000000LL), std::overflow_error);
    EXPECT_EQ(Decimal(99999999999999LL).raw(), 999999999999990000LL);

    // A zero divisor has its own exception type, so callers can tell it from a result that is too
    // large. Zero divided by zero counts as this case too.
    EXPECT_THROW(Decimal(1) / Decimal(), std::domain_error);
    EXPECT_THROW(Decimal() / Decimal(), std::domain_error);
    Decimal x = 5;
    // The checks on x after each throw require the compound operators to store their result only
    // once it is known to be valid.
    EXPECT_THROW(x /= Decimal(0), std::domain_error);
    EXPECT_EQ(x, Decimal(5));  // a failed operation leaves the value alone
    EXPECT_THROW(x += max, std::overflow_error);
    EXPECT_EQ(x, Decimal(5));
}

// ---------------------------------------------------------------- doubles

TEST(DecimalDouble, FromDoubleTakesTheShortestText) {
    // fromDouble() works from the shortest decimal text that reads back as the same double, then
    // rounds that text as parse() would. 0.1 + 0.2 reads 0.30000000000000004 and gives 3000.
    // 1.00005 ends in a 5 at the fifth place and goes up to 10001, whichever side of the half its
    // binary value lies on. NaN, the infinities and values out of range give no result rather than
    // an exception.
    struct Case {
        double value;
        std::optional<std::int64_t> raw;
    };
    const Case cases[] = {
        {0.1 + 0.2, 3000},
        {0.3, 3000},
        {1.00005, 10001},  // typed as 1.00005, rounds like the text
        {-1.00005, -10001},
        {2.675, 26750},
        {1234.5678, 12345678},
        {-1234.5678, -12345678},
        {0.00005, 1},
        {-0.00005, -1},
        {0.000049, 0},
        {-0.0, 0},
        {5e-324, 0},
        {99999999999999.98, 999999999999999800},
        {1e14, std::nullopt},
        {-1e14, std::nullopt},
        {1e300, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {-std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto d = Decimal::fromDouble(c.value);
        ASSERT_EQ(d.has_value(), c.raw.has_value()) << c.value;
        if (d) {
            EXPECT_EQ(d->raw(), *c.raw) << c.value;
        }
    }
}

TEST(DecimalDouble, TypedValuesRoundTrip) {
    // A fixed seed repeats the same sequence on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937_64 rng(874);
    // up to 15 significant digits: what a double holds exactly as text
    std::uniform_int_distribution<std::int64_t> wide(-999999999999999LL, 999999999999999LL);
    for (int i = 0; i < 200000; ++i) {
        // The first 100000 rounds walk through each raw value from -50000 to 49999, that is
        // -5.0000 to 4.9999, where signs and small fractions matter. The rest are random values of
        // up to 15 digits.
        const std::int64_t raw = i < 100000 ? i - 50000 : wide(rng);
        const Decimal d = Decimal::fromRaw(raw);
        const auto back = Decimal::fromDouble(d.toDouble());
        ASSERT_TRUE(back.has_value()) << raw;
        ASSERT_EQ(back->raw(), raw);
        // The same trip with the double read from text by Qt, so both ways of reaching a double
        // must lead back to d.
        ASSERT_EQ(Decimal::fromDouble(d.toString().toDouble()), d);
    }
}

TEST(DecimalDouble, NearestDoubleOverTheWholeRange) {
    std::mt19937_64 rng(1874);
    std::uniform_int_distribution<std::int64_t> all(-Decimal::kMaxRaw, Decimal::kMaxRaw);
    for (int i = 0; i < 200000; ++i) {
        const Decimal d = Decimal::fromRaw(all(rng));
        // Held in a named variable because from_chars reads through pointers into its buffer.
        const QByteArray text = d.toString().toLatin1();
        double nearest = 0;
        std::from_chars(text.constData(), text.constData() + text.size(), nearest);
        ASSERT_EQ(d.toDouble(), nearest) << text.constData();
    }
    // The raw value 10000000000000001 lies above 2^53 and has no exact double. Converting it first
    // gives 10^16, and dividing by 10000 then gives 1000000000000 flat, although the nearest
    // double to the decimal is a different one. The result must come from a single rounding.
    EXPECT_EQ(dec("1000000000000.0001").toDouble(), 1000000000000.0001);
}

// ---------------------------------------------------------------- QVariant

TEST(DecimalVariant, RoundTripAndCompare) {
    // Comparison inside QVariant uses the type's own operators through its metatype, and
    // toString() depends on a conversion to QString being known to Qt. Without these, equal values
    // would not compare equal and the text would come out empty.
    const Decimal d = dec("-1234.5678");
    const QVariant v = QVariant::fromValue(d);
    EXPECT_EQ(v.metaType(), QMetaType::fromType<Decimal>());
    EXPECT_STREQ(v.metaType().name(), "Decimal");
    ASSERT_TRUE(v.canConvert<Decimal>());
    EXPECT_EQ(v.value<Decimal>(), d);

    EXPECT_EQ(v, QVariant::fromValue(dec("-1234.5678")));
    EXPECT_NE(v, QVariant::fromValue(dec("-1234.5677")));
    EXPECT_EQ(QVariant::compare(v, QVariant::fromValue(Decimal(0))), QPartialOrdering::Less);
    EXPECT_EQ(v.toString(), "-1234.5678");

    // The five-place type needs a metatype of its own; otherwise a variant could hand back a raw
    // value read at the wrong scale.
    const QVariant v5 = QVariant::fromValue(*Decimal5::parse(u"1.00005"));
    EXPECT_EQ(v5.value<Decimal5>().raw(), 100005);
    EXPECT_EQ(v5.toString(), "1.00005");
    EXPECT_NE(v5.metaType(), v.metaType());
}

// ---------------------------------------------------------------- five places

TEST(DecimalFivePlaces, ParsesTextAndCalculatesAtFivePlaces) {
    // The rounding rule moves one place along: here the sixth decimal decides, so 1.234565 goes
    // from 123456 to 123457.
    EXPECT_EQ(Decimal5::parse(u"1.234565")->raw(), 123457);
    EXPECT_EQ(Decimal5::parse(u"-1.234565")->raw(), -123457);
    EXPECT_EQ(Decimal5::parse(u"9,999,999,999,999.99999")->raw(), Decimal5::kMaxRaw);
    // Still eighteen digits in all, but five of them are decimals, which leaves thirteen before
    // the point instead of fourteen.
    EXPECT_FALSE(Decimal5::parse(u"10000000000000"));
    EXPECT_FALSE(Decimal5::parse(u"9999999999999.999995"));
    EXPECT_EQ(Decimal5::fromDouble(0.1 + 0.2)->raw(), 30000);

    const Decimal5 one = 1, three = 3;
    EXPECT_EQ((one / three).toString(), "0.33333");
    EXPECT_EQ((Decimal5(2) / three).format(5), "0.66667");
    // The default of format() stays at two places whatever the scale, so all five have to be asked
    // for.
    EXPECT_EQ((-Decimal5(2) / three).format(), "-0.67");
    EXPECT_EQ(Decimal5::fromRaw(-5).toString(4), "-0.0001");
    EXPECT_THROW(Decimal5::fromRaw(Decimal5::kMaxRaw) + Decimal5::fromRaw(1), std::overflow_error);
}

TEST(DecimalFivePlaces, ConvertsBetweenScales) {
    // Going to five places multiplies the raw value by ten and loses nothing. Going back divides
    // by ten and rounds: 100005 becomes 10000.5 and then 10001, while 100004 becomes 10000.
    EXPECT_EQ(Decimal5::from(dec("1.2345")).raw(), 123450);
    EXPECT_EQ(Decimal::from(*Decimal5::parse(u"1.00005")), dec("1.0001"));
    EXPECT_EQ(Decimal::from(*Decimal5::parse(u"-1.00005")), dec("-1.0001"));
    EXPECT_EQ(Decimal::from(*Decimal5::parse(u"1.00004")), dec("1"));
    // The largest five-place value rounds up to fourteen digits before the point, which Decimal
    // can still hold, so this direction does not overflow even at the end.
    EXPECT_EQ(Decimal::from(Decimal5::fromRaw(Decimal5::kMaxRaw)), dec("10000000000000"));
    EXPECT_EQ(Decimal::from(dec("7.5")), dec("7.5"));
    // Fourteen digits before the point do not fit into five places, so widening the scale can
    // overflow although it never rounds.
    EXPECT_THROW(Decimal5::from(Decimal::fromRaw(kMax)), std::overflow_error);
    EXPECT_THROW(Decimal5::from(dec("-10000000000000")), std::overflow_error);
    EXPECT_EQ(Decimal5::from(dec("9999999999999.9999")).raw(), 999999999999999990LL);
}

// ---------------------------------------------------------------- sums

static_assert(std::is_convertible_v<Decimal, DecimalSum> && !std::is_convertible_v<DecimalSum, Decimal>);
// An amount widens to its sum implicitly, but the way back must be spelled out with narrowed(),
// since it can fail. Sums of different scales do not mix, just as amounts do not.
static_assert(!std::is_convertible_v<Decimal5, DecimalSum> && !Addable<DecimalSum, Decimal5Sum>);
static_assert(Addable<DecimalSum, Decimal> && Comparable<DecimalSum, Decimal>);

// The counterpart of dec() for sums: text that is refused throws instead of giving an empty
// optional.
DecimalSum sum(const char* text) {
    const auto d = DecimalSum::parse(QString::fromUtf8(text));
    if (!d) throw std::invalid_argument(text);
    return *d;
}

// What the columns add up to past their 18 digits, the issue's figures among them: exact,
// written and read back whole, given back as an amount only where one holds it.
TEST(DecimalSum, HoldsWhatAmountsAddUpToPastEighteenDigits) {
    const Decimal opening = dec("87654321098765.43");
    const Decimal creation = dec("99999999999999.99");
    // The first operand is widened before the addition. Adding the two amounts as Decimal would
    // overflow, since the total needs fifteen digits before the point.
    const DecimalSum both = DecimalSum(opening) + creation;
    EXPECT_EQ(both.toString(), "187654321098765.4200");
    EXPECT_EQ(both.format(), "187,654,321,098,765.42");
    EXPECT_EQ(both, sum("187,654,321,098,765.42"));
    // fitsNarrow() asks without throwing, while narrowed() throws on a sum too large for an
    // amount. Once opening is taken off again, what is left fits and narrows normally.
    EXPECT_FALSE(both.fitsNarrow());
    EXPECT_THROW(both.narrowed(), std::overflow_error);
    EXPECT_TRUE((both - opening - creation).isZero());
    EXPECT_EQ((both - opening).narrowed(), creation);
    EXPECT_EQ(-both, sum("-187654321098765.42"));
    EXPECT_EQ((-both).format(), "-187,654,321,098,765.42");
    EXPECT_EQ((-both).abs(), both);
    EXPECT_GT(both, DecimalSum(creation));
    EXPECT_EQ(both.toDouble(), 187654321098765.42);

    // A million of the largest amount, and the range's ends.
    DecimalSum many;
    for (int i = 0; i < 1000000; ++i) many += Decimal::fromRaw(kMax);
    EXPECT_EQ(many.toString(), "99999999999999999900.0000");
    // Thirty-four digits before the point and four after it, 38 in all, so the raw value of a sum
    // does not fit into 64 bits.
    const DecimalSum top = sum("9999999999999999999999999999999999.9999");
    EXPECT_EQ(top.raw(), DecimalSum::kMaxRaw);
    EXPECT_EQ(top.format(4), "9,999,999,999,999,999,999,999,999,999,999,999.9999");
    EXPECT_EQ(sum("  -9999999999999999999999999999999999.99994 ").raw(), -DecimalSum::kMaxRaw);
    EXPECT_FALSE(DecimalSum::parse(u"10000000000000000000000000000000000"));
    EXPECT_TRUE(DecimalSum::isPastRange(u"10000000000000000000000000000000000"));
    EXPECT_FALSE(DecimalSum::isPastRange(u"12x"));
    EXPECT_FALSE(DecimalSum::parse(u"1,00,000"));
    // Near this size doubles lie 0.03125 apart, so 187654321098765.4 already names the same double
    // as the literal. The shortest text has one decimal, and the final 2 is gone before
    // fromDouble() sees the value.
    EXPECT_EQ(DecimalSum::fromDouble(187654321098765.42)->format(), "187,654,321,098,765.40");  // its shortest text
    EXPECT_EQ(DecimalSum::fromDouble(1e20)->format(), "100,000,000,000,000,000,000.00");
    EXPECT_EQ(DecimalSum::fromDouble(0.1 + 0.2), sum("0.3"));
    EXPECT_FALSE(DecimalSum::fromDouble(1e40));
    // Past 2^53 a double is its shortest text too, as the engines' exact sums take it, not its
    // binary value digit by digit; up to the most a sum holds.
    EXPECT_EQ(DecimalSum::fromDouble(1e23), sum("100000000000000000000000"));
    // The shortest text has 17 significant digits; zeros fill the remaining 14 places before the
    // point.
    EXPECT_EQ(DecimalSum::fromDouble(-1.2345678901234567e30), sum("-1234567890123456700000000000000"));
    EXPECT_EQ(DecimalSum::fromDouble(7.5e33), sum("7500000000000000000000000000000000"));
    EXPECT_EQ(DecimalSum::fromDouble(1.5e-3), sum("0.0015"));
    EXPECT_FALSE(DecimalSum::fromDouble(1e34));

    // Past 38 digits is an overflow, never a changed value; a failed operation leaves it.
    DecimalSum x = top;
    EXPECT_THROW(x += Decimal::fromRaw(1), std::overflow_error);
    EXPECT_EQ(x, top);
    EXPECT_THROW(-top - top, std::overflow_error);
    EXPECT_THROW(top * DecimalSum(2), std::overflow_error);
    // Dividing by 0.0001 multiplies by 10000, so a quotient can leave the range just as a product
    // can.
    EXPECT_THROW(top / dec("0.0001"), std::overflow_error);
    EXPECT_THROW(top / DecimalSum(), std::domain_error);

    // * and / round half away from zero, as an amount's do.
    EXPECT_EQ((both * DecimalSum(100) / both).toString(2), "100.00");
    EXPECT_EQ(DecimalSum(2) / DecimalSum(-3), sum("-0.6667"));
    EXPECT_EQ(sum("0.0001") * dec("0.5"), sum("0.0001"));
    // The fraction is .42, below a half, so the value goes down to the whole number; the negative
    // case below keeps .4 for the same reason.
    EXPECT_EQ(both.rounded(0), sum("187654321098765"));
    EXPECT_EQ((-both).rounded(1), sum("-187654321098765.4"));

    const QVariant v = QVariant::fromValue(both);
    EXPECT_EQ(v.value<DecimalSum>(), both);
    EXPECT_EQ(v.toString(), "187654321098765.4200");
    // The five-place sum, as the stock card's columns add up.
    const Decimal5Sum five = Decimal5Sum(*Decimal5::parse(u"9999999999999.99999")) + *Decimal5::parse(u"0.00001");
    // The total is one step past the largest Decimal5, with fourteen digits before the point, and
    // carries through all the nines. Divided by three it fits the narrow type again, yet the
    // result is still a sum.
    EXPECT_EQ(five.toString(), "10000000000000.00000");
    EXPECT_EQ((five / Decimal5(3)).toString(), "3333333333333.33333");
}

}  // namespace
