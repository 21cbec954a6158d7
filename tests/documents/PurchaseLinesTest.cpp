#include "core/SvError.h"
#include "documents/trading/PurchaseLines.h"
#include "support/CompanyDbFixture.h"

#include <stdexcept>

// The purchase line rules: product entry on both engines, the line amount, and the
// document totals of purchase lines with VAT on top, included or none, to the satang.
namespace {

using namespace purchaseline;

Decimal dec(const char* text) {
    const auto d = Decimal::parse(QString::fromUtf8(text));
    if (!d) throw std::invalid_argument(text);
    return *d;
}

DocumentLine line(const char* name, const char* vat, const char* qty, const char* price, const char* discount = "0") {
    DocumentLine l = blankLine(purchaseLineDescriptor());
    l.setText(ProductCode, QStringLiteral("P"));
    l.setText(Name, QString::fromUtf8(name));
    l.setText(VatMark, QString::fromUtf8(vat));
    l.setAmount(Quantity, dec(qty));
    l.setAmount(Price, dec(price));
    l.setAmount(Discount, dec(discount));
    purchase::computeLineAmount(l);
    return l;
}

class PurchaseLinesTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        schema::createSchema(conn);
        conn.Execute(QStringLiteral(
            "INSERT INTO tb_ic_product (productid, productname, vattype, default_unit, sale_flag) VALUES "
            "('P1', 'Rice', 'V', 'BAG', 'Y'), ('P2', 'Salt', NULL, NULL, NULL), ('O''K', 'Quoted', 'N', 'EA', NULL)"));
        // A purchase takes neither the product's sales price nor its description lines.
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ic_product_detail (productid, sale_price_level1) VALUES ('P1', 9)"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_productdesc (productid, desc_1) VALUES ('P1', 'first')"));
    }
};

TEST_P(PurchaseLinesTest, ProductEntryFillsTheLineAtPriceZero) {
    const struct {
        const char* code;
        const char* store;  // the default store; nullptr: none
        bool found;
        const char* stored;  // the code the line keeps
        const char* name;
        const char* vat;
        const char* unit;
        const char* lineStore;
    } cases[] = {
        {"P1", "S01", true, "P1", "Rice", "V", "BAG", "S01"},
        {"p1", nullptr, true, "P1", "Rice", "V", "BAG", ""},      // the code as stored; no default store
        {"P2", "", true, "P2", "Salt", "", "", ""},               // NULL VAT type and unit read empty
        {"O'K", "S01", true, "O'K", "Quoted", "N", "EA", "S01"},  // a quote in the code
        {"NOPE", "S01", false, "NOPE", "", "", "", ""},           // no such product: the code alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Typed over a filled line with a VAT share and descriptions: all of it replaced.
        DocumentLine l = line("old", "V", "3", "10", "1");
        l.setAmount(LineVat, dec("2.1"));
        l.setText(Desc1, QStringLiteral("kept?"));
        const std::optional<QString> store =
            c.store ? std::optional<QString>(QString::fromLatin1(c.store)) : std::nullopt;
        EXPECT_EQ(purchase::fillProduct(conn, store, l, QString::fromLatin1(c.code)), c.found);
        EXPECT_EQ(l.text(ProductCode), QString::fromLatin1(c.stored));
        EXPECT_EQ(l.text(Name), QString::fromLatin1(c.name));
        EXPECT_EQ(l.text(VatMark), QString::fromLatin1(c.vat));
        EXPECT_EQ(l.text(Unit), QString::fromLatin1(c.unit));
        EXPECT_EQ(l.text(Store), QString::fromLatin1(c.lineStore));
        for (int col : {Quantity, Price, Discount, Amount, LineVat}) EXPECT_EQ(l.amount(col), Decimal()) << col;
        for (int col = Desc1; col <= Desc5; ++col) EXPECT_EQ(l.text(col), QString()) << col;
        EXPECT_EQ(purchase::isCounted(l), c.found);
    }
}

// quantity x price - discount to four places; a line without a text is left as it is.
TEST(PurchaseLineAmountTest, AmountsOfTheLine) {
    const struct {
        const char* name;
        const char* qty;
        const char* price;
        const char* discount;
        const char* amount;
    } cases[] = {
        {"a", "3", "10", "5", "25"},
        {"a", "2", "1.0125", "0", "2.025"},  // four places kept, not the two shown
        {"a", "1", "10", "15", "-5"},        // a discount over the gross: negative
        {"   ", "3", "10", "5", "0"},        // no text: not figured
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.qty) + " x " + c.price + " - " + c.discount);
        EXPECT_EQ(line(c.name, "V", c.qty, c.price, c.discount).amount(Amount), dec(c.amount));
    }
    // F9: the discount typed as a percent of quantity x price, to the satang.
    EXPECT_EQ(purchase::lineDiscountOfPercent(dec("2"), dec("150"), dec("10")), dec("30"));
    EXPECT_EQ(purchase::lineDiscountOfPercent(dec("3"), dec("3.3333"), dec("5")), dec("0.5"));
    // Out of range is refused, not wrapped.
    DocumentLine huge = line("a", "V", "1", "1");
    huge.setAmount(Quantity, dec("99999999999999"));
    huge.setAmount(Price, dec("10"));
    EXPECT_THROW(purchase::computeLineAmount(huge), SvError);
}

// The document totals of purchase lines through the one totals function: the discount
// shared over the lines with and without VAT, VAT on top, included or none, every figure
// to the satang.
TEST(PurchaseTotalsTest, TotalsByVatMode) {
    struct Case {
        const char* what;
        QVector<DocumentLine> lines;
        VatMode mode;
        DocumentDiscount discount;
        std::optional<Decimal> typedVat;
        const char* total;
        const char* vatLines;
        const char* discountAmount;
        const char* after;
        const char* vat;
        const char* base;
        const char* grand;
    };
    const DocumentLine taxed1000 = line("a", "V", "1", "1000");
    const DocumentLine free500 = line("b", "N", "1", "500");
    const DocumentLine taxed1070 = line("a", "v", "1", "1070");  // the mark in any case
    const DocumentDiscount none = DocumentDiscount::amount(Decimal());
    const Case cases[] = {
        {"on top", {taxed1000}, VatMode::Exclusive, none, {}, "1000", "1000", "0", "1000", "70", "1000", "1070"},
        {"included", {taxed1070}, VatMode::Inclusive, none, {}, "1070", "1070", "0", "1000", "70", "1000", "1070"},
        {"10% shared, on top",
         {taxed1000, free500},
         VatMode::Exclusive,
         DocumentDiscount::percent(dec("10")),
         {},
         "1500",
         "1000",
         "150",
         "1350",
         "63",
         "900",
         "1413"},
        // 900 x 7 / 107 = 58.8785 to the satang
        {"10% shared, included",
         {taxed1000, free500},
         VatMode::Inclusive,
         DocumentDiscount::percent(dec("10")),
         {},
         "1500",
         "1000",
         "150",
         "1291.12",
         "58.88",
         "841.12",
         "1350"},
        {"none",
         {taxed1000},
         VatMode::None,
         DocumentDiscount::amount(dec("100")),
         {},
         "1000",
         "1000",
         "100",
         "900",
         "0",
         "900",
         "900"},
        // 7% of 333.33 is 23.3331: the VAT is kept to the satang.
        {"satang",
         {line("a", "V", "1", "333.33")},
         VatMode::Exclusive,
         none,
         {},
         "333.33",
         "333.33",
         "0",
         "333.33",
         "23.33",
         "333.33",
         "356.66"},
        {"half a satang up",
         {line("a", "V", "1", "7.5")},
         VatMode::Exclusive,
         none,
         {},
         "7.5",
         "7.5",
         "0",
         "7.5",
         "0.53",
         "7.5",
         "8.03"},
        {"no lines, on top",
         {},
         VatMode::Exclusive,
         DocumentDiscount::amount(dec("50")),
         {},
         "0",
         "0",
         "50",
         "0",
         "0",
         "0",
         "0"},
        {"no lines, none",
         {},
         VatMode::None,
         DocumentDiscount::amount(dec("50")),
         {},
         "0",
         "0",
         "50",
         "-50",
         "0",
         "0",
         "-50"},
        {"below zero takes no discount",
         {line("a", "V", "-1", "100")},
         VatMode::Exclusive,
         DocumentDiscount::amount(dec("10")),
         {},
         "-100",
         "-100",
         "10",
         "-100",
         "-7",
         "-100",
         "-107"},
        {"typed VAT on top",
         {taxed1000},
         VatMode::Exclusive,
         none,
         dec("75"),
         "1000",
         "1000",
         "0",
         "1000",
         "75",
         "1000",
         "1075"},
        {"typed VAT included",
         {taxed1070},
         VatMode::Inclusive,
         none,
         dec("75"),
         "1070",
         "1070",
         "0",
         "1000",
         "75",
         "995",
         "1075"},
        {"a text-only line counts nothing",
         {taxed1000, line("", "V", "1", "400")},
         VatMode::Exclusive,
         none,
         {},
         "1000",
         "1000",
         "0",
         "1000",
         "70",
         "1000",
         "1070"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TotalsTerms terms;
        terms.vat = c.mode;
        terms.vatRate = Decimal(7);
        terms.discount = c.discount;
        terms.typedVat = c.typedVat;
        sales::SalesTotals open;
        open.load(c.lines, terms);
        const DocumentTotals& t = open.totals();
        EXPECT_EQ(t.total, dec(c.total));
        EXPECT_EQ(t.vatLines, dec(c.vatLines));
        EXPECT_EQ(t.discount, dec(c.discountAmount));
        EXPECT_EQ(t.afterDiscount, dec(c.after));
        EXPECT_EQ(t.vat, dec(c.vat));
        EXPECT_EQ(t.baseVat, dec(c.base));
        EXPECT_EQ(t.grandTotal, dec(c.grand));
    }
}

// Line changes of the open document: a discount typed as an amount stays with the percent
// at 0, a percent follows the new total, a typed VAT gives way to the computed one, and the
// lines' VAT shares add up to the document VAT.
TEST(PurchaseTotalsTest, LineChangesKeepTypedDiscountAndDropTypedVat) {
    TotalsTerms terms;
    terms.vat = VatMode::Exclusive;
    terms.vatRate = Decimal(7);
    sales::SalesTotals open;
    open.load({line("a", "V", "1", "1000")}, terms);
    open.setDiscountAmount(dec("100"));
    open.setLine(1, line("b", "N", "2", "50"));
    EXPECT_EQ(open.totals().discount, dec("100"));
    EXPECT_EQ(open.totals().discountPercent, Decimal());
    EXPECT_EQ(open.totals().total, dec("1100"));
    open.setDiscountPercent(dec("10"));
    open.setLine(1, line("b", "N", "4", "50"));
    EXPECT_EQ(open.totals().discount, dec("120"));

    open.setTypedVat(dec("60"));
    EXPECT_EQ(open.totals().vat, dec("60"));
    open.setLine(1, line("b", "N", "3", "50"));  // 1150, 115 off, 100 of it on the VAT line
    EXPECT_EQ(open.totals().vat, dec("63"));
    EXPECT_EQ(open.totals().grandTotal, dec("1098"));

    DocumentLines lines = {line("a", "V", "1", "1000"), line("b", "N", "3", "50"), line("c", "V", "1", "0.01")};
    open.load(lines, terms);
    purchase::setLineVats(lines, open.totals());
    EXPECT_EQ(lines[0].amount(LineVat) + lines[2].amount(LineVat), open.totals().vat);
    EXPECT_EQ(lines[1].amount(LineVat), Decimal());
}

}  // namespace

INSTANTIATE_DB_TEST(PurchaseLinesTest);
