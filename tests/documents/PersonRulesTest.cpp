#include "core/SvError.h"
#include "documents/trading/PersonRules.h"
#include "documents/trading/SalesPricing.h"
#include "support/CompanyDbFixture.h"

// The person and price rules on both engines: the price bands at both ends, the level
// prices, the address lines, credit terms and tax kinds; failures are thrown.
namespace {

using namespace rules;

Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

class PersonRulesTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        schema::createSchema(conn);
    }

    void priceData() {
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_person (id, name, pricesale_level) VALUES "
                           "('C1', 'Level two', 2), ('C2', 'Level zero', 0), ('C3', 'Level three', 3), "
                           "('C4', 'No level', NULL), ('C7', 'Bad level', 7)"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ic_product_detail (productid, sale_price_level1, sale_price_level2, "
                           "sale_price_level3) VALUES ('P1', 100, 95.5, 80), ('P3', 10, NULL, 30)"));
        conn.Execute(QStringLiteral("INSERT INTO tb_sal_pricelist (productid) VALUES ('P1'), ('P2')"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sal_pricelist_sub (productid, rowitem, personid, BQty, NQty, BDate, NDate, "
                           "pricesale, discount) VALUES (?, 1, 'C1', 1, 10, ?, ?, 90.25, 5)"),
            {QStringLiteral("P1"), QDate(2024, 1, 1), QDate(2024, 12, 31)});
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sal_pricelist_sub (productid, rowitem, personid, BQty, NQty, BDate, NDate, "
                           "pricesale, discount) VALUES (?, 2, 'C9', 1, 100, ?, ?, 50, 1)"),
            {QStringLiteral("P1"), QDate(2000, 1, 1), QDate(2099, 12, 31)});
        // A rule for a product that has no detail row.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sal_pricelist_sub (productid, rowitem, personid, BQty, NQty, BDate, NDate, "
                           "pricesale, discount) VALUES (?, 1, 'C1', 0.5, 0.75, ?, ?, NULL, NULL)"),
            {QStringLiteral("P2"), QDate(2024, 6, 1), QDate(2024, 6, 1)});
    }
};

TEST_P(PersonRulesTest, PriceRulesHoldBothEndsOfTheirBands) {
    priceData();
    struct Case {
        QDate date;
        const char* customer;
        const char* product;
        const char* qty;
        const char* price;
        const char* discount;
    };
    const Case cases[] = {
        {QDate(2024, 12, 31), "C1", "P1", "10", "90.25", "5"},     // both upper ends
        {QDate(2024, 1, 1), "C1", "P1", "1", "90.25", "5"},        // both lower ends
        {QDate(2024, 12, 31), "C1", "P1", "10.5", "95.5", "0"},    // quantity above: level 2 price
        {QDate(2024, 12, 31), "C1", "P1", "0.9999", "95.5", "0"},  // quantity below
        {QDate(2025, 1, 1), "C1", "P1", "5", "95.5", "0"},         // date after
        {QDate(2023, 12, 31), "C1", "P1", "5", "95.5", "0"},       // date before
        {QDate(2024, 12, 31), "c1", "p1", "10", "90.25", "5"},     // codes are case-blind
        {QDate(2024, 6, 1), "C1", "P2", "0.75", "0", "0"},         // NULL price and discount count 0
        {QDate(2024, 6, 1), "C1", "P2", "0.7501", "0", "0"},       // outside, level 2, no detail row
        {QDate(2024, 12, 31), "C2", "P1", "5", "0", "0"},          // rule for another customer, level 0
        {QDate(2024, 12, 31), "C3", "P1", "5", "80", "0"},         // level 3
        {QDate(2024, 12, 31), "C4", "P1", "5", "0", "0"},          // level NULL
        {QDate(2024, 12, 31), "C8", "P1", "5", "0", "0"},          // customer not on file
        {QDate(2024, 12, 31), "C1", "P3", "5", "0", "0"},          // level price NULL
    };
    for (const Case& c : cases) {
        const sales::LinePrice p = sales::SalesPricer(conn).price(c.date, QString::fromLatin1(c.customer),
                                                                  QString::fromLatin1(c.product), dec(c.qty));
        const std::string name =
            c.date.toString(Qt::ISODate).toStdString() + ' ' + c.customer + ' ' + c.product + ' ' + c.qty;
        EXPECT_EQ(p.price, dec(c.price)) << name;
        EXPECT_EQ(p.discount, dec(c.discount)) << name;
    }
}

TEST_P(PersonRulesTest, APriceLevelOutsideItsRangeIsRefused) {
    priceData();
    EXPECT_THROW(
        sales::SalesPricer(conn).price(QDate(2024, 12, 31), QStringLiteral("C7"), QStringLiteral("P1"), dec("5")),
        SvError);
}

TEST_P(PersonRulesTest, AddressCreditTermAndTaxKind) {
    conn.Execute(QStringLiteral(
        "INSERT INTO tb_ap_person (id, name, address, province, postcode, tumbontype, credit_term, tax_status) "
        "VALUES ('S1', 'Full', '12/3', 'เชียงใหม่', '50000', 0, 30, '1'), "
        "('S2', 'No house number', NULL, 'เชียงใหม่', '50000', 0, NULL, NULL), "
        "('S3', 'Natural person', '7', NULL, NULL, 0, 45, '2')"));
    conn.Execute(QStringLiteral(
        "INSERT INTO tb_ar_person (id, name, address, province, postcode, tumbontype, credit_term, tax_status) "
        "VALUES ('C1', 'Customer', '99', 'ลำพูน', '51000', 0, 15, '2')"));

    // Row_1 holds the house number; Row_2 to Row_4 are empty here; Row_5 the province.
    EXPECT_EQ(personAddress(conn, Side::Purchase, QStringLiteral("S1")),
              QStringLiteral("12/3") + QString(6, QLatin1Char(' ')) + QStringLiteral("จ.เชียงใหม่ 50000"));
    // No house number: Row_1 is NULL and is left out instead of emptying the whole address.
    EXPECT_EQ(personAddress(conn, Side::Purchase, QStringLiteral("S2")), QStringLiteral("จ.เชียงใหม่ 50000"));
    // Only leading blanks go: the empty lines after the house number leave their blanks.
    EXPECT_EQ(personAddress(conn, Side::Purchase, QStringLiteral("S3")),
              QStringLiteral("7") + QString(5, QLatin1Char(' ')));
    EXPECT_EQ(personAddress(conn, Side::Sales, QStringLiteral("C1")),
              QStringLiteral("99") + QString(6, QLatin1Char(' ')) + QStringLiteral("จ.ลำพูน 51000"));
    EXPECT_EQ(personAddress(conn, Side::Purchase, QStringLiteral("C1")), QString());
    EXPECT_EQ(personAddress(conn, Side::Sales, QStringLiteral("S1")), QString());

    EXPECT_EQ(personCreditTerm(conn, Side::Purchase, QStringLiteral("S1")), 30);
    EXPECT_EQ(personCreditTerm(conn, Side::Purchase, QStringLiteral("S2")), 0);
    EXPECT_EQ(personCreditTerm(conn, Side::Purchase, QStringLiteral("S9")), 0);
    EXPECT_EQ(personCreditTerm(conn, Side::Sales, QStringLiteral("C1")), 15);
    EXPECT_EQ(personCreditTerm(conn, Side::Sales, QStringLiteral("S1")), 0);

    EXPECT_EQ(personTaxKind(conn, Side::Purchase, QStringLiteral("S1")), 1);
    EXPECT_EQ(personTaxKind(conn, Side::Purchase, QStringLiteral("S2")), 0);
    EXPECT_EQ(personTaxKind(conn, Side::Purchase, QStringLiteral("S3")), 2);
    EXPECT_EQ(personTaxKind(conn, Side::Purchase, QStringLiteral("S9")), 0);
    EXPECT_EQ(personTaxKind(conn, Side::Sales, QStringLiteral("c1")), 2);

    // Failures reach the caller.
    dropTable(QStringLiteral("tb_ap_person"));
    EXPECT_THROW(personCreditTerm(conn, Side::Purchase, QStringLiteral("S1")), SvError);
    EXPECT_THROW(personAddress(conn, Side::Purchase, QStringLiteral("S1")), SvError);
}

INSTANTIATE_DB_TEST(PersonRulesTest);

}  // namespace
