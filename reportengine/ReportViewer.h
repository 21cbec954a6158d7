#pragma once
// The preview window of a report: its pages at a zoom, page moves, find, print, printer
// set-up and export, with a toolbar whose visibility is kept per user (section
// "Toolbar", key "Show"). Esc closes it. A report still being built shows its pages as
// they are done and builds the rest while the window is idle.
#include "reportengine/ReportDocument.h"
#include "reportengine/ReportOutput.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QProgressBar;
class QProgressDialog;
class QScrollArea;
class QSpinBox;
class QToolBar;
class QTreeWidget;

namespace rpt {

// The meter of an export ("กำลังนำข้อมูลออก..." with a cancel button) and the progress that
// moves it over the steps of the file, stopping the export once it is cancelled; the window's
// events run at least every 50 ms while the progress is told.
extern const QString kExportMeterText;
// The meter of a report being built ("กำลังสร้างรายงาน...").
extern const QString kBuildMeterText;
// The meter of a report going to the printer ("กำลังพิมพ์รายงาน...").
extern const QString kPrintMeterText;
// What a preview whose building was stopped says when asked to print or export it.
extern const QString kStoppedReportText;
ExportProgress meterProgress(QProgressDialog& meter);
// A run's meter over `parent` showing `text`: window-modal, titled as the program's boxes,
// shown once the run has taken half a second, and kept up at its end until reset.
std::unique_ptr<QProgressDialog> runMeter(const QString& text, QWidget* parent);

class ReportViewer : public QDialog {
    Q_OBJECT
public:
    explicit ReportViewer(ReportDocument doc, QWidget* parent = nullptr);
    ~ReportViewer() override;

    // A viewer of `doc` over `parent`: the window readied while the program was idle when
    // there is one, else a new one.
    static std::unique_ptr<ReportViewer> open(ReportDocument doc, QWidget* parent);
    // Builds a window for the next preview, kept hidden under `owner` (the main window) until
    // a preview takes it; readySpareLater() builds another once the program is idle again.
    static void readySpare(QWidget* owner);
    static void readySpareLater();

    // The pages still to come: each call runs the next slice of the report, puts the
    // pages done so far into the document it is given and returns true when the report
    // is complete. The page count shows "+" until then, and the toolbar a meter and a
    // cancel (actStop), which calls `stop` (the reading let go of) and keeps the pages
    // laid: the report then says it is not whole, and is neither printed nor exported (so
    // too when a slice fails).
    using MorePages = std::function<bool(ReportDocument& doc)>;
    void follow(MorePages more, std::function<void()> stop = {});
    bool building() const { return bool(m_more); }
    // Whether its building was stopped before the report was whole.
    bool stopped() const { return m_stopped; }
    // The whole document: a report still being built is completed first (so are print,
    // export and find).
    const ReportDocument& document();
    int currentPage() const { return m_page; }  // 0-based
    double zoom() const { return m_zoom; }
    void showPage(int page);
    // The last page (">|"): a report still being built is completed first under a meter of
    // its pages with a cancel, which leaves the page shown as it was.
    void showLastPage();
    void setZoom(double zoom);
    // Moves to the next page (from the current one, wrapping once) holding the text;
    // false when no page holds it.
    bool findNext(const QString& text);
    // Asks for a file and writes the report there; the completion message follows.
    void exportTo(ExportKind kind);

    // How printing asks for the printer; the default shows the print dialog.
    std::function<bool(QPrinter&)> askPrinter;

    QToolBar* toolBar = nullptr;
    QAction* actFirst = nullptr;
    QAction* actPrevious = nullptr;
    QAction* actNext = nullptr;
    QAction* actLast = nullptr;
    QAction* actPrint = nullptr;
    QAction* actPrinterSetup = nullptr;
    QAction* actExportXlsx = nullptr;
    QAction* actExportPdf = nullptr;
    QAction* actExportText = nullptr;
    QAction* actExportRtf = nullptr;
    QAction* actToolbar = nullptr;   // shows or hides the toolbar
    QAction* actContents = nullptr;  // shows or hides the table of contents
    QTreeWidget* contentsView = nullptr;
    QAction* actFind = nullptr;
    QAction* actStop = nullptr;  // stops a report still being built
    QProgressBar* buildMeter = nullptr;
    QAction* actBuildMeter = nullptr;  // the toolbar's place of buildMeter
    QSpinBox* pageBox = nullptr;
    QLabel* pageCountLabel = nullptr;
    QComboBox* zoomBox = nullptr;
    QLineEdit* findBox = nullptr;
    QLabel* pageView = nullptr;
    // Over the page: what a print of the report says of the page shown, when a figure of it
    // cannot be printed (marked on the page); hidden otherwise.
    QLabel* refusalView = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    // The window without a document.
    explicit ReportViewer(QWidget* parent);
    void setDocument(ReportDocument doc);
    void fitScreen();
    // The current page drawn where it has changed, then the page moves and count.
    void refresh();
    void drawPage();
    void fillContents();
    void completeDocument();
    // The rest of a report still being built under the meter; false when cancelled.
    bool completeUnderMeter();
    // The next slice of a report still being built (its failure thrown, the building ended).
    void buildSlice();
    void buildMore();
    void stopBuilding();
    // The building ended before the report was whole (stopped, or a read failed): the pages
    // laid stay, and the report says it is not whole.
    void leaveUnfinished();
    // False, after saying why, for a report whose building was stopped or failed.
    bool whole();
    void print();
    void storeToolbarSetting();

    ReportDocument m_doc;
    std::unique_ptr<PageImages> m_images;
    QImage m_canvas;  // a readied window's memory for its first page
    // What the page view shows: the page at its zoom, drawn with this page count (-1 when
    // the page does not print the count).
    int m_drawnPage = -1;
    double m_drawnZoom = 0;
    int m_drawnCount = -1;
    bool m_contentsFilled = false;
    MorePages m_more;
    std::function<void()> m_stop;
    bool m_stopped = false;
    bool m_completing = false;  // the rest built under its meter
    QScrollArea* m_scroll = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
    bool m_stored = false;
    bool m_toolbarAtOpen = true;  // the toolbar setting as read when the viewer opened
    // A readied window's toolbar setting, read while idle, and the program's count of
    // settings writes then: it stands at the opening unless this program wrote since.
    std::optional<bool> m_toolbarReadied;
    int m_writesWhenReadied = 0;
};

}  // namespace rpt
