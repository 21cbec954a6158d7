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

INSTANTIATE_DB_TEST(EngineFunctions);
