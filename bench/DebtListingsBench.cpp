// The receivable listings on a busy book of receipts: the receipt listing by settled line
// through the report engine to PDF and to .xlsx, against the bare query of the same rows
// drawn by QPainter or written by libxlsxwriter; its first preview page against the bare
// query's first rows. Each figure at a tenth of the receipts and at the whole.
#include "bench/BareReports.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "bench/ReportRuns.h"
#include "db/DbValue.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportOutput.h"
#include "reports/debts/ReceiptListings.h"
#include "schema/CompanySchema.h"

#include <QSqlQuery>

namespace bench {

namespace {

// Each customer has ten receipts of ten settled lines each.
constexpr int kReceiptsPerCustomer = 10;
constexpr int kLinesPerReceipt = 10;

// Customers [from, to) with their receipts and lines, the receipts dated through the year.
void fillReceipts(Connection& conn, qint64 from, qint64 to) {
    Transaction tx(conn);
    const qint64 n = to - from;
    conn.Execute(numbersBelow(n) + QStringLiteral("INSERT INTO tb_ar_person (id, name) SELECT 'C' || (100000 + "
                                                  "x + %1), 'ลูกค้า ' || (x + %1) FROM n")
                                       .arg(from));
    conn.Execute(numbersBelow(n * kReceiptsPerCustomer) +
                 QStringLiteral("INSERT INTO tb_ar_receipt (docno, docdate, personid, pay_chash, pay_transfer, "
                                "pay_psd) SELECT 'R' || (x / %2 + %1) || '-' || (x % %2), (SELECT d FROM bench_days "
                                "WHERE n = (x * 7) % 366), 'C' || (100000 + x / %2 + %1), 100, 2.5, CASE WHEN x % 3 = "
                                "0 THEN 1 ELSE 0 END FROM n")
                     .arg(from)
                     .arg(kReceiptsPerCustomer));
    const int perCustomer = kReceiptsPerCustomer * kLinesPerReceipt;
    conn.Execute(numbersBelow(n * perCustomer) +
                 QStringLiteral("INSERT INTO tb_ar_receipt_sub (docno, rowitem, doctype_ref, apprecord_ref, kind_ref, "
                                "docno_ref, taxno_ref, payment) SELECT 'R' || (x / %2 + %1) || '-' || ((x / %3) % %3), "
                                "x % %3 + 1, 'B', 'AR', '', 'D' || (x / %2 + %1) || '-' || (x % %3), 'T' || (x / %2 + "
                                "%1) || '-' || (x % %3), 10.25 FROM n")
                     .arg(from)
                     .arg(perCustomer)
                     .arg(kLinesPerReceipt));
    tx.commit();
    settleTables(conn, {"tb_ar_person", "tb_ar_receipt", "tb_ar_receipt_sub"});
}

rpt::ReportParams receiptParams() {
    rpt::ReportParams p;
    p.caption = QStringLiteral("receipts");
    rpt::RangeValue dates;
    dates.name = QStringLiteral("txtDate");
    dates.kind = rpt::RangeKind::Date;
    dates.from = QStringLiteral("01/01/2024");
    dates.to = QStringLiteral("31/12/2024");
    rpt::RangeValue persons;
    persons.name = QStringLiteral("txtPersonid");
    p.ranges << dates << persons;
    return p;
}

// The bare road: every settled line of the report's dates, bound as the report binds them,
// with its receipt's figures and the person's name after the person's title, as the listing
// prints it.
rpt::ReportQuery bareReceiptLines(const rpt::ReportQuery& report) {
    require(report.values.size() == 2, QStringLiteral("the listing's query is bound by its dates alone"));
    return {QStringLiteral("SELECT h.docdate, h.docno, l.taxno_ref, LTRIM(COALESCE(x.prefixname, '') || ' ' || "
                           "p.name), l.payment, h.pay_transfer, h.pay_chash, h.pay_cheque, h.pay_psd, h.discount, "
                           "h.pay_other, h.income_other FROM tb_ar_receipt h LEFT JOIN tb_ar_receipt_sub l ON "
                           "l.docno = h.docno LEFT JOIN tb_ar_person p ON p.id = h.personid LEFT JOIN tb_sys_prefix x "
                           "ON x.prefixid = p.prefixid WHERE h.docdate BETWEEN ? AND ? ORDER BY h.docdate, h.docno, "
                           "l.rowitem"),
            report.values};
}

// The listing drawn bare in its band: each line with the date once a day, the number and
// name once a receipt and the tax number once a run of the same, the amount paid and, on a
// receipt's first line, its means of payment, each blank when nought; the count of lines and
// the sums at the end. The places, captions and formats are the listing's layout's.
class BareReceiptBands {
public:
    static constexpr int kMeans = 7;

    BareReceiptBands(const rpt::Layout& l, double marginLeft)
        : m_line(l.detail, marginLeft,
                 {QStringLiteral("txtDocdate"), QStringLiteral("txtDocno"), QStringLiteral("txtTaxno"),
                  QStringLiteral("txtPersonName"), QStringLiteral("txtPayment"), QStringLiteral("txtTransferMoney"),
                  QStringLiteral("txtMoney"), QStringLiteral("txtCheque"), QStringLiteral("txtPsd"),
                  QStringLiteral("txtDiscount"), QStringLiteral("txtOther"), QStringLiteral("txtIncome")}),
          m_end(l.reportFooter, marginLeft,
                {QStringLiteral("txtCount_Grand"), QStringLiteral("txtGrandPayment"),
                 QStringLiteral("txtGrandTransferMoney"), QStringLiteral("txtGrandMoney"),
                 QStringLiteral("txtGrandCheque"), QStringLiteral("txtGrandPsd"), QStringLiteral("txtGrandDiscount"),
                 QStringLiteral("txtGrandOther"), QStringLiteral("txtGrandIncome")}) {}

    QVector<double> lefts() const { return m_line.lefts() + m_end.lefts(); }

    // The rows of bareReceiptLines() read once into the pages or cells, or until a first
    // page image is full.
    template <typename Out>
    void read(QSqlQuery& s, Out& out) const {
        QVariant date;
        QString docno, taxno;
        bool seen = false;
        qint64 lines = 0;
        Decimal paid, means[kMeans];
        while (!bareFilled(out) && s.next()) {
            const QString number = s.value(1).toString();
            const QString tax = s.value(2).toString();
            const bool first = !seen || number != docno;
            const bool sameDate = seen && s.value(0) == date;
            const bool sameTax = !first && tax == taxno;
            date = s.value(0);
            docno = number;
            taxno = tax;
            seen = true;
            const Decimal payment = bareAmount(s.value(4));
            paid += payment;
            BareValue m[kMeans];
            if (first)
                for (int i = 0; i < kMeans; ++i) {
                    const Decimal v = bareAmount(s.value(5 + i));
                    means[i] += v;
                    m[i] = blankZero(v);
                }
            ++lines;
            m_line.put(out,
                       {sameDate ? BareValue() : BareValue(bareDate(date)), first ? BareValue(number) : BareValue(),
                        sameTax ? BareValue() : BareValue(tax), first ? BareValue(s.value(3).toString()) : BareValue(),
                        blankZero(payment), m[0], m[1], m[2], m[3], m[4], m[5], m[6]});
        }
        m_end.put(out, {Decimal(lines), paid, means[0], means[1], means[2], means[3], means[4], means[5], means[6]});
    }

private:
    BareBand m_line, m_end;
};

double bareReceiptFile(Connection& conn, const rpt::ReportQuery& report, const PrintedBands& listing,
                       const QVector<PageText>& page, const QString& path, rpt::ExportKind kind) {
    const BareReceiptBands bands(listing.layout, listing.margins.left);
    return bareBandedFile(conn, bareReceiptLines(report), listing, page, bands.lefts(), path, kind,
                          [&](QSqlQuery& s, auto& out) { bands.read(s, out); });
}

// The bare road's first page: the first 40 of the same rows, which both engines read in the
// listing's order through the receipts' date index and each receipt's lines by their key.
rpt::ReportQuery bareFirstReceiptLines(const rpt::ReportQuery& report) {
    rpt::ReportQuery q = bareReceiptLines(report);
    q.sql += QStringLiteral(" LIMIT 40");
    return q;
}

// The first preview page and the bare one come first, each on a connection of its own before
// anything else reads the rows, so that both first runs are cold; the exports after them.
void measureReceipts(BenchDatabase& db, const QString& dir, qint64 lines, Result& r) {
    Connection& conn = db.conn;
    const QString at = QStringLiteral(" at %1 lines").arg(count(lines));
    const rpt::ReportParams p = receiptParams();
    const rpt::ReportQuery q =
        reports::settlementListingQuery(Side::Sales, reports::SettlementOrder::Date, reports::SettlementShape::Line, p);
    // As its menu prints it: landscape.
    const auto report = [&] {
        return asTheMenuPrints(reports::makeSettlementListing(Side::Sales, reports::SettlementOrder::Date,
                                                              reports::SettlementShape::Line, p),
                               QStringLiteral("Rep_Ar_Receive"), 1, 2);
    };
    double firstPreview = 0;
    const double preview = firstPreviewMs(
        *coldConnection(db), [&] { return report(); }, QStringLiteral("Rep_Ar_Receive"), dir, q, &firstPreview);
    rpt::ReportQuery firstPage = q;
    firstPage.sql += QStringLiteral(" LIMIT 40");
    const std::unique_ptr<rpt::Report> firstReport = report();
    const rpt::ReportDocument firstDoc =
        rpt::ReportEngine(*firstReport, std::make_unique<rpt::QueryRows>(conn, firstPage)).run();
    const QVector<PageText> firstHeads = pageTexts(firstDoc);
    const PrintedBands firstPrinted(*firstReport, firstDoc);
    double firstImageCold = 0;
    double firstImage = 0;
    double firstRows = 0;
    {
        // The first rows drawn in the listing's own band until the page is full, as the
        // preview's first page prints them.
        const BareReceiptBands bands(firstPrinted.layout, firstPrinted.margins.left);
        const std::unique_ptr<Connection> bare = coldConnection(db);
        firstImage = bareFirstPageBands(
            *bare, bareFirstReceiptLines(q), firstHeads, firstPrinted,
            [&](QSqlQuery& s, BarePages& page) { bands.read(s, page); }, &firstImageCold);
        firstRows = bareFirstPage(*bare, bareFirstReceiptLines(q), 40);
    }

    {
        rpt::QueryRows warm(conn, q);
        QVector<QVariant> row;
        while (warm.next(row)) {}
    }
    const Decimal settled = decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(payment) FROM tb_ar_receipt_sub")));
    const Decimal cash = decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(pay_chash) FROM tb_ar_receipt")));
    PrintedBands printed;
    QVector<PageText> heads;
    const auto run = [&](rpt::ExportKind kind, const QString& name) {
        const std::unique_ptr<rpt::Report> rep = report();
        const rpt::ReportDocument doc = exportReport(conn, *rep, q, kind, dir + name);
        if (kind == rpt::ExportKind::Pdf) {
            heads = pageTexts(doc);
            printed = PrintedBands(*rep, doc);
        }
        require(lastValue(doc, "txtGrandPayment") == settled && lastValue(doc, "txtGrandMoney") == cash,
                QStringLiteral("%1 does not add up").arg(name));
    };
    const double pdf = msOf([&] { run(rpt::ExportKind::Pdf, QStringLiteral("receipts.pdf")); });
    const double xlsx = msOf([&] { run(rpt::ExportKind::Xlsx, QStringLiteral("receipts.xlsx")); });
    const double barePdfMs =
        bareReceiptFile(conn, q, printed, heads, dir + QStringLiteral("bare-receipts.pdf"), rpt::ExportKind::Pdf);
    const double bareXlsxMs =
        bareReceiptFile(conn, q, printed, heads, dir + QStringLiteral("bare-receipts.xlsx"), rpt::ExportKind::Xlsx);
    r.notes << QStringLiteral("receipts by settled line%1: %2 pages").arg(at).arg(printed.pages);
    r.figures << bandedFileFigures(QStringLiteral("receipts by settled line"), at, pdf, barePdfMs, xlsx, bareXlsxMs)
              << Figure{QStringLiteral("receipts preview, first page") + at,
                        preview,
                        {{QStringLiteral("bare query, first 40 rows through the date index"), firstRows},
                         {QStringLiteral("bare first rows drawn in the listing's band to a page image"), firstImage},
                         firstPageGoal()}};
    addFirstPreview(r, preview, firstPreview, firstImageCold);
}

Result run(BenchDatabase& db, Size size) {
    const qint64 customers = size == Size::Full ? 10000 : 100;
    const qint64 linesPerCustomer = kReceiptsPerCustomer * kLinesPerReceipt;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    fillDays(conn);
    Result r;
    const QString dir = db.tempPath() + QLatin1Char('/');
    double fill = msOf([&] { fillReceipts(conn, 0, customers / 10); });
    r.notes << QStringLiteral("%1 customers, %2 receipts, %3 settlement lines written in %4 ms")
                   .arg(count(customers / 10), count(customers / 10 * kReceiptsPerCustomer),
                        count(customers / 10 * linesPerCustomer))
                   .arg(fill, 0, 'f', 0);
    measureReceipts(db, dir, customers / 10 * linesPerCustomer, r);
    fill = msOf([&] { fillReceipts(conn, customers / 10, customers); });
    r.notes << QStringLiteral("%1 customers, %2 receipts, %3 settlement lines in all, the rest written in %4 ms")
                   .arg(count(customers), count(customers * kReceiptsPerCustomer), count(customers * linesPerCustomer))
                   .arg(fill, 0, 'f', 0);
    measureReceipts(db, dir, customers * linesPerCustomer, r);
    return r;
}

}  // namespace

Benchmark debtListingsBenchmark() {
    return {QStringLiteral("debt-listings"),
            QStringLiteral("the receipt listing by settled line to PDF and .xlsx and its first preview page, at "
                           "100,000 and 1,000,000 settlement lines in 10,000 and 100,000 receipts (small: 1,000 and "
                           "10,000 lines), against the bare query drawn by QPainter or written by libxlsxwriter and "
                           "the bare query's first rows"),
            run};
}

}  // namespace bench
