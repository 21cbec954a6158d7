// The sales and the purchase reports on a company of many lines of every kind of the
// side: the net sales (purchases) by line and the year and month summaries through the
// report engine to PDF and to .xlsx, against the same query read bare with QPainter
// drawing the same strings (PDF) or libxlsxwriter writing the same cells (.xlsx); and
// the preview's first page against the bare query's first page of rows. Both sides run
// the same steps on the same shape of company; the report's side takes the program's own
// road (the query's cursor, the engine, the spooled pages, the file or the window).
#include "bench/BareReports.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "bench/ReportRuns.h"
#include "core/Side.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportFormat.h"
#include "reportengine/ReportOutput.h"
#include "reportengine/ReportRunner.h"
#include "reportengine/ReportViewer.h"
#include "reportengine/XlsxLibrary.h"
#include "reports/trading/SalesAnalyses.h"
#include "schema/CompanySchema.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace bench {

namespace {

constexpr int kLinesPerDocument = 10;
constexpr int kProducts = 500;
constexpr int kPersons = 1000;
constexpr int kRowsPerInsert = 100;

// The four kinds: cash and credit documents take four in ten documents each, increases
// and returns one each.
struct Kind {
    const char* header;
    const char* lines;
    const char* amountColumn;
};
using Kinds = Kind[4];
const Kinds& kindsOf(Side side) {
    static const Kinds sales = {{"tb_sal_salecash", "tb_sal_salecash_sub", "afterdiscount"},
                                {"tb_sal_saledebit", "tb_sal_saledebit_sub", "afterdiscount"},
                                {"tb_sal_saleinc", "tb_sal_saleinc_sub", "amount"},
                                {"tb_sal_salereturn", "tb_sal_salereturn_sub", "amount"}};
    static const Kinds purchases = {{"tb_pur_purchase_cash", "tb_pur_purchase_cash_sub", "afterdiscount"},
                                    {"tb_pur_purchase_debit", "tb_pur_purchase_debit_sub", "afterdiscount"},
                                    {"tb_pur_purchase_inc", "tb_pur_purchase_inc_sub", "amount"},
                                    {"tb_pur_purchase_return", "tb_pur_purchase_return_sub", "amount"}};
    return side == Side::Purchase ? purchases : sales;
}
// The person code of the side: customers C0000.., suppliers V0000...
QString personCode(Side side, int i) {
    return (side == Side::Purchase ? QStringLiteral("V") : QStringLiteral("C")) +
           QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
}
int kindOf(int doc) {
    const int m = doc % 10;
    return m < 4 ? 0 : m < 8 ? 1 : m == 8 ? 2 : 3;
}

QString many(const QString& head, int columns, int rows) {
    QStringList marks(columns, QStringLiteral("?"));
    const QString row = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    return head + QStringList(rows, row).join(QStringLiteral(", "));
}

void fillMasters(Connection& conn, Side side, bool withProducts = true) {
    Transaction tx(conn);
    for (int i = 0; i < kProducts && withProducts; ++i)
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, groupid) VALUES (?, ?, ?)"),
                     {QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("สินค้า %1").arg(i),
                      QStringLiteral("G%1").arg(i % 20)});
    for (int i = 0; i < kPersons; ++i)
        conn.Execute(QStringLiteral("INSERT INTO %1 (id, name) VALUES (?, ?)").arg(personTable(side)),
                     {personCode(side, i),
                      (side == Side::Purchase ? QStringLiteral("ผู้ขาย %1") : QStringLiteral("ลูกค้า %1")).arg(i)});
    if (withProducts) conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'ชิ้น')"));
    tx.commit();
}

// Documents [0, n) with their lines, dated over 2023 and 2024.
void fillDocuments(Connection& conn, int n, Side side) {
    const Kinds& kinds = kindsOf(side);
    // A sale names its salesperson; a purchase has none.
    const bool sales = side == Side::Sales;
    const int headColumns = sales ? 7 : 6;
    const Dialect& d = conn.dialect();
    auto money = [&](qint64 satang) { return d.toParam(QVariant::fromValue(Decimal::fromRaw(satang * 100))); };
    Transaction tx(conn);
    for (int k = 0; k < 4; ++k) {
        QVector<int> docs;
        for (int i = 0; i < n; ++i)
            if (kindOf(i) == k) docs << i;
        const QString head = QStringLiteral(
                                 "INSERT INTO %1 (docno, docdate, personid, %3discount, %2, amountvat) "
                                 "VALUES ")
                                 .arg(QLatin1String(kinds[k].header), QLatin1String(kinds[k].amountColumn),
                                      sales ? QStringLiteral("saleid, ") : QString());
        const QString lineHead = QStringLiteral(
                                     "INSERT INTO %1 (docno, productid, productname, storeid, quantity, priceperunit, "
                                     "discount, total, unit, "
                                     "rowitem) VALUES ")
                                     .arg(QLatin1String(kinds[k].lines));
        QSqlQuery h(conn.database()), l(conn.database());
        int at = 0;
        while (at < docs.size()) {
            const int take = qMin(kRowsPerInsert / kLinesPerDocument, int(docs.size()) - at);
            require(h.prepare(many(head, headColumns, take)), [&] { return h.lastError().text(); });
            require(l.prepare(many(lineHead, 10, take * kLinesPerDocument)), [&] { return l.lastError().text(); });
            int hp = 0, lp = 0;
            for (int t = 0; t < take; ++t) {
                const int doc = docs[at + t];
                const QString no = QStringLiteral("D%1").arg(doc, 7, 10, QLatin1Char('0'));
                qint64 sum = 0;
                for (int r = 0; r < kLinesPerDocument; ++r) {
                    const int product = (doc * 7 + r * 13) % kProducts;
                    const qint64 qty = 1 + (doc + r) % 5;
                    const qint64 price = 1000 + product * 37;  // satang
                    sum += qty * price;
                    for (const QVariant& v :
                         {QVariant(no), QVariant(QStringLiteral("P%1").arg(product, 4, 10, QLatin1Char('0'))),
                          QVariant(QStringLiteral("สินค้า %1").arg(product)), QVariant(QStringLiteral("S1")),
                          money(qty * 100), money(price), money(0), money(qty * price), QVariant(QStringLiteral("U1")),
                          QVariant(r + 1)})
                        l.bindValue(lp++, v);
                }
                const QDate date = QDate(2023, 1, 1).addDays(doc % 730);
                QVariantList values{no, date, personCode(side, doc % kPersons)};
                if (sales) values << QStringLiteral("S%1").arg(doc % 7);
                values << money(0) << money(sum) << money(sum * 7 / 100);
                for (const QVariant& v : values) h.bindValue(hp++, v);
            }
            require(h.exec(), [&] { return h.lastError().text(); });
            require(l.exec(), [&] { return l.lastError().text(); });
            at += take;
        }
    }
    tx.commit();
    for (const Kind& k : kinds) settleTables(conn, {k.header, k.lines});
}

rpt::ReportParams periodParams(bool month) {
    rpt::ReportParams p;
    p.options.insert(QStringLiteral("cboYear.text"), QStringLiteral("2024"));
    if (month) {
        p.options.insert(QStringLiteral("cboMonth"), 2);
        p.options.insert(QStringLiteral("cboMonth.text"), QStringLiteral("มีนาคม"));
    }
    return p;
}

// Net sales or purchases by line drawn bare in the report's bands: each day's head, each
// product's head within the day, its lines (the discounts blank when nought), the product's
// foot of quantity and sums, the day's foot of its products' count and sums; the count of
// days and the sums at the end. The places, captions and formats are the report's layout's.
class BareNetLineBands {
public:
    BareNetLineBands(const rpt::Layout& l, double marginLeft, Side side)
        : m_sales(side == Side::Sales),
          m_dayHead(l.groups.at(0).header, marginLeft, {QStringLiteral("txtDocdate")}),
          m_productHead(
              l.groups.at(1).header, marginLeft,
              {QStringLiteral("txtproductid"), QStringLiteral("txtproductname"), QStringLiteral("txtunitname")}),
          m_line(l.detail, marginLeft,
                 {QStringLiteral("txtdocno"), QStringLiteral("txtother"),
                  m_sales ? QStringLiteral("txtsaleid") : QString(), QStringLiteral("txtquantity"),
                  QStringLiteral("txtpriceperunit"), QStringLiteral("txtdiscount_sub"), QStringLiteral("txttotal"),
                  m_sales ? QStringLiteral("txtavgdiscount") : QStringLiteral("txtdiscount"),
                  QStringLiteral("txtnetamount")}),
          m_productFoot(
              l.groups.at(1).footer, marginLeft,
              {QStringLiteral("txtSumQuantity"), QStringLiteral("txtSumTotal"), QStringLiteral("txtSumNetamount")}),
          m_dayFoot(l.groups.at(0).footer, marginLeft,
                    {QStringLiteral("txtCount_Sub"), QStringLiteral("txtSumTotal_Group"),
                     QStringLiteral("txtSumNetamount_Group")}),
          m_end(l.reportFooter, marginLeft,
                {QStringLiteral("txtCount_Grand"), QStringLiteral("txtGrandTotal"),
                 QStringLiteral("txtGrandNetamount")}) {}

    QVector<double> lefts() const {
        QVector<double> out;
        for (const BareBand* b : {&m_dayHead, &m_productHead, &m_line, &m_productFoot, &m_dayFoot, &m_end})
            out << b->lefts();
        return out;
    }

    // The rows of the bare query read once into the pages or cells, its columns found by name.
    template <typename Rows, typename Out>
    void read(Rows& s, Out& out) const {
        const QSqlRecord rec = s.record();
        const auto at = [&](const char* name) { return rec.indexOf(QLatin1String(name)); };
        const int date = at("docdate"), product = at("productid"), productName = at("productname"),
                  unit = at("unitname"), docno = at("docno"), person = at("personid"), sale = at("saleid"),
                  quantity = at("quantity"), price = at("priceperunit"), lineDiscount = at("discount_sub"),
                  total = at("total"), discount = at(m_sales ? "avgdiscount" : "discount"), net = at("netamount");
        QVariant day, item;
        bool first = true;
        qint64 days = 0, products = 0;
        Decimal productQuantity, productTotal, productNet, dayTotal, dayNet, grandTotal, grandNet;
        const auto productFoot = [&] {
            m_productFoot.put(out, {productQuantity, productTotal, productNet});
            dayTotal += productTotal;
            dayNet += productNet;
        };
        const auto dayFoot = [&] {
            m_dayFoot.put(out, {Decimal(products), dayTotal, dayNet});
            grandTotal += dayTotal;
            grandNet += dayNet;
        };
        while (!bareFilled(out) && s.next()) {
            const bool newDay = first || s.value(date) != day;
            if (newDay || s.value(product) != item) {
                if (!first) productFoot();
                if (!first && newDay) dayFoot();
                if (newDay) {
                    day = s.value(date);
                    ++days;
                    products = 0;
                    dayTotal = dayNet = Decimal();
                    m_dayHead.put(out, {bareDate(day)});
                }
                first = false;
                item = s.value(product);
                ++products;
                productQuantity = productTotal = productNet = Decimal();
                m_productHead.put(out, {item.toString(), s.value(productName).toString(), s.value(unit).toString()});
            }
            const Decimal q = bareAmount(s.value(quantity)), t = bareAmount(s.value(total)),
                          n = bareAmount(s.value(net));
            productQuantity += q;
            productTotal += t;
            productNet += n;
            m_line.put(out,
                       {s.value(docno).toString(), s.value(person).toString(),
                        m_sales ? BareValue(s.value(sale).toString()) : BareValue(), q, bareAmount(s.value(price)),
                        blankZero(bareAmount(s.value(lineDiscount))), t, blankZero(bareAmount(s.value(discount))), n});
        }
        if (!first) {
            productFoot();
            dayFoot();
        }
        m_end.put(out, {Decimal(days), grandTotal, grandNet});
    }

private:
    bool m_sales;
    BareBand m_dayHead, m_productHead, m_line, m_productFoot, m_dayFoot, m_end;
};

// The net lines' first preview page on screen, the bare first 40 rows of the same query
// and those rows drawn in the report's bands to a page image with its page texts until the
// page is full: each the fastest of kFirstPageRuns, and the first of the previews and of the
// bare images. Each side runs on a cold connection of its own, the preview first, on a query
// the company has not yet read, as a user's first preview does.
struct FirstPage {
    double preview = 0;
    double rows = 0;
    double image = 0;
    double firstPreview = 0;
    double firstImage = 0;
};
// The bare page reads each kind's statement of the report, in its order through its date
// index, with a limit, and merges the kinds by date as the report does: neither engine reads
// the kinds in one union ordered by the kind without sorting a date's (SQLite) or every date's
// (PostgreSQL) lines of every kind before the first row.
FirstPage firstPageAndBareRows(BenchDatabase& db, Connection& conn,
                               const std::function<std::unique_ptr<rpt::Report>()>& make, Side side,
                               const rpt::ReportQuery& byLine) {
    constexpr int kRows = 40;
    FirstPage f;
    f.preview = firstPreviewMs(
        *coldConnection(db), make,
        side == Side::Sales ? QStringLiteral("Rep_Sal_Summary_Sale") : QStringLiteral("Rep_Po_Summary_Purchase"),
        db.tempPath(), byLine, &f.firstPreview);
    // The page texts and bands of a report of the first rows.
    QVector<PageText> heads;
    PrintedBands printed;
    {
        rpt::QueryRows read(conn, byLine);
        rpt::ReportRows firstRows(read.columns());
        QVector<QVariant> row;
        while (firstRows.count() < kRows && read.next(row)) firstRows.append(row);
        const std::unique_ptr<rpt::Report> rep = make();
        const rpt::ReportDocument doc = rpt::ReportEngine(*rep, firstRows.source()).run();
        heads = pageTexts(doc);
        printed = PrintedBands(*rep, doc);
        // The first rows fill more than the first page, as the bare page's reads must.
        require(doc.pageCount() > 1, QStringLiteral("the first %1 rows fit on one page").arg(kRows));
    }
    const std::unique_ptr<Connection> bare = coldConnection(db);
    // The kinds' joins as written, as the program's cursors plan them, for the session.
    if (bare->engine() == DbEngine::PostgreSQL) bare->Execute(QStringLiteral("SET join_collapse_limit = 1"));
    QVector<rpt::ReportQuery> kinds = reports::netSalesByDateKinds(conn.dialect(), rpt::ReportParams(), side);
    for (rpt::ReportQuery& k : kinds) k.sql += QStringLiteral(" LIMIT %1").arg(kRows);
    const auto before = [&d = bare->dialect()](const QVariant& a, const QVariant& b) {
        return reports::netKindDateBefore(d, a, b);
    };
    // Drawn in the report's bands, as the preview's page prints them, until the page is full.
    const BareNetLineBands bands(printed.layout, printed.margins.left, side);
    f.image = bareFirstPageMergedBands(
        *bare, kinds, before, heads, printed, [&](MergedRows& rows, BarePages& page) { bands.read(rows, page); },
        &f.firstImage);
    f.rows = bareFirstPageMerged(*bare, kinds, kRows, before);
    return f;
}

// The bare statement of every net line by date: the kinds' statements of the report in one
// union, sorted in the report's order.
rpt::ReportQuery bareLinesByDate(Connection& conn, Side side, const rpt::ReportQuery& byLine) {
    rpt::ReportQuery all;
    QStringList kinds;
    for (const rpt::ReportQuery& k : reports::netSalesByDateKinds(conn.dialect(), rpt::ReportParams(), side)) {
        kinds << QStringLiteral("SELECT * FROM (%1) k%2").arg(k.sql).arg(kinds.size());
        all.values << k.values;
    }
    // The report's columns, without the date the kinds are merged by.
    QStringList columns;
    const QStringList given = rpt::QueryRows(conn, byLine).columns();
    for (const QString& c : given) columns << QStringLiteral("t.") + c;
    all.sql = QStringLiteral("SELECT %1 FROM (%2) t ORDER BY t.docdate, t.doctype, t.docno, t.productid, t.rowitem")
                  .arg(columns.join(QStringLiteral(", ")), kinds.join(QStringLiteral(" UNION ALL ")));
    return all;
}

double bareNetLinesFile(Connection& conn, const rpt::ReportQuery& q, const PrintedBands& printed, Side side,
                        const QVector<PageText>& page, const QString& path, rpt::ExportKind kind) {
    const BareNetLineBands bands(printed.layout, printed.margins.left, side);
    return bareBandedFile(conn, q, printed, page, bands.lefts(), path, kind,
                          [&](QSqlQuery& s, auto& out) { bands.read(s, out); });
}

// The figures of a first page, the first preview's after the fastest one's.
void addFirstPage(Result& r, const QString& name, const FirstPage& f) {
    r.figures << Figure{name,
                        f.preview,
                        {{QStringLiteral("bare query of the first 40 rows"), f.rows},
                         {QStringLiteral("bare first rows drawn in the report's bands to a page image"), f.image},
                         firstPageGoal()}};
    addFirstPreview(r, f.preview, f.firstPreview, f.firstImage);
}

// With BENCH_FIRST_PAGE_ONLY set, the report benchmarks time only their preview's first page.
bool firstPageOnly() { return qEnvironmentVariableIsSet("BENCH_FIRST_PAGE_ONLY"); }

Result run(BenchDatabase& db, Size size, Side side) {
    const bool sales = side == Side::Sales;
    const int documents = size == Size::Full ? 100000 : 500;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    Result r;
    const double fill = msOf([&] {
        fillMasters(conn, side);
        fillDocuments(conn, documents, side);
    });
    r.notes << QStringLiteral("%1 documents, %2 %4 lines written in %3 ms")
                   .arg(count(documents), count(qint64(documents) * kLinesPerDocument))
                   .arg(fill, 0, 'f', 0)
                   .arg(sales ? QStringLiteral("sale") : QStringLiteral("purchase"));
    r.notes << firstPageNote(QString(), QStringLiteral("anything reads its query"));

    // The report's own net total against the engine's sum of the same rule.
    const Decimal expected =
        decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(%1) FROM %2 v WHERE COALESCE(v.productid, '') <> ''")
                                      .arg(reports::netAmountSql(conn.dialect()), reports::netLinesView(side))));

    const rpt::ReportParams none;
    const rpt::ReportQuery byLine =
        reports::netSalesQuery(conn.dialect(), reports::NetSalesKey::DocDate, false, none, side);
    const rpt::ReportQuery year = reports::periodSummaryQuery(conn.dialect(), false, true, periodParams(false), side);
    const rpt::ReportQuery month = reports::periodSummaryQuery(conn.dialect(), true, false, periodParams(true), side);

    // The program's road: the query's cursor through the engine into the spooled pages,
    // then the file.
    PrintedBands printed;
    QVector<PageText> heads;
    auto report = [&](const std::function<std::unique_ptr<rpt::Report>()>& make, const rpt::ReportQuery& q,
                      const char* totalItem, rpt::ExportKind kind, const QString& path, bool check) {
        std::unique_ptr<rpt::Report> rep = make();
        const rpt::ReportDocument doc = rpt::ReportEngine(*rep, std::make_unique<rpt::QueryRows>(conn, q)).run();
        if (kind == rpt::ExportKind::Pdf) {
            heads = pageTexts(doc);
            printed = PrintedBands(*rep, doc);
        }
        rpt::exportDocument(doc, kind, path);
        if (check) {
            // The grand total stands on the last page.
            QVector<Decimal> totals;
            const rpt::PageRef last = doc.page(doc.pageCount() - 1);
            for (const rpt::DrawOp& op : last->ops)
                if (op.itemName == QLatin1String(totalItem)) totals << decimalFromDb(op.value);
            require(totals == QVector<Decimal>{expected},
                    QStringLiteral("the net total is not %1").arg(expected.toString()));
        }
    };
    const auto netSales = [&] { return reports::makeNetSalesReport(reports::NetSalesKey::DocDate, false, none, side); };
    const auto yearly = [&] { return reports::makePeriodSummaryReport(false, true, periodParams(false), side); };
    const auto monthly = [&] { return reports::makePeriodSummaryReport(true, false, periodParams(true), side); };
    const QString dir = db.tempPath() + QLatin1Char('/');

    // The preview first, as a user opens the report: from the query to its first page on
    // screen, the rest still to build; the runner's own road (the query's cursor, the first
    // page, the window). Its first run finds none of the report's texts shaped.
    const FirstPage first = firstPageAndBareRows(db, conn, netSales, side, byLine);
    const QString net = sales ? QStringLiteral("net sales") : QStringLiteral("net purchases");
    if (firstPageOnly()) {
        addFirstPage(r, net + QStringLiteral(" preview, first page"), first);
        return r;
    }

    // Each query read once through before the exports, so that neither road finds the engine cold.
    for (const rpt::ReportQuery* q : {&byLine, &year, &month}) {
        rpt::QueryRows rows(conn, *q);
        QVector<QVariant> row;
        while (rows.next(row)) {}
    }

    const double lineToPdf =
        msOf([&] { report(netSales, byLine, "txtGrandNetamount", rpt::ExportKind::Pdf, dir + "lines.pdf", true); });
    const PrintedBands linePrint = printed;
    const QVector<PageText> lineHeads = heads;
    const double lineToXlsx =
        msOf([&] { report(netSales, byLine, "txtGrandNetamount", rpt::ExportKind::Xlsx, dir + "lines.xlsx", false); });
    const rpt::ReportQuery bareLines = bareLinesByDate(conn, side, byLine);
    const double lineBarePdf =
        bareNetLinesFile(conn, bareLines, linePrint, side, lineHeads, dir + "bare-lines.pdf", rpt::ExportKind::Pdf);
    const double lineBareXlsx =
        bareNetLinesFile(conn, bareLines, linePrint, side, lineHeads, dir + "bare-lines.xlsx", rpt::ExportKind::Xlsx);

    const double yearToPdf =
        msOf([&] { report(yearly, year, "txtGrandtotal", rpt::ExportKind::Pdf, dir + "year.pdf", false); });
    const QVector<PageText> yearHeads = heads;
    const double yearToXlsx =
        msOf([&] { report(yearly, year, "txtGrandtotal", rpt::ExportKind::Xlsx, dir + "year.xlsx", false); });
    const double yearBarePdf = barePdf(conn, year, dir + "bare-year.pdf", yearHeads);
    const double yearBareXlsx = bareXlsx(conn, year, dir + "bare-year.xlsx");
    const double monthToPdf =
        msOf([&] { report(monthly, month, "txtGrandtotal", rpt::ExportKind::Pdf, dir + "month.pdf", false); });
    const QVector<PageText> monthHeads = heads;
    const double monthToXlsx =
        msOf([&] { report(monthly, month, "txtGrandtotal", rpt::ExportKind::Xlsx, dir + "month.xlsx", false); });
    const double monthBarePdf = barePdf(conn, month, dir + "bare-month.pdf", monthHeads);
    const double monthBareXlsx = bareXlsx(conn, month, dir + "bare-month.xlsx");

    const QString person = sales ? QStringLiteral("customer") : QStringLiteral("supplier");
    r.notes << QStringLiteral("%4 by line: %1 pages, PDF %2 KB; year summary %3 KB")
                   .arg(linePrint.pages)
                   .arg(QFileInfo(dir + "lines.pdf").size() / 1024)
                   .arg(QFileInfo(dir + "year.pdf").size() / 1024)
                   .arg(net);
    const QString drawn = QStringLiteral("bare query, shaped runs");
    const QString cells = QStringLiteral("bare query, libxlsxwriter cells");
    r.figures << bandedFileFigures(net + QStringLiteral(" by line"), QString(), lineToPdf, lineBarePdf, lineToXlsx,
                                   lineBareXlsx)
              << Figure{QStringLiteral("year summary by product to PDF"), yearToPdf, {{drawn, yearBarePdf}}}
              << Figure{QStringLiteral("year summary by product to .xlsx"), yearToXlsx, {{cells, yearBareXlsx}}}
              << Figure{QStringLiteral("month summary by %1 to PDF").arg(person), monthToPdf, {{drawn, monthBarePdf}}}
              << Figure{
                     QStringLiteral("month summary by %1 to .xlsx").arg(person), monthToXlsx, {{cells, monthBareXlsx}}};
    addFirstPage(r, net + QStringLiteral(" preview, first page"), first);
    return r;
}

// The first preview page of net sales and net purchases by date alone, on one company of
// both sides: the program's road against the bare first rows of its query, and, as a note,
// the first rows of the net lines view sorted whole.
Result runFirstPages(BenchDatabase& db, Size size) {
    const int documents = size == Size::Full ? 100000 : 500;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    Result r;
    const double fill = msOf([&] {
        for (const Side side : {Side::Sales, Side::Purchase}) {
            fillMasters(conn, side, side == Side::Sales);
            fillDocuments(conn, documents, side);
        }
    });
    r.notes << QStringLiteral("%1 sale and %1 purchase lines written in %2 ms")
                   .arg(count(qint64(documents) * kLinesPerDocument))
                   .arg(fill, 0, 'f', 0);
    r.notes << firstPageNote(QString(), QStringLiteral("anything reads its query"));
    const rpt::ReportParams none;
    for (const Side side : {Side::Sales, Side::Purchase}) {
        const bool sales = side == Side::Sales;
        const rpt::ReportQuery byLine =
            reports::netSalesQuery(conn.dialect(), reports::NetSalesKey::DocDate, false, none, side);
        const auto netSales = [&] {
            return reports::makeNetSalesReport(reports::NetSalesKey::DocDate, false, none, side);
        };
        const FirstPage first = firstPageAndBareRows(db, conn, netSales, side, byLine);
        rpt::ReportQuery sorted;
        sorted.sql = QStringLiteral(
                         "SELECT * FROM %1 v WHERE COALESCE(v.productid, '') <> '' ORDER BY v.docdate, "
                         "v.doctype, v.docno, v.productid LIMIT 40")
                         .arg(reports::netLinesView(side));
        const double wholeSort = bareFirstPage(conn, sorted, 40);
        const QString net = sales ? QStringLiteral("net sales") : QStringLiteral("net purchases");
        r.notes << QStringLiteral("%1: the first 40 rows of the net lines view sorted whole take %2 ms")
                       .arg(net)
                       .arg(wholeSort, 0, 'f', 2);
        addFirstPage(r, net + QStringLiteral(" by date, first preview page"), first);
    }
    return r;
}

// Net sales by line to .xlsx alone, the program's road against the bare query's cells: the
// sales reports' spreadsheet figure without their PDFs and summaries.
Result runXlsx(BenchDatabase& db, Size size) {
    const int documents = size == Size::Full ? 100000 : 500;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    Result r;
    const double fill = msOf([&] {
        fillMasters(conn, Side::Sales);
        fillDocuments(conn, documents, Side::Sales);
    });
    r.notes << QStringLiteral("%1 documents, %2 sale lines written in %3 ms")
                   .arg(count(documents), count(qint64(documents) * kLinesPerDocument))
                   .arg(fill, 0, 'f', 0);
    const rpt::ReportParams none;
    const rpt::ReportQuery byLine =
        reports::netSalesQuery(conn.dialect(), reports::NetSalesKey::DocDate, false, none, Side::Sales);
    {
        rpt::QueryRows rows(conn, byLine);
        QVector<QVariant> row;
        while (rows.next(row)) {}
    }
    const QString dir = db.tempPath() + QLatin1Char('/');
    const double toXlsx = msOf([&] {
        std::unique_ptr<rpt::Report> rep =
            reports::makeNetSalesReport(reports::NetSalesKey::DocDate, false, none, Side::Sales);
        exportReport(conn, *rep, byLine, rpt::ExportKind::Xlsx, dir + "lines.xlsx");
    });
    const double bare = bareXlsx(conn, bareLinesByDate(conn, Side::Sales, byLine), dir + "bare-lines.xlsx");
    r.notes << QStringLiteral("workbooks: the report's %1 KB, the bare query's %2 KB")
                   .arg(QFileInfo(dir + "lines.xlsx").size() / 1024)
                   .arg(QFileInfo(dir + "bare-lines.xlsx").size() / 1024);
    r.figures << Figure{QStringLiteral("net sales by line to .xlsx"),
                        toXlsx,
                        {{QStringLiteral("bare query, libxlsxwriter cells"), bare}}};
    return r;
}

}  // namespace

Benchmark salesReportsBenchmark() {
    return {QStringLiteral("sales-reports"),
            QStringLiteral("net sales by line and the year and month summaries over 1,000,000 sale lines in 100,000 "
                           "documents (small: 5,000 in 500) to PDF and .xlsx, against the bare query drawn by QPainter "
                           "or written by libxlsxwriter; the preview's first page against the query's first rows"),
            [](BenchDatabase& db, Size size) { return run(db, size, Side::Sales); }};
}

Benchmark purchaseReportsBenchmark() {
    return {QStringLiteral("purchase-reports"),
            QStringLiteral("net purchases by line and the year and month summaries over 1,000,000 purchase lines in "
                           "100,000 documents (small: 5,000 in 500) to PDF and .xlsx, against the bare query drawn by "
                           "QPainter or written by libxlsxwriter; the preview's first page against the query's first "
                           "rows"),
            [](BenchDatabase& db, Size size) { return run(db, size, Side::Purchase); }};
}

Benchmark tradingFirstPagesBenchmark() {
    return {QStringLiteral("trading-first-pages"),
            QStringLiteral("the first preview page of net sales and of net purchases by date over 1,000,000 lines of "
                           "each side in 100,000 documents (small: 5,000 in 500), against the bare first rows of the "
                           "same query"),
            [](BenchDatabase& db, Size size) { return runFirstPages(db, size); }};
}

Benchmark salesXlsxBenchmark() {
    return {QStringLiteral("sales-xlsx"),
            QStringLiteral("net sales by line over 1,000,000 sale lines in 100,000 documents (small: 5,000 in 500) to "
                           ".xlsx alone, against the bare query written by libxlsxwriter"),
            [](BenchDatabase& db, Size size) { return runXlsx(db, size); }};
}

}  // namespace bench
