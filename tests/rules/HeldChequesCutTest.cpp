// A save's check of the cheques already registered, read while the server ends the session
// among its rows: the lost session is told, never a part of the cheques held taken as all of
// them (the rest would be saved a second time). A read with parameters comes whole from the
// driver or fails at its execute; the check holds whichever road it takes.
#include "rules/DocumentRules.h"
#include "support/CompanyDbFixture.h"
#include "support/CutRead.h"

class HeldChequesCutTest : public CompanyDbTest {};

TEST_P(HeldChequesCutTest, ASessionEndedAmongTheHeldChequesIsToldNotTakenAsAll) {
    if (!isPg()) GTEST_SKIP() << "only a server's session can be ended under a read";
    buildCompany();
    conn.Execute(
        QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, docno, bankid, chqno, inout, doctype, rowitem) "
                       "SELECT 'BK', 'D1', '002', lpad(g::text, 8, '0'), 'I', 'CR', g FROM "
                       "generate_series(1, 3000) g"));
    QVector<rules::HeldNumber> cheques;
    for (int i = 1; i <= 3000; ++i)
        cheques.append({QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("002")});
    const auto held = [&] { return rules::chequesHeld(conn, cheques, QStringLiteral("I"), {}).size(); };
    ASSERT_EQ(held(), 3000);
    QString told;
    qsizetype read = -1;
    {
        CutRead cut(conn, connectionText(), QStringLiteral("tb_chq_chequetrans"), QStringLiteral("bankid"), 2000,
                    QStringLiteral("chqno, bankid"));
        try {
            read = held();
        } catch (const DbConnectionLost& e) {
            told = e.description();
        }
        EXPECT_TRUE(cut.cut());
    }
    EXPECT_EQ(told, DbConnectionLost::readText()) << "cheques held handed on: " << read;
    EXPECT_EQ(held(), 3000);
}

INSTANTIATE_DB_TEST(HeldChequesCutTest);
