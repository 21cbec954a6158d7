// The functions the batch runs rely on that one engine has and the other is given:
// BIT_OR() on both, and on SQLite the keyed look-up that holds a small table in memory.
#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "support/TestDb.h"

#include <QSqlQuery>

class EngineFunctions : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        const Dialect& d = conn.dialect();
        conn.Execute(QStringLiteral("CREATE TABLE tb_codes (code %1 NOT NULL PRIMARY KEY, flag INTEGER)")
                         .arg(d.columnType(ColumnType::VarChar, 10)));
        conn.Execute(QStringLiteral("INSERT INTO tb_codes (code, flag) VALUES ('A1', 0), ('b2', 1), ('C3', NULL)"));
        conn.Execute(QStringLiteral("CREATE TABLE tb_uses (id INTEGER PRIMARY KEY, code %1, grp INTEGER, bits INTEGER)")
                         .arg(d.columnType(ColumnType::VarChar, 10)));
    }

    // Each use's code looked up: its flag, -1 when the table lacks it, "null" for NULL.
    QStringList lookedUp(const QString& sql) {
        QStringList out;
        ReusedQuery q = conn.QueryReused(sql, {});
        while ((*q).next()) out << ((*q).value(1).isNull() ? QStringLiteral("null") : (*q).value(1).toString());
        return out;
    }
};

TEST_P(EngineFunctions, BitOrJoinsTheBitsOfAGroup) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_uses (id, grp, bits) VALUES (1, 1, 1), (2, 1, 2), (3, 1, 2), "
                       "(4, 1, NULL), (5, 2, 4), (6, 3, NULL)"));
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT grp, BIT_OR(bits), BIT_OR(bits) & 2 FROM tb_uses GROUP BY grp "
                                  "ORDER BY grp"));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1:%2:%3")
                    .arg(toInteger(q.value(0)))
                    .arg(q.value(1).isNull() ? QStringLiteral("null") : QString::number(toInteger(q.value(1))),
                         q.value(2).isNull() ? QStringLiteral("null") : QString::number(toInteger(q.value(2))));
    EXPECT_EQ(rows, (QStringList{"1:3:2", "2:4:0", "3:null:null"}));
}

TEST_P(EngineFunctions, KeyedValueFindsCodesCaseBlindAndReadsTheTableAfreshEachRun) {
    const QString lookup =
        conn.dialect().keyedValue(QStringLiteral("tb_codes"), QStringLiteral("code"), QStringLiteral("flag"),
                                  QStringLiteral("u.code"), QStringLiteral("-1"));
    if (isPg()) {
        EXPECT_TRUE(lookup.isEmpty());  // a join of the table serves there
        return;
    }
    ASSERT_FALSE(lookup.isEmpty());
    conn.Execute(
        QStringLiteral("INSERT INTO tb_uses (id, code) VALUES (1, 'a1'), (2, 'B2'), (3, 'c3'), (4, 'zz'), "
                       "(5, NULL), (6, 'A1 '), (7, 'A1')"));
    const QString sql = QStringLiteral("SELECT u.id, %1 FROM tb_uses u ORDER BY u.id").arg(lookup);
    EXPECT_EQ(lookedUp(sql), (QStringList{"0", "1", "null", "-1", "null", "-1", "0"}));

    // A change of the table shows in the next run of the same kept statement.
    conn.Execute(QStringLiteral("UPDATE tb_codes SET flag = 5 WHERE code = 'A1'"));
    conn.Execute(QStringLiteral("DELETE FROM tb_codes WHERE code = 'B2'"));
    EXPECT_EQ(lookedUp(sql), (QStringList{"5", "-1", "null", "-1", "null", "-1", "5"}));

    // The table and its columns are names, never SQL.
    for (const char* bad : {"keyed_value('tb_codes; DELETE FROM tb_codes', 'code', 'flag', u.code, -1)",
                            "keyed_value('tb_codes', 'code\" FROM tb_codes --', 'flag', u.code, -1)"})
        EXPECT_THROW(conn.Query(QStringLiteral("SELECT u.id, %1 FROM tb_uses u").arg(QLatin1String(bad))).next(),
                     SvError)
            << bad;
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_codes")).toInt(), 2);
}

// A bound list of texts joins as a table, whatever the texts hold, and matches codes as
// the code column compares, case-blind; a lock clause names one table of the join.
TEST_P(EngineFunctions, ATextListJoinsAsOneParameterAndMatchesCodesCaseBlind) {
    const Dialect& d = conn.dialect();
    const QString sql =
        QStringLiteral("SELECT c.code FROM tb_codes c INNER JOIN %1 ON c.code = k.value ORDER BY c.code")
            .arg(d.textListTable(QStringLiteral("k")));
    auto joined = [&](const QStringList& texts) {
        QStringList out;
        QSqlQuery q = conn.Query(sql, {d.textListParam(texts)});
        while (q.next()) out << q.value(0).toString();
        return out;
    };
    EXPECT_EQ(joined({"a1", "B2", "zz"}), (QStringList{"A1", "b2"}));
    EXPECT_EQ(joined({}), QStringList());
    conn.Execute(QStringLiteral("INSERT INTO tb_codes (code) VALUES (?), (?), (?), (?)"),
                 {QStringLiteral("q\"1,"), QStringLiteral("b\\s}"), QStringLiteral("ไทย"), QStringLiteral("t\tb")});
    EXPECT_EQ(joined({"Q\"1,", "b\\S}", "ไทย", "{NULL}", "'", "T\tB"}), (QStringList{"b\\s}", "q\"1,", "t\tb", "ไทย"}));
    if (isPg())
        EXPECT_EQ(d.lockRowsOfClause(QStringLiteral("c")), QStringLiteral(" FOR UPDATE OF c"));
    else
        EXPECT_TRUE(d.lockRowsOfClause(QStringLiteral("c")).isEmpty());  // BEGIN IMMEDIATE holds writers off
}

INSTANTIATE_DB_TEST(EngineFunctions);
