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

// The report on the paper its menu's dialog prints it on: the dialog's own paper and
// orientation (classic codes: 1 Letter, 9 A4; 1 portrait, 2 landscape), then the printer
// profile stored for the dialog, as the dialog's print button sets them before a run.
std::unique_ptr<rpt::Report> asTheMenuPrints(std::unique_ptr<rpt::Report> report, const QString& dialog, int paperSize,
                                             int orientation);

// The run's document, for the caller's checks of what it closes on.
rpt::ReportDocument exportReport(Connection& conn, rpt::Report& report, const rpt::ReportQuery& q, rpt::ExportKind kind,
                                 const QString& path);

// The report exported to a file as its dialog's OK runs it (ReportRunner::showReport, its
// meter up from before the query to the file's end, the query watched meanwhile, the message
// at its end answered); the milliseconds until the message is up. The document is not kept,
// so the file is read back by the caller where it checks what it holds.
double exportAsTheDialogRuns(Connection& conn, rpt::Report& report, const rpt::ReportQuery& q, rpt::ExportKind kind,
                             const QString& path, const QString& window, const QString& dir);

// The value the item named prints on the document's last page (a report's grand total).
Decimal lastValue(const rpt::ReportDocument& doc, const char* item);

// The fastest of kFirstPageRuns previews of a fresh report until its first page is on
// screen; `first` takes the first of them, the one a user waits for on opening the report,
// which the previews after it find with its texts shaped and its statement planned.
double firstPreviewMs(Connection& conn, const std::function<std::unique_ptr<rpt::Report>()>& make,
                      const QString& window, const QString& dir, const rpt::ReportQuery& q, double* first = nullptr);

// The fastest of `runs` moves to the last page of a fresh report's preview (">|" pressed once
// its first page shows) until the last page is on screen; `shown` takes the document, for the
// caller's checks.
double lastPreviewPageMs(Connection& conn, const std::function<std::unique_ptr<rpt::Report>()>& make,
                         const QString& window, const QString& dir, const rpt::ReportQuery& q, int runs,
                         rpt::ReportDocument* shown = nullptr);

// One preview of a fresh report until its first page is on screen, the milliseconds it took;
// `pause` takes the longest the window's events waited meanwhile (a timer due at every turn of
// the event loop, the widest gap between two of its turns).
double previewPauseMs(Connection& conn, const std::function<std::unique_ptr<rpt::Report>()>& make,
                      const QString& window, const QString& dir, const rpt::ReportQuery& q, double* pause);

// The first preview's figure put after the fastest one's (the figure timed `fastest`),
// beside the same baselines.
void addFirstPreview(Result& r, double fastest, double first);

// As above, the first preview also against the bare page image's own first run (both cold),
// put after the bare page image's fastest.
void addFirstPreview(Result& r, double fastest, double first, double bareImageFirst);

// A connection of its own to the run's company, as the program has one when a user opens a
// report: opened, its schema read, nothing of the company's rows read or cached on it and no
// statement planned. A first run on it is as cold as a user's first preview.
std::unique_ptr<Connection> coldConnection(const BenchDatabase& db);

// The note of a first page timed cold: what the report is, and what it is timed before.
QString firstPageNote(const QString& report, const QString& before);

// The goal of a report's first preview page at 1,000,000 lines (50 ms), printed beside the
// bare read of the same first rows.
Baseline firstPageGoal();

}  // namespace bench
