// The credit sales' search window, sorted by the document's number as it opens, at 1,000 and at
// 200,000 sales (small: 200 and 4,000): a key typed as the window shows, the idle work that lays
// its marks and counts the sales in turns of the event loop, and its longest turn; against a
// bare keyed read of the screenful the find shows and a bare keyset walk laying the same marks
// over the sales' own table, and flat against the smaller size. Each figure is the median of
// several windows.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Customers.h"
#include "bench/Fixtures.h"
#include "bench/SearchWindowRuns.h"
#include "catalog/LookupCatalog.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "schema/CompanySchema.h"

namespace bench {

namespace {

const QString kFields =
    QStringLiteral("docno,docdate,taxno,docno_ref,docno_po,personid,personname,saleid,description,total");
const QString kSelect = QStringLiteral("select %1 from v_sal_ssaledebit ").arg(kFields);
const QString kCaptions = QStringLiteral(
                              "เลขที่เอกสาร,วันที่เอกสาร,เลขที่ใบกำกับ,ใบเสนอราคา,ใบสั่งซื้อ,รหัสลูกค้า,ชื่อลูกค้า,พนักงานขาย,อธิบาย,"
                              "จำนวนเงิน|") +
                          kFields;
// The credit sale's find: its search window, sorted by the number as it opens.
const CodeSearch creditSales{kSelect, QStringLiteral("docno"), kCaptions, 71, 0};
// Rows the window shows from a row found: a screenful.
constexpr int kScreenful = 25;

QString saleNumber(int n) { return QStringLiteral("IV%1").arg(n, 7, 10, QLatin1Char('0')); }

// Sales from .. to - 1, a customer each, in one statement.
void fillSales(Connection& conn, int from, int to) {
    Transaction tx(conn);
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_person (id, name) SELECT 'C1', 'ลูกค้า' WHERE NOT EXISTS "
                       "(SELECT 1 FROM tb_ar_person WHERE id = 'C1')"));
    const QString numbers = conn.engine() == DbEngine::PostgreSQL
                                ? QStringLiteral("SELECT i FROM generate_series(%1, %2) AS g(i)").arg(from).arg(to - 1)
                                : QStringLiteral(
                                      "WITH RECURSIVE g(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM g "
                                      "WHERE i < %2) SELECT i FROM g")
                                      .arg(from)
                                      .arg(to - 1);
    const QString number = conn.engine() == DbEngine::PostgreSQL ? QStringLiteral("'IV' || lpad(i::text, 7, '0')")
                                                                 : QStringLiteral("printf('IV%07d', i)");
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_saledebit (docno, docdate, personid, description, afterdiscount, "
                                "amountvat) SELECT %1, '2026-01-01', 'C1', 'ขายเชื่อ', 100, 7 FROM (%2) n")
                     .arg(number, numbers));
    tx.commit();
    settleTables(conn, {"tb_sal_saledebit", "tb_ar_person"}, true);
}

// The bare keyed read of the screenful a find shows: the first number from the text on, in the
// number's order, through the view.
double bareFind(Connection& conn, const QString& typed) {
    const QString key = conn.dialect().textSortKey(QStringLiteral("docno"));
    return fastestBareRead(conn,
                           QStringLiteral("SELECT %1 FROM v_sal_ssaledebit WHERE %2 >= ? ORDER BY %2, docno LIMIT %3")
                               .arg(kFields, key)
                               .arg(kScreenful),
                           {typed.toLower()});
}

Result run(BenchDatabase& db, Size size) {
    const bool full = size == Size::Full;
    const int sizes[] = {full ? 1000 : 200, full ? 200000 : 4000};
    Connection& conn = db.conn;
    schema::createSchema(conn);
    require(gobjConnection().Open(db.connectionText().toString()), [] { return gobjConnection().lastError(); });
    Result r;
    int filled = 0;
    SearchWindowRun smaller;
    for (const int rows : sizes) {
        const double fill = msOf([&] { fillSales(conn, filled, rows); });
        filled = rows;
        // A number near the end of the order, typed whole.
        const QString typed = saleNumber(rows - rows / 10);
        const SearchWindowRun w = timedSearchWindow(creditSales, 0, typed);
        const double find = bareFind(conn, typed);
        const BareWalk walk =
            bareMarkWalk(conn, QStringLiteral("tb_sal_saledebit"), QStringLiteral("docno"), QStringLiteral("docno"));
        const QString at = count(rows);
        r.notes << QStringLiteral(
                       "%1 sales (written in %2 ms): a key as the window shows %3 ms; idle work %4 ms in %5 turns "
                       "(longest %6 ms); the bare walk %7 marks in %8 ms (longest step %9 ms); the medians of %10 "
                       "windows and %10 bare walks")
                       .arg(at)
                       .arg(fill, 0, 'f', 0)
                       .arg(w.firstKeyMs, 0, 'f', 2)
                       .arg(w.idle.ms, 0, 'f', 2)
                       .arg(w.idle.turns)
                       .arg(w.idle.longestMs, 0, 'f', 2)
                       .arg(walk.marks)
                       .arg(walk.ms, 0, 'f', 2)
                       .arg(walk.longestMs, 0, 'f', 2)
                       .arg(kIdleWalks);
        if (rows == sizes[0]) {
            smaller = w;
            continue;
        }
        const QString small = count(sizes[0]);
        r.figures
            << Figure{QStringLiteral("credit sales' search: a number typed as the window shows, %1 sales").arg(at),
                      w.firstKeyMs,
                      {{QStringLiteral("the goal"), 50, Judge::Other},
                       {QStringLiteral("the same at %1 sales").arg(small), smaller.firstKeyMs, Judge::Smaller},
                       {QStringLiteral("the screenful from the number read bare"), find}}}
            << Figure{QStringLiteral("  its idle work's longest turn, %1 sales").arg(at),
                      w.idle.longestMs,
                      {{QStringLiteral("the goal"), 50, Judge::Other},
                       {QStringLiteral("the same at %1 sales").arg(small), smaller.idle.longestMs, Judge::Smaller},
                       {QStringLiteral("the bare walk's longest stretch of a turn's marks"), walk.longestTurnMs}}}
            << Figure{QStringLiteral("  its idle work until the sales are counted, %1 sales").arg(at),
                      w.idle.ms,
                      {{QStringLiteral("the same at %1 sales, times %2").arg(small).arg(rows / sizes[0]),
                        smaller.idle.ms * (rows / sizes[0]), Judge::Smaller},
                       {QStringLiteral("a bare keyset walk, a statement a mark"), walk.ms}}};
    }
    return r;
}

}  // namespace

Benchmark documentSearchBenchmark() {
    return {
        QStringLiteral("document-search"),
        QStringLiteral("the credit sales' search window at 1,000 and 200,000 sales (small: 200 and 4,000): a number "
                       "typed as it shows, its idle work and longest turn, against a bare keyed read of the "
                       "screenful and a bare keyset walk, flat against the smaller size"),
        run};
}

}  // namespace bench
