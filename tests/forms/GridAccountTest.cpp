#include "forms/mGrid.h"
#include "support/CompanyDbFixture.h"

namespace {

class GridAccountTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        schema::createSchema(conn);
        openShared();
        conn.Execute(QStringLiteral(
            "INSERT INTO tb_gl_accchart (accno, accname) VALUES ('1110', 'เงินสด'), ('2110', 'เจ้าหนี้การค้า'), "
            "('1130', 'ลูกหนี้การค้า'), ('1120', 'Bank A/C'), ('5100', 'Purchases'), ('4100', 'Sales')"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ap_person (id, name, acc_no) VALUES ('S01', 'Supplier', '2110'), "
                           "('S02', 'No chart', '9999'), ('S03', 'No account', NULL), ('O''B', 'Quoted', '2110')"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_person (id, name, acc_no) VALUES ('C01', 'Customer', '1130'), "
                           "('C02', 'No account', NULL)"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_no) VALUES ('123-4', '01', '1120'), "
                           "('555', '01', NULL)"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ic_product (productid, productname, acc_dr, acc_cr, WeightPack) VALUES "
                           "('P01', 'Rice', '5100', '4100', 2.5), ('P02', 'Salt', NULL, NULL, NULL)"));
    }
};

TEST_P(GridAccountTest, AccountTextsOfPeopleBankBooksAndProducts) {
    struct Case {
        QString got;
        QString expected;
    };
    const Case cases[] = {
        {uf_get_ap_accno(QStringLiteral("S01")), QStringLiteral("2110,เจ้าหนี้การค้า")},
        {uf_get_ap_accno(QStringLiteral("s01")), QStringLiteral("2110,เจ้าหนี้การค้า")},  // codes are case-blind
        {uf_get_ap_accno(QStringLiteral("S02")), QStringLiteral("9999,")},
        {uf_get_ap_accno(QStringLiteral("S03")), QStringLiteral(",")},
        {uf_get_ap_accno(QStringLiteral("O'B")), QStringLiteral("2110,เจ้าหนี้การค้า")},
        {uf_get_ap_accno(QStringLiteral("C01")), QStringLiteral("-,-")},
        {uf_get_ap_accno(QString()), QStringLiteral("-,-")},
        {uf_get_ar_accno(QStringLiteral("C01")), QStringLiteral("1130,ลูกหนี้การค้า")},
        {uf_get_ar_accno(QStringLiteral("C02")), QStringLiteral(",")},
        {uf_get_ar_accno(QStringLiteral("S01")), QStringLiteral("-,-")},
        {uf_get_bankbook_accno(QStringLiteral("123-4")), QStringLiteral("1120,Bank A/C")},
        {uf_get_bankbook_accno(QStringLiteral("555")), QStringLiteral(",")},
        {uf_get_bankbook_accno(QStringLiteral("999")), QStringLiteral(",")},
        {uf_get_product_accno(QStringLiteral("P01"), QStringLiteral("D")), QStringLiteral("5100")},
        {uf_get_product_accno(QStringLiteral("P01"), QStringLiteral("d")), QStringLiteral("5100")},
        {uf_get_product_accno(QStringLiteral("P01"), QStringLiteral("C")), QStringLiteral("4100")},
        {uf_get_product_accno(QStringLiteral("P01"), QString()), QStringLiteral("4100")},
        {uf_get_product_accno(QStringLiteral("P02"), QStringLiteral("D")), QString()},
        {uf_get_product_accno(QStringLiteral("P99"), QStringLiteral("D")), QString()},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(GridAccountTest, FailedLookUpsAnswerTheirStartingValueSilently) {
    dropTable(QStringLiteral("tb_gl_accchart"));
    EXPECT_EQ(uf_get_ap_accno(QStringLiteral("S01")), QString());
    EXPECT_EQ(uf_get_ar_accno(QStringLiteral("C01")), QString());
    EXPECT_EQ(uf_get_bankbook_accno(QStringLiteral("123-4")), QStringLiteral(","));
    dropTable(QStringLiteral("tb_ic_product"));
    EXPECT_EQ(uf_get_product_accno(QStringLiteral("P01"), QStringLiteral("D")), QString());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(GridAccountTest, PurchaseOrderUsedFlag) {
    conn.Execute(QStringLiteral(
        "INSERT INTO tb_pur_purchase_sheet (docno, use_yn) VALUES ('PO-1', 'N'), ('PO''2', 'N'), ('PO-3', 'N')"));
    EXPECT_TRUE(uf_update_purchase_sheet_useyn_Err(QStringLiteral("PO-1"), true));
    EXPECT_TRUE(uf_update_purchase_sheet_useyn_Err(QStringLiteral("PO'2"), true));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, use_yn FROM tb_pur_purchase_sheet ORDER BY docno")),
              (QStringList{QStringLiteral("PO'2|Y"), QStringLiteral("PO-1|Y"), QStringLiteral("PO-3|N")}));
    EXPECT_TRUE(uf_update_purchase_sheet_useyn_Err(QStringLiteral("PO-1"), false));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT use_yn FROM tb_pur_purchase_sheet WHERE docno = 'PO-1'")),
              QStringList{QStringLiteral("N")});
    EXPECT_TRUE(errors.isEmpty());

    dropTable(QStringLiteral("tb_pur_purchase_sheet"));
    EXPECT_FALSE(uf_update_purchase_sheet_useyn_Err(QStringLiteral("PO-1"), true));
    EXPECT_EQ(errors, QStringList{QStringLiteral("uf_update_purchase_sheet_useyn_Err")});
}

TEST_P(GridAccountTest, PackWeight) {
    EXPECT_EQ(uf_getweightpack(QStringLiteral("P01")), *Decimal::parse(u"2.5"));
    EXPECT_EQ(uf_getweightpack(QStringLiteral("P02")), Decimal());
    EXPECT_EQ(uf_getweightpack(QStringLiteral("P99")), Decimal());
    EXPECT_TRUE(errors.isEmpty());
    dropTable(QStringLiteral("tb_ic_product"));
    EXPECT_EQ(uf_getweightpack(QStringLiteral("P01")), Decimal());
    EXPECT_EQ(errors, QStringList{QStringLiteral("uf_getweightpack")});
}

INSTANTIATE_DB_TEST(GridAccountTest);

}  // namespace
