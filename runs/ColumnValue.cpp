/*
 * Converts between literals and the values that schema columns store, in both directions.
 * checkedValue tests a literal against the column's type and size and produces a variant or a Thai
 * reason, and columnValue puts the column's name in front of that reason. sourceValue goes the
 * other way, writing a variant as a literal whose date and number forms checkedValue can read
 * again. Decimal amounts are parsed straight from their text, not through a double, so their
 * digits are not disturbed. Outputs are written only on the matching outcome: the value on
 * success, the reason on failure.
 */
#include "runs/ColumnValue.h"

#include "core/Decimal.h"
#include "db/DbValue.h"
#include "schema/SchemaRegistry.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

using schema::Column;
using schema::Type;

namespace {

// Words for the closing refusal in checkedValue.
QString typeWord(const Column& c) {
    switch (c.type) {
        case Type::VarChar:
        case Type::Text:
            return QStringLiteral("ข้อความ");
        case Type::DateTime:
            return QStringLiteral("วันที่");
        case Type::Blob:
            return QStringLiteral("รูปภาพ");
        default:
            return QStringLiteral("ตัวเลข");
    }
}

// Accepts a year-first date with dashes or slashes and an optional time to the second, after a
// blank or a T. The result is a QDate without a time and a QDateTime with one. The year is taken
// as written, with no change of calendar era.
bool readDate(const QString& text, QVariant* out) {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})[-/](\\d{2})[-/](\\d{2})(?:[ T](\\d{2}):(\\d{2}):(\\d{2}))?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return false;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid()) return false;  // 2024-02-31 is no date
    // Hour, minute and second share one optional group, so an empty hour means that no time was
    // given at all.
    if (m.captured(4).isEmpty()) {
        *out = d;
        return true;
    }
    // The pattern checks only digit counts; this refuses times such as 24:00:00 or 10:61:00.
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!t.isValid()) return false;
    *out = QDateTime(d, t);
    return true;
}

}  // namespace

bool columnValue(const Column& column, const SourceValue& literal, QVariant* out, QString* error) {
    QString why;
    if (checkedValue(column, literal, out, &why)) return true;
    *error = QStringLiteral("คอลัมน์ %1: %2").arg(column.name, why);
    return false;
}

// Leaves the value untouched when it returns false and the reason untouched when it returns true.
bool checkedValue(const Column& column, const SourceValue& literal, QVariant* out, QString* error) {
    auto bad = [&](const QString& why) {
        *error = why;
        return false;
    };
    // Null passes for every column type, pictures included; whether the column permits nulls is
    // not asked here.
    if (literal.kind == SourceValue::Null) {
        *out = QVariant();
        return true;
    }
    switch (column.type) {
        case Type::VarChar:
        case Type::Text:
            // Numbers are not turned into text: a bare 12 is refused for a text column, while a
            // quoted one is taken.
            if (literal.kind != SourceValue::Text) return bad(QStringLiteral("ต้องเป็นข้อความในเครื่องหมาย '"));
            if (const QString odd = unstorableCharacters(literal.text, QStringLiteral("ข้อความ")); !odd.isEmpty())
                return bad(odd.trimmed());
            // The size counts UTF-16 units, not visible letters: ที่ counts as three, for its
            // consonant, vowel and tone mark. A length of 0 means no limit, and Text columns are
            // not measured.
            if (column.type == Type::VarChar && column.length > 0 && literal.text.size() > column.length)
                return bad(QStringLiteral("ข้อความยาวเกิน %1 ตัวอักษร").arg(column.length));
            // An empty text stays a text: a null QString would be bound as NULL.
            *out = literal.text.isNull() ? QStringLiteral("") : literal.text;
            return true;
        case Type::DateTime:
            // Both kinds are needed: a quoted date arrives as Text, one made by sourceValue as
            // Date.
            if (literal.kind != SourceValue::Text && literal.kind != SourceValue::Date)
                return bad(QStringLiteral("ต้องเป็นวันที่ 'ปปปป-ดด-วว'"));
            if (!readDate(literal.text, out)) return bad(QStringLiteral("วันที่ %1 ไม่ถูกต้อง").arg(literal.text));
            return true;
        case Type::Int:
        case Type::SmallInt:
        case Type::BigInt: {
            // Lets a whole number carry a fraction of zeros: 12, 12. and 12.000 all read as 12,
            // while 12.5 and 1e3 are refused.
            static const QRegularExpression whole(QStringLiteral("^([+-]?\\d+)(\\.0*)?$"));
            if (literal.kind != SourceValue::Number) return bad(QStringLiteral("ต้องเป็นตัวเลข"));
            const auto m = whole.match(literal.text);
            if (!m.hasMatch()) return bad(QStringLiteral("ต้องเป็นเลขจำนวนเต็ม แต่พบ %1").arg(literal.text));
            bool ok = false;
            const qint64 v = m.captured(1).toLongLong(&ok);
            const qint64 lo = column.type == Type::SmallInt ? -32768 : column.type == Type::Int ? INT32_MIN : INT64_MIN;
            const qint64 hi = column.type == Type::SmallInt ? 32767 : column.type == Type::Int ? INT32_MAX : INT64_MAX;
            // A number beyond 64 bits already fails the conversion, so the bounds matter for the
            // narrower types: 40000 is refused for SmallInt but fits Int. The stored variant is
            // 64-bit for all three types.
            if (!ok || v < lo || v > hi) return bad(QStringLiteral("ตัวเลข %1 เกินขอบเขต").arg(literal.text));
            *out = v;
            return true;
        }
        case Type::Money:
        case Type::Numeric: {
            if (literal.kind != SourceValue::Number) return bad(QStringLiteral("ต้องเป็นตัวเลข"));
            // Stands ahead of every decimal branch, so none of them receives exponent notation
            // such as 1e3.
            if (literal.text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
                return bad(QStringLiteral("ตัวเลข %1 ไม่ถูกต้อง").arg(literal.text));
            // Five places keep their fifth place.
            // A kept sum may pass the money type's eighteen figures.
            if (column.type == Type::Numeric && column.length > 18 && column.scale == Decimal5Sum::kScale) {
                const auto s = Decimal5Sum::parse(literal.text);
                // Passing values go out in the narrow type when they fit it and in the wide one
                // otherwise, so whoever reads the variant must expect both.
                if (!s) return bad(QStringLiteral("ตัวเลข %1 เกินขอบเขต").arg(literal.text));
                *out = s->fitsNarrow() ? QVariant::fromValue(s->narrowed()) : QVariant::fromValue(*s);
                return true;
            }
            if (column.type == Type::Numeric && column.scale == Decimal5::kScale) {
                const auto d5 = Decimal5::parse(literal.text);
                // The limit is ten to the number of digits before the point. With length 12 and
                // scale 5 that is seven digits, so 9999999.99999 passes and 10000000 is refused.
                // From thirteen digits on, the limit is not compared and parsing alone sets the
                // bound.
                long long limit = 1;
                for (int k = 0; k < column.length - column.scale && k < 13; ++k) limit *= 10;
                if (!d5 || (column.length - column.scale < 13 && d5->abs() >= Decimal5(limit)))
                    return bad(QStringLiteral("ตัวเลข %1 เกินขอบเขต").arg(literal.text));
                *out = QVariant::fromValue(*d5);
                return true;
            }
            // A kept sum may pass the money type's eighteen figures.
            if (column.type == Type::Numeric && column.length > 18 && column.scale == DecimalSum::kScale) {
                const auto s = DecimalSum::parse(literal.text);
                if (!s) return bad(QStringLiteral("ตัวเลข %1 เกินขอบเขต").arg(literal.text));
                *out = s->fitsNarrow() ? QVariant::fromValue(s->narrowed()) : QVariant::fromValue(*s);
                return true;
            }
            const auto d = Decimal::parse(literal.text);
            if (!d) return bad(QStringLiteral("ตัวเลข %1 เกินขอบเขต").arg(literal.text));
            if (column.type == Type::Numeric && column.length - column.scale < 14) {
                long long limit = 1;
                for (int k = 0; k < column.length - column.scale; ++k) limit *= 10;
                // Rounds before comparing, because rounding can add a digit: with length 10 and
                // scale 2, 99999999.996 is below the limit of 100000000 but rounds up to it and is
                // refused. Money columns skip this check and keep the value as parsed.
                if (d->abs().rounded(column.scale) >= Decimal(limit))
                    return bad(QStringLiteral("ตัวเลข %1 เกินขอบเขต").arg(literal.text));
            }
            *out = QVariant::fromValue(column.type == Type::Numeric ? d->rounded(column.scale) : *d);
            return true;
        }
        case Type::Float: {
            if (literal.kind != SourceValue::Number) return bad(QStringLiteral("ต้องเป็นตัวเลข"));
            bool ok = false;
            // The C locale fixes the point as decimal sign whatever the workstation's settings.
            // Exponents are accepted here, unlike in the decimal branches.
            const double v = QLocale::c().toDouble(literal.text, &ok);
            if (!ok) return bad(QStringLiteral("ตัวเลข %1 ไม่ถูกต้อง").arg(literal.text));
            *out = v;
            return true;
        }
        // Only a null gets into a picture column; any other literal falls through to the refusal
        // below.
        case Type::Blob:
            break;
    }
    return bad(QStringLiteral("นำเข้า%1ไม่ได้").arg(typeWord(column)));
}

SourceValue sourceValue(const QVariant& value) {
    SourceValue v;
    if (value.isNull()) return v;
    switch (value.typeId()) {
        case QMetaType::QString:
            v.kind = SourceValue::Text;
            v.text = value.toString();
            // In Qt 6 a variant holding a null QString is not itself null, so it gets here and is
            // kept as an empty text.
            if (v.text.isNull()) v.text = QStringLiteral("");
            return v;
        case QMetaType::Bool:
            v.kind = SourceValue::Number;
            v.text = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
            return v;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            v.kind = SourceValue::Number;
            v.text = value.toString();
            return v;
        case QMetaType::Double:
        case QMetaType::Float:
            v.kind = SourceValue::Number;
            // Fixed notation avoids an exponent, which the whole-number and decimal checks refuse.
            // The shortest form writes the double 0.1 as 0.1, but a float is widened first, so 0.1
            // held as a float becomes 0.10000000149011612.
            v.text = QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
            return v;
        case QMetaType::QDate:
            v.kind = SourceValue::Date;
            v.text = value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
            return v;
        case QMetaType::QDateTime:
            v.kind = SourceValue::Date;
            // Matches the pattern in readDate, which takes no fraction of a second; milliseconds
            // are dropped.
            v.text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return v;
        default:
            break;
    }
    // The decimal classes have no built-in type number to use as a case label, so they are
    // recognised by meta type after the switch.
    if (value.metaType() == QMetaType::fromType<Decimal>()) {
        v.kind = SourceValue::Number;
        v.text = value.value<Decimal>().toString();
        return v;
    }
    if (value.metaType() == QMetaType::fromType<Decimal5>()) {
        v.kind = SourceValue::Number;
        v.text = value.value<Decimal5>().toString();
        return v;
    }
    // Bytes and other kinds: a text the column check refuses unless it is a text column.
    v.kind = SourceValue::Text;
    v.text = value.toString();
    return v;
}
