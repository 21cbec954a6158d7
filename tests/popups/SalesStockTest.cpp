// Sales saved through the document store count in the stock on hand by store and in the
// costing input view, each by its kind's sign; a return marked as no stock effect, a
// service sale and a deleted sale count nothing.
#include "costing/StockByStore.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/TradingDocument.h"
#include "support/CompanyDbFixture.h"
#include "support/OpenPeriods.h"

namespace {

using K = TradingKind;
using storeStock::StoreBalance;

// Saves sales documents of several kinds and compares two independent readings of the resulting
// stock: the balances by store and the signed sum over the costing view. SetUp creates the
// customer, unit, product and stores that the documents refer to, and opens the periods. document
// builds a document in memory, save writes it in its own transaction, and onHand and costingSum
// read the stock back through the same connection. No goods are ever received, so the balances are
// negative.
class SalesStockTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that function, so it has to
        // be checked here before the connection is used.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('P01', 'customer')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'unit')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES ('G1', 'goods')"));
        for (const char* store : {"S1", "S2"})
            conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES (?, 'store')"),
                         {QLatin1String(store)});
        openPeriods(conn);
    }

    // A document of the kind taking `quantity` of G1 from each store given, at 10 a unit,
    // without VAT and posting no voucher.
    static TradingDocument document(K kind, const QString& docno, const QList<std::pair<const char*, int>>& stores) {
        TradingDocument d;
        d.kind = kind;
        d.docno = docno;
        d.docdate = QDate(2024, 3, 15);
        d.taxno = docno;
        d.personid = QStringLiteral("P01");
        d.vatType = 2;
        d.ledger.post = false;
        // The kind is already set when row() is asked for its terms. A document on adjustment
        // terms also gets the number, date and value of an earlier invoice.
        if (d.row().terms == TradingTerms::Adjustment) {
            d.taxnoRef = QStringLiteral("INV-1");
            d.taxdateRef = QDate(2024, 2, 1);
            d.taxvalueRef = Decimal(100);
        }
        // One line for each store, with the document total built up alongside: 3 from S1 and 1
        // from S2 at 10 each give lines of 30 and 10 and a total of 40. The VAT base and the cash
        // payment are then set to that same 40, so the figures agree.
        for (const auto& [store, quantity] : stores) {
            DocumentLine l = blankLine(salesLineDescriptor());
            l.setText(salesline::ProductCode, QStringLiteral("G1"));
            l.setText(salesline::Name, QStringLiteral("goods"));
            l.setText(salesline::Store, QLatin1String(store));
            l.setText(salesline::Unit, QStringLiteral("U1"));
            l.setAmount(salesline::Quantity, Decimal(quantity));
            l.setAmount(salesline::Price, Decimal(10));
            l.setAmount(salesline::Amount, Decimal(10 * quantity));
            d.lines << l;
            d.afterDiscount += Decimal(10 * quantity);
        }
        d.basevat = d.afterDiscount;
        d.payCash = d.afterDiscount;
        return d;
    }

    void save(const TradingDocument& d) {
        Transaction tx(conn);
        try {
            TradingDocumentStore(conn).save(d, {}, QString());
        } catch (const DocumentFault& r) {
            // FAIL returns from save only, leaving the transaction uncommitted; the calling test
            // goes on and must check HasFatalFailure itself.
            FAIL() << "refused: " << r.message.toStdString();
        }
        tx.commit();
    }

    // Stock by store as "store quantity" texts, and the costing view's signed sum.
    QStringList onHand() {
        QStringList out;
        for (const StoreBalance& b : storeStock::stockByStore(conn, QStringLiteral("G1"), QDate()))
            out << b.storeId + QLatin1Char(' ') + b.quantity.toString(0);
        return out;
    }
    QString costingSum() {
        // The view holds unsigned amounts with the direction in EFFACTSTOCK, so rows marked '-'
        // are negated before adding.
        return rowsOf(QStringLiteral("SELECT SUM(CASE WHEN EFFACTSTOCK = '-' THEN -AMOUNT ELSE AMOUNT END) "
                                     "FROM v_ic_cal WHERE PRODUCTID = 'G1'"))
            .value(0);
    }
};

TEST_P(SalesStockTest, SavedSalesCountByTheirKindsSign) {
    // Three documents of different kinds share the number A1, so stock must be kept apart by kind
    // as well as by number.
    save(document(K::CashSale, QStringLiteral("A1"), {{"S1", 3}, {"S2", 1}}));
    save(document(K::CreditSale, QStringLiteral("A1"), {{"S1", 2}}));
    save(document(K::SalesReturn, QStringLiteral("A1"), {{"S1", 1}}));
    TradingDocument noEffect = document(K::SalesReturn, QStringLiteral("A2"), {{"S2", 5}});
    noEffect.affectsStock = false;
    save(noEffect);
    TradingDocument service = document(K::CreditSale, QStringLiteral("A3"), {{"S2", 7}});
    service.productType = 1;
    save(service);
    if (HasFatalFailure()) return;

    // S1 is -3 - 2 + 1 = -4 and S2 is -1, in total -5. Had the return of 5 and the service sale of
    // 7 counted, S2 would stand at -3 and the total at -7.
    EXPECT_EQ(onHand(), (QStringList{QStringLiteral("S1 -4"), QStringLiteral("S2 -1")}));
    EXPECT_EQ(costingSum().toDouble(), -5.0);

    Transaction tx(conn);
    // Removal takes the version of the stored document, so the header is loaded first. Only the
    // credit sale A1 goes: its 2 come back to S1, from -4 to -2, and the total rises from -5 to
    // -3, while the cash sale and the return with the same number still count.
    TradingDocumentStore(conn).remove(
        K::CreditSale, {QStringLiteral("A1")},
        TradingDocumentStore(conn).loadHeader(K::CreditSale, QStringLiteral("A1"))->version);
    tx.commit();
    EXPECT_EQ(onHand(), (QStringList{QStringLiteral("S1 -2"), QStringLiteral("S2 -1")}));
    EXPECT_EQ(costingSum().toDouble(), -3.0);
}

// A parameterised test runs only when it is instantiated; without this line the bodies above would
// compile but not run.
INSTANTIATE_DB_TEST(SalesStockTest);

}  // namespace
