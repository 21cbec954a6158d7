/*
 * Turns what a database driver hands back, as a QVariant or as text bytes, into exact decimals,
 * whole numbers, dates and texts. The four decimal readers share one template, exactFromDb, which
 * goes by the variant's own type before it falls back to parsing text. The readers of bytes first
 * try a form they can read in place, then wrap the bytes in a variant and take the ordinary road.
 * A number that cannot be read throws SvError, while a date that cannot be read comes back
 * invalid.
 */
#include "db/DbValue.h"

#include "core/SvError.h"
#include "core/cKeelwork.h"

#include <QSet>

#include <charconv>
#include <cmath>
#include <iterator>
#include <optional>
#include <type_traits>

namespace {

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Overflow, as the classic failure numbers have it.
constexpr int kOverflow = 6;

// The digits told in the message follow from the raw type's size: 18 for 8 bytes, else 38. Being
// noreturn, it leaves exactFromDb no value to return after the call.
template <class D>
[[noreturn]] void outOfRange(const QVariant& value) {
    constexpr int digits = sizeof(D::kMaxRaw) == 8 ? 18 : 38;
    throw SvError(kOverflow, QStringLiteral("ค่า %1 เกินขอบเขตของตัวเลข %2 ตำแหน่งทศนิยม (%3 หลัก)")
                                 .arg(value.toString())
                                 .arg(D::kScale)
                                 .arg(digits));
}

// Gives the one-column type N of a FixedSum<N>, and any other type itself, so exactFromDb can tell
// at compile time whether there is a narrower type to accept.
template <class D>
struct Narrower {
    using Type = D;
};
template <class N>
struct Narrower<FixedSum<N>> {
    using Type = N;
};

template <class D>
D exactFromDb(const QVariant& value) {
    if (isNull(value)) return D();
    if (value.typeId() == qMetaTypeId<D>()) return value.value<D>();
    using Narrow = typename Narrower<D>::Type;
    // A sum may be asked of a variant that already holds the one-column type; it is widened here,
    // since the switch below would treat it as text.
    if constexpr (!std::is_same_v<Narrow, D>)
        if (value.typeId() == qMetaTypeId<Narrow>()) return D(value.value<Narrow>());
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
            const qlonglong n = value.toLongLong();
            // The range is checked before scaling, as the product could overflow the raw type.
            // With a kUnit of 10000, 12 becomes raw 120000; the cast makes the product in the raw
            // type's own width.
            if (n > D::kMaxRaw / D::kUnit || n < -(D::kMaxRaw / D::kUnit)) outOfRange<D>(value);
            return D::fromRaw(std::remove_cv_t<decltype(D::kMaxRaw)>(n) * D::kUnit);
        }
        case QMetaType::Bool:
            return D(value.toBool() ? 1 : 0);
        case QMetaType::Double:
        case QMetaType::Float:
            // Where fromDouble gives nothing, a finite value is told as an overflow, while
            // infinity and NaN leave the switch and are told as not a number.
            if (auto d = D::fromDouble(value.toDouble())) return *d;
            if (std::isfinite(value.toDouble())) outOfRange<D>(value);
            break;
        default: {
            // Text, or on SQLite a blob holding the exact decimal text.
            const QString text = value.toString().trimmed();
            if (auto d = D::parse(text)) return *d;
            // Engines may write very small or large reals with an exponent.
            bool ok = false;
            const double dv = text.toDouble(&ok);
            if (ok) {
                if (auto d = D::fromDouble(dv)) return *d;
                if (std::isfinite(dv)) outOfRange<D>(value);
            }
            break;
        }
    }
    throw SvError(SvError::TypeMismatch, QStringLiteral("ค่า \"%1\" ไม่ใช่ตัวเลข").arg(value.toString()));
}

}  // namespace

Decimal decimalFromDb(const QVariant& value) { return exactFromDb<Decimal>(value); }

Decimal5 decimal5FromDb(const QVariant& value) { return exactFromDb<Decimal5>(value); }

DecimalSum decimalSumFromDb(const QVariant& value) { return exactFromDb<DecimalSum>(value); }

Decimal5Sum decimal5SumFromDb(const QVariant& value) { return exactFromDb<Decimal5Sum>(value); }

QDateTime toDatetime(const QVariant& value) {
    if (isNull(value)) return QDateTime();
    switch (value.typeId()) {
        case QMetaType::QDateTime:
            return value.toDateTime();
        case QMetaType::QDate:
            return value.toDate().startOfDay();
        default: {
            const QString text = value.toString().trimmed();
            // Ten characters are read as a date alone. A longer text is cut to 19, which drops
            // fractions of a second: '2024-01-31T08:15:00.250' is read as '2024-01-31 08:15:00'.
            if (text.size() == 10) {
                const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
                return d.isValid() ? d.startOfDay() : QDateTime();
            }
            QString t = text.left(19);
            t.replace(QLatin1Char('T'), QLatin1Char(' '));
            return QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
    }
}

namespace {
int codeAt(const QString& text, int i) { return text[i].unicode(); }
int codeAt(QByteArrayView text, int i) { return static_cast<unsigned char>(text[i]); }

// "yyyy-MM-dd", as dates are stored, read without going through a time of day; nothing
// for a text of another shape.
template <typename Text>
std::optional<QDate> storedDate(const Text& text) {
    if (text.size() != 10 || codeAt(text, 4) != '-' || codeAt(text, 7) != '-') return std::nullopt;
    int parts[3] = {0, 0, 0};
    for (int i = 0, part = 0; i < 10; ++i) {
        if (i == 4 || i == 7) {
            ++part;
            continue;
        }
        const int c = codeAt(text, i);
        if (c < '0' || c > '9') return std::nullopt;
        parts[part] = parts[part] * 10 + (c - '0');
    }
    // The right shape but no such day, as 2024-02-30, gives an invalid date and not nullopt, so
    // the callers return it at once and try no other reading.
    return QDate(parts[0], parts[1], parts[2]);
}
}  // namespace

QDate dateFromDb(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate) return value.toDate();
    if (value.typeId() == QMetaType::QString)
        if (const std::optional<QDate> d = storedDate(value.toString())) return *d;
    return toDatetime(value).date();
}

QDate dateFromStoredText(QByteArrayView text) {
    if (const std::optional<QDate> d = storedDate(text)) return *d;
    return dateFromDb(QVariant(QString::fromUtf8(text)));
}

Decimal decimalFromStoredText(QByteArrayView text) {
    qint64 n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must have been used: '12.50' stops at the point and goes on to the exact
    // parse below, as does a number past 64 bits or past Decimal's range.
    if (ec == std::errc() && end == text.data() + text.size() && n <= Decimal::kMaxRaw / Decimal::kUnit &&
        n >= -(Decimal::kMaxRaw / Decimal::kUnit))
        return Decimal::fromRaw(n * Decimal::kUnit);
    // An exact decimal text, as the engine keeps an amount: read where it stands, no text made
    // for it. Anything else (past the range, with an exponent) as decimalFromDb reads it.
    if (char16_t wide[48]; text.size() <= qsizetype(std::size(wide))) {
        // Widening a byte to one UTF-16 unit is right only for ASCII; any other byte gives up this
        // road for the variant one below.
        bool ascii = true;
        for (qsizetype i = 0; i < text.size() && ascii; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            ascii = c < 0x80;
            wide[i] = c;
        }
        if (ascii)
            if (const std::optional<Decimal> d = Decimal::parse(QStringView(wide, text.size()))) return *d;
    }
    return decimalFromDb(QVariant(QString::fromLatin1(text)));
}

qint64 integerFromStoredText(QByteArrayView text) {
    qint64 n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec == std::errc() && end == text.data() + text.size()) return n;
    return toInteger(QVariant(QString::fromLatin1(text)));
}

QString textFromDb(const QVariant& value) { return isNull(value) ? QString() : value.toString(); }

QString unstorableCharacters(const QString& text, const QString& caption) {
    if (text.contains(QChar(0))) return QStringLiteral("%1 มีอักขระ NUL (รหัส 0) ซึ่งบันทึกไม่ได้ โปรดระบุใหม่ ").arg(caption);
    if (!text.isValidUtf16())
        return QStringLiteral("%1 มีอักขระที่ไม่สมบูรณ์ (ครึ่งหนึ่งของอักขระคู่) ซึ่งบันทึกไม่ได้ โปรดระบุใหม่ ").arg(caption);
    return QString();
}

qint64 toInteger(const QVariant& value) {
    if (isNull(value)) return 0;
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (ok) return n;
    // The division drops the fraction towards zero: '-2.75' has raw -27500 at a kUnit of 10000 and
    // gives -2. A text past Decimal's range throws here.
    const Decimal d = decimalFromDb(value);
    return d.raw() / Decimal::kUnit;
}

QDate storedDate(const QDate& d) { return d.isValid() ? d : cKeelwork::EmptyDate(); }

QDate shownDate(const QDate& d) { return d == cKeelwork::EmptyDate() ? QDate() : d; }

QDate shownDate(const QVariant& value) { return shownDate(dateFromDb(value)); }

// The lower-case form is only the key; the first spelling met is kept, so ' A1', 'a1', 'B2' give
// 'A1', 'B2'. A blank entry is not dropped: it stays once, as an empty code.
QStringList distinctCodes(const QStringList& codes) {
    QStringList out;
    QSet<QString> keys;
    for (const QString& c : codes)
        if (const QString t = c.trimmed(); !keys.contains(t.toLower())) {
            keys.insert(t.toLower());
            out << t;
        }
    return out;
}

bool sameStoredValue(const QVariant& read, const QVariant& locked) {
    const auto isNull = [](const QVariant& v) { return !v.isValid() || v.isNull(); };
    if (isNull(read) || isNull(locked)) return isNull(read) == isNull(locked);
    // An integer 5 and the text '5' count as the same here, while the integer 5 and the text '5.0'
    // do not.
    if (read.metaType() != locked.metaType()) return textFromDb(read) == textFromDb(locked);
    switch (read.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return read.toDouble() == locked.toDouble();
        case QMetaType::QString:
            return read.toString() == locked.toString();
        case QMetaType::QByteArray:
            return read.toByteArray() == locked.toByteArray();
        default:
            return read == locked;
    }
}
