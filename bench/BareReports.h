#pragma once
// The bare roads a report benchmark compares with: its query read forward and each row's
// strings drawn by QPainter (PDF), its cells written by libxlsxwriter (.xlsx), or its
// first page of rows fetched.
#include "db/Connection.h"
#include "reportengine/Criteria.h"

namespace bench {

double barePdf(Connection& conn, const rpt::ReportQuery& q, const QString& path);
double bareXlsx(Connection& conn, const rpt::ReportQuery& q, const QString& path);
// The fastest of three.
double bareFirstPage(Connection& conn, const rpt::ReportQuery& q, int rows);

}  // namespace bench
