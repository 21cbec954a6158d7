// A read whose session ends while its rows arrive is told as a lost connection, in Thai, and
// never hands on the rows it had as all of them; the next statement opens the session again.
#include "db/Recordset.h"
#include "support/CutRead.h"
#include "support/TestDb.h"

#include <functional>

class CutReadDb : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!isPg()) GTEST_SKIP() << "only a server's session can be ended under a read";
        conn.Execute(QStringLiteral("CREATE TABLE tb_rows (id INTEGER PRIMARY KEY, name VARCHAR(40))"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_rows (id, name) SELECT g, 'row ' || g FROM generate_series(1, "
                           "20000) g"));
    }
};

TEST_P(CutReadDb, ARecordsetOrAQueryCutShortTellsTheLostSession) {
    struct Road {
        const char* name;
        std::function<int()> read;  // the rows read
    };
    const Road roads[] = {
        {"recordset",
         [&] {
             Recordset rs;
             rs.Open(QStringLiteral("SELECT id, name FROM tb_rows ORDER BY id"), conn);
             return rs.RecordCount();
         }},
        {"query",
         [&] {
             QSqlQuery q = conn.Query(QStringLiteral("SELECT id, name FROM tb_rows ORDER BY id"));
             int n = 0;
             while (nextRow(q)) ++n;
             return n;
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_EQ(road.read(), 20000);
        QString told;
        int rows = -1;
        {
            CutRead cut(conn, connectionText(), QStringLiteral("tb_rows"), QStringLiteral("name"), 10000,
                        QStringLiteral("id"));
            try {
                rows = road.read();
            } catch (const DbConnectionLost& e) {
                told = e.description();
            }
            EXPECT_TRUE(cut.cut());
        }
        EXPECT_EQ(told, DbConnectionLost::readText()) << "rows handed on: " << rows;
        // The next read opens the session again and reads every row.
        EXPECT_EQ(road.read(), 20000);
    }
}

INSTANTIATE_DB_TEST(CutReadDb);
