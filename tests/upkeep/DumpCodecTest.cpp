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
        Column col;
        col.name = QStringLiteral("amount");
        col.type = c.type;
        col.length = c.length;
        col.scale = c.scale;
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
        Column col;
        col.name = QStringLiteral("value");
        col.type = c.type;
        col.length = c.length;
        col.scale = c.scale;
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
