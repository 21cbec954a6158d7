#pragma once
// Exact money and quantity: a signed fixed-point number with four decimal places,
// the range of decimal(18,4). Never a double on the way from cell to column.
// Decimal5 is the five-place sibling for the stock card's working columns, decimal(18,5).
// DecimalSum and Decimal5Sum hold what many of their values add up to (below).
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

namespace decimal_detail {
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;
constexpr std::int64_t pow10(int n) {
    std::int64_t r = 1;
    while (n-- > 0) r *= 10;
    return r;
}
[[noreturn]] void throwOverflow();
[[noreturn]] void throwDivisionByZero();
// n / d rounded half away from zero; d > 0.
constexpr std::int64_t divRound(std::int64_t n, std::int64_t d) {
    const bool neg = n < 0;
    const std::uint64_t an = neg ? 0 - std::uint64_t(n) : std::uint64_t(n);
    std::uint64_t q = an / std::uint64_t(d);
    const std::uint64_t r = an % std::uint64_t(d);
    if (r >= std::uint64_t(d) - r) ++q;
    return neg ? -std::int64_t(q) : std::int64_t(q);
}
// The digits of a magnitude counted in 10^-places, written leftwards from end: the places,
// the point, at least minWhole whole digits (none for a zero whole part when 0) with a comma
// before each three when asked. Room for 64 characters; gives the start.
char16_t* writeDigitsBefore(char16_t* end, std::uint64_t magnitude, int places, bool commas, int minWhole);
// The same for a magnitude past 64 bits.
char16_t* writeDigitsBefore(char16_t* end, UInt128 magnitude, int places, bool commas, int minWhole);
constexpr Int128 pow10Wide(int n) {
    Int128 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}
}  // namespace decimal_detail

// Raw value is an int64 count of 10^-Places. Derived is the concrete type, so values of
// different scales never mix without an explicit Derived::from().
template <class Derived, int Places>
class FixedDecimal {
public:
    static constexpr int kScale = Places;                                 // decimal places held
    static constexpr std::int64_t kUnit = decimal_detail::pow10(Places);  // raw units per 1
    // 18 digits in all: decimal(18,Places).
    static constexpr std::int64_t kMaxRaw = 999999999999999999LL;

    constexpr FixedDecimal() = default;
    constexpr FixedDecimal(int whole) : m_raw(std::int64_t(whole) * kUnit) {}
    constexpr FixedDecimal(long whole) : m_raw(wholeToRaw(whole)) {}
    constexpr FixedDecimal(long long whole) : m_raw(wholeToRaw(whole)) {}

    static constexpr Derived fromRaw(std::int64_t raw) {
        Derived d;
        static_cast<FixedDecimal&>(d).m_raw = raw;
        return d;
    }
    // Plain decimal text: optional sign, digits, optional point and digits; blanks around
    // and thousands commas (groups of three, integer part only) are accepted. Digits past
    // the last place round half away from zero. Empty, malformed or out-of-range text gives nullopt.
    static std::optional<Derived> parse(QStringView text);
    // Text that parse() would read but for its size: a number past the range.
    static bool isPastRange(QStringView text);
    // Nearest value with kScale places, half away from zero, taken from the shortest decimal
    // text that reads back as the same double (so 1.00005 gives 1.0001 and 0.1+0.2 gives 0.3);
    // nullopt when out of range or not finite.
    static std::optional<Derived> fromDouble(double value);
    // The same value at another scale: rounded half away from zero when places are dropped.
    // Throws std::overflow_error when the result is out of range.
    template <class D2, int P2>
    static constexpr Derived from(const FixedDecimal<D2, P2>& other) {
        std::int64_t raw = other.raw();
        if constexpr (P2 > Places) {
            raw = decimal_detail::divRound(raw, decimal_detail::pow10(P2 - Places));
        } else if constexpr (P2 < Places) {
            constexpr std::int64_t f = decimal_detail::pow10(Places - P2);
            if (raw > kMaxRaw / f || raw < -(kMaxRaw / f)) decimal_detail::throwOverflow();
            raw *= f;
        }
        if (raw > kMaxRaw || raw < -kMaxRaw) decimal_detail::throwOverflow();
        return fromRaw(raw);
    }

    constexpr std::int64_t raw() const { return m_raw; }
    // The double nearest to the value.
    double toDouble() const;
    // Text with exactly `places` decimals (0..kScale, clamped), '.' as the point, no
    // thousands commas, rounded half away from zero: the form used for SQL parameters and files.
    QString toString(int places = kScale) const;
    // "#,##0.00"-style display: thousands commas and `places` decimals, rounded half away from zero.
    QString format(int places = 2) const;

    // Rounded to `places` decimals (0..kScale, clamped), half away from zero.
    Derived rounded(int places) const;
    // Whether digits other than 0 stand past `places` decimals; never throws, also at the range's ends.
    bool hasPlacesBeyond(int places) const;
    constexpr bool isZero() const { return m_raw == 0; }
    constexpr bool isNegative() const { return m_raw < 0; }
    constexpr Derived abs() const { return fromRaw(m_raw < 0 ? -m_raw : m_raw); }

    // Arithmetic is exact for + and -; * and / round the result to kScale places, half away
    // from zero. Overflow past kMaxRaw and division by zero throw std::overflow_error
    // and std::domain_error.
    constexpr Derived operator-() const { return fromRaw(-m_raw); }
    Derived& operator+=(Derived o);
    Derived& operator-=(Derived o);
    Derived& operator*=(Derived o);
    Derived& operator/=(Derived o);
    friend Derived operator+(Derived a, Derived b) { return a += b; }
    friend Derived operator-(Derived a, Derived b) { return a -= b; }
    friend Derived operator*(Derived a, Derived b) { return a *= b; }
    friend Derived operator/(Derived a, Derived b) { return a /= b; }

    friend constexpr bool operator==(Derived a, Derived b) { return a.raw() == b.raw(); }
    friend constexpr auto operator<=>(Derived a, Derived b) { return a.raw() <=> b.raw(); }

private:
    static constexpr std::int64_t wholeToRaw(long long whole) {
        if (whole > kMaxRaw / kUnit || whole < -(kMaxRaw / kUnit)) decimal_detail::throwOverflow();
        return std::int64_t(whole) * kUnit;
    }

    std::int64_t m_raw = 0;
};

class Decimal : public FixedDecimal<Decimal, 4> {
public:
    using FixedDecimal::FixedDecimal;
};

class Decimal5 : public FixedDecimal<Decimal5, 5> {
public:
    using FixedDecimal::FixedDecimal;
};

// The message that refuses an amount, typed or summed, past the range of decimal(18,4).
QString decimalOutOfRangeMessage();

// A sum over many rows of a column type: a signed 128-bit count of 10^-Places of its Narrow
// type (Decimal or Decimal5), 38 digits in all. The values of one decimal(18,4) column add
// up past its 18 digits once a person's, an account's or a product's rows are large enough;
// a sum holds what 10^20 of the largest such values add up to. Reports read SQL sums and
// keep their totals in it, and print it through the same number formats. A Narrow value
// widens to it without loss; narrowed() gives it back, refusing what the Narrow type
// cannot hold. Arithmetic is exact for + and -; * and / round to Places, half away from
// zero; a result past 38 digits throws std::overflow_error, never a changed value.
template <class Narrow>
class FixedSum {
public:
    using Raw = decimal_detail::Int128;
    static constexpr int kScale = Narrow::kScale;
    static constexpr Raw kUnit = Narrow::kUnit;
    static constexpr Raw kMaxRaw = decimal_detail::pow10Wide(38) - 1;

    constexpr FixedSum() = default;
    constexpr FixedSum(Narrow value) : m_raw(value.raw()) {}
    constexpr FixedSum(int whole) : m_raw(Raw(whole) * kUnit) {}

    static constexpr FixedSum fromRaw(Raw raw) {
        FixedSum s;
        s.m_raw = raw;
        return s;
    }
    // Plain decimal text as Narrow::parse reads it, up to 38 digits; nullopt otherwise.
    static std::optional<FixedSum> parse(QStringView text);
    // Text that parse() would read but for its size.
    static bool isPastRange(QStringView text);
    // Nearest value with kScale places of the shortest text that reads back as the double.
    static std::optional<FixedSum> fromDouble(double value);

    constexpr Raw raw() const { return m_raw; }
    constexpr bool fitsNarrow() const { return m_raw <= Narrow::kMaxRaw && m_raw >= -Narrow::kMaxRaw; }
    // The value as its Narrow type; throws std::overflow_error past its range.
    Narrow narrowed() const;
    double toDouble() const;
    // As Narrow's: plain text with `places` decimals, and the "#,##0.00"-style display.
    QString toString(int places = kScale) const;
    QString format(int places = 2) const;
    FixedSum rounded(int places) const;

    constexpr bool isZero() const { return m_raw == 0; }
    constexpr bool isNegative() const { return m_raw < 0; }
    constexpr FixedSum abs() const { return fromRaw(m_raw < 0 ? -m_raw : m_raw); }
    constexpr FixedSum operator-() const { return fromRaw(-m_raw); }
    FixedSum& operator+=(FixedSum o);
    FixedSum& operator-=(FixedSum o);
    FixedSum& operator*=(FixedSum o);
    FixedSum& operator/=(FixedSum o);
    friend FixedSum operator+(FixedSum a, FixedSum b) { return a += b; }
    friend FixedSum operator-(FixedSum a, FixedSum b) { return a -= b; }
    friend FixedSum operator*(FixedSum a, FixedSum b) { return a *= b; }
    friend FixedSum operator/(FixedSum a, FixedSum b) { return a /= b; }
    friend constexpr bool operator==(FixedSum a, FixedSum b) { return a.m_raw == b.m_raw; }
    friend constexpr auto operator<=>(FixedSum a, FixedSum b) { return a.m_raw <=> b.m_raw; }

private:
    Raw m_raw = 0;
};

using DecimalSum = FixedSum<Decimal>;
using Decimal5Sum = FixedSum<Decimal5>;

// The message that refuses a sum past the 38 digits of DecimalSum.
QString decimalSumOutOfRangeMessage();

Q_DECLARE_METATYPE(Decimal)
Q_DECLARE_METATYPE(Decimal5)
Q_DECLARE_METATYPE(DecimalSum)
Q_DECLARE_METATYPE(Decimal5Sum)
