#include "bench/BareReports.h"

#include "bench/Bench.h"
#include "db/Dialect.h"
#include "reportengine/ReportFormat.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/XlsxLibrary.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>
#include <unordered_map>

namespace bench {

namespace {

// The bare statements kept prepared on SQLite, one a text, on their connection's driver:
// they go with it.
class KeptStatements : public QObject {
public:
    explicit KeptStatements(QSqlDriver* driver) : QObject(driver) { setObjectName(name()); }
    static QString name() { return QStringLiteral("bench-kept-statements"); }
    static KeptStatements& on(QSqlDriver* driver) {
        auto* k = dynamic_cast<KeptStatements*>(driver->findChild<QObject*>(name(), Qt::FindDirectChildrenOnly));
        return k ? *k : *new KeptStatements(driver);
    }
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> statements;
};

// A report's bare query for the timed runs of one figure. On SQLite, where the program keeps a report's
// statement prepared between runs, its statement is found or prepared before the clock
// starts and kept for the next run; on PostgreSQL, where the program sends each run's
// statement afresh, it is prepared in each run and dropped at the run's end.
// The first rows' time ends with the rows read, as the preview's ends with its page shown:
// on PostgreSQL the rest of the result is read off the connection afterwards, untimed.
void keepFastest(double& fastest, double ms) {
    if (fastest < 0 || ms < fastest) fastest = ms;
}

class BareQuery {
public:
    BareQuery(Connection& conn, const rpt::ReportQuery& q) : m_conn(conn), m_q(q) {
        if (conn.engine() != DbEngine::SQLite) return;
        // Taken out while it is read, so that a read inside a read of the same text
        // prepares its own.
        auto& kept = KeptStatements::on(conn.database().driver()).statements;
        const auto it = kept.find(q.sql);
        if (it != kept.end()) {
            m_kept = std::move(it->second);
            kept.erase(it);
        } else {
            m_kept = prepared();
        }
    }
    ~BareQuery() {
        done();
        if (m_kept) KeptStatements::on(m_conn.database().driver()).statements.try_emplace(m_q.sql, std::move(m_kept));
    }
    BareQuery(const BareQuery&) = delete;
    BareQuery& operator=(const BareQuery&) = delete;

    // Bound and run forward only, or a failure saying which step the engine refused.
    QSqlQuery& run() {
        if (!m_kept) {
            m_own = prepared();
            exec(*m_own);
            return *m_own;
        }
        // A kept statement the engine no longer runs (its connection opened again) is
        // prepared afresh.
        if (!bindAndRun(*m_kept)) {
            m_kept = prepared();
            exec(*m_kept);
        }
        return *m_kept;
    }

    // The run's end: a kept statement reset, any other dropped.
    void done() {
        m_own.reset();
        if (m_kept) m_kept->finish();
    }

private:
    std::unique_ptr<QSqlQuery> prepared() const {
        auto s = std::make_unique<QSqlQuery>(m_conn.database());
        s->setForwardOnly(true);
        require(s->prepare(m_q.sql),
                [&] { return QStringLiteral("the bare query cannot be prepared: %1").arg(s->lastError().text()); });
        return s;
    }
    bool bindAndRun(QSqlQuery& s) const {
        for (int i = 0; i < m_q.values.size(); ++i) s.bindValue(i, m_conn.dialect().toParam(m_q.values[i]));
        return s.exec();
    }
    void exec(QSqlQuery& s) const {
        require(bindAndRun(s),
                [&] { return QStringLiteral("the bare query was refused: %1").arg(s.lastError().text()); });
    }

    Connection& m_conn;
    rpt::ReportQuery m_q;
    std::unique_ptr<QSqlQuery> m_kept;  // SQLite
    std::unique_ptr<QSqlQuery> m_own;   // PostgreSQL
};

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

namespace {

// One row of the bare query drawn as the bare pages draw it: each value in its column.
void drawBareRow(QPainter& p, const QSqlQuery& s, int columns, double width, double y) {
    for (int c = 0; c < columns; ++c) {
        const QVariant v = s.value(c);
        const QString text =
            v.typeId() == QMetaType::QString ? v.toString() : rpt::formatValue(v, QStringLiteral("#,##0.00"));
        p.drawText(QRectF(600 + c * width, y, width, 300), Qt::AlignLeft, text);
    }
}

}  // namespace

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
    BareQuery bare(conn, q);
    return msOf([&] {
        QSqlQuery& s = bare.run();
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
            drawBareRow(p, s, columns, width, y);
            y += 330;
        }
        requireReadToEnd(s);
        bare.done();
        requirePainted(p, path);
    });
}

double bareFirstPageImage(Connection& conn, const rpt::ReportQuery& q, int rows, const QVector<PageText>& page) {
    BareQuery bare(conn, q);
    double fastest = -1;
    fastestMsOf([&] {
        Stopwatch clock;
        QSqlQuery& s = bare.run();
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
            drawBareRow(p, s, columns, width, y);
            y += 330;
            ++read;
        }
        if (read < rows) requireReadToEnd(s);
        p.end();
        keepFastest(fastest, clock.lap());
        bare.done();
    });
    return fastest;
}

// The bare road to .xlsx: the query read forward and its cells written by libxlsxwriter.
double bareXlsx(Connection& conn, const rpt::ReportQuery& q, const QString& path) {
    BareQuery bare(conn, q);
    return msOf([&] {
        QSqlQuery& s = bare.run();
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
        bare.done();
        require(libxlsxwriter::workbook_close(book) == LXW_NO_ERROR,
                QStringLiteral("the bare workbook was not written"));
    });
}

// The bare query's first page of rows: executed and the first rows fetched.
double bareFirstPage(Connection& conn, const rpt::ReportQuery& q, int rows) {
    BareQuery bare(conn, q);
    double fastest = -1;
    fastestMsOf([&] {
        Stopwatch clock;
        QSqlQuery& s = bare.run();
        int read = 0;
        while (read < rows && s.next()) {
            (void)s.value(0);
            ++read;
        }
        if (read < rows) requireReadToEnd(s);
        keepFastest(fastest, clock.lap());
        bare.done();
    });
    return fastest;
}

}  // namespace bench
