#pragma once
// The bare roads a report benchmark compares with: its query read forward and each row's
// strings drawn by QPainter (PDF), its cells written by libxlsxwriter (.xlsx), or its
// first page of rows fetched.
#include "db/Connection.h"
#include "reportengine/Criteria.h"
#include "reportengine/ReportDocument.h"

#include <QRectF>
#include <QVector>

namespace bench {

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

}  // namespace bench
