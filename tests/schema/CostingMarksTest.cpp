// The costing's marks: each kind of write of what the costing input reads marks the products it
// changes, as the costing sees them after the mark it noted; a write the costing does not read
// marks nothing; a company without the marks' triggers is given them.
#include "schema/CostingMarks.h"
#include "support/CompanyDbFixture.h"

#include <QSqlQuery>

namespace {

class CostingMarksTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        // A sale of A and B, an opening of C, an issue of A, a receipt by transfer of B, an
        // adjustment of C, and a second unit of A.
        conn.ExecuteAll({
            QStringLiteral("INSERT INTO tb_ic_product (productid, productname, caltype) VALUES ('A', 'a', 0), "
                           "('B', 'b', 0), ('C', 'c', 1)"),
            QStringLiteral("INSERT INTO tb_ic_warehouse (docno, doctype, docdate, effactstock) VALUES ('W1', 'SC', "
                           "'2024-03-01', '-')"),
            QStringLiteral("INSERT INTO tb_ic_warehouse_sub (docno, doctype, productid, amount, rowitem) VALUES "
                           "('W1', 'SC', 'A', 1, 1), ('W1', 'SC', 'B', 1, 2)"),
            QStringLiteral("INSERT INTO tb_sal_salecash (docno, taxno) VALUES ('W1', 'T1')"),
            QStringLiteral("INSERT INTO tb_ic_beginterm (docno, docdate) VALUES ('BF1', '2024-01-01')"),
            QStringLiteral(
                "INSERT INTO tb_ic_beginterm_sub (docno, productid, qty, rowitem) VALUES ('BF1', 'C', 5, 1)"),
            QStringLiteral("INSERT INTO tb_ic_transdraw (docno, flagdraw, docdate) VALUES ('T1', 'O', '2024-03-02')"),
            QStringLiteral("INSERT INTO tb_ic_transdraw_sub (docno, flagdraw, productid, qty, rowitem) VALUES ('T1', "
                           "'O', 'A', 1, 1)"),
            QStringLiteral("INSERT INTO tb_ic_trans (docno, flagdraw, docdate) VALUES ('X1', 'I', '2024-03-03')"),
            QStringLiteral("INSERT INTO tb_ic_trans_sub (docno, flagdraw, productid, qty, rowitem) VALUES ('X1', 'I', "
                           "'B', 1, 1)"),
            QStringLiteral("INSERT INTO tb_ic_adjuststock (doctype, docno, docdate) VALUES ('+', 'J1', '2024-03-04')"),
            QStringLiteral("INSERT INTO tb_ic_adjuststock_sub (doctype, docno, productid, qty, rowitem) VALUES ('+', "
                           "'J1', 'C', 1, 1)"),
            QStringLiteral("INSERT INTO tb_ic_moreunit (productid, unitid, ratio, ratio_level) VALUES ('A', 'BOX', 12, "
                           "1)"),
        });
    }

    // The products the costing sees marked since the mark noted before `write`.
    QStringList markedBy(const QString& write) {
        const QString mark = conn.Scalar(schema::costingMarkNowSql(conn.dialect())).toString();
        conn.Execute(write);
        return rowsOf(QStringLiteral("SELECT DISTINCT UPPER(productid) FROM %1 m WHERE %2 ORDER BY 1")
                          .arg(schema::kCostingMarkTable,
                               schema::changedSinceMarkSql(conn.dialect(), QStringLiteral("m"), QStringLiteral("?"))),
                      {mark});
    }
};

TEST_P(CostingMarksTest, EachWriteOfWhatTheCostingReadsMarksTheProductsItChanges) {
    const struct {
        const char* what;
        const char* write;
        QStringList marked;
    } cases[] = {
        {"a sale's line added",
         "INSERT INTO tb_ic_warehouse_sub (docno, doctype, productid, amount, rowitem) VALUES "
         "('W1', 'SC', 'c', 1, 3)",
         {"C"}},
        {"a sale's quantity changed", "UPDATE tb_ic_warehouse_sub SET amount = 3 WHERE productid = 'A'", {"A"}},
        {"a line given another product",
         "UPDATE tb_ic_warehouse_sub SET productid = 'C' WHERE productid = 'B'",
         {"B", "C"}},
        {"a sale's line removed", "DELETE FROM tb_ic_warehouse_sub WHERE productid = 'A'", {"A"}},
        {"a movement's date", "UPDATE tb_ic_warehouse SET docdate = '2024-03-09' WHERE docno = 'W1'", {"A", "B"}},
        {"a movement's effect", "UPDATE tb_ic_warehouse SET effactstock = '+' WHERE docno = 'W1'", {"A", "B"}},
        {"a movement's description", "UPDATE tb_ic_warehouse SET description = 'x' WHERE docno = 'W1'", {}},
        {"a movement saved as it was", "UPDATE tb_ic_warehouse SET docdate = docdate WHERE docno = 'W1'", {}},
        {"a sale's tax invoice", "UPDATE tb_sal_salecash SET taxno = 'T9' WHERE docno = 'W1'", {"A", "B"}},
        {"an opening's date", "UPDATE tb_ic_beginterm SET docdate = '2024-01-02'", {"C"}},
        {"an opening's line",
         "INSERT INTO tb_ic_beginterm_sub (docno, productid, qty, rowitem) VALUES ('BF1', 'A', 1, "
         "2)",
         {"A"}},
        {"an issue's kind", "UPDATE tb_ic_transdraw SET flagdraw = 'I' WHERE docno = 'T1'", {"A"}},
        {"an issue's line removed", "DELETE FROM tb_ic_transdraw_sub", {"A"}},
        {"a transfer's date", "UPDATE tb_ic_trans SET docdate = '2024-03-08'", {"B"}},
        {"a transfer's line", "UPDATE tb_ic_trans_sub SET qty = 4", {"B"}},
        {"an adjustment's date", "UPDATE tb_ic_adjuststock SET docdate = '2024-03-07'", {"C"}},
        {"an adjustment's line", "UPDATE tb_ic_adjuststock_sub SET costperunit = 4", {"C"}},
        {"a unit's ratio", "UPDATE tb_ic_moreunit SET ratio = 6", {"A"}},
        {"a unit added",
         "INSERT INTO tb_ic_moreunit (productid, unitid, ratio, ratio_level) VALUES ('B', 'BOX', 6, 1)",
         {"B"}},
        {"a product's costing method", "UPDATE tb_ic_product SET caltype = 1 WHERE productid = 'B'", {"B"}},
        {"a product's name", "UPDATE tb_ic_product SET productname = 'n' WHERE productid = 'B'", {}},
        {"a product made", "INSERT INTO tb_ic_product (productid, productname) VALUES ('D', 'd')", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each from the same stock, in a transaction rolled back after.
        Transaction tx(conn);
        EXPECT_EQ(markedBy(QString::fromUtf8(c.write)), c.marked);
    }
}

// A company whose marks' triggers are gone (made by an earlier release, or one dropped) is not
// current, and is given them whole.
TEST_P(CostingMarksTest, ACompanyWithoutTheMarksIsGivenThem) {
    ASSERT_TRUE(schema::costingMarksCurrent(conn));
    conn.Execute(QStringLiteral("DROP TRIGGER tg_icmark_tb_ic_trans_sub_upd%1")
                     .arg(isPg() ? QStringLiteral(" ON tb_ic_trans_sub") : QString()));
    EXPECT_FALSE(schema::costingMarksCurrent(conn));
    {
        Transaction tx(conn);
        schema::installCostingMarks(conn);
        tx.commit();
    }
    EXPECT_TRUE(schema::costingMarksCurrent(conn));
    EXPECT_EQ(markedBy(QStringLiteral("UPDATE tb_ic_trans_sub SET qty = 4")), QStringList{QStringLiteral("B")});
    dropTable(schema::kCostingMarkTable);
    EXPECT_FALSE(schema::costingMarksCurrent(conn));
    {
        Transaction tx(conn);
        schema::installCostingMarks(conn);
        tx.commit();
    }
    EXPECT_TRUE(schema::costingMarksCurrent(conn));
    EXPECT_EQ(markedBy(QStringLiteral("DELETE FROM tb_ic_warehouse_sub WHERE productid = 'B'")),
              QStringList{QStringLiteral("B")});
}

}  // namespace

INSTANTIATE_DB_TEST(CostingMarksTest);
