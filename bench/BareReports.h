#pragma once
// The bare roads a report benchmark compares with: its query read forward and each row's
// strings drawn by QPainter (PDF), its cells written by libxlsxwriter (.xlsx), or its
// first page of rows fetched.
#include "bench/Bench.h"
#include "core/Decimal.h"
#include "db/Connection.h"
#include "reportengine/Criteria.h"
#include "reportengine/Report.h"
#include "reportengine/ReportDocument.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/ReportOutput.h"
#include "reportengine/XlsxLibrary.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <QSqlRecord>
#include <QVector>

#include <functional>
#include <optional>
#include <vector>

class QSqlQuery;

namespace bench {

class BareBand;
struct BareValue;

// On SQLite each bare query's statement is prepared before its first timed run and kept
// for the next, as the program keeps a report's statement.
double barePdf(Connection& conn, const rpt::ReportQuery& q, const QString& path);
double bareXlsx(Connection& conn, const rpt::ReportQuery& q, const QString& path);
// The fastest of kFirstPageRuns (of three for all the rows).
double bareFirstPage(Connection& conn, const rpt::ReportQuery& q, int rows);

// A text a report prints on every page (its heading and foot), in its face and size.
struct PageText {
    QRectF rect;
    QString text;
    int pixels = 0;
    bool bold = false;
    bool pageNumber = false;  // the page's own number, counted on each page
};
// The texts of the document's first page heading and foot.
QVector<PageText> pageTexts(const rpt::ReportDocument& doc);
// The bare road to PDF with the report's page texts drawn on every page too.
double barePdf(Connection& conn, const rpt::ReportQuery& q, const QString& path, const QVector<PageText>& page);
// The bare road to a preview's first page: the query's first rows read and their strings
// drawn with the report's page texts into an image of a Letter page at 96 dots per inch,
// as the preview draws it at 100%. The fastest of kFirstPageRuns; `first` takes the first
// of them, when given.
double bareFirstPageImage(Connection& conn, const rpt::ReportQuery& q, int rows, const QVector<PageText>& page,
                          double* first = nullptr);

// The page texts in their faces, each face made once; draw() puts them on the painter's
// current page and sets the body face again.
class PageHeads {
public:
    PageHeads(const QVector<PageText>& page, const QFont& body);
    void draw(QPainter& p) const;
    // The texts with the page number of page `number` (from 1).
    void draw(QPainter& p, int number) const;

private:
    QVector<PageText> m_page;
    QVector<QFont> m_fonts;
    QFont m_body;
};

// A text drawn at the top of its box as the program draws a report's texts: from shaped
// runs kept for the run (a PDF's with its text layer, a screen's without), not laid out
// anew by QPainter::drawText. Left, right or centred in the box's width.
void drawBareText(QPainter& p, const QRectF& box, Qt::Alignment align, QStringView text);
// The same with the left end of its baseline at `origin`.
void drawBareTextAt(QPainter& p, QPointF origin, QStringView text);

// Throws unless the painter is drawing into the writer's file.
void requirePainting(const QPainter& p, const QString& path);
// Throws unless the painter's file was written to its end.
void requirePainted(QPainter& p, const QString& path);
// Throws unless the query's read ended past its last row rather than on an error.
void requireReadToEnd(const QSqlQuery& q);

// One timed run of the bare query (kept prepared on SQLite as barePdf keeps it): `read` is
// given the query run forward and reads it to its end; a read stopped by an error fails.
double bareRun(Connection& conn, const rpt::ReportQuery& q, const std::function<void(QSqlQuery&)>& read);

// A listing's bare pages drawn band by band, as the report prints them: each band's texts at
// their places (twips from the paper's edge, tops from the band's top), a new page with the
// report's page texts, its number counted, when the next band does not fit above the body's
// bottom or a page break was asked for.
class BarePages {
public:
    BarePages(const QString& path, const QVector<PageText>& page, double bodyTop, double bodyBottom,
              bool landscape = false);
    // The first page alone, drawn into an image of a Letter page at 96 dots per inch as the
    // preview draws it at 100%: the first band that does not fit fills it (full()), and
    // nothing is drawn after.
    BarePages(const QVector<PageText>& page, double bodyTop, double bodyBottom);
    // The last page alone: every band measured for the page breaks and counted onto its page,
    // the bands of the page being filled kept by their values (nothing formatted or drawn),
    // and at finish() the last page's bands drawn into an image as the first page's are.
    struct LastPage {};
    BarePages(LastPage, const QVector<PageText>& page, double bodyTop, double bodyBottom);
    bool keepsLastPage() const { return m_lastOnly; }
    // A band of the page being filled, kept to be drawn if the page is the last.
    void keep(const BareBand& band, std::initializer_list<BareValue> values);
    // The next band, `height` high: on a new page first when it does not fit.
    void band(double height);
    bool full() const { return m_full; }
    // The next band goes on a new page.
    void breakPage() { m_break = true; }
    void text(double left, double top, double width, const QString& text, Qt::Alignment align = Qt::AlignLeft,
              bool bold = false);
    void rule(double left, double top, double width);
    int page() const { return m_page; }
    // Throws unless the file was written to its end.
    void finish();

private:
    void beginImage();
    QString m_path;
    std::optional<QPdfWriter> m_writer;
    QImage m_image;
    QPainter m_painter;
    QFont m_body;
    QFont m_bold;
    PageHeads m_heads;
    double m_bodyTop;
    double m_bodyBottom;
    double m_y = 0;
    double m_bandTop = 0;
    int m_page = 1;
    bool m_hasBody = false;
    bool m_break = false;
    bool m_boldOn = false;
    bool m_full = false;
    bool m_lastOnly = false;
    struct Kept {
        const BareBand* band;
        int first;  // its first value in m_keptValues
    };
    QVector<Kept> m_kept;
    QVector<BareValue> m_keptValues;
};

// A listing's bare workbook: each line a row of cells, a cell in the column of its left
// edge, the columns made from every left edge the listing writes at, near ones taken as
// one, as the program makes them. Rows go out in order with only the current one kept.
class BareCells {
public:
    BareCells(const QString& path, const QVector<double>& lefts, const QString& fontFamily);
    ~BareCells();
    BareCells(const BareCells&) = delete;
    BareCells& operator=(const BareCells&) = delete;
    // The rows of the report's page texts, as the first page's heading is written: a row to
    // each top, the page number one cell with the caption, slash and count beside it.
    void heads(const QVector<PageText>& page);
    // The next line's row; its cells are given left to right.
    void line();
    void text(double left, const QString& text, bool bold = false);
    void number(double left, double value, const QString& format, bool bold = false);
    // Throws unless the workbook was written.
    void finish();

private:
    int columnOf(double left);
    lxw_format* format(const QString& numFormat, bool bold);
    void check(lxw_error written);

    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    QVector<double> m_columns;
    QByteArray m_family;
    struct Format {
        QString numFormat;
        bool bold;
        lxw_format* format;
    };
    QVector<Format> m_formats;
    QByteArray m_utf8;
    int m_row = -1;
    int m_lastCol = -1;
};

// Whether a bare listing's output takes no more bands: a first page image once full.
inline bool bareFilled(const BarePages& out) { return out.full(); }
inline bool bareFilled(const BareCells&) { return false; }

// What a bare band prints in one of its fields: a text, a number in the field's format, or
// nothing (the default, and an empty text).
struct BareValue {
    BareValue() = default;
    BareValue(QString t) : text(std::move(t)), shown(!text.isEmpty()) {}
    BareValue(const Decimal& n) : number(n), isNumber(true), shown(true) {}
    QString text;
    Decimal number;
    bool isNumber = false;
    bool shown = false;
};

// A band of a report's layout drawn bare: its captions and rules where the layout puts
// them, and the fields a benchmark fills, named in the order their values are given, each
// in its place, alignment, face and format. `marginLeft` is the page's left margin.
class BareBand {
public:
    // Throws when the section has no visible field of one of the names; an empty name stands
    // for a field the layout lacks, whose values are always nothing.
    BareBand(const rpt::Section& section, double marginLeft, const QStringList& fields);
    // Every left edge the band writes at, for a workbook's columns.
    QVector<double> lefts() const;
    // The band on the pages: a new page first when it does not fit. One value a field.
    void put(BarePages& out, std::initializer_list<BareValue> values) const;
    // The band in the workbook: a row to each of its tops, numbers as numbers.
    void put(BareCells& out, std::initializer_list<BareValue> values) const;
    // The band's fields' texts drawn on the pages' current band (its values, one a field).
    void draw(BarePages& out, const BareValue* values) const;
    double height() const { return m_height; }

private:
    struct Place {
        double left = 0, top = 0, width = 0;
        Qt::Alignment align = Qt::AlignLeft;
        bool bold = false;
        QString text;  // a caption's; a field's format
        int row = 0;
    };
    struct Rule {
        double left = 0, top = 0, width = 0;
        bool twin = false;
    };
    double m_height = 0;
    QVector<Place> m_captions;
    QVector<Place> m_fields;
    QVector<Rule> m_rules;
    int m_rows = 0;
};

// A row's amount (null as nought), the amount or nothing when nought, and a date as the
// reports print it.
Decimal bareAmount(const QVariant& v);
BareValue blankZero(const Decimal& d);
QString bareDate(const QVariant& v);

// Where a report printed: its layout's bands and the document's page, for a bare side drawn
// in the same bands.
struct PrintedBands {
    PrintedBands() = default;
    PrintedBands(const rpt::Report& rep, const rpt::ReportDocument& doc)
        : layout(rep.layout),
          margins(doc.margins),
          pageHeight(doc.pageHeight),
          landscape(doc.landscape),
          pages(doc.pageCount()) {}
    rpt::Layout layout;
    rpt::Margins margins;
    double pageHeight = 0;
    bool landscape = false;
    int pages = 0;
};

// A bare file drawn in a report's bands: the query run once and `read(s, out)` given its rows
// and the pages (PDF) or the cells (.xlsx, with the columns of `lefts` and the page texts'),
// as a generic callable drawing through BareBand. The PDF must come to the report's pages.
template <typename Read>
double bareBandedFile(Connection& conn, const rpt::ReportQuery& q, const PrintedBands& printed,
                      const QVector<PageText>& page, QVector<double> lefts, const QString& path, rpt::ExportKind kind,
                      const Read& read) {
    int pages = 0;
    for (const PageText& t : page) lefts << t.rect.left();
    const double ms = bareRun(conn, q, [&](QSqlQuery& s) {
        if (kind == rpt::ExportKind::Pdf) {
            const rpt::Layout& l = printed.layout;
            BarePages out(path, page, printed.margins.top + l.pageHeader.height,
                          printed.pageHeight - printed.margins.bottom - l.pageFooter.height, printed.landscape);
            read(s, out);
            out.finish();
            pages = out.page();
        } else {
            BareCells out(path, lefts, rpt::defaultFontFamily());
            out.heads(page);
            read(s, out);
            out.finish();
        }
    });
    require(kind != rpt::ExportKind::Pdf || pages == printed.pages,
            QStringLiteral("the bare %1 came to %2 pages, the report to %3").arg(path).arg(pages).arg(printed.pages));
    return ms;
}

// A report's PDF and .xlsx (`name` + " to PDF" + `at`, and to .xlsx) beside its bare files
// drawn in its bands by bareBandedFile().
QVector<Figure> bandedFileFigures(const QString& name, const QString& at, double pdf, double barePdf, double xlsx,
                                  double bareXlsx);

// The bare road to a first page read key by key: the keys' query read in its order and
// each key's rows from a statement whose every placeholder is bound to the key, both
// prepared once; with `page`, the rows drawn as bareFirstPageImage() draws them. The
// fastest of kFirstPageRuns; `first` takes the first of them, when given.
double bareFirstPageByKey(Connection& conn, const rpt::ReportQuery& keys, const QString& rowsOfKey, int rows,
                          const QVector<PageText>* page = nullptr, double* first = nullptr);

// The bare road to a first page merged from several reads, each in the order of its last
// column: the reads run together, and the next row is always the one whose last column comes
// first by `before`, the earlier read's among equal ones; the last column is not drawn. With
// `page`, the rows drawn as bareFirstPageImage() draws them. The fastest of kFirstPageRuns;
// `first` takes the first of them, when given.
using LastColumnBefore = std::function<bool(const QVariant&, const QVariant&)>;
double bareFirstPageMerged(Connection& conn, const QVector<rpt::ReportQuery>& reads, int rows,
                           const LastColumnBefore& before, const QVector<PageText>* page = nullptr,
                           double* first = nullptr);

// Reads run together and merged as bareFirstPageMerged() merges them, read forward as one
// query of the first read's columns.
class MergedRows {
public:
    MergedRows(std::vector<QSqlQuery*> reads, LastColumnBefore before);
    QSqlRecord record() const;
    bool next();
    QVariant value(int column) const;

private:
    std::vector<QSqlQuery*> m_reads;
    std::vector<bool> m_live;
    LastColumnBefore m_before;
    int m_key = 0;
    int m_at = -1;
};

// The bare road to a listing's first page drawn in its bands on the first page image
// (BarePages' first page alone, `printed` giving its body) with the report's page texts:
// `draw` is given the query run forward and the page, and stops when the page is full, as
// the preview's first page stops. The fastest of kFirstPageRuns; `first` takes the first of
// them, when given.
double bareFirstPageBands(Connection& conn, const rpt::ReportQuery& q, const QVector<PageText>& page,
                          const PrintedBands& printed, const std::function<void(QSqlQuery&, BarePages&)>& draw,
                          double* first = nullptr);

// The bare road to a listing's last page: the whole query read forward, each band measured for
// the page breaks (BarePages' last page alone, `printed` giving its body) and only the last
// page's bands drawn, with the report's page texts and its number, into a page image; `draw` is
// given the query run forward and the pages. The fastest of `runs`; `pages` takes the count.
double bareLastPageBands(Connection& conn, const rpt::ReportQuery& q, const QVector<PageText>& page,
                         const PrintedBands& printed, const std::function<void(QSqlQuery&, BarePages&)>& draw, int runs,
                         int* pages = nullptr);

// The same merged reads drawn in a listing's bands on the first page image (BarePages'
// first page alone, `printed` giving its body) with the report's page texts: `draw` is
// given the merged rows and the page, and stops when the page is full. The fastest of
// kFirstPageRuns; `first` takes the first of them, when given.
double bareFirstPageMergedBands(Connection& conn, const QVector<rpt::ReportQuery>& reads,
                                const LastColumnBefore& before, const QVector<PageText>& page,
                                const PrintedBands& printed, const std::function<void(MergedRows&, BarePages&)>& draw,
                                double* first = nullptr);

}  // namespace bench
