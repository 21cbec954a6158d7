// The debt document listing by person and the address labels on a busy company: the
// creation listing through the report engine to PDF and to .xlsx against its bare query
// drawn by QPainter or written by libxlsxwriter, its first preview page against the bare
// query's first rows, and the customers' labels to PDF against the bare drawing of their
// rows. Each figure at a tenth of the documents and at the whole.
#include "bench/BareReports.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "bench/ReportRuns.h"
#include "db/DbValue.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/ReportOutput.h"
#include "reports/debts/DebtListings.h"
#include "reports/debts/Labels.h"
#include "schema/CompanySchema.h"
#include "schema/SchemaRegistry.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlError>
#include <QSqlQuery>

namespace bench {

namespace {

constexpr int kDocumentsPerCustomer = 10;

// Customers [from, to) with their addresses and creation documents.
void fillCustomers(Connection& conn, qint64 from, qint64 to) {
    Transaction tx(conn);
    const qint64 n = to - from;
    conn.Execute(numbersBelow(n) +
                 QStringLiteral("INSERT INTO tb_ar_person (id, name, thaieng, tumbontype, aumpertype, "
                                "address, moo, road, district, zone, province, postcode) SELECT 'C' || "
                                "(100000 + x + %1), 'ลูกค้า ' || (x + %1), 'T', 0, 0, '12/' || x, '4', "
                                "'พหลโยธิน', 'บางเขน', 'เมือง', 'นนทบุรี', '11000' FROM n")
                     .arg(from));
    conn.Execute(numbersBelow(n * kDocumentsPerCustomer) +
                 QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, duedate, personid, taxno, "
                                "afterdiscount, discount, amountvat, vattype, basevat, doc_effact) SELECT 'AR', 'D' || "
                                "(x / %2 + %1) || '-' || (x % %2), (SELECT d FROM bench_days WHERE n = x % 300), NULL, "
                                "'C' || (100000 + x / %2 + %1), 'T' || (x / %2 + %1) || '-' || (x % %2), 1000 + x % 7, "
                                "x % 3, 70, 1, 1000 + x % 7, '+' FROM n")
                     .arg(from)
                     .arg(kDocumentsPerCustomer));
    tx.commit();
    settleTables(conn, {"tb_ar_person", "tb_ar_createar"});
}

rpt::ReportParams params() {
    rpt::ReportParams p;
    p.caption = QStringLiteral("listing");
    for (const auto& [name, kind] : {std::pair{"txtDate", rpt::RangeKind::Date},
                                     {"txtDocno", rpt::RangeKind::Code},
                                     {"txtPersonid", rpt::RangeKind::Code},
                                     {"txtPerson", rpt::RangeKind::Code}}) {
        rpt::RangeValue r;
        r.name = QLatin1String(name);
        r.kind = kind;
        if (kind == rpt::RangeKind::Date) r.from = r.to = QStringLiteral("__/__/____");
        p.ranges << r;
    }
    p.options.insert(QStringLiteral("optShow"), 1);
    return p;
}

// The bare roads: the plainest query of the same rows in the same order, each person's
// name with its prefix as the listing prints it.
rpt::ReportQuery bareListing() {
    return {QStringLiteral("SELECT c.personid, %1, c.docdate, c.docno, c.taxno, c.afterdiscount, c.discount, "
                           "c.amountvat, c.afterdiscount + c.amountvat FROM tb_ar_createar c LEFT JOIN tb_ar_person p "
                           "ON p.id = c.personid LEFT JOIN tb_sys_prefix x ON x.prefixid = p.prefixid ORDER BY "
                           "c.personid, c.docdate, c.docno, c.taxno")
                .arg(schema::personNameSql(QStringLiteral("p"), QStringLiteral("x"))),
            {}};
}

// The listing drawn bare in its bands: each document's line (the person's name on its
// first, the amount, discount and tax blank when nought), each person's foot of count and
// sums, the count and the sums at the end. The places, captions and formats are the
// listing's layout's.
class BareListingBands {
public:
    BareListingBands(const rpt::Layout& l, double marginLeft)
        : m_line(l.detail, marginLeft,
                 {QStringLiteral("txtPersonName"), QStringLiteral("txtDocdate"), QStringLiteral("txtDocNo"),
                  QStringLiteral("txtBankID"), QStringLiteral("txtAmount"), QStringLiteral("txtDiscount"),
                  QStringLiteral("txtAmountVat"), QStringLiteral("txtNetAmount")}),
          m_foot(l.groups.at(0).footer, marginLeft,
                 {QStringLiteral("txtCount_Sub"), QStringLiteral("txtSumAmount"), QStringLiteral("txtSumDiscount"),
                  QStringLiteral("txtSumAmountVat"), QStringLiteral("txtSumNetAmount")}),
          m_end(l.reportFooter, marginLeft,
                {QStringLiteral("txtCount_Grand"), QStringLiteral("txtGrandAmount"), QStringLiteral("txtGrandDiscount"),
                 QStringLiteral("txtGrandAmountVat"), QStringLiteral("txtGrandNetAmount")}) {}

    QVector<double> lefts() const { return m_line.lefts() + m_foot.lefts() + m_end.lefts(); }

    // The rows of bareListing() read once into the pages or cells.
    template <typename Out>
    void read(QSqlQuery& s, Out& out) const {
        struct Sums {
            qint64 count = 0;
            Decimal v[4];
        } sums, grand;
        QString person, name;
        bool first = true;
        const auto foot = [&] {
            m_foot.put(out, {Decimal(sums.count), sums.v[0], sums.v[1], sums.v[2], sums.v[3]});
            grand.count += sums.count;
            for (int i = 0; i < 4; ++i) grand.v[i] += sums.v[i];
        };
        while (s.next()) {
            const QString id = s.value(0).toString();
            const QString named = s.value(1).toString();
            if (first || id != person) {
                if (!first) foot();
                first = false;
                person = id;
                sums = Sums{};
                name.clear();
            }
            const bool sameName = !name.isNull() && named == name;
            name = named;
            Decimal v[4];
            for (int i = 0; i < 4; ++i) {
                v[i] = bareAmount(s.value(5 + i));
                sums.v[i] += v[i];
            }
            ++sums.count;
            m_line.put(out, {sameName ? BareValue() : BareValue(named), bareDate(s.value(2)), s.value(3).toString(),
                             s.value(4).toString(), blankZero(v[0]), blankZero(v[1]), blankZero(v[2]), v[3]});
        }
        if (!first) foot();
        m_end.put(out, {Decimal(grand.count), grand.v[0], grand.v[1], grand.v[2], grand.v[3]});
    }

private:
    BareBand m_line, m_foot, m_end;
};

double bareListingFile(Connection& conn, const PrintedBands& listing, const QVector<PageText>& page,
                       const QString& path, rpt::ExportKind kind) {
    const BareListingBands bands(listing.layout, listing.margins.left);
    return bareBandedFile(conn, bareListing(), listing, page, bands.lefts(), path, kind,
                          [&](QSqlQuery& s, auto& out) { bands.read(s, out); });
}

// The bare road's first page: the first 40 of the same rows, which the engine then plans
// for those rows alone.
rpt::ReportQuery bareFirstListingRows() {
    rpt::ReportQuery q = bareListing();
    q.sql += QStringLiteral(" LIMIT 40");
    return q;
}

rpt::ReportQuery bareLabels() {
    return {QStringLiteral("SELECT personid, personname, row_1, row_2, row_3, row_4, row_5, row_6 FROM v_ar_label "
                           "ORDER BY personid"),
            {}};
}

// The bare labels: the same rows drawn by QPainter on A4, two across and five down, each a
// frame, the salutation (bold, as printed), the name and the five address lines.
double bareLabelPdf(Connection& conn, const QString& path) {
    return msOf([&] {
        QSqlQuery s(conn.database());
        s.setForwardOnly(true);
        require(s.exec(bareLabels().sql), [&] { return s.lastError().text(); });
        QPdfWriter w(path);
        w.setResolution(1440);
        w.setPageSize(QPageSize(QPageSize::A4));
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&w);
        QFont font(rpt::defaultFontFamily());
        font.setPixelSize(210);
        // The salutation in the bold face and size the labels print it in.
        QFont bold(font);
        bold.setBold(true);
        bold.setPixelSize(240);
        int at = 0;
        while (s.next()) {
            if (at == 10) {
                w.newPage();
                at = 0;
            }
            const double x = 225 + (at % 2) * 5385, y = 720 + (at / 2) * 2805;
            p.drawRect(QRectF(x + 165, y + 60, 5085, 2700));
            p.setFont(bold);
            drawBareText(p, QRectF(x + 340, y + 156, 4068, 326), Qt::AlignLeft, QStringLiteral("เรียน.."));
            p.setFont(font);
            drawBareText(p, QRectF(x + 652, y + 539, 4436, 326), Qt::AlignLeft, s.value(1).toString());
            QStringList texts;
            for (int c = 2; c < 8; ++c) texts << s.value(c).toString();
            const QStringList lines = reports::labelAddressLines(texts);
            for (int i = 0; i < 5; ++i)
                drawBareText(p, QRectF(x + 645, y + 885 + i * 350, 4440, 330), Qt::AlignLeft, lines[i]);
            ++at;
        }
    });
}

void measure(BenchDatabase& db, const QString& dir, qint64 documents, qint64 customers, Result& r) {
    Connection& conn = db.conn;
    const QString at = QStringLiteral(" at %1 documents").arg(count(documents));
    const rpt::ReportParams p = params();
    const reports::DebtListingDecl& decl = *reports::debtListing(QStringLiteral("Rep_Ar_CreateAr"));
    const rpt::ReportQuery listing = reports::debtListingQuery(decl, true, p);
    const rpt::ReportQuery labels = reports::labelQuery(Side::Sales, true, p);
    for (const rpt::ReportQuery* q : {&listing, &labels}) {
        rpt::QueryRows rows(conn, *q);
        QVector<QVariant> row;
        while (rows.next(row)) {}
    }
    const Decimal total =
        decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(afterdiscount + amountvat) FROM tb_ar_createar")));
    QVector<PageText> heads;
    PrintedBands printed;
    const auto run = [&](rpt::ExportKind kind, const QString& name) {
        std::unique_ptr<rpt::Report> rep = reports::makeDebtListing(decl, true, p);
        const rpt::ReportDocument doc = exportReport(conn, *rep, listing, kind, dir + name);
        if (kind == rpt::ExportKind::Pdf) {
            heads = pageTexts(doc);
            printed = PrintedBands(*rep, doc);
        }
        require(lastValue(doc, "txtGrandNetAmount") == total,
                QStringLiteral("%1 totals %2, not %3")
                    .arg(name, lastValue(doc, "txtGrandNetAmount").toString(), total.toString()));
    };
    // The preview before the exports, so that its first run finds none of the listing's texts
    // shaped, as a user's first preview does.
    double firstPreview = 0;
    const double preview = firstPreviewMs(
        *coldConnection(db), [&] { return reports::makeDebtListing(decl, true, p); }, QStringLiteral("Rep_Ar_CreateAr"),
        dir, listing, &firstPreview);
    const double pdf = msOf([&] { run(rpt::ExportKind::Pdf, QStringLiteral("listing.pdf")); });
    const double xlsx = msOf([&] { run(rpt::ExportKind::Xlsx, QStringLiteral("listing.xlsx")); });
    reports::LabelChoices choice;
    choice.standard = true;
    choice.salutation = QStringLiteral("เรียน..");
    choice.frame = true;
    int labelPages = 0;
    const double labelPdf = msOf([&] {
        std::unique_ptr<rpt::Report> rep = reports::makeLabels(Side::Sales, choice, p);
        const rpt::ReportDocument doc =
            exportReport(conn, *rep, labels, rpt::ExportKind::Pdf, dir + QStringLiteral("labels.pdf"));
        labelPages = doc.pageCount();
        require(doc.opsOf(QStringLiteral("lbl_Row1")).size() == customers, QStringLiteral("a label is missing"));
    });
    const double barePdfMs =
        bareListingFile(conn, printed, heads, dir + QStringLiteral("bare-listing.pdf"), rpt::ExportKind::Pdf);
    const double bareXlsxMs =
        bareListingFile(conn, printed, heads, dir + QStringLiteral("bare-listing.xlsx"), rpt::ExportKind::Xlsx);
    const double firstRows = bareFirstPage(conn, bareFirstListingRows(), 40);
    double firstImageCold = 0;
    const double firstImage =
        bareFirstPageImage(*coldConnection(db), bareFirstListingRows(), 40, heads, &firstImageCold);
    const double bareLabels = bareLabelPdf(conn, dir + QStringLiteral("bare-labels.pdf"));

    // The bytes each side wrote: the labels' PDF carries the outlines of the glyphs shaping
    // moved (so that its text reads back as written), which the bare drawing leaves out.
    const auto kilobytes = [&](const char* name) { return count(QFileInfo(dir + QLatin1String(name)).size() / 1024); };
    r.notes << QStringLiteral("%1 labels on %2 pages, %3 KB of PDF against the bare %4 KB")
                   .arg(count(customers))
                   .arg(labelPages)
                   .arg(kilobytes("labels.pdf"), kilobytes("bare-labels.pdf"));
    r.figures << bandedFileFigures(QStringLiteral("creation listing by person"), at, pdf, barePdfMs, xlsx, bareXlsxMs)
              << Figure{QStringLiteral("listing preview, first page") + at,
                        preview,
                        {{QStringLiteral("bare query, first 40 rows"), firstRows},
                         {QStringLiteral("bare first 40 rows drawn to a page image"), firstImage},
                         firstPageGoal()}}
              << Figure{QStringLiteral("%1 labels to PDF").arg(count(customers)),
                        labelPdf,
                        {{QStringLiteral("bare label query, QPainter labels"), bareLabels}}};
    addFirstPreview(r, preview, firstPreview, firstImageCold);
}

Result run(BenchDatabase& db, Size size) {
    const qint64 customers = size == Size::Full ? 10000 : 100;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    fillDays(conn);
    Result r;
    const QString dir = db.tempPath() + QLatin1Char('/');
    r.notes << firstPageNote(QStringLiteral("listing"), QStringLiteral("the listing's exports"));
    double fill = msOf([&] { fillCustomers(conn, 0, customers / 10); });
    r.notes << QStringLiteral("%1 customers, %2 documents written in %3 ms")
                   .arg(count(customers / 10), count(customers / 10 * kDocumentsPerCustomer))
                   .arg(fill, 0, 'f', 0);
    measure(db, dir, customers / 10 * kDocumentsPerCustomer, customers / 10, r);
    fill = msOf([&] { fillCustomers(conn, customers / 10, customers); });
    r.notes << QStringLiteral("%1 customers, %2 documents in all, the rest written in %3 ms")
                   .arg(count(customers), count(customers * kDocumentsPerCustomer))
                   .arg(fill, 0, 'f', 0);
    measure(db, dir, customers * kDocumentsPerCustomer, customers, r);
    return r;
}

}  // namespace

Benchmark debtDocListingsBenchmark() {
    return {QStringLiteral("debt-doc-listings"),
            QStringLiteral("the receivable creation listing by person to PDF and .xlsx and its first preview page at "
                           "10,000 and 100,000 documents (small: 100 and 1,000), and the labels of 1,000 and 10,000 "
                           "customers to PDF (small: 10 and 100), against the bare query drawn by QPainter or "
                           "written by libxlsxwriter and the bare query's first rows"),
            run};
}

}  // namespace bench
