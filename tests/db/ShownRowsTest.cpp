// The rows a window read beside its record, compared on their locked rows inside the write's
// transaction: a row another connection changed, added or removed since, a row the window never
// read, or a read that failed refuses the write; rows read whole or in parts, a part read again
// after a change, and a change of rows the window did not read, hold. On both engines.
#include "core/SvError.h"
#include "db/Recordset.h"
#include "db/ShownRows.h"
#include "support/TestDb.h"

#include <functional>

namespace {

const ShownRead kLines{QStringLiteral("tb_lines"),
                       {QStringLiteral("head"), QStringLiteral("item"), QStringLiteral("amount")},
                       QStringLiteral("t.head = ?"),
                       {QStringLiteral("H1")},
                       QStringLiteral("t.item")};

using ShownRowsDb = DbTest;

TEST_P(ShownRowsDb, AWriteFindsTheRowsAsTheyWereRead) {
    conn.Execute(
        QStringLiteral("CREATE TABLE tb_lines (head VARCHAR(5) NOT NULL, item INTEGER NOT NULL, amount NUMERIC(18,4), "
                       "PRIMARY KEY (head, item))"));
    const auto whole = [this](ShownRows& shown) { shown.read(conn, kLines); };
    const auto parts = [this](std::initializer_list<int> starts) {
        return [this, starts](ShownRows& shown) {
            for (int from : starts) shown.read(conn, kLines, from, 12);
        };
    };
    const struct {
        const char* name;
        std::function<void(ShownRows&)> read;
        QString change;                              // another connection's, after the read; none: no change
        std::function<void(ShownRows&)> again = {};  // read after the change
        bool holds = false;
    } cases[] = {
        {"read whole", whole, {}, {}, true},
        {"read in parts to the end", parts({0, 12, 24}), {}, {}, true},
        {"a part read again after a change", parts({0, 12, 24}),
         QStringLiteral("UPDATE tb_lines SET amount = 1.0001 WHERE item = 13"), parts({12}), true},
        {"the last part read again after the last row went", parts({0, 12, 24}),
         QStringLiteral("DELETE FROM tb_lines WHERE head = 'H1' AND item = 30"), parts({24}), true},
        {"another record's row changed",
         whole,
         QStringLiteral("UPDATE tb_lines SET amount = 2 WHERE head = 'H2'"),
         {},
         true},
        {"rows past the parts read", parts({0, 12}), {}, {}, false},
        {"a row changed by its last digit",
         whole,
         QStringLiteral("UPDATE tb_lines SET amount = 0.0001 WHERE head = 'H1' AND item = 30"),
         {},
         false},
        {"a row added",
         whole,
         QStringLiteral("INSERT INTO tb_lines (head, item, amount) VALUES ('H1', 31, 0)"),
         {},
         false},
        {"a row removed",
         parts({0, 12, 24}),
         QStringLiteral("DELETE FROM tb_lines WHERE head = 'H1' AND item = 1"),
         {},
         false},
        {"a read that failed",
         [this](ShownRows& shown) {
             ShownRead missing = kLines;
             missing.columns << QStringLiteral("nosuch");
             EXPECT_THROW(shown.read(conn, missing), SvError);
             shown.read(conn, kLines);
         },
         {},
         {},
         false},
    };
    Connection other;
    ASSERT_TRUE(other.Open(connectionText()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        conn.Execute(QStringLiteral("DELETE FROM tb_lines"));
        for (int item = 1; item <= 30; ++item)
            conn.Execute(QStringLiteral("INSERT INTO tb_lines (head, item, amount) VALUES ('H1', ?, 0)"), {item});
        conn.Execute(QStringLiteral("INSERT INTO tb_lines (head, item, amount) VALUES ('H2', 1, 0)"));
        ShownRows shown;
        c.read(shown);
        if (!c.change.isEmpty()) other.Execute(c.change);
        if (c.again) c.again(shown);
        Transaction tx(conn);
        if (c.holds)
            EXPECT_NO_THROW(shown.lockAsRead(conn));
        else
            EXPECT_THROW(shown.lockAsRead(conn), RowChangedMeanwhile);
    }
}

INSTANTIATE_DB_TEST(ShownRowsDb);

}  // namespace
