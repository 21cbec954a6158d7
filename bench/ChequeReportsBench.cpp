// The received cheques by due date through the report engine to PDF and to .xlsx, against
// the bare query of the same rows drawn by QPainter or written by libxlsxwriter; at a tenth
// of the register and at the whole, so that the ratios can be compared.
#include "bench/BareReports.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "bench/ReportRuns.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportOutput.h"
#include "reports/bank/ChequeLayouts.h"
#include "reports/bank/ChequeReportDialogs.h"
#include "schema/CompanySchema.h"

#include <limits>

namespace bench {

namespace {

constexpr int kChequesPerDocument = 5;
constexpr int kCustomers = 200;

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
        rpt::QueryRows warm(conn, q);
        QVector<QVariant> row;
        while (warm.next(row)) {}
    }
    const Decimal expected =
        decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(amount) FROM tb_chq_chequetrans WHERE inout = 'I'")));
    int pages = 0;
    QVector<PageText> heads;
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
    const double barePdfMs = barePdf(conn, bareListing(), dir + QStringLiteral("bare-cheques.pdf"), heads);
    const double bareXlsxMs = bareXlsx(conn, bareListing(), dir + QStringLiteral("bare-cheques.xlsx"));
    r.notes << QStringLiteral("received cheques by due date%1: %2 pages").arg(at).arg(pages);
    r.notes << QStringLiteral("rows read to the end%1: the listing's query %2 ms, the bare query %3 ms")
                   .arg(at)
                   .arg(bareFirstPage(conn, q, std::numeric_limits<int>::max()), 0, 'f', 1)
                   .arg(bareFirstPage(conn, bareListing(), std::numeric_limits<int>::max()), 0, 'f', 1);
    r.figures << Figure{QStringLiteral("received cheques by due date to PDF") + at,
                        pdf,
                        {{QStringLiteral("bare query, QPainter strings"), barePdfMs}}}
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
