// Stock on hand by store for one product over a million stock-movement lines (small:
// 20,000), through the pop-up's grouped query of every movement source, against the bare
// grouped query of the trading documents' movement lines on the same engine.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "db/DbValue.h"
#include "popups/StockByStore.h"
#include "schema/CompanySchema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace bench {

namespace {

constexpr int kProducts = 1000;
constexpr int kStores = 20;
constexpr int kLinesPerDocument = 10;
const QString kProduct = QStringLiteral("P00042");

// n(i) counts 0..count-1; both engines read the recursive form.
QString numbers(int count) {
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
        .arg(count - 1);
}

// Documents of ten lines each, every product in every store; one line in a hundred is a
// transfer between two stores instead.
void fill(Connection& conn, int lines) {
    Transaction tx(conn);
    const int documents = lines / kLinesPerDocument;
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_warehouse (docno, doctype, docdate, effactstock) ") +
                     numbers(documents) +
                     QStringLiteral("SELECT 'D' || CAST(i AS TEXT), CASE WHEN i % 3 = 0 THEN 'SC' ELSE 'PC' END, "
                                    "?, "
                                    "CASE WHEN i % 3 = 0 THEN '-' ELSE '+' END FROM n"),
                 {QDate(2026, 1, 15)});
    // The purchases fall after the as-at date of the dated figure.
    conn.Execute(QStringLiteral("UPDATE tb_ic_warehouse SET docdate = ? WHERE doctype = 'PC'"), {QDate(2026, 3, 15)});
    conn.Execute(
        QStringLiteral(
            "INSERT INTO tb_ic_warehouse_sub (docno, doctype, rowitem, productid, storeid, unitid, amount) ") +
        numbers(lines - lines / 100) +
        QStringLiteral("SELECT 'D' || CAST(i / %1 AS TEXT), CASE WHEN (i / %1) % 3 = 0 THEN 'SC' ELSE 'PC' END, "
                       "i % %1 + 1, 'P' || SUBSTR(CAST(100000 + i % %2 AS TEXT), 2), "
                       "'S' || CAST((i / %2) % %3 AS TEXT), 'U1', (i % 7) + 0.125 FROM n")
            .arg(kLinesPerDocument)
            .arg(kProducts)
            .arg(kStores));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_transfer (docno, docdate) VALUES ('TR1', ?)"), {QDate(2026, 1, 20)});
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_transfer_sub (docno, rowitem, productid, stockout, stockin, qty) ") +
        numbers(lines / 100) +
        QStringLiteral("SELECT 'TR1', i + 1, 'P' || SUBSTR(CAST(100000 + i % %1 AS TEXT), 2), "
                       "'S' || CAST((i / %1) % %2 AS TEXT), 'S' || CAST((i / %1 + 1) % %2 AS TEXT), 0.5 FROM n")
            .arg(kProducts)
            .arg(kStores));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, default_unit) VALUES (?, "
                                "'สินค้าทดสอบ', 'U1')"),
                 {kProduct});
    tx.commit();
}

// The bare grouped query: the movement lines of the one product summed by store.
Decimal bareTotal(Connection& conn) {
    QSqlQuery q =
        conn.Query(QStringLiteral("SELECT s.storeid, SUM(s.amount) FROM tb_ic_warehouse_sub s WHERE s.productid = ? "
                                  "GROUP BY s.storeid"),
                   {kProduct});
    Decimal total;
    while (q.next()) total += decimalFromDb(q.value(1));
    return total;
}

Result run(BenchDatabase& db, Size size) {
    const int lines = size == Size::Full ? 1000000 : 20000;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    Result r;
    const double fillMs = msOf([&] { fill(conn, lines); });
    r.notes << QStringLiteral("%1 stock-movement lines written in %2 ms").arg(count(lines)).arg(fillMs, 0, 'f', 0);

    // Warm both up once, and check the pop-up against the bare sums.
    QVector<popups::StoreBalance> balances = popups::stockByStore(conn, kProduct, QDate());
    require(balances.size() == kStores,
            QStringLiteral("%1 stores listed, %2 expected").arg(balances.size()).arg(kStores));
    bareTotal(conn);
    double ms = 0, bare = 0, asAt = 0;
    ms = fastestMsOf([&] { balances = popups::stockByStore(conn, kProduct, QDate()); });
    asAt = fastestMsOf([&] { popups::stockByStore(conn, kProduct, QDate(2026, 1, 31)); });
    bare = fastestMsOf([&] { bareTotal(conn); });
    Decimal total;
    for (const popups::StoreBalance& b : balances) total += b.quantity;
    // Transfers move stock between stores and leave the product's total alone.
    QSqlQuery in = conn.Query(
        QStringLiteral(
            "SELECT SUM(CASE WHEN h.effactstock = '+' THEN s.amount ELSE 0 END), "
            "SUM(CASE WHEN h.effactstock = '-' THEN s.amount ELSE 0 END) FROM tb_ic_warehouse_sub s "
            "INNER JOIN tb_ic_warehouse h ON h.docno = s.docno AND h.doctype = s.doctype WHERE s.productid = ?"),
        {kProduct});
    require(in.next(), QStringLiteral("no sums"));
    require(total == decimalFromDb(in.value(0)) - decimalFromDb(in.value(1)),
            QStringLiteral("stock by store totals %1").arg(total.toString()));
    r.figures << Figure{QStringLiteral("stock by store of one product (%1 lines)").arg(count(lines)),
                        ms,
                        {{QStringLiteral("bare grouped query"), bare}}};
    r.figures << Figure{QStringLiteral("the same as at a date"), asAt, {{QStringLiteral("bare grouped query"), bare}}};
    return r;
}

}  // namespace

Benchmark stockByStoreBenchmark() {
    return {QStringLiteral("stock-by-store"),
            QStringLiteral("stock on hand by store of one product over 1,000,000 stock-movement lines (small: "
                           "20,000) against the bare grouped query of the movement lines"),
            run};
}

}  // namespace bench
