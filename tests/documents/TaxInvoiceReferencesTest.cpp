// The tax invoice a return or an increase corrects, one rule told the side, on both engines
// and both sides, no widget created: every line of the side's cash and credit documents of
// the number with their own amounts, the header of the first by kind and number (the
// salesperson on the sales side only), the two ways the sides have always read the number
// and ordered the lines of two documents of one number, and the side's search.
#include "documents/trading/SalesLines.h"
#include "documents/trading/TaxInvoiceReferences.h"
#include "documents/trading/TradingKinds.h"
#include "support/CompanyDbFixture.h"

#include <QSqlQuery>

namespace {

using namespace salesline;

struct SideCase {
    Side side;
    TradingKind cash, credit;
    QStringList lines;     // product|row of every line taken, in order
    QString saleid;        // the header's salesperson taken
    bool blanksAskedAway;  // the number typed with blanks finds the invoice
};

const SideCase kCases[] = {
    // A sale's lines by row, a purchase's by document; a sale's number as typed.
    {Side::Sales, TradingKind::CashSale, TradingKind::CreditSale, {"A1|1", "B1|2", "A2|3"}, "SP1", false},
    {Side::Purchase, TradingKind::CashPurchase, TradingKind::CreditPurchase, {"A1|1", "A2|3", "B1|2"}, "", true},
};

class TaxInvoiceReferencesTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
    }

    // A stored document of the kind with the tax number and one line per product and row.
    void document(TradingKind kind, const QString& person, const QString& taxno,
                  std::initializer_list<std::pair<const char*, int>> lines) {
        const TradingKindRow& k = tradingKind(kind);
        const QString saleid = k.isSale() ? QStringLiteral(", saleid") : QString();
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate, taxno, personid%2, product_type, vattype, "
                                    "vatrate, discount_percent, discount, afterdiscount) "
                                    "VALUES ('D1', ?, ?, ?%3, 1, 2, 7, 2, 4, 196)")
                         .arg(k.table, saleid, k.isSale() ? QStringLiteral(", 'SP1'") : QString()),
                     {QDate(2024, 2, 5), taxno, person});
        for (const auto& [product, row] : lines)
            conn.Execute(QStringLiteral("INSERT INTO %1 (docno, productid, productname, vattype, storeid, quantity, "
                                        "priceperunit, discount, total, vat, unit, desc_1, rowitem) "
                                        "VALUES ('D1', ?, 'item', 'V', 'S1', 10, 10, 1, 99, 6.93, 'U1', 'kept', ?)")
                             .arg(k.lineTable()),
                         {QLatin1String(product), row});
    }
};

QStringList linesOf(const DocumentLines& lines) {
    QStringList t;
    for (const DocumentLine& l : lines)
        t << l.text(ProductCode) + QLatin1Char('|') + l.amount(Quantity).toString(2) + QLatin1Char('|') +
                 l.amount(Amount).toString(2) + QLatin1Char('|') + l.amount(LineVat).toString(2) + QLatin1Char('|') +
                 l.text(Store) + QLatin1Char('|') + l.text(Desc1);
    return t;
}

}  // namespace

TEST_P(TaxInvoiceReferencesTest, EachSideTakesItsInvoicesLinesAndHeader) {
    for (const SideCase& c : kCases) {
        SCOPED_TRACE(int(c.side));
        // A cash and a credit document of one number and one tax invoice; another invoice.
        document(c.cash, QStringLiteral("X1"), QStringLiteral("TX1"), {{"A1", 1}, {"A2", 3}});
        document(c.credit, QStringLiteral("X2"), QStringLiteral("TX1"), {{"B1", 2}});
        conn.Execute(
            QStringLiteral("INSERT INTO %1 (docno, taxno, personid) VALUES ('R1', 'TX9', 'X3')")
                .arg(
                    tradingKind(c.side == Side::Sales ? TradingKind::SalesReturn : TradingKind::PurchaseReturn).table));

        const TaxInvoiceTakeOver t = taxinvoiceref::takeOverTaxInvoice(conn, c.side, QStringLiteral("tx1"));
        QStringList taken;
        for (const QString& l : linesOf(t.lines)) taken << l.section(QLatin1Char('|'), 0, 0);
        QStringList expected;
        for (const QString& l : c.lines) expected << l.section(QLatin1Char('|'), 0, 0);
        EXPECT_EQ(taken, expected);
        ASSERT_FALSE(t.lines.isEmpty());
        EXPECT_EQ(linesOf(t.lines).first(), QStringLiteral("A1|10.00|99.00|6.93|S1|"));  // description lines empty
        ASSERT_TRUE(t.header.has_value());
        EXPECT_EQ(t.header->personid, QStringLiteral("X1"));  // the cash document's, first by kind
        EXPECT_EQ(t.header->saleid, c.saleid);
        EXPECT_EQ(t.header->docdate, QDate(2024, 2, 5));
        EXPECT_EQ(t.header->productType, 1);
        EXPECT_EQ(t.header->vatType, 2);
        EXPECT_EQ(t.header->vatrate, Decimal(7));
        EXPECT_EQ(t.header->value, Decimal(196));
        EXPECT_EQ(t.header->discountPercent, Decimal(2));
        EXPECT_EQ(t.header->discount, Decimal(4));

        // A return's own tax invoice is none to take; the number typed with blanks.
        const TaxInvoiceTakeOver returned = taxinvoiceref::takeOverTaxInvoice(conn, c.side, QStringLiteral("TX9"));
        EXPECT_FALSE(returned.header.has_value());
        EXPECT_TRUE(returned.lines.isEmpty());
        const TaxInvoiceTakeOver blanks = taxinvoiceref::takeOverTaxInvoice(conn, c.side, QStringLiteral(" TX1 "));
        EXPECT_EQ(blanks.header.has_value(), c.blanksAskedAway);
        EXPECT_EQ(blanks.lines.size(), c.blanksAskedAway ? 3 : 0);

        // The search lists the side's cash and credit documents' invoices, once each.
        const CodeSearch s = taxinvoiceref::taxInvoiceSearch(c.side);
        EXPECT_EQ(s.field, QStringLiteral("taxno"));
        QSqlQuery q = conn.Query(s.sql + QStringLiteral(" ORDER BY 1, 3"));
        QStringList listed;
        while (q.next()) listed << q.value(0).toString() + QLatin1Char('/') + q.value(2).toString();
        EXPECT_EQ(listed, (QStringList{"TX1/X1", "TX1/X2"}));
    }
}

INSTANTIATE_DB_TEST(TaxInvoiceReferencesTest);
