#pragma once
// The text of a backup dump, UTF-8 with lines ended by LF alone:
//
//   #!SUMVERA-BACKUP,|1,|<engine>,|<structure version>,|<yyyy-MM-dd HH:mm:ss>,|<tables>,|<rows>,|<stamp>
//   #!<table>,|<row count>,|<field>,|<field>...        one header per table, then its rows
//   <value>,|<value>...                                 one line per row, fields in header order
//   ...
//   #!END,|<SHA-256 of every byte before this line, 64 lowercase hex digits>
//
// Values are joined by ",|". Within a value a backslash starts an escape: "\\" backslash,
// "\n" LF, "\r" CR, "\|" the bar, "\#" a '#' (written for a value that begins with '#',
// so no row line can begin with "#!"); a field that is exactly "\N" is NULL, so an empty
// field is the empty text (or the empty blob). <stamp> is the last stamp of the company's
// version counter, "\N" where it keeps none (an archive written before it was told ends at
// <rows>). Values by column type of the registry (one
// row per type in DumpCodec.cpp):
//   text         the text itself, escaped
//   whole number decimal digits with an optional '-'
//   money        exact decimal text with exactly four places ("-12.3400"), never a float
//   numeric(p,s) exact decimal text with exactly s places
//   float        shortest text that reads back as the same double; "inf", "-inf", "nan"
//   date/time    "yyyy-MM-dd" for a date without a time of day, else "yyyy-MM-dd HH:mm:ss"
//   blob         standard base64
#include "db/Dialect.h"
#include "schema/SchemaRegistry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVector>

#include <string_view>

namespace dump {

inline const QByteArray kMagic = QByteArrayLiteral("#!SUMVERA-BACKUP");
inline const QByteArray kEnd = QByteArrayLiteral("#!END");
inline const QByteArray kSep = QByteArrayLiteral(",|");
inline const QByteArray kNull = QByteArrayLiteral("\\N");

// One field of a line: its unescaped bytes (a view into the line, or into buf when the
// field held escapes), or NULL.
struct Field {
    QByteArrayView v;
    QByteArray buf;
    bool null = false;
};

// Splits a line at ",|" and removes the escapes into fields (reused from call to call);
// *count gets the number of fields. False for an unknown escape, or a "\N" that is not a
// whole field.
bool splitLine(QByteArrayView line, QVector<Field>& fields, int* count);
// The same, removing the escapes within the line itself: every field a view into it.
bool splitLineInPlace(char* line, qsizetype size, QVector<Field>& fields, int* count);
// Appends a value with its escapes.
void appendEscaped(QByteArray& out, QByteArrayView v);
// Writes a value with its escapes at `out` (at most twice its bytes); the end of what it wrote.
char* writeEscaped(char* out, QByteArrayView v);
// A header line (a table's, the first or the last one): it begins with "#!".
bool isHeader(QByteArrayView line);

inline std::string_view view(QByteArrayView b) { return {b.data(), size_t(b.size())}; }
// Decimal digits with an optional '-', nothing else.
bool parseWhole(std::string_view s, qint64* out);
// A value's text, cut for a message, a NUL written "\0" (a message ends at a NUL).
QString shown(QByteArrayView v);
// Why the bytes of a text cannot be stored as they stand: a NUL or half a UTF-16 pair (a
// surrogate written as UTF-8), told as unstorableCharacters tells them under `caption`, or
// bytes that are not UTF-8 (read, they would become U+FFFD); empty when they can.
QString unstorableText(QByteArrayView v, const QString& caption);
// The column type as a message names it ("varchar(20)", "numeric(18,5)").
QString typeName(const schema::Column& c);

// Appends the dump text of a value read from the database; false when the value cannot
// be one of the column's type.
bool appendValue(QByteArray& out, const QVariant& v, const schema::Column& c);
// The most bytes writeBulkValue() writes for a value of that many bytes.
constexpr qsizetype bulkTextBound(qsizetype bytes) { return 2 * bytes + 80; }
// Writes at `out` the dump text of a value given as the dialect's bulk reader gives it, at
// most bulkTextBound() bytes; the end of what it wrote, or nullptr when the value cannot be
// one of the column's type.
char* writeBulkValue(char* out, QByteArrayView v, const schema::Column& c);
// How the dialect's bulk reader is to give a column.
BulkRead::Kind bulkKind(const schema::Column& c);
// The value to bind for a field of the dump, or an empty value with the reason in *why.
QVariant readValue(const Field& f, const schema::Column& c, QString* why);

// The value readValue() gives, as SQLite keeps what toParam() makes of it, straight from
// the field's bytes: a text as its UTF-8, a date as its text, an exact number as whole,
// double or text. `scratch` holds the bytes of a value that is not the field's own (kept
// until the row is bound). An empty value with the reason in *why, as readValue().
StoredValue storedValue(const Field& f, const schema::Column& c, QByteArray& scratch, QString* why);

}  // namespace dump
