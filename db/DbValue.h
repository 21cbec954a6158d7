#pragma once
// Reading column values as the suite's types, whichever engine returned them.
#include "core/Decimal.h"

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// Null gives 0. A value that is not a number throws SvError 13; a number the type
// cannot hold (such as a sum past 18 digits) throws SvError 6, never a changed value.
Decimal decimalFromDb(const QVariant& value);
// The same for the five-place columns.
Decimal5 decimal5FromDb(const QVariant& value);
// A sum read whole: what a SQL SUM or an expression over several amounts gives may pass
// the 18 digits of one column; up to 38 digits are read, past them SvError 6.
DecimalSum decimalSumFromDb(const QVariant& value);
Decimal5Sum decimal5SumFromDb(const QVariant& value);
// Null or an unreadable value gives an invalid date. Texts 'yyyy-MM-dd' with an
// optional ' HH:mm:ss' (or 'T') part are read as stored on SQLite.
QDate dateFromDb(const QVariant& value);
// The same for a stored text read as bytes.
QDate dateFromStoredText(QByteArrayView text);
// decimalFromDb and toInteger of a value read as bytes: a whole number without a text made for it.
Decimal decimalFromStoredText(QByteArrayView text);
qint64 integerFromStoredText(QByteArrayView text);
QDateTime toDatetime(const QVariant& value);
// Null gives the empty text.
QString textFromDb(const QVariant& value);
// Why a text cannot be stored under `caption`: a NUL (the server's texts hold none, and
// SQLite's checks of a length stop at it) or half a UTF-16 pair; empty when it can. Every
// road that stores a text refuses by it: the stores, the imports and copies, the restore.
QString unstorableCharacters(const QString& text, const QString& caption);
// The codes trimmed, each once as codes compare (case-blind), in the order first met.
QStringList distinctCodes(const QStringList& codes);
// Null gives 0; a decimal text is cut to its whole part.
qint64 toInteger(const QVariant& value);
// Whether two reads of one column hold the same stored value: both NULL, or the same value
// as the engine's driver gives it (a text to the letter, its case and blanks too: a code
// changed only by its case is a change; a real to the bit; an amount as the exact text or
// number it is stored as); values of two types compared by their texts, to the letter.
bool sameStoredValue(const QVariant& read, const QVariant& locked);

// Date columns hold the empty date (1 January 1900) for no date: storedDate gives it for
// a null date, shownDate gives a null date for it (the second reads as dateFromDb does).
QDate storedDate(const QDate& d);
QDate shownDate(const QDate& d);
QDate shownDate(const QVariant& value);
// An amount as a bound parameter, exact on both engines.
inline QVariant money(const Decimal& d) { return QVariant::fromValue(d); }
