// A batch of saved journal vouchers printed to one PDF through the form-print engine (a
// page per voucher, each read from the journal and laid out by the voucher template),
// against QPainter drawing the same strings bare into a QPdfWriter.
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "core/Maincode.h"
#include "db/Connection.h"
#include "formprint/FormPrintJob.h"
#include "formprint/PrintSource.h"
#include "formprint/PrintedPage.h"
#include "popups/JournalVoucherSource.h"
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

QString voucherNo(int v) { return QStringLiteral("JV6901-%1").arg(v + 1, 4, 10, QLatin1Char('0')); }

int printOne(formprint::PrintSource& source, BatchSink& batch) {
    formprint::FormPrintJob job(QStringLiteral("VOUCHER.VOU"), &source);
    job.setDiagnosticHandler([](const formprint::PrintDiagnostic& d) { throw BenchFailure(d.text()); });
    require(job.run(batch), QStringLiteral("the voucher template did not run"));
    return batch.pages;
}

// Each voucher read from the journal as it is printed.
int printBatch(Connection& conn, int vouchers, formprint::PageSink& out) {
    BatchSink batch(out);
    for (int v = 0; v < vouchers; ++v) {
        popups::JournalVoucherSource source(conn, QStringLiteral("JV"), voucherNo(v));
        printOne(source, batch);
    }
    out.finish();
    return batch.pages;
}

// A voucher's slots as its source filled them, given again without reading the database:
// the engine's own work.
class ReadSource : public formprint::PrintSource {
public:
    explicit ReadSource(formprint::PrintSource& from) {
        header.clear();
        from.fillHeader(header);
        formprint::PrintSlots v = header;
        for (int i = 0; i < from.rowCount(); ++i) {
            from.fillRow(i, v);
            rows.append(v);
        }
        from.fillFooter(v);
        footer = v;
    }
    QString name() const override { return QStringLiteral("read"); }
    void fillHeader(formprint::PrintSlots& v) override { v = header; }
    int rowCount() const override { return int(rows.size()); }
    void fillRow(int row, formprint::PrintSlots& v) override { v = rows[row]; }
    void fillFooter(formprint::PrintSlots& v) override { v = footer; }

private:
    formprint::PrintSlots header, footer;
    QVector<formprint::PrintSlots> rows;
};

// The same voucher with a description line under every other row, printed in the
// account name column: 15 lines, still one page.
constexpr formprint::SlotRef kVoucherRowSlots[] = {formprint::textSlot(11), formprint::textSlot(12),
                                                   formprint::numberSlot(1), formprint::numberSlot(2)};
constexpr int kDescriptionSlot[] = {12};

class DescribedSource : public ReadSource {
public:
    explicit DescribedSource(const ReadSource& read) : ReadSource(read) {}
    std::optional<formprint::DescriptionLines> descriptionLines() const override {
        return formprint::DescriptionLines{kVoucherRowSlots, kDescriptionSlot};
    }
    QStringList rowDescriptions(int row) const override {
        if (row % 2 == 0) return {};
        return {QStringLiteral("รายละเอียดค่าใช้จ่าย ใบสำคัญจ่ายเลขที่ %1").arg(row)};
    }
};

template <class Source>
int printRead(QVector<Source>& sources, formprint::PageSink& out) {
    BatchSink batch(out);
    for (ReadSource& s : sources) printOne(s, batch);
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
    const double withReads = msOf([&] {
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        formprint::PainterSink sink(&writer);
        pages = printBatch(conn, vouchers, sink);
    });
    require(pages == vouchers && QFileInfo(pdf).size() > 0, QStringLiteral("the batch PDF was not written"));
    QVector<ReadSource> read;
    const double reading = msOf([&] {
        for (int v = 0; v < vouchers; ++v) {
            popups::JournalVoucherSource source(conn, QStringLiteral("JV"), voucherNo(v));
            read.append(ReadSource(source));
        }
    });
    // Every figure is timed once, the program's and the bare drawing alike.
    const double engine = msOf([&] {
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        formprint::PainterSink sink(&writer);
        pages = printRead(read, sink);
    });
    require(pages == vouchers, QStringLiteral("the batch PDF from read vouchers has %1 pages").arg(pages));
    QVector<DescribedSource> described(read.begin(), read.end());
    const double describedMs = msOf([&] {
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        formprint::PainterSink sink(&writer);
        pages = printRead(described, sink);
    });
    require(pages == vouchers, QStringLiteral("the described batch PDF has %1 pages").arg(pages));
    const int plainLines = kLinesPerVoucher, describedLines = kLinesPerVoucher + kLinesPerVoucher / 2;
    const QString barePdf = db.tempPath() + QStringLiteral("/bare.pdf");
    const double bare = msOf([&] { drawStringsBare(recorded.pages, barePdf); });
    gs_apppath = savedAppPath;

    int strings = 0;
    for (const auto& p : recorded.pages)
        for (const auto& op : p.ops) strings += op.kind == formprint::PageOp::Kind::Text;
    r.notes << QStringLiteral(
                   "%1 vouchers of %2 lines, %3 pages, %4 strings; %5 pages per second to PDF "
                   "(%6 with the reading)")
                   .arg(count(vouchers))
                   .arg(kLinesPerVoucher)
                   .arg(count(pages))
                   .arg(count(strings))
                   .arg(engine > 0 ? pages * 1000.0 / engine : 0, 0, 'f', 1)
                   .arg(withReads > 0 ? pages * 1000.0 / withReads : 0, 0, 'f', 1);
    const QString bareName = QStringLiteral("QPainter strings bare to PDF");
    r.figures.append({QStringLiteral("vouchers (already read) to PDF"), engine, {{bareName, bare}}});
    r.figures.append({QStringLiteral("vouchers read and printed to PDF"), withReads, {{bareName, bare}}});
    // Per printed line: the described batch's time scaled to the plain batch's line count.
    r.figures.append({QStringLiteral("vouchers with description lines to PDF, per printed line"),
                      describedMs * plainLines / describedLines,
                      {{QStringLiteral("vouchers (already read) to PDF"), engine}}});
    r.figures.append({QStringLiteral("vouchers read and laid out (no PDF)"), layout, {{bareName, bare}}});
    r.figures.append({QStringLiteral("vouchers read from the journal"), reading, {}});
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
