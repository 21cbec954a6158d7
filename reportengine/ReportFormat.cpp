/*
 * Turns report values into the text a field shows, and reads values of mixed types as exact sums.
 * formatValue picks the path by the variant's type: dates, times and booleans are written
 * directly, while figures go through decimalOf and formatNumber to formatAs, which chooses a
 * pattern section and has sectionText put the literal text round the digits. Parsed patterns are
 * kept per thread, so sharing them needs no lock. A finite figure beyond the range of a sum throws
 * std::overflow_error, which callers must expect. DateTexts stands apart and keeps its texts per
 * object.
 */
#include "reportengine/ReportFormat.h"

#include "core/cKeelwork.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QTime>

#include <cmath>
#include <stdexcept>

namespace rpt {

namespace {

// One section of a pattern in parsed form. minInt is the least number of whole digits, filled with
// leading zeros; at 0 a lone whole zero is left out.
struct NumberSection {
    QString prefix, suffix;
    int places = 0;
    int minInt = 0;
    bool grouping = false;
};

NumberSection parseSection(const QString& s) {
    NumberSection n;
    int first = -1, last = -1;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'#' || c == u'0' || c == u',' || c == u'.') {
            if (first < 0) first = i;
            last = i;
        }
    }
    // A section without placeholders is literal text only, with places and minInt left at 0. As a
    // zero section, "-" therefore prints just "-", because the digits of zero come out empty.
    if (first < 0) {
        n.prefix = s;
        return n;
    }
    n.prefix = s.left(first);
    n.suffix = s.mid(last + 1);
    const QString digits = s.mid(first, last - first + 1);
    const int point = digits.indexOf(u'.');
    const QString whole = point < 0 ? digits : digits.left(point);
    n.grouping = whole.contains(u',');
    n.minInt = int(whole.count(u'0'));
    // For "#,##0.00" the point is at 5 of 8 characters, so places is 8 - 5 - 1 = 2, while the
    // whole part "#,##0" gives minInt 1 and grouping.
    if (point >= 0) n.places = int(digits.size() - point - 1 - digits.mid(point + 1).count(u','));
    return n;
}

// The string-building way to the digits, free of any buffer size. sectionText uses it only when
// writeDigits returns null, so both must give the same text for the same section.
template <class V>
QString digitsOf(const V& absValue, const NumberSection& n) {
    QString text = absValue.toString(n.places);
    const int point = text.indexOf(u'.');
    QString whole = point < 0 ? text : text.left(point);
    const QString frac = point < 0 ? QString() : text.mid(point);
    // With no "0" before the point, 0.5 under "#.00" shows as ".50", and zero under "#" shows as
    // nothing.
    if (whole == QLatin1String("0") && n.minInt == 0) whole.clear();
    while (whole.size() < n.minInt) whole.prepend(u'0');
    if (n.grouping && whole.size() > 3) {
        QString g;
        const int len = int(whole.size());
        // A comma goes in where the digits still to come are a multiple of three: 1234567 has
        // seven, so commas fall before indexes 1 and 4, giving 1,234,567. Leading zeros were added
        // before this and are grouped too.
        for (int i = 0; i < len; ++i) {
            if (i > 0 && (len - i) % 3 == 0) g += u',';
            g += whole[i];
        }
        whole = g;
    }
    return whole + frac;
}

// The count of 10^-places of a value of no sign, rounded half away from zero.
std::uint64_t countAt(const Decimal& absValue, int places) {
    // Raw values count units of 10^-kScale, so dividing by 10^(kScale - places) leaves the count
    // wanted: 2.5 at 0 places gives 3.
    return std::uint64_t(decimal_detail::divRound(absValue.raw(), decimal_detail::pow10(Decimal::kScale - places)));
}
// The wide counterpart: rounded() has already cleared the digits below places, so the plain
// division leaves no remainder.
decimal_detail::UInt128 countAt(const DecimalSum& absValue, int places) {
    return decimal_detail::UInt128(absValue.rounded(places).raw() /
                                   decimal_detail::pow10Wide(Decimal::kScale - places));
}

// The digits of a value of no sign under a section, as digitsOf gives them, written from the
// right end of a buffer of kDigitsRoom characters: the start of the text, or null when the
// section asks for more whole digits than the buffer holds.
constexpr int kDigitsRoom = 64;
template <class V>
const char16_t* writeDigits(const V& absValue, const NumberSection& n, char16_t* end) {
    // Thirty whole digits with nine commas take 39 of the 64 characters, leaving 25 for the point
    // and the decimals.
    if (n.minInt > 30) return nullptr;
    // Keeps the exponent kScale - places in countAt from going negative when a pattern asks for
    // more decimals than the type holds.
    const int places = qBound(0, n.places, Decimal::kScale);
    return decimal_detail::writeDigitsBefore(end, countAt(absValue, places), places, n.grouping, n.minInt);
}

// The section's prefix, the digits and its suffix, with a minus before them when asked.
template <class V>
QString sectionText(const V& absValue, const NumberSection& n, bool minus) {
    char16_t buf[kDigitsRoom];
    char16_t* const end = buf + kDigitsRoom;
    const char16_t* digits = writeDigits(absValue, n, end);
    if (!digits) return (minus ? QStringLiteral("-") : QString()) + n.prefix + digitsOf(absValue, n) + n.suffix;
    // A view into the local buffer, so it has to be copied into a QString before returning.
    const QStringView shown(digits, end - digits);
    if (!minus && n.prefix.isEmpty() && n.suffix.isEmpty()) return shown.toString();
    QString out;
    out.reserve((minus ? 1 : 0) + n.prefix.size() + shown.size() + n.suffix.size());
    if (minus) out += u'-';
    out += n.prefix;
    out += shown;
    out += n.suffix;
    return out;
}

// A pattern's sections: positive;negative;zero.
struct NumberPattern {
    NumberSection positive, negative, zero;
    bool hasNegative = false;
    bool hasZero = false;
};

// Patterns are few and each is used for many values: each is parsed once.
// The pattern asked for last is known by its shared text: a column's values come one after
// another with its one format string.
const NumberPattern& patternOf(const QString& pattern) {
    thread_local QHash<QString, NumberPattern> parsed;
    thread_local QString lastPattern;
    thread_local const NumberPattern* last = nullptr;
    // Comparing addresses is enough because lastPattern shares the text: while it is held, that
    // memory cannot be reused for another pattern, and a caller changing its own string detaches
    // from it.
    if (last && pattern.constData() == lastPattern.constData() && pattern.size() == lastPattern.size()) return *last;
    lastPattern = pattern;
    const auto it = parsed.constFind(pattern);
    if (it != parsed.cend()) {
        last = &*it;
        return *last;
    }
    const QStringList sections = pattern.split(u';');
    NumberPattern p;
    p.positive = parseSection(sections.value(0));
    // An empty second section counts as absent, so negatives fall back to the positive section
    // with a minus. An empty third one does count: under "0;;" zero prints nothing.
    p.hasNegative = sections.size() > 1 && !sections[1].isEmpty();
    if (p.hasNegative) p.negative = parseSection(sections[1]);
    p.hasZero = sections.size() > 2;
    if (p.hasZero) p.zero = parseSection(sections[2]);
    // An insert may move the hash's entries, so last is set anew here. A returned reference holds
    // only until a later call adds another pattern.
    last = &*parsed.insert(pattern, p);
    return *last;
}

}  // namespace

bool isNumberPattern(const QString& pattern) {
    for (QChar c : pattern)
        if (c == u'#' || c == u'0') return true;
    return false;
}

namespace {

template <class V>
QString formatAs(const V& value, const QString& pattern) {
    if (pattern.isEmpty()) {
        QString t = value.toString();
        // Zeros are stripped only after a point, so 12.50 becomes 12.5 and 12.00 becomes 12, but
        // 100 stays whole.
        if (t.contains(u'.')) {
            while (t.endsWith(u'0')) t.chop(1);
            if (t.endsWith(u'.')) t.chop(1);
        }
        return t;
    }
    const NumberPattern& parsed = patternOf(pattern);
    const NumberSection& pos = parsed.positive;
    if (value.isNegative() && parsed.hasNegative) return sectionText(value.abs(), parsed.negative, false);
    // Only an exact zero takes this section: 0.4 under "0;;-" is formatted by the positive section
    // and shows "0".
    if (value.isZero() && parsed.hasZero) return sectionText(value, parsed.zero, false);
    // A negative value that rounds to zero shows without its sign.
    const bool neg = value.isNegative() && !value.rounded(pos.places).isZero();
    return sectionText(value.abs(), pos, neg);
}

[[noreturn]] void pastSumRange() { throw std::overflow_error(decimalSumOutOfRangeMessage().toStdString()); }

std::optional<DecimalSum> sumOfText(QStringView t) {
    if (t.isEmpty()) return std::nullopt;
    if (auto d = DecimalSum::parse(t)) return d;
    // Separates a number too large, which throws, from text that is no number, which gives
    // nullopt.
    if (DecimalSum::isPastRange(t)) pastSumRange();
    return std::nullopt;
}

}  // namespace

QString formatNumber(const Decimal& value, const QString& pattern) { return formatAs(value, pattern); }

QString formatNumber(const DecimalSum& value, const QString& pattern) {
    // A sum that fits the narrow type is formatted there, with a 64-bit digit count instead of a
    // 128-bit one.
    if (value.fitsNarrow()) return formatAs(value.narrowed(), pattern);
    return formatAs(value, pattern);
}

std::optional<DecimalSum> decimalOf(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    const int user = value.userType();
    // The ids of these two types are registered at run time, so they cannot be case labels in the
    // switch below.
    if (user == qMetaTypeId<Decimal>()) return DecimalSum(value.value<Decimal>());
    if (user == qMetaTypeId<DecimalSum>()) return value.value<DecimalSum>();
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Short:
            // The cast comes before the multiplication so that scaling is done in the wide raw
            // type and not in 64 bits.
            return DecimalSum::fromRaw(DecimalSum::Raw(value.toLongLong()) * DecimalSum::kUnit);
        case QMetaType::ULongLong:
            // Kept apart from the signed types because values above 9223372036854775807 do not fit
            // a signed 64-bit integer.
            return DecimalSum::fromRaw(DecimalSum::Raw(value.toULongLong()) * DecimalSum::kUnit);
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = value.toDouble();
            if (auto sum = DecimalSum::fromDouble(d)) return sum;
            // Infinity and NaN are treated as no number; a finite double that failed to convert is
            // out of range.
            if (std::isfinite(d)) pastSumRange();
            return std::nullopt;
        }
        case QMetaType::QString:
            // Read in place: a driver's decimal comes as text, read for every sum and field.
            return sumOfText(QStringView(*static_cast<const QString*>(value.constData())).trimmed());
        case QMetaType::QByteArray: {
            // The decoded text needs a named local, since the trimmed view points into it while it
            // is parsed.
            const QString text = value.toString();
            return sumOfText(QStringView(text).trimmed());
        }
        default:
            return std::nullopt;
    }
}

QString formatValue(const QVariant& value, const QString& pattern) {
    if (!value.isValid() || value.isNull()) return QString();
    const int type = value.typeId();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
        // A plain date becomes midnight of that day, so one pattern call serves both types;
        // without a pattern the time is dropped.
        const QDateTime dt = type == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
        if (pattern.isEmpty()) return gobjKeelwork().Date2Str(dt.date());
        return dt.toString(pattern);
    }
    if (type == QMetaType::QTime) return value.toTime().toString(pattern.isEmpty() ? QStringLiteral("HH:mm") : pattern);
    if (type == QMetaType::Bool) return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    const bool numeric = value.userType() == qMetaTypeId<Decimal>() || value.userType() == qMetaTypeId<DecimalSum>() ||
                         type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double ||
                         type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Float ||
                         type == QMetaType::Short;
    if (numeric || (isNumberPattern(pattern) && !pattern.isEmpty())) {
        const auto d = decimalOf(value);
        // A figure under a pattern without "#" or "0" is written plainly. Text reaches here only
        // under a number pattern: "12.5" under "0.00" gives "12.50", while "abc" yields no amount
        // and falls through unchanged.
        if (d) return formatNumber(*d, numeric && !isNumberPattern(pattern) ? QString() : pattern);
    }
    return value.toString();
}

// The returned reference is to m_text, which the next call for a different date overwrites; copy
// it to keep it longer.
const QString& DateTexts::of(const QVariant& value) {
    const QDate d = value.toDate();
    if (m_has && d == m_date) return m_text;
    m_date = d;
    m_has = true;
    if (!d.isValid() || d == cKeelwork::EmptyDate()) {
        m_text = QString();
        return m_text;
    }
    auto it = m_days.constFind(d.toJulianDay());
    if (it == m_days.cend()) {
        constexpr qsizetype kDaysKept = 4096;
        // Bounds the memory by dropping the whole table at 4096 days. The text handed out is
        // unaffected, as m_text holds its own copy.
        if (m_days.size() >= kDaysKept) m_days.clear();
        it = m_days.insert(d.toJulianDay(), gobjKeelwork().Date2Str(d));
    }
    m_text = *it;
    return m_text;
}

}  // namespace rpt
