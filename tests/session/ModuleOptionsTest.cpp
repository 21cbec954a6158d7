// The sales, purchase and inventory option rows, on a company database of either engine.
#include "core/SvError.h"
#include "session/cIcConstant.h"
#include "session/cPurConstant.h"
#include "session/cSaleConstant.h"
#include "support/CompanyDbFixture.h"

namespace {

// Tests write option rows through conn, then build cSaleConstant, cPurConstant and cIcConstant
// without arguments; those objects read through the shared connection that openShared() opens,
// which is why closing it in the last test makes a constructor throw. Both connections must
// therefore reach the same database.
class ModuleOptionsTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be asked for here before conn is used.
        if (HasFatalFailure() || IsSkipped()) return;
        schema::createSchema(conn);
        // Whatever the schema's creation puts in these tables is removed: one test needs no row at
        // all, and the others count on their own insert being the first row.
        for (const char* t : {"tb_sal_constant", "tb_pur_constant", "tb_ic_constant"})
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        openShared();
    }
};

TEST_P(ModuleOptionsTest, DefaultsWithoutARow) {
    const cSaleConstant s;
    EXPECT_FALSE(s.docnosimilar() || s.editproductname() || s.editprice() || s.setstore() || s.storeini());
    EXPECT_EQ(s.storedefault(), QString());
    const cPurConstant p;
    EXPECT_FALSE(p.editproductname() || p.editprice() || p.setstore() || p.storeini());
    EXPECT_EQ(p.storedefault(), QString());
    const cIcConstant i;
    EXPECT_FALSE(i.splitewarehouse() || i.setstore() || i.storeini());
    EXPECT_EQ(i.storedefault(), QString());
    EXPECT_EQ(i.pricedigit(), 0);
    EXPECT_EQ(i.qtydigit(), 0);
    EXPECT_EQ(i.priceformat(), QString());  // no mask at all, not "#,##0."
    EXPECT_EQ(i.qtyformat(), QString());
}

TEST_P(ModuleOptionsTest, NullColumns) {
    // Each insert names one column and gives it NULL; the others take what the table gives by
    // default, and the expectations below must hold for those too.
    conn.Execute("INSERT INTO tb_sal_constant (docnosimilar) VALUES (NULL)");
    conn.Execute("INSERT INTO tb_pur_constant (editprice) VALUES (NULL)");
    conn.Execute("INSERT INTO tb_ic_constant (pricedigit) VALUES (NULL)");
    const cSaleConstant s;
    EXPECT_FALSE(s.docnosimilar() || s.editproductname() || s.editprice() || s.setstore() || s.storeini());
    EXPECT_EQ(s.storedefault(), QString());
    const cPurConstant p;
    EXPECT_FALSE(p.editproductname() || p.editprice() || p.setstore() || p.storeini());
    const cIcConstant i;
    EXPECT_EQ(i.pricedigit(), 0);
    // A row with no digits still gives a mask, ending in a bare point, while a missing row gives
    // an empty string. The mask therefore tells the two cases apart although pricedigit() is 0 in
    // both.
    EXPECT_EQ(i.priceformat(), QStringLiteral("#,##0."));
    EXPECT_EQ(i.qtyformat(), QStringLiteral("#,##0."));
}

TEST_P(ModuleOptionsTest, ReadsTheRowOnce) {
    conn.Execute(
        "INSERT INTO tb_sal_constant (docnosimilar, editproductname, editprice, setstore, storeini, storedefault)"
        " VALUES (2, 0, 1, 1, 0, 'ST01')");
    conn.Execute(
        "INSERT INTO tb_pur_constant (editproductname, editprice, setstore, storeini, storedefault)"
        " VALUES (1, 0, 0, 1, 'ST02')");
    conn.Execute(
        "INSERT INTO tb_ic_constant (splitewarehouse, setstore, storeini, storedefault, pricedigit, qtydigit)"
        " VALUES (0, 1, 1, 'ST03', 4, 2)");
    const cSaleConstant s;
    EXPECT_TRUE(s.docnosimilar());  // 2 counts as on
    EXPECT_FALSE(s.editproductname());
    EXPECT_TRUE(s.editprice());
    EXPECT_TRUE(s.setstore());
    EXPECT_FALSE(s.storeini());
    EXPECT_EQ(s.storedefault(), QStringLiteral("ST01"));
    const cPurConstant p;
    EXPECT_TRUE(p.editproductname());
    EXPECT_FALSE(p.editprice());
    EXPECT_FALSE(p.setstore());
    EXPECT_TRUE(p.storeini());
    EXPECT_EQ(p.storedefault(), QStringLiteral("ST02"));
    const cIcConstant i;
    EXPECT_FALSE(i.splitewarehouse());
    EXPECT_TRUE(i.setstore());
    EXPECT_TRUE(i.storeini());
    EXPECT_EQ(i.storedefault(), QStringLiteral("ST03"));
    EXPECT_EQ(i.pricedigit(), 4);
    EXPECT_EQ(i.qtydigit(), 2);
    // The digit count becomes the number of zeros after the point: 4 gives "#,##0.0000" and 2
    // gives "#,##0.00".
    EXPECT_EQ(i.priceformat(), QStringLiteral("#,##0.0000"));
    EXPECT_EQ(i.qtyformat(), QStringLiteral("#,##0.00"));

    // Later changes are not seen by an existing object; a new one sees them.
    conn.Execute("UPDATE tb_sal_constant SET docnosimilar = 0, storedefault = 'ST09'");
    EXPECT_TRUE(s.docnosimilar());
    EXPECT_EQ(s.storedefault(), QStringLiteral("ST01"));
    EXPECT_EQ(cSaleConstant().storedefault(), QStringLiteral("ST09"));
}

TEST_P(ModuleOptionsTest, FirstRowOnly) {
    conn.Execute("INSERT INTO tb_pur_constant (editprice, storedefault) VALUES (1, 'FIRST')");
    // It differs from the first row in both columns, so a value taken from the wrong row shows in
    // either check.
    conn.Execute("INSERT INTO tb_pur_constant (editprice, storedefault) VALUES (0, 'SECOND')");
    const cPurConstant p;
    EXPECT_TRUE(p.editprice());
    EXPECT_EQ(p.storedefault(), QStringLiteral("FIRST"));
}

TEST_P(ModuleOptionsTest, FailuresReachTheCreator) {
    // Only pricedigit is out of range; qtydigit is an ordinary 2. The negative count is refused
    // while the object is being built, so no half-read object reaches the caller.
    conn.Execute("INSERT INTO tb_ic_constant (pricedigit, qtydigit) VALUES (-1, 2)");
    EXPECT_THROW(cIcConstant(), SvError);
    dropTable(QStringLiteral("tb_sal_constant"));
    EXPECT_THROW(cSaleConstant(), SvError);
    // Closed last, because the two constructors above still need it. tb_pur_constant itself is
    // untouched, so this throw comes from the connection alone.
    gobjConnection().Close();
    EXPECT_THROW(cPurConstant(), SvError);
}

INSTANTIATE_DB_TEST(ModuleOptionsTest);

}  // namespace
