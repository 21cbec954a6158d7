#pragma once
// Exact money and quantity: a signed fixed-point number with four decimal places,
// the range of decimal(18,4). Never a double on the way from cell to column.
// Decimal5 is the five-place sibling for the stock card's working columns, decimal(18,5).
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

namespace decimal_detail {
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

Q_DECLARE_METATYPE(Decimal)
Q_DECLARE_METATYPE(Decimal5)
