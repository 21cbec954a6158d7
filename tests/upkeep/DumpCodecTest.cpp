// An exact number read back from its text for each kind of column: the value bound is the
// column's exact type holding the same digits, at the limits of each precision too; every
// column type through its row of the codec's table.
#include "core/Decimal.h"
#include "schema/SchemaRegistry.h"
#include "upkeep/DumpCodec.h"

#include <QDateTime>

#include <gtest/gtest.h>

using schema::Column;
using schema::Type;

namespace {

Column column(const char* name, Type type, int length, int scale) {
    Column c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.length = length;
    c.scale = scale;
    return c;
}

}  // namespace

TEST(DumpCodecTest, ExactNumbersReadAsTheirColumnsExactType) {
    struct Case {
        Type type;
        int length, scale;
        const char* text;
        const char* expected;  // the bound value's text; empty: refused
        const char* kind;      // "Decimal", "Decimal5", "whole" or "text"
    };
    const Case cases[] = {
        {Type::Money, 0, 0, "99999999999999.9999", "99999999999999.9999", "Decimal"},
        {Type::Money, 0, 0, "-99999999999999.9999", "-99999999999999.9999", "Decimal"},
        {Type::Money, 0, 0, "-0.00005", "", ""},
        {Type::Money, 0, 0, "-0.12340", "-0.1234", "Decimal"},
        {Type::Money, 0, 0, "12.5", "12.5000", "Decimal"},
        {Type::Money, 0, 0, "-0", "0.0000", "Decimal"},
        {Type::Money, 0, 0, "999999999999999", "", ""},
        {Type::Numeric, 18, 1, "99999999999999999.9", "99999999999999999.9", "text"},
        {Type::Numeric, 18, 1, "12345678901234.5", "12345678901234.5000", "Decimal"},
        {Type::Numeric, 18, 2, "-7.25", "-7.2500", "Decimal"},
        {Type::Numeric, 18, 5, "1234567890123.12345", "1234567890123.12345", "Decimal5"},
        {Type::Numeric, 18, 5, "-0.00001", "-0.00001", "Decimal5"},
        {Type::Numeric, 10, 0, "-9999999999", "-9999999999", "whole"},
        {Type::Numeric, 20, 0, "99999999999999999999", "99999999999999999999", "text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Column col = column("amount", c.type, c.length, c.scale);
        dump::Field f;
        f.v = QByteArrayView(c.text);
        QString why;
        const QVariant v = dump::readValue(f, col, &why);
        if (!*c.expected) {
            EXPECT_FALSE(why.isEmpty());
            continue;
        }
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        const QString kind = QString::fromLatin1(c.kind);
        QString got;
        if (kind == QLatin1String("Decimal")) {
            ASSERT_EQ(v.metaType(), QMetaType::fromType<Decimal>());
            got = v.value<Decimal>().toString();
        } else if (kind == QLatin1String("Decimal5")) {
            ASSERT_EQ(v.metaType(), QMetaType::fromType<Decimal5>());
            got = v.value<Decimal5>().toString();
        } else if (kind == QLatin1String("whole")) {
            ASSERT_EQ(v.typeId(), QMetaType::LongLong);
            got = v.toString();
        } else {
            ASSERT_EQ(v.typeId(), QMetaType::QString);
            got = v.toString();
        }
        EXPECT_EQ(got, QString::fromLatin1(c.expected));
    }
}

// Every column type goes through its own row of the table: its name, how the bulk reader
// gives it, a value written into the dump and read back, as the database gives it and as
// SQLite keeps it, and a field its type refuses.
TEST(DumpCodecTest, EveryColumnTypeGoesThroughItsRow) {
    struct Case {
        Type type;
        int length, scale;
        QVariant value;
        const char* text;  // in the dump
        const char* name;
        BulkRead::Kind bulk;
        StoredValue::Kind stored;
        const char* refused;  // a field the type refuses
    };
    const Case cases[] = {
        {Type::VarChar, 3, 0, QStringLiteral("a|b"), "a\\|b", "varchar(3)", BulkRead::Text, StoredValue::Text, "abcd"},
        {Type::Text, 0, 0, QStringLiteral("#x"), "\\#x", "text", BulkRead::Text, StoredValue::Text, nullptr},
        {Type::Int, 0, 0, 2147483647, "2147483647", "integer", BulkRead::Whole, StoredValue::Whole, "2147483648"},
        {Type::SmallInt, 0, 0, -32768, "-32768", "smallint", BulkRead::Whole, StoredValue::Whole, "32768"},
        {Type::BigInt, 0, 0, qlonglong(-9), "-9", "bigint", BulkRead::Whole, StoredValue::Whole, "1.5"},
        {Type::Money, 0, 0, QVariant::fromValue(Decimal::fromRaw(-123400)), "-12.3400", "money", BulkRead::Exact,
         StoredValue::Real, "1.00001"},
        {Type::Numeric, 18, 5, QStringLiteral("0.5"), "0.50000", "numeric(18,5)", BulkRead::Exact, StoredValue::Real,
         "x"},
        {Type::Float, 0, 0, 0.25, "0.25", "float", BulkRead::Float, StoredValue::Real, "1e"},
        {Type::DateTime, 0, 0, QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)), "2024-02-29 13:05:09", "datetime",
         BulkRead::DateTime, StoredValue::Text, "2024-02-30"},
        {Type::Blob, 0, 0, QByteArray("\x01\x02", 2), "AQI=", "blob", BulkRead::Bytes, StoredValue::Bytes, "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Column col = column("value", c.type, c.length, c.scale);
        EXPECT_EQ(dump::typeName(col), QString::fromLatin1(c.name));
        EXPECT_EQ(dump::bulkKind(col), c.bulk);
        QByteArray out;
        ASSERT_TRUE(dump::appendValue(out, c.value, col));
        EXPECT_EQ(out, QByteArray(c.text));
        QVector<dump::Field> fields;
        int count = 0;
        ASSERT_TRUE(dump::splitLine(out, fields, &count));
        ASSERT_EQ(count, 1);
        QString why;
        const QVariant back = dump::readValue(fields[0], col, &why);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        QByteArray again;
        ASSERT_TRUE(dump::appendValue(again, back, col));
        EXPECT_EQ(again, out);
        QByteArray scratch;
        EXPECT_EQ(dump::storedValue(fields[0], col, scratch, &why).kind, c.stored);
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        if (c.refused) {
            dump::Field bad;
            bad.v = QByteArrayView(c.refused);
            EXPECT_FALSE(dump::readValue(bad, col, &why).isValid());
            EXPECT_FALSE(why.isEmpty());
            why.clear();
            dump::storedValue(bad, col, scratch, &why);
            EXPECT_FALSE(why.isEmpty());
        }
    }
}

// A value as the dialect's bulk reader gives it is written as its dump text, within the
// room the writer makes for it, or refused: the places an exact number's column has (rounded
// half away from zero, no sign for a zero), a date's time of midnight left out.
TEST(DumpCodecTest, ABulkValueIsWrittenAsItsDumpText) {
    struct Case {
        Type type;
        int length, scale;
        QByteArray bulk;
        const char* text;  // nullptr: refused
    };
    const Case cases[] = {
        {Type::VarChar, 10, 0, "a|b\\c", "a\\|b\\\\c"},
        {Type::Text, 0, 0, "#!x\r\n", "\\#!x\\r\\n"},
        {Type::Text, 0, 0, "", ""},
        {Type::Int, 0, 0, "-42", "-42"},
        {Type::BigInt, 0, 0, "1.5", nullptr},
        {Type::Money, 0, 0, "-12.34", "-12.3400"},
        {Type::Money, 0, 0, "1.23455", "1.2346"},
        {Type::Money, 0, 0, "-0.00004", "0.0000"},
        {Type::Money, 0, 0, "-0.0", "0.0000"},
        {Type::Money, 0, 0, "007.5", "7.5000"},
        {Type::Money, 0, 0, "99999999999999.99995", nullptr},
        {Type::Money, 0, 0, "1e5", nullptr},
        {Type::Numeric, 18, 5, ".5", "0.50000"},
        {Type::Numeric, 10, 0, "12", "12"},
        {Type::Float, 0, 0, "0.1", "0.1"},
        {Type::Float, 0, 0, "-inf", "-inf"},
        {Type::DateTime, 0, 0, "2024-02-29 13:05:09", "2024-02-29 13:05:09"},
        {Type::DateTime, 0, 0, "2024-02-29 00:00:00", "2024-02-29"},
        {Type::DateTime, 0, 0, "0999-01-02T03:04:05.25", "0999-01-02 03:04:05"},
        {Type::DateTime, 0, 0, "2024-02-30", nullptr},
        {Type::Blob, 0, 0, QByteArray("\0\xff", 2), "AP8="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bulk.toStdString());
        const Column col = column("value", c.type, c.length, c.scale);
        const qsizetype room = dump::bulkTextBound(c.bulk.size());
        QByteArray out(room + 16, '~');
        const char* end = dump::writeBulkValue(out.data(), c.bulk, col);
        if (!c.text) {
            EXPECT_EQ(end, nullptr);
            continue;
        }
        ASSERT_NE(end, nullptr);
        EXPECT_LE(end - out.constData(), room);
        EXPECT_EQ(QByteArray(out.constData(), end - out.constData()), QByteArray(c.text));
        EXPECT_EQ(out.right(16), QByteArray(16, '~'));
    }
}

// A line split in place gives the fields the line split into copies gives, escapes removed,
// NULL told from the empty text; both refuse an unknown escape and a "\N" that is not a
// whole field.
TEST(DumpCodecTest, ALineSplitInPlaceGivesTheSameFields) {
    const QByteArray lines[] = {
        "a,|b,|c",
        "",
        ",|,|",
        "\\N,|\\N",
        "x\\,|y,|\\|\\|,|\\\\N",
        "\\#!a,|b\\nc\\rd,|tail\\\\",
        "ข้อความ,|\\|ไทย\\|,|",
        "a\\q",
        "a\\N",
        "\\N b",
        "a\\",
    };
    for (const QByteArray& line : lines) {
        SCOPED_TRACE(line.toStdString());
        QVector<dump::Field> copied, inPlace;
        int copiedCount = 0, inPlaceCount = 0;
        const bool split = dump::splitLine(line, copied, &copiedCount);
        QByteArray own = line;
        ASSERT_EQ(dump::splitLineInPlace(own.data(), own.size(), inPlace, &inPlaceCount), split);
        if (!split) continue;
        ASSERT_EQ(inPlaceCount, copiedCount);
        for (int i = 0; i < copiedCount; ++i) {
            EXPECT_EQ(inPlace[i].null, copied[i].null) << i;
            EXPECT_EQ(inPlace[i].v.toByteArray(), copied[i].v.toByteArray()) << i;
            EXPECT_TRUE(inPlace[i].v.isEmpty() ||
                        (inPlace[i].v.data() >= own.constData() && inPlace[i].v.data() < own.constData() + own.size()))
                << i;
        }
    }
}

// An exact number is kept as SQLite keeps the value the dialect binds for it: a whole number,
// a double that reads back as the same decimal, else its decimal text, at every precision.
TEST(DumpCodecTest, AnExactNumberIsKeptAsItsBoundValueIs) {
    struct Case {
        Type type;
        int length, scale;
        const char* text;
    };
    const Case cases[] = {
        {Type::Money, 0, 0, "0.0000"},
        {Type::Money, 0, 0, "12.3400"},
        {Type::Money, 0, 0, "-0.1000"},
        {Type::Money, 0, 0, "99999999999999.9999"},
        {Type::Money, 0, 0, "-99999999999999.9999"},
        {Type::Money, 0, 0, "1234567.8912"},
        {Type::Numeric, 18, 1, "99999999999999999.9"},
        {Type::Numeric, 18, 2, "-7.25"},
        {Type::Numeric, 18, 5, "1234567890123.12345"},
        {Type::Numeric, 18, 5, "0.00001"},
        {Type::Numeric, 10, 0, "-9999999999"},
        {Type::Numeric, 20, 0, "99999999999999999999"},
        {Type::Numeric, 20, 6, "1.000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Column col = column("amount", c.type, c.length, c.scale);
        dump::Field f;
        f.v = QByteArrayView(c.text);
        QString why;
        const QVariant bound = dialectFor(DbEngine::SQLite).toParam(dump::readValue(f, col, &why));
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        QByteArray scratch;
        const StoredValue kept = dump::storedValue(f, col, scratch, &why);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        switch (bound.typeId()) {
            case QMetaType::LongLong:
            case QMetaType::Int:
                ASSERT_EQ(kept.kind, StoredValue::Whole);
                EXPECT_EQ(kept.whole, bound.toLongLong());
                break;
            case QMetaType::Double:
                ASSERT_EQ(kept.kind, StoredValue::Real);
                EXPECT_EQ(kept.real, bound.toDouble());
                break;
            case QMetaType::QByteArray:
                ASSERT_EQ(kept.kind, StoredValue::Bytes);
                EXPECT_EQ(kept.bytes.toByteArray(), bound.toByteArray());
                break;
            default:
                ASSERT_EQ(kept.kind, StoredValue::Text);
                EXPECT_EQ(kept.bytes.toByteArray(), bound.toString().toUtf8());
        }
    }
}
