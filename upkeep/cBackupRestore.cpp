/*
 * Dumps a database as line-based text into a one-entry zip archive and loads such an archive back.
 * The text is a format line, then per table a header with its row count and that many rows, then
 * an end line with the SHA-256 of what precedes it. appendValue and appendBulkValue write values;
 * splitLine and readValue undo that. readArchive runs either as a check that fills a Plan or as an
 * insert that relies on one, so the check comes first. A thrown Stop carries a failure up to the
 * public methods, which report it through fail.
 */
#include "upkeep/cBackupRestore.h"

#include "core/Decimal.h"
#include "core/SvError.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <zip.h>

using schema::Column;
using schema::Table;
using schema::Type;

namespace {

// Starts with "#!" just as the table headers and kEnd do. isHeader therefore recognises these
// marker lines, while a row cannot start that way because a leading '#' is escaped.
const QByteArray kMagic = QByteArrayLiteral("#!SUMVERA-BACKUP");
const QByteArray kEnd = QByteArrayLiteral("#!END");
// A '|' inside a value is written as "\|", so the value "a,|b" becomes "a,\|b" and cannot be split
// by mistake.
const QByteArray kSep = QByteArrayLiteral(",|");
// Keeps NULL apart from the empty text, which is a field without characters. A text that really
// reads \N has its backslash doubled and is not taken for NULL.
const QByteArray kNull = QByteArrayLiteral("\\N");
// 1 MiB. The buffer is written out after the row that reaches this size, so it can run over by the
// length of one row.
constexpr qsizetype kFlushAt = 1 << 20;
// Deflate level of the dump: fast, since the dump is large and compresses well anyway.
constexpr int kCompressionLevel = 1;
// Bound values per insert statement, and rows per statement at most.
constexpr int kParamsPerStatement = 8000;
constexpr int kMaxRowsPerStatement = 500;

// A failure that stops a backup or restore: the outcome it ends with and its message.
struct Stop {
    cBackupRestore::Outcome outcome;
    QString message;
};
// Because this never returns, code after a failed test can rely on the tested condition.
[[noreturn]] void refuse(const QString& message) { throw Stop{cBackupRestore::Outcome::Refused, message}; }

// For messages only: a text of 41 characters or more is cut to 40 and marked with dots, so a huge
// value cannot flood the message.
QString shown(QByteArrayView v) {
    QString s = QString::fromUtf8(v);
    if (s.size() > 40) s = s.left(40) + QStringLiteral("...");
    return s;
}

// ---- escapes --------------------------------------------------------------------------------

void appendEscaped(QByteArray& out, QByteArrayView v) {
    const char* p = v.data();
    const char* const end = p + v.size();
    // Without this, a row whose first value is "#!x" would be read as a header line. Further
    // inside a value a '#' does no harm and stays as it is.
    if (p != end && *p == '#') {
        out += "\\#";
        ++p;
    }
    // Bytes that need no escape are copied in whole stretches, and run marks the first byte not
    // copied yet. "a|b" goes out as "a", then "\|", then "b" through the append after the loop.
    const char* run = p;
    for (; p != end; ++p) {
        const char c = *p;
        const char* esc = nullptr;
        switch (c) {
            case '\\':
                esc = "\\\\";
                break;
            case '\n':
                esc = "\\n";
                break;
            case '\r':
                esc = "\\r";
                break;
            case '|':
                esc = "\\|";
                break;
            default:
                // The bytes of multi-byte UTF-8 characters are 0x80 or above, so none of them can
                // match a case; scanning byte by byte does not break a character.
                continue;
        }
        out.append(run, p - run);
        out.append(esc, 2);
        run = p + 1;
    }
    out.append(run, end - run);
}

// One field of a line: its unescaped bytes (a view into the line, or into buf when the
// field held escapes), or NULL.
struct Field {
    // Valid only until the next line is read or the same vector is split into again, since both
    // reuse the memory behind it.
    QByteArrayView v;
    QByteArray buf;
    bool null = false;
};

// Splits a line at ",|" and removes the escapes. False for an unknown escape, or a "\N"
// that is not a whole field.
bool splitLine(QByteArrayView line, QVector<Field>& fields, int* count) {
    // Example: the line a\|b,|\N,| gives three fields: "a|b" held in buf, NULL, and the empty
    // text. A separator at the end of the line opens one more empty field, and an empty line is
    // one empty field.
    int n = 0;
    const char* p = line.data();
    const char* const end = p + line.size();
    // The vector is reused from line to line and only grows, so entries beyond *count are
    // leftovers of longer lines. Callers must go by the count and not by fields.size().
    auto next = [&]() -> Field* {
        if (fields.size() <= n) fields.resize(n + 1);
        Field* f = &fields[n++];
        f->null = false;
        return f;
    };
    auto atFieldEnd = [&](const char* at) { return at == end || (at[0] == ',' && at + 1 != end && at[1] == '|'); };
    Field* f = next();
    const char* start = p;
    const char* run = p;
    bool escaped = false;
    // A field without escapes stays a view into the line and costs no copy. Otherwise the stretch
    // since the last escape still has to be added to buf.
    auto close = [&](const char* at) {
        if (!escaped) {
            f->v = QByteArrayView(start, at - start);
        } else {
            f->buf.append(run, at - run);
            f->v = f->buf;
        }
    };
    while (p != end) {
        const char c = *p;
        if (c == '\\') {
            if (p + 1 == end) return false;
            // The first escape of a field moves the text before it into buf; later escapes add
            // only the stretch since the previous one.
            if (!escaped) {
                f->buf.resize(0);
                f->buf.append(start, p - start);
                escaped = true;
            } else {
                f->buf.append(run, p - run);
            }
            switch (p[1]) {
                case '\\':
                    f->buf += '\\';
                    break;
                case 'n':
                    f->buf += '\n';
                    break;
                case 'r':
                    f->buf += '\r';
                    break;
                case '|':
                    f->buf += '|';
                    break;
                case '#':
                    f->buf += '#';
                    break;
                case 'N':
                    // NULL must be the whole field: the escape has to stand at the field's start
                    // and be followed by a separator or the end of the line. Both "x\N" and "\Nx"
                    // are refused.
                    if (p != start || !atFieldEnd(p + 2)) return false;
                    f->null = true;
                    break;
                default:
                    return false;
            }
            p += 2;
            run = p;
            continue;
        }
        if (c == ',' && p + 1 != end && p[1] == '|') {
            close(p);
            p += 2;
            // The pointer has to be taken anew, since growing the vector can move the Field
            // objects.
            f = next();
            start = run = p;
            escaped = false;
            continue;
        }
        ++p;
    }
    close(end);
    *count = n;
    return true;
}

// ---- exact decimals -------------------------------------------------------------------------

// Appends "-?digits[.digits]" as text with exactly `scale` places. Digits past the scale
// are rounded half away from zero when `round`, else they must be zeros. False (nothing
// appended) when the text is not such a number or its whole part has more than
// precision - scale digits.
bool appendDecimal(QByteArray& out, std::string_view s, int precision, int scale, bool round) {
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    const size_t ws = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    size_t we = i, fs = i, fe = i;
    if (i < s.size() && s[i] == '.') {
        fs = ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        fe = i;
    }
    // Anything left over is refused, which includes an exponent, and so is a text without a single
    // digit. "5." and ".5" both pass.
    if (i != s.size() || (we == ws && fe == fs)) return false;
    size_t w0 = ws;
    while (w0 < we && s[w0] == '0') ++w0;  // leading zeros go
    const int wholeDigits = int(we - w0);
    if (wholeDigits > precision - scale + 1 || scale > 64) return false;  // too big even before rounding
    char digits[160];
    int n = 0;
    for (size_t k = w0; k < we; ++k) digits[n++] = s[k];
    const size_t fracLen = fe - fs;
    // The fraction is cut or padded with zeros to the scale, so digits holds the number without
    // its point: "12.5" at scale 4 becomes 125000.
    for (int k = 0; k < scale; ++k) digits[n++] = size_t(k) < fracLen ? s[fs + k] : '0';
    if (fracLen > size_t(scale)) {
        if (round) {
            if (s[fs + scale] >= '5') {
                // The carry runs leftwards through the nines. "9.99995" at scale 4 starts as
                // 99999, turns to 00000, and gets a 1 in front: 100000, printed as 10.0000.
                int k = n - 1;
                while (k >= 0 && digits[k] == '9') digits[k--] = '0';
                if (k >= 0) {
                    ++digits[k];
                } else {
                    std::memmove(digits + 1, digits, size_t(n));
                    digits[0] = '1';
                    ++n;
                }
            }
        } else {
            for (size_t k = fs + scale; k < fe; ++k)
                if (s[k] != '0') return false;
        }
    }
    const int whole = n - scale;
    // The exact limit is tested after rounding because a carry can add a digit. A numeric(5,4) has
    // room for one whole digit, so 9.9999 passes and 9.99995 fails here.
    if (whole > precision - scale) return false;
    // Zero gets no sign: "-0.00001" rounded to scale 4 is written as 0.0000.
    bool zero = true;
    for (int k = 0; k < n; ++k)
        if (digits[k] != '0') zero = false;
    if (neg && !zero) out += '-';
    if (whole == 0)
        out += '0';
    else
        out.append(digits, whole);
    if (scale > 0) {
        out += '.';
        out.append(digits + whole, scale);
    }
    return true;
}

std::string_view view(QByteArrayView b) { return {b.data(), size_t(b.size())}; }

// The whole text must be the number: from_chars skips no blanks, reports values beyond 64 bits as
// an error, and the pointer test refuses a tail, as in "12a".
bool parseWhole(std::string_view s, qint64* out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') return false;
    const auto r = std::from_chars(b, e, *out);
    return r.ec == std::errc() && r.ptr == e;
}

// The special values are taken only in the spellings that doubleText writes. from_chars would also
// accept others, such as "infinity", and the isfinite test turns those down.
bool parseDouble(std::string_view s, double* out) {
    if (s == "inf") {
        *out = std::numeric_limits<double>::infinity();
        return true;
    }
    if (s == "-inf") {
        *out = -std::numeric_limits<double>::infinity();
        return true;
    }
    if (s == "nan") {
        *out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    const auto r = std::from_chars(b, e, *out);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(*out);
}

// Without a precision, to_chars gives the shortest text that reads back as the same double, so a
// finite value survives backup and restore unchanged; 0.1 is written as 0.1.
QByteArray doubleText(double d) {
    if (std::isnan(d)) return QByteArrayLiteral("nan");
    if (std::isinf(d)) return d < 0 ? QByteArrayLiteral("-inf") : QByteArrayLiteral("inf");
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return QByteArray(buf, r.ptr - buf);
}

// "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss", strictly; with `lenient` also 'T' between
// date and time and a fraction of a second, which is dropped.
bool parseDateTime(std::string_view s, QDate* date, QTime* time, bool lenient) {
    // Takes digits and nothing else, so a sign or blank inside a date part is refused. The length
    // test keeps the reading within the text.
    auto num = [&](size_t at, size_t len, int* v) {
        if (at + len > s.size()) return false;
        int r = 0;
        for (size_t k = at; k < at + len; ++k) {
            if (s[k] < '0' || s[k] > '9') return false;
            r = r * 10 + (s[k] - '0');
        }
        *v = r;
        return true;
    };
    int y, mo, d;
    // The size test has to come first, since the tests after it read fixed positions. A text of 10
    // characters leaves *time invalid, which tells callers that there was no time of day.
    if (s.size() < 10 || !num(0, 4, &y) || s[4] != '-' || !num(5, 2, &mo) || s[7] != '-' || !num(8, 2, &d))
        return false;
    if (!QDate::isValid(y, mo, d)) return false;
    *date = QDate(y, mo, d);
    *time = QTime();
    if (s.size() == 10) return true;
    int h, mi, se;
    if (s.size() < 19 || !(s[10] == ' ' || (lenient && s[10] == 'T')) || !num(11, 2, &h) || s[13] != ':' ||
        !num(14, 2, &mi) || s[16] != ':' || !num(17, 2, &se))
        return false;
    if (s.size() > 19) {
        // A fraction needs at least one digit after its point. A zone suffix such as "Z" or
        // "+07:00" is refused in both modes.
        if (!lenient || s[19] != '.' || s.size() == 20) return false;
        for (size_t k = 20; k < s.size(); ++k)
            if (s[k] < '0' || s[k] > '9') return false;
    }
    if (!QTime::isValid(h, mi, se)) return false;
    *time = QTime(h, mi, se);
    return true;
}

// Midnight is written as a bare date, so a plain date and the same date at 00:00:00 share one dump
// text. Parts of a second are not written: 00:00:00.500 also gives a bare date.
QByteArray dateTimeText(const QDate& d, const QTime& t) {
    if (!t.isValid() || (t.hour() == 0 && t.minute() == 0 && t.second() == 0))
        return d.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    return (d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss")))
        .toLatin1();
}

// A character outside the basic plane takes two UTF-16 units. Skipping the low one counts it once,
// so "a" followed by an emoji is 2 and not 3.
int codePoints(const QString& s) {
    int n = 0;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!s.at(i).isLowSurrogate()) ++n;
    return n;
}

// ---- values out (backup) --------------------------------------------------------------------

QString typeName(const Column& c) {
    switch (c.type) {
        case Type::VarChar:
            return QStringLiteral("varchar(%1)").arg(c.length);
        case Type::Text:
            return QStringLiteral("text");
        case Type::Int:
            return QStringLiteral("integer");
        case Type::SmallInt:
            return QStringLiteral("smallint");
        case Type::BigInt:
            return QStringLiteral("bigint");
        case Type::Money:
            return QStringLiteral("money");
        case Type::Numeric:
            return QStringLiteral("numeric(%1,%2)").arg(c.length).arg(c.scale);
        case Type::Float:
            return QStringLiteral("float");
        case Type::DateTime:
            return QStringLiteral("datetime");
        case Type::Blob:
            return QStringLiteral("blob");
    }
    return QString();
}

// Money is treated as numeric(18,4), which leaves 14 digits before the point.
int precisionOf(const Column& c) { return c.type == Type::Money ? 18 : c.length; }
int scaleOf(const Column& c) { return c.type == Type::Money ? 4 : c.scale; }

// Appends the dump text of a value read from the database; false when the value cannot
// be one of the column's type.
bool appendValue(QByteArray& out, const QVariant& v, const Column& c) {
    // The variant's own type decides how it is read, with its text as the fallback where the type
    // is not one of those listed. NULL is not handled here: the caller writes kNull before it gets
    // this far.
    switch (c.type) {
        case Type::VarChar:
        case Type::Text:
            appendEscaped(out, v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8());
            return true;
        case Type::Int:
        case Type::SmallInt:
        case Type::BigInt: {
            switch (v.typeId()) {
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::UInt:
                case QMetaType::ULongLong:
                    out += QByteArray::number(v.toLongLong());
                    return true;
                case QMetaType::Double: {
                    const double d = v.toDouble();
                    // Up to 2^53, about 9.007e15, a double holds whole numbers exactly, and the
                    // limit stays just below that. 3.0 is written as 3, while 3.5 is refused, as
                    // is NaN, which is unequal to itself.
                    if (d != std::floor(d) || std::fabs(d) > 9.0e15) return false;
                    out += QByteArray::number(qint64(d));
                    return true;
                }
                default: {
                    const QByteArray t = v.toString().trimmed().toLatin1();
                    qint64 n = 0;
                    if (!parseWhole(view(t), &n)) return false;
                    out += QByteArray::number(n);
                    return true;
                }
            }
        }
        case Type::Money:
        case Type::Numeric: {
            char buf[512];
            std::string_view text;
            switch (v.typeId()) {
                case QMetaType::Double: {
                    const double d = v.toDouble();
                    if (!std::isfinite(d)) return false;
                    // Fixed notation, because appendDecimal takes no exponent. Rounding then works
                    // on the shortest decimal text: 2.675 at scale 2 becomes 2.68, although the
                    // double itself lies slightly below 2.675.
                    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
                    if (r.ec != std::errc()) return false;
                    text = std::string_view(buf, size_t(r.ptr - buf));
                    break;
                }
                case QMetaType::Int:
                case QMetaType::LongLong: {
                    const auto r = std::to_chars(buf, buf + sizeof buf, v.toLongLong());
                    text = std::string_view(buf, size_t(r.ptr - buf));
                    break;
                }
                default: {
                    const QString str = v.toString().trimmed();
                    // A text that does not fit is refused and not cut, since a shortened number
                    // would be a different number. Characters beyond ASCII are refused below for
                    // the same reason.
                    if (str.size() >= qsizetype(sizeof buf)) return false;
                    for (qsizetype k = 0; k < str.size(); ++k) {
                        const char16_t ch = str.at(k).unicode();
                        if (ch > 127) return false;
                        buf[k] = char(ch);
                    }
                    text = std::string_view(buf, size_t(str.size()));
                }
            }
            return appendDecimal(out, text, precisionOf(c), scaleOf(c), true);
        }
        case Type::Float: {
            bool ok = true;
            double d = 0;
            if (v.typeId() == QMetaType::QString) {
                const QByteArray t = v.toString().trimmed().toLatin1();
                ok = parseDouble(view(t), &d);
            } else {
                d = v.toDouble(&ok);
            }
            if (!ok) return false;
            out += doubleText(d);
            return true;
        }
        case Type::DateTime: {
            if (v.typeId() == QMetaType::QDateTime) {
                const QDateTime dt = v.toDateTime();
                if (!dt.isValid()) return false;
                out += dateTimeText(dt.date(), dt.time());
                return true;
            }
            if (v.typeId() == QMetaType::QDate) {
                if (!v.toDate().isValid()) return false;
                out += dateTimeText(v.toDate(), QTime());
                return true;
            }
            // A date that arrives as text may have a 'T' or a fraction. It is parsed leniently and
            // written again, so the dump holds only the strict form that readValue accepts.
            const QByteArray t = v.toString().trimmed().toLatin1();
            QDate d;
            QTime tm;
            if (!parseDateTime(view(t), &d, &tm, true)) return false;
            out += dateTimeText(d, tm);
            return true;
        }
        case Type::Blob:
            // Base64 uses none of the characters with a meaning in the dump, so it needs no
            // escaping. An empty blob becomes an empty field, distinct from NULL.
            out += (v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8()).toBase64();
            return true;
    }
    return false;
}

// Appends the dump text of a value given as the dialect's bulk reader gives it.
bool appendBulkValue(QByteArray& out, QByteArrayView v, const Column& c) {
    // Gives the same text forms as appendValue, so the dump does not depend on which path read the
    // rows. Numbers and dates are parsed and written again, which brings them to one form: a whole
    // number "007" becomes 7.
    switch (c.type) {
        case Type::VarChar:
        case Type::Text:
            appendEscaped(out, v);
            return true;
        case Type::Int:
        case Type::SmallInt:
        case Type::BigInt: {
            qint64 n = 0;
            if (!parseWhole(view(v), &n)) return false;
            out += QByteArray::number(n);
            return true;
        }
        case Type::Money:
        case Type::Numeric:
            return appendDecimal(out, view(v), precisionOf(c), scaleOf(c), true);
        case Type::Float: {
            double d = 0;
            if (!parseDouble(view(v), &d)) return false;
            out += doubleText(d);
            return true;
        }
        case Type::DateTime: {
            QDate d;
            QTime t;
            if (!parseDateTime(view(v), &d, &t, true)) return false;
            out += dateTimeText(d, t);
            return true;
        }
        case Type::Blob:
            out += v.toByteArray().toBase64();
            return true;
    }
    return false;
}

// Tells the bulk reader in which form to deliver a column; appendBulkValue then parses the bytes
// by the same grouping of types.
BulkRead::Kind bulkKind(const Column& c) {
    switch (c.type) {
        case Type::VarChar:
        case Type::Text:
            return BulkRead::Text;
        case Type::Int:
        case Type::SmallInt:
        case Type::BigInt:
            return BulkRead::Whole;
        case Type::Money:
        case Type::Numeric:
            return BulkRead::Exact;
        case Type::Float:
            return BulkRead::Float;
        case Type::DateTime:
            return BulkRead::DateTime;
        case Type::Blob:
            return BulkRead::Bytes;
    }
    return BulkRead::Text;
}

// ---- values in (restore) --------------------------------------------------------------------

// The value to bind for a field of the dump, or an empty text with the reason in *why.
QVariant readValue(const Field& f, const Column& c, QString* why) {
    // A null QVariant is also the right result for NULL, so callers must look at *why to see a
    // failure. An identity column may be NULL in the dump even when it is marked notNull.
    if (f.null) {
        if (c.notNull && !c.identity) *why = QStringLiteral("ฟิลด์นี้ต้องมีค่า");
        return QVariant();
    }
    const QByteArrayView b = f.v;
    switch (c.type) {
        case Type::VarChar:
        case Type::Text: {
            // The empty text needs a QString that is not null, because Qt's SQL drivers bind a
            // null QString as NULL.
            QString s = b.isEmpty() ? QStringLiteral("") : QString::fromUtf8(b);
            // The limit counts characters and not UTF-16 units. A length of 0 sets no limit.
            if (c.type == Type::VarChar && c.length > 0 && codePoints(s) > c.length) {
                *why = QStringLiteral("ยาวเกิน %1 ตัวอักษร").arg(c.length);
                return QVariant();
            }
            return s;
        }
        case Type::Int:
        case Type::SmallInt:
        case Type::BigInt: {
            qint64 n = 0;
            if (!parseWhole(view(b), &n)) {
                *why = QStringLiteral("ไม่ใช่จำนวนเต็ม");
                return QVariant();
            }
            // The lower limit is -lim - 1, for instance -32768 for smallint. For bigint both
            // limits are those of qint64, and parseWhole has already refused anything beyond them.
            const qint64 lim = c.type == Type::SmallInt ? 32767
                               : c.type == Type::Int    ? 2147483647LL
                                                        : std::numeric_limits<qint64>::max();
            if (n > lim || n < -lim - 1) {
                *why = QStringLiteral("เกินขนาดของฟิลด์ %1").arg(typeName(c));
                return QVariant();
            }
            return n;
        }
        case Type::Money:
        case Type::Numeric: {
            QByteArray canon;
            // No rounding on the way in: the dump already has the column's scale. For money
            // "1.50000" passes, since the surplus digit is zero, but "1.50001" is refused.
            if (!appendDecimal(canon, view(b), precisionOf(c), scaleOf(c), false)) {
                *why = QStringLiteral("ไม่ใช่ตัวเลขของฟิลด์ %1").arg(typeName(c));
                return QVariant();
            }
            // Bound as fixed-point values, which every engine stores exactly (a text
            // would become a double in a numeric column of SQLite).
            // Bound as whole or fixed-point values, which every engine stores exactly (a
            // text would become a double in a numeric column of SQLite).
            const QString text = QString::fromLatin1(canon);
            bool whole = false;
            // A number without decimals that fits 64 bits is bound as a whole number. A longer one
            // leaves whole false and goes on to the decimal types, with the text as the last
            // resort.
            const qlonglong n = scaleOf(c) == 0 ? text.toLongLong(&whole) : 0;
            if (whole) return n;
            if (scaleOf(c) <= Decimal::kScale)
                if (const auto d = Decimal::parse(text)) return QVariant::fromValue(*d);
            if (scaleOf(c) == Decimal5::kScale)
                if (const auto d = Decimal5::parse(text)) return QVariant::fromValue(*d);
            return text;
        }
        case Type::Float: {
            double d = 0;
            if (!parseDouble(view(b), &d)) {
                *why = QStringLiteral("ไม่ใช่ตัวเลข");
                return QVariant();
            }
            return d;
        }
        case Type::DateTime: {
            QDate d;
            QTime t;
            if (!parseDateTime(view(b), &d, &t, false)) {
                *why = QStringLiteral("ไม่ใช่วันที่ (yyyy-MM-dd หรือ yyyy-MM-dd HH:mm:ss)");
                return QVariant();
            }
            if (!t.isValid()) return d;
            // UTC has no daylight saving changes, so each clock time in the dump exists in it and
            // is kept as written.
            return QDateTime(d, t, Qt::UTC);
        }
        case Type::Blob: {
            // An empty array that is not null, so that an empty blob does not turn into NULL.
            if (b.isEmpty()) return QByteArray("", 0);
            // By default Qt skips characters that are not base64; with this option they count as
            // an error, and a damaged blob is noticed.
            auto r = QByteArray::fromBase64Encoding(b.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
            if (!r) {
                *why = QStringLiteral("ไม่ใช่ base64");
                return QVariant();
            }
            return *r;
        }
    }
    *why = QStringLiteral("ชนิดฟิลด์ไม่รู้จัก");
    return QVariant();
}

// ---- the archive, line by line ---------------------------------------------------------------

QString zipErrorText(int code) {
    // A failed zip_open leaves no archive handle to ask for a message, only a code. The text is
    // copied into the QString before zip_error_fini releases what belongs to the error.
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString s = QString::fromLocal8Bit(zip_error_strerror(&e));
    zip_error_fini(&e);
    return s;
}

// Owns an open archive and its single entry, and hands the entry out line by line from one growing
// buffer. Call open once, then next until it returns false. The bytes from m_pos up to m_len are
// read but not handed out yet.
class ZipIn {
public:
    ZipIn() = default;
    ~ZipIn() {
        // The entry is closed before the archive it belongs to. Either pointer can still be null
        // when open threw part of the way through.
        if (m_file) zip_fclose(m_file);
        if (m_zip) zip_discard(m_zip);
    }
    ZipIn(const ZipIn&) = delete;
    ZipIn& operator=(const ZipIn&) = delete;

    // Opens the one entry of the archive; throws Stop when it is not a backup archive.
    void open(const QString& path) {
        if (!QFileInfo(path).isFile()) refuse(QStringLiteral("ไม่พบแฟ้ม %1").arg(QDir::toNativeSeparators(path)));
        int err = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
        if (!m_zip)
            refuse(QStringLiteral("แฟ้ม %1 ไม่ใช่แฟ้มสำรองข้อมูล หรือแฟ้มเสียหายหรือไม่ครบ (%2)")
                       .arg(QDir::toNativeSeparators(path), zipErrorText(err)));
        if (zip_get_num_entries(m_zip, 0) != 1)
            refuse(QStringLiteral("แฟ้ม %1 ไม่ใช่แฟ้มสำรองข้อมูล (ต้องมีแฟ้มข้อมูลอยู่ภายในหนึ่งแฟ้ม)")
                       .arg(QDir::toNativeSeparators(path)));
        m_file = zip_fopen_index(m_zip, 0, 0);
        if (!m_file)
            refuse(QStringLiteral("อ่านแฟ้ม %1 ไม่ได้ (%2)")
                       .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(zip_strerror(m_zip))));
    }

    // The next line without its LF; false at the end of the entry. *ended tells whether
    // the line had its LF. The view stays valid until the next call.
    bool next(QByteArrayView* line, bool* ended) {
        for (;;) {
            // Worked out anew in each round, because the code below moves the bytes and may
            // reallocate the buffer.
            const char* base = m_buf.constData() + m_pos;
            const qsizetype avail = m_len - m_pos;
            const void* nl = avail > 0 ? std::memchr(base, '\n', size_t(avail)) : nullptr;
            if (nl) {
                const qsizetype n = static_cast<const char*>(nl) - base;
                *line = QByteArrayView(base, n);
                *ended = true;
                m_pos += n + 1;
                return true;
            }
            // A rest without LF is handed out once with *ended false. After that nothing is left,
            // and further calls return false.
            if (m_eof) {
                if (avail == 0) return false;
                *line = QByteArrayView(base, avail);
                *ended = false;
                m_pos = m_len;
                return true;
            }
            // Keep the partial line and read more behind it.
            if (m_pos > 0) {
                // Source and target can overlap, hence memmove. This move and the resize below are
                // what end the life of a view handed out earlier.
                std::memmove(m_buf.data(), base, size_t(avail));
                m_len = avail;
                m_pos = 0;
            }
            // Makes room for at least 4 MiB more. The first call grows the buffer from 0 to 4 MiB;
            // if 100 bytes of a line are then left over, it doubles to 8 MiB. A line longer than
            // the buffer keeps it growing until its LF arrives.
            if (m_buf.size() - m_len < kChunk) m_buf.resize(std::max<qsizetype>(m_buf.size() * 2, m_len + kChunk));
            const zip_int64_t got = zip_fread(m_file, m_buf.data() + m_len, zip_uint64_t(m_buf.size() - m_len));
            if (got < 0)
                refuse(QStringLiteral("แฟ้มสำรองข้อมูลเสียหาย อ่านข้อมูลไม่ได้ (%1)")
                           .arg(QString::fromLocal8Bit(zip_file_strerror(m_file))));
            // A read of 0 bytes is the end of the entry; the loop goes round once more to hand out
            // the rest.
            if (got == 0) m_eof = true;
            m_len += got;
        }
    }

private:
    static constexpr qsizetype kChunk = 4 << 20;
    zip_t* m_zip = nullptr;
    zip_file_t* m_file = nullptr;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    qsizetype m_len = 0;
    bool m_eof = false;
};

// Calls the progress function when the percentage moves.
class Meter {
public:
    // The function is held by reference and must outlive the Meter. from and to place one stage of
    // the work within the whole percentage.
    Meter(const cBackupRestore::Progress& fn, int from, int to) : m_fn(fn), m_from(from), m_to(to) {}
    void setTotal(qint64 total) { m_total = total; }
    void step(qint64 done) {
        if (!m_fn) return;
        // Example: from 0 to 90 with a total of 200, step 50 gives 90 * 50 / 200 = 22. With a
        // total of 0 there is nothing to divide by, and the end of the range is reported.
        const int p = m_total > 0 ? m_from + int((m_to - m_from) * done / m_total) : m_to;
        if (p != m_last) {
            m_last = p;
            m_fn(p);
        }
    }
    void set(int p) {
        if (m_fn && p != m_last) {
            m_last = p;
            m_fn(p);
        }
    }

private:
    const cBackupRestore::Progress& m_fn;
    int m_from, m_to;
    qint64 m_total = 0;
    // No percentage equals -1, so the first one is reported even when it is 0.
    int m_last = -1;
};

// For columns A and B of table T and 3 rows: INSERT INTO T (A,B) VALUES (?,?),(?,?),(?,?). The
// values are to be bound row after row in the order of cols, which holds indexes into t.columns.
QString insertSql(const Table& t, const QVector<int>& cols, int rows) {
    QStringList names;
    for (int c : cols) names << t.columns[c].name;
    QString one = QStringLiteral("(");
    for (int i = 0; i < cols.size(); ++i) one += i ? QStringLiteral(",?") : QStringLiteral("?");
    one += QLatin1Char(')');
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(t.name, names.join(QLatin1Char(',')));
    sql.reserve(sql.size() + rows * (one.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r) sql += QLatin1Char(',');
        sql += one;
    }
    return sql;
}

bool isHeader(QByteArrayView line) { return line.size() >= 2 && line[0] == '#' && line[1] == '!'; }

}  // namespace

// ---- plan of an archive -------------------------------------------------------------------------

struct cBackupRestore::Plan {
    // The check pass of readArchive fills the plan. The insert pass takes tables, columns and row
    // counts from it and not from the headers it reads a second time.
    Info info;
    struct Part {
        const Table* table = nullptr;
        QVector<int> columns;  // registry index of each field of the header
        qint64 rows = 0;
    };
    // In the order of the archive, which the insert pass follows with a running index.
    QVector<Part> parts;
    // The digest found by the check pass. The insert pass compares its own with it, so a file
    // exchanged between the two passes is noticed before the commit.
    QByteArray checksum;
};

cBackupRestore::cBackupRestore(const schema::Registry& registry) : m_registry(registry) {}

QString cBackupRestore::backupFilename(const QString& groupId, const QDate& date) {
    return groupId + QLatin1Char('_') + date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".zip");
}

// Examples: 10 columns allow 800 rows, cut to 500; 40 columns give 200; more than 8000 columns
// still give 1. A column count of 0 is taken as 1, which avoids a division by zero.
int cBackupRestore::rowsPerBatch(int columns) {
    return std::clamp(kParamsPerStatement / std::max(columns, 1), 1, kMaxRowsPerStatement);
}

// Returns false so that a caller can record the outcome, fill the message and leave in one
// statement. error may be null.
bool cBackupRestore::fail(Outcome outcome, const QString& message, QString* error) {
    m_outcome = outcome;
    if (error) *error = message;
    return false;
}

// ---- backup -----------------------------------------------------------------------------------

bool cBackupRestore::backupDatabase(Connection& conn, const QString& zipPath, const Progress& progress,
                                    QString* error) {
    // Stands for success unless fail replaces it on the way out.
    m_outcome = Outcome::Done;
    const QFileInfo target(zipPath);
    const QString nativePath = QDir::toNativeSeparators(zipPath);
    if (zipPath.trimmed().isEmpty()) return fail(Outcome::Refused, QStringLiteral("โปรดระบุไฟล์.."), error);
    if (!target.absoluteDir().exists())
        return fail(Outcome::Refused,
                    QStringLiteral("ไม่พบโฟลเดอร์ %1").arg(QDir::toNativeSeparators(target.absolutePath())), error);
    if (target.exists() && !target.isFile())
        return fail(Outcome::Refused, QStringLiteral("%1 ไม่ใช่แฟ้ม").arg(nativePath), error);

    // The dump is written beside the archive first; it goes away with this object.
    QTemporaryFile dump(
        target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.dump").arg(target.completeBaseName())));
    // Creating the dump in the target's own folder also shows that the folder can be written,
    // before the database is read at all.
    if (!dump.open())
        return fail(Outcome::Refused,
                    QStringLiteral("ไม่สามารถเขียนแฟ้มในโฟลเดอร์ %1 ได้ (%2)")
                        .arg(QDir::toNativeSeparators(target.absolutePath()), dump.errorString()),
                    error);

    // Writing the dump takes 0 to 90 percent; packing it takes the rest.
    Meter meter(progress, 0, 90);
    meter.set(0);
    const QVector<Table>& tables = m_registry.tables();
    try {
        // Asked before tx exists, so it tells whether the caller already had a transaction open.
        // The snapshot statement is run only for a transaction that starts here.
        const bool outer = conn.TransactionLevel() == 0;
        Transaction tx(conn);
        if (outer && !conn.dialect().snapshotSql().isEmpty()) conn.Execute(conn.dialect().snapshotSql());

        QVector<qint64> counts;
        qint64 total = 0;
        for (const Table& t : tables) {
            // The counts are needed up front, because the format line and each table header carry
            // them ahead of the rows. Later they are compared with the rows really read.
            counts << conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.name)).toLongLong();
            total += counts.last();
        }
        meter.setTotal(total);
        QString version;
        if (m_registry.table(QStringLiteral("tb_sys_version")))
            version = conn.Scalar(QStringLiteral("SELECT MAX(VersionID) FROM tb_sys_version")).toString();

        QCryptographicHash hash(QCryptographicHash::Sha256);
        QByteArray buf;
        buf.reserve(kFlushAt + (64 << 10));
        // The hash and the file get the same bytes in the same order. Dump text that went to the
        // file by another way would make the checksum wrong.
        auto flush = [&] {
            hash.addData(buf);
            if (dump.write(buf) != buf.size())
                throw Stop{Outcome::Failed, QStringLiteral("เขียนแฟ้ม %1 ไม่ได้ (%2)")
                                                .arg(QDir::toNativeSeparators(dump.fileName()), dump.errorString())};
            buf.resize(0);
        };

        // Seven fields: magic, format version, engine, structure version, creation time, number of
        // tables and number of rows. Readers take them by position. Only the structure version is
        // free text from the database, so it alone is escaped.
        buf += kMagic + kSep + QByteArray::number(kFormatVersion) + kSep + conn.dialect().name().toLatin1() + kSep;
        appendEscaped(buf, version.toUtf8());
        buf += kSep + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() + kSep +
               QByteArray::number(tables.size()) + kSep + QByteArray::number(total) + '\n';

        qint64 done = 0;
        for (int ti = 0; ti < tables.size(); ++ti) {
            const Table& t = tables[ti];
            // A table T with columns A and B and 2 rows gets the header #!T,|2,|A,|B and then its
            // two rows.
            buf += "#!" + t.name.toUtf8() + kSep + QByteArray::number(counts[ti]);
            for (const Column& c : t.columns) buf += kSep + c.name.toUtf8();
            buf += '\n';

            QStringList order = t.key;
            // Without a key, the rows are sorted by the columns other than blobs, which some
            // engines cannot sort. A table that has only blobs gets no ORDER BY.
            if (order.isEmpty())
                for (const Column& c : t.columns)
                    if (c.type != Type::Blob) order << c.name;
            QString sql = QStringLiteral("SELECT %1 FROM %2").arg(t.columnNames().join(QLatin1Char(',')), t.name);
            if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(','));

            qint64 rows = 0;
            const int n = t.columns.size();
            auto badValue = [&](const QString& value, int i) {
                return Stop{Outcome::Failed, QStringLiteral("ค่า \"%1\" ของฟิลด์ %2 ตาราง %3 ไม่ใช่ค่าชนิด %4 "
                                                            "จึงสำรองข้อมูลไม่ได้ โปรดแก้ไขข้อมูลนี้ก่อน")
                                                 .arg(value, t.columns[i].name, t.name, typeName(t.columns[i]))};
            };
            auto endRow = [&] {
                buf += '\n';
                if (buf.size() >= kFlushAt) flush();
                meter.step(++done);
            };
            QVector<BulkRead::Kind> kinds;
            for (const Column& c : t.columns) kinds << bulkKind(c);
            // The kinds match the selected columns by position. A null result selects the plain
            // query in the else branch; both branches write the same dump text.
            if (std::unique_ptr<BulkRead> bulk = conn.dialect().bulkRead(conn.database(), sql, kinds)) {
                // The engine's own bulk path.
                while (bulk->next()) {
                    // Stops at the first surplus row. rows is then one above the count, and the
                    // test after the loops ends the backup.
                    if (++rows > counts[ti]) break;
                    for (int i = 0; i < n; ++i) {
                        if (i) buf += kSep;
                        if (bulk->isNull(i))
                            buf += kNull;
                        else if (!appendBulkValue(buf, bulk->value(i), t.columns[i]))
                            throw badValue(shown(bulk->value(i)), i);
                    }
                    endRow();
                }
            } else {
                QSqlQuery q = conn.Query(sql);
                while (q.next()) {
                    if (++rows > counts[ti]) break;
                    for (int i = 0; i < n; ++i) {
                        if (i) buf += kSep;
                        // NULL is written here because the append functions deal only with real
                        // values.
                        if (q.isNull(i)) {
                            buf += kNull;
                            continue;
                        }
                        const QVariant v = q.value(i);
                        if (!appendValue(buf, v, t.columns[i])) throw badValue(shown(v.toString().toUtf8()), i);
                    }
                    endRow();
                }
            }
            // The count already stands in the table's header, which may have been written out, so
            // a difference cannot be corrected afterwards and the backup has to stop.
            if (rows != counts[ti])
                throw Stop{Outcome::Failed,
                           QStringLiteral("ข้อมูลของตาราง %1 เปลี่ยนไประหว่างสำรองข้อมูล โปรดสำรองข้อมูลใหม่").arg(t.name)};
        }
        flush();
        // The end line carries the hash and is therefore not part of it. The flush just before
        // must come first, or the last rows would be missing from both the hash and the file.
        buf = kEnd + kSep + hash.result().toHex() + '\n';
        // libzip opens the dump by its name, so bytes still waiting in this object's buffer would
        // be lost to it.
        if (dump.write(buf) != buf.size() || !dump.flush())
            throw Stop{Outcome::Failed, QStringLiteral("เขียนแฟ้ม %1 ไม่ได้ (%2)")
                                            .arg(QDir::toNativeSeparators(dump.fileName()), dump.errorString())};
        // Nothing was written: leave the read transaction without a trace.
    } catch (const Stop& s) {
        return fail(s.outcome, QStringLiteral("สำรองข้อมูลไม่สำเร็จ\n") + s.message, error);
    } catch (const SvError& e) {
        return fail(Outcome::Failed, QStringLiteral("สำรองข้อมูลไม่สำเร็จ\n") + e.description(), error);
    } catch (const std::exception& e) {
        return fail(Outcome::Failed, QStringLiteral("สำรองข้อมูลไม่สำเร็จ\n") + QString::fromLocal8Bit(e.what()), error);
    }

    // libzip writes the archive to a temporary file beside the target and renames it over
    // the target only when it is complete; a failure before that leaves the target as it was.
    int err = 0;
    // An archive already at the target is treated as empty, so its old entry does not end up
    // beside the new one; ZipIn accepts exactly one entry.
    zip_t* za = zip_open(QFile::encodeName(target.absoluteFilePath()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        return fail(Outcome::Failed,
                    QStringLiteral("สำรองข้อมูลไม่สำเร็จ\nสร้างแฟ้ม %1 ไม่ได้ (%2)").arg(nativePath, zipErrorText(err)), error);
    // For failures while za is open: zip_discard drops the archive without writing it. After a
    // successful zip_close the handle is gone and this must not be called.
    auto zipFail = [&](const QString& why) {
        zip_discard(za);
        return fail(Outcome::Failed, QStringLiteral("สำรองข้อมูลไม่สำเร็จ\nสร้างแฟ้ม %1 ไม่ได้ (%2)").arg(nativePath, why),
                    error);
    };
    // The dump is read when zip_close runs and not here, so the temporary file has to exist until
    // then. Start 0 and length -1 stand for the whole file.
    zip_source_t* src = zip_source_file(za, QFile::encodeName(dump.fileName()).constData(), 0, -1);
    if (!src) return zipFail(QString::fromLocal8Bit(zip_strerror(za)));
    // The entry is named after the archive: shop.zip holds shop.txt.
    const QByteArray entry = (target.completeBaseName() + QStringLiteral(".txt")).toUtf8();
    const zip_int64_t idx = zip_file_add(za, entry.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (idx < 0) {
        // The archive takes ownership of src only when the add succeeds; after a failure it still
        // belongs to this function.
        zip_source_free(src);
        return zipFail(QString::fromLocal8Bit(zip_strerror(za)));
    }
    if (zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, kCompressionLevel) < 0)
        return zipFail(QString::fromLocal8Bit(zip_strerror(za)));
    struct ZipProgress {
        Meter meter;
    } zp{Meter(progress, 90, 100)};
    // libzip reports a fraction from 0 to 1, which is scaled to thousandths: 0.5 becomes step 500,
    // and 90 + 10 * 500 / 1000 gives 95. The callback runs during zip_close, so zp has to live
    // until then.
    zp.meter.setTotal(1000);
    zip_register_progress_callback_with_state(
        za, 0.01, [](zip_t*, double p, void* ud) { static_cast<ZipProgress*>(ud)->meter.step(qint64(p * 1000)); },
        nullptr, &zp);
    // The packing itself happens here. On failure za is still open, and zipFail discards it.
    if (zip_close(za) < 0) return zipFail(QString::fromLocal8Bit(zip_strerror(za)));
    if (progress) progress(100);
    return true;
}

// ---- restore ----------------------------------------------------------------------------------

bool cBackupRestore::readArchive(const QString& zipPath, Plan* plan, Connection* conn, const Progress& progress,
                                 int from, int to) {
    // Without conn this is the check pass, which fills *plan and touches no database. With conn it
    // is the insert pass, and *plan must come from a check of the same file. Both passes test each
    // value again. Failures are thrown and not returned, so the result is true whenever there is
    // one.
    ZipIn zin;
    zin.open(zipPath);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArrayView line;
    bool ended = false;
    QVector<Field> fields;
    int nf = 0;
    auto damaged = [](const QString& why) { refuse(QStringLiteral("แฟ้มสำรองข้อมูลเสียหายหรือไม่ครบ: %1").arg(why)); };
    auto nextLine = [&]() -> bool {
        if (!zin.next(&line, &ended)) return false;
        // A complete dump ends each line with LF, so a line without one means that the text was
        // cut.
        if (!ended) damaged(QStringLiteral("บรรทัดสุดท้ายถูกตัด"));
        return true;
    };

    // Format line.
    if (!nextLine() || !line.startsWith(kMagic + kSep))
        refuse(QStringLiteral("แฟ้ม %1 ไม่ใช่แฟ้มสำรองข้อมูลของโปรแกรมนี้").arg(QDir::toNativeSeparators(zipPath)));
    hash.addData(line);
    // ZipIn strips the LF that the writer hashed, so it is put back, here and for each header and
    // row below.
    hash.addData("\n");
    if (!splitLine(line, fields, &nf) || nf < 7) damaged(QStringLiteral("บรรทัดแรกไม่ถูกต้อง"));
    qint64 formatVersion = 0;
    if (!parseWhole(view(fields[1].v), &formatVersion)) damaged(QStringLiteral("บรรทัดแรกไม่ถูกต้อง"));
    // An older format is refused as well as a newer one.
    if (formatVersion != kFormatVersion)
        refuse(QStringLiteral("แฟ้มสำรองข้อมูลรุ่น %1 โปรแกรมนี้อ่านได้เฉพาะรุ่น %2").arg(formatVersion).arg(kFormatVersion));
    const bool inserting = conn != nullptr;
    if (!inserting) {
        plan->info.engine = QString::fromUtf8(fields[2].v);
        plan->info.structureVersion = QString::fromUtf8(fields[3].v);
        plan->info.created = QString::fromUtf8(fields[4].v);
        qint64 n = 0;
        if (!parseWhole(view(fields[5].v), &n) || !parseWhole(view(fields[6].v), &plan->info.rows))
            damaged(QStringLiteral("บรรทัดแรกไม่ถูกต้อง"));
        plan->info.tables = int(n);
        plan->parts.clear();
    }
    Meter meter(progress, from, to);
    // The check pass has just read this total from the format line; the insert pass finds it in
    // the plan.
    meter.setTotal(plan->info.rows);
    qint64 done = 0;

    // The engine's bulk path into the table being read, else its insert statements
    // (insert pass only).
    std::unique_ptr<BulkLoad> bulk;
    QSqlQuery full, rest;
    // pending counts the complete rows waiting in batch. full inserts batchRows rows at a time,
    // and rest takes what is left at the end of a table.
    int batchRows = 0, pending = 0, restRows = -1;
    QVector<QVariant> batch;
    const Dialect* dialect = inserting ? &conn->dialect() : nullptr;
    auto prepare = [&](QSqlQuery& q, const Plan::Part& part, int rows) {
        q = QSqlQuery(conn->database());
        q.setForwardOnly(true);
        const QString sql = insertSql(*part.table, part.columns, rows);
        if (!q.prepare(sql)) throw SvError(-2147217900, q.lastError().text(), dialect->name());
    };
    auto run = [&](QSqlQuery& q, int rows, int cols) {
        const int n = rows * cols;
        // Value i of row r lies at r * cols + i, the same order as the placeholders of insertSql.
        // With 3 columns, the last value of the second row has index 5.
        for (int i = 0; i < n; ++i) q.bindValue(i, batch[i]);
        if (!q.exec()) throw SvError(-2147217900, q.lastError().text(), dialect->name());
    };

    int partIndex = 0;
    for (;;) {
        if (!nextLine()) damaged(QStringLiteral("ไม่พบบรรทัดปิดท้ายแฟ้ม (แฟ้มถูกตัด)"));
        if (!isHeader(line)) damaged(QStringLiteral("พบแถวข้อมูลที่ไม่มีหัวตาราง"));
        // Handled before the line is hashed, since the sum covers only what comes before it. The
        // rest of the line must equal the lower-case hex text exactly.
        if (line.startsWith(kEnd + kSep)) {
            const QByteArray sum = line.sliced(kEnd.size() + kSep.size()).toByteArray();
            if (sum != hash.result().toHex())
                refuse(QStringLiteral("แฟ้มสำรองข้อมูลถูกแก้ไขหรือเสียหาย (ค่าตรวจสอบ SHA-256 ไม่ตรงกัน)"));
            // Text after the end line would not be covered by the checksum, so there must be none.
            if (zin.next(&line, &ended)) damaged(QStringLiteral("มีข้อมูลต่อท้ายบรรทัดปิดท้ายแฟ้ม"));
            break;
        }
        hash.addData(line);
        hash.addData("\n");
        // Leaves out the "#!". The fields are the table name, its row count and at least one
        // column.
        if (!splitLine(line.sliced(2), fields, &nf) || nf < 3) damaged(QStringLiteral("หัวตารางไม่ถูกต้อง"));

        Plan::Part* part;
        if (!inserting) {
            const QString name = QString::fromUtf8(fields[0].v);
            const Table* t = m_registry.table(name);
            if (!t) refuse(QStringLiteral("ตาราง %1 ในแฟ้มสำรองข้อมูลไม่มีอยู่ในโครงสร้างฐานข้อมูล").arg(name));
            for (const Plan::Part& p : plan->parts)
                if (p.table == t) refuse(QStringLiteral("ตาราง %1 อยู่ในแฟ้มสำรองข้อมูลมากกว่าหนึ่งครั้ง").arg(name));
            Plan::Part p;
            p.table = t;
            if (!parseWhole(view(fields[1].v), &p.rows) || p.rows < 0)
                damaged(QStringLiteral("จำนวนแถวของตาราง %1 ไม่ถูกต้อง").arg(name));
            for (int i = 2; i < nf; ++i) {
                const QString field = QString::fromUtf8(fields[i].v);
                // Columns are matched by name, so their order in the archive may differ from the
                // registry's. For a table with columns A and B, a header that lists B and then A
                // gives the indexes 1 and 0.
                const int c = t->columnIndex(field);
                if (c < 0)
                    refuse(
                        QStringLiteral("ฟิลด์ %1 ของตาราง %2 ในแฟ้มสำรองข้อมูลไม่มีอยู่ในโครงสร้างฐานข้อมูล").arg(field, t->name));
                if (p.columns.contains(c))
                    refuse(QStringLiteral("ฟิลด์ %1 ของตาราง %2 ซ้ำกันในแฟ้มสำรองข้อมูล").arg(field, t->name));
                p.columns << c;
            }
            // A column that the archive lacks is left for the database to fill. That works only if
            // it may be NULL, numbers itself or has a default; otherwise the restore is refused
            // here, before it changes anything.
            for (int c = 0; c < t->columns.size(); ++c) {
                const Column& col = t->columns[c];
                if (!p.columns.contains(c) && col.notNull && !col.identity && col.defaultValue.isEmpty() &&
                    !col.defaultNow)
                    refuse(QStringLiteral("แฟ้มสำรองข้อมูลไม่มีฟิลด์ %1 ของตาราง %2 ซึ่งต้องมีค่า").arg(col.name, t->name));
            }
            plan->parts << p;
            // The pointer stays good while this table's rows are read; the next header appends to
            // parts and sets it anew.
            part = &plan->parts.last();
        } else {
            // More headers than the check pass found can only mean that the file is no longer the
            // same.
            if (partIndex >= plan->parts.size()) damaged(QStringLiteral("แฟ้มเปลี่ยนไประหว่างอ่าน"));
            part = &plan->parts[partIndex++];
            pending = 0;
            restRows = -1;
            bulk.reset();
            if (part->rows > 0) {
                QStringList names;
                for (int c : part->columns) names << part->table->columns[c].name;
                bulk = dialect->bulkLoad(conn->database(), part->table->name, names);
            }
            // A bulk load gets its rows one by one, so batch holds a single row that is
            // overwritten each time. Otherwise a table of 3 rows gets a statement for 3 rows and
            // not a larger one that it could not fill.
            batchRows =
                bulk ? 1 : std::min<qint64>(rowsPerBatch(part->columns.size()), std::max<qint64>(part->rows, 1));
            batch.resize(batchRows * part->columns.size());
            if (part->rows > 0 && !bulk) prepare(full, *part, batchRows);
        }

        const Table& t = *part->table;
        const int cols = part->columns.size();
        for (qint64 r = 1; r <= part->rows; ++r) {
            // Rows are read by count, so a marker line that comes too early is an error. A row too
            // many is caught at the top of the outer loop, where a header must follow.
            if (!nextLine() || isHeader(line))
                refuse(QStringLiteral("จำนวนแถวของตาราง %1 ในแฟ้มสำรองข้อมูลไม่ตรงกับที่ระบุไว้ (%2 แถว)")
                           .arg(t.name)
                           .arg(part->rows));
            hash.addData(line);
            hash.addData("\n");
            if (!splitLine(line, fields, &nf))
                damaged(QStringLiteral("แถวที่ %1 ของตาราง %2 มีรหัสหลีก (\\) ที่ไม่รู้จัก").arg(r).arg(t.name));
            if (nf != cols)
                damaged(
                    QStringLiteral("แถวที่ %1 ของตาราง %2 มี %3 ค่า แต่ต้องมี %4 ค่า").arg(r).arg(t.name).arg(nf).arg(cols));
            for (int i = 0; i < cols; ++i) {
                const Column& c = t.columns[part->columns[i]];
                QString why;
                QVariant v = readValue(fields[i], c, &why);
                // The reason decides and not the value, since a null variant is also a valid NULL.
                if (!why.isEmpty())
                    refuse(QStringLiteral("ค่า \"%1\" ของฟิลด์ %2 ตาราง %3 แถวที่ %4 ไม่ถูกต้อง: %5")
                               .arg(fields[i].null ? QStringLiteral("NULL") : shown(fields[i].v), c.name, t.name)
                               .arg(r)
                               .arg(why));
                // pending is the slot of the current row. It stays 0 during a bulk load, where
                // batch has room for one row.
                if (inserting) batch[pending * cols + i] = dialect->toParam(v);
            }
            if (inserting && bulk) {
                bulk->addRow(batch.constData(), cols);
            } else if (inserting && ++pending == batchRows) {
                run(full, pending, cols);
                pending = 0;
            }
            meter.step(++done);
        }
        if (bulk) {
            bulk->finish();
            bulk.reset();
        }
        if (inserting && pending > 0) {
            // The leftover rows need a statement of their own size: 1200 rows in batches of 500
            // leave 200 for this one.
            if (restRows != pending) {
                prepare(rest, *part, pending);
                restRows = pending;
            }
            run(rest, pending, cols);
            pending = 0;
        }
    }
    if (!inserting) {
        // The totals of the format line are compared with what was really read, so a missing table
        // is noticed even when the tables present are complete.
        if (plan->parts.size() != plan->info.tables || done != plan->info.rows)
            damaged(QStringLiteral("จำนวนตารางหรือจำนวนแถวไม่ตรงกับบรรทัดแรก"));
        plan->checksum = hash.result();
    } else if (hash.result() != plan->checksum) {
        damaged(QStringLiteral("แฟ้มเปลี่ยนไประหว่างอ่าน"));
    }
    return true;
}

bool cBackupRestore::checkBackup(const QString& zipPath, QString* error) {
    m_outcome = Outcome::Done;
    Plan plan;
    try {
        // The check pass alone: no connection, no progress, and a plan that is dropped afterwards.
        // A restore begins with the same tests.
        readArchive(zipPath, &plan, nullptr, {}, 0, 100);
    } catch (const Stop& s) {
        return fail(s.outcome, s.message, error);
    } catch (const std::exception& e) {
        return fail(Outcome::Failed, QString::fromLocal8Bit(e.what()), error);
    }
    return true;
}

bool cBackupRestore::readInfo(const QString& zipPath, Info* info, QString* error) {
    m_outcome = Outcome::Done;
    try {
        ZipIn zin;
        zin.open(zipPath);
        QByteArrayView line;
        bool ended = false;
        QVector<Field> fields;
        int nf = 0;
        qint64 tables = 0;
        // Looks only at the format line, which makes it quick even for a large archive. Success
        // here says nothing about the rows or the checksum.
        if (!zin.next(&line, &ended) || !ended || !line.startsWith(kMagic + kSep) || !splitLine(line, fields, &nf) ||
            nf < 7 || !parseWhole(view(fields[5].v), &tables) || !parseWhole(view(fields[6].v), &info->rows))
            refuse(QStringLiteral("แฟ้ม %1 ไม่ใช่แฟ้มสำรองข้อมูลของโปรแกรมนี้").arg(QDir::toNativeSeparators(zipPath)));
        info->engine = QString::fromUtf8(fields[2].v);
        info->structureVersion = QString::fromUtf8(fields[3].v);
        info->created = QString::fromUtf8(fields[4].v);
        info->tables = int(tables);
    } catch (const Stop& s) {
        return fail(s.outcome, s.message, error);
    }
    return true;
}

bool cBackupRestore::restoreDatabase(Connection& conn, const QString& zipPath, const Progress& progress,
                                     QString* error) {
    m_outcome = Outcome::Done;
    const QString unchanged = QStringLiteral("เรียกคืนข้อมูลไม่สำเร็จ ข้อมูลในฐานข้อมูลยังคงเดิม\n");
    Plan plan;
    try {
        if (progress) progress(0);
        // Every check first, before the database is touched.
        readArchive(zipPath, &plan, nullptr, progress, 0, 30);

        Transaction tx(conn);
        const Dialect& d = conn.dialect();
        // Each table of the registry is cleared, including one that the archive does not contain,
        // which then stays empty. This happens inside tx, after the check pass has accepted the
        // archive.
        for (const Table& t : m_registry.tables()) conn.Execute(d.truncateSql(t.name));
        // Reads the archive a second time, now with the plan from the check. It ends at 99
        // percent, and 100 is reported only after the commit.
        readArchive(zipPath, &plan, &conn, progress, 30, 99);
        // Numbering goes on after the largest restored number.
        for (const Table& t : m_registry.tables())
            for (const Column& c : t.columns)
                if (c.identity) {
                    const QString sql = d.resetIdentitySql(t.name, c.name);
                    // An empty statement means that there is nothing to run for this column.
                    if (!sql.isEmpty()) conn.Execute(sql);
                }
        // The last step of the restore. An exception before this line leaves the transaction
        // uncommitted, which is what the message about unchanged data rests on.
        tx.commit();
    } catch (const Stop& s) {
        return fail(s.outcome, unchanged + s.message, error);
    } catch (const SvError& e) {
        return fail(Outcome::Failed, unchanged + e.description(), error);
    } catch (const std::exception& e) {
        return fail(Outcome::Failed, unchanged + QString::fromLocal8Bit(e.what()), error);
    }
    if (progress) progress(100);
    return true;
}
