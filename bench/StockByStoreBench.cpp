// Stock on hand by store for one product over a million stock-movement lines (small:
// 20,000), through the pop-up's grouped query of every movement source, against a bare
// grouped query of the same sources on the same engine.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "costing/StockByStore.h"
#include "db/DbValue.h"
#include "schema/CompanySchema.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

namespace bench {

namespace {

// Products change with every line and stores with every 1,000 lines, so product and store pairs
// repeat after 1,000 * 20 = 20,000 lines. The small run therefore just reaches every store; fewer
// lines would break the check on the number of stores in run().
constexpr int kProducts = 1000;
constexpr int kStores = 20;
constexpr int kLinesPerDocument = 10;
// Must match the ids built in fill(): 100000 + 42 is "100042", and without its first digit, after
// a 'P', that is P00042.
const QString kProduct = QStringLiteral("P00042");

// Documents of ten lines each, every product in every store; one line in a hundred is a
// transfer between two stores instead.
void fill(Connection& conn, int lines) {
    Transaction tx(conn);
    // Headers are made for the full line count, though a hundredth of the lines become transfers.
    // With 20,000 lines there are 2,000 headers, the last 20 of them without lines.
    const int documents = lines / kLinesPerDocument;
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_warehouse (docno, doctype, docdate, effactstock) ") +
                     numbersFrom(0, documents) +
                     QStringLiteral("SELECT 'D' || CAST(i AS TEXT), CASE WHEN i % 3 = 0 THEN 'SC' ELSE 'PC' END, "
                                    "?, "
                                    "CASE WHEN i % 3 = 0 THEN '-' ELSE '+' END FROM n"),
                 {QDate(2026, 1, 15)});
    // The purchases fall after the as-at date of the dated figure.
    conn.Execute(QStringLiteral("UPDATE tb_ic_warehouse SET docdate = ? WHERE doctype = 'PC'"), {QDate(2026, 3, 15)});
    // For example, i = 1042 is row 3 of document D104; 104 % 3 is 2, so it is a 'PC', with product
    // P00042, store S1 and amount 6.125. The doctype follows the same rule as in the headers,
    // because the two tables are joined on docno and doctype.
    conn.Execute(
        QStringLiteral(
            "INSERT INTO tb_ic_warehouse_sub (docno, doctype, rowitem, productid, storeid, unitid, amount) ") +
        numbersFrom(0, lines - lines / 100) +
        QStringLiteral("SELECT 'D' || CAST(i / %1 AS TEXT), CASE WHEN (i / %1) % 3 = 0 THEN 'SC' ELSE 'PC' END, "
                       "i % %1 + 1, 'P' || SUBSTR(CAST(100000 + i % %2 AS TEXT), 2), "
                       "'S' || CAST((i / %2) % %3 AS TEXT), 'U1', (i % 7) + 0.125 FROM n")
            .arg(kLinesPerDocument)
            .arg(kProducts)
            .arg(kStores));
    // Dated before the as-at date in run(), so the transfers count in the dated balances too.
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_transfer (docno, docdate) VALUES ('TR1', ?)"), {QDate(2026, 1, 20)});
    // Each line moves 0.5 from one store to the next, the last wrapping round to S0. For P00042, i
    // = 42 moves it from S0 to S1; a full run has ten such lines, a small run just this one.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_transfer_sub (docno, rowitem, productid, stockout, stockin, qty) ") +
        numbersFrom(0, lines / 100) +
        QStringLiteral("SELECT 'TR1', i + 1, 'P' || SUBSTR(CAST(100000 + i % %1 AS TEXT), 2), "
                       "'S' || CAST((i / %1) % %2 AS TEXT), 'S' || CAST((i / %1 + 1) % %2 AS TEXT), 0.5 FROM n")
            .arg(kProducts)
            .arg(kStores));
    // Only the measured product gets a product row here; the other ids appear in movement lines
    // alone.
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, default_unit) VALUES (?, "
                                "'สินค้าทดสอบ', 'U1')"),
                 {kProduct});
    tx.commit();
}

// The bare grouped query of every movement source: the product's lines summed by store,
// their headers read only where the direction or the date is kept there.
QMap<QString, Decimal> bareBalances(Connection& conn, const QDate& asAt) {
    // An invalid QDate stands for no date limit.
    const bool dated = asAt.isValid();
    // One SELECT of the union: where its lines are, how the header joins, and which expressions
    // give the store and the quantities in and out.
    struct Source {
        const char* lines;
        const char* header;  // joined to the lines as h
        const char* join;
        bool headerNeeded;  // the direction is kept in the header
        const char* store;
        const char* qtyIn;
        const char* qtyOut;
    };
    // The transfer lines are listed twice, once taking the quantity out of the stockout store and
    // once adding it to the stockin store. Leaving out either one would change the product's
    // total.
    const Source sources[] = {
        {"tb_ic_beginterm_sub", "tb_ic_beginterm", "h.docno = s.docno", false, "s.storeid", "s.qty", "0"},
        {"tb_ic_warehouse_sub", "tb_ic_warehouse", "h.docno = s.docno AND h.doctype = s.doctype", true, "s.storeid",
         "CASE WHEN h.effactstock = '+' THEN s.amount ELSE 0 END",
         "CASE WHEN h.effactstock = '-' THEN s.amount ELSE 0 END"},
        {"tb_ic_transdraw_sub", "tb_ic_transdraw", "h.docno = s.docno AND h.flagdraw = s.flagdraw", false, "s.storeid",
         "CASE WHEN s.flagdraw = 'O' THEN 0 ELSE s.qty END", "CASE WHEN s.flagdraw = 'O' THEN s.qty ELSE 0 END"},
        {"tb_ic_trans_sub", "tb_ic_trans", "h.docno = s.docno AND h.flagdraw = s.flagdraw", false, "s.storeid",
         "CASE WHEN s.flagdraw = 'O' THEN 0 ELSE s.qty END", "CASE WHEN s.flagdraw = 'O' THEN s.qty ELSE 0 END"},
        {"tb_ic_adjuststock_sub", "tb_ic_adjuststock", "h.doctype = s.doctype AND h.docno = s.docno", false,
         "s.storeid", "CASE WHEN s.doctype = '-' THEN 0 ELSE s.qty END",
         "CASE WHEN s.doctype = '-' THEN s.qty ELSE 0 END"},
        {"tb_ic_transfer_sub", "tb_ic_transfer", "h.docno = s.docno", false, "s.stockout", "0", "s.qty"},
        {"tb_ic_transfer_sub", "tb_ic_transfer", "h.docno = s.docno", false, "s.stockin", "s.qty", "0"},
    };
    QStringList parts;
    QVariantList values;
    for (const Source& src : sources) {
        QString part = QStringLiteral("SELECT %1 AS storeid, %2 AS qin, %3 AS qout FROM %4 s")
                           .arg(QLatin1String(src.store), QLatin1String(src.qtyIn), QLatin1String(src.qtyOut),
                                QLatin1String(src.lines));
        // The date condition below names h, so a dated query must join every header. Without a
        // date only the warehouse lines need theirs, for effactstock.
        if (dated || src.headerNeeded)
            part += QStringLiteral(" INNER JOIN %1 h ON %2").arg(QLatin1String(src.header), QLatin1String(src.join));
        part += QStringLiteral(" WHERE s.productid = ?");
        // Values are added in the order of the placeholders: product, then date, for each source.
        // That makes 7 values without a date and 14 with one.
        values << kProduct;
        if (dated) {
            // Lines whose header has no date count at any as-at date.
            part += QStringLiteral(" AND (h.docdate <= ? OR h.docdate IS NULL)");
            values << asAt;
        }
        parts << part;
    }
    // UNION ALL keeps equal rows. A plain UNION would merge two lines with the same store and
    // amount, and their quantity would be counted once.
    QSqlQuery q = conn.Query(QStringLiteral("SELECT storeid, SUM(qin), SUM(qout) FROM (%1) x "
                                            "GROUP BY storeid")
                                 .arg(parts.join(QStringLiteral(" UNION ALL "))),
                             values);
    QMap<QString, Decimal> balances;
    while (q.next()) balances[textFromDb(q.value(0))] = decimalFromDb(q.value(1)) - decimalFromDb(q.value(2));
    return balances;
}

// Keyed by store, so that the comparison with the bare query does not depend on the order of the
// list. If a store came twice, the later quantity would stand.
QMap<QString, Decimal> byStore(const QVector<storeStock::StoreBalance>& balances) {
    QMap<QString, Decimal> m;
    for (const storeStock::StoreBalance& b : balances) m[b.storeId] = b.quantity;
    return m;
}

Result run(BenchDatabase& db, Size size) {
    const int lines = size == Size::Full ? 1000000 : 20000;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    Result r;
    // The time to fill the tables goes into a note only, not into the figures.
    const double fillMs = msOf([&] { fill(conn, lines); });
    r.notes << QStringLiteral("%1 stock-movement lines written in %2 ms").arg(count(lines)).arg(fillMs, 0, 'f', 0);

    // Warm both up once; both timed as the fastest of three runs, and the pop-up's balance
    // of every store checked against the bare query's.
    const QDate asAtDate(2026, 1, 31);
    QVector<storeStock::StoreBalance> balances = storeStock::stockByStore(conn, kProduct, QDate());
    bareBalances(conn, QDate());
    QVector<storeStock::StoreBalance> dated;
    QMap<QString, Decimal> bare, bareDated;
    // The lambdas keep the result of the last timed run, so the checks below look at what was
    // really measured.
    const double ms = fastestMsOf([&] { balances = storeStock::stockByStore(conn, kProduct, QDate()); });
    const double bareMs = fastestMsOf([&] { bare = bareBalances(conn, QDate()); });
    const double asAt = fastestMsOf([&] { dated = storeStock::stockByStore(conn, kProduct, asAtDate); });
    const double bareAsAt = fastestMsOf([&] { bareDated = bareBalances(conn, asAtDate); });
    require(balances.size() == kStores,
            QStringLiteral("%1 stores listed, %2 expected").arg(balances.size()).arg(kStores));
    require(byStore(balances) == bare, QStringLiteral("stock by store differs from the bare query's balances"));
    require(byStore(dated) == bareDated, QStringLiteral("stock by store as at a date differs from the bare query's"));
    // If both queries ignored the date they would still agree with each other. The purchases dated
    // 15 March must drop out at 31 January, so the dated balances have to differ from the undated
    // ones.
    require(byStore(dated) != bare, QStringLiteral("the date left out no movement"));
    Decimal total;
    for (const storeStock::StoreBalance& b : balances) total += b.quantity;
    // Transfers move stock between stores and leave the product's total alone.
    QSqlQuery in = conn.Query(
        QStringLiteral(
            "SELECT SUM(CASE WHEN h.effactstock = '+' THEN s.amount ELSE 0 END), "
            "SUM(CASE WHEN h.effactstock = '-' THEN s.amount ELSE 0 END) FROM tb_ic_warehouse_sub s "
            "INNER JOIN tb_ic_warehouse h ON h.docno = s.docno AND h.doctype = s.doctype WHERE s.productid = ?"),
        {kProduct});
    require(in.next(), QStringLiteral("no sums"));
    // A second check that does not go through bareBalances(): fill() writes only warehouse and
    // transfer lines, and transfers cancel out, so warehouse in minus out must equal the sum over
    // the stores.
    require(total == decimalFromDb(in.value(0)) - decimalFromDb(in.value(1)),
            QStringLiteral("stock by store totals %1").arg(total.toString()));
    r.figures << Figure{QStringLiteral("stock by store of one product (%1 lines)").arg(count(lines)),
                        ms,
                        {{QStringLiteral("bare grouped query, same sources"), bareMs}}};
    r.figures << Figure{QStringLiteral("the same as at a date"),
                        asAt,
                        {{QStringLiteral("bare grouped query, same sources"), bareAsAt}}};
    return r;
}

}  // namespace

Benchmark stockByStoreBenchmark() {
    return {QStringLiteral("stock-by-store"),
            QStringLiteral("stock on hand by store of one product over 1,000,000 stock-movement lines (small: "
                           "20,000) against a bare grouped query of the same movement sources"),
            run};
}

}  // namespace bench
