#pragma once
// Values that come from outside (an export file, an Access file) checked against the
// registry column they go into, in one place for every import: a text no longer than its
// column, a whole number within its type, an exact number within its precision (never
// through a double), a date that is a date. The value to bind comes out.
#include <QString>
#include <QVariant>

namespace schema {
struct Column;
}

// A value as a file gives it: NULL, a text, a number's decimal text or a date's text
// ("yyyy-MM-dd" with " HH:mm:ss" where it has a time).
struct SourceValue {
    enum Kind { Null, Text, Number, Date };
    Kind kind = Null;
    QString text;  // Text: the text; Number: the digits; Date: the date
};

// The value to bind for a source value in a column (a null QVariant for Null). False with
// the reason, naming the column, when it does not fit: a text where a number or date goes,
// a text with a NUL or half a UTF-16 pair (unstorableCharacters), a text longer than a VarChar, a number past its type
// or precision, a date that is none.
bool columnValue(const schema::Column& column, const SourceValue& value, QVariant* out, QString* error);
// The same with the bare reason, for a caller whose message names the column already.
bool checkedValue(const schema::Column& column, const SourceValue& value, QVariant* out, QString* why);

// A typed value (QString, whole numbers, bool, double, Decimal, Decimal5, QDate, QDateTime)
// as a source value; anything else becomes its text.
SourceValue sourceValue(const QVariant& value);
