/*
 * Reads numbers out of template text and turns amounts, dates and times into the text that prints.
 * The lenient readers go through scanNumber(), which hands on the characters of a leading number
 * one by one, while strictNumber() wants the whole field to convert. The two format functions read
 * their pattern anew on each call and nothing is kept in between, so the order of calls does not
 * matter.
 */
#include "formprint/FieldFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace formprint {

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Index after the leading number, its characters handed to `put`; -1 when none starts the
// text.
template <typename Put>
qsizetype scanNumber(QStringView text, Put&& put) {
    // For "-12.5,8" `put` receives the characters of -12.5 and the result is 5, the index of the
    // comma. A lone sign or point reaches `put` before -1 is returned, so a caller must drop what
    // it gathered in that case.
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) put(text[i++]);
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // isDigit() is true for the digits of other scripts too, Thai ones among them; the second
        // test keeps to ASCII, which the callers can store as a char.
        if (c.isDigit() && c.unicode() < 128) {
            put(c);
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            put(c);
            point = true;
        } else {
            break;
        }
    }
    return digits ? i : -1;
}

}  // namespace

double leadingNumber(QStringView text) {
    // Read where it stands, the sign '+' left out: a template's every place and size is one.
    char digits[64];
    qsizetype n = 0;
    bool fits = true;
    const qsizetype end = scanNumber(text, [&](QChar c) {
        // std::from_chars takes no leading '+' and would leave the value at 0.
        if (c == QLatin1Char('+')) return;
        if (n < qsizetype(sizeof digits))
            digits[n++] = char(c.unicode());
        else
            fits = false;
    });
    if (end < 0) return 0;
    if (!fits) {  // a number this long: read as its text reads
        QString number;
        scanNumber(text, [&](QChar c) { number += c; });
        return number.toDouble();
    }
    double value = 0;
    std::from_chars(digits, digits + n, value);
    return value;
}

bool readsAsZero(QStringView text) { return leadingNumber(text) == 0; }

// Commas are dropped wherever they stand, so "1,200" gives 1200, while "12 x" and an empty field
// give nullopt.
std::optional<double> strictNumber(QStringView text) {
    QString t = text.trimmed().toString();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

long long roundHalfEven(double value) { return static_cast<long long>(std::nearbyint(value)); }

// The pattern is split into prefix, digit places and suffix, and the places into whole and decimal
// part. 1234.5 by "#,##0.00" is first written as 1234.50, then grouped to 1,234.50.
QString formatNumber(Decimal value, const QString& pattern) {
    if (pattern.isEmpty()) {
        QString s = value.toString();
        while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
            s.chop(1);
        return s;
    }
    // The numeric part: from the first digit place to the last one.
    const auto isPlace = [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); };
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (isPlace(pattern[i])) {
            if (first < 0) first = i;
            last = i;
        }
    }
    // Without a digit place there is nowhere to put the amount, and the pattern itself is the
    // text.
    if (first < 0) return pattern;
    // A point or comma right before the first place belongs to the number.
    while (first > 0 && (pattern[first - 1] == QLatin1Char('.') || pattern[first - 1] == QLatin1Char(','))) --first;
    const QString prefix = pattern.left(first), suffix = pattern.mid(last + 1);
    const QString body = pattern.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? body : body.left(point);
    const QString fracPart = point < 0 ? QString() : body.mid(point + 1);
    const bool grouping = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int places =
        int(std::min<qsizetype>(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')), Decimal::kScale));
    const int required = int(std::min<qsizetype>(fracPart.count(QLatin1Char('0')), places));

    QString digits = value.abs().toString(places);  // rounded half away from zero
    QString whole = digits, frac;
    if (places > 0) {
        whole = digits.section(QLatin1Char('.'), 0, 0);
        frac = digits.section(QLatin1Char('.'), 1, 1);
        while (frac.size() > required && frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    }
    // A zero before the point shows only when the pattern has a '0' there: 0.5 by "#.##" prints as
    // .5, by "0.##" as 0.5.
    if (whole == QLatin1String("0") && minInt == 0) whole.clear();
    while (whole.size() < minInt) whole.prepend(QLatin1Char('0'));
    if (grouping)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
    QString number = whole;
    if (point >= 0 && (!frac.isEmpty() || fracPart.isEmpty() || required > 0)) number += QLatin1Char('.') + frac;
    // The sign depends on the rounded digits, so -0.004 by "0.00" prints 0.00 without a minus.
    const bool negative = value.isNegative() && std::any_of(digits.begin(), digits.end(), [](QChar c) {
                              return c.isDigit() && c != QLatin1Char('0');
                          });
    return prefix + (negative ? QStringLiteral("-") : QString()) + number + suffix;
}

QString formatDateTime(const QDate& date, int year, const QTime& time, const QString& pattern) {
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c) ++run;
        const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        if (c == QLatin1Char('d')) {
            out += run >= 2 ? two(date.day()) : QString::number(date.day());
        } else if (c == QLatin1Char('m')) {
            // A colon or blank after the hour keeps afterHour set, any other character ends it. In
            // "hh:mm dd/mm" the first mm is therefore minutes and the second the month.
            const int v = afterHour ? time.minute() : date.month();
            out += run >= 2 ? two(v) : QString::number(v);
        } else if (c == QLatin1Char('y')) {
            out += run >= 3 ? QString::number(year) : two(year % 100);
        } else if (c == QLatin1Char('h')) {
            out += run >= 2 ? two(time.hour()) : QString::number(time.hour());
        } else if (c == QLatin1Char('n')) {
            out += run >= 2 ? two(time.minute()) : QString::number(time.minute());
        } else {
            out += pattern.mid(i, run);
        }
        if (c != QLatin1Char(':') && c != QLatin1Char(' ')) afterHour = c == QLatin1Char('h');
        i += run;
    }
    return out;
}

}  // namespace formprint
