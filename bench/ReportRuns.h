#pragma once
// The program's side of a report benchmark: a report run over its query and exported
// as the viewer's export buttons do, and its preview timed until the first page shows.
#include "bench/Bench.h"
#include "core/Decimal.h"
#include "db/Connection.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportOutput.h"

#include <functional>
#include <memory>

namespace bench {

// The run's document, for the caller's checks of what it closes on.
rpt::ReportDocument exportReport(Connection& conn, rpt::Report& report, const rpt::ReportQuery& q, rpt::ExportKind kind,
                                 const QString& path);

// The value the item named prints on the document's last page (a report's grand total).
Decimal lastValue(const rpt::ReportDocument& doc, const char* item);

// The fastest of three previews of a fresh report until its first page is on screen.
double firstPreviewMs(Connection& conn, const std::function<std::unique_ptr<rpt::Report>()>& make,
                      const QString& window, const QString& dir, const rpt::ReportQuery& q);

// The goal of a report's first preview page over any number of lines, printed beside the
// bare read of the same first rows.
Baseline firstPageGoal();

}  // namespace bench
