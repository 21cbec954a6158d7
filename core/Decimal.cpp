#include "core/Decimal.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <system_error>

__extension__ typedef __int128 Int128;

namespace decimal_detail {

// The text reaches the user where no caller names the amount.
void throwOverflow() { throw std::overflow_error(decimalOutOfRangeMessage().toStdString()); }

void throwDivisionByZero() { throw std::domain_error("Decimal division by zero"); }

char16_t* writeDigitsBefore(char16_t* end, std::uint64_t magnitude, int places, bool commas, int minWhole) {
    const std::uint64_t unit = std::uint64_t(pow10(places));
    char16_t* p = end;
    std::uint64_t fraction = magnitude % unit;
    for (int i = 0; i < places; ++i, fraction /= 10) *--p = char16_t(u'0' + fraction % 10);
    if (places > 0) *--p = u'.';
    std::uint64_t whole = magnitude / unit;
    int written = 0;
    const auto digit = [&](char16_t c) {
        if (commas && written > 0 && written % 3 == 0) *--p = u',';
        *--p = c;
        ++written;
    };
    if (whole != 0 || minWhole > 0) {
        do {
            digit(char16_t(u'0' + whole % 10));
            whole /= 10;
        } while (whole != 0);
    }
    while (written < minWhole) digit(u'0');
    return p;
}

}  // namespace decimal_detail

QString decimalOutOfRangeMessage() { return QStringLiteral("จำนวนเงินเกินกว่าที่บันทึกได้ (ไม่เกิน 99,999,999,999,999.9999)"); }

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
template <class Ch>
std::optional<std::int64_t> parseRaw(const Ch* p, const Ch* end, int places, std::int64_t maxRaw,
                                     bool* pastRange = nullptr) {
    const std::int64_t unit = pow10(places);
    const std::int64_t maxWhole = maxRaw / unit;

    bool neg = false;
    if (p != end && (*p == '-' || *p == '+')) {
        neg = *p == '-';
        ++p;
    }

    bool anyDigit = false;
    bool tooBig = false;
    std::int64_t whole = 0;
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

    std::int64_t frac = 0;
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
    std::int64_t raw = whole * unit + frac + (roundUp ? 1 : 0);
    if (raw > maxRaw) {
        if (pastRange) *pastRange = true;
        return std::nullopt;
    }
    return neg ? -raw : raw;
}

QString rawToText(std::int64_t raw, int scale, int places, bool commas) {
    if (places < 0) places = 0;
    if (places > scale) places = scale;
    const std::int64_t q = decimal_detail::divRound(raw, pow10(scale - places));
    const bool neg = q < 0;
    const std::uint64_t mag = neg ? 0 - std::uint64_t(q) : std::uint64_t(q);
    char16_t buf[64];
    char16_t* const end = buf + std::size(buf);
    char16_t* p = decimal_detail::writeDigitsBefore(end, mag, places, commas, 1);
    if (neg) *--p = u'-';
    return QString(reinterpret_cast<const QChar*>(p), end - p);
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
    // Shortest fixed text that reads back as the same double: at most ~330 chars for subnormals.
    char buf[512];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc()) return std::nullopt;
    const auto raw = parseRaw<char>(buf, res.ptr, Places, kMaxRaw);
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

namespace {

// QVariant::toString() of a held value gives the plain text with all places.
[[maybe_unused]] const bool kConvertersRegistered = [] {
    QMetaType::registerConverter<Decimal, QString>([](const Decimal& d) { return d.toString(); });
    QMetaType::registerConverter<Decimal5, QString>([](const Decimal5& d) { return d.toString(); });
    return true;
}();

}  // namespace
