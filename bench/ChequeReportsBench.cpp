// The received cheques by due date through the report engine to PDF and to .xlsx, against
// the bare query of the same rows drawn by QPainter or written by libxlsxwriter; at a tenth
// of the register and at the whole, so that the ratios can be compared.
#include "bench/BareReports.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "bench/ReportRuns.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportFormat.h"
#include "reportengine/ReportOutput.h"
#include "reports/bank/ChequeLayouts.h"
#include "reports/bank/ChequeReportDialogs.h"
#include "schema/CompanySchema.h"

#include <limits>

namespace bench {

namespace {

// Measures a listing of received cheques, grouped by due date, exported to PDF and .xlsx by the
// report engine and by two hand-written writers. run fills a tenth of the register, calls measure,
// fills the rest and calls it again on the same database. measure exports through the engine
// first, because the bare writers reuse the heading texts taken from its PDF document. Both bare
// writers walk the rows of bareListing in due date order and close a group when the date changes,
// so they depend on that query's sorting and column order.
constexpr int kChequesPerDocument = 5;
constexpr int kCustomers = 200;

// Customers get the codes C1000 to C1199, the range that fillCheques cycles through; bank KTB and
// branch BR1 are shared by all cheques. The days go in here too, since fillCheques takes its dates
// from bench_days.
void fillMasters(Connection& conn) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('KTB', 'กรุงไทย')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('BR1', 'สีลม')"));
    conn.Execute(numbersBelow(kCustomers) +
                 QStringLiteral("INSERT INTO tb_ar_person (id, name) SELECT 'C' || (1000 + x), "
                                "'ลูกค้า ' || x FROM n"));
    fillDays(conn);
    tx.commit();
}

// Received cheques [from, to): five to a document, in hand, cleared or returned, due
// through the year.
void fillCheques(Connection& conn, qint64 from, qint64 to) {
    Transaction tx(conn);
    conn.Execute(
        numbersBelow(to - from) +
        QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, doctype, docno, bookid, rowitem, docdate, personid, "
                       "bankid, bankbranchid, chqno, chqdate, chqstatus, amount, inout, status) SELECT 'CHQ', 'CHQ', "
                       "'R' || ((x + %1) / %2), '', (x + %1) % %2 + 1, (SELECT d FROM bench_days WHERE bench_days.n = "
                       "((x + %1) / %2) % 366), 'C' || (1000 + (x + %1) % %3), 'KTB', 'BR1', 'Q' || (x + %1), "
                       "(SELECT d FROM bench_days WHERE bench_days.n = ((x + %1) * 7) % 366), CASE (x + %1) % 3 WHEN "
                       "0 THEN 'W' WHEN 1 THEN 'P' ELSE 'R' END, ((x + %1) % 1000) + 0.25, 'I', 'N' FROM n")
            .arg(from)
            .arg(kChequesPerDocument)
            .arg(kCustomers));
    tx.commit();
    if (conn.engine() == DbEngine::PostgreSQL) conn.Execute(QStringLiteral("ANALYZE tb_chq_chequetrans"));
}

// The bare road: the register's rows by due date with the names the listing prints.
rpt::ReportQuery bareListing() {
    return {QStringLiteral("SELECT t.chqdate, t.chqno, t.bankid, br.bankbranchname, t.docdate, t.docno, p.name, "
                           "t.amount FROM tb_chq_chequetrans t LEFT JOIN tb_sys_bankbranch br ON br.bankbranchid = "
                           "t.bankbranchid LEFT JOIN tb_ar_person p ON p.id = t.personid WHERE t.inout = 'I' AND "
                           "t.status = 'N' ORDER BY t.chqdate, t.chqno, t.bankid"),
            {}};
}

// Where the listing prints its texts, in twips from the paper's edge: the columns of a row,
// the due date's first, the amount's last; the counts and captions of the footers.
constexpr double kBand = 10935;
constexpr double kColumnLefts[] = {645, 1645, 2945, 3645, 5245, 6245, 7545, 10180};
// Each left plus its width gives the next left (645 + 1000 = 1645), and the last column ends at
// 11580, where a rule of kBand from 645 ends too. Change a width and the lefts after it must move.
constexpr double kColumnWidths[] = {1000, 1300, 700, 1600, 1000, 1300, 2635, 1400};
constexpr double kCaptionLeft = 645, kCountLeft = 1665, kAfterLeft = 2285;
// Leaves 12370 twips of body, room for 37 rows of 330.
constexpr double kBodyTop = 720 + 2030, kBodyBottom = 15840 - 720;
const QString kMoney = QStringLiteral("#,##0.00;(#,##0.00)");

// A null or invalid date prints as empty text.
QString bareDate(const QVariant& v) {
    const QDate d = v.toDate();
    return d.isValid() ? gobjKeelwork().Date2Str(d) : QString();
}

// A group's or the listing's foot: its captions, count and sum, in the pages or the cells.
struct Foot {
    const QString& before;
    const QString& after;
    qint64 count;
    const Decimal& sum;
};
const QString kGroupBefore = QStringLiteral("*** รวม"), kGroupAfter = QStringLiteral("รายการ ***");
const QString kGrandBefore = QStringLiteral("รวมทั้งหมด"), kGrandAfter = QStringLiteral("รายการ");

// The bare listing drawn: each row's texts, the due date on its group's first row only, a
// foot of count and sum under each due date and under the listing.
double bareListingPdf(Connection& conn, const QString& path, const QVector<PageText>& page) {
    return bareRun(conn, bareListing(), [&](QSqlQuery& s) {
        BarePages pages(path, page, kBodyTop, kBodyBottom);
        // A foot `height` high with its closing rule (twice under the listing) at `last`.
        const auto foot = [&](const Foot& f, double height, double last, bool twice) {
            pages.band(height);
            pages.rule(kColumnLefts[0], 0, kBand);
            pages.text(kCaptionLeft, 40, 1000, f.before, Qt::AlignLeft, true);
            pages.text(kCountLeft, 40, 600, QString::number(f.count), Qt::AlignHCenter, true);
            pages.text(kAfterLeft, 40, 1000, f.after, Qt::AlignLeft, true);
            pages.text(kColumnLefts[7], 40, kColumnWidths[7], rpt::formatNumber(f.sum, kMoney), Qt::AlignRight, true);
            pages.rule(kColumnLefts[0], last, kBand);
            if (twice) pages.rule(kColumnLefts[0], last + 40, kBand);
        };
        QVariant group;
        qint64 groupCount = 0, count = 0;
        Decimal groupSum, sum;
        // Needed beside group, which starts as a null value and so could not be told from a first
        // row without a due date.
        bool first = true;
        while (s.next()) {
            const QVariant due = s.value(0);
            // The finished group's foot is drawn before anything of the new row, while the count
            // and sum still belong to the old date.
            if (!first && due != group) {
                foot({kGroupBefore, kGroupAfter, groupCount, groupSum}, 400, 380, false);
                groupCount = 0;
                groupSum = Decimal();
            }
            // Worked out before the next two lines overwrite first and group, which it depends on.
            const bool starts = first || due != group;
            first = false;
            group = due;
            const Decimal amount = bareAmount(s.value(7));
            pages.band(330);
            if (starts) pages.text(kColumnLefts[0], 15, kColumnWidths[0], bareDate(due));
            for (int c = 1; c < 7; ++c)
                pages.text(kColumnLefts[c], 15, kColumnWidths[c],
                           c == 4 ? bareDate(s.value(c)) : s.value(c).toString());
            pages.text(kColumnLefts[7], 15, kColumnWidths[7], rpt::formatNumber(amount, kMoney), Qt::AlignRight);
            ++groupCount;
            ++count;
            groupSum += amount;
            sum += amount;
        }
        // The last group has no later row to close it, so it is closed here. An empty result skips
        // this but still gets the listing's foot, with a count of 0.
        if (!first) foot({kGroupBefore, kGroupAfter, groupCount, groupSum}, 400, 380, false);
        foot({kGrandBefore, kGrandAfter, count, sum}, 450, 410, true);
        pages.finish();
    });
}

// The bare listing's cells: the page texts of the first page, then each row, each foot.
double bareListingXlsx(Connection& conn, const QString& path, const QVector<PageText>& page) {
    return bareRun(conn, bareListing(), [&](QSqlQuery& s) {
        // Cells are addressed by left edge, so the edges of the columns, the feet and the headings
        // are gathered before the cells are made.
        QVector<double> lefts(std::begin(kColumnLefts), std::end(kColumnLefts));
        lefts << kCaptionLeft << kCountLeft << kAfterLeft;
        for (const PageText& t : page) lefts << t.rect.left();
        BareCells cells(path, lefts, rpt::defaultFontFamily());
        cells.heads(page);
        const auto foot = [&](const Foot& f) {
            cells.line();
            cells.text(kCaptionLeft, f.before, true);
            cells.number(kCountLeft, double(f.count), QStringLiteral("0"), true);
            cells.text(kAfterLeft, f.after, true);
            // Sums are kept as Decimal and turned into a double only here, because libxlsxwriter
            // stores numbers as doubles; adding doubles row by row could gather rounding errors.
            cells.number(kColumnLefts[7], f.sum.toDouble(), kMoney, true);
        };
        QVariant group;
        qint64 groupCount = 0, count = 0;
        Decimal groupSum, sum;
        bool first = true;
        while (s.next()) {
            const QVariant due = s.value(0);
            if (!first && due != group) {
                foot({kGroupBefore, kGroupAfter, groupCount, groupSum});
                groupCount = 0;
                groupSum = Decimal();
            }
            const bool starts = first || due != group;
            first = false;
            group = due;
            const Decimal amount = bareAmount(s.value(7));
            cells.line();
            if (starts) cells.text(kColumnLefts[0], bareDate(due));
            for (int c : {1, 2, 3}) cells.text(kColumnLefts[c], s.value(c).toString());
            // The dates are written as text, as in the PDF; the amounts, counts and sums are real
            // numbers with a format.
            cells.text(kColumnLefts[4], bareDate(s.value(4)));
            for (int c : {5, 6}) cells.text(kColumnLefts[c], s.value(c).toString());
            cells.number(kColumnLefts[7], amount.toDouble(), kMoney);
            ++groupCount;
            ++count;
            groupSum += amount;
            sum += amount;
        }
        if (!first) foot({kGroupBefore, kGroupAfter, groupCount, groupSum});
        foot({kGrandBefore, kGrandAfter, count, sum});
        cells.finish();
    });
}

// Both date ranges carry the unfilled input mask at each end, and the bank and customer ranges get
// no bounds. The total check in measure relies on this leaving every cheque in the listing.
rpt::ReportParams params() {
    rpt::ReportParams p;
    p.caption = QStringLiteral("cheques");
    for (const char* name : {"txtDate", "txtDueDate"}) {
        rpt::RangeValue d;
        d.name = QLatin1String(name);
        d.caption = QStringLiteral("วันครบกำหนด");
        d.kind = rpt::RangeKind::Date;
        d.from = QStringLiteral("__/__/____");
        d.to = d.from;
        p.ranges << d;
    }
    for (const char* name : {"txtbankid", "txtPersonid"}) {
        rpt::RangeValue c;
        c.name = QLatin1String(name);
        c.caption = QLatin1String(name);
        p.ranges << c;
    }
    return p;
}

void measure(Connection& conn, const QString& dir, qint64 cheques, Result& r) {
    const QString at = QStringLiteral(" at %1 cheques").arg(count(cheques));
    const rpt::ReportParams p = params();
    const rpt::ReportQuery q =
        reports::ChequeListingDialog::listingQuery(Side::Sales, reports::ChequeOrder::DueDate, p);
    {
        // Reads the whole query once untimed, so that the first export does not alone pay for cold
        // caches.
        rpt::QueryRows warm(conn, q);
        QVector<QVariant> row;
        while (warm.next(row)) {}
    }
    // Has no status filter, unlike the listing, but agrees with it because fillCheques gives every
    // row status N. The amounts end in .25, which binary and decimal both hold exactly, so the
    // equality test below is sound.
    const Decimal expected =
        decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(amount) FROM tb_chq_chequetrans WHERE inout = 'I'")));
    int pages = 0;
    QVector<PageText> heads;
    // Builds a new report for each export and fails the benchmark if the grand total is off. The
    // heading texts are taken in the PDF run only, so that run must precede both bare writers.
    const auto run = [&](rpt::ExportKind kind, const QString& name) {
        const std::unique_ptr<rpt::Report> rep =
            reports::makeChequeRegisterListing(Side::Sales, reports::ChequeOrder::DueDate, p);
        const rpt::ReportDocument doc = exportReport(conn, *rep, q, kind, dir + name);
        pages = doc.pageCount();
        if (kind == rpt::ExportKind::Pdf) heads = pageTexts(doc);
        require(lastValue(doc, "txtGrandNetAmount") == expected, QStringLiteral("%1 does not add up").arg(name));
    };
    const double pdf = msOf([&] { run(rpt::ExportKind::Pdf, QStringLiteral("cheques.pdf")); });
    const double xlsx = msOf([&] { run(rpt::ExportKind::Xlsx, QStringLiteral("cheques.xlsx")); });
    const double barePdfMs = bareListingPdf(conn, dir + QStringLiteral("bare-cheques.pdf"), heads);
    const double bareXlsxMs = bareListingXlsx(conn, dir + QStringLiteral("bare-cheques.xlsx"), heads);
    r.notes << QStringLiteral("received cheques by due date%1: %2 pages").arg(at).arg(pages);
    // The largest int as row limit makes bareFirstPage read to the end. The two times show how
    // much of the difference between the sides comes from the queries alone.
    r.notes << QStringLiteral("rows read to the end%1: the listing's query %2 ms, the bare query %3 ms")
                   .arg(at)
                   .arg(bareFirstPage(conn, q, std::numeric_limits<int>::max()), 0, 'f', 1)
                   .arg(bareFirstPage(conn, bareListing(), std::numeric_limits<int>::max()), 0, 'f', 1);
    r.figures << Figure{QStringLiteral("received cheques by due date to PDF") + at,
                        pdf,
                        {{QStringLiteral("bare query, shaped runs"), barePdfMs}}}
              << Figure{QStringLiteral("received cheques by due date to .xlsx") + at,
                        xlsx,
                        {{QStringLiteral("bare query, libxlsxwriter cells"), bareXlsxMs}}};
}

Result run(BenchDatabase& db, Size size) {
    const qint64 cheques = size == Size::Full ? 100000 : 2000;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    fillMasters(conn);
    Result r;
    const QString dir = db.tempPath() + QLatin1Char('/');
    double fill = msOf([&] { fillCheques(conn, 0, cheques / 10); });
    r.notes << QStringLiteral("%1 received cheques written in %2 ms").arg(count(cheques / 10)).arg(fill, 0, 'f', 0);
    measure(conn, dir, cheques / 10, r);
    // Starts where the first fill stopped, so no cheque number is written twice. The smaller size
    // has to be measured before this, as its state is gone afterwards.
    fill = msOf([&] { fillCheques(conn, cheques / 10, cheques); });
    r.notes << QStringLiteral("%1 received cheques in all, the rest written in %2 ms")
                   .arg(count(cheques))
                   .arg(fill, 0, 'f', 0);
    measure(conn, dir, cheques, r);
    return r;
}

}  // namespace

Benchmark chequeReportsBenchmark() {
    return {QStringLiteral("cheque-reports"),
            QStringLiteral("the received cheques by due date to PDF and .xlsx at 10,000 and 100,000 cheques (small: "
                           "200 and 2,000), against the bare query drawn by QPainter or written by libxlsxwriter"),
            run};
}

}  // namespace bench
