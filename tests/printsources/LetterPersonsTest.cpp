// The persons a letter is printed to, read while the server ends the session among their rows:
// the lost session is told, and no letter run takes the persons read so far for all of them.
#include "core/Side.h"
#include "printsources/LetterSource.h"
#include "support/CompanyDbFixture.h"
#include "support/CutRead.h"

using printsources::letterPersons;

class LetterPersonsTest : public CompanyDbTest {};

TEST_P(LetterPersonsTest, ASessionEndedAmongThePersonsIsToldNotTakenAsAll) {
    if (!isPg()) GTEST_SKIP() << "only a server's session can be ended under a read";
    buildCompany();
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_person (id, name) SELECT 'C' || lpad(g::text, 5, '0'), "
                       "'customer ' || g FROM generate_series(1, 3000) g"));
    ASSERT_EQ(letterPersons(conn, Side::Sales, QString(), QString()).size(), 3000);
    QString told;
    qsizetype read = -1;
    {
        CutRead cut(conn, connectionText(), QStringLiteral("tb_ar_person"), QStringLiteral("name"), 2000,
                    QStringLiteral("id"));
        try {
            read = letterPersons(conn, Side::Sales, QString(), QString()).size();
        } catch (const DbConnectionLost& e) {
            told = e.description();
        }
        EXPECT_TRUE(cut.cut());
    }
    EXPECT_EQ(told, DbConnectionLost::readText()) << "persons handed on: " << read;
    EXPECT_EQ(letterPersons(conn, Side::Sales, QString(), QString()).size(), 3000);
}

INSTANTIATE_DB_TEST(LetterPersonsTest);
