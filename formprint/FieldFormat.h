#pragma once
// The small readers and format patterns of the template language: leading numbers,
// strict numbers, number patterns ("#,##0.00") and date and time patterns.
#include "core/Decimal.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace formprint {

// The longest prefix that reads as a decimal number (blanks skipped, '.' as the point,
// reading stops at the first other character); 0 without one.
double leadingNumber(QStringView text);
// True when the text reads as zero from its start (a text that starts with no number too).
bool readsAsZero(QStringView text);
// The whole field as a number ("1,200" accepted); nullopt when it is not one.
std::optional<double> strictNumber(QStringView text);
// Nearest whole number, halves to the even neighbour.
long long roundHalfEven(double value);

// The amount by a number pattern: '0' and '#' digit places, ',' grouping, '.' the point,
// other characters copied; the empty pattern gives the plain number. Rounded half away
// from zero to the pattern's decimals.
QString formatNumber(Decimal value, const QString& pattern);

// A date or time by a pattern of d, dd, m, mm (minutes right after an hour), yy, yyyy,
// h, hh, n, nn, letters in either case; `year` is the year as shown (its era chosen by
// the caller).
QString formatDateTime(const QDate& date, int year, const QTime& time, const QString& pattern);

}  // namespace formprint
