// A listing of customers with two group levels, through the report engine to PDF and to
// a workbook, against the engine reading the same rows and QPainter drawing the same
// strings into a PDF writer, or libxlsxwriter writing the same cells.
#include "bench/BareReports.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Customers.h"
#include "db/DbValue.h"
#include "reportengine/ListingFrame.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportFormat.h"
#include "reportengine/ReportOutput.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlError>
#include <QSqlQuery>

namespace bench {

namespace {

// The order serves the grouping: a term's customers lie together, and within a term the ids that
// share their first five characters follow one another. The report and both bare baselines read
// this same statement.
const QString kSql = QStringLiteral(
    "SELECT credit_term, substr(id, 1, 5) AS block, id, name, credit_money FROM tb_ar_person "
    "ORDER BY credit_term, id");

// The layout is built entirely in the constructor: the credit term as the outer group, the block
// of ids inside it, then the columns and the report's total. The item names given here are what
// the checks in run look up in the finished document, so a renamed item has to be renamed there
// too.
class CustomerListing : public rpt::ListingFrame {
public:
    CustomerListing()
        : ListingFrame(QStringLiteral("Bench_Customers"), QStringLiteral("รายงาน ลูกค้าตามเครดิต"), QStringLiteral("SYS"),
                       rpt::ReportParams()) {
        using rpt::Align;
        using rpt::SumScope;
        // The groups are added in the order of the sort, the credit term first. All settings of
        // the term are made before the block's group is added, so this reference is not used after
        // the layout has changed.
        rpt::Group& term =
            addCountedGroup(QStringLiteral("credit_term"), QStringLiteral("TermHeader"), QStringLiteral("TermFooter"));
        term.header.height = kRow;
        term.header.field(QStringLiteral("txtTerm"), {kLeft, 0, 3000, kRow - 30}, QStringLiteral("credit_term")).bold();
        // Summed over its group, this item yields one subtotal for each credit term; run adds
        // these up and compares them with the database's sum. The format puts negative amounts in
        // brackets: -1234.5 is printed as (1,234.50).
        term.footer.field(QStringLiteral("txtTermSum"), {8000, 40, 2900, 300}, QStringLiteral("credit_money"))
            .bold()
            .right()
            .fmt(QStringLiteral("#,##0.00;(#,##0.00)"))
            .summed(SumScope::Group);
        rpt::Group& block =
            layout.addGroup(QStringLiteral("block"), QStringLiteral("BlockHeader"), QStringLiteral("BlockFooter"));
        block.header.height = kRow;
        block.header.field(QStringLiteral("txtBlock"), {kLeft + 300, 0, 3000, kRow - 30}, QStringLiteral("block"));
        block.footer.height = kRow;
        block.footer.field(QStringLiteral("txtBlockSum"), {8000, 0, 2900, kRow - 30}, QStringLiteral("credit_money"))
            .right()
            .fmt(QStringLiteral("#,##0.00;(#,##0.00)"))
            .summed(SumScope::Group);
        // The widths 2000, 5000 and 3000 are also those of the three boxes barePdf draws, so both
        // sides set their text in equal space.
        setColumns({{QStringLiteral("รหัสลูกค้า"), QStringLiteral("txtId"), QStringLiteral("id"), 2000},
                    {QStringLiteral("ชื่อลูกค้า"), QStringLiteral("txtName"), QStringLiteral("name"), 5000},
                    {QStringLiteral("วงเงิน"), QStringLiteral("txtCredit"), QStringLiteral("credit_money"), 3000,
                     Align::Right, QStringLiteral("#,##0.00;(#,##0.00)")}},
                   nullptr, 600);
        // Summed over the whole report and placed in its footer, so it is expected exactly once in
        // the document.
        layout.reportFooter.field(QStringLiteral("txtTotal"), {8000, 40, 2900, 300}, QStringLiteral("credit_money"))
            .bold()
            .right()
            .fmt(QStringLiteral("#,##0.00;(#,##0.00)"))
            .summed(SumScope::Report);
    }
};

// The bare road: the rows read and their strings drawn line by line into a PDF writer.
void barePdf(Connection& conn, const QString& path) {
    QSqlQuery q(conn.database());
    // The rows are read once from first to last, so the driver need not keep those already passed.
    q.setForwardOnly(true);
    require(q.exec(kSql), [&] { return q.lastError().text(); });
    QPdfWriter w(path);
    // At 1440 dots to the inch a Letter page measures 12240 by 15840 units, and the font's 180
    // pixels are an eighth of an inch, or 9 points.
    w.setResolution(1440);
    w.setPageSize(QPageSize(QPageSize::Letter));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&w);
    QFont font(rpt::defaultFontFamily());
    font.setPixelSize(180);
    p.setFont(font);
    double y = 720;
    QVariant term, block;
    auto line = [&](const QString& a, const QString& b, const QString& c) {
        // Keeps an inch free at the foot. Lines start at 720 and step by 330, so the 42nd stands
        // at 14250; the next would be at 14580, beyond 14400, and opens a new page.
        if (y > 15840 - 1440) {
            w.newPage();
            y = 720;
        }
        drawBareText(p, QRectF(645, y, 2000, 300), Qt::AlignLeft, a);
        drawBareText(p, QRectF(2645, y, 5000, 300), Qt::AlignLeft, b);
        drawBareText(p, QRectF(7645, y, 3000, 300), Qt::AlignRight, c);
        y += 330;
    };
    while (q.next()) {
        // Both variables start out empty, so the first row prints both headings. They are set only
        // after the two comparisons, which need the values of the row before.
        if (q.value(0) != term) line(q.value(0).toString(), QString(), QString());
        if (q.value(1) != block) line(q.value(1).toString(), QString(), QString());
        term = q.value(0);
        block = q.value(1);
        line(q.value(2).toString(), q.value(3).toString(),
             rpt::formatValue(q.value(4), QStringLiteral("#,##0.00;(#,##0.00)")));
    }
}

Result run(BenchDatabase& db, Size size) {
    const int rows = size == Size::Full ? 50000 : 2000;
    Connection& conn = db.conn;
    createCustomerTable(conn);
    Result r;
    const double fill = msOf([&] { fillCustomers(conn, 0, rows); });
    r.notes << QStringLiteral("%1 customers written in %2 ms").arg(count(rows)).arg(fill, 0, 'f', 0);

    const QString pdf = db.tempPath() + QStringLiteral("/listing.pdf");
    const QString xlsx = db.tempPath() + QStringLiteral("/listing.xlsx");
    const QString bare = db.tempPath() + QStringLiteral("/bare.pdf");

    // The listing's sums against the engine's: the report total and the credit terms'.
    const Decimal expected = decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(credit_money) FROM tb_ar_person")));
    // Three checks on a finished document: a single report total equal to the database's sum, term
    // subtotals that add up to the same sum, and one id printed for each customer. The amounts are
    // compared as decimals, so they have to agree exactly.
    const auto requireSums = [&](const rpt::ReportDocument& doc) {
        const QVector<rpt::DrawOp> total = doc.opsOf(QStringLiteral("txtTotal"));
        // The size is tested first, so first() is not reached on an empty list.
        require(total.size() == 1 && decimalFromDb(total.first().value) == expected,
                QStringLiteral("the report total is not %1").arg(expected.toString()));
        Decimal terms;
        for (const rpt::DrawOp& op : doc.opsOf(QStringLiteral("txtTermSum"))) terms += decimalFromDb(op.value);
        require(terms == expected,
                QStringLiteral("the credit terms add up to %1, not %2").arg(terms.toString(), expected.toString()));
        require(doc.opsOf(QStringLiteral("txtId")).size() == rows, QStringLiteral("the listing lacks customers"));
    };
    int pages = 0;
    // One whole export: query, layout and file. Each call builds its own listing, because the
    // listing counts its rows while the engine runs and the count is checked afterwards. The page
    // count is overwritten by each call; the one noted below is from the workbook's run.
    auto report = [&](rpt::ExportKind kind, const QString& path) {
        CustomerListing listing;
        const rpt::ReportDocument doc =
            rpt::ReportEngine(listing, std::make_unique<rpt::QueryRows>(conn, rpt::ReportQuery{kSql, {}})).run();
        require(listing.rowCount() == rows, QStringLiteral("the listing counted %1 rows").arg(listing.rowCount()));
        pages = doc.pageCount();
        rpt::exportDocument(doc, kind, path);
    };
    {
        // This run serves only the checks and is not timed, so looking through the document's
        // items adds nothing to the figures.
        CustomerListing listing;
        requireSums(
            rpt::ReportEngine(listing, std::make_unique<rpt::QueryRows>(conn, rpt::ReportQuery{kSql, {}})).run());
    }
    const double toPdf = msOf([&] { report(rpt::ExportKind::Pdf, pdf); });
    const double toXlsx = msOf([&] { report(rpt::ExportKind::Xlsx, xlsx); });
    const double baseline = msOf([&] { barePdf(conn, bare); });  // once, as the report
    // bareXlsx does its own timing and returns the milliseconds, so it is not wrapped in msOf as
    // the PDF baseline is.
    const double cellsBaseline =
        bareXlsx(conn, rpt::ReportQuery{kSql, {}}, db.tempPath() + QStringLiteral("/bare.xlsx"));
    // QFileInfo gives size 0 for a file that does not exist, so this catches a missing file as
    // well as an empty one.
    require(QFileInfo(pdf).size() > 0 && QFileInfo(xlsx).size() > 0, QStringLiteral("no report file written"));

    r.notes << QStringLiteral("%1 pages; PDF %2 KB, workbook %3 KB")
                   .arg(pages)
                   .arg(QFileInfo(pdf).size() / 1024)
                   .arg(QFileInfo(xlsx).size() / 1024);
    // Rows times 1000 over milliseconds: 50,000 rows in 2,000 ms are 25,000 a second.
    r.notes << QStringLiteral("report rows per second: PDF %1, workbook %2, bare query and drawing %3")
                   .arg(count(qint64(rows * 1000.0 / toPdf)))
                   .arg(count(qint64(rows * 1000.0 / toXlsx)))
                   .arg(count(qint64(rows * 1000.0 / baseline)));
    const Baseline drawn{QStringLiteral("query read, strings drawn into a PDF writer"), baseline};
    const Baseline cells{QStringLiteral("query read, cells written by libxlsxwriter"), cellsBaseline};
    r.figures << Figure{QStringLiteral("listing, two group levels, to PDF"), toPdf, {drawn}}
              << Figure{QStringLiteral("listing, two group levels, to .xlsx"), toXlsx, {cells}};
    return r;
}

}  // namespace

Benchmark reportBenchmark() {
    return {QStringLiteral("report"),
            QStringLiteral("a 50,000-row listing (small: 2,000) with two group levels to PDF and to .xlsx, against the "
                           "bare query with QPainter drawing the same strings into a PDF writer"),
            run};
}

}  // namespace bench
