// The company values and the head-office or branch heading of printed documents, and
// the payment block's cheque lists.
#include "formprint/CompanyHeading.h"
#include "formprint/PaymentSlots.h"
#include "support/CompanyDbFixture.h"

using namespace formprint;

namespace {

// The tests share one settings table that each changes for itself, so the company is built anew
// before each test.
class CompanyHeadingTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
    }
    // Writes the two settings, then reads the heading into new slots, so a mark set by one call
    // cannot show up in the result of the next.
    PrintSlots heading(const QVariant& headOffice, const QVariant& branch) {
        conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET IsHeadOffice = ?, BranchID = ?"), {headOffice, branch});
        PrintSlots v;
        setHeadCompany(conn, v);
        return v;
    }
};

TEST_P(CompanyHeadingTest, HeadOfficeOrBranch) {
    PrintSlots v = heading(QStringLiteral("Y"), QStringLiteral("00001"));
    // Slot 230 holds the heading text, 231 the head-office mark, 232 the branch mark and 233 the
    // branch number. Just one of the two marks is set.
    EXPECT_EQ(v.t[230], QStringLiteral("สำนักงานใหญ่"));
    EXPECT_EQ(v.t[231], QStringLiteral("X"));
    EXPECT_TRUE(v.t[232].isEmpty() && v.t[233].isEmpty());
    // The blanks around the branch number are trimmed both in the heading and in slot 233.
    v = heading(QStringLiteral("N"), QStringLiteral(" 00002 "));
    EXPECT_EQ(v.t[230], QStringLiteral("สาขาที่ 00002"));
    EXPECT_EQ(v.t[232], QStringLiteral("X"));
    EXPECT_EQ(v.t[233], QStringLiteral("00002"));
    EXPECT_TRUE(v.t[231].isEmpty());
    v = heading(QStringLiteral("y"), QStringLiteral("3"));  // only an upper-case Y is the head office
    EXPECT_EQ(v.t[230], QStringLiteral("สาขาที่ 3"));
    // Null strings are bound here, so both columns become NULL. That counts as a branch without a
    // number, and the heading keeps its trailing blank.
    v = heading(QVariant(QMetaType(QMetaType::QString)), QVariant(QMetaType(QMetaType::QString)));
    EXPECT_EQ(v.t[230], QStringLiteral("สาขาที่ "));
    EXPECT_EQ(v.t[232], QStringLiteral("X"));
    EXPECT_TRUE(v.t[233].isEmpty());
}

TEST_P(CompanyHeadingTest, CompanyValuesAndAnEmptySettingsTable) {
    conn.Execute(QStringLiteral(
                     "UPDATE tb_sys_constant SET companyname = ?, tax_no = ?, address = ?, telephone = ?, Fax = NULL"),
                 {QStringLiteral("บริษัท ก จำกัด"), QStringLiteral("123"), QStringLiteral("ที่อยู่"), QStringLiteral("02")});
    CompanyValues c = companyValues(conn);
    EXPECT_EQ(c.name, QStringLiteral("บริษัท ก จำกัด"));
    EXPECT_EQ(c.taxNo, QStringLiteral("123"));
    EXPECT_EQ(c.address, QStringLiteral("ที่อยู่"));
    EXPECT_EQ(c.telephone, QStringLiteral("02"));
    EXPECT_TRUE(c.fax.isEmpty());
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_constant"));
    c = companyValues(conn);
    EXPECT_TRUE(c.name.isEmpty() && c.taxNo.isEmpty() && c.address.isEmpty());
    PrintSlots v;
    setHeadCompany(conn, v);
    // No row is not the same as a row of NULLs: here even the branch heading and its mark stay
    // empty.
    EXPECT_TRUE(v.t[230].isEmpty() && v.t[231].isEmpty() && v.t[232].isEmpty());
}

TEST_P(CompanyHeadingTest, ChequeListOfAPaymentTab) {
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('002', 'ธนาคารกรุงเทพ')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('01', 'สีลม')"));
    PrintSlots v;
    appendChequeList(conn, {}, v);
    EXPECT_TRUE(v.t[31].isEmpty() && v.t[40].isEmpty() && v.d[2].isEmpty());
    // The second cheque has a blank number and is left out of all four lists. The third has an
    // unknown bank but still counts.
    appendChequeList(
        conn,
        {{QStringLiteral("A1"), QStringLiteral("01/02/2569"), QStringLiteral("002"), QStringLiteral("01")},
         {QStringLiteral(" "), QStringLiteral("02/02/2569"), QStringLiteral("002"), QStringLiteral("01")},
         {QStringLiteral(" B2"), QStringLiteral("03/02/2569"), QStringLiteral("???"), QStringLiteral("01")}},
        v);
    // The unknown bank leaves an empty entry after the comma, so the bank list stays in step with
    // the other lists.
    EXPECT_EQ(v.t[31], QStringLiteral("ธนาคารกรุงเทพ,"));
    EXPECT_EQ(v.t[32], QStringLiteral("สีลม,สีลม"));
    // The numbers are joined as they were given: the blank after the comma is the one in " B2".
    EXPECT_EQ(v.t[40], QStringLiteral("A1, B2"));
    EXPECT_EQ(v.d[2], QStringLiteral("01/02/2569,03/02/2569"));
    EXPECT_TRUE(v.t[20].isEmpty());
}

INSTANTIATE_DB_TEST(CompanyHeadingTest);

TEST(PaymentSlotsTest, CutLastChar) {
    // The argument itself is trimmed in place but keeps its last character; only the returned text
    // loses it.
    QString list = QStringLiteral("  A,B,  ");
    EXPECT_EQ(cutLastChar(list), QStringLiteral("A,B"));
    EXPECT_EQ(list, QStringLiteral("A,B,"));
    list = QStringLiteral(",");
    EXPECT_EQ(cutLastChar(list), QString());
    // The last character goes whatever it is, so a list must end in its separator before it is
    // passed in.
    list = QStringLiteral("ABC");
    EXPECT_EQ(cutLastChar(list), QStringLiteral("AB"));
    list.clear();
    EXPECT_EQ(cutLastChar(list), QString());
}

}  // namespace
