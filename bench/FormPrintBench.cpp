// A batch of saved journal vouchers printed to one PDF through the form-print engine (a
// page per voucher, each read from the journal and laid out by the voucher template),
// against QPainter drawing the same strings bare into a QPdfWriter.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "core/Maincode.h"
#include "db/Connection.h"
#include "formprint/FormPrintJob.h"
#include "formprint/PrintedPage.h"
#include "printing/JournalVoucherSource.h"
#include "schema/CompanySchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

namespace bench {

namespace {

constexpr int kLinesPerVoucher = 10;

void seedVouchers(Connection& conn, int vouchers) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_constant (companyname, address, telephone, Fax, tax_no, IsHeadOffice) "
                       "VALUES (?, ?, '02-111-2222', '02-111-3333', '0105555000001', 'Y')"),
        {QStringLiteral("บริษัท ตัวอย่าง จำกัด"), QStringLiteral("99 ถนนสุขุมวิท แขวงคลองเตย กรุงเทพฯ 10110")});
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname, formname) VALUES ('JV', 'ทั่วไป', 'VOUCHER.VOU')"));
    for (int a = 0; a < kLinesPerVoucher; ++a)
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES (?, ?, 1, 0)"),
            {QStringLiteral("5%1-01").arg(a + 100), QStringLiteral("ค่าใช้จ่ายในการขายและบริหาร รายการที่ %1").arg(a + 1)});
    conn.BeginTrans();
    for (int v = 0; v < vouchers; ++v) {
        const QString docNo = QStringLiteral("JV6901-%1").arg(v + 1, 4, 10, QLatin1Char('0'));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, postgl) "
                           "VALUES ('GL', 'JV', ?, ?, ?, ?, 0)"),
            {docNo, QDate(2026, 1, 1).addDays(v % 300), QStringLiteral("บันทึกค่าใช้จ่ายประจำเดือน ชุดที่ %1").arg(v + 1),
             QStringLiteral("%1.25").arg(1000 + v)});
        for (int l = 0; l < kLinesPerVoucher; ++l)
            conn.Execute(
                QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, amountdr, amountcr, "
                               "rowitem) VALUES ('GL', 'JV', ?, ?, ?, ?, ?)"),
                {docNo, QStringLiteral("5%1-01").arg(l + 100), QStringLiteral("%1.50").arg(l * 37 + v),
                 QStringLiteral("0"), l + 1});
    }
    conn.CommitTrans();
}

// Pages of every run into one PDF; the file is finished at the end of the batch.
class BatchSink : public formprint::PageSink {
public:
    explicit BatchSink(formprint::PageSink& out) : m_out(out) {}
    void addPage(const formprint::PrintedPage& page) override {
        m_out.addPage(page);
        ++pages;
    }
    int pages = 0;

private:
    formprint::PageSink& m_out;
};

int printBatch(Connection& conn, int vouchers, formprint::PageSink& out) {
    BatchSink batch(out);
    for (int v = 0; v < vouchers; ++v) {
        printing::JournalVoucherSource source(conn, QStringLiteral("JV"),
                                              QStringLiteral("JV6901-%1").arg(v + 1, 4, 10, QLatin1Char('0')));
        formprint::FormPrintJob job(QStringLiteral("VOUCHER.VOU"), &source);
        job.setDiagnosticHandler([](const formprint::PrintDiagnostic& d) { throw BenchFailure(d.text()); });
        require(job.run(batch), QStringLiteral("the voucher template did not run"));
    }
    out.finish();
    return batch.pages;
}

// The texts of the pages drawn bare, each at its place in its font.
void drawStringsBare(const QVector<formprint::PrintedPage>& pages, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF());
    QPainter p(&writer);
    const double scale = writer.logicalDpiX() / formprint::kTwipsPerInch;
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0) writer.newPage();
        p.resetTransform();
        p.scale(scale, scale);
        for (const formprint::PageOp& op : pages[i].ops) {
            if (op.kind != formprint::PageOp::Kind::Text) continue;
            const QFont f = formprint::fontInTwips(op.font);
            p.setFont(f);
            p.drawText(op.from + QPointF(0, QFontMetricsF(f).ascent()), op.text);
        }
    }
}

Result run(BenchDatabase& db, Size size) {
    const int vouchers = size == Size::Full ? 500 : 20;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    seedVouchers(conn, vouchers);
    const QString savedAppPath = gs_apppath;
    gs_apppath = db.tempPath();
    QDir().mkpath(db.tempPath() + QStringLiteral("/FormPrint"));
    require(QFile::copy(QStringLiteral(SUMVERA_SOURCE_DIR "/demo/FormPrint/VOUCHER.VOU"),
                        db.tempPath() + QStringLiteral("/FormPrint/VOUCHER.VOU")),
            QStringLiteral("the voucher template could not be copied"));

    Result r;
    // The pages as drawing commands, for the bare drawing and the checks.
    formprint::PageList recorded;
    const double layout = msOf([&] { printBatch(conn, vouchers, recorded); });
    require(recorded.pages.size() == vouchers,
            QStringLiteral("%1 pages for %2 vouchers").arg(recorded.pages.size()).arg(vouchers));

    const QString pdf = db.tempPath() + QStringLiteral("/batch.pdf");
    int pages = 0;
    const double engine = msOf([&] {
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        formprint::PainterSink sink(&writer);
        pages = printBatch(conn, vouchers, sink);
    });
    require(pages == vouchers && QFileInfo(pdf).size() > 0, QStringLiteral("the batch PDF was not written"));
    const QString barePdf = db.tempPath() + QStringLiteral("/bare.pdf");
    const double bare = fastestMsOf([&] { drawStringsBare(recorded.pages, barePdf); });
    gs_apppath = savedAppPath;

    int strings = 0;
    for (const auto& p : recorded.pages)
        for (const auto& op : p.ops) strings += op.kind == formprint::PageOp::Kind::Text;
    r.notes << QStringLiteral("%1 vouchers of %2 lines, %3 pages, %4 strings; %5 pages per second to PDF")
                   .arg(count(vouchers))
                   .arg(kLinesPerVoucher)
                   .arg(count(pages))
                   .arg(count(strings))
                   .arg(engine > 0 ? pages * 1000.0 / engine : 0, 0, 'f', 1);
    r.figures.append(
        {QStringLiteral("voucher batch to PDF"), engine, {{QStringLiteral("QPainter strings bare to PDF"), bare}}});
    r.figures.append({QStringLiteral("voucher batch laid out (no PDF)"),
                      layout,
                      {{QStringLiteral("QPainter strings bare to PDF"), bare}}});
    return r;
}

}  // namespace

Benchmark formPrintBenchmark() {
    return {QStringLiteral("form-print"),
            QStringLiteral("500 journal vouchers (small: 20) through the voucher template to one PDF, against QPainter "
                           "drawing the same strings bare into a QPdfWriter"),
            run};
}

}  // namespace bench
