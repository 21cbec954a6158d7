#include "bench/BareReports.h"

#include "bench/Bench.h"
#include "db/Dialect.h"
#include "reportengine/ReportFormat.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/XlsxLibrary.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace bench {

namespace {

// The report's query prepared, bound and run forward only, or a failure saying which step
// the engine refused.
void runBare(Connection& conn, QSqlQuery& s, const rpt::ReportQuery& q) {
    s.setForwardOnly(true);
    require(s.prepare(q.sql),
            [&] { return QStringLiteral("the bare query cannot be prepared: %1").arg(s.lastError().text()); });
    for (int i = 0; i < q.values.size(); ++i) s.bindValue(i, conn.dialect().toParam(q.values[i]));
    require(s.exec(), [&] { return QStringLiteral("the bare query was refused: %1").arg(s.lastError().text()); });
}

}  // namespace

QVector<PageText> pageTexts(const rpt::ReportDocument& doc) {
    QVector<PageText> out;
    if (doc.pageCount() == 0) return out;
    const rpt::PageRef first = doc.page(0);
    for (const rpt::DrawOp& op : first->ops) {
        if (op.kind != rpt::DrawOp::Kind::Text ||
            (op.section != rpt::SectionKind::PageHeader && op.section != rpt::SectionKind::PageFooter))
            continue;
        const QString text = doc.textOf(op, 0);
        if (!text.isEmpty())
            out << PageText{op.rect, text, qMax(1, qRound(op.font.pt * 20 * doc.fontScale)), op.font.bold};
    }
    return out;
}

double barePdf(Connection& conn, const rpt::ReportQuery& q, const QString& path) { return barePdf(conn, q, path, {}); }

PageHeads::PageHeads(const QVector<PageText>& page, const QFont& body) : m_page(page), m_body(body) {
    for (const PageText& t : page) {
        QFont f(body);
        f.setPixelSize(t.pixels);
        f.setBold(t.bold);
        m_fonts << f;
    }
}

void PageHeads::draw(QPainter& p) const {
    for (qsizetype i = 0; i < m_page.size(); ++i) {
        p.setFont(m_fonts[i]);
        p.drawText(m_page[i].rect, Qt::AlignLeft, m_page[i].text);
    }
    p.setFont(m_body);
}

void requirePainting(const QPainter& p, const QString& path) {
    require(p.isActive(), QStringLiteral("the bare PDF %1 cannot be drawn").arg(path));
}

void requirePainted(QPainter& p, const QString& path) {
    require(p.end(), QStringLiteral("the bare PDF %1 was not written").arg(path));
}

void requireReadToEnd(const QSqlQuery& q) {
    require(!q.lastError().isValid(), QStringLiteral("the bare query stopped: %1").arg(q.lastError().text()));
}

// The bare road to PDF: the query read forward and each row's strings drawn line by line,
// each page with the report's page texts in their faces.
double barePdf(Connection& conn, const rpt::ReportQuery& q, const QString& path, const QVector<PageText>& page) {
    return msOf([&] {
        QSqlQuery s(conn.database());
        runBare(conn, s, q);
        QPdfWriter w(path);
        w.setResolution(1440);
        w.setPageSize(QPageSize(QPageSize::Letter));
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&w);
        requirePainting(p, path);
        QFont font(rpt::defaultFontFamily());
        font.setPixelSize(180);
        const PageHeads heads(page, font);
        heads.draw(p);
        double y = 720;
        const int columns = s.record().count();
        const double width = 10000.0 / qMax(1, columns);
        while (s.next()) {
            if (y > 15840 - 1440) {
                w.newPage();
                heads.draw(p);
                y = 720;
            }
            for (int c = 0; c < columns; ++c) {
                const QVariant v = s.value(c);
                const QString text =
                    v.typeId() == QMetaType::QString ? v.toString() : rpt::formatValue(v, QStringLiteral("#,##0.00"));
                p.drawText(QRectF(600 + c * width, y, width, 300), Qt::AlignLeft, text);
            }
            y += 330;
        }
        requireReadToEnd(s);
        requirePainted(p, path);
    });
}

double bareFirstPageImage(Connection& conn, const rpt::ReportQuery& q, int rows, const QVector<PageText>& page) {
    return fastestMsOf([&] {
        QSqlQuery s(conn.database());
        runBare(conn, s, q);
        constexpr double kScale = 96.0 / 1440;
        QImage image(qRound(12240 * kScale), qRound(15840 * kScale), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        require(p.isActive(), QStringLiteral("the bare page image cannot be drawn"));
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(kScale, kScale);
        QFont font(rpt::defaultFontFamily());
        font.setPixelSize(180);
        const PageHeads heads(page, font);
        heads.draw(p);
        const int columns = s.record().count();
        const double width = 10000.0 / qMax(1, columns);
        double y = 720;
        int read = 0;
        while (read < rows && s.next()) {
            for (int c = 0; c < columns; ++c) {
                const QVariant v = s.value(c);
                const QString text =
                    v.typeId() == QMetaType::QString ? v.toString() : rpt::formatValue(v, QStringLiteral("#,##0.00"));
                p.drawText(QRectF(600 + c * width, y, width, 300), Qt::AlignLeft, text);
            }
            y += 330;
            ++read;
        }
        if (read < rows) requireReadToEnd(s);
        p.end();
    });
}

// The bare road to .xlsx: the query read forward and its cells written by libxlsxwriter.
double bareXlsx(Connection& conn, const rpt::ReportQuery& q, const QString& path) {
    return msOf([&] {
        QSqlQuery s(conn.database());
        runBare(conn, s, q);
        // Rows in order, as the program writes them: the workbook keeps only the current row.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = libxlsxwriter::workbook_new_opt(path.toUtf8().constData(), &options);
        require(book != nullptr, QStringLiteral("the bare workbook %1 cannot be made").arg(path));
        lxw_worksheet* sheet = libxlsxwriter::workbook_add_worksheet(book, nullptr);
        require(sheet != nullptr, QStringLiteral("the bare workbook has no sheet"));
        const int columns = s.record().count();
        lxw_row_t row = 0;
        while (s.next()) {
            // Rows past a sheet's last go on in the next one, as the program's do.
            if (row >= LXW_ROW_MAX) {
                sheet = libxlsxwriter::workbook_add_worksheet(book, nullptr);
                require(sheet != nullptr, QStringLiteral("the bare workbook has no further sheet"));
                row = 0;
            }
            for (int c = 0; c < columns; ++c) {
                const QVariant v = s.value(c);
                lxw_error written;
                if (const auto n = v.typeId() == QMetaType::QString ? std::nullopt : rpt::decimalOf(v))
                    written = libxlsxwriter::worksheet_write_number(sheet, row, lxw_col_t(c), n->toDouble(), nullptr);
                else
                    written = libxlsxwriter::worksheet_write_string(sheet, row, lxw_col_t(c),
                                                                    v.toString().toUtf8().constData(), nullptr);
                require(written == LXW_NO_ERROR, [&] {
                    return QStringLiteral("the bare workbook refused a cell of row %1: %2")
                        .arg(row)
                        .arg(QString::fromUtf8(libxlsxwriter::lxw_strerror(written)));
                });
            }
            ++row;
        }
        requireReadToEnd(s);
        require(libxlsxwriter::workbook_close(book) == LXW_NO_ERROR,
                QStringLiteral("the bare workbook was not written"));
    });
}

// The bare query's first page of rows: executed and the first rows fetched.
double bareFirstPage(Connection& conn, const rpt::ReportQuery& q, int rows) {
    return fastestMsOf([&] {
        QSqlQuery s(conn.database());
        runBare(conn, s, q);
        int read = 0;
        while (read < rows && s.next()) {
            (void)s.value(0);
            ++read;
        }
        if (read < rows) requireReadToEnd(s);
    });
}

}  // namespace bench
