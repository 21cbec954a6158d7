#include "upkeep/DumpCodec.h"

#include "core/Decimal.h"
#include "db/DbValue.h"
#include "db/SqliteExact.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

using schema::Column;
using schema::Type;

namespace dump {

namespace {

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
    if (i != s.size() || (we == ws && fe == fs)) return false;
    size_t w0 = ws;
    while (w0 < we && s[w0] == '0') ++w0;  // leading zeros go
    const int wholeDigits = int(we - w0);
    if (wholeDigits > precision - scale + 1 || scale > 64) return false;  // too big even before rounding
    char digits[160];
    int n = 0;
    for (size_t k = w0; k < we; ++k) digits[n++] = s[k];
    const size_t fracLen = fe - fs;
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
                if (s[k] != '0') return false;
        }
    }
    const int whole = n - scale;
    if (whole > precision - scale) return false;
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

QByteArray dateTimeText(const QDate& d, const QTime& t) {
    if (!t.isValid() || (t.hour() == 0 && t.minute() == 0 && t.second() == 0))
        return d.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    return (d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss")))
        .toLatin1();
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

void appendEscaped(QByteArray& out, QByteArrayView v) {
    const char* p = v.data();
    const char* const end = p + v.size();
    if (p != end && *p == '#') {
        out += "\\#";
        ++p;
    }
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
                continue;
        }
        out.append(run, p - run);
        out.append(esc, 2);
        run = p + 1;
    }
    out.append(run, end - run);
}

// Splits a line at ",|" and removes the escapes. False for an unknown escape, or a "\N"
// that is not a whole field.
bool splitLine(QByteArrayView line, QVector<Field>& fields, int* count) {
    int n = 0;
    const char* p = line.data();
    const char* const end = p + line.size();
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
    bool (*fromBulk)(QByteArray& out, QByteArrayView v, const Column& c);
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

bool textFromBulk(QByteArray& out, QByteArrayView v, const Column&) {
    appendEscaped(out, v);
    return true;
}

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

bool wholeFromBulk(QByteArray& out, QByteArrayView v, const Column&) {
    qint64 n = 0;
    if (!parseWhole(view(v), &n)) return false;
    out += QByteArray::number(n);
    return true;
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

bool exactFromBulk(QByteArray& out, QByteArrayView v, const Column& c) {
    return appendDecimal(out, view(v), precisionOf(c), scaleOf(c), true);
}

// The field as exact decimal text with exactly the column's places, or false with the
// reason in *why.
bool canonicalExact(QByteArrayView b, const Column& c, QByteArray* canon, QString* why) {
    if (appendDecimal(*canon, view(b), precisionOf(c), scaleOf(c), false)) return true;
    *why = QStringLiteral("ไม่ใช่ตัวเลขของฟิลด์ %1").arg(typeName(c));
    return false;
}

QVariant readExact(QByteArrayView b, const Column& c, QString* why) {
    QByteArray canon;
    if (!canonicalExact(b, c, &canon, why)) return QVariant();
    // Bound as whole or fixed-point values, which every engine stores exactly (a text would
    // become a double in a numeric column of SQLite). The canonical text has exactly the
    // column's places: its digits are the value's units.
    const int places = scaleOf(c);
    const qsizetype digits = canon.size() - (canon.startsWith('-') ? 1 : 0) - (places > 0 ? 1 : 0);
    if (places <= Decimal5::kScale && digits + std::max(0, Decimal::kScale - places) <= 18) {
        qint64 units = 0;
        const char* p = canon.constData();
        const char* const end = p + canon.size();
        const bool neg = *p == '-';
        if (neg) ++p;
        for (; p != end; ++p)
            if (*p != '.') units = units * 10 + (*p - '0');
        if (neg) units = -units;
        if (places == 0) return qlonglong(units);
        qint64 scaleUp = 1;
        if (places <= Decimal::kScale) {
            for (int k = places; k < Decimal::kScale; ++k) scaleUp *= 10;
            return QVariant::fromValue(Decimal::fromRaw(units * scaleUp));
        }
        return QVariant::fromValue(Decimal5::fromRaw(units));
    }
    const QString text = QString::fromLatin1(canon);
    bool whole = false;
    const qlonglong n = scaleOf(c) == 0 ? text.toLongLong(&whole) : 0;
    if (whole) return n;
    if (scaleOf(c) <= Decimal::kScale)
        if (const auto d = Decimal::parse(text)) return QVariant::fromValue(*d);
    if (scaleOf(c) == Decimal5::kScale)
        if (const auto d = Decimal5::parse(text)) return QVariant::fromValue(*d);
    return text;
}

StoredValue storeExact(const Field& f, const Column& c, QByteArray& scratch, QString* why) {
    QByteArray canon;
    if (!canonicalExact(f.v, c, &canon, why)) return {};
    if (scaleOf(c) == 0) {
        qint64 n = 0;
        if (parseWhole(view(canon), &n)) return storedWhole(n);
    }
    const QString text = QString::fromLatin1(canon);
    if (scaleOf(c) <= Decimal::kScale)
        if (const auto d = Decimal::parse(text))
            return storedExact(sqliteexact::param(d->raw(), Decimal::kScale), scratch);
    if (scaleOf(c) == Decimal5::kScale)
        if (const auto d = Decimal5::parse(text))
            return storedExact(sqliteexact::param(d->raw(), Decimal5::kScale), scratch);
    scratch = canon;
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

bool floatFromBulk(QByteArray& out, QByteArrayView v, const Column&) {
    double d = 0;
    if (!parseDouble(view(v), &d)) return false;
    out += doubleText(d);
    return true;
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

bool dateTimeFromBulk(QByteArray& out, QByteArrayView v, const Column&) {
    QDate d;
    QTime t;
    if (!parseDateTime(view(v), &d, &t, true)) return false;
    out += dateTimeText(d, t);
    return true;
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
    char text[24];
    const bool timed = t.isValid() && (t.hour() || t.minute() || t.second());
    const int n = timed ? std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(),
                                        d.day(), t.hour(), t.minute(), t.second())
                        : std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    scratch = QByteArray(text, n);
    return storedText(scratch);
}

// ---- blob -----------------------------------------------------------------------------------

bool blobFromValue(QByteArray& out, const QVariant& v, const Column&) {
    out += (v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8()).toBase64();
    return true;
}

bool blobFromBulk(QByteArray& out, QByteArrayView v, const Column&) {
    out += v.toByteArray().toBase64();
    return true;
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

bool appendBulkValue(QByteArray& out, QByteArrayView v, const Column& c) {
    const TypeRow* r = typeRow(c.type);
    return r && r->codec->fromBulk(out, v, c);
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
