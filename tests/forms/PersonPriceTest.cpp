/*
 * Checks how a sale price is found for a customer, product, date and quantity, and how a person's
 * address, credit term and tax kind are read. Rows are written through conn, and the functions
 * then read them over the shared connection that SetUp opens after creating the schema. The price
 * tests first call priceData, whose rows fix the expected numbers. Failures take two forms: the
 * price lookup reports them and answers zero, while the credit term and address lookups throw
 * SvError.
 */
#include "core/SvError.h"
#include "forms/mPerson.h"
#include "support/CompanyDbFixture.h"

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid decimal number. Taking
// text keeps values such as 0.7501 exact, which a double could not.
Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

class PersonPriceTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // Returning here keeps the schema from being created when the base class has no usable
        // database.
        if (HasFatalFailure() || IsSkipped()) return;
        schema::createSchema(conn);
        openShared();
    }

    // The rows work as a set, with gaps left on purpose: customer C8 is not on file, P2 has a
    // price rule but no detail row, and P3 has no price at level 2. Changing one row can shift
    // several expected prices.
    void priceData() {
        // The level chooses the price column used when no rule fits: C1 takes level 2 and C3 level
        // 3. Level 0 and NULL give no price, and 7 has no column at all.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_person (id, name, pricesale_level) VALUES "
                           "('C1', 'Level two', 2), ('C2', 'Level zero', 0), ('C3', 'Level three', 3), "
                           "('C4', 'No level', NULL), ('C7', 'Bad level', 7)"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ic_product_detail (productid, sale_price_level1, sale_price_level2, "
                           "sale_price_level3) VALUES ('P1', 100, 95.5, 80), ('P3', 10, NULL, 30)"));
        conn.Execute(QStringLiteral("INSERT INTO tb_sal_pricelist (productid) VALUES ('P1'), ('P2')"));
        // The main rule: C1 pays 90.25 with discount 5 for 1 to 10 of P1 on the days of 2024.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sal_pricelist_sub (productid, rowitem, personid, BQty, NQty, BDate, NDate, "
                           "pricesale, discount) VALUES (?, 1, 'C1', 1, 10, ?, ?, 90.25, 5)"),
            {QStringLiteral("P1"), QDate(2024, 1, 1), QDate(2024, 12, 31)});
        // This rule for C9 spans a century and quantities up to 100, so a search that forgot the
        // customer would answer 50 where C2, C3 and C4 expect something else.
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

// A rule that fits customer, product, date and quantity wins; otherwise the customer's level price
// applies with discount 0, and with no such price the result is 0. For example, C1 buying 10.5 of
// P1 on 31/12/2024 is above the band's end of 10, so the level 2 price 95.5 is used.
TEST_P(PersonPriceTest, PriceRulesHoldBothEndsOfTheirBands) {
    priceData();
    struct Case {
        // Day, month and year as text in either era: 15/06/2567 means 2024, since 2567 less 543 is
        // 2024, and so falls within the rule.
        const char* date;
        const char* customer;
        const char* product;
        const char* qty;
        const char* price;
        const char* discount;
    };
    const Case cases[] = {
        {"31/12/2024", "C1", "P1", "10", "90.25", "5"},  // both upper ends
        {"01/01/2024", "C1", "P1", "1", "90.25", "5"},   // both lower ends
        {"15/06/2567", "C1", "P1", "5", "90.25", "5"},   // Buddhist-era year
        {"31/12/2567", "C1", "P1", "10", "90.25", "5"},
        {"31/12/2024", "C1", "P1", "10.5", "95.5", "0"},    // quantity above: level 2 price
        {"31/12/2024", "C1", "P1", "0.9999", "95.5", "0"},  // quantity below
        {"01/01/2025", "C1", "P1", "5", "95.5", "0"},       // date after
        {"31/12/2023", "C1", "P1", "5", "95.5", "0"},       // date before
        {"31/12/2024", "c1", "p1", "10", "90.25", "5"},     // codes are case-blind
        {"01/06/2024", "C1", "P2", "0.75", "0", "0"},       // NULL price and discount count 0
        {"01/06/2024", "C1", "P2", "0.7501", "0", "0"},     // outside, level 2, no detail row
        {"31/12/2024", "C2", "P1", "5", "0", "0"},          // rule for another customer, level 0
        {"31/12/2024", "C3", "P1", "5", "80", "0"},         // level 3
        {"31/12/2024", "C4", "P1", "5", "0", "0"},          // level NULL
        {"31/12/2024", "C8", "P1", "5", "0", "0"},          // customer not on file
        {"31/12/2024", "C1", "P3", "5", "0", "0"},          // level price NULL
    };
    for (const Case& c : cases) {
        const PriceSale p = uf_get_pricesale_pricelist(QString::fromLatin1(c.date), QString::fromLatin1(c.customer),
                                                       QString::fromLatin1(c.product), dec(c.qty));
        EXPECT_EQ(p.pricesale, dec(c.price)) << c.date << ' ' << c.customer << ' ' << c.product << ' ' << c.qty;
        EXPECT_EQ(p.discount, dec(c.discount)) << c.date << ' ' << c.customer << ' ' << c.product << ' ' << c.qty;
    }
    // Several cases above expect a price of 0. They are ordinary answers, so none of them may
    // leave a report.
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

TEST_P(PersonPriceTest, PriceFailuresAreReportedAndGiveZero) {
    priceData();
    // C7 has no rule for P1, so the search goes on to level 7, for which there is no price column.
    // That is a failure, unlike level 0, which quietly gives 0.
    const PriceSale bad =
        uf_get_pricesale_pricelist(QStringLiteral("31/12/2024"), QStringLiteral("C7"), QStringLiteral("P1"), dec("5"));
    EXPECT_EQ(bad.pricesale, Decimal());
    EXPECT_EQ(bad.discount, Decimal());
    // C1 has a rule for P1 in 2024, but 31 February is no date. It must be refused, not moved into
    // March, where the rule would give 90.25.
    const PriceSale impossible =
        uf_get_pricesale_pricelist(QStringLiteral("31/02/2024"), QStringLiteral("C1"), QStringLiteral("P1"), dec("5"));
    EXPECT_EQ(impossible.pricesale, Decimal());
    EXPECT_EQ(errors, (QStringList{QStringLiteral("uf_get_pricesale_pricelist"),
                                   QStringLiteral("uf_get_pricesale_pricelist")}));
}

TEST_P(PersonPriceTest, AddressCreditTermAndTaxKind) {
    // S1 has all the address parts used here, S2 lacks the house number, and S3 lacks province and
    // postcode. S2 also has NULL for credit term and tax status, to test the defaults.
    conn.Execute(QStringLiteral(
        "INSERT INTO tb_ap_person (id, name, address, province, postcode, tumbontype, credit_term, tax_status) "
        "VALUES ('S1', 'Full', '12/3', 'เชียงใหม่', '50000', 0, 30, '1'), "
        "('S2', 'No house number', NULL, 'เชียงใหม่', '50000', 0, NULL, NULL), "
        "('S3', 'Natural person', '7', NULL, NULL, 0, 45, '2')"));
    conn.Execute(QStringLiteral(
        "INSERT INTO tb_ar_person (id, name, address, province, postcode, tumbontype, credit_term, tax_status) "
        "VALUES ('C1', 'Customer', '99', 'ลำพูน', '51000', 0, 15, '2')"));

    // Row_1 holds the house number; Row_2 to Row_4 are empty here; Row_5 the province.
    EXPECT_EQ(uf_get_ap_address(QStringLiteral("S1")),
              QStringLiteral("12/3") + QString(6, QLatin1Char(' ')) + QStringLiteral("จ.เชียงใหม่ 50000"));
    // No house number: Row_1 is NULL and is left out instead of emptying the whole address.
    EXPECT_EQ(uf_get_ap_address(QStringLiteral("S2")), QStringLiteral("จ.เชียงใหม่ 50000"));
    // Only leading blanks go: the empty lines after the house number leave their blanks.
    EXPECT_EQ(uf_get_ap_address(QStringLiteral("S3")), QStringLiteral("7") + QString(5, QLatin1Char(' ')));
    EXPECT_EQ(uf_get_ar_address(QStringLiteral("C1")),
              QStringLiteral("99") + QString(6, QLatin1Char(' ')) + QStringLiteral("จ.ลำพูน 51000"));
    // Suppliers and customers are searched separately: a customer code gives no supplier address,
    // and the reverse holds in the next check. An unknown code means empty text, not an exception.
    EXPECT_EQ(uf_get_ap_address(QStringLiteral("C1")), QString());
    EXPECT_EQ(uf_get_ar_address(QStringLiteral("S1")), QString());

    EXPECT_EQ(uf_get_ap_creditterm(QStringLiteral("S1")), 30);
    // A NULL term and an unknown supplier both give 0, so a caller cannot tell them apart from a
    // true term of zero days.
    EXPECT_EQ(uf_get_ap_creditterm(QStringLiteral("S2")), 0);
    EXPECT_EQ(uf_get_ap_creditterm(QStringLiteral("S9")), 0);
    EXPECT_EQ(uf_get_ar_creditterm(QStringLiteral("C1")), 15);
    EXPECT_EQ(uf_get_ar_creditterm(QStringLiteral("S1")), 0);

    // The status is stored as text and returned as a number: '1' becomes 1, while NULL and an
    // unknown code become 0.
    EXPECT_EQ(uf_get_ap_taxstatus(QStringLiteral("S1")), 1);
    EXPECT_EQ(uf_get_ap_taxstatus(QStringLiteral("S2")), 0);
    EXPECT_EQ(uf_get_ap_taxstatus(QStringLiteral("S3")), 2);
    EXPECT_EQ(uf_get_ap_taxstatus(QStringLiteral("S9")), 0);
    // The customer is stored as C1, so this also shows that the code is compared without regard to
    // case.
    EXPECT_EQ(uf_get_ar_taxstatus(QStringLiteral("c1")), 2);

    // Failures reach the caller.
    dropTable(QStringLiteral("tb_ap_person"));
    // The same call answered 30 before the table was dropped. A failed query must not turn into
    // the 0 that stands for no term.
    EXPECT_THROW(uf_get_ap_creditterm(QStringLiteral("S1")), SvError);
    EXPECT_THROW(uf_get_ap_address(QStringLiteral("S1")), SvError);
}

INSTANTIATE_DB_TEST(PersonPriceTest);

}  // namespace
