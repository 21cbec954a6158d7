// Stock on hand as at a date by store and product, and the stock movement summary, over a
// million movement lines of 10,000 products (small: 20,000 lines of 500 products), through
// the report dialogs' queries and layouts to PDF, against the bare grouped query of the
// same figures with QPainter drawing the same strings into a PDF writer. Run at two store
// counts: each product moves in two stores, so the rows stay the same and only the stores
// change.
#include "bench/BareReports.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportFormat.h"
#include "reportengine/ReportOutput.h"
#include "reports/stock/InventoryLayouts.h"
#include "reports/stock/InventoryReportDialogs.h"
#include "schema/CompanySchema.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace bench {

namespace {

// Sets the number of headers as well as how lines map to them, so both inserts in fill must use
// it: line i belongs to document i / 10 at row i % 10 + 1, and 1,000,000 lines give 100,000
// headers.
constexpr int kLinesPerDocument = 10;
// Has to stay between the dates written in fill: 15 and 20 January count as on hand, 15 March
// doesn't. Moving it past either side changes how many lines the reports take in.
const QDate kAsAt(2026, 1, 31);

// Sales and purchases of ten lines each, one line in a hundred a transfer instead; product
// p moves in stores p % stores and (p + 1) % stores. A third of the documents fall after
// the as-at date.
void fill(Connection& conn, int lines, int products, int stores) {
    Transaction tx(conn);
    // run calls fill once for each store count on the same database, so the rows of the previous
    // pass go first; otherwise the same document and product keys would be written twice.
    for (const char* t : {"tb_ic_warehouse_sub", "tb_ic_warehouse", "tb_ic_transfer_sub", "tb_ic_transfer",
                          "tb_ic_product", "tb_ic_store", "tb_ic_unit"})
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    const int documents = lines / kLinesPerDocument;
    // The remainder of i by 3 decides type and sign together: D3 is an SC that takes stock out, D4
    // a PC that brings it in. The line insert below repeats the same rule, because headers and
    // lines are joined on docno and doctype both.
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_warehouse (docno, doctype, docdate, effactstock) ") +
                     numbersFrom(0, documents) +
                     QStringLiteral("SELECT 'D' || CAST(i AS TEXT), CASE WHEN i % 3 = 0 THEN 'SC' ELSE 'PC' END, "
                                    "?, CASE WHEN i % 3 = 0 THEN '-' ELSE '+' END FROM n"),
                 {QDate(2026, 1, 15)});
    // Remainder 2 is always a PC, so only incoming documents move past the as-at date: D0 and D1
    // stay in January, D2 goes to March. SUBSTR from 2 drops the leading D to get the number back.
    conn.Execute(
        QStringLiteral("UPDATE tb_ic_warehouse SET docdate = ? WHERE CAST(SUBSTR(docno, 2) AS INTEGER) % 3 = 2"),
        {QDate(2026, 3, 15)});
    // Adding 100000 and cutting the first digit pads the number to five places, so 42 becomes
    // P00042 and text order equals number order. This holds up to 100,000 products.
    const QString product = QStringLiteral("'P' || SUBSTR(CAST(100000 + i % %1 AS TEXT), 2)").arg(products);
    const QString store = QStringLiteral("'S' || CAST((i % %1 + (i / %1) % 2) % %2 AS TEXT)").arg(products).arg(stores);
    conn.Execute(
        QStringLiteral(
            "INSERT INTO tb_ic_warehouse_sub (docno, doctype, rowitem, productid, storeid, unitid, amount) ") +
        numbersFrom(0, lines - lines / 100) +
        QStringLiteral("SELECT 'D' || CAST(i / %1 AS TEXT), CASE WHEN (i / %1) % 3 = 0 THEN 'SC' ELSE 'PC' END, "
                       "i % %1 + 1, %2, %3, 'U1', (i % 7) + 0.125 FROM n")
            .arg(kLinesPerDocument)
            .arg(product, store));
    // All transfer lines hang on this one document, dated before the as-at date. Each takes 0.5
    // out of one store and puts 0.5 into the next, so transfers shift stock between stores but
    // leave the total over all stores unchanged.
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_transfer (docno, docdate) VALUES ('TR1', ?)"), {QDate(2026, 1, 20)});
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_transfer_sub (docno, rowitem, productid, stockout, stockin, qty) ") +
                 numbersFrom(0, lines / 100) +
                 QStringLiteral("SELECT 'TR1', i + 1, %1, 'S' || CAST(i % %2 % %3 AS TEXT), "
                                "'S' || CAST((i % %2 + 1) % %3 AS TEXT), 0.5 FROM n")
                     .arg(product)
                     .arg(products)
                     .arg(stores));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, default_unit) ") +
                 numbersFrom(0, products) +
                 QStringLiteral("SELECT 'P' || SUBSTR(CAST(100000 + i AS TEXT), 2), 'สินค้าทดสอบ', 'U1' FROM n"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) ") + numbersFrom(0, stores) +
                 QStringLiteral("SELECT 'S' || CAST(i AS TEXT), 'คลังทดสอบ' FROM n"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'ชิ้น')"));
    tx.commit();
    // Both sides planned on the rows written, not on whatever the server's own analysis has
    // seen of them by then.
    if (conn.engine() == DbEngine::PostgreSQL)
        for (const char* t : {"tb_ic_warehouse_sub", "tb_ic_warehouse", "tb_ic_transfer_sub", "tb_ic_transfer",
                              "tb_ic_product", "tb_ic_store", "tb_ic_unit"})
            conn.Execute(QStringLiteral("ANALYZE ") + QString::fromLatin1(t));
}

// The bare road: the same figures by one grouped query over the sources that hold lines,
// read forward only, and their strings drawn line by line into a PDF writer, each page with
// the report's page texts in their faces.
Decimal barePdf(Connection& conn, const QString& sql, const QVariantList& values, int texts, const QString& path,
                const QVector<PageText>& page) {
    QSqlQuery q(conn.database());
    // Must come before prepare and exec to take effect; it lets the driver avoid keeping rows
    // already read, which the loop below never goes back to.
    q.setForwardOnly(true);
    require(q.prepare(sql), [&] { return q.lastError().text(); });
    // Bound by position, so the list must follow the order of the question marks in the SQL text
    // and match their number.
    for (const QVariant& v : values) q.addBindValue(v);
    require(q.exec(), [&] { return q.lastError().text(); });
    QPdfWriter w(path);
    // At 1440 dots to the inch, Letter is 12240 by 15840 units, and zero margins put the origin at
    // the paper's corner. All coordinates below rest on this, and the page setup comes before the
    // painter starts the first page.
    w.setResolution(1440);
    w.setPageSize(QPageSize(QPageSize::Letter));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Declared after the writer so that it is destroyed first and ends painting while the writer
    // still exists.
    QPainter p(&w);
    requirePainting(p, path);
    QFont font(rpt::defaultFontFamily());
    // 180 units at 1440 to the inch are an eighth of an inch, or 9 points.
    font.setPixelSize(180);
    const PageHeads heads(page, font);
    heads.draw(p);
    double y = 720;
    Decimal total;
    const QString fmt = QStringLiteral("#,##0.00;(#,##0.00)");
    while (q.next()) {
        // Tested before drawing, so a page break comes only when another row exists. Starting at
        // 720 in steps of 330, the 42nd row sits at 14250 and the next would be at 14580, past
        // 14400, so a page holds 42 rows.
        if (y > 15840 - 1440) {
            w.newPage();
            heads.draw(p);
            y = 720;
        }
        // The first texts columns are drawn as strings and all later ones as numbers, so the
        // select list must put its text columns first and the caller must pass their exact count.
        for (int c = 0; c < texts; ++c)
            drawBareText(p, QRectF(645 + c * 1800, y, 1800, 300), Qt::AlignLeft, q.value(c).toString());
        for (int c = texts; c < q.record().count(); ++c) {
            const Decimal v = decimalFromDb(q.value(c));
            // Only the first number column is summed: qty for stock on hand, bf for the movement
            // summary.
            if (c == texts) total += v;
            drawBareText(p, QRectF(645 + c * 1800, y, 1800, 300), Qt::AlignRight, rpt::formatNumber(v, fmt));
        }
        y += 330;
    }
    // next() returns false on a failure as well as after the last row, so leaving the loop doesn't
    // by itself prove that all rows were read.
    requireReadToEnd(q);
    requirePainted(p, path);
    return total;
}

// Yields one row per warehouse line and two per transfer line, out of stockout and into stockin.
// UNION ALL matters, since UNION would merge equal movements of a product. The date condition goes
// into all three branches, so a dated query needs the as-at date bound three times; lines without
// a date are kept.
QString bareLines(bool dated) {
    const QString date = dated ? QStringLiteral(" WHERE (h.docdate <= ? OR h.docdate IS NULL)") : QString();
    return QStringLiteral(
               "SELECT s.productid, s.storeid, CASE WHEN h.effactstock = '+' THEN s.amount ELSE 0 END AS qtyin, "
               "CASE WHEN h.effactstock = '-' THEN s.amount ELSE 0 END AS qtyout, h.docdate FROM tb_ic_warehouse h "
               "INNER JOIN tb_ic_warehouse_sub s ON h.docno = s.docno AND h.doctype = s.doctype%1 "
               "UNION ALL SELECT s.productid, s.stockout, 0, s.qty, h.docdate FROM tb_ic_transfer h "
               "INNER JOIN tb_ic_transfer_sub s ON h.docno = s.docno%1 "
               "UNION ALL SELECT s.productid, s.stockin, s.qty, 0, h.docdate FROM tb_ic_transfer h "
               "INNER JOIN tb_ic_transfer_sub s ON h.docno = s.docno%1")
        .arg(date);
}

Result run(BenchDatabase& db, Size size) {
    const bool full = size == Size::Full;
    const int lines = full ? 1000000 : 20000;
    const int products = full ? 10000 : 500;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    const Dialect& d = conn.dialect();
    Result r;
    for (const int stores : {4, 40}) {
        // Timed for the note only, not as a figure; on PostgreSQL it includes the ANALYZE
        // statements.
        const double fillMs = msOf([&] { fill(conn, lines, products, stores); });
        r.notes << QStringLiteral("%1 movement lines of %2 products in %3 stores written in %4 ms")
                       .arg(count(lines))
                       .arg(count(products))
                       .arg(stores)
                       .arg(fillMs, 0, 'f', 0);

        rpt::ReportParams onHand;
        onHand.ranges << rpt::RangeValue{QStringLiteral("txtDate"), QStringLiteral("ณ วันที่"), rpt::RangeKind::AtDate,
                                         gobjKeelwork().Date2Str(kAsAt), QString()};
        onHand.options.insert(QStringLiteral("chkMovement"), true);
        rpt::ReportParams summary;
        summary.ranges << rpt::RangeValue{QStringLiteral("txtDate"), QStringLiteral("วันที่เอกสาร"), rpt::RangeKind::Date,
                                          gobjKeelwork().Date2Str(QDate(2026, 1, 1)), gobjKeelwork().Date2Str(kAsAt)};
        summary.options.insert(QStringLiteral("chkMovement"), true);

        Decimal reportTotal;
        QVector<PageText> heads;
        // One run covers query, layout, reading the total and export. It leaves its results in
        // reportTotal and heads, which the next call overwrites, so callers copy what they need in
        // between.
        auto report = [&](bool stockOnHand, const QString& path) {
            const rpt::ReportQuery q =
                stockOnHand ? reports::stockOnHandQuery(d, onHand) : reports::movementSummaryQuery(d, summary);
            std::unique_ptr<rpt::Report> layout =
                stockOnHand ? reports::makeStockOnHand(true, onHand) : reports::makeMovementSummary(summary);
            const rpt::ReportDocument doc = rpt::ReportEngine(*layout, std::make_unique<rpt::QueryRows>(conn, q)).run();
            const QString item = stockOnHand ? QStringLiteral("txtGrandRemain") : QStringLiteral("txtGrandNetAmount");
            // Guards the first() below, which needs a non-empty list, and makes sure that the
            // grand total was printed exactly once.
            require(doc.opsOf(item).size() == 1, QStringLiteral("no report total"));
            reportTotal = decimalFromDb(doc.opsOf(item).first().value);
            heads = pageTexts(doc);
            rpt::exportDocument(doc, rpt::ExportKind::Pdf, path);
        };
        const QString dir = db.tempPath();
        const QString bareOnHand =
            QStringLiteral(
                "SELECT m.storeid, m.productid, p.productname, u.unitname, m.qty FROM (SELECT "
                "productid, storeid, %1 AS qty FROM (%2) x GROUP BY productid, storeid) m "
                "INNER JOIN tb_ic_product p ON p.productid = m.productid "
                "LEFT OUTER JOIN tb_ic_unit u ON u.unitid = p.default_unit WHERE m.qty <> 0 "
                "ORDER BY m.storeid, m.productid")
                .arg(d.netSum(QStringLiteral("qtyin"), QStringLiteral("qtyout")), bareLines(true));
        // Movements before the first day net into bf, later ones into sumin and sumout. A line
        // without a date fails the comparison and falls to the ELSE side, so it counts within the
        // period.
        const QString bareSummary =
            QStringLiteral(
                "SELECT p.productid, p.productname, u.unitname, m.bf, m.sumin, m.sumout FROM (SELECT "
                "productid, %1 AS bf, SUM(CASE WHEN docdate < ? THEN 0 ELSE qtyin END) AS sumin, "
                "SUM(CASE WHEN docdate < ? THEN 0 ELSE qtyout END) AS sumout FROM (%2) x GROUP BY productid) m "
                "INNER JOIN tb_ic_product p ON p.productid = m.productid "
                "LEFT OUTER JOIN tb_ic_unit u ON u.unitid = p.default_unit ORDER BY p.productid")
                .arg(d.netSum(QStringLiteral("CASE WHEN docdate < ? THEN qtyin ELSE 0 END"),
                              QStringLiteral("CASE WHEN docdate < ? THEN qtyout ELSE 0 END")),
                     bareLines(true));
        const QDate first(2026, 1, 1);
        const QVariantList onHandValues = {kAsAt, kAsAt, kAsAt};
        // Four first days for the CASE conditions in the select list, two of them inside netSum,
        // then three as-at dates for the branches of bareLines in the FROM clause.
        const QVariantList summaryValues = {first, first, first, first, kAsAt, kAsAt, kAsAt};

        // Each side the fastest of the same number of runs.
        const double onHandMs = fastestMsOf([&] { report(true, dir + QStringLiteral("/remain.pdf")); });
        // Taken before the movement summary replaces reportTotal, as both checks below compare
        // against it.
        const Decimal onHandTotal = reportTotal;
        Decimal bareTotal;
        // Has to follow the report run, which fills heads with the page texts drawn here.
        const double bareOnHandMs = fastestMsOf(
            [&] { bareTotal = barePdf(conn, bareOnHand, onHandValues, 4, dir + QStringLiteral("/b1.pdf"), heads); });
        require(bareTotal == onHandTotal, QStringLiteral("stock on hand totals %1, the bare query %2")
                                              .arg(onHandTotal.toString(), bareTotal.toString()));

        const double summaryMs = fastestMsOf([&] { report(false, dir + QStringLiteral("/movement.pdf")); });
        // Transfers cancel out over the stores and both reports stop at the same date, so the
        // summary's closing total must equal stock on hand although it groups by product alone.
        require(reportTotal == onHandTotal, QStringLiteral("the movement summary carries %1 forward, not %2")
                                                .arg(reportTotal.toString(), onHandTotal.toString()));
        const double bareSummaryMs =
            fastestMsOf([&] { barePdf(conn, bareSummary, summaryValues, 3, dir + QStringLiteral("/b2.pdf"), heads); });
        require(QFileInfo(dir + QStringLiteral("/remain.pdf")).size() > 0, QStringLiteral("no report file written"));

        r.figures << Figure{QStringLiteral("stock on hand as at a date by store, to PDF (%1 stores)").arg(stores),
                            onHandMs,
                            {{QStringLiteral("bare grouped query, strings drawn into a PDF writer"), bareOnHandMs}}}
                  << Figure{QStringLiteral("stock movement summary, to PDF (%1 stores)").arg(stores),
                            summaryMs,
                            {{QStringLiteral("bare grouped query, strings drawn into a PDF writer"), bareSummaryMs}}};
    }
    return r;
}

}  // namespace

// Nothing is filled or timed until the caller invokes run. The description repeats the line,
// product and store counts set there, so they have to be changed together.
Benchmark inventoryReportsBenchmark() {
    return {QStringLiteral("inventory-reports"),
            QStringLiteral("stock on hand as at a date and the movement summary over 1,000,000 movement lines of "
                           "10,000 products (small: 20,000 lines) to PDF at 4 and 40 stores, against the bare grouped "
                           "query with QPainter drawing the same strings"),
            run};
}

}  // namespace bench
