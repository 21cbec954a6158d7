// A batch of saved journal vouchers printed to one PDF through the form-print engine (a
// page per voucher, read from the journal and laid out by the voucher template), against
// QPainter drawing the same strings, lines, boxes and pictures bare into a QPdfWriter plus
// the engine reading the same rows bare: 256 vouchers at a time, one statement kept for
// each kind of row of a batch.
#include "bench/BareReports.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "core/Maincode.h"
#include "db/Connection.h"
#include "documents/trading/TradingDocument.h"
#include "formprint/FormPrintJob.h"
#include "formprint/PrintSource.h"
#include "formprint/PrintedPage.h"
#include "printsources/HeaderBlocks.h"
#include "printsources/PrintedItems.h"
#include "printsources/ledger/JournalVoucherSource.h"
#include "printsources/ledger/VoucherPrint.h"
#include "printsources/trading/TradingDocumentBatch.h"
#include "printsources/trading/TradingDocumentSource.h"
#include "schema/CompanySchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>
#include <optional>
#include <vector>

namespace bench {

namespace {

constexpr int kLinesPerVoucher = 10;

QString voucherNo(int v) { return QStringLiteral("JV6901-%1").arg(v + 1, 4, 10, QLatin1Char('0')); }
QString taxNo(int v) { return QStringLiteral("TX%1").arg(v, 6, 10, QLatin1Char('0')); }
QString chequeNo(int v) { return QStringLiteral("%1").arg(v, 7, 10, QLatin1Char('0')); }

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
    // Every fourth number is also a credit sale's with a tax invoice; every tenth voucher
    // is paid by cheque, and the fifth after it by transfer.
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('01', 'บริษัท')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name) VALUES ('C001', '01', 'ลูกค้าดี จำกัด')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('004', 'ธนาคารกสิกรไทย')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_bankbranch (bankbranchid, bankbranchname) VALUES ('0002', 'บางรัก')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_name, acc_type, bankid, bankbranchid) "
                       "VALUES ('111-2-33333-4', 'บัญชีกระแสรายวัน', '01', '004', '0002')"));
    conn.BeginTrans();
    for (int v = 0; v < vouchers; ++v) {
        const QString docNo = voucherNo(v);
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
        const QDate date = QDate(2026, 1, 1).addDays(v % 300);
        if (v % 4 == 0) {
            conn.Execute(
                QStringLiteral("INSERT INTO tb_sal_saledebit (docno, docdate, personid) VALUES (?, ?, 'C001')"),
                {docNo, date});
            conn.Execute(
                QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, docno_ref, personid, statustax) "
                               "VALUES ('SAL', ?, ?, ?, 'C001', 'S')"),
                {taxNo(v), date, docNo});
        }
        if (v % 10 == 0)
            conn.Execute(QStringLiteral(
                             "INSERT INTO tb_chq_chequetrans (apprecord, docno, bankid, bankbranchid, chqno, chqdate, "
                             "inout, rowitem, amount) VALUES ('GL', ?, '004', '0002', ?, ?, 'O', 1, 100)"),
                         {docNo, chequeNo(v), date});
        if (v % 10 == 5)
            conn.Execute(
                QStringLiteral("INSERT INTO tb_sys_transfermoney (docno_ref, acc_bookid, amount, flagstatus, rowitem) "
                               "VALUES (?, '111-2-33333-4', 500, '-', 1)"),
                {docNo});
    }
    conn.CommitTrans();
    // The statistics autovacuum gathers soon after so many rows, as a database in use has.
    if (conn.engine() == DbEngine::PostgreSQL)
        for (const char* t : {"tb_gl_trans", "tb_gl_transsub", "tb_sal_saledebit", "tb_vat_doctax",
                              "tb_chq_chequetrans", "tb_sys_transfermoney"})
            conn.Execute(QStringLiteral("ANALYZE ") + QString::fromLatin1(t));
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

int printOne(formprint::PrintSource& source, BatchSink& batch) {
    formprint::FormPrintJob job(QStringLiteral("VOUCHER.VOU"), &source);
    job.setDiagnosticHandler([](const formprint::PrintDiagnostic& d) { throw BenchFailure(d.text()); });
    require(job.run(batch), QStringLiteral("the voucher template did not run"));
    return batch.pages;
}

QVector<printsources::VoucherKey> voucherKeys(int vouchers) {
    QVector<printsources::VoucherKey> keys;
    for (int v = 0; v < vouchers; ++v) keys.append({QStringLiteral("JV"), voucherNo(v)});
    return keys;
}

// The vouchers read from the journal as bulk printing reads them, while they print.
int printBatch(Connection& conn, int vouchers, formprint::PageSink& out) {
    BatchSink pages(out);
    printsources::JournalVoucherBatch batch(conn, voucherKeys(vouchers));
    for (qsizetype v = 0; v < batch.size(); ++v) {
        printsources::JournalVoucherSource source = batch.source(v);
        printOne(source, pages);
    }
    out.finish();
    return pages.pages;
}

// The same rows read bare as bulk printing reads them: 256 vouchers at a time, each kind
// of row in one statement over the batch's range of numbers, kept for its text; the
// company once. Every value is taken out. Gives the count of each kind.
struct BareCounts {
    int lines = 0, names = 0, taxes = 0, cheques = 0, transfers = 0;
};

constexpr int kBareBatch = 256;

// Runs a kept statement and takes every value of every row out; gives the rows.
int readAll(Connection& conn, const QString& sql, const QVariantList& params) {
    ReusedQuery q = conn.QueryReused(sql, params);
    QVector<QVariant> values;
    const int columns = q->record().count();
    int rows = 0;
    while (q->next()) {
        ++rows;
        for (int c = 0; c < columns; ++c) values.append(q->value(c));
    }
    return rows;
}

QString barePayToSql() {
    QStringList parts;
    int k = 0;
    for (const auto& [table, people] : {std::pair{"tb_pur_purchase_cash", "tb_ap_person"},
                                        {"tb_pur_purchase_debit", "tb_ap_person"},
                                        {"tb_sal_salecash", "tb_ar_person"},
                                        {"tb_sal_saledebit", "tb_ar_person"},
                                        {"tb_ar_receipt", "tb_ar_person"},
                                        {"tb_ap_payment", "tb_ap_person"}}) {
        parts << QStringLiteral(
                     "SELECT %1 AS k, d.docno AS docno, LTRIM(COALESCE(x.prefixname, '') || ' ' || p.name) "
                     "FROM %2 d LEFT OUTER JOIN %3 p ON d.personid = p.id "
                     "LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid WHERE d.docno BETWEEN ? AND ?")
                     .arg(k++)
                     .arg(QString::fromLatin1(table), QString::fromLatin1(people));
    }
    return parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY k");
}

BareCounts readBare(Connection& conn, int vouchers) {
    static const QString lines = QStringLiteral(
        "SELECT h.apprecord, h.docdate, h.bookid, h.docno, h.description, h.total, l.accno, a.accname, "
        "a.accname_eng, l.amountdr, l.amountcr "
        "FROM tb_gl_trans h LEFT OUTER JOIN tb_gl_transsub l ON h.bookid = l.bookid AND h.docno = l.docno "
        "LEFT OUTER JOIN tb_gl_accchart a ON l.accno = a.accno "
        "WHERE h.bookid = ? AND h.docno BETWEEN ? AND ? ORDER BY l.rowitem");
    static const QString payTo = barePayToSql();
    static const QString taxes = QStringLiteral(
        "SELECT docno_ref, taxno, taxdate FROM tb_vat_doctax WHERE docno_ref BETWEEN ? AND ? ORDER BY taxdate, taxno");
    static const QString cheques = QStringLiteral(
        "SELECT c.docno, c.chqno, c.chqdate, b.bankname, r.bankbranchname FROM tb_chq_chequetrans c "
        "LEFT OUTER JOIN tb_sys_bankbranch r ON c.bankbranchid = r.bankbranchid "
        "LEFT OUTER JOIN tb_sys_bank b ON c.bankid = b.bankid "
        "WHERE c.docno BETWEEN ? AND ? AND c.apprecord = 'GL' AND c.chqno <> '' ORDER BY c.rowitem");
    static const QString transfers = QStringLiteral(
        "SELECT m.docno_ref, COALESCE(b.bankname, '') || '-/-' || COALESCE(r.bankbranchname, '') "
        "FROM tb_sys_transfermoney m LEFT OUTER JOIN tb_sys_bankbook k ON k.acc_id = m.acc_bookid "
        "LEFT OUTER JOIN tb_sys_bank b ON b.bankid = k.bankid "
        "LEFT OUTER JOIN tb_sys_bankbranch r ON r.bankbranchid = k.bankbranchid "
        "WHERE m.docno_ref BETWEEN ? AND ? ORDER BY m.rowitem");
    BareCounts c;
    readAll(conn, QStringLiteral("SELECT companyname, tax_no, address, telephone, fax FROM tb_sys_constant"), {});
    for (int first = 0; first < vouchers; first += kBareBatch) {
        const QVariantList range = {voucherNo(first), voucherNo(std::min(first + kBareBatch, vouchers) - 1)};
        c.lines += readAll(conn, lines, QVariantList{QStringLiteral("JV")} + range);
        c.names += readAll(conn, payTo, range + range + range + range + range + range);
        c.taxes += readAll(conn, taxes, range);
        c.cheques += readAll(conn, cheques, range);
        c.transfers += readAll(conn, transfers, range);
    }
    return c;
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

// The vouchers as read: the pay-to name and tax invoice of every fourth, the cheque of
// every tenth and the transfer of the fifth after it.
void checkRead(QVector<ReadSource>& read) {
    for (int v = 0; v < read.size(); ++v) {
        formprint::PrintSlots h, f;
        read[v].fillHeader(h);
        read[v].fillFooter(f);
        const bool sale = v % 4 == 0, cheque = v % 10 == 0, transfer = v % 10 == 5;
        require(h.t[8] == voucherNo(v) && read[v].rowCount() == kLinesPerVoucher &&
                    h.t[9] == (sale ? QStringLiteral("บริษัท ลูกค้าดี จำกัด") : QString()) &&
                    h.t[15] == (sale ? taxNo(v) : QString()) && f.t[20] == (cheque ? chequeNo(v) : QString()) &&
                    f.t[33] == (transfer ? QStringLiteral("ธนาคารกสิกรไทย-/-บางรัก") : QString()) &&
                    f.t[28] == (cheque || transfer ? QString() : QStringLiteral("X")),
                QStringLiteral("voucher %1 was read wrong").arg(voucherNo(v)));
    }
}

// The pages drawn bare: each text at its place in its font and colour, each line and box
// side with its pen, each picture at its place; a font and its ascent are made once for a
// run of strings in it, a pen once for a run of strokes in it.
// `newPage` turns the device's page between two.
void drawPagesBareOn(QPainter& p, double scale, const std::function<void()>& newPage,
                     const QVector<formprint::PrintedPage>& pages) {
    std::optional<formprint::FontStyle> current;
    std::optional<QPen> pen;
    double ascent = 0;
    const auto usePen = [&](const QPen& wanted) {
        if (pen && *pen == wanted) return;
        p.setPen(wanted);
        pen = wanted;
    };
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0) newPage();
        p.resetTransform();
        p.scale(scale, scale);
        for (const formprint::PageOp& op : pages[i].ops) {
            switch (op.kind) {
                case formprint::PageOp::Kind::Text:
                    if (!current || !(*current == op.font)) {
                        const QFont f = formprint::fontInTwips(op.font);
                        p.setFont(f);
                        ascent = QFontMetricsF(f).ascent();
                        current = op.font;
                    }
                    usePen(QPen(op.color));
                    drawBareTextAt(p, op.from + QPointF(0, ascent), op.text);
                    break;
                case formprint::PageOp::Kind::Line:
                    usePen(QPen(op.color, op.penWidth, op.penStyle));
                    p.drawLine(op.from, op.to);
                    break;
                case formprint::PageOp::Kind::Image:
                    p.drawImage(QRectF(op.from, op.to - op.from), op.image);
                    break;
            }
        }
    }
}

void drawPagesBare(const QVector<formprint::PrintedPage>& pages, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF());
    QPainter p(&writer);
    drawPagesBareOn(
        p, writer.logicalDpiX() / formprint::kTwipsPerInch, [&writer] { writer.newPage(); }, pages);
}

// A page that takes a painter's commands and keeps nothing: the painter's own work, no file.
class NullPaintEngine : public QPaintEngine {
public:
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawLines(const QLineF*, int) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return User; }
};

class NullPage : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
                return 9921;  // A4 at 1200 dpi
            case PdmHeight:
                return 14031;
            case PdmWidthMM:
                return 210;
            case PdmHeightMM:
                return 297;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 1200;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(QPaintDevice::devicePixelRatioFScale());
            default:
                return QPaintDevice::metric(m);
        }
    }

private:
    mutable NullPaintEngine m_engine;
};

// The same drawn bare on a page that keeps nothing: the drawing without a PDF.
void drawPagesBareOnNothing(const QVector<formprint::PrintedPage>& pages) {
    NullPage page;
    QPainter p(&page);
    drawPagesBareOn(
        p, 1200.0 / formprint::kTwipsPerInch, [] {}, pages);
}

// Credit-sale tax invoices of 20 lines each, to one PDF on the shipped credit-sale
// template, against the same pages drawn bare.
constexpr int kLinesPerInvoice = 20;
constexpr int kReadRuns = 10;

QString invoiceNo(int v) { return QStringLiteral("IV6901-%1").arg(v + 1, 4, 10, QLatin1Char('0')); }

// The invoices' headers and lines read bare as bulk printing reads them: 256 invoices at a
// time, the batch's headers and then its lines by its range of numbers, each statement
// kept for its text; the columns the print shows, as the print read takes them (of the
// lines the first description cell too: a sales row prints it). Gives the lines.
int readInvoicesBare(Connection& conn, int invoices) {
    static const QString headers = QStringLiteral(
        "SELECT docno, docdate, duedate, credit_term, taxno, docno_po, personid, saleid, description, vatrate, "
        "discount, discount_percent, afterdiscount, amountvat, transportid, transport_unitid, transport_rate, "
        "transport_qty, transport_value, remark_1, remark_2, remark_3 FROM tb_sal_saledebit "
        "WHERE docno BETWEEN ? AND ?");
    static const QString lines = QStringLiteral(
        "SELECT productid, productname, storeid, unit, quantity, priceperunit, discount, total, desc_1, docno "
        "FROM tb_sal_saledebit_sub WHERE docno BETWEEN ? AND ? ORDER BY rowitem");
    int rows = 0;
    for (int first = 0; first < invoices; first += kBareBatch) {
        const QVariantList range = {invoiceNo(first), invoiceNo(std::min(first + kBareBatch, invoices) - 1)};
        readAll(conn, headers, range);
        rows += readAll(conn, lines, range);
    }
    return rows;
}

// The same, each batch's rows by its list of numbers as the program asks them (the batch's
// numbers bound one by one, the list padded to its size with the last number), not by their
// range: the floor of a read given numbers that need not follow one another. Gives the lines.
int readInvoicesBareByList(Connection& conn, const QStringList& numbers) {
    const QString list = QStringList(kBareBatch, QStringLiteral("?")).join(QLatin1Char(','));
    const QString headers = QStringLiteral(
                                "SELECT docno, docdate, duedate, credit_term, taxno, docno_po, personid, saleid, "
                                "description, vatrate, discount, discount_percent, afterdiscount, amountvat, "
                                "transportid, transport_unitid, transport_rate, transport_qty, transport_value, "
                                "remark_1, remark_2, remark_3 FROM tb_sal_saledebit WHERE docno IN (%1)")
                                .arg(list);
    const QString lines = QStringLiteral(
                              "SELECT productid, productname, storeid, unit, quantity, priceperunit, discount, total, "
                              "desc_1, docno FROM tb_sal_saledebit_sub WHERE docno IN (%1) ORDER BY rowitem")
                              .arg(list);
    int rows = 0;
    for (qsizetype first = 0; first < numbers.size(); first += kBareBatch) {
        QVariantList asked;
        for (const QString& n : numbers.mid(first, kBareBatch)) asked << n;
        while (asked.size() < kBareBatch) asked << asked.last();
        readAll(conn, headers, asked);
        rows += readAll(conn, lines, asked);
    }
    return rows;
}

void seedInvoices(Connection& conn, int invoices) {
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'ชิ้น')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', 'คลังสินค้าหลัก')"));
    conn.BeginTrans();
    for (int v = 0; v < invoices; ++v) {
        const QString docNo = invoiceNo(v);
        conn.Execute(
            QStringLiteral("INSERT INTO tb_sal_saledebit (docno, docdate, duedate, credit_term, taxno, "
                           "personid, vattype, vatrate, afterdiscount, amountvat, remark_1) "
                           "VALUES (?, ?, ?, 30, ?, 'C001', 0, 7, ?, ?, 'ขอบคุณที่ใช้บริการ')"),
            {docNo, QDate(2026, 1, 1).addDays(v % 300), QDate(2026, 2, 1).addDays(v % 300), taxNo(v),
             QStringLiteral("%1.00").arg(2100 + 20 * v), QStringLiteral("%1.00").arg((2100 + 20 * v) * 7 / 100)});
        for (int l = 0; l < kLinesPerInvoice; ++l)
            conn.Execute(QStringLiteral("INSERT INTO tb_sal_saledebit_sub (docno, productid, productname, storeid, "
                                        "quantity, priceperunit, discount, total, unit, rowitem) "
                                        "VALUES (?, ?, ?, 'S1', ?, 100, 0, ?, 'U1', ?)"),
                         {docNo, QStringLiteral("P%1").arg(l + 1, 4, 10, QLatin1Char('0')),
                          QStringLiteral("สินค้าน้ำดื่มบรรจุขวด ขนาด %1 มล.").arg(600 + l), l + 1 + v % 3,
                          (l + 1 + v % 3) * 100, l + 1});
    }
    conn.CommitTrans();
    settleTables(conn, {"tb_sal_saledebit", "tb_sal_saledebit_sub", "tb_ic_unit", "tb_ic_store"});
}

void benchInvoices(BenchDatabase& db, Size size, Result& r) {
    const int invoices = size == Size::Full ? 1000 : 20;
    Connection& conn = db.conn;
    seedInvoices(conn, invoices);
    require(QFile::copy(QStringLiteral(SUMVERA_SOURCE_DIR "/demo/FormPrint/SALEDEBIT.S3"),
                        db.tempPath() + QStringLiteral("/FormPrint/SALEDEBIT.S3")),
            QStringLiteral("the credit-sale template could not be copied"));
    std::vector<printsources::TradingDocumentSource> sources;
    QStringList numbers;
    for (int v = 0; v < invoices; ++v) numbers << invoiceNo(v);
    // Read as bulk printing reads them: a batch's headers and lines a statement each. The
    // reads are the fastest of kReadRuns, as their bare sides are: a run is some 50 ms, which
    // three runs on a shared machine do not settle.
    const double reading = fastestMsOf(
        [&] {
            sources.clear();
            printsources::TradingDocumentBatch batch(conn, TradingKind::CreditSale, numbers);
            sources.reserve(batch.size());
            for (qsizetype v = 0; v < batch.size(); ++v) {
                std::optional<printsources::TradingDocumentSource> s = batch.source(v, false);
                require(s && s->rowCount() == kLinesPerInvoice, QStringLiteral("invoice %1 was read wrong").arg(v));
                sources.push_back(std::move(*s));
            }
        },
        kReadRuns);
    const auto printAll = [&](formprint::PageSink& out) {
        BatchSink batch(out);
        for (printsources::TradingDocumentSource& s : sources) {
            formprint::FormPrintJob job(QStringLiteral("SALEDEBIT.S3"), &s);
            job.setDiagnosticHandler([](const formprint::PrintDiagnostic& d) { throw BenchFailure(d.text()); });
            require(job.run(batch), QStringLiteral("the credit-sale template did not run"));
        }
        out.finish();
        return batch.pages;
    };
    formprint::PageList recorded;
    printAll(recorded);
    require(recorded.pages.size() == invoices,
            QStringLiteral("%1 pages for %2 invoices").arg(recorded.pages.size()).arg(invoices));
    const QString pdf = db.tempPath() + QStringLiteral("/invoices.pdf");
    int pages = 0;
    const double printing = fastestMsOf([&] {
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        formprint::PainterSink sink(&writer);
        pages = printAll(sink);
    });
    require(pages == invoices && QFileInfo(pdf).size() > 0, QStringLiteral("the invoice PDF was not written"));
    const QString barePdf = db.tempPath() + QStringLiteral("/invoices-bare.pdf");
    const double bare = fastestMsOf([&] { drawPagesBare(recorded.pages, barePdf); });
    int bareRows = 0, listRows = 0;
    const double bareByList = fastestMsOf([&] { listRows = readInvoicesBareByList(conn, numbers); }, kReadRuns);
    const double bareReading = fastestMsOf([&] { bareRows = readInvoicesBare(conn, invoices); }, kReadRuns);
    require(bareRows == invoices * kLinesPerInvoice && listRows == bareRows,
            QStringLiteral("the bare reading found %1 lines, by the lists %2").arg(bareRows).arg(listRows));
    // The program's read in its parts: the headers alone, the lines alone (each chunk's
    // statement as the batch sends it), and the sources made of them.
    QStringList padded;
    const double headersOnly = fastestMsOf(
        [&] {
            for (qsizetype first = 0; first < numbers.size(); first += kBareBatch) {
                padded = numbers.mid(first, kBareBatch);
                while (padded.size() < kBareBatch) padded << padded.last();
                TradingDocumentStore(conn).loadManyHeaders(TradingKind::CreditSale, padded,
                                                           printsources::tradingPrintedHeaderColumns());
            }
        },
        kReadRuns);
    const double linesOnly = fastestMsOf(
        [&] {
            printsources::CodeNames stores(conn, QStringLiteral("SELECT storename FROM tb_ic_store WHERE storeid = ?"));
            printsources::CodeNames units(conn, QStringLiteral("SELECT unitname FROM tb_ic_unit WHERE unitid = ?"));
            for (qsizetype first = 0; first < numbers.size(); first += kBareBatch) {
                padded = numbers.mid(first, kBareBatch);
                while (padded.size() < kBareBatch) padded << padded.last();
                printsources::readPrintedItemsOf(conn, stores, units, QStringLiteral("tb_sal_saledebit_sub"), padded,
                                                 true, false);
            }
        },
        kReadRuns);
    if (qEnvironmentVariableIsSet("BENCH_TRACE") && db.isPg()) {
        // The plans of the first batch's lines, by its list and by its range.
        QStringList quoted;
        for (const QString& n : numbers.mid(0, kBareBatch)) quoted << QLatin1Char('\'') + n + QLatin1Char('\'');
        for (const QString& where : {QStringLiteral("docno IN (%1)").arg(quoted.join(QLatin1Char(','))),
                                     QStringLiteral("docno BETWEEN %1 AND %2").arg(quoted.first(), quoted.last())}) {
            QSqlQuery q(conn.database());
            q.exec(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) SELECT productid, productname, storeid, unit, quantity, "
                                  "priceperunit, discount, total, desc_1, docno FROM tb_sal_saledebit_sub WHERE %1 "
                                  "ORDER BY rowitem")
                       .arg(where));
            while (q.next()) r.notes << QStringLiteral("  plan: ") + q.value(0).toString().left(200);
        }
    }
    r.notes << QStringLiteral(
                   "credit-sale tax invoices read: the headers alone %1 ms, the lines alone %2 ms, the rest (the "
                   "print sources made, the masters read) %3 ms; bare by the batches' lists of numbers %4 ms, by "
                   "their ranges %5 ms")
                   .arg(headersOnly, 0, 'f', 2)
                   .arg(linesOnly, 0, 'f', 2)
                   .arg(reading - headersOnly - linesOnly, 0, 'f', 2)
                   .arg(bareByList, 0, 'f', 2)
                   .arg(bareReading, 0, 'f', 2);
    int strings = 0;
    for (const auto& p : recorded.pages)
        for (const auto& op : p.ops) strings += op.kind == formprint::PageOp::Kind::Text;
    r.notes << QStringLiteral("%1 credit-sale tax invoices of %2 lines, %3 pages, %4 strings; read in %5 ms")
                   .arg(count(invoices))
                   .arg(kLinesPerInvoice)
                   .arg(count(pages))
                   .arg(count(strings))
                   .arg(reading, 0, 'f', 0);
    r.figures.append({QStringLiteral("credit-sale tax invoices (already read) to PDF"),
                      printing,
                      {{QStringLiteral("shaped runs, lines and pictures bare to PDF"), bare}}});
    r.figures.append({QStringLiteral("credit-sale tax invoices read for printing"),
                      reading,
                      {{QStringLiteral("the same rows read bare by each batch's numbers"), bareByList},
                       {QStringLiteral("the same rows read bare"), bareReading}}});
    r.figures.append({QStringLiteral("credit-sale tax invoices read and printed to PDF"),
                      reading + printing,
                      {{QStringLiteral("the same rows read bare, drawn bare to PDF"), bareReading + bare}}});
}

Result run(BenchDatabase& db, Size size) {
    const int vouchers = size == Size::Full ? 1000 : 20;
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
    const double layout = fastestMsOf([&] {
        recorded.pages.clear();
        printBatch(conn, vouchers, recorded);
    });
    require(recorded.pages.size() == vouchers,
            QStringLiteral("%1 pages for %2 vouchers").arg(recorded.pages.size()).arg(vouchers));

    const QString pdf = db.tempPath() + QStringLiteral("/batch.pdf");
    int pages = 0;
    const double withReads = fastestMsOf([&] {
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        formprint::PainterSink sink(&writer);
        pages = printBatch(conn, vouchers, sink);
    });
    require(pages == vouchers && QFileInfo(pdf).size() > 0, QStringLiteral("the batch PDF was not written"));
    // Read as bulk printing reads them, each voucher's slots filled as its print job fills
    // them (one set, the rows one after another); the copies the later figures print from
    // are made after.
    std::vector<printsources::JournalVoucherSource> sources;
    const double reading = fastestMsOf([&] {
        sources.clear();
        printsources::JournalVoucherBatch batch(conn, voucherKeys(vouchers));
        sources.reserve(batch.size());
        for (qsizetype v = 0; v < batch.size(); ++v) {
            sources.push_back(batch.source(v));
            formprint::PrintSlots values;
            printsources::JournalVoucherSource& s = sources.back();
            s.fillHeader(values);
            for (int i = 0; i < s.rowCount(); ++i) s.fillRow(i, values);
            s.fillFooter(values);
        }
    });
    QVector<ReadSource> read;
    for (printsources::JournalVoucherSource& s : sources) read.append(ReadSource(s));
    checkRead(read);
    BareCounts counts;
    const double bareReading = fastestMsOf([&] { counts = readBare(conn, vouchers); });
    require(counts.lines == vouchers * kLinesPerVoucher && counts.names == (vouchers + 3) / 4 &&
                counts.taxes == counts.names && counts.cheques == (vouchers + 9) / 10 &&
                counts.transfers == (vouchers + 4) / 10,
            QStringLiteral("the bare reading found %1 lines, %2 names, %3 tax invoices, %4 cheques, %5 transfers")
                .arg(counts.lines)
                .arg(counts.names)
                .arg(counts.taxes)
                .arg(counts.cheques)
                .arg(counts.transfers));
    const double engine = fastestMsOf([&] {
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        formprint::PainterSink sink(&writer);
        pages = printRead(read, sink);
    });
    require(pages == vouchers, QStringLiteral("the batch PDF from read vouchers has %1 pages").arg(pages));
    QVector<DescribedSource> described(read.begin(), read.end());
    const double describedMs = fastestMsOf([&] {
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        formprint::PainterSink sink(&writer);
        pages = printRead(described, sink);
    });
    require(pages == vouchers, QStringLiteral("the described batch PDF has %1 pages").arg(pages));
    const int plainLines = kLinesPerVoucher, describedLines = kLinesPerVoucher + kLinesPerVoucher / 2;
    const QString barePdf = db.tempPath() + QStringLiteral("/bare.pdf");
    const double bare = fastestMsOf([&] { drawPagesBare(recorded.pages, barePdf); });
    // The described batch's pages drawn bare, for its figure per printed line.
    formprint::PageList describedPages;
    printRead(described, describedPages);
    const double describedBare = fastestMsOf([&] { drawPagesBare(describedPages.pages, barePdf); });
    // The laid-out pages' own kind of floor: the rows read bare and the same pages drawn bare
    // on a page that keeps nothing, without a PDF.
    const double bareLayout = fastestMsOf([&] { drawPagesBareOnNothing(recorded.pages); });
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
    const QString bareName = QStringLiteral("shaped runs, lines and pictures bare to PDF");
    const QString bareReadName = QStringLiteral("the same rows read bare");
    r.figures.append({QStringLiteral("vouchers read and printed to PDF"),
                      withReads,
                      {{QStringLiteral("read bare + drawn bare"), bareReading + bare}}});
    r.figures.append({QStringLiteral("vouchers (already read) to PDF"), engine, {{bareName, bare}}});
    // Per printed line: the described batch's time scaled to the plain batch's line count.
    r.figures.append(
        {QStringLiteral("vouchers with description lines to PDF, per printed line"),
         describedMs * plainLines / describedLines,
         {{QStringLiteral("vouchers (already read) to PDF"), engine, Judge::Other},
          {bareName + QStringLiteral(", per printed line"), describedBare * plainLines / describedLines}}});
    r.figures.append(
        {QStringLiteral("vouchers read and laid out (no PDF)"),
         layout,
         {{bareName, bare, Judge::Other},
          {QStringLiteral("the same rows read bare, the pages drawn bare, no PDF"), bareReading + bareLayout}}});
    r.figures.append({QStringLiteral("vouchers read from the journal"), reading, {{bareReadName, bareReading}}});
    gs_apppath = db.tempPath();
    benchInvoices(db, size, r);
    gs_apppath = savedAppPath;
    return r;
}

}  // namespace

Benchmark formPrintBenchmark() {
    return {QStringLiteral("form-print"),
            QStringLiteral("1,000 journal vouchers (small: 20) read and printed through the voucher template to one "
                           "PDF, against the same rows read bare plus QPainter drawing the same pages bare into a "
                           "QPdfWriter; 1,000 credit-sale tax invoices of 20 lines (small: 20) on the shipped "
                           "template against the same pages drawn bare"),
            run};
}

}  // namespace bench
