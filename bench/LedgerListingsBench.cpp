// The ledger listings on a busy company: the detailed journal listing by date over the
// whole journal to PDF and to .xlsx and its first preview page, against the bare query of
// the same lines drawn by QPainter, written by libxlsxwriter or read for its first rows;
// and the purchase tax register of one filing month, against the bare query of that
// month's rows drawn. The journal at a tenth and at the whole; the register's month keeps
// its rows while the other months grow tenfold, so that both figures should stay flat.
#include "bench/BareReports.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "bench/ReportRuns.h"
#include "db/DbValue.h"
#include "reports/ledger/LedgerLayouts.h"
#include "reports/ledger/LedgerQueries.h"
#include "reports/tax/VatReportDialogs.h"
#include "schema/CompanySchema.h"

#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>

namespace bench {

namespace {

constexpr int kLinesPerVoucher = 10;
constexpr int kAccounts = 200;
constexpr int kSuppliers = 100;

void fillMasters(Connection& conn) {
    Transaction tx(conn);
    conn.Execute(numbersBelow(kAccounts) +
                 QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) "
                                "SELECT 'A' || (1000 + x), 'บัญชี ' || x, '', 1, 1 + x % 5, 0 FROM n"));
    conn.Execute(numbersBelow(kSuppliers) +
                 QStringLiteral("INSERT INTO tb_ap_person (id, name, tax_no, IsHeadOffice, BranchID) SELECT "
                                "'S' || (100 + x), 'ผู้ขาย ' || x, '31000000' || (10000 + x), CASE WHEN x % 4 = 0 "
                                "THEN 'N' ELSE 'Y' END, '0000' || (x % 10) FROM n"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_constant (companyname, address, tax_no, IsHeadOffice) VALUES "
                       "('บริษัท ทดสอบ จำกัด', 'กรุงเทพฯ', '0105550000001', 'Y')"));
    fillDays(conn);
    tx.commit();
}

// Vouchers [from, to) through 2024 in two books sharing their numbers; each line pair
// balances.
void fillVouchers(Connection& conn, qint64 from, qint64 to) {
    Transaction tx(conn);
    conn.Execute(numbersBelow(to - from) +
                 QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                                "postgl) SELECT 'GL', CASE WHEN (x + %1) % 2 = 0 THEN 'JV' ELSE 'GV' END, "
                                "'V' || ((x + %1) / 2), (SELECT d FROM bench_days WHERE bench_days.n = ((x + %1) / 2) "
                                "% 366), 'รายการ ' || (x + %1), 0, 1 FROM n")
                     .arg(from));
    conn.Execute(
        numbersBelow((to - from) * kLinesPerVoucher) +
        QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, "
                       "amountdr, amountcr, rowitem) SELECT 'GL', CASE WHEN (x / %1 + %2) % 2 = 0 THEN 'JV' "
                       "ELSE 'GV' END, 'V' || ((x / %1 + %2) / 2), 'A' || (1000 + ((x % %3) * 7919) % %3), '-', "
                       "'-', CASE WHEN x % 2 = 0 THEN ((x / 2) % 1000) + 0.25 ELSE 0 END, "
                       "CASE WHEN x % 2 = 1 THEN ((x / 2) % 1000) + 0.25 ELSE 0 END, x % %1 + 1 FROM n")
            .arg(kLinesPerVoucher)
            .arg(from)
            .arg(kAccounts));
    tx.commit();
}

// Purchase tax rows [from, to) filed in earlier years, never in the register's month.
void fillTaxRows(Connection& conn, qint64 from, qint64 to, const QString& prefix, int year, int month) {
    Transaction tx(conn);
    const QString when =
        year > 0 ? QStringLiteral("%1, %2").arg(year).arg(month) : QStringLiteral("2010 + x % 14, 1 + (x / 14) % 12");
    conn.Execute(
        numbersBelow(to - from) +
        QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, docno_ref, effact_tax, personid, "
                       "taxyear, taxmonth, vatrate, amount, vat, totalamount, statustax, iscancel) "
                       "SELECT 'PUR', '%1' || (x + %2), (SELECT d FROM bench_days WHERE bench_days.n = "
                       "(x * 7) % 366), 'D' || (x + %2), CASE WHEN x % 20 = 0 THEN '-' ELSE '+' END, "
                       "'S' || (100 + x % %3), %4, 7, 100 + x % 900, (100 + x % 900) * 0.07, "
                       "(100 + x % 900) * 1.07, 'P', 0 FROM n")
            .arg(prefix)
            .arg(from)
            .arg(kSuppliers)
            .arg(when));
    tx.commit();
    settleTables(conn, {"tb_gl_trans", "tb_gl_transsub", "tb_vat_doctax", "tb_ap_person"});
}

rpt::ReportParams params(const QString& caption) {
    rpt::ReportParams p;
    p.caption = caption;
    for (const char* name : {"txtDate", "txtDocno", "txtBookID"}) {
        rpt::RangeValue r;
        r.name = QString::fromLatin1(name);
        r.caption = r.name;
        if (r.name == QLatin1String("txtDate")) {
            r.kind = rpt::RangeKind::Date;
            r.from = r.to = QStringLiteral("__/__/____");
        }
        p.ranges << r;
    }
    p.options.insert(QStringLiteral("cboTrans.text"), QStringLiteral("รายวันทั้งหมด"));
    p.options.insert(QStringLiteral("cboTaxmoth.text"), QStringLiteral("พฤษภาคม"));
    p.options.insert(QStringLiteral("cboTaxYear.text"), QStringLiteral("2567"));
    return p;
}

const rpt::ReportQuery kBareJournal{
    QStringLiteral("SELECT h.docdate, h.bookid, h.docno, h.docno_ref, h.description, s.accno, a.accname, s.amountdr, "
                   "s.amountcr FROM tb_gl_trans h LEFT JOIN tb_gl_transsub s ON s.bookid = h.bookid AND s.docno = "
                   "h.docno LEFT JOIN tb_gl_accchart a ON a.accno = s.accno ORDER BY h.docdate, h.bookid, h.docno, "
                   "s.rowitem"),
    {}};

// The journal drawn bare in the listing's bands: each voucher's head (number, date, book,
// reference, description), its lines (account and name, the debit and credit blank when
// nought), its foot of sums; the count and the sums at the end. The places, captions and
// formats are the listing's layout's.
class BareJournalBands {
public:
    BareJournalBands(const rpt::Layout& l, double marginLeft)
        : m_head(l.groups.last().header, marginLeft,
                 {QStringLiteral("txtdocno"), QStringLiteral("txtdocdate"), QStringLiteral("txtbookid"),
                  QStringLiteral("txtdocno_ref"), QStringLiteral("txtDescription")}),
          m_line(l.detail, marginLeft,
                 {QStringLiteral("txtaccno"), QStringLiteral("txtaccname"), QStringLiteral("txtdr"),
                  QStringLiteral("txtcr")}),
          m_foot(l.groups.last().footer, marginLeft, {QStringLiteral("txtSumDr"), QStringLiteral("txtSumCr")}),
          m_end(l.reportFooter, marginLeft,
                {QStringLiteral("txtCount_Grand"), QStringLiteral("txtGrandDr"), QStringLiteral("txtGrandCr")}) {}

    QVector<double> lefts() const {
        QVector<double> out;
        for (const BareBand* b : {&m_head, &m_line, &m_foot, &m_end}) out << b->lefts();
        return out;
    }

    // The rows of kBareJournal read once into the pages or cells, or until a first page
    // image is full.
    template <typename Out>
    void read(QSqlQuery& s, Out& out) const {
        QVariant date, book, number;
        bool first = true;
        Decimal sumDr, sumCr, grandDr, grandCr;
        qint64 vouchers = 0;
        const auto foot = [&] {
            m_foot.put(out, {sumDr, sumCr});
            grandDr += sumDr;
            grandCr += sumCr;
        };
        while (!bareFilled(out) && s.next()) {
            if (first || s.value(0) != date || s.value(1) != book || s.value(2) != number) {
                if (!first) foot();
                first = false;
                date = s.value(0);
                book = s.value(1);
                number = s.value(2);
                sumDr = sumCr = Decimal();
                ++vouchers;
                m_head.put(out, {number.toString(), bareDate(date), book.toString(), s.value(3).toString(),
                                 s.value(4).toString()});
            }
            const Decimal dr = bareAmount(s.value(7)), cr = bareAmount(s.value(8));
            sumDr += dr;
            sumCr += cr;
            m_line.put(out, {s.value(5).toString(), s.value(6).toString(), blankZero(dr), blankZero(cr)});
        }
        if (!first) foot();
        m_end.put(out, {Decimal(vouchers), vouchers > 0 ? BareValue(grandDr) : BareValue(),
                        vouchers > 0 ? BareValue(grandCr) : BareValue()});
    }

private:
    BareBand m_head, m_line, m_foot, m_end;
};

double bareJournalFile(Connection& conn, const PrintedBands& journal, const QVector<PageText>& page,
                       const QString& path, rpt::ExportKind kind) {
    const BareJournalBands bands(journal.layout, journal.margins.left);
    return bareBandedFile(conn, kBareJournal, journal, page, bands.lefts(), path, kind,
                          [&](QSqlQuery& s, auto& out) { bands.read(s, out); });
}

rpt::ReportQuery bareRegister() {
    return {QStringLiteral("SELECT t.taxdate, t.taxno, p.name, p.tax_no, p.IsHeadOffice, p.BranchID, t.amount, t.vat "
                           "FROM tb_vat_doctax t LEFT JOIN tb_ap_person p ON p.id = t.personid WHERE t.statustax = "
                           "'P' AND t.iscancel = 0 AND t.vatrate = ? AND t.taxyear = 2024 AND t.taxmonth = 5 "
                           "ORDER BY t.taxdate, t.taxno"),
            {QVariant::fromValue(Decimal(7))}};
}

rpt::ReportQuery registerQuery() {
    rpt::Criteria c;
    c.add(QStringLiteral("t.vatrate = ?"), {QVariant::fromValue(Decimal(7))});
    c.add(QStringLiteral("t.taxmonth = ?"), {5});
    c.add(QStringLiteral("t.taxyear = ?"), {2024});
    return reports::vatRegisterQuery(Side::Purchase, c, false);
}

// The one value an item shows on the report's last page.
// The texts of a document's last page but the moment it was run (a preview and an export a
// minute apart print different ones).
QStringList shownOnLastPage(const rpt::ReportDocument& doc) {
    QStringList out;
    const int last = doc.pageCount() - 1;
    for (const rpt::DrawOp& op : doc.page(last)->ops)
        if (op.itemName != QLatin1String("txtTime") && op.itemName != QLatin1String("fldPrintDate"))
            out << doc.textOf(op, last);
    return out;
}

// `lastAtTenth` takes the move to the last page at the first size and gives it to the second.
void measureJournal(BenchDatabase& db, const QString& dir, qint64 lines, Result& r, double& lastAtTenth,
                    qint64& linesAtTenth) {
    Connection& conn = db.conn;
    const QString at = QStringLiteral(" at %1 lines").arg(count(lines));
    const rpt::ReportQuery q =
        reports::journalLinesQuery(rpt::Criteria(), reports::journalListingOrder(reports::JournalOrder::Date));
    const rpt::ReportParams p = params(QStringLiteral("journal"));
    const Decimal debits = decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(amountdr) FROM tb_gl_transsub")));
    PrintedBands printed;
    QVector<PageText> heads;
    QStringList lastTexts;
    const auto run = [&](rpt::ExportKind kind, const QString& name) {
        std::unique_ptr<rpt::Report> rep = reports::makeJournalListing(reports::JournalOrder::Date, false, p);
        const rpt::ReportDocument doc = exportReport(conn, *rep, q, kind, dir + name);
        if (kind == rpt::ExportKind::Pdf) {
            heads = pageTexts(doc);
            printed = PrintedBands(*rep, doc);
            lastTexts = shownOnLastPage(doc);
        }
        require(lastValue(doc, "txtGrandDr") == debits, QStringLiteral("%1 does not add up").arg(name));
    };
    // The preview before the exports, so that its first run finds none of the listing's texts
    // shaped, as a user's first preview does.
    double firstPreview = 0;
    const double preview = firstPreviewMs(
        *coldConnection(db), [&] { return reports::makeJournalListing(reports::JournalOrder::Date, false, p); },
        QStringLiteral("Rep_Gl_Trans"), dir, q, &firstPreview);
    const double pdf = msOf([&] { run(rpt::ExportKind::Pdf, QStringLiteral("journal.pdf")); });
    const double xlsx = msOf([&] { run(rpt::ExportKind::Xlsx, QStringLiteral("journal.xlsx")); });
    // A year's listing, the same lines, to a workbook as the listing's dialog writes it: its meter
    // up from before the query, the query watched, the rows built a slice at a time beside the
    // meter, the message at the end.
    double yearXlsx = 0;
    {
        rpt::Criteria year;
        year.dateRange(QStringLiteral("docdate"), QDate(2024, 1, 1), QDate(2024, 12, 31));
        std::unique_ptr<rpt::Report> yearRep = reports::makeJournalListing(reports::JournalOrder::Date, false, p);
        yearXlsx = exportAsTheDialogRuns(
            conn, *yearRep, reports::journalLinesQuery(year, reports::journalListingOrder(reports::JournalOrder::Date)),
            rpt::ExportKind::Xlsx, dir + QStringLiteral("year.xlsx"), QStringLiteral("Rep_Gl_Trans"), dir);
        const qint64 written = QFileInfo(dir + QStringLiteral("year.xlsx")).size(),
                     direct = QFileInfo(dir + QStringLiteral("journal.xlsx")).size();
        require(written > 0 && qAbs(written - direct) * 100 < direct,
                QStringLiteral("the dialog's workbook holds %1 bytes against %2").arg(written).arg(direct));
    }
    const double barePdfs =
        bareJournalFile(conn, printed, heads, dir + QStringLiteral("bare-journal.pdf"), rpt::ExportKind::Pdf);
    const double bareXlsxs =
        bareJournalFile(conn, printed, heads, dir + QStringLiteral("bare-journal.xlsx"), rpt::ExportKind::Xlsx);
    // The engine's best bare way to the same first page: its first rows read through the
    // index in the listing's order.
    const double firstRows =
        bareFirstPage(conn, rpt::ReportQuery{kBareJournal.sql + QStringLiteral(" LIMIT 40"), {}}, 40);
    // The same first rows drawn in the listing's own bands until the page is full, as the
    // preview's first page prints them.
    double firstImageCold = 0;
    const BareJournalBands bands(printed.layout, printed.margins.left);
    const double firstImage = bareFirstPageBands(
        *coldConnection(db), rpt::ReportQuery{kBareJournal.sql + QStringLiteral(" LIMIT 40"), {}}, heads, printed,
        [&](QSqlQuery& s, BarePages& page) { bands.read(s, page); }, &firstImageCold);
    // The warm first pages again, in turns: the program's preview and the bare page image each
    // the fastest of their runs, three turns of each, one connection a side kept for the turns.
    // Timed once each, the preview before the exports and the bare image after them, the two
    // were up to a minute apart on a shared machine and their ratio moved from one process to
    // the next (1.5x in some, 2.9-4.0x in others, at 1,000,000 lines on SQLite).
    {
        const std::unique_ptr<Connection> previewConn = coldConnection(db);
        const std::unique_ptr<Connection> imageConn = coldConnection(db);
        double warmPreview = 1e9, warmImage = 1e9;
        for (int turn = 0; turn < 3; ++turn) {
            warmPreview = std::min(
                warmPreview,
                firstPreviewMs(
                    *previewConn, [&] { return reports::makeJournalListing(reports::JournalOrder::Date, false, p); },
                    QStringLiteral("Rep_Gl_Trans"), dir, q));
            warmImage = std::min(
                warmImage,
                bareFirstPageBands(*imageConn, rpt::ReportQuery{kBareJournal.sql + QStringLiteral(" LIMIT 40"), {}},
                                   heads, printed, [&](QSqlQuery& s, BarePages& page) { bands.read(s, page); }));
        }
        r.notes << QStringLiteral(
                       "journal listing preview%1, warm, in turns with the bare page image (three turns of %2 "
                       "runs each): %3 ms against %4 ms, %5x (before the exports: %6 ms against the image's "
                       "%7 ms after them, %8x)")
                       .arg(at)
                       .arg(kFirstPageRuns)
                       .arg(warmPreview, 0, 'f', 2)
                       .arg(warmImage, 0, 'f', 2)
                       .arg(warmPreview / warmImage, 0, 'f', 2)
                       .arg(preview, 0, 'f', 2)
                       .arg(firstImage, 0, 'f', 2)
                       .arg(preview / firstImage, 0, 'f', 2);
        r.figures << Figure{
            QStringLiteral("journal listing preview, first page") + at + QStringLiteral(", in turns"),
            warmPreview,
            {{QStringLiteral("bare first rows drawn in the listing's bands to a page image, in turns"), warmImage},
             firstPageGoal()}};
    }
    // The move to the last page of the preview (">|" once the first page shows), against the
    // engine's bare road to the same page: every row read, each band measured for the page
    // breaks, and the last page's bands alone drawn in the listing's bands to a page image.
    {
        rpt::ReportDocument shown;
        int barePages = 0;
        const double last = lastPreviewPageMs(
            conn, [&] { return reports::makeJournalListing(reports::JournalOrder::Date, false, p); },
            QStringLiteral("Rep_Gl_Trans"), dir, q, 3, &shown);
        require(shown.pageCount() == printed.pages && shownOnLastPage(shown) == lastTexts,
                QStringLiteral("the preview's last page is not the listing's last page"));
        const double bareLast = bareLastPageBands(
            conn, kBareJournal, heads, printed, [&](QSqlQuery& s, BarePages& out) { bands.read(s, out); }, 3,
            &barePages);
        require(barePages == printed.pages,
                QStringLiteral("the bare last page is page %1 of the listing's %2").arg(barePages).arg(printed.pages));
        Figure f{QStringLiteral("journal listing preview, the move to the last page") + at, last, {}};
        if (lastAtTenth > 0)
            f.baselines << Baseline{QStringLiteral("the same at %1 lines").arg(count(linesAtTenth)), lastAtTenth,
                                    Judge::Smaller};
        f.baselines << Baseline{
            QStringLiteral("bare read of every row, the page breaks measured, the last page drawn in its bands"),
            bareLast};
        r.figures << f;
        r.notes << QStringLiteral("journal listing%1: the last page is page %2").arg(at).arg(shown.pageCount());
        lastAtTenth = last;
        linesAtTenth = lines;
    }
    // The listing by number previewed: no index holds that order, so the engine sorts every
    // line before it gives the first; the window's events go on meanwhile (the longest they
    // waited is the figure, read against half a second), its first page shown once laid.
    {
        const rpt::ReportQuery byNumber =
            reports::journalLinesQuery(rpt::Criteria(), reports::journalListingOrder(reports::JournalOrder::Number));
        double pause = 0;
        const double shown = previewPauseMs(
            conn, [&] { return reports::makeJournalListing(reports::JournalOrder::Number, false, p); },
            QStringLiteral("Rep_Gl_Trans"), dir, byNumber, &pause);
        // The engine's own wait for the first of those rows, once: what a window that waits for
        // its first page without its events waits at least.
        const double firstRow = msOf([&] {
            QSqlQuery first = conn.Query(byNumber.sql + QStringLiteral(" LIMIT 1"));
            require(first.next(), QStringLiteral("the listing by number has no row"));
        });
        r.figures << Figure{
            QStringLiteral("journal listing by number previewed, the longest wait of the window's "
                           "events before its first page") +
                at,
            pause,
            {{QStringLiteral("goal"), 500, Judge::Other},
             {QStringLiteral("its first page on screen"), shown, Judge::Other},
             {QStringLiteral("the engine's first row of the same order, bare"), firstRow, Judge::Other}}};
    }
    r.notes << QStringLiteral("journal listing%1: %2 pages").arg(at).arg(printed.pages);
    r.figures << bandedFileFigures(QStringLiteral("journal listing by date"), at, pdf, barePdfs, xlsx, bareXlsxs)
              << Figure{QStringLiteral("a year's journal listing by date to .xlsx through its dialog's run") + at,
                        yearXlsx,
                        {{QStringLiteral("bare query in its bands, libxlsxwriter cells"), bareXlsxs}}}
              << Figure{QStringLiteral("journal listing preview, first page") + at,
                        preview,
                        {{QStringLiteral("bare query of the first 40 rows, index order"), firstRows},
                         {QStringLiteral("bare first rows drawn in the listing's bands to a page image"), firstImage},
                         firstPageGoal()}};
    addFirstPreview(r, preview, firstPreview, firstImageCold);
}

void measureRegister(Connection& conn, const QString& dir, qint64 rows, Result& r) {
    const QString at = QStringLiteral(" at %1 tax rows").arg(count(rows));
    const rpt::ReportQuery q = registerQuery();
    const Decimal amounts = decimalFromDb(
        conn.Scalar(QStringLiteral("SELECT SUM(CASE WHEN effact_tax = '-' THEN -amount ELSE amount END) FROM "
                                   "tb_vat_doctax WHERE statustax = 'P' AND taxyear = 2024 AND taxmonth = 5")));
    reports::VatHeading heading;
    QVector<PageText> heads;
    const double pdf = msOf([&] {
        heading = reports::vatHeading(conn);
        // As its menu prints it: landscape.
        std::unique_ptr<rpt::Report> rep =
            asTheMenuPrints(reports::makeVatRegister(Side::Purchase, heading, params(QStringLiteral("vat"))),
                            QStringLiteral("Rep_Vat_VatPur"), 1, 2);
        const rpt::ReportDocument doc =
            exportReport(conn, *rep, q, rpt::ExportKind::Pdf, dir + QStringLiteral("vat.pdf"));
        heads = pageTexts(doc);
        require(lastValue(doc, "txtGrandAmount") == amounts, QStringLiteral("the register does not add up"));
    });
    require(heading.companyName == QStringLiteral("บริษัท ทดสอบ จำกัด"), QStringLiteral("no company heading"));
    const double bare = barePdf(conn, bareRegister(), dir + QStringLiteral("bare-vat.pdf"), heads);
    r.figures << Figure{QStringLiteral("purchase tax register of one month to PDF") + at,
                        pdf,
                        {{QStringLiteral("bare query of the month, shaped runs"), bare}}};
}

Result run(BenchDatabase& db, Size size) {
    const qint64 vouchers = size == Size::Full ? 100000 : 500;
    const qint64 taxRows = size == Size::Full ? 1000000 : 10000;
    const qint64 monthRows = size == Size::Full ? 2000 : 200;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    fillMasters(conn);
    Result r;
    const QString dir = db.tempPath() + QLatin1Char('/');
    r.notes << firstPageNote(QStringLiteral("journal listing"), QStringLiteral("the listing's exports"));
    fillTaxRows(conn, 0, monthRows, QStringLiteral("M"), 2024, 5);
    double fill = msOf([&] {
        fillVouchers(conn, 0, vouchers / 10);
        fillTaxRows(conn, 0, taxRows / 10 - monthRows, QStringLiteral("T"), 0, 0);
    });
    r.notes << QStringLiteral("%1 journal lines and %2 tax rows written in %3 ms")
                   .arg(count(vouchers / 10 * kLinesPerVoucher))
                   .arg(count(taxRows / 10))
                   .arg(fill, 0, 'f', 0);
    double lastAtTenth = 0;
    qint64 linesAtTenth = 0;
    measureJournal(db, dir, vouchers / 10 * kLinesPerVoucher, r, lastAtTenth, linesAtTenth);
    measureRegister(conn, dir, taxRows / 10, r);
    fill = msOf([&] {
        fillVouchers(conn, vouchers / 10, vouchers);
        fillTaxRows(conn, taxRows / 10 - monthRows, taxRows - monthRows, QStringLiteral("T"), 0, 0);
    });
    r.notes << QStringLiteral("the rest written in %1 ms").arg(fill, 0, 'f', 0);
    measureJournal(db, dir, vouchers * kLinesPerVoucher, r, lastAtTenth, linesAtTenth);
    measureRegister(conn, dir, taxRows, r);
    return r;
}

}  // namespace

Benchmark ledgerListingsBenchmark() {
    return {QStringLiteral("ledger-listings"),
            QStringLiteral("the detailed journal listing by date to PDF and .xlsx and its first preview page at "
                           "100,000 and 1,000,000 journal lines (small: 500 and 5,000), against the bare query drawn "
                           "by QPainter, written by libxlsxwriter or read for its first rows; the purchase tax "
                           "register of one filing month at 100,000 and 1,000,000 tax rows (small: 1,000 and "
                           "10,000), against the bare query of the month drawn"),
            run};
}

}  // namespace bench
