#include "core/Decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <type_traits>

using decimal_detail::Int128;
using decimal_detail::UInt128;

namespace decimal_detail {

// The text reaches the user where no caller names the amount.
void throwOverflow() { throw std::overflow_error(decimalOutOfRangeMessage().toStdString()); }

void throwDivisionByZero() { throw std::domain_error("Decimal division by zero"); }

namespace {
template <class Magnitude>
char16_t* writeDigits(char16_t* end, Magnitude magnitude, int places, bool commas, int minWhole) {
    const Magnitude unit = Magnitude(pow10Wide(places));
    char16_t* p = end;
    Magnitude fraction = magnitude % unit;
    for (int i = 0; i < places; ++i, fraction /= 10) *--p = char16_t(u'0' + int(fraction % 10));
    if (places > 0) *--p = u'.';
    Magnitude whole = magnitude / unit;
    int written = 0;
    const auto digit = [&](char16_t c) {
        if (commas && written > 0 && written % 3 == 0) *--p = u',';
        *--p = c;
        ++written;
    };
    if (whole != 0 || minWhole > 0) {
        do {
            digit(char16_t(u'0' + int(whole % 10)));
            whole /= 10;
        } while (whole != 0);
    }
    while (written < minWhole) digit(u'0');
    return p;
}
}  // namespace

char16_t* writeDigitsBefore(char16_t* end, std::uint64_t magnitude, int places, bool commas, int minWhole) {
    return writeDigits(end, magnitude, places, commas, minWhole);
}

char16_t* writeDigitsBefore(char16_t* end, UInt128 magnitude, int places, bool commas, int minWhole) {
    if (magnitude <= UInt128(UINT64_MAX)) return writeDigits(end, std::uint64_t(magnitude), places, commas, minWhole);
    return writeDigits(end, magnitude, places, commas, minWhole);
}

}  // namespace decimal_detail

QString decimalOutOfRangeMessage() { return QStringLiteral("จำนวนเงินเกินกว่าที่บันทึกได้ (ไม่เกิน 99,999,999,999,999.9999)"); }

QString decimalSumOutOfRangeMessage() { return QStringLiteral("ยอดรวมเกินกว่าที่โปรแกรมรวมได้ (ไม่เกิน 38 หลัก)"); }

namespace {

using decimal_detail::pow10;

// n / d rounded half away from zero; d != 0.
Int128 divRound128(Int128 n, Int128 d) {
    const bool neg = (n < 0) != (d < 0);
    const Int128 an = n < 0 ? -n : n;
    const Int128 ad = d < 0 ? -d : d;
    Int128 q = an / ad;
    const Int128 r = an % ad;
    if (r >= ad - r) ++q;
    return neg ? -q : q;
}

std::int64_t checkedRaw(Int128 raw, std::int64_t maxRaw) {
    if (raw > maxRaw || raw < -maxRaw) decimal_detail::throwOverflow();
    return std::int64_t(raw);
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Sign, integer digits in groups of three when commas are used, optional point and fraction.
// Fraction digits past `places` round half away from zero on the first dropped digit.
template <class Ch, class Raw>
std::optional<Raw> parseRaw(const Ch* p, const Ch* end, int places, Raw maxRaw, bool* pastRange = nullptr) {
    const Raw unit = Raw(pow10(places));
    const Raw maxWhole = maxRaw / unit;

    bool neg = false;
    if (p != end && (*p == '-' || *p == '+')) {
        neg = *p == '-';
        ++p;
    }

    bool anyDigit = false;
    bool tooBig = false;
    Raw whole = 0;
    bool sawComma = false;
    int groupLen = 0;
    for (; p != end; ++p) {
        const char16_t c = char16_t(*p);
        if (isDigit(c)) {
            anyDigit = true;
            ++groupLen;
            if (sawComma && groupLen > 3) return std::nullopt;
            if (!tooBig) {
                whole = whole * 10 + (c - u'0');
                if (whole > maxWhole) tooBig = true;
            }
        } else if (c == u',') {
            if (groupLen == 0 || groupLen > 3 || (sawComma && groupLen != 3)) return std::nullopt;
            sawComma = true;
            groupLen = 0;
        } else {
            break;
        }
    }
    if (sawComma && groupLen != 3) return std::nullopt;

    Raw frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (p != end && *p == '.') {
        ++p;
        for (; p != end && isDigit(char16_t(*p)); ++p) {
            anyDigit = true;
            const int digit = char16_t(*p) - u'0';
            if (fracDigits < places)
                frac = frac * 10 + digit;
            else if (fracDigits == places)
                roundUp = digit >= 5;
            ++fracDigits;
        }
    }
    if (p != end || !anyDigit) return std::nullopt;
    if (tooBig) {
        if (pastRange) *pastRange = true;
        return std::nullopt;
    }

    for (int i = fracDigits; i < places; ++i) frac *= 10;
    Raw raw = whole * unit + frac + (roundUp ? 1 : 0);
    if (raw > maxRaw) {
        if (pastRange) *pastRange = true;
        return std::nullopt;
    }
    return neg ? -raw : raw;
}

Int128 divRoundWide(Int128 n, Int128 d) { return divRound128(n, d); }
std::int64_t divRoundWide(std::int64_t n, std::int64_t d) { return decimal_detail::divRound(n, d); }

template <class Raw>
QString rawToText(Raw raw, int scale, int places, bool commas) {
    if (places < 0) places = 0;
    if (places > scale) places = scale;
    const Raw q = divRoundWide(raw, Raw(pow10(scale - places)));
    const bool neg = q < 0;
    using Magnitude = std::conditional_t<sizeof(Raw) == 8, std::uint64_t, UInt128>;
    const Magnitude mag = neg ? 0 - Magnitude(q) : Magnitude(q);
    char16_t buf[64];
    char16_t* const end = buf + std::size(buf);
    char16_t* p = decimal_detail::writeDigitsBefore(end, mag, places, commas, 1);
    if (neg) *--p = u'-';
    return QString(reinterpret_cast<const QChar*>(p), end - p);
}

// The digits of a finite double as its shortest fixed text that reads back as it, in buf.
std::optional<std::string_view> shortestFixed(double value, char (&buf)[512]) {
    if (!std::isfinite(value)) return std::nullopt;
    // At most ~330 chars for subnormals.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc()) return std::nullopt;
    return std::string_view(buf, res.ptr - buf);
}

// The shortest text that reads back as a finite double, fixed or with an exponent as it is
// shorter, written out without the exponent in buf: the decimal the exact SQL functions and
// the exact columns take a double for. Past 2^53 it can differ from the fixed text, which
// gives the double's binary value digit by digit (1e23 is 99999999999999991611392 so).
std::optional<std::string_view> shortestPlain(double value, char (&buf)[512]) {
    if (!std::isfinite(value)) return std::nullopt;
    char text[64];
    const auto res = std::to_chars(text, text + sizeof text, value);
    if (res.ec != std::errc()) return std::nullopt;
    const std::string_view shortest(text, res.ptr - text);
    const auto e = shortest.find('e');
    if (e == std::string_view::npos) {
        std::copy(shortest.begin(), shortest.end(), buf);
        return std::string_view(buf, shortest.size());
    }
    // [-]d[.ddd]e±x: the digits, and where the point falls among them.
    std::string_view mantissa = shortest.substr(0, e);
    int at = 0;
    if (!mantissa.empty() && mantissa[0] == '-') {
        buf[at++] = '-';
        mantissa.remove_prefix(1);
    }
    char digits[32];
    int n = 0;
    for (const char c : mantissa)
        if (c != '.') digits[n++] = c;
    int exponent = 0;
    std::from_chars(shortest.data() + e + 1 + (shortest[e + 1] == '+'), shortest.data() + shortest.size(), exponent);
    const int point = 1 + exponent;  // digits before the point
    if (point <= 0) {
        buf[at++] = '0';
        buf[at++] = '.';
        for (int i = 0; i < -point; ++i) buf[at++] = '0';
        for (int i = 0; i < n; ++i) buf[at++] = digits[i];
    } else {
        for (int i = 0; i < std::max(n, point); ++i) {
            if (i == point) buf[at++] = '.';
            buf[at++] = i < n ? digits[i] : '0';
        }
    }
    return std::string_view(buf, at);
}

}  // namespace

template <class Derived, int Places>
std::optional<Derived> FixedDecimal<Derived, Places>::parse(QStringView text) {
    const QStringView t = text.trimmed();
    const auto raw = parseRaw(t.utf16(), t.utf16() + t.size(), Places, kMaxRaw);
    if (!raw) return std::nullopt;
    return fromRaw(*raw);
}

template <class Derived, int Places>
bool FixedDecimal<Derived, Places>::isPastRange(QStringView text) {
    const QStringView t = text.trimmed();
    bool past = false;
    parseRaw(t.utf16(), t.utf16() + t.size(), Places, kMaxRaw, &past);
    return past;
}

template <class Derived, int Places>
std::optional<Derived> FixedDecimal<Derived, Places>::fromDouble(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e15) return std::nullopt;
    char buf[512];
    const auto text = shortestFixed(value, buf);
    if (!text) return std::nullopt;
    const auto raw = parseRaw<char>(text->data(), text->data() + text->size(), Places, kMaxRaw);
    if (!raw) return std::nullopt;
    return fromRaw(*raw);
}

template <class Derived, int Places>
double FixedDecimal<Derived, Places>::toDouble() const {
    // Up to 2^53 the count and the unit are exact doubles and one division rounds once.
    constexpr std::int64_t exactCounts = std::int64_t(1) << 53;
    if (m_raw <= exactCounts && m_raw >= -exactCounts) return double(m_raw) / double(kUnit);
    const QByteArray text = rawToText(m_raw, Places, Places, false).toLatin1();
    double d = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), d);
    return d;
}

template <class Derived, int Places>
QString FixedDecimal<Derived, Places>::toString(int places) const {
    return rawToText(m_raw, Places, places, false);
}

template <class Derived, int Places>
QString FixedDecimal<Derived, Places>::format(int places) const {
    return rawToText(m_raw, Places, places, true);
}

template <class Derived, int Places>
bool FixedDecimal<Derived, Places>::hasPlacesBeyond(int places) const {
    if (places >= Places) return false;
    return m_raw % pow10(Places - (places < 0 ? 0 : places)) != 0;
}

template <class Derived, int Places>
Derived FixedDecimal<Derived, Places>::rounded(int places) const {
    if (places < 0) places = 0;
    if (places >= Places) return fromRaw(m_raw);
    const std::int64_t f = pow10(Places - places);
    const Int128 raw = Int128(decimal_detail::divRound(m_raw, f)) * f;
    return fromRaw(checkedRaw(raw, kMaxRaw));
}

template <class Derived, int Places>
Derived& FixedDecimal<Derived, Places>::operator+=(Derived o) {
    m_raw = checkedRaw(Int128(m_raw) + o.raw(), kMaxRaw);
    return static_cast<Derived&>(*this);
}

template <class Derived, int Places>
Derived& FixedDecimal<Derived, Places>::operator-=(Derived o) {
    m_raw = checkedRaw(Int128(m_raw) - o.raw(), kMaxRaw);
    return static_cast<Derived&>(*this);
}

template <class Derived, int Places>
Derived& FixedDecimal<Derived, Places>::operator*=(Derived o) {
    m_raw = checkedRaw(divRound128(Int128(m_raw) * o.raw(), kUnit), kMaxRaw);
    return static_cast<Derived&>(*this);
}

template <class Derived, int Places>
Derived& FixedDecimal<Derived, Places>::operator/=(Derived o) {
    if (o.raw() == 0) decimal_detail::throwDivisionByZero();
    m_raw = checkedRaw(divRound128(Int128(m_raw) * kUnit, o.raw()), kMaxRaw);
    return static_cast<Derived&>(*this);
}

template class FixedDecimal<Decimal, 4>;
template class FixedDecimal<Decimal5, 5>;

// ---- sums ---------------------------------------------------------------------------------------

namespace {

[[noreturn]] void throwSumOverflow() { throw std::overflow_error(decimalSumOutOfRangeMessage().toStdString()); }

Int128 checkedSum(Int128 raw, Int128 maxRaw) {
    if (raw > maxRaw || raw < -maxRaw) throwSumOverflow();
    return raw;
}

}  // namespace

template <class Narrow>
std::optional<FixedSum<Narrow>> FixedSum<Narrow>::parse(QStringView text) {
    const QStringView t = text.trimmed();
    // Most sums are within an amount's range, read in 64 bits.
    bool past = false;
    if (const auto narrow = parseRaw(t.utf16(), t.utf16() + t.size(), kScale, Narrow::kMaxRaw, &past))
        return fromRaw(*narrow);
    if (!past) return std::nullopt;
    const auto raw = parseRaw(t.utf16(), t.utf16() + t.size(), kScale, kMaxRaw);
    if (!raw) return std::nullopt;
    return fromRaw(*raw);
}

template <class Narrow>
bool FixedSum<Narrow>::isPastRange(QStringView text) {
    const QStringView t = text.trimmed();
    bool past = false;
    parseRaw(t.utf16(), t.utf16() + t.size(), kScale, kMaxRaw, &past);
    return past;
}

template <class Narrow>
std::optional<FixedSum<Narrow>> FixedSum<Narrow>::fromDouble(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e38) return std::nullopt;
    char buf[512];
    const auto text = shortestPlain(value, buf);
    if (!text) return std::nullopt;
    const auto raw = parseRaw<char>(text->data(), text->data() + text->size(), kScale, kMaxRaw);
    if (!raw) return std::nullopt;
    return fromRaw(*raw);
}

template <class Narrow>
Narrow FixedSum<Narrow>::narrowed() const {
    if (!fitsNarrow()) decimal_detail::throwOverflow();
    return Narrow::fromRaw(std::int64_t(m_raw));
}

template <class Narrow>
double FixedSum<Narrow>::toDouble() const {
    if (fitsNarrow()) return Narrow::fromRaw(std::int64_t(m_raw)).toDouble();
    const QByteArray text = rawToText(m_raw, kScale, kScale, false).toLatin1();
    double d = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), d);
    return d;
}

template <class Narrow>
QString FixedSum<Narrow>::toString(int places) const {
    if (fitsNarrow()) return Narrow::fromRaw(std::int64_t(m_raw)).toString(places);
    return rawToText(m_raw, kScale, places, false);
}

template <class Narrow>
QString FixedSum<Narrow>::format(int places) const {
    if (fitsNarrow()) return Narrow::fromRaw(std::int64_t(m_raw)).format(places);
    return rawToText(m_raw, kScale, places, true);
}

template <class Narrow>
FixedSum<Narrow> FixedSum<Narrow>::rounded(int places) const {
    if (places < 0) places = 0;
    if (places >= kScale) return *this;
    const Int128 f = pow10(kScale - places);
    return fromRaw(checkedSum(divRound128(m_raw, f) * f, kMaxRaw));
}

template <class Narrow>
FixedSum<Narrow>& FixedSum<Narrow>::operator+=(FixedSum o) {
    m_raw = checkedSum(m_raw + o.m_raw, kMaxRaw);  // each below 10^38, the sum within 2^127
    return *this;
}

template <class Narrow>
FixedSum<Narrow>& FixedSum<Narrow>::operator-=(FixedSum o) {
    m_raw = checkedSum(m_raw - o.m_raw, kMaxRaw);
    return *this;
}

template <class Narrow>
FixedSum<Narrow>& FixedSum<Narrow>::operator*=(FixedSum o) {
    Int128 product = 0;
    if (__builtin_mul_overflow(m_raw, o.m_raw, &product)) throwSumOverflow();
    m_raw = checkedSum(divRound128(product, kUnit), kMaxRaw);
    return *this;
}

template <class Narrow>
FixedSum<Narrow>& FixedSum<Narrow>::operator/=(FixedSum o) {
    if (o.m_raw == 0) decimal_detail::throwDivisionByZero();
    Int128 scaled = 0;
    if (__builtin_mul_overflow(m_raw, kUnit, &scaled)) throwSumOverflow();
    m_raw = checkedSum(divRound128(scaled, o.m_raw), kMaxRaw);
    return *this;
}

template class FixedSum<Decimal>;
template class FixedSum<Decimal5>;

namespace {

// QVariant::toString() of a held value gives the plain text with all places.
[[maybe_unused]] const bool kConvertersRegistered = [] {
    QMetaType::registerConverter<Decimal, QString>([](const Decimal& d) { return d.toString(); });
    QMetaType::registerConverter<Decimal5, QString>([](const Decimal5& d) { return d.toString(); });
    QMetaType::registerConverter<DecimalSum, QString>([](const DecimalSum& d) { return d.toString(); });
    QMetaType::registerConverter<Decimal5Sum, QString>([](const Decimal5Sum& d) { return d.toString(); });
    return true;
}();

}  // namespace
