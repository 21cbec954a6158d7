#pragma once
// A report dialog's runner: it keeps the report's printer profile, runs a report with a
// progress meter and a cancel button (in slices, so the window stays alive), and sends
// the pages to the preview window, the printer or an export file.
#include "reportengine/Criteria.h"
#include "reportengine/PrintProfile.h"
#include "reportengine/Report.h"
#include "reportengine/ReportData.h"
#include "reportengine/ReportDocument.h"
#include "reportengine/ReportOutput.h"

#include <functional>
#include <memory>
#include <optional>

class Connection;
class QPrinter;
class QProgressDialog;
class QWidget;

namespace rpt {

class ReportEngine;
class ReportViewer;

enum class Output { Screen, Printer, File };

// What a run whose query finds no row says instead of printing an empty page.
extern const QString kNothingToPrint;

struct OutputChoice {
    Output output = Output::Screen;
    ExportKind kind = ExportKind::Xlsx;
    QString fileName;          // export path; its extension is replaced by the kind's
    bool emptyReport = false;  // no rows: an empty report, not the message
};

class ReportRunner {
public:
    // The printer profile kept in profileFolder, the defaults folder's read where that has
    // none for the report (PrintProfile).
    ReportRunner(const QString& reportName, const QString& profileFolder, const QString& defaultsFolder = QString());

    PrintProfile& profile() { return m_profile; }
    QString reportName() const { return m_profile.reportName(); }

    // The printer's page set-up, opened on this report's kept profile; what is confirmed
    // becomes the profile. False when cancelled (nothing is written), or when the profile
    // cannot be written: told with a beep, the file and why.
    bool printerSetup(QWidget* parent);

    // Applies the stored profile to the layout (paper, orientation, margins).
    void applyProfile(Layout& layout);

    // Runs the report over its rows with a progress meter; nullopt when cancelled. The
    // meter is a busy one showing the rows done: rows read forward give no total before
    // the end.
    std::optional<ReportDocument> build(Report& report, const ReportRows& rows, QWidget* parent);
    std::optional<ReportDocument> build(ReportEngine& engine, QWidget* parent);

    // The whole run: the rows of the query read forward as the report goes, the report,
    // the output. Failures are shown as "ShowReport : number,text" and give false; a
    // cancelled run gives false too, and so does a query without rows, after saying that
    // nothing matched.
    bool showReport(Report& report, Connection& conn, const ReportQuery& query, const OutputChoice& choice,
                    QWidget* parent, const QString& caption);
    // The preview of a report as it is built: the window opens on the first page, laid under
    // a meter whose cancel shows nothing (false), and builds the rest while idle, under a meter
    // of its own in the window whose cancel stops the reading and keeps the pages laid.
    bool preview(Report& report, const ReportRows& rows, QWidget* parent, const QString& caption);
    bool preview(ReportEngine& engine, QWidget* parent, const QString& caption);
    // The output of a finished document.
    void output(const ReportDocument& doc, const OutputChoice& choice, QWidget* parent, const QString& caption);

    // The export file of a typed name: the extension of the file's own name replaced by
    // the kind's; an empty name gives the report's name in the user's home folder.
    static QString exportPath(const QString& fileName, const QString& reportName, ExportKind kind);

    // How the preview is shown (default: modal) and how printing asks for the printer
    // (default: the print dialog); a caller or test may replace them.
    std::function<void(ReportViewer&)> showViewer;
    std::function<bool(QPrinter&)> askPrinter;
    // Rows per slice between two updates of the progress meter.
    int sliceRows = 500;

private:
    std::optional<ReportDocument> build(ReportEngine& engine, QProgressDialog& meter);
    // The preview with its first page laid under `meter`.
    bool preview(ReportEngine& engine, QProgressDialog& meter, QWidget* parent, const QString& caption);
    // The export file under the run's meter, then the message that it is done; false when
    // cancelled.
    bool writeFile(const ReportDocument& doc, const OutputChoice& choice, QProgressDialog& meter);
    void show(std::unique_ptr<ReportViewer> viewer, const QString& caption);

    PrintProfile m_profile;
};

}  // namespace rpt
