// What a sales document takes from the quotation or tax invoice it names, on both engines,
// no widget created: a quotation's open lines less what stored sales took of each product;
// a sale that asks more than is left; the lines and header of a tax invoice; the billing
// notes and receipts that refer to a document.
#include "documents/trading/SalesLines.h"
#include "documents/trading/SalesReferences.h"
#include "documents/trading/TaxInvoiceReferences.h"
#include "documents/trading/TradingDocument.h"
#include "support/CompanyDbFixture.h"
#include "support/LockWaits.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace salesline;

Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }
QVariant money(const char* text) { return QVariant::fromValue(dec(text)); }

// An amount without its trailing zeros: "6", "6.93".
QString num(const Decimal& d) {
    QString t = d.toString();
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return t;
}

// A line as product, quantity, amount, store and VAT joined.
QString lineText(const DocumentLine& l) {
    return QStringList{l.text(ProductCode), num(l.amount(Quantity)), num(l.amount(Amount)), l.text(Store),
                       num(l.amount(LineVat))}
        .join(QLatin1Char('|'));
}

QStringList linesText(const DocumentLines& lines) {
    QStringList t;
    for (const DocumentLine& l : lines) t << lineText(l);
    return t;
}

class SalesReferencesTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
    }

    // A quotation with its lines: product, quantity, price, discount, row.
    struct QuoteLine {
        const char* product;
        const char* quantity;
        const char* price;
        const char* discount;
        int row;
    };
    void quotation(const QString& docno, std::initializer_list<QuoteLine> lines, int cancelled = 0) {
        conn.Execute(QStringLiteral("INSERT INTO tb_sal_quotation (docno, docdate, personid, saleid, credit_term, "
                                    "product_type, vattype, vatrate, discount_percent, discount, afterdiscount, "
                                    "amountvat, iscancel) VALUES (?, ?, 'C1', 'SP1', 30, 1, 2, 7, 0, 5, 95, 0, ?)"),
                     {docno, QDate(2024, 1, 10), cancelled});
        for (const QuoteLine& l : lines)
            conn.Execute(
                QStringLiteral("INSERT INTO tb_sal_quotation_sub (docno, productid, productname, vattype, "
                               "unit, desc_1, quantity, priceperunit, discount, rowitem) "
                               "VALUES (?, ?, 'item', 'V', 'U1', 'd1', ?, ?, ?, ?)"),
                {docno, QLatin1String(l.product), money(l.quantity), money(l.price), money(l.discount), l.row});
    }

    // A stored sale of the kind naming the quotation, with one line per product and quantity.
    void sale(Connection& c, TradingKind kind, const QString& docno, const QString& ref,
              std::initializer_list<std::pair<const char*, const char*>> lines, const QString& taxno = QString()) {
        const TradingKindRow& k = tradingKind(kind);
        c.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate, docno_ref, taxno, personid, saleid, product_type, "
                                 "vattype, vatrate, discount_percent, discount, afterdiscount) "
                                 "VALUES (?, ?, ?, ?, 'C2', 'SP2', 0, 1, 7, 2, 4, 196)")
                      .arg(k.table),
                  {docno, QDate(2024, 2, 5), ref, taxno});
        int row = 1;
        for (const auto& [product, quantity] : lines)
            c.Execute(QStringLiteral("INSERT INTO %1 (docno, productid, productname, vattype, storeid, quantity, "
                                     "priceperunit, discount, total, vat, unit, desc_1, rowitem) "
                                     "VALUES (?, ?, 'sold', 'V', 'S1', ?, 10, 1, 99, 6.93, 'U1', 'kept', ?)")
                          .arg(k.lineTable()),
                      {docno, QLatin1String(product), money(quantity), row += 2});
    }
};

}  // namespace

// The open lines of a quotation: each less all that stored cash and credit sales naming it
// took of the product, the amount that of what is left less the line's whole discount, no
// VAT, the store given; nothing open, a cancelled quotation and an unknown number are not
// retrievable.
TEST_P(SalesReferencesTest, AQuotationOffersWhatStoredSalesLeft) {
    const struct {
        const char* name;
        std::initializer_list<QuoteLine> lines;
        int cancelled;
        std::initializer_list<std::pair<const char*, const char*>> cash;    // sold by a cash sale
        std::initializer_list<std::pair<const char*, const char*>> credit;  // and by a credit sale
        bool retrievable;
        QStringList offered;
    } cases[] = {
        {"untouched, in line order",
         {{"P2", "5", "3", "0", 2}, {"P1", "10", "2.5", "1", 1}},
         0,
         {},
         {},
         true,
         {"P1|10|24|S1|0", "P2|5|15|S1|0"}},
        {"4 of 10 sold over two sales: 6 at price x 6 less the whole discount",
         {{"P1", "10", "2.5", "1", 1}},
         0,
         {{"P1", "1.5"}},
         {{"P1", "2.5"}},
         true,
         {"P1|6|14|S1|0"}},
        {"6 sold of lines of 10 and 5: only the first, with 4",
         {{"P1", "10", "2", "0", 1}, {"P1", "5", "2", "0", 2}},
         0,
         {{"P1", "6"}},
         {},
         true,
         {"P1|4|8|S1|0"}},
        {"one product sold out, the other open",
         {{"P1", "3", "1", "0", 1}, {"P2", "2", "1", "0", 2}},
         0,
         {{"P1", "3"}},
         {},
         true,
         {"P2|2|2|S1|0"}},
        {"all sold", {{"P1", "3", "1", "0", 1}}, 0, {{"P1", "2"}}, {{"P1", "1"}}, false, {}},
        {"cancelled", {{"P1", "3", "1", "0", 1}}, 1, {}, {}, false, {"P1|3|3|S1|0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* t : {"tb_sal_quotation", "tb_sal_quotation_sub", "tb_sal_salecash", "tb_sal_salecash_sub",
                              "tb_sal_saledebit", "tb_sal_saledebit_sub"})
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        const QString number = QStringLiteral("Q'1");
        quotation(number, c.lines, c.cancelled);
        if (c.cash.size()) sale(conn, TradingKind::CashSale, QStringLiteral("SC1"), QStringLiteral("q'1"), c.cash);
        if (c.credit.size()) sale(conn, TradingKind::CreditSale, QStringLiteral("SD1"), number, c.credit);
        // A sale of another quotation takes nothing of this one.
        sale(conn, TradingKind::CreditSale, QStringLiteral("SD9"), QStringLiteral("Q2"), {{"P1", "9"}});

        EXPECT_EQ(salesref::quotationRetrievable(conn, number), c.retrievable);
        const std::optional<salesref::QuotationTakeOver> t =
            salesref::takeOverQuotation(conn, number, QStringLiteral("S1"));
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(linesText(t->lines), c.offered);
        EXPECT_EQ(t->personid, QStringLiteral("C1"));
        EXPECT_EQ(t->saleid, QStringLiteral("SP1"));
        EXPECT_EQ(t->docdate, QDate(2024, 1, 10));
        EXPECT_EQ(t->creditTerm, 30);
        EXPECT_EQ(t->productType, 1);
        EXPECT_EQ(t->vatType, 2);
        EXPECT_EQ(t->discount, Decimal(5));
        if (!t->lines.isEmpty()) {
            EXPECT_EQ(t->lines[0].text(Desc1), QStringLiteral("d1"));
            EXPECT_EQ(t->lines[0].text(Unit), QStringLiteral("U1"));
        }
    }
    EXPECT_FALSE(salesref::quotationRetrievable(conn, QStringLiteral("NONE")));
    EXPECT_FALSE(salesref::takeOverQuotation(conn, QStringLiteral("NONE"), QString()).has_value());
    // The search lists the quotations in force with something open.
    quotation(QStringLiteral("Q3"), {{"P1", "1", "1", "0", 1}});
    quotation(QStringLiteral("Q4"), {{"P1", "1", "1", "0", 1}}, 1);
    const CodeSearch s = salesref::quotationSearch();
    QSqlQuery q = conn.Query(s.sql);
    QStringList listed;
    while (q.next()) listed << q.value(0).toString();
    EXPECT_EQ(listed, QStringList{QStringLiteral("Q3")});
}

// A sale may deliver what its quotation holds of a product (the sum of its lines) less
// what the other stored sales took; its own stored rows and products not quoted are free.
TEST_P(SalesReferencesTest, ASaleAskingMoreThanTheQuotationLeftIsCaught) {
    quotation(QStringLiteral("Q1"), {{"P1", "6", "1", "0", 1}, {"P1", "4", "1", "0", 2}, {"P2", "5", "1", "0", 3}});
    sale(conn, TradingKind::CashSale, QStringLiteral("S-1"), QStringLiteral("Q1"), {{"P1", "3"}});
    sale(conn, TradingKind::CreditSale, QStringLiteral("S-1"), QStringLiteral("Q1"), {{"P1", "2"}, {"P2", "1"}});
    const struct {
        const char* name;
        TradingKind kind;
        const char* stored;  // the sale's stored number; empty: a new sale
        std::initializer_list<std::pair<const char*, const char*>> lines;
        const char* excessProduct;  // empty: none
        const char* left;
    } cases[] = {
        {"new cash sale within what is left",
         TradingKind::CashSale,
         "",
         {{"P1", "5"}, {"P2", "4"}, {"X9", "99"}},
         "",
         ""},
        {"new sale over by a little", TradingKind::CreditSale, "", {{"P1", "2"}, {"p1", "3.0001"}}, "P1", "5"},
        {"the credit sale again, its own 2 free", TradingKind::CreditSale, "S-1", {{"P1", "7"}}, "", ""},
        {"the credit sale again, over", TradingKind::CreditSale, "S-1", {{"P2", "5.5"}}, "P2", "5"},
        {"the cash sale again under a number of the credit kind's",
         TradingKind::CashSale,
         "S-1",
         {{"P1", "8"}},
         "",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TradingDocument d;
        d.kind = c.kind;
        d.docnoRef = QStringLiteral("Q1");
        for (const auto& [product, quantity] : c.lines) {
            DocumentLine l = blankLine(salesLineDescriptor());
            l.setText(ProductCode, QLatin1String(product));
            l.setAmount(Quantity, dec(quantity));
            d.lines << l;
        }
        Transaction tx(conn);
        const std::optional<salesref::QuotationExcess> e =
            salesref::quotationExcess(conn, d, QString::fromLatin1(c.stored));
        ASSERT_EQ(e.has_value(), *c.excessProduct != 0);
        if (e) {
            EXPECT_EQ(e->productid, QLatin1String(c.excessProduct));
            EXPECT_EQ(e->left, dec(c.left));
            EXPECT_TRUE(salesref::quotationExcessMessage(*e, d.docnoRef).contains(QStringLiteral("Q1")));
        }
    }
    // A sale another workstation stored meanwhile is counted.
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    sale(other, TradingKind::CashSale, QStringLiteral("S-2"), QStringLiteral("Q1"), {{"P1", "5"}});
    TradingDocument d;
    d.kind = TradingKind::CashSale;
    d.docnoRef = QStringLiteral("Q1");
    DocumentLine l = blankLine(salesLineDescriptor());
    l.setText(ProductCode, QStringLiteral("P1"));
    l.setAmount(Quantity, dec("0.5"));
    d.lines << l;
    Transaction tx(conn);
    const std::optional<salesref::QuotationExcess> e = salesref::quotationExcess(conn, d, QString());
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->left, Decimal());
}

// Two sales delivering one quotation at once are checked one after the other: the second
// waits for the first's commit and counts what it took.
TEST_P(SalesReferencesTest, TwoSalesAtOnceAreCheckedOneAfterTheOther) {
    quotation(QStringLiteral("Q1"), {{"P1", "10", "1", "0", 1}});
    const auto asking = [](const char* quantity) {
        TradingDocument d;
        d.kind = TradingKind::CreditSale;
        d.docnoRef = QStringLiteral("Q1");
        DocumentLine l = blankLine(salesLineDescriptor());
        l.setText(ProductCode, QStringLiteral("P1"));
        l.setAmount(Quantity, dec(quantity));
        d.lines << l;
        return d;
    };
    std::atomic<bool> holding{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> asked{false};
    std::thread other([&] {
        Connection c;
        if (!c.Open(connectionText())) {
            failed = true;
            holding = true;
            return;
        }
        Transaction tx(c);
        if (salesref::quotationExcess(c, asking("6"), QString())) failed = true;
        sale(c, TradingKind::CashSale, QStringLiteral("SC-9"), QStringLiteral("Q1"), {{"P1", "6"}});
        holding = true;
        // This one goes on once the other waits for it.
        if (!anotherWaitsFor(c, &asked)) failed = true;
        tx.commit();
    });
    while (!holding) std::this_thread::yield();
    std::optional<salesref::QuotationExcess> e;
    {
        Transaction tx(conn);
        e = salesref::quotationExcess(conn, asking("6"), QString());
    }
    asked = true;
    other.join();
    ASSERT_FALSE(failed);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->left, Decimal(4));
}

// A tax invoice brings every line of the sales with its number at the full quantities and
// their own amounts and VAT, description lines empty, and the header of the sale; lines of a
// sale of the other kind under the same document number stay out.
TEST_P(SalesReferencesTest, ATaxInvoiceBringsItsLinesAndHeader) {
    sale(conn, TradingKind::CreditSale, QStringLiteral("D1"), QString(), {{"P1", "10"}, {"P2", "10"}, {"P3", "10"}},
         QStringLiteral("TX'1"));
    sale(conn, TradingKind::CashSale, QStringLiteral("D1"), QString(), {{"P9", "1"}}, QStringLiteral("TX2"));
    // Header values left NULL read as nothing.
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_salecash (docno, taxno) VALUES ('C9', 'TX3')"));

    const TaxInvoiceTakeOver t = taxinvoiceref::takeOverTaxInvoice(conn, Side::Sales, QStringLiteral("tx'1"));
    EXPECT_EQ(linesText(t.lines), (QStringList{"P1|10|99|S1|6.93", "P2|10|99|S1|6.93", "P3|10|99|S1|6.93"}));
    ASSERT_FALSE(t.lines.isEmpty());
    EXPECT_EQ(t.lines[0].text(Desc1), QString());
    EXPECT_EQ(t.lines[0].amount(Price), Decimal(10));
    EXPECT_EQ(t.lines[0].amount(Discount), Decimal(1));
    ASSERT_TRUE(t.header.has_value());
    EXPECT_EQ(t.header->personid, QStringLiteral("C2"));
    EXPECT_EQ(t.header->saleid, QStringLiteral("SP2"));
    EXPECT_EQ(t.header->docdate, QDate(2024, 2, 5));
    EXPECT_EQ(t.header->vatType, 1);
    EXPECT_EQ(t.header->vatrate, Decimal(7));
    EXPECT_EQ(t.header->value, Decimal(196));
    EXPECT_EQ(t.header->discountPercent, Decimal(2));
    EXPECT_EQ(t.header->discount, Decimal(4));

    const TaxInvoiceTakeOver blank = taxinvoiceref::takeOverTaxInvoice(conn, Side::Sales, QStringLiteral("TX3"));
    EXPECT_TRUE(blank.lines.isEmpty());
    ASSERT_TRUE(blank.header.has_value());
    EXPECT_EQ(blank.header->personid, QString());
    EXPECT_EQ(blank.header->vatrate, Decimal());
    EXPECT_FALSE(
        taxinvoiceref::takeOverTaxInvoice(conn, Side::Sales, QStringLiteral(" TX2")).header.has_value());  // as typed

    // The search lists every sale's tax invoice, a missing customer as "-".
    const CodeSearch s = taxinvoiceref::taxInvoiceSearch(Side::Sales);
    QSqlQuery q = conn.Query(s.sql + QStringLiteral(" ORDER BY taxno"));
    QStringList listed;
    while (q.next()) listed << q.value(0).toString() + QLatin1Char('/') + q.value(2).toString();
    EXPECT_EQ(listed, (QStringList{"TX'1/C2", "TX2/C2", "TX3/-"}));
}

// A billing-note line or a receipt line naming the number marks the document referenced.
TEST_P(SalesReferencesTest, BillingNotesAndReceiptsReferToADocument) {
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_bill_sub (docno, docno_ref, rowitem) VALUES ('B1', 'SD-1', 1)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_receipt_sub (docno, docno_ref, rowitem) VALUES ('R1', 'SR-1', 1)"));
    const struct {
        const char* docno;
        bool referenced;
    } cases[] = {{"SD-1", true}, {"sr-1 ", true}, {"SD-2", false}, {"  ", false}};
    for (const auto& c : cases)
        EXPECT_EQ(salesref::referencedByReceivables(conn, QLatin1String(c.docno)), c.referenced) << c.docno;
}

INSTANTIATE_DB_TEST(SalesReferencesTest);
