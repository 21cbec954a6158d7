#include "upkeep/DumpCodec.h"

#include "core/Decimal.h"
#include "db/DbValue.h"
#include "db/SqliteExact.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

using schema::Column;
using schema::Type;

namespace dump {

namespace {

// ---- exact decimals -------------------------------------------------------------------------

// Writes "-?digits[.digits]" at `out` as text with exactly `scale` places, at most
// s.size() + scale + 3 bytes. Digits past the scale are rounded half away from zero when
// `round`, else they must be zeros. The end of what it wrote; nullptr when the text is not
// such a number or its whole part has more than precision - scale digits.
char* writeDecimal(char* out, std::string_view s, int precision, int scale, bool round) {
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
    if (i != s.size() || (we == ws && fe == fs)) return nullptr;
    size_t w0 = ws;
    while (w0 < we && s[w0] == '0') ++w0;  // leading zeros go
    const int wholeDigits = int(we - w0);
    if (wholeDigits > precision - scale + 1 || scale > 64) return nullptr;  // too big even before rounding
    const size_t fracLen = fe - fs;
    if (fracLen <= size_t(scale)) {
        // Nothing to round: the digits as they stand, the places filled with zeros.
        if (wholeDigits > precision - scale) return nullptr;
        bool zero = wholeDigits == 0;
        for (size_t k = fs; zero && k < fe; ++k) zero = s[k] == '0';
        if (neg && !zero) *out++ = '-';
        if (wholeDigits == 0) {
            *out++ = '0';
        } else {
            std::memcpy(out, s.data() + w0, size_t(wholeDigits));
            out += wholeDigits;
        }
        if (scale > 0) {
            *out++ = '.';
            std::memcpy(out, s.data() + fs, fracLen);
            std::memset(out + fracLen, '0', size_t(scale) - fracLen);
            out += scale;
        }
        return out;
    }
    char digits[160];
    int n = 0;
    for (size_t k = w0; k < we; ++k) digits[n++] = s[k];
    for (int k = 0; k < scale; ++k) digits[n++] = size_t(k) < fracLen ? s[fs + k] : '0';
    if (fracLen > size_t(scale)) {
        if (round) {
            if (s[fs + scale] >= '5') {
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
                if (s[k] != '0') return nullptr;
        }
    }
    const int whole = n - scale;
    if (whole > precision - scale) return nullptr;
    bool zero = true;
    for (int k = 0; k < n; ++k)
        if (digits[k] != '0') zero = false;
    if (neg && !zero) *out++ = '-';
    if (whole == 0) {
        *out++ = '0';
    } else {
        std::memcpy(out, digits, size_t(whole));
        out += whole;
    }
    if (scale > 0) {
        *out++ = '.';
        std::memcpy(out, digits + whole, size_t(scale));
        out += scale;
    }
    return out;
}

// Appends what writeDecimal() writes; false (nothing appended) where it writes nothing. What it
// writes has at most precision + 3 bytes, whatever the text's length past the scale.
bool appendDecimal(QByteArray& out, std::string_view s, int precision, int scale, bool round) {
    char text[256];
    const char* end = writeDecimal(text, s, precision, scale, round);
    if (!end) return false;
    out.append(text, end - text);
    return true;
}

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

// The shortest text that reads back as the double, at `out` (at most 32 bytes); its end.
char* writeDouble(char* out, double d) {
    const auto put = [&](const char* text) {
        const size_t n = std::strlen(text);
        std::memcpy(out, text, n);
        return out + n;
    };
    if (std::isnan(d)) return put("nan");
    if (std::isinf(d)) return put(d < 0 ? "-inf" : "inf");
    return std::to_chars(out, out + 32, d).ptr;
}

QByteArray doubleText(double d) {
    char buf[32];
    return QByteArray(buf, writeDouble(buf, d) - buf);
}

// "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss", strictly; with `lenient` also 'T' between
// date and time and a fraction of a second, which is dropped.
bool parseDateTime(std::string_view s, QDate* date, QTime* time, bool lenient) {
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
        if (!lenient || s[19] != '.' || s.size() == 20) return false;
        for (size_t k = 20; k < s.size(); ++k)
            if (s[k] < '0' || s[k] > '9') return false;
    }
    if (!QTime::isValid(h, mi, se)) return false;
    *time = QTime(h, mi, se);
    return true;
}

// "yyyy-MM-dd" for a date without a time of day, else "yyyy-MM-dd HH:mm:ss", at `out` (at
// most 19 bytes, a year of four digits); its end.
char* writeDateTime(char* out, const QDate& d, const QTime& t) {
    const auto digits = [&](int n, int count) {
        for (int k = count - 1; k >= 0; --k, n /= 10) out[k] = char('0' + n % 10);
        out += count;
    };
    digits(d.year(), 4);
    *out++ = '-';
    digits(d.month(), 2);
    *out++ = '-';
    digits(d.day(), 2);
    if (!t.isValid() || (t.hour() == 0 && t.minute() == 0 && t.second() == 0)) return out;
    *out++ = ' ';
    digits(t.hour(), 2);
    *out++ = ':';
    digits(t.minute(), 2);
    *out++ = ':';
    digits(t.second(), 2);
    return out;
}

QByteArray dateTimeText(const QDate& d, const QTime& t) {
    if (d.year() < 1 || d.year() > 9999) {
        if (!t.isValid() || (t.hour() == 0 && t.minute() == 0 && t.second() == 0))
            return d.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        return (d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss")))
            .toLatin1();
    }
    char buf[20];
    return QByteArray(buf, writeDateTime(buf, d, t) - buf);
}

int codePoints(const QString& s) {
    int n = 0;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!s.at(i).isLowSurrogate()) ++n;
    return n;
}

int precisionOf(const Column& c) { return c.type == Type::Money ? 18 : c.length; }
int scaleOf(const Column& c) { return c.type == Type::Money ? 4 : c.scale; }

}  // namespace

QString shown(QByteArrayView v) {
    QString s = QString::fromUtf8(v);
    if (s.size() > 40) s = s.left(40) + QStringLiteral("...");
    return s.replace(QChar(0), QLatin1String("\\0"));
}

QString unstorableText(QByteArrayView v, const QString& caption) {
    if (v.contains('\0')) return unstorableCharacters(QString(QChar(0)), caption);
    if (v.isValidUtf8()) return QString();
    for (qsizetype i = 0; i + 1 < v.size(); ++i)
        if (uchar(v[i]) == 0xED && uchar(v[i + 1]) >= 0xA0 && uchar(v[i + 1]) <= 0xBF)
            return unstorableCharacters(QString(QChar(0xD800)), caption);
    return QStringLiteral("%1 มีไบต์ที่ไม่ใช่อักขระ UTF-8 ซึ่งบันทึกไม่ได้ ").arg(caption);
}

bool isHeader(QByteArrayView line) { return line.size() >= 2 && line[0] == '#' && line[1] == '!'; }

bool parseWhole(std::string_view s, qint64* out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') return false;
    const auto r = std::from_chars(b, e, *out);
    return r.ec == std::errc() && r.ptr == e;
}

// ---- escapes --------------------------------------------------------------------------------

namespace {

// The bytes a value's text escapes: 1 the backslash, the LF, the CR and the bar.
constexpr std::array<char, 256> kEscaped = [] {
    std::array<char, 256> t{};
    t[uchar('\\')] = '\\';
    t[uchar('\n')] = 'n';
    t[uchar('\r')] = 'r';
    t[uchar('|')] = '|';
    return t;
}();

}  // namespace

char* writeEscaped(char* out, QByteArrayView v) {
    const char* p = v.data();
    const char* const end = p + v.size();
    if (p != end && *p == '#') {
        *out++ = '\\';
        *out++ = '#';
        ++p;
    }
    while (p != end) {
        const char* run = p;
        while (p != end && !kEscaped[uchar(*p)]) ++p;
        std::memcpy(out, run, size_t(p - run));
        out += p - run;
        if (p == end) break;
        *out++ = '\\';
        *out++ = kEscaped[uchar(*p++)];
    }
    return out;
}

void appendEscaped(QByteArray& out, QByteArrayView v) {
    const qsizetype at = out.size();
    out.resize(at + 2 * v.size());
    out.resize(writeEscaped(out.data() + at, v) - out.constData());
}

namespace {

// The end of the field that begins at p (the line's end, or its ",|"), telling whether it
// holds escapes and whether it is "\N"; nullptr for an unknown escape, or a "\N" that is not
// the whole field.
const char* fieldEnd(const char* p, const char* end, bool* escaped, bool* null) {
    *escaped = *null = false;
    for (const char* q = p; q != end;) {
        const char c = *q;
        if (c == '\\') {
            if (q + 1 == end) return nullptr;
            switch (q[1]) {
                case '\\':
                case 'n':
                case 'r':
                case '|':
                case '#':
                    break;
                case 'N':
                    if (q != p || !(q + 2 == end || (q[2] == ',' && q + 3 != end && q[3] == '|'))) return nullptr;
                    *null = true;
                    break;
                default:
                    return nullptr;
            }
            *escaped = true;
            q += 2;
            continue;
        }
        if (c == ',' && q + 1 != end && q[1] == '|') return q;
        ++q;
    }
    return end;
}

// Writes the bytes of a field found by fieldEnd() at `out` without their escapes ("\N" gives
// none); `out` may be p itself. The end of what it wrote.
char* unescape(const char* p, const char* end, char* out) {
    while (p != end) {
        const char* run = p;
        while (p != end && *p != '\\') ++p;
        std::memmove(out, run, size_t(p - run));
        out += p - run;
        if (p == end) break;
        const char c = p[1];
        if (c != 'N') *out++ = c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        p += 2;
    }
    return out;
}

// Splits [p, end) into fields, the bytes of each that holds escapes given by `unescaped`.
template <class Char, class Unescaped>
bool splitFields(Char* p, Char* const end, QVector<Field>& fields, int* count, Unescaped unescaped) {
    int n = 0;
    for (;;) {
        if (fields.size() <= n) fields.resize(n + 1);
        Field& f = fields[n++];
        bool escaped = false;
        const char* found = fieldEnd(p, end, &escaped, &f.null);
        if (!found) return false;
        Char* const stop = p + (found - p);
        f.v = escaped ? unescaped(f, p, stop) : QByteArrayView(p, stop - p);
        if (stop == end) break;
        p = stop + 2;
    }
    *count = n;
    return true;
}

}  // namespace

// Splits a line at ",|" and removes the escapes. False for an unknown escape, or a "\N"
// that is not a whole field.
bool splitLine(QByteArrayView line, QVector<Field>& fields, int* count) {
    return splitFields(line.data(), line.data() + line.size(), fields, count,
                       [](Field& f, const char* p, const char* stop) {
                           f.buf.resize(stop - p);
                           f.buf.resize(unescape(p, stop, f.buf.data()) - f.buf.constData());
                           return QByteArrayView(f.buf);
                       });
}

bool splitLineInPlace(char* line, qsizetype size, QVector<Field>& fields, int* count) {
    return splitFields(line, line + size, fields, count,
                       [](Field&, char* p, char* stop) { return QByteArrayView(p, unescape(p, stop, p) - p); });
}

// ---- the kinds of column --------------------------------------------------------------------
//
// Each kind of column goes into the dump and back one way, a row of functions: its text
// from a value the database gives and from the bulk reader's text, how the bulk reader is
// to give it, the value to bind for a field of the dump, and that value as SQLite keeps
// it. kTypes gives every column type its row, its name and (a whole number) its range;
// the functions of the header only look the row up.

namespace {

struct Codec {
    BulkRead::Kind bulk;
    bool (*fromValue)(QByteArray& out, const QVariant& v, const Column& c);
    char* (*fromBulk)(char* out, QByteArrayView v, const Column& c);
    QVariant (*read)(QByteArrayView b, const Column& c, QString* why);
    StoredValue (*stored)(const Field& f, const Column& c, QByteArray& scratch, QString* why);
};

struct TypeRow {
    Type type;
    QString (*name)(const Column& c);  // as a message names it
    const Codec* codec;
    qint64 largest = 0;  // a whole number's largest value; its smallest is -largest - 1
};

const TypeRow* typeRow(Type type);

StoredValue storedText(QByteArrayView b) {
    StoredValue s;
    s.kind = StoredValue::Text;
    s.bytes = b;
    return s;
}

StoredValue storedWhole(qint64 n) {
    StoredValue s;
    s.kind = StoredValue::Whole;
    s.whole = n;
    return s;
}

// What toParam() made of an exact number on SQLite.
StoredValue storedExact(const QVariant& v, QByteArray& scratch) {
    StoredValue s;
    switch (v.typeId()) {
        case QMetaType::LongLong:
            s.kind = StoredValue::Whole;
            s.whole = v.toLongLong();
            break;
        case QMetaType::Double:
            s.kind = StoredValue::Real;
            s.real = v.toDouble();
            break;
        default:
            scratch = v.toByteArray();
            s.kind = StoredValue::Bytes;
            s.bytes = scratch;
    }
    return s;
}

// The value the slow way: readValue(), toParam() and the text the engine keeps.
StoredValue storedFromVariant(const Field& f, const Column& c, QByteArray& scratch, QString* why) {
    const QVariant v = dialectFor(DbEngine::SQLite).toParam(readValue(f, c, why));
    StoredValue s;
    if (!why->isEmpty() || !v.isValid() || v.isNull()) return s;
    switch (v.typeId()) {
        case QMetaType::QString:
            scratch = v.toString().toUtf8();
            return storedText(scratch);
        case QMetaType::QByteArray:
            scratch = v.toByteArray();
            s.kind = StoredValue::Bytes;
            s.bytes = scratch;
            return s;
        default:
            return storedExact(v, scratch);
    }
}

// ---- text: varchar and text -----------------------------------------------------------------

bool textFromValue(QByteArray& out, const QVariant& v, const Column&) {
    appendEscaped(out, v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8());
    return true;
}

char* textFromBulk(char* out, QByteArrayView v, const Column&) { return writeEscaped(out, v); }

QVariant readText(QByteArrayView b, const Column& c, QString* why) {
    QString s = b.isEmpty() ? QStringLiteral("") : QString::fromUtf8(b);
    if (const QString odd = unstorableText(b, QStringLiteral("ข้อความ")); !odd.isEmpty()) {
        *why = odd.trimmed();
        return QVariant();
    }
    if (c.type == Type::VarChar && c.length > 0 && codePoints(s) > c.length) {
        *why = QStringLiteral("ยาวเกิน %1 ตัวอักษร").arg(c.length);
        return QVariant();
    }
    return s;
}

StoredValue storeText(const Field& f, const Column& c, QByteArray& scratch, QString* why) {
    const QByteArrayView b = f.v;
    // Text that is not plain UTF-8 (or opens with a byte-order mark) goes the slow way.
    if (!b.isValidUtf8() || b.startsWith("\xEF\xBB\xBF") || b.contains('\0'))
        return storedFromVariant(f, c, scratch, why);
    if (c.type == Type::VarChar && c.length > 0) {
        int points = 0;
        for (const char ch : b)
            if ((uchar(ch) & 0xC0) != 0x80) ++points;
        if (points > c.length) {
            *why = QStringLiteral("ยาวเกิน %1 ตัวอักษร").arg(c.length);
            return {};
        }
    }
    return storedText(b.isEmpty() ? QByteArrayView("", 0) : b);
}

// ---- whole numbers: integer, smallint and bigint --------------------------------------------

bool wholeFromValue(QByteArray& out, const QVariant& v, const Column&) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            out += QByteArray::number(v.toLongLong());
            return true;
        case QMetaType::Double: {
            const double d = v.toDouble();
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

char* wholeFromBulk(char* out, QByteArrayView v, const Column&) {
    qint64 n = 0;
    if (!parseWhole(view(v), &n)) return nullptr;
    return std::to_chars(out, out + 24, n).ptr;
}

// The field's whole number within the column's range, or false with the reason in *why.
bool wholeOf(QByteArrayView b, const Column& c, qint64* n, QString* why) {
    if (!parseWhole(view(b), n)) {
        *why = QStringLiteral("ไม่ใช่จำนวนเต็ม");
        return false;
    }
    const qint64 lim = typeRow(c.type)->largest;
    if (*n > lim || *n < -lim - 1) {
        *why = QStringLiteral("เกินขนาดของฟิลด์ %1").arg(typeName(c));
        return false;
    }
    return true;
}

QVariant readWhole(QByteArrayView b, const Column& c, QString* why) {
    qint64 n = 0;
    if (!wholeOf(b, c, &n, why)) return QVariant();
    return n;
}

StoredValue storeWhole(const Field& f, const Column& c, QByteArray&, QString* why) {
    qint64 n = 0;
    if (!wholeOf(f.v, c, &n, why)) return {};
    return storedWhole(n);
}

// ---- exact numbers: money and numeric -------------------------------------------------------

bool exactFromValue(QByteArray& out, const QVariant& v, const Column& c) {
    char buf[512];
    std::string_view text;
    switch (v.typeId()) {
        case QMetaType::Double: {
            const double d = v.toDouble();
            if (!std::isfinite(d)) return false;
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

char* exactFromBulk(char* out, QByteArrayView v, const Column& c) {
    return writeDecimal(out, view(v), precisionOf(c), scaleOf(c), true);
}

// The field as exact decimal text with exactly the column's places, written at `canon` (room
// for kCanonRoom bytes): its length, or -1 with the reason in *why.
constexpr qsizetype kCanonRoom = 256;
qsizetype canonicalExact(QByteArrayView b, const Column& c, char* canon, QString* why) {
    if (const char* end = writeDecimal(canon, view(b), precisionOf(c), scaleOf(c), false)) return end - canon;
    *why = QStringLiteral("ไม่ใช่ตัวเลขของฟิลด์ %1").arg(typeName(c));
    return -1;
}

// The units of a canonical exact text of `places` places (its digits without the point) where
// a fixed-point count of Decimal's places, or of Decimal5's, holds it; false for more places,
// or more digits than such a count holds.
bool unitsOf(std::string_view canon, int places, qint64* units) {
    const bool neg = !canon.empty() && canon.front() == '-';
    const qsizetype digits = qsizetype(canon.size()) - (neg ? 1 : 0) - (places > 0 ? 1 : 0);
    if (places > Decimal5::kScale || digits + std::max(0, Decimal::kScale - places) > 18) return false;
    qint64 n = 0;
    for (const char ch : canon)
        if (ch >= '0' && ch <= '9') n = n * 10 + (ch - '0');
    *units = neg ? -n : n;
    return true;
}

qint64 tenTo(int n) {
    qint64 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

QVariant readExact(QByteArrayView b, const Column& c, QString* why) {
    char canon[kCanonRoom];
    const qsizetype size = canonicalExact(b, c, canon, why);
    if (size < 0) return QVariant();
    // Bound as whole or fixed-point values, which every engine stores exactly (a text would
    // become a double in a numeric column of SQLite). The canonical text has exactly the
    // column's places: its digits are the value's units.
    const int places = scaleOf(c);
    if (qint64 units = 0; unitsOf(std::string_view(canon, size_t(size)), places, &units)) {
        if (places == 0) return qlonglong(units);
        if (places <= Decimal::kScale)
            return QVariant::fromValue(Decimal::fromRaw(units * tenTo(Decimal::kScale - places)));
        return QVariant::fromValue(Decimal5::fromRaw(units));
    }
    const QString text = QString::fromLatin1(canon, size);
    bool whole = false;
    const qlonglong n = scaleOf(c) == 0 ? text.toLongLong(&whole) : 0;
    if (whole) return n;
    if (scaleOf(c) <= Decimal::kScale)
        if (const auto d = Decimal::parse(text)) return QVariant::fromValue(*d);
    if (scaleOf(c) == Decimal5::kScale)
        if (const auto d = Decimal5::parse(text)) return QVariant::fromValue(*d);
    // A kept sum past eighteen figures, bound as exactly.
    if (scaleOf(c) == DecimalSum::kScale)
        if (const auto d = DecimalSum::parse(text)) return QVariant::fromValue(*d);
    if (scaleOf(c) == Decimal5Sum::kScale)
        if (const auto d = Decimal5Sum::parse(text)) return QVariant::fromValue(*d);
    return text;
}

// What toParam() makes of a fixed-point count on SQLite, as SQLite keeps it.
StoredValue storedParam(const sqliteexact::ExactParam& p, QByteArray& scratch) {
    StoredValue s;
    switch (p.kind) {
        case sqliteexact::ExactParam::Whole:
            return storedWhole(p.whole);
        case sqliteexact::ExactParam::Real:
            s.kind = StoredValue::Real;
            s.real = p.real;
            return s;
        case sqliteexact::ExactParam::Text:
            break;
    }
    scratch = QByteArray(p.text, p.textSize);
    s.kind = StoredValue::Bytes;
    s.bytes = scratch;
    return s;
}

StoredValue storeExact(const Field& f, const Column& c, QByteArray& scratch, QString* why) {
    char canon[kCanonRoom];
    const qsizetype size = canonicalExact(f.v, c, canon, why);
    if (size < 0) return {};
    const std::string_view text(canon, size_t(size));
    const int places = scaleOf(c);
    if (places == 0) {
        qint64 n = 0;
        if (parseWhole(text, &n)) return storedWhole(n);
    }
    if (qint64 units = 0; unitsOf(text, places, &units))
        return storedParam(places <= Decimal::kScale
                               ? sqliteexact::paramOf(units * tenTo(Decimal::kScale - places), Decimal::kScale)
                               : sqliteexact::paramOf(units, Decimal5::kScale),
                           scratch);
    const QString decimal = QString::fromLatin1(canon, size);
    if (places <= Decimal::kScale)
        if (const auto d = Decimal::parse(decimal))
            return storedExact(sqliteexact::param(d->raw(), Decimal::kScale), scratch);
    if (places == Decimal5::kScale)
        if (const auto d = Decimal5::parse(decimal))
            return storedExact(sqliteexact::param(d->raw(), Decimal5::kScale), scratch);
    // A kept sum past eighteen figures, kept as SQLite's exact sums keep it (a text would
    // become a double).
    if (places == DecimalSum::kScale)
        if (const auto d = DecimalSum::parse(decimal))
            return storedExact(sqliteexact::sumParam(d->raw(), DecimalSum::kScale), scratch);
    if (places == Decimal5Sum::kScale)
        if (const auto d = Decimal5Sum::parse(decimal))
            return storedExact(sqliteexact::sumParam(d->raw(), Decimal5Sum::kScale), scratch);
    scratch = QByteArray(canon, size);
    return storedText(scratch);
}

// ---- float ----------------------------------------------------------------------------------

bool floatFromValue(QByteArray& out, const QVariant& v, const Column&) {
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

char* floatFromBulk(char* out, QByteArrayView v, const Column&) {
    double d = 0;
    if (!parseDouble(view(v), &d)) return nullptr;
    return writeDouble(out, d);
}

// The field's double, or false with the reason in *why.
bool floatOf(QByteArrayView b, double* d, QString* why) {
    if (parseDouble(view(b), d)) return true;
    *why = QStringLiteral("ไม่ใช่ตัวเลข");
    return false;
}

QVariant readFloat(QByteArrayView b, const Column&, QString* why) {
    double d = 0;
    if (!floatOf(b, &d, why)) return QVariant();
    return d;
}

StoredValue storeFloat(const Field& f, const Column&, QByteArray&, QString* why) {
    double d = 0;
    if (!floatOf(f.v, &d, why)) return {};
    StoredValue s;
    s.kind = StoredValue::Real;
    s.real = d;
    return s;
}

// ---- date and time --------------------------------------------------------------------------

bool dateTimeFromValue(QByteArray& out, const QVariant& v, const Column&) {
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
    const QByteArray t = v.toString().trimmed().toLatin1();
    QDate d;
    QTime tm;
    if (!parseDateTime(view(t), &d, &tm, true)) return false;
    out += dateTimeText(d, tm);
    return true;
}

char* dateTimeFromBulk(char* out, QByteArrayView v, const Column&) {
    QDate d;
    QTime t;
    if (!parseDateTime(view(v), &d, &t, true)) return nullptr;
    return writeDateTime(out, d, t);
}

// The field's date and time, strictly, or false with the reason in *why.
bool dateTimeOf(QByteArrayView b, QDate* d, QTime* t, QString* why) {
    if (parseDateTime(view(b), d, t, false)) return true;
    *why = QStringLiteral("ไม่ใช่วันที่ (yyyy-MM-dd หรือ yyyy-MM-dd HH:mm:ss)");
    return false;
}

QVariant readDateTime(QByteArrayView b, const Column&, QString* why) {
    QDate d;
    QTime t;
    if (!dateTimeOf(b, &d, &t, why)) return QVariant();
    if (!t.isValid()) return d;
    return QDateTime(d, t, Qt::UTC);
}

StoredValue storeDateTime(const Field& f, const Column& c, QByteArray& scratch, QString* why) {
    QDate d;
    QTime t;
    if (!dateTimeOf(f.v, &d, &t, why)) return {};
    if (d.year() < 1000 || d.year() > 9999) return storedFromVariant(f, c, scratch, why);
    // Read strictly, the field is the text kept ("yyyy-MM-dd HH:mm:ss"), but that a time of
    // 00:00:00 is kept as the date alone.
    const bool timed = t.isValid() && (t.hour() || t.minute() || t.second());
    return storedText(f.v.first(timed ? 19 : 10));
}

// ---- blob -----------------------------------------------------------------------------------

bool blobFromValue(QByteArray& out, const QVariant& v, const Column&) {
    out += (v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8()).toBase64();
    return true;
}

char* blobFromBulk(char* out, QByteArrayView v, const Column&) {
    const QByteArray text = v.toByteArray().toBase64();
    std::memcpy(out, text.constData(), size_t(text.size()));
    return out + text.size();
}

QVariant readBlob(QByteArrayView b, const Column&, QString* why) {
    if (b.isEmpty()) return QByteArray("", 0);
    auto r = QByteArray::fromBase64Encoding(b.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r) {
        *why = QStringLiteral("ไม่ใช่ base64");
        return QVariant();
    }
    return *r;
}

// ---- the table of types ---------------------------------------------------------------------

constexpr Codec kText{BulkRead::Text, textFromValue, textFromBulk, readText, storeText};
constexpr Codec kWhole{BulkRead::Whole, wholeFromValue, wholeFromBulk, readWhole, storeWhole};
constexpr Codec kExact{BulkRead::Exact, exactFromValue, exactFromBulk, readExact, storeExact};
constexpr Codec kFloat{BulkRead::Float, floatFromValue, floatFromBulk, readFloat, storeFloat};
constexpr Codec kDateTime{BulkRead::DateTime, dateTimeFromValue, dateTimeFromBulk, readDateTime, storeDateTime};
constexpr Codec kBlob{BulkRead::Bytes, blobFromValue, blobFromBulk, readBlob, storedFromVariant};

// One row per column type, in the order of ColumnType.
constexpr TypeRow kTypes[] = {
    {Type::VarChar, [](const Column& c) { return QStringLiteral("varchar(%1)").arg(c.length); }, &kText},
    {Type::Text, [](const Column&) { return QStringLiteral("text"); }, &kText},
    {Type::Int, [](const Column&) { return QStringLiteral("integer"); }, &kWhole, 2147483647LL},
    {Type::SmallInt, [](const Column&) { return QStringLiteral("smallint"); }, &kWhole, 32767},
    {Type::BigInt, [](const Column&) { return QStringLiteral("bigint"); }, &kWhole, std::numeric_limits<qint64>::max()},
    {Type::Money, [](const Column&) { return QStringLiteral("money"); }, &kExact},
    {Type::Numeric, [](const Column& c) { return QStringLiteral("numeric(%1,%2)").arg(c.length).arg(c.scale); },
     &kExact},
    {Type::Float, [](const Column&) { return QStringLiteral("float"); }, &kFloat},
    {Type::DateTime, [](const Column&) { return QStringLiteral("datetime"); }, &kDateTime},
    {Type::Blob, [](const Column&) { return QStringLiteral("blob"); }, &kBlob},
};

constexpr bool everyTypeInItsRow() {
    if (std::size(kTypes) != size_t(Type::Blob) + 1) return false;
    for (size_t i = 0; i < std::size(kTypes); ++i)
        if (kTypes[i].type != Type(i)) return false;
    return true;
}
static_assert(everyTypeInItsRow(), "kTypes holds one row per ColumnType, in its order");

// None for a value outside ColumnType.
const TypeRow* typeRow(Type type) {
    const size_t i = size_t(type);
    return i < std::size(kTypes) ? &kTypes[i] : nullptr;
}

}  // namespace

// ---- through the table ----------------------------------------------------------------------

QString typeName(const Column& c) {
    const TypeRow* r = typeRow(c.type);
    return r ? r->name(c) : QString();
}

bool appendValue(QByteArray& out, const QVariant& v, const Column& c) {
    const TypeRow* r = typeRow(c.type);
    return r && r->codec->fromValue(out, v, c);
}

char* writeBulkValue(char* out, QByteArrayView v, const Column& c) {
    const TypeRow* r = typeRow(c.type);
    return r ? r->codec->fromBulk(out, v, c) : nullptr;
}

BulkRead::Kind bulkKind(const Column& c) {
    const TypeRow* r = typeRow(c.type);
    return r ? r->codec->bulk : BulkRead::Text;
}

QVariant readValue(const Field& f, const Column& c, QString* why) {
    if (f.null) {
        if (c.notNull && !c.identity) *why = QStringLiteral("ฟิลด์นี้ต้องมีค่า");
        return QVariant();
    }
    const TypeRow* r = typeRow(c.type);
    if (!r) {
        *why = QStringLiteral("ชนิดฟิลด์ไม่รู้จัก");
        return QVariant();
    }
    return r->codec->read(f.v, c, why);
}

StoredValue storedValue(const Field& f, const Column& c, QByteArray& scratch, QString* why) {
    if (f.null) {
        if (c.notNull && !c.identity) *why = QStringLiteral("ฟิลด์นี้ต้องมีค่า");
        return {};
    }
    const TypeRow* r = typeRow(c.type);
    if (!r) {
        *why = QStringLiteral("ชนิดฟิลด์ไม่รู้จัก");
        return {};
    }
    return r->codec->stored(f, c, scratch, why);
}

}  // namespace dump
