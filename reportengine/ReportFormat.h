#pragma once
// The output formats of report fields, one converter for every pattern the layouts use:
// number patterns ("0", "##0", "#,##0.00", "#,##0.00;(#,##0.00)", with literal text
// around the digits and a second section for negative values), time and date patterns
// ("HH:mm", "dd/MM/yyyy"). Amounts are formatted from the fixed-point type, never double.
#include "core/Decimal.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>

namespace rpt {

// The value as the field shows it. A null value shows as "". A date without a pattern
// is written in the program's date form (dd/mm/yyyy in the settings' era); a text
// that is not a number is shown unchanged under a number pattern.
QString formatValue(const QVariant& value, const QString& pattern);

// The number under a number pattern.
QString formatNumber(const Decimal& value, const QString& pattern);
QString formatNumber(const DecimalSum& value, const QString& pattern);

// The value read as an amount or a sum of amounts: numbers, decimal texts, Decimal and
// DecimalSum values, read whole up to the 38 digits of a sum; null and anything else give
// nullopt. A number past those 38 digits throws std::overflow_error.
std::optional<DecimalSum> decimalOf(const QVariant& value);
// A row's figure as a layout works with it: decimalOf, with null and what is no number as 0.
inline DecimalSum amountOf(const QVariant& value) { return decimalOf(value).value_or(DecimalSum()); }

// True when the pattern is a number pattern (as opposed to a date or time pattern).
bool isNumberPattern(const QString& pattern);

// A date as the layouts print it in their text columns (none and the empty date of 1900
// print nothing), the last one kept: rows in date order ask for the same date again and
// again, and a column in another order for the few days of its range. One to a report
// run, so that it follows the settings of the run.
class DateTexts {
public:
    const QString& of(const QVariant& value);

private:
    QDate m_date;
    QString m_text;
    bool m_has = false;
    QHash<qint64, QString> m_days;  // the texts of the valid dates met, by their day
};

}  // namespace rpt
