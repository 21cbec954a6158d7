// The book stock of a count sheet on both engines: on a company with a document of every
// kind (transfers included, deliberately counted: see below), the quantity of each product
// in each store as at a date is the one stock by store shows; the ranges limit products and stores; a product without
// movements gets one line without store at 0; a statement that fails shows no sheet.
#include "costing/StockByStore.h"
#include "costing/StockMovements.h"
#include "support/CompanyDbFixture.h"

#include <QMap>

namespace {

class CountSheetBookStockTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        for (const char* p : {"A", "B", "C"})
            conn.Execute(
                QStringLiteral("INSERT INTO tb_ic_product (productid, productname, default_unit) VALUES (?, ?, 'U')"),
                {QLatin1String(p), QStringLiteral("สินค้า ") + QLatin1String(p)});
        const QDate in(2024, 3, 1), late(2024, 4, 1);
        for (const char* p : {"A", "B"}) {
            const QString n = QLatin1String(p);
            header("tb_ic_beginterm", n + "BF", in);
            lines("tb_ic_beginterm_sub", n + "BF", p, "S1", "10.125");
            movement("PC", n + "PC", in, "+", p, "S1", "4");
            movement("SC", n + "SC", in, "-", p, "S2", "1.5");
            movement("SX", n + "SX", in, "*", p, "S1", "100");     // a service line moves nothing
            movement("SL", n + "SL", late, "-", p, "S1", "3");     // after the date
            movement("SN", n + "SN", QDate(), "-", p, "S3", "2");  // undated: counts
            flagged("tb_ic_transdraw", n + "TO", "O", p, "S1", "1");
            flagged("tb_ic_transdraw", n + "TI", "I", p, "S1", "0.5");
            flagged("tb_ic_trans", n + "FI", "I", p, "S2", "6");
            flagged("tb_ic_trans", n + "FO", "O", p, "S2", "2");
            for (const char* sign : {"+", "-"}) {
                conn.Execute(QStringLiteral("INSERT INTO tb_ic_adjuststock (doctype, docno, docdate) VALUES (?, ?, ?)"),
                             {QLatin1String(sign), n + "AJ", in});
                conn.Execute(QStringLiteral("INSERT INTO tb_ic_adjuststock_sub (doctype, docno, productid, storeid, "
                                            "qty, rowitem) VALUES (?, ?, ?, 'S2', ?, 1)"),
                             {QLatin1String(sign), n + "AJ", n, QLatin1String(*sign == '+' ? "7" : "0.25")});
            }
            header("tb_ic_transfer", n + "TR", in);
            conn.Execute(QStringLiteral("INSERT INTO tb_ic_transfer_sub (docno, productid, qty, stockout, stockin, "
                                        "rowitem) VALUES (?, ?, 3, 'S1', 'S3', 1)"),
                         {n + "TR", n});
        }
    }
    void header(const char* table, const QString& docno, const QDate& date) {
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, docdate) VALUES (?, ?)").arg(QLatin1String(table)),
                     {docno, date.isValid() ? QVariant(date) : QVariant()});
    }
    void lines(const char* table, const QString& docno, const char* p, const char* store, const char* qty) {
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, productid, storeid, qty, rowitem) VALUES (?, ?, ?, ?, 1)")
                         .arg(QLatin1String(table)),
                     {docno, QLatin1String(p), QLatin1String(store),
                      QVariant::fromValue(*Decimal::parse(QString::fromLatin1(qty)))});
    }
    void movement(const char* kind, const QString& docno, const QDate& date, const char* effect, const char* p,
                  const char* store, const char* qty) {
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ic_warehouse (docno, doctype, docdate, effactstock) VALUES (?, ?, ?, ?)"),
            {docno, QLatin1String(kind), date.isValid() ? QVariant(date) : QVariant(), QLatin1String(effect)});
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_warehouse_sub (docno, doctype, productid, storeid, amount, "
                                    "rowitem) VALUES (?, ?, ?, ?, ?, 1)"),
                     {docno, QLatin1String(kind), QLatin1String(p), QLatin1String(store),
                      QVariant::fromValue(*Decimal::parse(QString::fromLatin1(qty)))});
    }
    void flagged(const char* table, const QString& docno, const char* flag, const char* p, const char* store,
                 const char* qty) {
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, flagdraw, docdate) VALUES (?, ?, '2024-03-01')")
                         .arg(QLatin1String(table)),
                     {docno, QLatin1String(flag)});
        conn.Execute(QStringLiteral("INSERT INTO %1_sub (docno, flagdraw, productid, storeid, qty, rowitem) VALUES "
                                    "(?, ?, ?, ?, ?, 1)")
                         .arg(QLatin1String(table)),
                     {docno, QLatin1String(flag), QLatin1String(p), QLatin1String(store),
                      QVariant::fromValue(*Decimal::parse(QString::fromLatin1(qty)))});
    }
    static QStringList shown(const QVector<BookStockLine>& lines) {
        QStringList out;
        for (const BookStockLine& l : lines)
            out << QStringLiteral("%1 %2 %3 %4").arg(l.productId, l.storeId, l.unitId, l.quantity.toString(3));
        return out;
    }
};

TEST_P(CountSheetBookStockTest, TheBookStockIsTheStockByStoreOfEveryProductAsAtTheDate) {
    const QDate asAt(2024, 3, 1);
    const QVector<BookStockLine> all = countSheetBookStock(conn, asAt, {}, {});
    for (const char* p : {"A", "B"}) {
        QMap<QString, Decimal> sheet, popup;
        for (const BookStockLine& l : all)
            if (l.productId == QLatin1String(p)) sheet[l.storeId] = l.quantity;
        for (const storeStock::StoreBalance& b : storeStock::stockByStore(conn, QLatin1String(p), asAt))
            popup[b.storeId] = b.quantity;
        EXPECT_EQ(sheet, popup) << p;
    }
    // A deliberate deviation: the count sheet was drawn with store transfers moving no book
    // quantity; here a transfer leaves its store out and enters its store in, so that the
    // sheet's book stock agrees with the stock by store above.
    // S1: 10.125 + 4 - 1 + 0.5 - 3 (transfer); S2: -1.5 + 6 - 2 + 7 - 0.25; S3: -2 + 3.
    EXPECT_EQ(shown(all), (QStringList{"A S1 U 10.625", "A S2 U 9.250", "A S3 U 1.000", "B S1 U 10.625", "B S2 U 9.250",
                                       "B S3 U 1.000", "C  U 0.000"}));
    // Ranges: product B onwards, store S1 alone; C has nothing there.
    EXPECT_EQ(
        shown(countSheetBookStock(conn, asAt, {QStringLiteral("B"), {}}, {QStringLiteral("S1"), QStringLiteral("S1")})),
        (QStringList{"B S1 U 10.625", "C  U 0.000"}));
    // A range given backwards lists nothing.
    EXPECT_TRUE(countSheetBookStock(conn, asAt, {QStringLiteral("C"), QStringLiteral("A")}, {}).isEmpty());
}

// A product's receipts and issues each within a line's quantity, their sums past its
// eighteen figures: the balance that fits a line is read whole by the sheet and by stock by
// store alike; one past it is refused in Thai naming the product and store, never cut.
TEST_P(CountSheetBookStockTest, BalancesOfSumsPastALinesFiguresAreReadWholeOrRefusedNamingTheProduct) {
    const QDate in(2024, 3, 1), asAt(2024, 3, 31);
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_product (productid, productname, default_unit) VALUES "
                       "('D', 'สินค้า D', 'U')"));
    int n = 0;
    for (const char* effect : {"+", "+", "-"})
        movement("PC", QStringLiteral("DPC%1").arg(++n), in, effect, "D", "S1", "99999999999999.9999");
    for (const char* effect : {"+", "+"})
        movement("PC", QStringLiteral("DPC%1").arg(++n), in, effect, "D", "S2", "99999999999999.9999");
    const auto sheetOf = [&](const char* store) {
        return countSheetBookStock(conn, asAt, {QStringLiteral("D"), QStringLiteral("D")},
                                   {QLatin1String(store), QLatin1String(store)});
    };
    const QVector<BookStockLine> s1 = sheetOf("S1");
    ASSERT_EQ(s1.size(), 1);
    EXPECT_EQ(s1[0].quantity, *Decimal::parse(u"99999999999999.9999"));
    try {
        sheetOf("S2");
        ADD_FAILURE() << "a balance past a line's quantity was read";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), SvError::Overflow);
        EXPECT_TRUE(e.description().contains(QStringLiteral("ยอดคงเหลือของสินค้า D คลัง S2 (199,999,999,999,999.9998)")))
            << e.description().toStdString();
    }
    EXPECT_THROW(storeStock::stockByStore(conn, QStringLiteral("D"), asAt), SvError);
    conn.Execute(QStringLiteral("DELETE FROM tb_ic_warehouse_sub WHERE storeid = 'S2'"));
    const QVector<storeStock::StoreBalance> byStore = storeStock::stockByStore(conn, QStringLiteral("D"), asAt);
    ASSERT_EQ(byStore.size(), 1);
    EXPECT_EQ(byStore[0].quantity, *Decimal::parse(u"99999999999999.9999"));
}

TEST_P(CountSheetBookStockTest, AStatementThatFailsShowsNoSheet) {
    conn.Execute(QStringLiteral("DROP TABLE tb_ic_trans_sub%1").arg(isPg() ? QStringLiteral(" CASCADE") : QString()));
    EXPECT_THROW(countSheetBookStock(conn, QDate(2024, 3, 1), {}, {}), std::exception);
}

INSTANTIATE_DB_TEST(CountSheetBookStockTest);

}  // namespace
