/*
 * Seeds a small company database and checks the prices, discounts and amounts that come back from
 * SalesPricer and the line functions built on it. SetUp writes the customers, products, level
 * prices and price-list rules before each test, so the expected numbers below can all be traced to
 * those inserts. One test asks the pricer directly; the others pass document lines through
 * fillProduct, setQuantity, repriceLines or packCount and compare what the line holds afterwards.
 * Changing a seeded row can therefore move expectations in several tests at once.
 */
#include "core/SvError.h"
#include "documents/trading/SalesPricing.h"
#include "documents/trading/SalesTotals.h"
#include "support/CompanyDbFixture.h"

// Sales line pricing on both engines: the level price and the price-list rules (bands at
// both ends, overlapping rules, other customers), product entry, a changed quantity, the
// repricing of every line, packs and transport rates.
namespace {

using namespace salesline;
using namespace sales;

// Pass only text that Decimal::parse accepts, because the result is dereferenced at once. Building
// decimals from text keeps values such as 80.1234 exact, which a double literal would not.
Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// Fixture shared by the tests: seed data in SetUp, plus helpers that write one price-list rule and
// build one document line.
class SalesPricingTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or skip in the base SetUp ends only that function, so it has to be
        // tested here before the connection is used.
        if (HasFatalFailure() || IsSkipped()) return;
        schema::createSchema(conn);
        // The levels cover a normal value, 0, NULL and the out-of-range 7. C8 and C9 are used by
        // the tests but have no row here: C8 stands for an unknown customer, and C9 shows that a
        // rule applies even without a customer row.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_person (id, name, pricesale_level) VALUES "
                           "('C1', 'Level two', 2), ('C2', 'Level zero', 0), ('C3', 'Level three', 3), "
                           "('C4', 'No level', NULL), ('C7', 'Bad level', 7)"));
        // The sale flag takes Y, N and NULL, and WeightPack takes a whole number, a fraction, NULL
        // and 0. The doubled quote stores the code O'K.
        conn.Execute(QStringLiteral(
            "INSERT INTO tb_ic_product (productid, productname, vattype, default_unit, sale_flag, WeightPack) VALUES "
            "('P1', 'Rice', 'V', 'BAG', 'Y', 3), ('P2', 'Salt', 'N', 'KG', NULL, 1.25), "
            "('P3', 'Oil', 'V', 'BTL', 'N', NULL), ('O''K', 'Quoted', 'V', 'EA', 'Y', 0)"));
        // P1 has both a NULL and an empty description between filled ones, so a text that slid
        // into the wrong position would show. P2 has texts that must stay hidden because its sale
        // flag is NULL.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ic_productdesc (productid, desc_1, desc_2, desc_3, desc_4, desc_5) VALUES "
                           "('P1', 'first', NULL, 'third', '', 'fifth'), ('P2', 'never', 'shown', '', '', '')"));
        // P2 has no row here while P3 has one with a NULL level 2. The difference matters: a
        // missing row gives PriceSource::None, but a NULL price gives PriceSource::Level with
        // price 0.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ic_product_detail (productid, sale_price_level1, sale_price_level2, "
                           "sale_price_level3) VALUES ('P1', 100, 95.5, 80.1234), ('P3', 10, NULL, 30)"));
        conn.Execute(QStringLiteral("INSERT INTO tb_sal_pricelist (productid) VALUES ('P1'), ('P2'), ('P3')"));
        // P1 for C1: a year-long wide band, a later narrower one inside it, and two rules with
        // the same start and band apart from their row numbers.
        rule("P1", 1, "C1", "1", "100", QDate(2024, 1, 1), QDate(2024, 12, 31), "90.25", "5");
        rule("P1", 2, "C1", "10", "20", QDate(2024, 1, 1), QDate(2024, 12, 31), "88", "4");
        rule("P1", 3, "C1", "1", "100", QDate(2024, 7, 1), QDate(2024, 7, 31), "85", "3");
        rule("P1", 4, "C1", "50", "60", QDate(2024, 3, 1), QDate(2024, 3, 31), "70", "1");
        rule("P1", 5, "C1", "50", "60", QDate(2024, 3, 1), QDate(2024, 3, 31), "71", "2");
        // The widest dates and the lowest price, but for C9: if the customer filter were lost,
        // cases for other customers could pick up 50.
        rule("P1", 6, "C9", "1", "100", QDate(2000, 1, 1), QDate(2099, 12, 31), "50", "1");
        // A rule of four places and NULL price and discount.
        rule("P2", 1, "C1", "0.5", "0.75", QDate(2024, 6, 1), QDate(2024, 6, 1), nullptr, nullptr);
        // Valid in June 2024 only and for quantities 1 to 5, so the July repricing test finds no
        // rule for P3.
        rule("P3", 1, "C1", "1", "5", QDate(2024, 6, 1), QDate(2024, 6, 30), "12.3456", "0.0001");
    }

    // Writes one price-list row. The quantity band and the dates include both ends, as the first
    // two pricing cases show. A nullptr price or discount is bound as an empty QVariant and stored
    // as NULL.
    void rule(const char* product, int row, const char* customer, const char* from, const char* to, QDate first,
              QDate last, const char* price, const char* discount) {
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sal_pricelist_sub (productid, rowitem, personid, BQty, NQty, BDate, "
                           "NDate, pricesale, discount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QString::fromLatin1(product), row, QString::fromLatin1(customer), QVariant::fromValue(dec(from)),
             QVariant::fromValue(dec(to)), first, last, price ? QVariant::fromValue(dec(price)) : QVariant(),
             discount ? QVariant::fromValue(dec(discount)) : QVariant()});
    }

    // Builds a line as if already entered, without reading the database: the name is "item" plus
    // the code, even for codes that no product has. The amount is computed last because it depends
    // on quantity, price and discount.
    DocumentLine productLine(const char* code, const char* qty, const char* price = "0", const char* discount = "0") {
        DocumentLine l = blankLine(salesLineDescriptor());
        l.setText(ProductCode, QString::fromLatin1(code));
        l.setText(Name, QStringLiteral("item ") + QString::fromLatin1(code));
        l.setText(VatMark, QStringLiteral("V"));
        l.setAmount(Quantity, dec(qty));
        l.setAmount(Price, dec(price));
        l.setAmount(Discount, dec(discount));
        computeLineAmount(l);
        return l;
    }
};

TEST_P(SalesPricingTest, PriceByRuleOrLevel) {
    SalesPricer pricer(conn);
    // Where several rules match, the later start date decides first, then the narrower band, then
    // the higher row number. On 15 July quantity 15 fits rules 1, 2 and 3; rule 3 wins with 85
    // although rule 2 has the narrower band. On 15 March quantity 55 fits rules 1, 4 and 5; rules
    // 4 and 5 tie on start and band, so row 5 gives 71.
    const struct {
        QDate date;
        const char* customer;
        const char* product;
        const char* qty;
        PriceSource source;
        const char* price;
        const char* discount;
    } cases[] = {
        {QDate(2024, 12, 31), "C1", "P1", "100", PriceSource::Rule, "90.25", "5"},       // upper ends
        {QDate(2024, 1, 1), "C1", "P1", "1", PriceSource::Rule, "90.25", "5"},           // lower ends
        {QDate(2024, 5, 5), "C1", "P1", "10", PriceSource::Rule, "88", "4"},             // narrower band wins
        {QDate(2024, 7, 15), "C1", "P1", "15", PriceSource::Rule, "85", "3"},            // later start wins
        {QDate(2024, 3, 15), "C1", "P1", "55", PriceSource::Rule, "71", "2"},            // higher row wins
        {QDate(2024, 12, 31), "c1", "p1", "20", PriceSource::Rule, "88", "4"},           // codes case-blind
        {QDate(2024, 12, 31), "C1", "P1", "100.0001", PriceSource::Level, "95.5", "0"},  // above the band
        {QDate(2024, 12, 31), "C1", "P1", "0.9999", PriceSource::Level, "95.5", "0"},    // below
        {QDate(2025, 1, 1), "C1", "P1", "5", PriceSource::Level, "95.5", "0"},           // after the dates
        {QDate(2023, 12, 31), "C1", "P1", "5", PriceSource::Level, "95.5", "0"},         // before
        {QDate(1900, 1, 1), "C1", "P1", "5", PriceSource::Level, "95.5", "0"},           // no date typed
        {QDate(2024, 6, 1), "C1", "P2", "0.75", PriceSource::Rule, "0", "0"},            // NULLs read 0
        {QDate(2024, 6, 1), "C1", "P2", "0.7501", PriceSource::None, "0", "0"},          // no price row
        {QDate(2024, 6, 2), "C1", "P3", "5", PriceSource::Rule, "12.3456", "0.0001"},    // four places kept
        {QDate(2024, 12, 31), "C1", "P3", "5", PriceSource::Level, "0", "0"},            // level price NULL
        {QDate(2024, 12, 31), "C2", "P1", "5", PriceSource::Level, "0", "0"},            // level 0
        {QDate(2024, 12, 31), "C3", "P1", "5", PriceSource::Level, "80.1234", "0"},      // level 3
        {QDate(2024, 12, 31), "C4", "P1", "5", PriceSource::Level, "0", "0"},            // level NULL
        {QDate(2024, 12, 31), "C8", "P1", "5", PriceSource::Level, "0", "0"},            // no such customer
        {QDate(2024, 12, 31), "", "P1", "5", PriceSource::Level, "0", "0"},              // no customer typed
        {QDate(2024, 12, 31), "C9", "P1", "5", PriceSource::Rule, "50", "1"},            // another's rule
        {QDate(2024, 12, 31), "C1", "P9", "5", PriceSource::None, "0", "0"},             // no product
    };
    for (const auto& c : cases) {
        const LinePrice p =
            pricer.price(c.date, QString::fromLatin1(c.customer), QString::fromLatin1(c.product), dec(c.qty));
        const std::string name =
            c.date.toString(Qt::ISODate).toStdString() + ' ' + c.customer + ' ' + c.product + ' ' + c.qty;
        // Cast to int so that a failure prints plain numbers; the name built above tells which
        // case failed.
        EXPECT_EQ(int(p.source), int(c.source)) << name;
        EXPECT_EQ(p.price, dec(c.price)) << name;
        EXPECT_EQ(p.discount, dec(c.discount)) << name;
    }
    EXPECT_EQ(pricer.levelPrice(QStringLiteral("C1"), QStringLiteral("P1")), dec("95.5"));
    // levelPrice gives 0 for a missing price row, just as for a NULL price; only the source
    // returned by price() tells the two apart.
    EXPECT_EQ(pricer.levelPrice(QStringLiteral("C1"), QStringLiteral("P2")), Decimal());
    // A level outside 0 to 3 is refused, with or without a price row.
    EXPECT_THROW(pricer.price(QDate(2024, 1, 1), QStringLiteral("C7"), QStringLiteral("P1"), dec("5")), SvError);
    EXPECT_THROW(pricer.price(QDate(2024, 1, 1), QStringLiteral("C7"), QStringLiteral("P2"), dec("5")), SvError);
    EXPECT_THROW(pricer.levelPrice(QStringLiteral("C7"), QStringLiteral("P2")), SvError);
    // Codes match regardless of case, and a NULL level and an unknown customer both read as level
    // 0.
    EXPECT_EQ(pricer.customerLevel(QStringLiteral("c3")), 3);
    EXPECT_EQ(pricer.customerLevel(QStringLiteral("C4")), 0);
    EXPECT_EQ(pricer.customerLevel(QStringLiteral("C8")), 0);
    // The overload with a level uses the given 1 instead of C1's stored 2. Quantity 101 lies above
    // the band's end of 100, so no rule applies and the level 1 price of 100 is returned.
    EXPECT_EQ(pricer.price(QDate(2024, 12, 31), QStringLiteral("C1"), 1, QStringLiteral("P1"), dec("101")).price,
              dec("100"));
    EXPECT_EQ(pricer.price(QDate(2024, 7, 15), QStringLiteral("C1"), QStringLiteral("P1"), dec("15")).price, dec("85"));
}

TEST_P(SalesPricingTest, ProductEntryFillsTheLine) {
    SalesPricer pricer(conn);
    SalesLineContext ctx{QDate(2024, 5, 5), QStringLiteral("C1"), true, true, QStringLiteral("S01")};

    // The line starts with leftover quantity, price, discount and VAT, so the zeros expected below
    // prove that product entry clears them.
    DocumentLine l = productLine("X", "7", "9", "1");
    l.setAmount(LineVat, dec("3"));
    ASSERT_TRUE(fillProduct(pricer, ctx, l, QStringLiteral("p1")));
    EXPECT_EQ(l.text(ProductCode), QStringLiteral("P1"));  // as stored
    EXPECT_EQ(l.text(Name), QStringLiteral("Rice"));
    EXPECT_EQ(l.text(VatMark), QStringLiteral("V"));
    EXPECT_EQ(l.text(Unit), QStringLiteral("BAG"));
    EXPECT_EQ(l.text(Store), QStringLiteral("S01"));
    EXPECT_EQ(l.amount(Quantity), Decimal());
    // C1's bands for P1 start at 1 or higher, so the quantity just cleared to 0 fits none of them.
    EXPECT_EQ(l.amount(Price), dec("95.5"));  // the level price, not the rule
    EXPECT_EQ(l.amount(Discount), Decimal());
    EXPECT_EQ(l.amount(Amount), Decimal());
    EXPECT_EQ(l.amount(LineVat), Decimal());
    const QStringList descs = {QStringLiteral("first"), QString(), QStringLiteral("third"), QString(),
                               QStringLiteral("fifth")};
    // Desc1 + i relies on the five description fields being numbered consecutively. Stored NULL
    // and empty texts both compare equal to QString().
    for (int i = 0; i < 5; ++i) EXPECT_EQ(l.text(Desc1 + i), descs[i]) << i;

    // The level the document read when its customer was chosen.
    ctx.customerLevel = 3;
    // The level in the context takes precedence over C1's stored level 2, giving 80.1234 in place
    // of 95.5.
    ASSERT_TRUE(fillProduct(pricer, ctx, l, QStringLiteral("P1")));
    EXPECT_EQ(l.amount(Price), dec("80.1234"));
    ctx.customerLevel.reset();

    // Sale flag NULL: no description lines; no default store.
    ctx.defaultStore.reset();
    ASSERT_TRUE(fillProduct(pricer, ctx, l, QStringLiteral("P2")));
    // The same line held P1's descriptions and store S01 a moment ago, so empty fields here also
    // show that old values do not survive a new product.
    EXPECT_EQ(l.text(Desc1), QString());
    EXPECT_EQ(l.text(Store), QString());
    EXPECT_EQ(l.amount(Price), Decimal());  // no price row

    // A quote in the code; a sales return starts at price 0.
    ctx.priceOnEntry = false;
    ASSERT_TRUE(fillProduct(pricer, ctx, l, QStringLiteral("O'K")));
    EXPECT_EQ(l.text(Name), QStringLiteral("Quoted"));
    EXPECT_EQ(l.amount(Price), Decimal());

    // A code no product has: the code alone.
    l = productLine("P1", "3", "10");
    EXPECT_FALSE(fillProduct(pricer, ctx, l, QStringLiteral("NOPE")));
    EXPECT_EQ(l.text(ProductCode), QStringLiteral("NOPE"));
    EXPECT_EQ(l.text(Name), QString());
    EXPECT_EQ(l.amount(Quantity), Decimal());
    EXPECT_EQ(l.amount(Amount), Decimal());
    EXPECT_FALSE(isCounted(l));

    // A text holding the unit separator the look-up joins the texts by is refused.
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES ('SEP', ?)"),
                 {QStringLiteral("a") + QChar(0x1f) + QStringLiteral("b")});
    // Let through, the extra separator would split the joined texts in the wrong place and shift
    // the fields after it.
    EXPECT_THROW(fillProduct(pricer, ctx, l, QStringLiteral("SEP")), SvError);
}

TEST_P(SalesPricingTest, AChangedQuantityTakesThePriceListWhereTheDocumentAsks) {
    SalesPricer pricer(conn);
    SalesLineContext sale{QDate(2024, 5, 5), QStringLiteral("C1"), true, true, std::nullopt};
    SalesLineContext ret = sale;
    // The two contexts differ only in this flag, so any difference in price handling below comes
    // from it.
    ret.priceOnQuantity = false;

    DocumentLine l = productLine("P1", "1", "200", "7");
    // On 5 May quantity 12 falls in the 10 to 20 band: 12 x 88 = 1056, less 4 gives 1052. The
    // discount is an amount taken off the whole line, not a percentage or a sum per unit.
    ASSERT_TRUE(setQuantity(pricer, sale, l, dec("12")));
    EXPECT_EQ(l.amount(Price), dec("88"));
    EXPECT_EQ(l.amount(Discount), dec("4"));
    EXPECT_EQ(l.amount(Amount), dec("1052"));
    // The same quantity again changes nothing.
    l.setAmount(Price, dec("1"));
    // Quantities are compared by value, so 12.0000 equals 12. The price of 1 set just before is a
    // marker that any repricing would overwrite.
    EXPECT_FALSE(setQuantity(pricer, sale, l, dec("12.0000")));
    EXPECT_EQ(l.amount(Price), dec("1"));
    // No rule: the level price replaces a typed discount by 0.
    l.setAmount(Discount, dec("9"));
    // 101 is just above the widest band, so the level price applies: 101 x 95.5 = 9645.5 with no
    // discount left to subtract.
    ASSERT_TRUE(setQuantity(pricer, sale, l, dec("101")));
    EXPECT_EQ(l.amount(Price), dec("95.5"));
    EXPECT_EQ(l.amount(Discount), Decimal());
    EXPECT_EQ(l.amount(Amount), dec("9645.5"));
    // A return (or a sale from a quotation) only recomputes the amount.
    ASSERT_TRUE(setQuantity(pricer, ret, l, dec("2")));
    EXPECT_EQ(l.amount(Price), dec("95.5"));
    EXPECT_EQ(l.amount(Amount), dec("191"));
    // A free text line is left alone.
    DocumentLine text = blankLine(salesLineDescriptor());
    EXPECT_FALSE(setQuantity(pricer, sale, text, dec("3")));
}

TEST_P(SalesPricingTest, RepricingForAnotherCustomer) {
    SalesPricer pricer(conn);
    DocumentLines lines = {productLine("P1", "15", "1", "1"),  // rule
                           productLine("P3", "9", "7", "2"),   // no rule: level price, NULL for level 2
                           productLine("P2", "1", "7", "2"),   // no rule and no price row: unchanged
                           productLine("P1", "1", "5", "0"),   // text of blanks: skipped
                           productLine("", "1", "5", "0")};    // a comment line: unchanged
    // Code P1 and quantity 1 would match a July rule, so only the blank name keeps this line from
    // being repriced.
    lines[3].setText(Name, QStringLiteral("  "));
    const DocumentLines before = lines;
    const QVector<int> rows = repriceLines(pricer, QDate(2024, 7, 15), QStringLiteral("C1"), lines);
    EXPECT_EQ(rows, (QVector<int>{0, 1}));
    EXPECT_EQ(lines[0].amount(Price), dec("85"));
    EXPECT_EQ(lines[0].amount(Discount), dec("3"));
    // 15 x 85 = 1275, less the rule's discount of 3.
    EXPECT_EQ(lines[0].amount(Amount), dec("1272"));
    EXPECT_EQ(lines[1].amount(Price), Decimal());
    EXPECT_EQ(lines[1].amount(Discount), Decimal());
    EXPECT_EQ(lines[1].amount(Amount), Decimal());
    for (int i : {2, 3, 4}) EXPECT_EQ(lines[i].values, before[i].values) << i;

    // Level three for the same lines.
    lines = before;
    // C3 has no rules, so level 3 prices apply and the old discount of 1 drops to 0: 15 x 80.1234
    // = 1201.851.
    repriceLines(pricer, QDate(2024, 7, 15), QStringLiteral("C3"), lines);
    EXPECT_EQ(lines[0].amount(Price), dec("80.1234"));
    EXPECT_EQ(lines[0].amount(Amount), dec("1201.851"));
    EXPECT_EQ(lines[1].amount(Price), dec("30"));

    // A refused level changes no line.
    lines = before;
    EXPECT_THROW(repriceLines(pricer, QDate(2024, 7, 15), QStringLiteral("C7"), lines), SvError);
    for (int i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].values, before[i].values) << i;
}

TEST_P(SalesPricingTest, PacksAndTransportRates) {
    SalesPricer pricer(conn);
    DocumentLines lines = {productLine("P1", "10"), productLine("p2", "2.51"),        productLine("P3", "5"),
                           productLine("P9", "5"),  blankLine(salesLineDescriptor()), productLine("P1", "9")};
    // Quantity is divided by WeightPack and rounded up: 10 / 3 gives 4, 2.51 / 1.25 = 2.008 gives
    // 3, and 9 / 3 stays 3. A NULL pack weight, an unknown product and a blank line add 0.
    EXPECT_EQ(packCount(pricer, lines), 4 + 3 + 0 + 0 + 3);
    EXPECT_EQ(packCount(pricer, {}), 0);

    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_transport (transportid, transportname) VALUES "
                       "('T1', 'Truck'), ('T2', 'No rates')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_transport_sub (transportid, unitid, transport_value, row_item) "
                       "VALUES ('T1', 'BOX', 12.5, 2), ('T1', 'BOX', 99, 3), ('T1', 'BAG', 7.25, 1)"));
    // BOX has two rates for T1; the one with row_item 2 is expected, not the 99 at row_item 3.
    // Both codes match regardless of case.
    EXPECT_EQ(pricer.transportRate(QStringLiteral("t1"), QStringLiteral("box")), dec("12.5"));
    EXPECT_EQ(pricer.transportRate(QStringLiteral("T1"), QStringLiteral("BAG")), dec("7.25"));
    // An empty unit, a transport without rates and an empty transport code all give 0 rather than
    // an error.
    EXPECT_EQ(pricer.transportRate(QStringLiteral("T1"), QString()), Decimal());
    EXPECT_EQ(pricer.transportRate(QStringLiteral("T2"), QString()), Decimal());
    EXPECT_EQ(pricer.transportRate(QString(), QStringLiteral("BOX")), Decimal());
}

// TEST_P only defines test patterns; they run once the suite is instantiated with its parameters.
INSTANTIATE_DB_TEST(SalesPricingTest);

}  // namespace
