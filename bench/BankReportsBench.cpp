// The bank-book reports on a busy company: the statement of every book for a year and the
// balances of every book at a date through the report engine to PDF and to .xlsx, against
// a bare query of the same lines drawn by QPainter or written by libxlsxwriter; the
// statement's first preview page against the bare query's first rows; one book's month.
// Each figure at a tenth of the movements and at the whole, so that the ratios can be
// compared.
#include "bench/BareReports.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "bench/ReportRuns.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportOutput.h"
#include "reports/bank/BankLayouts.h"
#include "reports/bank/BankMovements.h"
#include "schema/CompanySchema.h"
#include "schema/ViewsBank.h"

#include <limits>

namespace bench {

namespace {

void fillBooks(Connection& conn, int books) {
    Transaction tx(conn);
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('K1', 'ธนาคาร')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('BR1', 'สาขา')"));
    conn.Execute(numbersBelow(books) +
                 QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, bankid, bankbranchid, "
                                "bf_term) SELECT 'B' || (1000 + x), 'SAV', 'สมุด ' || x, 'K1', 'BR1', "
                                "CASE WHEN x % 7 = 0 THEN NULL ELSE 1000.125 * x END FROM n"));
    fillDays(conn);
    tx.commit();
}

// Movements [from, to): of every ten, four cash deposits or withdrawals, two bank income
// or charges, two transfers and two cleared cheques, spread over the books and the year.
void fillMovements(Connection& conn, int books, qint64 from, qint64 to) {
    const qint64 n = (to - from) / 10;
    const qint64 f = from / 10;
    const QString day = QStringLiteral("(SELECT d FROM bench_days WHERE bench_days.n = (x * 7 + %1) % 366)");
    const QString bookOf = QStringLiteral("'B' || (1000 + (x * %2 + %3) % %1)").arg(books);
    Transaction tx(conn);
    conn.Execute(numbersBelow(n * 4) +
                 QStringLiteral("INSERT INTO tb_chq_depositdraw (docno, docdate, acc_id, amount, "
                                "flagstatus) SELECT 'D' || (x + %1), %2, %3, (x % 1000) + 0.1234, "
                                "CASE WHEN x % 2 = 0 THEN '+' ELSE '-' END FROM n")
                     .arg(f * 4)
                     .arg(day.arg(1), bookOf.arg(3).arg(f)));
    conn.Execute(numbersBelow(n * 2) +
                 QStringLiteral("INSERT INTO tb_chq_incomeexpense (docno, docdate, acc_id, amount, amountpsd, "
                                "flagstatus, description) SELECT 'I' || (x + %1), %2, %3, (x % 500) + 0.5, 1.5, "
                                "CASE WHEN x % 2 = 0 THEN '+' ELSE '-' END, 'ธนาคาร' FROM n")
                     .arg(f * 2)
                     .arg(day.arg(2), bookOf.arg(5).arg(f)));
    conn.Execute(numbersBelow(n * 2) +
                 QStringLiteral("INSERT INTO tb_chq_transfer (docno, docdate, acc_id_out, acc_id_in, amount, "
                                "fee_account, fee_cash, chqno) SELECT 'T' || (x + %1), %2, %3, %4, (x % 300) + 0.25, "
                                "2.5, 1, '' FROM n")
                     .arg(f * 2)
                     .arg(day.arg(3), bookOf.arg(7).arg(f), bookOf.arg(11).arg(f + 1)));
    conn.Execute(numbersBelow(n * 2) +
                 QStringLiteral("INSERT INTO tb_chq_chequetrans (apprecord, docno, docdate, acc_id, bankid, chqno, "
                                "chqstatus, amount, inout, status, rowitem, doctype, bookid, paydesc) SELECT 'AR', "
                                "'C' || (x + %1), %2, %3, 'K1', 'Q' || (x + %1), 'P', (x % 800) + 0.75, "
                                "CASE WHEN x % 2 = 0 THEN 'I' ELSE 'O' END, 'N', 1, '', '', 'ผู้รับ' FROM n")
                     .arg(f * 2)
                     .arg(day.arg(4), bookOf.arg(13).arg(f)));
    conn.Execute(numbersBelow(n * 2) +
                 QStringLiteral("INSERT INTO tb_chq_chequeresult (docno, doctype, docdate, acc_id) SELECT "
                                "'R' || (x + %1), CASE WHEN x % 2 = 0 THEN 'IP' ELSE 'OP' END, %2, %3 FROM n")
                     .arg(f * 2)
                     .arg(day.arg(5), bookOf.arg(13).arg(f)));
    conn.Execute(numbersBelow(n * 2) +
                 QStringLiteral("INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, amount, "
                                "feeamount, rowitem) SELECT 'R' || (x + %1), CASE WHEN x % 2 = 0 THEN 'IP' ELSE "
                                "'OP' END, 'Q' || (x + %1), 'K1', (x % 800) + 0.75, 0.5, 1 FROM n")
                     .arg(f * 2));
    tx.commit();
    if (conn.engine() == DbEngine::PostgreSQL)
        for (const char* t : {"tb_chq_depositdraw", "tb_chq_incomeexpense", "tb_chq_transfer", "tb_chq_chequetrans",
                              "tb_chq_chequeresult", "tb_chq_chequeresult_sub", "tb_sys_bankbook"})
            conn.Execute(QStringLiteral("ANALYZE ") + QString::fromLatin1(t));
}

const QDate kFrom(2024, 1, 1);
const QDate kTo(2024, 12, 31);
const QDate kMonthFrom(2024, 3, 1);
const QDate kMonthTo(2024, 3, 31);

rpt::ReportParams params(const QDate& from, const QDate& to) {
    rpt::ReportParams p;
    p.caption = QStringLiteral("bank");
    rpt::RangeValue d;
    d.name = QStringLiteral("txtDate");
    d.caption = QStringLiteral("วันที่เอกสาร");
    d.kind = rpt::RangeKind::Date;
    d.from = from.toString(QStringLiteral("dd/MM/yyyy"));
    d.to = to.toString(QStringLiteral("dd/MM/yyyy"));
    p.ranges << d;
    return p;
}

// The bare roads: the lines of the range with their book, and the sums per book. A book's
// lines come after its brought-forward movement, as the statement prints it: one row of a
// keyed sum of its lines before the range and its undated ones, read through the same book
// and date indexes; of every book, that row also holds its names and its bank's and
// branch's, which the statement prints in the book's heading.
rpt::ReportQuery bareStatement(const QDate& from, const QDate& to, const QString& book = QString()) {
    if (!book.isEmpty())
        return {QStringLiteral("SELECT CAST(? AS varchar(20)) AS acc_id, NULL AS acc_name, NULL AS bf_term, NULL AS "
                               "docno, NULL AS docdate, NULL AS chqno, NULL AS description, SUM(amountin) - "
                               "SUM(amountout) AS amountin, 0 AS amountout FROM (SELECT amountin, amountout FROM "
                               "v_chq_bankstatement WHERE acc_id = ? AND docdate < ? UNION ALL SELECT amountin, "
                               "amountout FROM v_chq_bankstatement WHERE acc_id = ? AND docdate IS NULL) x "
                               "UNION ALL SELECT l.acc_id, b.acc_name, b.bf_term, l.docno, l.docdate, l.chqno, "
                               "l.description, l.amountin, l.amountout FROM v_chq_bankstatement l JOIN "
                               "tb_sys_bankbook b ON b.acc_id = l.acc_id WHERE l.docdate BETWEEN ? AND ? AND "
                               "l.acc_id = ? ORDER BY acc_id, docdate NULLS FIRST, docno"),
                {book, book, from, book, from, to, book}};
    return {QStringLiteral("SELECT b.acc_id, b.acc_name, k.bankname, br.bankbranchname, b.bf_term, (SELECT "
                           "SUM(amountin) - SUM(amountout) FROM (SELECT amountin, amountout FROM v_chq_bankstatement "
                           "WHERE acc_id = b.acc_id AND docdate < ? UNION ALL SELECT amountin, amountout FROM "
                           "v_chq_bankstatement WHERE acc_id = b.acc_id AND docdate IS NULL) x) AS bf_moved, NULL AS "
                           "docno, NULL AS docdate, NULL AS chqno, NULL AS description, NULL AS amountin, NULL AS "
                           "amountout FROM tb_sys_bankbook b LEFT JOIN tb_sys_bank k ON k.bankid = b.bankid LEFT JOIN "
                           "tb_sys_bankbranch br ON br.bankbranchid = b.bankbranchid UNION ALL SELECT l.acc_id, NULL, "
                           "NULL, NULL, NULL, NULL, l.docno, l.docdate, l.chqno, l.description, l.amountin, "
                           "l.amountout FROM v_chq_bankstatement l JOIN tb_sys_bankbook b ON b.acc_id = l.acc_id "
                           "WHERE l.docdate BETWEEN ? AND ? ORDER BY acc_id, docdate NULLS FIRST, docno"),
            {from, from, to}};
}
// The bare first page where the engine joins laterally: the same rows, each book's row and
// then its lines, but the lines read per book through their book and date indexes and sorted
// within the book, so that the first rows wait on the first book alone.
rpt::ReportQuery bareFirstStatement(const Dialect& d, const QDate& from, const QDate& to) {
    if (!d.lateralJoins()) return bareStatement(from, to);
    // Each kind of line by its book; the cleared cheques by their documents, each one's lines by
    // its key, as a join of three tables per book would hash them all.
    QString lines;
    QVariantList values{from};
    for (const QString& v : schema::bankStatementLineViews()) {
        lines += v == QLatin1String("v_chq_listchequeresult")
                     ? QStringLiteral(
                           " UNION ALL SELECT c.docno, c.docdate, c.chqno, c.description, c.amountin, "
                           "c.amountout FROM tb_chq_chequeresult r CROSS JOIN LATERAL (SELECT * FROM %1 c "
                           "WHERE c.docno = r.docno AND c.doctype = r.doctype OFFSET 0) c WHERE r.acc_id = "
                           "b.acc_id AND r.docdate BETWEEN ? AND ?")
                           .arg(v)
                     : QStringLiteral(
                           " UNION ALL SELECT docno, docdate, chqno, description, amountin, amountout FROM "
                           "%1 WHERE acc_id = b.acc_id AND docdate BETWEEN ? AND ?")
                           .arg(v);
        values << from << to;
    }
    return {QStringLiteral("SELECT b.acc_id, CASE WHEN x.docno IS NULL THEN b.acc_name END AS acc_name, CASE WHEN "
                           "x.docno IS NULL THEN k.bankname END AS bankname, CASE WHEN x.docno IS NULL THEN "
                           "br.bankbranchname END AS bankbranchname, CASE WHEN x.docno IS NULL THEN b.bf_term END AS "
                           "bf_term, CASE WHEN x.docno IS NULL THEN f.moved END AS bf_moved, x.docno, x.docdate, "
                           "x.chqno, x.description, x.amountin, x.amountout FROM tb_sys_bankbook b LEFT JOIN "
                           "tb_sys_bank k ON k.bankid = b.bankid LEFT JOIN tb_sys_bankbranch br ON br.bankbranchid = "
                           "b.bankbranchid CROSS JOIN LATERAL (SELECT SUM(amountin) - SUM(amountout) AS moved FROM "
                           "(SELECT amountin, amountout FROM v_chq_bankstatement WHERE acc_id = b.acc_id AND docdate "
                           "< ? UNION ALL SELECT amountin, amountout FROM v_chq_bankstatement WHERE acc_id = b.acc_id "
                           "AND docdate IS NULL) y) f CROSS JOIN LATERAL (SELECT NULL AS docno, NULL AS docdate, NULL "
                           "AS chqno, NULL AS description, NULL AS amountin, NULL AS amountout%1) x ORDER BY b.acc_id, "
                           "x.docdate NULLS FIRST, x.docno")
                .arg(lines),
            values};
}
rpt::ReportQuery bareBalances(const QDate& at) {
    // The lines summed per book on their own, then joined to the books: the engine reads the
    // union of the line kinds once instead of once per book.
    return {QStringLiteral("SELECT b.acc_id, b.acc_name, b.bf_term, m.moved FROM tb_sys_bankbook b LEFT JOIN "
                           "(SELECT acc_id, SUM(amountin) - SUM(amountout) AS moved FROM v_chq_bankstatement WHERE "
                           "docdate <= ? OR docdate IS NULL GROUP BY acc_id) m ON m.acc_id = b.acc_id ORDER BY "
                           "b.acc_id"),
            {at}};
}

void measure(Connection& conn, const QString& dir, qint64 movements, Result& r) {
    const Dialect& d = conn.dialect();
    const QString at = QStringLiteral(" at %1 movements").arg(count(movements));
    const rpt::ReportQuery statement = reports::statementQuery(d, kFrom, kTo, {});
    const rpt::ReportQuery balances = reports::balanceQuery(d, kTo, {});
    const QString oneBook = QStringLiteral("B1001");
    const rpt::ReportQuery month = reports::statementQuery(d, kMonthFrom, kMonthTo, {oneBook, oneBook});
    // The whole company's money as at the year's end, by the engine alone.
    const Decimal expected =
        decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(COALESCE(bf_term, 0)) FROM tb_sys_bankbook"))) +
        decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(amountin) - SUM(amountout) FROM v_chq_bankstatement "
                                                 "WHERE docdate <= ? OR docdate IS NULL"),
                                  {kTo}));
    int pages = 0;
    QVector<PageText> heads;
    const auto run = [&](std::unique_ptr<rpt::Report> rep, const rpt::ReportQuery& q, rpt::ExportKind kind,
                         const QString& name, const char* item) {
        const rpt::ReportDocument doc = exportReport(conn, *rep, q, kind, dir + name);
        pages = doc.pageCount();
        if (kind == rpt::ExportKind::Pdf) heads = pageTexts(doc);
        if (item)
            require(lastValue(doc, item) == expected,
                    QStringLiteral("%1 does not close on the books' balances").arg(name));
    };
    const rpt::ReportParams year = params(kFrom, kTo);
    const double statementPdf = msOf([&] {
        run(reports::makeStatementLayout(year), statement, rpt::ExportKind::Pdf, QStringLiteral("statement.pdf"),
            "txtGrandBal");
    });
    const int statementPages = pages;
    const QVector<PageText> statementHeads = heads;
    const double statementXlsx = msOf([&] {
        run(reports::makeStatementLayout(year), statement, rpt::ExportKind::Xlsx, QStringLiteral("statement.xlsx"),
            "txtGrandBal");
    });
    const double balancesPdf = msOf([&] {
        run(reports::makeBalanceLayout(year), balances, rpt::ExportKind::Pdf, QStringLiteral("balances.pdf"),
            "txtGrandNetAmount");
    });
    const QVector<PageText> balancesHeads = heads;
    const double balancesXlsx = msOf([&] {
        run(reports::makeBalanceLayout(year), balances, rpt::ExportKind::Xlsx, QStringLiteral("balances.xlsx"),
            "txtGrandNetAmount");
    });
    const rpt::ReportParams march = params(kMonthFrom, kMonthTo);
    const double monthPdf = fastestMsOf([&] {
        run(reports::makeStatementLayout(march), month, rpt::ExportKind::Pdf, QStringLiteral("month.pdf"), nullptr);
    });
    const QVector<PageText> monthHeads = heads;
    const double preview = firstPreviewMs(
        conn, [&] { return reports::makeStatementLayout(year); }, QStringLiteral("Rep_Chq_BankStatement"), dir,
        statement);
    const double barePdfStatement =
        barePdf(conn, bareStatement(kFrom, kTo), dir + QStringLiteral("bare-stmt.pdf"), statementHeads);
    const double bareXlsxStatement = bareXlsx(conn, bareStatement(kFrom, kTo), dir + QStringLiteral("bare-stmt.xlsx"));
    const double barePdfBalances =
        barePdf(conn, bareBalances(kTo), dir + QStringLiteral("bare-bal.pdf"), balancesHeads);
    const double bareXlsxBalances = bareXlsx(conn, bareBalances(kTo), dir + QStringLiteral("bare-bal.xlsx"));
    const double barePdfMonth = fastestMsOf([&] {
        barePdf(conn, bareStatement(kMonthFrom, kMonthTo, oneBook), dir + QStringLiteral("bare-month.pdf"), monthHeads);
    });
    const double firstRows = bareFirstPage(conn, bareFirstStatement(d, kFrom, kTo), 40);
    const double firstImage = bareFirstPageImage(conn, bareFirstStatement(d, kFrom, kTo), 40, statementHeads);

    r.notes << QStringLiteral("statement of the year%1: %2 pages").arg(at).arg(statementPages);
    r.notes << QStringLiteral("statement query%1: first 40 rows %2 ms, read to the end %3 ms (bare query %4 ms)")
                   .arg(at)
                   .arg(bareFirstPage(conn, statement, 40), 0, 'f', 1)
                   .arg(bareFirstPage(conn, statement, std::numeric_limits<int>::max()), 0, 'f', 1)
                   .arg(bareFirstPage(conn, bareStatement(kFrom, kTo), std::numeric_limits<int>::max()), 0, 'f', 1);
    r.notes << QStringLiteral("one book's month query%1: %2 ms (bare query %3 ms)")
                   .arg(at)
                   .arg(bareFirstPage(conn, month, std::numeric_limits<int>::max()), 0, 'f', 2)
                   .arg(bareFirstPage(conn, bareStatement(kMonthFrom, kMonthTo, oneBook),
                                      std::numeric_limits<int>::max()),
                        0, 'f', 2);
    const QString drawn = QStringLiteral("bare query, QPainter strings");
    const QString cells = QStringLiteral("bare query, libxlsxwriter cells");
    r.figures << Figure{QStringLiteral("statement of every book for a year to PDF") + at,
                        statementPdf,
                        {{drawn, barePdfStatement}}}
              << Figure{QStringLiteral("statement of every book for a year to .xlsx") + at,
                        statementXlsx,
                        {{cells, bareXlsxStatement}}}
              << Figure{QStringLiteral("balances at a date to PDF") + at, balancesPdf, {{drawn, barePdfBalances}}}
              << Figure{QStringLiteral("balances at a date to .xlsx") + at, balancesXlsx, {{cells, bareXlsxBalances}}}
              << Figure{QStringLiteral("statement preview, first page") + at,
                        preview,
                        {{QStringLiteral("bare query, first 40 rows"), firstRows},
                         {QStringLiteral("bare first 40 rows drawn to a page image"), firstImage}}}
              << Figure{QStringLiteral("one book's month to PDF") + at, monthPdf, {{drawn, barePdfMonth}}};
}

Result run(BenchDatabase& db, Size size) {
    const qint64 movements = size == Size::Full ? 1000000 : 5000;
    const int books = size == Size::Full ? 200 : 20;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    fillBooks(conn, books);
    Result r;
    const QString dir = db.tempPath() + QLatin1Char('/');
    double fill = msOf([&] { fillMovements(conn, books, 0, movements / 10); });
    r.notes << QStringLiteral("%1 bank movements in %2 books written in %3 ms")
                   .arg(count(movements / 10))
                   .arg(books)
                   .arg(fill, 0, 'f', 0);
    measure(conn, dir, movements / 10, r);
    fill = msOf([&] { fillMovements(conn, books, movements / 10, movements); });
    r.notes << QStringLiteral("%1 bank movements in all, the rest written in %2 ms")
                   .arg(count(movements))
                   .arg(fill, 0, 'f', 0);
    measure(conn, dir, movements, r);
    return r;
}

}  // namespace

Benchmark bankReportsBenchmark() {
    return {QStringLiteral("bank-reports"),
            QStringLiteral("the statement of every bank book for a year and the balances at a date to PDF and .xlsx, "
                           "the statement's first preview page and one book's month, at 100,000 and 1,000,000 bank "
                           "movements in 200 books (small: 500 and 5,000 in 20), against a bare query of the same "
                           "lines drawn by QPainter or written by libxlsxwriter and the bare query's first rows"),
            run};
}

}  // namespace bench
