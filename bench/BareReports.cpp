/*
 * Times a report's query when it is read, drawn or written to a workbook with little between its
 * rows and Qt or libxlsxwriter. A BareQuery holds the statement through a cycle of run(), reading
 * and done(); the timing functions wrap that cycle, repeat it for first pages and give back
 * milliseconds. Rows go out as plain equal columns, or through BareBand, which places a report
 * section's captions, values and rules on BarePages (a PDF or one page image) or in BareCells (a
 * workbook). Page positions are in twips, 1440 to the inch.
 */
#include "bench/BareReports.h"

#include "bench/Bench.h"
#include "core/ShapedText.h"
#include "core/cKeelwork.h"
#include "db/Dialect.h"
#include "reportengine/ReportData.h"
#include "reportengine/ReportFormat.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/XlsxLibrary.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>

namespace bench {

namespace {

// The bare statements kept prepared on SQLite, one a text, on their connection's driver:
// they go with it.
class KeptStatements : public QObject {
public:
    // Being the driver's child, the object is deleted by it; the object name is what on() finds it
    // by.
    explicit KeptStatements(QSqlDriver* driver) : QObject(driver) { setObjectName(name()); }
    static QString name() { return QStringLiteral("bench-kept-statements"); }
    static KeptStatements& on(QSqlDriver* driver) {
        // Without the Q_OBJECT macro the class cannot be searched for by type, so it is looked up
        // by name and the cast confirms what was found.
        auto* k = dynamic_cast<KeptStatements*>(driver->findChild<QObject*>(name(), Qt::FindDirectChildrenOnly));
        return k ? *k : *new KeptStatements(driver);
    }
    // Keyed by the SQL text. A statement in use by a BareQuery is absent until that query is
    // destroyed.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> statements;
};

// A report's bare query for the timed runs of one figure. On SQLite, where the program keeps a report's
// statement prepared between runs, its statement is found or prepared before the clock
// starts and kept for the next run; on PostgreSQL, where the program sends each run's
// statement afresh, with its values in its text, it is sent in each run and dropped at the
// run's end.
// The first rows' time ends with the rows read, as the preview's ends with its page shown:
// on PostgreSQL the rest of the result is read off the connection afterwards, untimed.
void keepFastest(double& fastest, double ms) {
    // A negative `fastest` means no time yet: from -1, runs of 9, 7 and 8 ms leave 9, 7 and 7.
    if (fastest < 0 || ms < fastest) fastest = ms;
}

// The fastest of `runs` timed runs of a first page, and the first run's time in `first` when
// asked; `after` runs after each run's clock has stopped.
double fastestFirstPage(double* first, int runs, const std::function<void()>& timed,
                        const std::function<void()>& after = {}) {
    double fastest = -1;
    spinUp();
    // What fastestMsOf returns is dropped: the lambda keeps its own clock, so that `after`, which
    // runs in the same call, stays out of the figure.
    fastestMsOf(
        [&] {
            Stopwatch clock;
            timed();
            const double ms = clock.lap();
            // Has to come before keepFastest(), which ends the negative value that marks the first
            // run.
            if (first && fastest < 0) *first = ms;
            keepFastest(fastest, ms);
            if (after) after();
        },
        runs);
    return fastest;
}

// One query that can be run many times: run() gives its open result, done() ends it and bind()
// changes the values in between. The QSqlQuery handed out belongs to this object, so a caller must
// not use its rows after done().
class BareQuery {
public:
    // A read beside others on the same connection takes each result whole on PostgreSQL,
    // where a statement stepped forward would end the others.
    BareQuery(Connection& conn, const rpt::ReportQuery& q, bool besideOthers = false)
        : m_conn(conn), m_q(q), m_whole(besideOthers) {
        if (!onSqlite()) return;
        // Taken out while it is read, so that a read inside a read of the same text
        // prepares its own. A statement not kept yet is prepared by the first run, inside its
        // time, as the program's first run on a connection prepares its own.
        auto& kept = KeptStatements::on(conn.database().driver()).statements;
        const auto it = kept.find(q.sql);
        if (it != kept.end()) {
            m_kept = std::move(it->second);
            kept.erase(it);
        }
    }
    ~BareQuery() {
        // The statement is reset before it goes back, so that it holds no open result while kept.
        // If a read nested in this one has already put back a statement of the same text,
        // try_emplace leaves that one in place and this one dies with the object.
        done();
        if (m_kept) KeptStatements::on(m_conn.database().driver()).statements.try_emplace(m_q.sql, std::move(m_kept));
    }
    BareQuery(const BareQuery&) = delete;
    BareQuery& operator=(const BareQuery&) = delete;

    // Bound and run forward only, or a failure saying which step the engine refused.
    QSqlQuery& run() {
        // The first run of a text on SQLite: nothing was kept, so the statement is prepared here
        // and a refusal fails at once, without the second try a kept statement gets below.
        if (onSqlite() && !m_kept) {
            m_kept = prepared();
            exec(*m_kept);
            return *m_kept;
        }
        if (!m_kept) {
            // As the program sends a report's statement on PostgreSQL: its values written into
            // its text and run unprepared, so that its rows come one at a time.
            const rpt::ReportQuery q = rpt::streamedQuery(m_conn, m_q);
            // Values still left after streamedQuery() need binding, so the query as it was given
            // is prepared and bound instead.
            if (!q.values.isEmpty()) {
                m_own = prepared();
                exec(*m_own);
                return *m_own;
            }
            m_own = std::make_unique<QSqlQuery>(m_conn.database());
            // Must be set before exec() to have effect. Forward only lets the driver hand rows
            // over as they come; beside other reads the result is taken whole.
            m_own->setForwardOnly(!m_whole);
            require(m_own->exec(q.sql),
                    [&] { return QStringLiteral("the bare query was refused: %1").arg(m_own->lastError().text()); });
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

    // The values of the next run.
    void bind(const QVariantList& values) { m_q.values = values; }

    // The run's end: a kept statement reset, any other dropped.
    void done() {
        // Destroying m_own closes its result. finish() ends the result of a kept statement but
        // leaves it prepared for the next run.
        m_own.reset();
        if (m_kept) m_kept->finish();
    }

private:
    bool onSqlite() const { return m_conn.engine() == DbEngine::SQLite; }
    // Prepares the text of m_q with its marks in place; binding is left to bindAndRun(). Forward
    // only spares the driver from caching the rows it has passed.
    std::unique_ptr<QSqlQuery> prepared() const {
        auto s = std::make_unique<QSqlQuery>(m_conn.database());
        s->setForwardOnly(true);
        require(s->prepare(m_q.sql),
                [&] { return QStringLiteral("the bare query cannot be prepared: %1").arg(s->lastError().text()); });
        return s;
    }
    bool bindAndRun(QSqlQuery& s) const {
        // Positions count from 0 in the order of the marks, and the dialect turns each value into
        // the form its engine takes.
        for (int i = 0; i < m_q.values.size(); ++i) s.bindValue(i, m_conn.dialect().toParam(m_q.values[i]));
        return s.exec();
    }
    void exec(QSqlQuery& s) const {
        require(bindAndRun(s),
                [&] { return QStringLiteral("the bare query was refused: %1").arg(s.lastError().text()); });
    }

    Connection& m_conn;
    // A copy: bind() changes its values without touching the caller's, and a query made within the
    // call, as bareFirstPageByKey() does for its rows, need not outlive it.
    rpt::ReportQuery m_q;
    std::unique_ptr<QSqlQuery> m_kept;  // SQLite
    std::unique_ptr<QSqlQuery> m_own;   // PostgreSQL
    bool m_whole = false;
};

}  // namespace

namespace {

// The bare side's shapers, kept for the thread as the program keeps its own; the main
// thread's let go of their raw fonts before the application's fonts go.
thread_local std::unique_ptr<ShapedText> t_bareShaping[2];  // a screen's, a PDF's
// Gives the calling thread's shaper for the target, made at first use. Screen and PDF have one
// each because their settings differ and a shaper keeps its settings.
ShapedText& bareShaping(bool pdf) {
    std::unique_ptr<ShapedText>& kept = t_bareShaping[pdf ? 1 : 0];
    if (!kept) {
        kept = std::make_unique<ShapedText>();
        if (pdf)
            kept->setOutlinesOnGrid(true);
        else
            kept->setTextLayer(false);
        const QCoreApplication* app = QCoreApplication::instance();
        // The routine runs on the main thread as the application goes down and would reach that
        // thread's shapers, so only the main thread registers it. A post routine is a plain
        // function pointer and cannot capture `pdf`, hence the two lambdas.
        if (app && QThread::currentThread() == app->thread()) {
            if (pdf)
                qAddPostRoutine([] { t_bareShaping[1].reset(); });
            else
                qAddPostRoutine([] { t_bareShaping[0].reset(); });
        }
    }
    return *kept;
}

bool drawsPdf(const QPainter& p) { return p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Pdf; }

}  // namespace

// Draws one line in the painter's current font, with no wrapping and no clipping. The height of
// the box plays no part: the text hangs from its top edge.
void drawBareText(QPainter& p, const QRectF& box, Qt::Alignment align, QStringView text) {
    if (text.isEmpty()) return;
    const bool pdf = drawsPdf(p);
    ShapedText& shaped = bareShaping(pdf);
    const QFont& font = p.font();
    double x = box.left();
    // Only right and centred texts need measuring. In a box from 600 to 1600 a text 300 wide
    // starts at 1300 when right aligned and at 950 when centred.
    if (align & (Qt::AlignRight | Qt::AlignHCenter)) {
        const double w = shaped.width(font, text);
        x = align & Qt::AlignRight ? box.right() - w : box.left() + (box.width() - w) / 2;
    }
    // The two calls take different origins: draw() the baseline, so the ascent is added to the
    // top, and drawLaidOut() the top itself.
    if (pdf)
        shaped.draw(p, font, QPointF(x, box.top() + shaped.rawFont(font).ascent()), text);
    else
        shaped.drawLaidOut(p, font, QPointF(x, box.top()), text);
}

// Here `origin` is on the baseline, so it is the screen's branch that has to move, up by the
// ascent to the top of the line.
void drawBareTextAt(QPainter& p, QPointF origin, QStringView text) {
    if (text.isEmpty()) return;
    const bool pdf = drawsPdf(p);
    ShapedText& shaped = bareShaping(pdf);
    if (pdf)
        shaped.draw(p, p.font(), origin, text);
    else
        shaped.drawLaidOut(p, p.font(), origin - QPointF(0, shaped.rawFont(p.font()).ascent()), text);
}

// Takes the page header's and footer's texts from the first page, with places and fonts, for the
// bare side to repeat on its own pages. A document without pages gives an empty list.
QVector<PageText> pageTexts(const rpt::ReportDocument& doc) {
    QVector<PageText> out;
    if (doc.pageCount() == 0) return out;
    const rpt::PageRef first = doc.page(0);
    for (const rpt::DrawOp& op : first->ops) {
        if (op.kind != rpt::DrawOp::Kind::Text ||
            (op.section != rpt::SectionKind::PageHeader && op.section != rpt::SectionKind::PageFooter))
            continue;
        const QString text = doc.textOf(op, 0);
        // The size is in twips, 20 to the point: 9 pt at a scale of 1 gives 180. It is kept at 1
        // or more, as QFont takes no pixel size of 0. Texts that show the page number are marked
        // so that they can be renumbered.
        if (!text.isEmpty())
            out << PageText{op.rect, text, qMax(1, qRound(op.font.pt * 20 * doc.fontScale)), op.font.bold,
                            op.page == rpt::PageSummary::PageNumber};
    }
    return out;
}

namespace {

// One row of the bare query drawn as the bare pages draw it: each value in its column.
void drawBareRow(QPainter& p, const QSqlQuery& s, int columns, double width, double y) {
    // Columns start 600 twips from the left and are equally wide: with 5 columns of 2000, column 2
    // starts at 4600. Strings are drawn as they are, other values through the two-decimal format.
    for (int c = 0; c < columns; ++c) {
        const QVariant v = s.value(c);
        const QString text =
            v.typeId() == QMetaType::QString ? v.toString() : rpt::formatValue(v, QStringLiteral("#,##0.00"));
        drawBareText(p, QRectF(600 + c * width, y, width, 300), Qt::AlignLeft, text);
    }
}

}  // namespace

double barePdf(Connection& conn, const rpt::ReportQuery& q, const QString& path) { return barePdf(conn, q, path, {}); }

// The fonts are made once, m_fonts[i] for m_page[i], so that drawing a page builds none. The two
// lists must stay in step.
PageHeads::PageHeads(const QVector<PageText>& page, const QFont& body) : m_page(page), m_body(body) {
    for (const PageText& t : page) {
        QFont f(body);
        f.setPixelSize(t.pixels);
        f.setBold(t.bold);
        m_fonts << f;
    }
}

// Draws the texts as captured, page number included. The body font is put back at the end because
// the rows drawn next rely on it.
void PageHeads::draw(QPainter& p) const {
    for (qsizetype i = 0; i < m_page.size(); ++i) {
        p.setFont(m_fonts[i]);
        drawBareText(p, m_page[i].rect, Qt::AlignLeft, m_page[i].text);
    }
    p.setFont(m_body);
}

// Writes `number` in place of the texts marked as page numbers; the rest stay as captured.
void PageHeads::draw(QPainter& p, int number) const {
    for (qsizetype i = 0; i < m_page.size(); ++i) {
        p.setFont(m_fonts[i]);
        drawBareText(p, m_page[i].rect, Qt::AlignLeft, m_page[i].pageNumber ? QString::number(number) : m_page[i].text);
    }
    p.setFont(m_body);
}

// QPainter reports a device it could not open by staying inactive, so this goes right after the
// painter is made.
void requirePainting(const QPainter& p, const QString& path) {
    require(p.isActive(), QStringLiteral("the bare PDF %1 cannot be drawn").arg(path));
}

// end() completes the document and reports whether that worked. The painter cannot draw
// afterwards, so this is the last step on it.
void requirePainted(QPainter& p, const QString& path) {
    require(p.end(), QStringLiteral("the bare PDF %1 was not written").arg(path));
}

// next() returns false at the end of the rows and on an error alike; the query's last error tells
// them apart. Call it after next() has given false and before the query is finished.
void requireReadToEnd(const QSqlQuery& q) {
    require(!q.lastError().isValid(), QStringLiteral("the bare query stopped: %1").arg(q.lastError().text()));
}

// The bare road to PDF: the query read forward and each row's strings drawn line by line,
// each page with the report's page texts in their faces.
double barePdf(Connection& conn, const rpt::ReportQuery& q, const QString& path, const QVector<PageText>& page) {
    // Made outside the clock, so that finding a kept statement is not timed; running it is.
    BareQuery bare(conn, q);
    return msOf([&] {
        QSqlQuery& s = bare.run();
        QPdfWriter w(path);
        // At 1440 dots to the inch one unit is one twip, so a letter page is 12240 by 15840. With
        // no margins, positions count from the paper's edge.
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
        // A result without columns would otherwise divide by zero.
        const double width = 10000.0 / qMax(1, columns);
        while (s.next()) {
            // Checked before a row is drawn, so that no empty page follows the last row. Rows
            // start at 720 and step by 330, so the limit of 14400 lets 42 onto a page; the next
            // would be at 14580.
            if (y > 15840 - 1440) {
                w.newPage();
                heads.draw(p);
                y = 720;
            }
            drawBareRow(p, s, columns, width, y);
            y += 330;
        }
        requireReadToEnd(s);
        // Closes the result, so `s` must not be read after this. Ending the query and completing
        // the PDF both count in the time.
        bare.done();
        requirePainted(p, path);
    });
}

namespace {

// A page image at the screen's resolution with the report's page texts drawn on it, as a
// preview draws its first page; without page texts, no image (a read alone is timed).
class BarePageImage {
public:
    // With a null page nothing is begun and painter() gives null, which callers that only read
    // must expect.
    explicit BarePageImage(const QVector<PageText>* page) {
        if (!page) return;
        // 12240 by 15840 twips at 96 dots to the inch come to 816 by 1056 pixels. The scale set
        // below lets callers go on drawing in twips.
        m_image = QImage(qRound(12240 * kScale), qRound(15840 * kScale), QImage::Format_RGB32);
        m_image.fill(Qt::white);
        require(m_painter.begin(&m_image), QStringLiteral("the bare page image cannot be drawn"));
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setRenderHint(QPainter::TextAntialiasing);
        m_painter.scale(kScale, kScale);
        QFont font(rpt::defaultFontFamily());
        font.setPixelSize(180);
        PageHeads(*page, font).draw(m_painter);
    }
    // The painter of the page, or null when there is no image.
    QPainter* painter() { return m_painter.isActive() ? &m_painter : nullptr; }
    void end() {
        if (m_painter.isActive()) m_painter.end();
    }

private:
    static constexpr double kScale = 96.0 / 1440;
    // Declared before the painter and so destroyed after it: a painter must not outlive the image
    // it draws on.
    QImage m_image;
    QPainter m_painter;
};

}  // namespace

// Each run makes a fresh image but shares one BareQuery, whose result is closed by the second
// lambda after the clock has stopped.
double bareFirstPageImage(Connection& conn, const rpt::ReportQuery& q, int rows, const QVector<PageText>& page,
                          double* first) {
    BareQuery bare(conn, q);
    return fastestFirstPage(
        first, kFirstPageRuns,
        [&] {
            QSqlQuery& s = bare.run();
            BarePageImage image(&page);
            QPainter& p = *image.painter();
            const int columns = s.record().count();
            const double width = 10000.0 / qMax(1, columns);
            double y = 720;
            int read = 0;
            // The count is tested first, so that no row past the page is fetched.
            while (read < rows && s.next()) {
                drawBareRow(p, s, columns, width, y);
                y += 330;
                ++read;
            }
            // A full page leaves the result open on purpose; only a read that ran out of rows can
            // have been stopped by an error.
            if (read < rows) requireReadToEnd(s);
            image.end();
        },
        [&] { bare.done(); });
}

// The bare road to .xlsx: the query read forward and its cells written by libxlsxwriter.
double bareXlsx(Connection& conn, const rpt::ReportQuery& q, const QString& path) {
    BareQuery bare(conn, q);
    return msOf([&] {
        QSqlQuery& s = bare.run();
        // Rows in order, as the program writes them: the workbook keeps only the current row.
        lxw_workbook_options options{};
        // In this mode libxlsxwriter writes a row out once a later one is begun, so cells must
        // come in row order.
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
                // A string stays text even if it looks like a number, so "00123" keeps its zeros.
                // Other values become a number cell when decimalOf() gives a decimal, and text
                // otherwise.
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
        // Closing is what assembles and writes the file, so it stays inside the clock and its
        // result is checked.
        require(libxlsxwriter::workbook_close(book) == LXW_NO_ERROR,
                QStringLiteral("the bare workbook was not written"));
    });
}

// The bare query's first page of rows: executed and the first rows fetched.
double bareFirstPage(Connection& conn, const rpt::ReportQuery& q, int rows) {
    BareQuery bare(conn, q);
    // The largest int as `rows` stands for the whole result, which is timed in 3 runs instead of
    // kFirstPageRuns.
    return fastestFirstPage(
        nullptr, rows < std::numeric_limits<int>::max() ? kFirstPageRuns : 3,
        [&] {
            QSqlQuery& s = bare.run();
            int read = 0;
            while (read < rows && s.next()) {
                (void)s.value(0);
                ++read;
            }
            if (read < rows) requireReadToEnd(s);
        },
        [&] { bare.done(); });
}

// `read` gets the open result and must not keep the reference, as done() closes it. The error
// check sees only what the callback has read so far.
double bareRun(Connection& conn, const rpt::ReportQuery& q, const std::function<void(QSqlQuery&)>& read) {
    BareQuery bare(conn, q);
    return msOf([&] {
        QSqlQuery& s = bare.run();
        read(s);
        requireReadToEnd(s);
        bare.done();
    });
}

// ---- BarePages ----------------------------------------------------------------------------------

namespace {

// 180 units at 1440 to the inch are an eighth of an inch, a 9 point face.
QFont bareBody(bool bold) {
    QFont f(rpt::defaultFontFamily());
    f.setPixelSize(180);
    f.setBold(bold);
    return f;
}

}  // namespace

// The PDF form: pages are written as bands fill them. That m_writer is set is what tells band()
// and finish() that more pages can follow.
BarePages::BarePages(const QString& path, const QVector<PageText>& page, double bodyTop, double bodyBottom,
                     bool landscape)
    : m_path(path),
      m_writer(std::in_place, path),
      m_body(bareBody(false)),
      m_bold(bareBody(true)),
      m_heads(page, m_body),
      m_bodyTop(bodyTop),
      m_bodyBottom(bodyBottom) {
    // Resolution and page layout must be set before the painter begins, as they fix the first page
    // and the painter's coordinates.
    m_writer->setResolution(1440);
    m_writer->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter),
                                        landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                        QMarginsF(0, 0, 0, 0)));
    m_painter.begin(&*m_writer);
    requirePainting(m_painter, path);
    m_heads.draw(m_painter, m_page);
    m_y = m_bodyTop;
}

// A page image of the letter size at the screen's resolution, its headings drawn, the body's
// first band at its top.
void BarePages::beginImage() {
    // Shared by the first page image and by finish() for the last page, so both are drawn at the
    // same size and settings.
    constexpr double kScale = 96.0 / 1440;
    m_image = QImage(qRound(12240 * kScale), qRound(15840 * kScale), QImage::Format_RGB32);
    m_image.fill(Qt::white);
    require(m_painter.begin(&m_image), QStringLiteral("the bare page image cannot be drawn"));
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    m_painter.scale(kScale, kScale);
    m_heads.draw(m_painter, m_page);
    m_y = m_bodyTop;
}

// The image form has no writer, so there is just one page; band() marks it full when a band no
// longer fits.
BarePages::BarePages(const QVector<PageText>& page, double bodyTop, double bodyBottom)
    : m_body(bareBody(false)),
      m_bold(bareBody(true)),
      m_heads(page, m_body),
      m_bodyTop(bodyTop),
      m_bodyBottom(bodyBottom) {
    beginImage();
}

// The last page form begins no painter: bands are measured and kept while reading, and finish()
// draws those of the last page.
BarePages::BarePages(LastPage, const QVector<PageText>& page, double bodyTop, double bodyBottom)
    : m_body(bareBody(false)),
      m_bold(bareBody(true)),
      m_heads(page, m_body),
      m_bodyTop(bodyTop),
      m_bodyBottom(bodyBottom),
      m_lastOnly(true) {
    m_y = m_bodyTop;
}

// Values of all kept bands lie in one list and each band remembers where its own start: bands of 3
// and 2 values start at 0 and 3. The band is kept by address, so it must live until finish().
void BarePages::keep(const BareBand& band, std::initializer_list<BareValue> values) {
    m_kept.append({&band, int(m_keptValues.size())});
    for (const BareValue& v : values) m_keptValues.append(v);
}

// Claims the next `height` twips of the body, breaking the page first if needed; text() and rule()
// then place things relative to this band. Call it before them, even for a band that may not fit.
void BarePages::band(double height) {
    if (m_full) return;
    // A band that ends exactly on m_bodyBottom still fits: at 14070 a band of 330 reaches 14400
    // and stays, at 14080 it breaks. The first band of the body is placed however tall it is,
    // unless a break was asked for.
    if (m_break || (m_hasBody && m_y + height > m_bodyBottom)) {
        // A new page makes the bands kept so far useless, so they are dropped. The same height
        // arithmetic runs as for a PDF, but nothing is drawn.
        if (m_lastOnly) {
            m_break = false;
            ++m_page;
            m_kept.clear();
            m_keptValues.clear();
            m_y = m_bodyTop;
        } else {
            // An image has no next page. Once m_full is set, later bands, texts and rules are
            // ignored, and a caller can stop reading by it.
            if (!m_writer) {
                m_full = true;
                return;
            }
            m_break = false;
            m_writer->newPage();
            ++m_page;
            m_heads.draw(m_painter, m_page);
            // Drawing the heads left the body font on the painter, so the flag has to follow or
            // the next bold text would come out plain.
            m_boldOn = false;
            m_y = m_bodyTop;
        }
    }
    m_bandTop = m_y;
    m_y += height;
    m_hasBody = true;
}

// The font is changed only when boldness does, so m_boldOn must match what the painter holds. An
// empty text returns before that and changes nothing.
void BarePages::text(double left, double top, double width, const QString& text, Qt::Alignment align, bool bold) {
    if (text.isEmpty() || m_full) return;
    if (bold != m_boldOn) {
        m_painter.setFont(bold ? m_bold : m_body);
        m_boldOn = bold;
    }
    drawBareText(m_painter, QRectF(left, m_bandTop + top, width, 330), align, text);
}

void BarePages::rule(double left, double top, double width) {
    if (m_full) return;
    m_painter.drawLine(QPointF(left, m_bandTop + top), QPointF(left + width, m_bandTop + top));
}

// Ends the output by its form: the last page is drawn now from the kept bands, an image's painter
// is ended, and a PDF is also checked for having been written.
void BarePages::finish() {
    if (m_lastOnly) {
        // The last page's bands drawn as the first page image draws its own.
        m_lastOnly = false;
        beginImage();
        for (const Kept& k : std::as_const(m_kept)) {
            // The kept bands already fitted on this page, so they are stacked from the body's top
            // without going through band(), which would test for a break again.
            m_bandTop = m_y;
            m_y += k.band->height();
            k.band->draw(*this, m_keptValues.constData() + k.first);
        }
        m_painter.end();
        return;
    }
    if (!m_writer) {
        m_painter.end();
        return;
    }
    requirePainted(m_painter, m_path);
}

// ---- BareCells ----------------------------------------------------------------------------------

BareCells::BareCells(const QString& path, const QVector<double>& lefts, const QString& fontFamily)
    : m_family(fontFamily.toUtf8()) {
    // Left edges within 150 twips of a column's first edge share that column: 600, 700, 760 and
    // 1500 give columns at 600, 760 and 1500. The distance is from the column's own edge, so a run
    // of close edges cannot stretch one column without end.
    QVector<double> sorted = lefts;
    std::sort(sorted.begin(), sorted.end());
    for (double x : sorted)
        if (m_columns.isEmpty() || x - m_columns.last() > 150) m_columns << x;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    m_book = libxlsxwriter::workbook_new_opt(path.toUtf8().constData(), &options);
    require(m_book != nullptr, QStringLiteral("the bare workbook %1 cannot be made").arg(path));
    m_sheet = libxlsxwriter::workbook_add_worksheet(m_book, nullptr);
    require(m_sheet != nullptr, QStringLiteral("the bare workbook has no sheet"));
}

// Closes a workbook that finish() did not reach, as when a failure cut the writing short. The
// result is not checked, since a destructor must not throw.
BareCells::~BareCells() {
    if (m_book) libxlsxwriter::workbook_close(m_book);
}

// Finds the last column starting no further than 150 past `left`, then moves right of the last
// cell if that one is taken. With columns at 600, 1500 and 3000, a text at 1510 goes to column 1
// and another at 1520 on the same line to column 2. It advances m_lastCol, so call it once a cell,
// left to right.
int BareCells::columnOf(double left) {
    const auto it = std::upper_bound(m_columns.begin(), m_columns.end(), left + 150);
    m_lastCol = qMax(qMax(0, int(it - m_columns.begin()) - 1), m_lastCol + 1);
    return m_lastCol;
}

// One format is made for each pair of number format and boldness and then reused, so the workbook
// does not gain one a cell. The workbook owns them, and they serve its further sheets too.
lxw_format* BareCells::format(const QString& numFormat, bool bold) {
    for (const Format& f : m_formats)
        if (f.bold == bold && f.numFormat == numFormat) return f.format;
    lxw_format* f = libxlsxwriter::workbook_add_format(m_book);
    if (!numFormat.isEmpty()) libxlsxwriter::format_set_num_format(f, numFormat.toUtf8().constData());
    if (bold) libxlsxwriter::format_set_bold(f);
    libxlsxwriter::format_set_font_name(f, m_family.constData());
    m_formats.append({numFormat, bold, f});
    return f;
}

void BareCells::check(lxw_error written) {
    require(written == LXW_NO_ERROR, [&] {
        return QStringLiteral("the bare workbook refused a cell of row %1: %2")
            .arg(m_row)
            .arg(QString::fromUtf8(libxlsxwriter::lxw_strerror(written)));
    });
}

// Moves to the next row and must come before the cells of that row.
void BareCells::line() {
    // Rows past a sheet's last go on in the next one, as the program's do.
    if (++m_row >= int(LXW_ROW_MAX)) {
        m_sheet = libxlsxwriter::workbook_add_worksheet(m_book, nullptr);
        require(m_sheet != nullptr, QStringLiteral("the bare workbook has no further sheet"));
        m_row = 0;
    }
    // No cell written yet on this row, so column 0 is free again.
    m_lastCol = -1;
}

// Writes the page texts as rows above the body. A page number and the texts beside it are joined
// into one cell; the rest get a cell each. Rows follow the texts' heights, and cells within a row
// their left edges.
void BareCells::heads(const QVector<PageText>& page) {
    struct HeadCell {
        long row;
        double left;
        QString text;
    };
    QVector<HeadCell> cells;
    QVector<bool> taken(page.size(), false);
    for (qsizetype seed = 0; seed < page.size(); ++seed) {
        if (!page[seed].pageNumber) continue;
        // The texts standing right beside the number, on its height.
        QRectF run = page[seed].rect;
        QVector<qsizetype> members{seed};
        taken[seed] = true;
        // Joining a text widens the run and may bring another within reach, so the passes go on
        // until one adds nothing. With a run ending at 5200, a text from 5300 to 5600 joins, and
        // then one at 5700 does too.
        for (bool grown = true; grown;) {
            grown = false;
            for (qsizetype k = 0; k < page.size(); ++k) {
                const QRectF& r = page[k].rect;
                // Height is compared with the number's own box, not the grown run, so that the run
                // cannot creep up or down the page.
                if (taken[k] || r.top() >= page[seed].rect.bottom() || page[seed].rect.top() >= r.bottom()) continue;
                // The larger of the two signed distances is the space between the boxes, on
                // whichever side the text stands; it is negative when they overlap. An overlap
                // deeper than 150 is not taken for a neighbour.
                const double gap = qMax(r.left() - run.right(), run.left() - r.right());
                if (gap > 150 || gap < -150) continue;
                taken[k] = true;
                members << k;
                run = run.united(r);
                grown = true;
            }
        }
        // Texts joined in the order they were found, which need not be the order they are read in.
        std::sort(members.begin(), members.end(),
                  [&](qsizetype a, qsizetype b) { return page[a].rect.left() < page[b].rect.left(); });
        QStringList texts;
        for (qsizetype k : members) texts << page[k].text;
        // Tops are rounded to steps of 90 twips, so small differences still share a row: 720 and
        // 740 both give 8, while 780 gives 9.
        cells.append({std::lround(page[seed].rect.top() / 90), run.left(), texts.join(u' ')});
    }
    for (qsizetype k = 0; k < page.size(); ++k)
        if (!taken[k]) cells.append({std::lround(page[k].rect.top() / 90), page[k].rect.left(), page[k].text});
    std::stable_sort(cells.begin(), cells.end(), [](const HeadCell& a, const HeadCell& b) {
        return a.row != b.row ? a.row < b.row : a.left < b.left;
    });
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // A new row starts where the step changes, whatever the distance: steps 8 and 12 fill two
        // rows that follow each other, with no blank ones between.
        if (i == 0 || cells[i].row != cells[i - 1].row) line();
        text(cells[i].left, cells[i].text, false);
    }
}

// An empty text writes nothing and takes no column, so the next cell can still have the place.
void BareCells::text(double left, const QString& text, bool bold) {
    if (text.isEmpty()) return;
    m_utf8 = text.toUtf8();
    check(libxlsxwriter::worksheet_write_string(m_sheet, lxw_row_t(m_row), lxw_col_t(columnOf(left)),
                                                m_utf8.constData(), format(QString(), bold)));
}

void BareCells::number(double left, double value, const QString& format, bool bold) {
    // The parameter hides the method of the same name, hence this->format.
    check(libxlsxwriter::worksheet_write_number(m_sheet, lxw_row_t(m_row), lxw_col_t(columnOf(left)), value,
                                                this->format(format, bold)));
}

// m_book is emptied before the close, so the destructor cannot close the workbook a second time,
// even if the check here fails.
void BareCells::finish() {
    lxw_workbook* book = std::exchange(m_book, nullptr);
    require(libxlsxwriter::workbook_close(book) == LXW_NO_ERROR, QStringLiteral("the bare workbook was not written"));
}

// ---- BareBand -----------------------------------------------------------------------------------

Decimal bareAmount(const QVariant& v) { return rpt::decimalOf(v).value_or(DecimalSum()).narrowed(); }

BareValue blankZero(const Decimal& d) { return d.isZero() ? BareValue() : BareValue(d); }

// A value that is no valid date gives an empty string instead of a formatted one.
QString bareDate(const QVariant& v) {
    const QDate d = v.toDate();
    return d.isValid() ? gobjKeelwork().Date2Str(d) : QString();
}

namespace {

Qt::Alignment alignmentOf(rpt::Align a) {
    return a == rpt::Align::Right ? Qt::AlignRight : a == rpt::Align::Center ? Qt::AlignHCenter : Qt::AlignLeft;
}

}  // namespace

// Reads a section's layout once, so that printing a row only walks ready lists. `fields` sets the
// order in which put() expects its values; places are found by item name, and hidden items are
// passed over.
BareBand::BareBand(const rpt::Section& section, double marginLeft, const QStringList& fields)
    : m_height(section.height), m_fields(fields.size()) {
    // The band's rows in the workbook, as the files read lines: tops in steps of 90 twips.
    QVector<long> tops;
    // Keeps `tops` sorted and without repeats. It returns the step, not its index, because a later
    // insert can shift the indexes; they are looked up once the list is complete. Tops of 240, 0
    // and 250 give steps 3, 0 and 3, and so rows 1, 0 and 1.
    const auto rowOf = [&](double top) {
        const long key = std::lround(top / 90);
        const auto at = std::lower_bound(tops.begin(), tops.end(), key);
        if (at == tops.end() || *at != key) tops.insert(at, key);
        return key;
    };
    QVector<long> captionKeys, fieldKeys(fields.size(), -1);
    for (const rpt::Item& it : section.items) {
        if (!it.visible) continue;
        const double left = marginLeft + it.rect.left();
        if (it.kind == rpt::ItemKind::Line || it.kind == rpt::ItemKind::DoubleLine) {
            m_rules << Rule{left, it.rect.top(), it.rect.width(), it.kind == rpt::ItemKind::DoubleLine};
            continue;
        }
        // `text` has two uses: the words of a caption, or the number format of a field.
        const Place place{left,
                          it.rect.top(),
                          it.rect.width(),
                          alignmentOf(it.align),
                          it.font.bold,
                          it.kind == rpt::ItemKind::Label ? it.text : it.format,
                          0};
        // Fields not asked for are ignored. A name listed twice gets its place at the first index
        // only, so the second fails the check below.
        const qsizetype field = it.kind == rpt::ItemKind::Field ? fields.indexOf(it.name) : -1;
        if (field >= 0) {
            m_fields[field] = place;
            fieldKeys[field] = rowOf(place.top);
        } else if (it.kind == rpt::ItemKind::Label && !it.text.isEmpty()) {
            m_captions << place;
            captionKeys << rowOf(place.top);
        }
    }
    // An empty name is allowed and stands for a value with no place in this band: its row is -1
    // and draw() expects that value not to be shown.
    for (qsizetype i = 0; i < fields.size(); ++i)
        require(fields[i].isEmpty() || fieldKeys[i] >= 0,
                QStringLiteral("the band %1 has no field %2").arg(section.name, fields[i]));
    const auto rowAt = [&](long key) { return int(std::lower_bound(tops.begin(), tops.end(), key) - tops.begin()); };
    for (qsizetype i = 0; i < m_captions.size(); ++i) m_captions[i].row = rowAt(captionKeys[i]);
    for (qsizetype i = 0; i < m_fields.size(); ++i) m_fields[i].row = fieldKeys[i] >= 0 ? rowAt(fieldKeys[i]) : -1;
    m_rows = int(tops.size());
}

// The edges come unsorted and with repeats; the constructor of BareCells sorts and merges those it
// is given.
QVector<double> BareBand::lefts() const {
    QVector<double> out;
    for (const Place& p : m_captions) out << p.left;
    for (const Place& p : m_fields) out << p.left;
    return out;
}

// `values` holds one value for each field, in the constructor's order. band() comes before keep()
// because it may start a new page and drop what was kept, which would otherwise include this band.
void BareBand::put(BarePages& out, std::initializer_list<BareValue> values) const {
    Q_ASSERT(values.size() == std::size_t(m_fields.size()));
    out.band(m_height);
    if (out.keepsLastPage()) {
        out.keep(*this, values);
        return;
    }
    draw(out, values.begin());
}

// Draws at the band top that band() or finish() has just set. `values` must point to as many
// values as there are fields, as the two are walked side by side.
void BareBand::draw(BarePages& out, const BareValue* values) const {
    for (const Rule& r : m_rules) {
        out.rule(r.left, r.top, r.width);
        // The second stroke of a double line lies 40 twips below the first.
        if (r.twin) out.rule(r.left, r.top + 40, r.width);
    }
    for (const Place& p : m_captions) out.text(p.left, p.top, p.width, p.text, p.align, p.bold);
    const BareValue* v = values;
    for (const Place& p : m_fields) {
        Q_ASSERT(!v->shown || p.row >= 0);
        if (v->shown)
            out.text(p.left, p.top, p.width, v->isNumber ? rpt::formatNumber(v->number, p.text) : v->text, p.align,
                     p.bold);
        ++v;
    }
}

// Starts as many workbook rows as the section has distinct text heights, even where a row has no
// value to show. A band with only rules takes none.
void BareBand::put(BareCells& out, std::initializer_list<BareValue> values) const {
    Q_ASSERT(values.size() == std::size_t(m_fields.size()));
    struct Cell {
        const Place* place;
        const BareValue* value;  // null for a caption
    };
    // Each row's cells left to right, as the workbook takes them.
    QVarLengthArray<Cell, 32> cells;
    for (int row = 0; row < m_rows; ++row) {
        out.line();
        cells.clear();
        for (const Place& p : m_captions)
            if (p.row == row) cells.append({&p, nullptr});
        const Place* p = m_fields.constData();
        for (const BareValue& v : values) {
            // A field without a place has row -1, which matches no row here.
            if (v.shown && p->row == row) cells.append({p, &v});
            ++p;
        }
        // columnOf() moves only to the right, so cells out of order would land in the wrong
        // columns.
        std::sort(cells.begin(), cells.end(),
                  [](const Cell& a, const Cell& b) { return a.place->left < b.place->left; });
        for (const Cell& c : cells) {
            const Place& at = *c.place;
            if (!c.value)
                out.text(at.left, at.text, at.bold);
            else if (c.value->isNumber)
                out.number(at.left, c.value->number.toDouble(), at.text, at.bold);
            else
                out.text(at.left, c.value->text, at.bold);
        }
    }
}

QVector<Figure> bandedFileFigures(const QString& name, const QString& at, double pdf, double barePdf, double xlsx,
                                  double bareXlsx) {
    return {Figure{name + QStringLiteral(" to PDF") + at,
                   pdf,
                   {{QStringLiteral("bare query in its bands, shaped runs"), barePdf}}},
            Figure{name + QStringLiteral(" to .xlsx") + at,
                   xlsx,
                   {{QStringLiteral("bare query in its bands, libxlsxwriter cells"), bareXlsx}}}};
}

// Reads the keys in order and, for each, the rows of that key, until `rows` have been read in all.
// With a page the rows are drawn on an image; without one they are only fetched.
double bareFirstPageByKey(Connection& conn, const rpt::ReportQuery& keys, const QString& rowsOfKey, int rows,
                          const QVector<PageText>* page, double* first) {
    BareQuery keyRead(conn, keys);
    BareQuery rowRead(conn, {rowsOfKey, {}});
    // Every '?' in the text counts, so `rowsOfKey` must hold none but its marks. The key goes to
    // each of them: with two marks, key 17 is bound as 17, 17.
    const int marks = int(rowsOfKey.count(QLatin1Char('?')));
    return fastestFirstPage(first, kFirstPageRuns, [&] {
        BarePageImage image(page);
        QPainter* p = image.painter();
        QSqlQuery& k = keyRead.run();
        double y = 720;
        int read = 0;
        while (read < rows && k.next()) {
            rowRead.bind(QVariantList(marks, k.value(0)));
            QSqlQuery& s = rowRead.run();
            const int columns = s.record().count();
            const double width = 10000.0 / qMax(1, columns);
            while (read < rows && s.next()) {
                if (page)
                    drawBareRow(*p, s, columns, width, y);
                else
                    (void)s.value(0);
                y += 330;
                ++read;
            }
            if (read < rows) requireReadToEnd(s);
            // Ends this key's result before the statement is bound to the next key.
            rowRead.done();
        }
        if (read < rows) requireReadToEnd(k);
        keyRead.done();
        image.end();
    });
}

// Merges several reads into one sequence by their last column. Each read must already be in the
// order `before` defines, since only their current rows are compared.
double bareFirstPageMerged(Connection& conn, const QVector<rpt::ReportQuery>& reads, int rows,
                           const LastColumnBefore& before, const QVector<PageText>* page, double* first) {
    std::vector<std::unique_ptr<BareQuery>> bare;
    // Held by pointer because a BareQuery can be neither copied nor moved.
    for (const rpt::ReportQuery& q : reads) bare.push_back(std::make_unique<BareQuery>(conn, q, true));
    return fastestFirstPage(first, kFirstPageRuns, [&] {
        BarePageImage image(page);
        QPainter* p = image.painter();
        std::vector<QSqlQuery*> runs;
        std::vector<bool> live;
        // Every read has to stand on its first row before the earliest can be chosen. One without
        // rows is marked as ended and checked for an error.
        for (const auto& b : bare) {
            runs.push_back(&b->run());
            live.push_back(runs.back()->next());
            if (!live.back()) requireReadToEnd(*runs.back());
        }
        // The last column is the merge key and is left out of the drawing: with 6 columns the key
        // is 5, and columns 0 to 4 are drawn.
        const int key = runs.front()->record().count() - 1;
        const double width = 10000.0 / qMax(1, key);
        const auto earlier = [&](int a, int b) { return before(runs[a]->value(key), runs[b]->value(key)); };
        double y = 720;
        for (int read = 0; read < rows; ++read) {
            int take = -1;
            // A later read wins only if its key comes strictly before, so equal keys keep the
            // order of `reads`.
            for (int i = 0; i < int(runs.size()); ++i)
                if (live[i] && (take < 0 || earlier(i, take))) take = i;
            if (take < 0) break;
            if (page)
                drawBareRow(*p, *runs[take], key, width, y);
            else
                (void)runs[take]->value(0);
            y += 330;
            // Only the read whose row was used moves on; the others keep theirs for the next
            // comparison.
            live[take] = runs[take]->next();
            if (!live[take]) requireReadToEnd(*runs[take]);
        }
        for (const auto& b : bare) b->done();
        image.end();
    });
}

// The queries are borrowed and must already be running, with at least one in the list. Each is
// stepped to its first row here, so nothing else may step them.
MergedRows::MergedRows(std::vector<QSqlQuery*> reads, LastColumnBefore before)
    : m_reads(std::move(reads)), m_before(std::move(before)) {
    for (QSqlQuery* q : m_reads) {
        m_live.push_back(q->next());
        if (!m_live.back()) requireReadToEnd(*q);
    }
    m_key = m_reads.front()->record().count() - 1;
}

QSqlRecord MergedRows::record() const { return m_reads.front()->record(); }

// The read that gave the last row is stepped only now, not when the row was chosen, because
// value() reads from the query's current row until this call. Equal keys go to the earlier read.
bool MergedRows::next() {
    if (m_at >= 0) {
        m_live[m_at] = m_reads[m_at]->next();
        if (!m_live[m_at]) requireReadToEnd(*m_reads[m_at]);
    }
    m_at = -1;
    for (int i = 0; i < int(m_reads.size()); ++i)
        if (m_live[i] && (m_at < 0 || m_before(m_reads[i]->value(m_key), m_reads[m_at]->value(m_key)))) m_at = i;
    return m_at >= 0;
}

// Valid only after next() has returned true, as m_at otherwise names no read.
QVariant MergedRows::value(int column) const { return m_reads[m_at]->value(column); }

// `draw` reads the rows and puts them out as bands, and must go on until the image is full: a page
// left short would give a time for less work, so it fails.
double bareFirstPageBands(Connection& conn, const rpt::ReportQuery& q, const QVector<PageText>& page,
                          const PrintedBands& printed, const std::function<void(QSqlQuery&, BarePages&)>& draw,
                          double* first) {
    BareQuery bare(conn, q);
    const rpt::Layout& l = printed.layout;
    return fastestFirstPage(
        first, kFirstPageRuns,
        [&] {
            // The body lies between the printed header and footer: with a height of 15840, margins
            // of 720, a header of 1000 and a footer of 400 it runs from 1720 to 14720.
            BarePages image(page, printed.margins.top + l.pageHeader.height,
                            printed.pageHeight - printed.margins.bottom - l.pageFooter.height);
            QSqlQuery& s = bare.run();
            draw(s, image);
            require(image.full(), QStringLiteral("the bare first page was not filled by its rows"));
            image.finish();
        },
        [&] { bare.done(); });
}

// Times reaching the last page: `draw` has to read the result to its end, while only the bands of
// the last page are kept and drawn.
double bareLastPageBands(Connection& conn, const rpt::ReportQuery& q, const QVector<PageText>& page,
                         const PrintedBands& printed, const std::function<void(QSqlQuery&, BarePages&)>& draw, int runs,
                         int* pages) {
    BareQuery bare(conn, q);
    const rpt::Layout& l = printed.layout;
    return fastestFirstPage(
        nullptr, runs,
        [&] {
            BarePages last(BarePages::LastPage{}, page, printed.margins.top + l.pageHeader.height,
                           printed.pageHeight - printed.margins.bottom - l.pageFooter.height);
            QSqlQuery& s = bare.run();
            draw(s, last);
            requireReadToEnd(s);
            // The page that band() had reached when the rows ended.
            if (pages) *pages = last.page();
            last.finish();
        },
        [&] { bare.done(); });
}

// The merged form of bareFirstPageBands(): `draw` takes its rows from a MergedRows, which hides
// that several reads are behind them.
double bareFirstPageMergedBands(Connection& conn, const QVector<rpt::ReportQuery>& reads,
                                const LastColumnBefore& before, const QVector<PageText>& page,
                                const PrintedBands& printed, const std::function<void(MergedRows&, BarePages&)>& draw,
                                double* first) {
    std::vector<std::unique_ptr<BareQuery>> bare;
    for (const rpt::ReportQuery& q : reads) bare.push_back(std::make_unique<BareQuery>(conn, q, true));
    const rpt::Layout& l = printed.layout;
    return fastestFirstPage(first, kFirstPageRuns, [&] {
        BarePages image(page, printed.margins.top + l.pageHeader.height,
                        printed.pageHeight - printed.margins.bottom - l.pageFooter.height);
        std::vector<QSqlQuery*> runs;
        // All reads must be running before MergedRows is made, as its constructor steps each one.
        for (const auto& b : bare) runs.push_back(&b->run());
        MergedRows rows(runs, before);
        draw(rows, image);
        // Ends the results that `rows` points into, so it comes after `draw` has taken its last
        // value.
        for (const auto& b : bare) b->done();
        image.finish();
    });
}

}  // namespace bench
