#pragma once
// The bare roads a report benchmark compares with: its query read forward and each row's
// strings drawn by QPainter (PDF), its cells written by libxlsxwriter (.xlsx), or its
// first page of rows fetched.
#include "db/Connection.h"
#include "reportengine/Criteria.h"
#include "reportengine/ReportDocument.h"

#include <QFont>
#include <QRectF>
#include <QVector>

class QPainter;
class QPdfWriter;
class QSqlQuery;

namespace bench {

// On SQLite each bare query's statement is prepared before its first timed run and kept
// for the next, as the program keeps a report's statement.
double barePdf(Connection& conn, const rpt::ReportQuery& q, const QString& path);
double bareXlsx(Connection& conn, const rpt::ReportQuery& q, const QString& path);
// The fastest of three.
double bareFirstPage(Connection& conn, const rpt::ReportQuery& q, int rows);

// A text a report prints on every page (its heading and foot), in its face and size.
struct PageText {
    QRectF rect;
    QString text;
    int pixels = 0;
    bool bold = false;
};
// The texts of the document's first page heading and foot.
QVector<PageText> pageTexts(const rpt::ReportDocument& doc);
// The bare road to PDF with the report's page texts drawn on every page too.
double barePdf(Connection& conn, const rpt::ReportQuery& q, const QString& path, const QVector<PageText>& page);
// The bare road to a preview's first page: the query's first rows read and their strings
// drawn with the report's page texts into an image of a Letter page at 96 dots per inch,
// as the preview draws it at 100%. The fastest of three.
double bareFirstPageImage(Connection& conn, const rpt::ReportQuery& q, int rows, const QVector<PageText>& page);

// The page texts in their faces, each face made once; draw() puts them on the painter's
// current page and sets the body face again.
class PageHeads {
public:
    PageHeads(const QVector<PageText>& page, const QFont& body);
    void draw(QPainter& p) const;

private:
    QVector<PageText> m_page;
    QVector<QFont> m_fonts;
    QFont m_body;
};

// Throws unless the painter is drawing into the writer's file.
void requirePainting(const QPainter& p, const QString& path);
// Throws unless the painter's file was written to its end.
void requirePainted(QPainter& p, const QString& path);
// Throws unless the query's read ended past its last row rather than on an error.
void requireReadToEnd(const QSqlQuery& q);

// The bare road to a first page read key by key: the keys' query read in its order and
// each key's rows from a statement whose every placeholder is bound to the key, both
// prepared once; with `page`, the rows drawn as bareFirstPageImage() draws them. The
// fastest of three.
double bareFirstPageByKey(Connection& conn, const rpt::ReportQuery& keys, const QString& rowsOfKey, int rows,
                          const QVector<PageText>* page = nullptr);

}  // namespace bench
