#include "core/SvError.h"
#include "documents/orders/SalesPriceList.h"
#include "documents/trading/SalesPricing.h"
#include "support/CompanyDbFixture.h"

// The sales price list's store on both engines: rules that overlap another of the same
// customer and product in both bands are refused with that rule named (within the list
// saved and against rules stored before), touching bands and other customers or products
// are not; the save is one transaction in the caller's; what is stored reads back and
// prices a sales line; a changed product code moves the rules and a delete takes them.
namespace {

using namespace priceline;

Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

struct Rule {
    const char* customer;
    const char* fromQty;
    const char* toQty;
    QDate fromDate;
    QDate toDate;
    const char* price = "10";
};

DocumentLine ruleLine(const Rule& r) {
    DocumentLine l = blankLine(SalesPriceList::ruleDescriptor());
    l.setText(Customer, QString::fromUtf8(r.customer));
    l.setAmount(FromQty, r.fromQty ? dec(r.fromQty) : Decimal());
    l.setAmount(ToQty, r.toQty ? dec(r.toQty) : Decimal());
    l.setDate(FromDate, r.fromDate);
    l.setDate(ToDate, r.toDate);
    l.setAmount(Price, dec(r.price));
    return l;
}

SalesPriceList priceList(const char* product, std::initializer_list<Rule> rules) {
    SalesPriceList l;
    l.productId = QString::fromLatin1(product);
    l.unitId = QStringLiteral("U");
    for (const Rule& r : rules) l.rules << ruleLine(r);
    return l;
}

const QDate jan1(2024, 1, 1), jan31(2024, 1, 31), feb1(2024, 2, 1), feb29(2024, 2, 29);

class SalesPriceListTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        schema::createSchema(conn);
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('K', ?)"),
                     {QString::fromUtf8("คุณ")});
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name, pricesale_level) VALUES "
                           "('C1', 'K', 'One', 1), ('C2', NULL, 'Two', 1)"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ic_product (productid, productname, default_unit) VALUES "
                           "('P1', 'Rice', 'BAG'), ('P2', 'Salt', 'KG')"));
    }

    void store(const SalesPriceList& l, const QString& stored = QString()) {
        Transaction tx(conn);
        SalesPriceListStore(conn).save(l, stored);
        tx.commit();
    }
    qint64 count(const QString& sql) { return toInteger(conn.Scalar(sql)); }
};

// One rule of C1 for P1 is stored: quantity 1-10 in January 2024. Each case saves the
// list again with a second rule, or saves another list, inside a transaction rolled back.
TEST_P(SalesPriceListTest, ARuleMeetingAnotherOfTheSameCustomerAndProductIsRefused) {
    const Rule first{"C1", "1", "10", jan1, jan31};
    store(priceList("P1", {first}));
    // A rule under P3 left without its header: it counts once P3 has a price list.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sal_pricelist_sub (productid, rowitem, personid, BQty, NQty, BDate, NDate, "
                       "pricesale, discount) VALUES ('P3', 7, 'C1', 1, 10, ?, ?, 5, 0)"),
        {jan1, jan31});
    const struct {
        const char* name;
        const char* product;
        const char* stored;  // the list's stored code; empty: a new list
        Rule second;
        const char* names;  // the rule named in the refusal; nullptr: allowed
    } cases[] = {
        {"quantities touch", "P1", "P1", {"C1", "11", "20", jan1, jan31}, nullptr},
        {"dates touch", "P1", "P1", {"C1", "1", "10", feb1, feb29}, nullptr},
        {"both touch", "P1", "P1", {"C1", "11", "20", feb1, feb29}, nullptr},
        {"quantities meet, dates apart", "P1", "P1", {"C1", "5", "15", feb1, feb29}, nullptr},
        {"dates meet, quantities apart", "P1", "P1", {"C1", "10.0001", "20", jan1, feb29}, nullptr},
        {"other customer", "P1", "P1", {"C2", "1", "10", jan1, jan31}, nullptr},
        {"other product", "P2", "", {"C1", "1", "10", jan1, jan31}, nullptr},
        {"never applies (no last date)", "P1", "P1", {"C1", "1", "10", jan1, QDate()}, nullptr},
        {"same bands", "P1", "P1", {"C1", "1", "10", jan1, jan31}, "ซ้อนทับกับลำดับที่ 2 ("},
        {"a shared last quantity", "P1", "P1", {"C1", "10", "20", jan1, jan31}, "ซ้อนทับกับลำดับที่ 2 ("},
        {"a shared last day", "P1", "P1", {"C1", "1", "10", jan31, feb29}, "ซ้อนทับกับลำดับที่ 2 ("},
        {"inside", "P1", "P1", {"C1", "3", "4", QDate(2024, 1, 10), QDate(2024, 1, 11)}, "ซ้อนทับกับลำดับที่ 2 ("},
        {"around", "P1", "P1", {"C1", "0", "100", QDate(2023, 1, 1), QDate(2025, 1, 1)}, "ซ้อนทับกับลำดับที่ 2 ("},
        {"no first date or quantity", "P1", "P1", {"C1", nullptr, "5", QDate(), jan1}, "ซ้อนทับกับลำดับที่ 2 ("},
        {"customer in other case", "P1", "P1", {"c1", "2", "3", jan1, jan1}, "ซ้อนทับกับลำดับที่ 2 ("},
        {"a rule stored before", "P3", "", {"C1", "10", "12", jan31, jan31}, "บันทึกไว้แล้ว รหัสสินค้า P3 ลำดับที่ 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction tx(conn);
        SalesPriceList l = priceList(c.product, {first, c.second});
        if (QLatin1String(c.product) != QLatin1String("P1")) l.rules.removeFirst();
        // A row without a customer is no rule: the refusal names lines as typed (the stored
        // rule of P1 is the second).
        l.rules.prepend(blankLine(SalesPriceList::ruleDescriptor()));
        std::optional<DocumentFault> refused;
        try {
            SalesPriceListStore(conn).save(l, QString::fromLatin1(c.stored));
        } catch (const DocumentFault& r) {
            refused = r;
        }
        if (!c.names) {
            EXPECT_FALSE(refused) << refused->message.toStdString();
            continue;
        }
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->row, int(l.rules.size()));
        EXPECT_TRUE(refused->message.contains(QString::fromUtf8(c.names))) << refused->message.toStdString();
    }
    // Every case was rolled back.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub WHERE productid = 'P1'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist")), 1);
}

// A refused rule leaves nothing of the save behind once the caller rolls back: not the
// header of a new list, not the rules before it, not the removal of the stored ones.
TEST_P(SalesPriceListTest, ARefusedSaveLeavesTheStoredPriceListWhole) {
    store(priceList("P1", {{"C1", "1", "10", jan1, jan31, "7"}}));
    for (const char* stored : {"", "P1"}) {
        const SalesPriceList l = priceList(
            stored[0] ? "P1" : "P2",
            {{"C2", "1", "5", jan1, jan31}, {"C1", "1", "10", jan1, jan31}, {"C1", "10", "10", jan31, jan31}});
        {
            Transaction tx(conn);
            EXPECT_THROW(SalesPriceListStore(conn).save(l, QString::fromLatin1(stored)), DocumentFault);
        }
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist")), 1);
        const std::optional<SalesPriceList> kept = SalesPriceListStore(conn).load(QStringLiteral("P1"));
        ASSERT_TRUE(kept);
        ASSERT_EQ(kept->rules.size(), 1);
        EXPECT_EQ(kept->rules[0].amount(Price), dec("7"));
    }
}

TEST_P(SalesPriceListTest, StoredRulesReadBackAndPriceASalesLine) {
    SalesPriceList l = priceList("P1", {{"C1", "1", "10", jan1, jan31, "12.3456"},
                                        {"", "1", "100", jan1, jan31, "99"},  // no customer: not stored
                                        {"C2", nullptr, nullptr, QDate(), QDate(), "3"},
                                        {"C9", "5", "6", feb1, feb29, "4"}});
    l.rules[0].setAmount(Discount, dec("0.5"));
    store(l);
    const std::optional<SalesPriceList> back = SalesPriceListStore(conn).load(QStringLiteral("p1"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->productId, QStringLiteral("P1"));
    EXPECT_EQ(back->unitId, QStringLiteral("U"));
    ASSERT_EQ(back->rules.size(), 3);
    EXPECT_EQ(back->rules[0].text(CustomerName), QString::fromUtf8("คุณ One"));
    EXPECT_EQ(back->rules[0].amount(Price), dec("12.3456"));  // four places kept
    EXPECT_EQ(back->rules[0].amount(Discount), dec("0.5"));
    EXPECT_EQ(back->rules[0].date(ToDate), jan31);
    EXPECT_EQ(back->rules[1].text(CustomerName), QStringLiteral("Two"));
    EXPECT_EQ(back->rules[1].amount(ToQty), Decimal());
    EXPECT_FALSE(back->rules[1].date(FromDate).isValid());    // stored as the empty date, shown empty
    EXPECT_EQ(back->rules[2].text(CustomerName), QString());  // not a customer: stored, no name
    EXPECT_EQ(count(QStringLiteral("SELECT MAX(rowitem) FROM tb_sal_pricelist_sub")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub WHERE BDate IS NULL OR "
                                   "pricesale IS NULL OR discount IS NULL")),
              0);

    // The sales line reads the rules as stored.
    sales::SalesPricer pricer(conn);
    const sales::LinePrice p = pricer.price(QDate(2024, 1, 31), QStringLiteral("C1"), QStringLiteral("P1"), dec("10"));
    EXPECT_EQ(int(p.source), int(sales::PriceSource::Rule));
    EXPECT_EQ(p.price, dec("12.3456"));
    EXPECT_EQ(p.discount, dec("0.5"));
    EXPECT_NE(int(pricer.price(QDate(2024, 2, 1), QStringLiteral("C1"), QStringLiteral("P1"), dec("10")).source),
              int(sales::PriceSource::Rule));

    // Under a new code the header and every rule move; the delete takes both.
    l.productId = QStringLiteral("P2");
    store(l, QStringLiteral("P1"));
    EXPECT_FALSE(SalesPriceListStore(conn).load(QStringLiteral("P1")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub WHERE productid = 'P2'")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub")), 3);
    {
        Transaction tx(conn);
        SalesPriceListStore(conn).remove(QStringLiteral("P2"));
        tx.commit();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist_sub")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sal_pricelist")), 0);
    EXPECT_EQ(productDefaultUnit(conn, QStringLiteral("p2")), QStringLiteral("KG"));
    EXPECT_EQ(productDefaultUnit(conn, QStringLiteral("P9")), QString());
}

// A save over a price list another workstation deleted meanwhile writes nothing.
TEST_P(SalesPriceListTest, ASaveOverAGoneHeaderFails) {
    Transaction tx(conn);
    EXPECT_THROW(SalesPriceListStore(conn).save(priceList("P1", {{"C1", "1", "2", jan1, jan1}}), QStringLiteral("P1")),
                 SvError);
}

INSTANTIATE_DB_TEST(SalesPriceListTest);

}  // namespace
