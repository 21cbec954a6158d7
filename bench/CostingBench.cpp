// The stock cost calculation over 1,000,000 stock movements of 10,000 products (small:
// 20,000 of 200), half of them first in, first out and half by moving average, one line
// in ten in a unit of 12 and a hundred documents a day, so that a day's sales and
// purchases tie on their date. Against the engine alone reading the same rows of the
// costing input in the same order and writing as many card rows, in one transaction, from
// the cards the costing found; then the costing again, replacing every card, against the
// same bare work that empties as many cards first.
// Then one product of 100 movements costed alone at two company sizes (a tenth of the
// movements, then all): flat, against a bare read of its rows.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "costing/StockCosting.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "schema/CompanySchema.h"

#include <QSqlQuery>

namespace bench {

namespace {

constexpr int kLinesPerDocument = 10;
constexpr int kDocumentsPerDay = 100;
const QString kAlone = QStringLiteral("P99999");
constexpr int kAloneMovements = 100;

// Statistics as autovacuum keeps them in a company in use, so the planner sees the sizes.
void analyze(Connection& conn) {
    if (conn.engine() != DbEngine::PostgreSQL) return;
    for (const char* t : {"tb_ic_warehouse", "tb_ic_warehouse_sub", "tb_ic_product", "tb_ic_moreunit",
                          "tb_ic_stockcard", "tb_ic_stockcardavg", "tb_ic_calstock"})
        conn.Execute(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
}

// Movement lines [from, to) of the products: every third document a sale of twice what
// a purchase line brings, so that the layers stay few and stock now and then runs out.
void fillLines(Connection& conn, int from, int to, int products) {
    Transaction tx(conn);
    const int firstDoc = from / kLinesPerDocument;
    const int endDoc = (to + kLinesPerDocument - 1) / kLinesPerDocument;
    const QString day =
        conn.dialect().addDays(QStringLiteral("'2026-01-01'"), QStringLiteral("i / %1").arg(kDocumentsPerDay));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_warehouse (docno, doctype, docdate, effactstock) ") +
                 numbersFrom(firstDoc, endDoc) +
                 QStringLiteral("SELECT 'D' || CAST(i AS TEXT), CASE WHEN i % 3 = 0 THEN 'SC' ELSE 'PC' END, %1, "
                                "CASE WHEN i % 3 = 0 THEN '-' ELSE '+' END FROM n")
                     .arg(day));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_warehouse_sub (docno, doctype, rowitem, productid, storeid, unitid, amount, "
                       "costperunit) ") +
        numbersFrom(from, to) +
        QStringLiteral("SELECT 'D' || CAST(i / %1 AS TEXT), CASE WHEN (i / %1) % 3 = 0 THEN 'SC' ELSE 'PC' END, "
                       "i % %1 + 1, 'P' || SUBSTR(CAST(100000 + i % %2 AS TEXT), 2), 'S1', "
                       "CASE WHEN i % 10 = 7 THEN 'BOX' ELSE 'U1' END, "
                       "CASE WHEN (i / %1) % 3 = 0 THEN 2 * (i % 5 + 1) ELSE i % 5 + 1 END, (i % 13) + 0.25 FROM n")
            .arg(kLinesPerDocument)
            .arg(products));
    tx.commit();
    analyze(conn);
}

void fillProducts(Connection& conn, int products) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, caltype) ") +
                 numbersFrom(0, products) +
                 QStringLiteral("SELECT 'P' || SUBSTR(CAST(100000 + i AS TEXT), 2), 'สินค้า', i % 2 FROM n"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_moreunit (productid, unitid, ratio, ratio_level) "
                       "SELECT productid, 'BOX', 12, 1 FROM tb_ic_product"));
    // The product costed alone: moving average, 100 movements of its own, 100 in stock at the end.
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, caltype) VALUES (?, 'x', 1)"),
                 {kAlone});
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_warehouse (docno, doctype, docdate, effactstock) ") +
                 numbersFrom(0, kAloneMovements) +
                 QStringLiteral("SELECT 'X' || CAST(i AS TEXT), CASE WHEN i % 2 = 1 THEN 'SC' ELSE 'PC' END, "
                                "'2026-01-01', CASE WHEN i % 2 = 1 THEN '-' ELSE '+' END FROM n"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ic_warehouse_sub (docno, doctype, rowitem, productid, storeid, unitid, amount, "
                       "costperunit) ") +
            numbersFrom(0, kAloneMovements) +
            QStringLiteral("SELECT 'X' || CAST(i AS TEXT), CASE WHEN i % 2 = 1 THEN 'SC' ELSE 'PC' END, 1, ?, 'S1', "
                           "'U1', CASE WHEN i % 2 = 1 THEN 1 ELSE 3 END, 5 FROM n"),
        {kAlone});
    tx.commit();
}

// The engine alone: the costing input read in the costing order, every value taken out
// of its row, then `cardRows` rows written into the first-in-first-out card by the
// engine's bulk path or one prepared INSERT, after the card tables are emptied.
qint64 bareRun(Connection& conn, qint64 cardRows, bool one = false) {
    Transaction tx(conn);
    for (const char* t : {"tb_ic_stockcard", "tb_ic_stockcardavg", "tb_ic_calstock"})
        conn.Execute(one ? QStringLiteral("DELETE FROM %1 WHERE PROID = ?").arg(QLatin1String(t))
                         : conn.dialect().truncateSql(QLatin1String(t)),
                     one ? QVariantList{kAlone} : QVariantList{});
    qint64 rows = 0;
    QString docno;
    {
        QSqlQuery q =
            one ? conn.Query(costing::costingInputOneSql(), {kAlone}) : conn.Query(costing::costingInputSql(false));
        Decimal sum;
        while (q.next()) {
            docno = textFromDb(q.value(1));
            (void)dateFromDb(q.value(2));
            for (int c : {0, 3, 5, 6, 9}) (void)textFromDb(q.value(c));
            (void)toInteger(q.value(4));
            sum += decimalFromDb(q.value(7));
            (void)decimalFromDb(q.value(8));
            ++rows;
        }
    }
    const QStringList columns = QStringLiteral(
                                    "ITEMNO, DOCNO, DOCDATE, IN_QTY, IN_COST, IN_AMOUNT, BAL_QTY, BAL_COST, "
                                    "BAL_AMOUNT, PROID, UNITID, STOREID, ROWITEM")
                                    .split(QStringLiteral(", "));
    const Dialect& d = conn.dialect();
    const QVariant five = QVariant::fromValue(*Decimal5::parse(u"5.25"));
    const QDate day(2026, 1, 1);
    std::unique_ptr<BulkLoad> bulk = d.bulkLoad(conn.database(), QStringLiteral("tb_ic_stockcard"), columns);
    QSqlQuery insert;
    if (!bulk)
        insert = conn.Prepare(
            QStringLiteral("INSERT INTO tb_ic_stockcard (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(columns.join(QStringLiteral(", "))));
    QVariantList values;
    for (qint64 i = 0; i < cardRows; ++i) {
        values = {
            i + 1, docno, day, five, five, five, five, five, five, kAlone, QStringLiteral("U1"), QStringLiteral("S1"),
            i + 1};
        if (bulk) {
            for (QVariant& v : values) v = d.toParam(v);
            bulk->addRow(values.constData(), int(values.size()));
        } else {
            conn.ExecutePrepared(insert, values);
        }
    }
    if (bulk) bulk->finish();
    tx.commit();
    return rows;
}

costing::CostingResult costRun(Connection& conn, const costing::CostingRange& range) {
    Transaction tx(conn);
    costing::CostingResult r = costing::costStock(conn, range);
    tx.commit();
    return r;
}

// Only the bare read of one product's rows.
qint64 bareRead(Connection& conn) {
    QSqlQuery q = conn.Query(costing::costingInputOneSql(), {kAlone});
    qint64 rows = 0;
    while (q.next()) {
        for (int c : {0, 1, 3, 5, 6, 9}) (void)textFromDb(q.value(c));
        (void)dateFromDb(q.value(2));
        (void)decimalFromDb(q.value(7));
        (void)decimalFromDb(q.value(8));
        ++rows;
    }
    return rows;
}

Figure aloneFigure(Connection& conn, int movements) {
    const costing::CostingRange one{kAlone, kAlone};
    costing::CostingResult r = costRun(conn, one);
    const double ms = fastestMsOf([&] { r = costRun(conn, one); });
    qint64 read = 0;
    const double bare = fastestMsOf([&] { read = bareRead(conn); });
    const double bareRun1 = fastestMsOf([&] { bareRun(conn, r.cardRows, true); });
    r = costRun(conn, one);
    require(r.products == 1 && r.movements == kAloneMovements && read == kAloneMovements,
            QStringLiteral("one product: %1 products, %2 movements").arg(r.products).arg(r.movements));
    const Decimal balance = decimalFromDb(
        conn.Scalar(QStringLiteral("SELECT BAL_QTY FROM tb_ic_stockcardavg WHERE PROID = ? AND ITEMNO = ?"),
                    {kAlone, kAloneMovements}));
    require(balance == Decimal(100), QStringLiteral("one product ends with %1 in stock").arg(balance.toString()));
    return Figure{QStringLiteral("one product of %1 movements costed alone (company of %2 movements)")
                      .arg(kAloneMovements)
                      .arg(count(movements)),
                  ms,
                  {{QStringLiteral("bare read of its rows"), bare},
                   {QStringLiteral("bare read, as many card rows written, committed"), bareRun1}}};
}

Result run(BenchDatabase& db, Size size) {
    const int movements = size == Size::Full ? 1000000 : 20000;
    const int products = size == Size::Full ? 10000 : 200;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    Result r;
    const int tenth = movements / 10;
    const double fillMs = msOf([&] {
        fillProducts(conn, products);
        fillLines(conn, 0, tenth, products);
    });
    r.figures << aloneFigure(conn, tenth + kAloneMovements);
    const double restMs = msOf([&] { fillLines(conn, tenth, movements, products); });
    r.notes << QStringLiteral("%1 movements of %2 products written in %3 ms")
                   .arg(count(movements))
                   .arg(count(products))
                   .arg(fillMs + restMs, 0, 'f', 0);
    r.figures << aloneFigure(conn, movements + kAloneMovements);

    costing::CostingResult result;
    const double ms = msOf([&] { result = costRun(conn, {}); });
    require(result.products == products + 1, QStringLiteral("%1 products costed").arg(result.products));
    require(result.movements == movements + kAloneMovements, QStringLiteral("%1 movements read").arg(result.movements));
    const qint64 written = conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ic_stockcard")).toLongLong() +
                           conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_ic_stockcardavg")).toLongLong();
    require(written == result.cardRows,
            QStringLiteral("%1 card rows written, %2 counted").arg(written).arg(result.cardRows));
    require(!result.belowZero.isEmpty(), QStringLiteral("no issue found the stock out"));
    // The bare side starts from the cards the costing found (those of the product costed alone),
    // put back untimed: emptying the costing's own cards inside its transaction would be work
    // the costing did not do (in the write-ahead log, pages freed in a transaction and taken
    // again in it make the inserts half as long again).
    {
        Transaction tx(conn);
        for (const char* t : {"tb_ic_stockcard", "tb_ic_stockcardavg", "tb_ic_calstock"})
            conn.Execute(conn.dialect().truncateSql(QLatin1String(t)));
        tx.commit();
    }
    (void)costRun(conn, {kAlone, kAlone});
    qint64 read = 0;
    const double bare = msOf([&] { read = bareRun(conn, result.cardRows); });
    require(read == result.movements, QStringLiteral("the bare read gave %1 rows").arg(read));
    // Costed again over every card (the bare side's), as a company costs again and again, against
    // the bare work emptying as many (the costing's) in its transaction.
    costing::CostingResult again;
    const double againMs = msOf([&] { again = costRun(conn, {}); });
    require(again.cardRows == result.cardRows, QStringLiteral("%1 card rows written again").arg(again.cardRows));
    const double bareAgain = msOf([&] { read = bareRun(conn, result.cardRows); });
    require(read == result.movements, QStringLiteral("the bare read gave %1 rows again").arg(read));
    r.notes << QStringLiteral("%1 card rows written; %2 issues went below zero")
                   .arg(count(result.cardRows))
                   .arg(count(result.belowZero.size()));
    r.notes << QStringLiteral("costing: %1 movements/s and %2 card rows/s; bare: %3 rows read/s")
                   .arg(count(qint64(result.movements / (ms / 1000))))
                   .arg(count(qint64(result.cardRows / (ms / 1000))))
                   .arg(count(qint64(read / (bare / 1000))));
    r.figures << Figure{
        QStringLiteral("costing run of every product (%1 movements, %2 products)")
            .arg(count(movements))
            .arg(count(products)),
        ms,
        {{QStringLiteral("bare ordered read of the costing input and as many card rows written"), bare}}};
    r.figures << Figure{
        QStringLiteral("costing run of every product again, every card replaced (%1 movements)").arg(count(movements)),
        againMs,
        {{QStringLiteral("bare: as many cards emptied, the ordered read and as many card rows written"), bareAgain}}};
    return r;
}

}  // namespace

Benchmark costingBenchmark() {
    return {
        QStringLiteral("costing"),
        QStringLiteral("the stock cost calculation over 1,000,000 movements of 10,000 products (small: 20,000 of "
                       "200) against the engine reading the costing input in order and writing as many card rows, then "
                       "again over every card against the same emptying as many first; "
                       "one product costed alone at two company sizes against a bare read of its rows"),
        run};
}

}  // namespace bench
