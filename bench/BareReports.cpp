#include "bench/BareReports.h"

#include "bench/Bench.h"
#include "db/Dialect.h"
#include "reportengine/ReportFormat.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/XlsxLibrary.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace bench {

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

// The bare road to PDF: the query read forward and each row's strings drawn line by line,
// each page with the report's page texts in their faces.
double barePdf(Connection& conn, const rpt::ReportQuery& q, const QString& path, const QVector<PageText>& page) {
    return msOf([&] {
        QSqlQuery s(conn.database());
        s.setForwardOnly(true);
        require(s.prepare(q.sql), s.lastError().text());
        for (int i = 0; i < q.values.size(); ++i) s.bindValue(i, conn.dialect().toParam(q.values[i]));
        require(s.exec(), s.lastError().text());
        QPdfWriter w(path);
        w.setResolution(1440);
        w.setPageSize(QPageSize(QPageSize::Letter));
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&w);
        QFont font(rpt::defaultFontFamily());
        font.setPixelSize(180);
        QVector<QFont> pageFonts;
        for (const PageText& t : page) {
            QFont f(font);
            f.setPixelSize(t.pixels);
            f.setBold(t.bold);
            pageFonts << f;
        }
        const auto drawPage = [&] {
            for (qsizetype i = 0; i < page.size(); ++i) {
                p.setFont(pageFonts[i]);
                p.drawText(page[i].rect, Qt::AlignLeft, page[i].text);
            }
            p.setFont(font);
        };
        drawPage();
        double y = 720;
        const int columns = s.record().count();
        const double width = 10000.0 / qMax(1, columns);
        while (s.next()) {
            if (y > 15840 - 1440) {
                w.newPage();
                drawPage();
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
    });
}

// The bare road to .xlsx: the query read forward and its cells written by libxlsxwriter.
double bareXlsx(Connection& conn, const rpt::ReportQuery& q, const QString& path) {
    return msOf([&] {
        QSqlQuery s(conn.database());
        s.setForwardOnly(true);
        require(s.prepare(q.sql), s.lastError().text());
        for (int i = 0; i < q.values.size(); ++i) s.bindValue(i, conn.dialect().toParam(q.values[i]));
        require(s.exec(), s.lastError().text());
        // Rows in order, as the program writes them: the workbook keeps only the current row.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = libxlsxwriter::workbook_new_opt(path.toUtf8().constData(), &options);
        lxw_worksheet* sheet = libxlsxwriter::workbook_add_worksheet(book, nullptr);
        const int columns = s.record().count();
        lxw_row_t row = 0;
        while (s.next()) {
            for (int c = 0; c < columns; ++c) {
                const QVariant v = s.value(c);
                if (const auto n = v.typeId() == QMetaType::QString ? std::nullopt : rpt::decimalOf(v))
                    libxlsxwriter::worksheet_write_number(sheet, row, lxw_col_t(c), n->toDouble(), nullptr);
                else
                    libxlsxwriter::worksheet_write_string(sheet, row, lxw_col_t(c), v.toString().toUtf8().constData(),
                                                          nullptr);
            }
            ++row;
        }
        require(libxlsxwriter::workbook_close(book) == LXW_NO_ERROR,
                QStringLiteral("the bare workbook was not written"));
    });
}

// The bare query's first page of rows: executed and the first rows fetched.
double bareFirstPage(Connection& conn, const rpt::ReportQuery& q, int rows) {
    return fastestMsOf([&] {
        QSqlQuery s(conn.database());
        s.setForwardOnly(true);
        require(s.prepare(q.sql), s.lastError().text());
        for (int i = 0; i < q.values.size(); ++i) s.bindValue(i, conn.dialect().toParam(q.values[i]));
        require(s.exec(), s.lastError().text());
        for (int i = 0; i < rows && s.next(); ++i) (void)s.value(0);
    });
}

}  // namespace bench
