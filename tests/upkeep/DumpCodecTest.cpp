// An exact number read back from its text for each kind of column: the value bound is the
// column's exact type holding the same digits, at the limits of each precision too.
#include "core/Decimal.h"
#include "schema/SchemaRegistry.h"
#include "upkeep/DumpCodec.h"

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
