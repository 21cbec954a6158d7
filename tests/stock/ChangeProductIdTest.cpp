// The product-code change window on both engines: rows whose old code names a product
// are applied after the confirmation; "No" changes nothing; a refused new code shows why
// and leaves every row as it was.
#include "stock/frm_Ic_ChangeProductID.h"
#include "support/CompanyDbFixture.h"
#include "support/LockWaits.h"
#include "widgets/Matrixpad.h"

#include <QApplication>
#include <QPushButton>

namespace {

class ChangeProductIdTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ensureApplication();
        openCompany();
        for (const char* p : {"A", "B"})
            conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES (?, ?)"),
                         {QLatin1String(p), QStringLiteral("สินค้า ") + QLatin1String(p)});
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ic_moreunit (productid, unitid, ratio, ratio_level) VALUES "
                           "('A', 'BOX', 12, 1)"));
    }
    // Types the old code (its name follows at the end of the edit) and the new one.
    void row(frm_Ic_ChangeProductID& w, int r, const char* oldCode, const char* newCode) {
        Matrixpad& g = *w.Matrixpad1;
        g.GotoCell(r, frm_Ic_ChangeProductID::colOldID);
        g.setTextMatrix(r, frm_Ic_ChangeProductID::colOldID, QLatin1String(oldCode));
        w.Matrixpad1_CellUpdate();
        g.setTextMatrix(r, frm_Ic_ChangeProductID::colNewID, QLatin1String(newCode));
    }
    QStringList codes() {
        QStringList out;
        QSqlQuery q = conn.Query(QStringLiteral(
            "SELECT productid FROM tb_ic_product UNION ALL SELECT productid FROM tb_ic_moreunit ORDER BY 1"));
        while (q.next()) out << q.value(0).toString();
        return out;
    }
};

TEST_P(ChangeProductIdTest, ConfirmedRowsChangeEverywhereAndARefusedCodeChangesNothing) {
    frm_Ic_ChangeProductID w;
    row(w, 1, "A", "A2");
    row(w, 2, "NOPE", "X");  // names no product: passed over
    EXPECT_EQ(w.Matrixpad1->TextMatrix(1, frm_Ic_ChangeProductID::colName), QStringLiteral("สินค้า A"));
    EXPECT_TRUE(w.Matrixpad1->TextMatrix(2, frm_Ic_ChangeProductID::colName).isEmpty());

    msgAnswer = MsgAnswer::No;
    w.cmdStart->click();
    EXPECT_EQ(codes(), (QStringList{"A", "A", "B"}));

    row(w, 3, "B", "A2");  // A has taken it by the time this row comes
    msgAnswer = MsgAnswer::Yes;
    prompts.clear();
    w.cmdStart->click();
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[1].contains(QStringLiteral("มีใช้อยู่แล้ว"))) << prompts[1].toStdString();
    EXPECT_EQ(codes(), (QStringList{"A", "A", "B"}));

    row(w, 3, "B", "B2");
    prompts.clear();
    w.cmdStart->click();
    EXPECT_EQ(prompts.last(), QStringLiteral("สิ้นสุดการเปลี่ยนรหัสสินค้า.."));
    EXPECT_EQ(codes(), (QStringList{"A2", "A2", "B2"}));
    EXPECT_TRUE(errors.isEmpty());
}

// A change behind another workstation's save of the product waits no longer than the
// connection's limit and is told in Thai, nothing changed; once the wait has lasted its
// moment the window is off, the hourglass up and the window painted again where the
// answered question stood.
TEST_P(ChangeProductIdTest, AChangeBehindAnotherWorkstationShowsTheWait) {
    frm_Ic_ChangeProductID w;
    w.resize(600, 400);
    w.show();
    row(w, 1, "A", "A2");
    QApplication::processEvents();
    conn.BeginTrans();
    conn.Execute(QStringLiteral("UPDATE tb_ic_product SET productname = 'other' WHERE productid = 'A'"));
    gobjConnection().setLockTimeout(2500);
    const qint64 pid = isPg() ? gobjConnection().Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
    msgAnswer = MsgAnswer::Yes;
    prompts.clear();
    ShownWhileWaiting meanwhile(&w, w.cmdStart, connectionText(), pid, gobjConnection().lockWaitMomentMs());
    ASSERT_TRUE(meanwhile.middle());
    w.cmdStart->click();
    meanwhile.done();
    conn.RollbackTrans();
    gobjConnection().setLockTimeout(0);
    EXPECT_EQ(prompts.value(1), DbLockTimeout::text());
    EXPECT_TRUE(meanwhile.hourglass);
    EXPECT_TRUE(meanwhile.buttonOff);
    EXPECT_TRUE(meanwhile.painted);
    EXPECT_TRUE(w.cmdStart->isEnabled());
    EXPECT_EQ(codes(), (QStringList{"A", "A", "B"}));
    EXPECT_TRUE(errors.isEmpty());
}

INSTANTIATE_DB_TEST(ChangeProductIdTest);

}  // namespace
