// The program's order of texts: Thai dictionary order, ties told apart by bytes, and the
// short cut for plain ASCII texts ranking them as the collation does.
#include "core/TextOrder.h"

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>

#include <gtest/gtest.h>

TEST(TextOrder, ThaiSortsInDictionaryOrder) {
    // Digits, then Thai (the Thai order puts its script before the Latin one), then Latin.
    const char* const ordered[] = {
        "10 baht", "กา", "ขวด", "ข้าว", "เงิน", "ห้าง", "customer 000001 co., ltd.", "customer 000010 co., ltd."};
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        const QString a = QString::fromUtf8(ordered[i]), b = QString::fromUtf8(ordered[i + 1]);
        SCOPED_TRACE((a + QStringLiteral(" < ") + b).toStdString());
        EXPECT_LT(compareText(a, b), 0);
        EXPECT_GT(compareText(b, a), 0);
        EXPECT_LT(compareTextUtf8(a.toUtf8(), b.toUtf8()), 0);
        EXPECT_GT(compareTextUtf8(b.toUtf8(), a.toUtf8()), 0);
    }
    EXPECT_EQ(compareText(QStringLiteral("เงิน"), QStringLiteral("เงิน")), 0);
    // Every text starting with a prefix lies below the prefix and the top character.
    EXPECT_LT(compareText(QStringLiteral("ข้าวหอม"), QStringLiteral("ข้าว") + textOrderTop()), 0);
    EXPECT_LT(compareText(QStringLiteral("b000201"), QStringLiteral("b0002") + textOrderTop()), 0);
}

TEST(TextOrder, PlainAsciiTextsRankAsTheCollationRanksThem) {
    QCollator thai(QLocale(QLocale::Thai, QLocale::Thailand));
    const char alphabet[] = " ,.0123456789abcdefghijklmnopqrstuvwxyz";
    QRandomGenerator random(20261218);
    auto text = [&] {
        QByteArray t;
        const int n = random.bounded(1, 8);
        for (int i = 0; i < n; ++i) t += alphabet[random.bounded(int(sizeof(alphabet) - 1))];
        return t;
    };
    for (int i = 0; i < 20000; ++i) {
        const QByteArray a = text(), b = text();
        const int expected = thai.compare(QString::fromLatin1(a), QString::fromLatin1(b));
        if (expected == 0) continue;
        const int got = compareTextUtf8(a, b);
        ASSERT_EQ(got < 0, expected < 0) << '"' << a.constData() << "\" \"" << b.constData() << '"';
    }
}
