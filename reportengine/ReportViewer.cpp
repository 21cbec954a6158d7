#include "reportengine/ReportViewer.h"

#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/UserSettings.h"
#include "core/mUtil.h"
#include "session/ShownFailure.h"
#include "widgets/modCommonDlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace rpt {

namespace {
struct ExportEntry {
    ExportKind kind;
    const char* filter;
    const char* title;
    const char* ext;
    const char* handler;
};
constexpr ExportEntry kExports[] = {
    {ExportKind::Pdf, "Portable Document Format (*.PDF)| *.PDF", "Export to PDF", "*.PDF", "miFEPDF_Click"},
    {ExportKind::Rtf, "Rich Text Format (*.RTF)| *.RTF", "Export to RTF", "*.RTF", "miFERTF_Click"},
    {ExportKind::Xlsx, "Excel Workbook (*.xlsx)| *.xlsx", "Export to Excel", "*.xlsx", "miFEXLS_Click"},
    {ExportKind::Text, "Text Format (*.TXT)| *.TXT", "Export to TXT", "*.TXT", "miFETXT_Click"},
};
}  // namespace

namespace {
// Whether the user shows the preview's toolbar.
bool toolbarSetting() {
    return GetSetting(kAppTitle, QStringLiteral("Toolbar"), QStringLiteral("Show"), QStringLiteral("True"))
               .compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
}

// The window readied for the next preview, and the window it is kept under.
QPointer<ReportViewer> g_spare;
QPointer<QWidget> g_spareOwner;
}  // namespace

ReportViewer::ReportViewer(ReportDocument doc, QWidget* parent) : ReportViewer(parent) {
    fitScreen();
    setDocument(std::move(doc));
}

std::unique_ptr<ReportViewer> ReportViewer::open(ReportDocument doc, QWidget* parent) {
    std::unique_ptr<ReportViewer> viewer;
    if (g_spare) {
        viewer.reset(g_spare.data());
        g_spare.clear();
        if (viewer->parentWidget() != parent) viewer->setParent(parent, viewer->windowFlags());
    } else {
        viewer.reset(new ReportViewer(parent));
    }
    viewer->fitScreen();
    viewer->setDocument(std::move(doc));
    return viewer;
}

void ReportViewer::readySpare(QWidget* owner) {
    g_spareOwner = owner;
    if (g_spare || !owner) return;
    try {
        g_spare = new ReportViewer(owner);
        // Its native window is made now, and kept when it opens over a form of the owner.
        g_spare->fitScreen();
        g_spare->m_canvas = pageCanvas();
        g_spare->m_writesWhenReadied = settingWrites();
        g_spare->m_toolbarReadied = toolbarSetting();
        static bool warmed = false;
        if (!warmed) warmPageDrawing();
        warmed = true;
    } catch (const std::exception&) {
        // Without a spare the next preview builds its window itself.
    }
}

void ReportViewer::readySpareLater() {
    if (g_spareOwner && !g_spare) QTimer::singleShot(0, g_spareOwner.data(), [] { readySpare(g_spareOwner.data()); });
}

ReportViewer::ReportViewer(QWidget* parent) : QDialog(parent), m_images(std::make_unique<PageImages>(m_doc)) {
    setObjectName(QStringLiteral("frmReportViewer"));
    // Wide reports need the whole screen: the viewer opens maximised, with its title bar
    // on the screen.
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolBar = new QToolBar(this);
    layout->addWidget(toolBar);

    actFirst = toolBar->addAction(QStringLiteral("|<"), this, [this] { showPage(0); });
    actPrevious = toolBar->addAction(QStringLiteral("<"), this, [this] { showPage(m_page - 1); });
    pageBox = new QSpinBox(this);
    // Pages count from 1: a document's range then leaves the box's value as it stands.
    pageBox->setRange(1, 1);
    toolBar->addWidget(pageBox);
    pageCountLabel = new QLabel(this);
    toolBar->addWidget(pageCountLabel);
    actNext = toolBar->addAction(QStringLiteral(">"), this, [this] { showPage(m_page + 1); });
    actLast = toolBar->addAction(QStringLiteral(">|"), this, [this] { showLastPage(); });
    // While the report is still built: a meter of its building and its cancel.
    buildMeter = new QProgressBar(this);
    buildMeter->setObjectName(QStringLiteral("buildMeter"));
    buildMeter->setRange(0, 0);
    buildMeter->setMaximumWidth(120);
    buildMeter->setToolTip(kBuildMeterText);
    actBuildMeter = toolBar->addWidget(buildMeter);
    actStop = toolBar->addAction(QStringLiteral("ยกเลิก"), this, [this] { stopBuilding(); });
    actBuildMeter->setVisible(false);
    actStop->setVisible(false);
    toolBar->addSeparator();
    zoomBox = new QComboBox(this);
    for (int z : {50, 75, 100, 125, 150, 200}) zoomBox->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    zoomBox->setCurrentIndex(2);
    toolBar->addWidget(zoomBox);
    toolBar->addSeparator();
    findBox = new QLineEdit(this);
    findBox->setPlaceholderText(QStringLiteral("ค้นหา"));
    findBox->setMaximumWidth(160);
    toolBar->addWidget(findBox);
    actFind = toolBar->addAction(QStringLiteral("ค้นหา"), this, [this] { findNext(findBox->text()); });
    toolBar->addSeparator();
    actPrint = toolBar->addAction(QStringLiteral("พิมพ์"), this, [this] { print(); });
    actPrinterSetup = toolBar->addAction(QStringLiteral("ตั้งค่าเครื่องพิมพ์..."), this, [this] {
        QPrinter printer;
        QPrintDialog(&printer, this).exec();
    });
    toolBar->addSeparator();
    actExportXlsx = toolBar->addAction(QStringLiteral("EXCEL"), this, [this] { exportTo(ExportKind::Xlsx); });
    actExportXlsx->setToolTip(QStringLiteral("Export to Excel"));
    actExportPdf = toolBar->addAction(QStringLiteral("PDF"), this, [this] { exportTo(ExportKind::Pdf); });
    actExportPdf->setToolTip(QStringLiteral("Export to PDF"));
    actExportText = toolBar->addAction(QStringLiteral("TXT"), this, [this] { exportTo(ExportKind::Text); });
    actExportText->setToolTip(QStringLiteral("Export to Text"));
    actExportRtf = toolBar->addAction(QStringLiteral("ไฟล์ RTF"), this, [this] { exportTo(ExportKind::Rtf); });
    actExportRtf->setToolTip(QStringLiteral("ส่งออกเป็นไฟล์ RTF"));

    // The toolbar switch stays reachable when the toolbar is hidden: window menu and Ctrl+T.
    actToolbar = new QAction(QStringLiteral("&Toolbar"), this);
    actToolbar->setCheckable(true);
    actToolbar->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    addAction(actToolbar);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(actToolbar, &QAction::toggled, toolBar, &QWidget::setVisible);

    // The table of contents: the group headers with their pages, hidden until asked for
    // (its state is not kept) and filled from the whole document when first shown.
    auto* split = new QSplitter(this);
    contentsView = new QTreeWidget(split);
    contentsView->setHeaderHidden(true);
    contentsView->setColumnCount(1);
    contentsView->hide();
    connect(contentsView, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { showPage(item->data(0, Qt::UserRole).toInt()); });
    actContents = new QAction(QStringLiteral("Table of &Contents"), this);
    actContents->setCheckable(true);
    addAction(actContents);
    connect(actContents, &QAction::toggled, this, [this](bool on) {
        if (on) fillContents();
        contentsView->setVisible(on);
    });

    refusalView = new QLabel(this);
    refusalView->setObjectName(QStringLiteral("refusalView"));
    refusalView->setWordWrap(true);
    refusalView->setContentsMargins(6, 4, 6, 4);
    refusalView->setStyleSheet(QStringLiteral("color: #b00000; background: #fff0f0;"));
    refusalView->hide();
    layout->addWidget(refusalView);

    m_scroll = new QScrollArea(split);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    pageView = new QLabel(this);
    m_scroll->setWidget(pageView);
    split->addWidget(contentsView);
    split->addWidget(m_scroll);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    connect(pageBox, &QSpinBox::valueChanged, this, [this](int v) { showPage(v - 1); });
    connect(zoomBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(zoomBox->itemData(i).toDouble()); });
    connect(findBox, &QLineEdit::returnPressed, this, [this] { findNext(findBox->text()); });

    askPrinter = [this](QPrinter& printer) { return QPrintDialog(&printer, this).exec() == QDialog::Accepted; };
}

void ReportViewer::fitScreen() {
    const QWidget* over = parentWidget();
    if (const QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    else
        resize(1000, 760);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void ReportViewer::setDocument(ReportDocument doc) {
    m_doc = std::move(doc);
    m_stopped = false;
    m_images = std::make_unique<PageImages>(m_doc);
    setWindowTitle(m_doc.title.isEmpty() ? QStringLiteral("แสดงรายงาน") : m_doc.title);
    // The toolbar's setting is the user's as the report opens: as read while the window
    // was readied, when this program has written no setting since.
    const bool show = m_toolbarReadied && settingWrites() == m_writesWhenReadied ? *m_toolbarReadied : toolbarSetting();
    m_toolbarReadied.reset();
    m_toolbarAtOpen = show;
    {
        const QSignalBlocker block(actToolbar);
        actToolbar->setChecked(show);
    }
    if (!show)
        toolBar->hide();
    else if (toolBar->isHidden())
        toolBar->show();
    refresh();
}

ReportViewer::~ReportViewer() { storeToolbarSetting(); }

void ReportViewer::follow(MorePages more, std::function<void()> stop) {
    m_more = std::move(more);
    m_stop = std::move(stop);
    m_stopped = false;
    refresh();
    QTimer::singleShot(0, this, [this] { buildMore(); });
}

void ReportViewer::leaveUnfinished() {
    m_more = nullptr;
    m_stop = nullptr;
    m_stopped = true;
    m_doc.cancelled = true;
}

void ReportViewer::stopBuilding() {
    if (!m_more) return;
    const std::function<void()> stop = std::exchange(m_stop, nullptr);
    leaveUnfinished();
    if (stop) {
        try {
            stop();
        } catch (const std::exception& e) {
            showFailure(QStringLiteral("ShowReport"), e, DbWork::Read);
        }
    }
    refresh();
}

bool ReportViewer::whole() {
    if (!m_stopped) return true;
    MsgBox(kStoppedReportText, MsgStyle::OkOnly + MsgStyle::Exclamation);
    return false;
}

void ReportViewer::buildMore() {
    if (!m_more) return;
    try {
        if (m_more(m_doc)) {
            m_more = nullptr;
            m_stop = nullptr;
        }
    } catch (const std::exception& e) {
        leaveUnfinished();
        showFailure(QStringLiteral("ShowReport"), e, DbWork::Read);
    }
    // Under the meter of the rest the page shown is drawn once, at the end.
    if (!m_completing) refresh();
    if (m_more) QTimer::singleShot(0, this, [this] { buildMore(); });
}

void ReportViewer::buildSlice() {
    if (!m_more) return;
    try {
        if (m_more(m_doc)) {
            m_more = nullptr;
            m_stop = nullptr;
        }
    } catch (...) {
        leaveUnfinished();
        throw;
    }
}

void ReportViewer::completeDocument() {
    if (!m_more) return;
    try {
        while (!m_more(m_doc)) {}
    } catch (const std::exception& e) {
        leaveUnfinished();
        showFailure(QStringLiteral("ShowReport"), e, DbWork::Read);
    }
    m_more = nullptr;
    m_stop = nullptr;
    refresh();
}

bool ReportViewer::completeUnderMeter() {
    if (!m_more) return true;
    // The rest is built a slice at a time under a meter of the pages done, shown once the
    // building has taken half a second; the window's events run at least every 50 ms, and the
    // meter's cancel leaves the page where it was, the rest still built while idle.
    const std::unique_ptr<QProgressDialog> meter = runMeter(kBuildMeterText, this);
    QElapsedTimer pumped;
    pumped.start();
    m_completing = true;
    struct Completing {
        bool& flag;
        ~Completing() { flag = false; }
    } completing{m_completing};
    while (m_more) {
        try {
            buildSlice();
        } catch (const std::exception& e) {
            showFailure(QStringLiteral("ShowReport"), e, DbWork::Read);
        }
        if (!m_more || pumped.elapsed() < 50) continue;
        meter->setValue(m_doc.pageCount());
        QApplication::processEvents();
        pumped.restart();
        // The idle building that follow() started goes on by itself.
        if (meter->wasCanceled()) {
            refresh();
            return false;
        }
    }
    refresh();
    return true;
}

void ReportViewer::showLastPage() {
    if (completeUnderMeter()) showPage(m_doc.pageCount() - 1);
}

const ReportDocument& ReportViewer::document() {
    completeDocument();
    return m_doc;
}

void ReportViewer::storeToolbarSetting() {
    if (m_stored) return;
    m_stored = true;
    // Unchanged, the file is left as it is: rewriting it costs a sync on every close.
    if (actToolbar->isChecked() == m_toolbarAtOpen) return;
    SaveSetting(kAppTitle, QStringLiteral("Toolbar"), QStringLiteral("Show"),
                actToolbar->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
}

void ReportViewer::closeEvent(QCloseEvent* e) {
    storeToolbarSetting();
    QDialog::closeEvent(e);
}

void ReportViewer::done(int r) {
    storeToolbarSetting();
    QDialog::done(r);
}

void ReportViewer::showPage(int page) {
    if (m_doc.pageCount() == 0) return;
    page = qBound(0, page, m_doc.pageCount() - 1);
    if (page == m_page && !pageView->pixmap().isNull()) return;
    m_page = page;
    refresh();
}

void ReportViewer::setZoom(double zoom) {
    if (zoom <= 0) return;
    m_zoom = zoom;
    refresh();
}

void ReportViewer::fillContents() {
    if (m_contentsFilled) return;
    completeDocument();
    m_contentsFilled = true;
    QVector<QTreeWidgetItem*> parents;
    for (const ReportDocument::ContentsEntry& e : m_doc.contents()) {
        parents.resize(e.level);
        auto* item = e.level > 0 && parents.value(e.level - 1) ? new QTreeWidgetItem(parents[e.level - 1])
                                                               : new QTreeWidgetItem(contentsView);
        item->setText(0, e.text);
        item->setData(0, Qt::UserRole, e.page);
        parents.append(item);
    }
    contentsView->expandAll();
}

void ReportViewer::drawPage() {
    // A page drawn is drawn again only at another zoom, or when it prints the page count
    // and more pages have come.
    if (m_page == m_drawnPage && m_zoom == m_drawnZoom && (m_drawnCount < 0 || m_drawnCount == m_doc.pageCount()))
        return;
    pageView->setPixmap(QPixmap::fromImage(m_images->image(m_page, m_zoom, std::exchange(m_canvas, QImage()))));
    pageView->adjustSize();
    const QString refusal = m_images->refusal();
    refusalView->setText(refusal);
    if (refusalView->isHidden() != refusal.isEmpty()) refusalView->setVisible(!refusal.isEmpty());
    m_drawnPage = m_page;
    m_drawnZoom = m_zoom;
    m_drawnCount = m_doc.showsPageCount(m_page) ? m_doc.pageCount() : -1;
}

void ReportViewer::refresh() {
    if (m_doc.pageCount() > 0) drawPage();
    const QSignalBlocker block(pageBox);
    pageBox->setRange(1, qMax(1, m_doc.pageCount()));
    pageCountLabel->setText(QStringLiteral(" / %1%2 ")
                                .arg(m_doc.pageCount())
                                .arg(m_more      ? QStringLiteral("+")
                                     : m_stopped ? QStringLiteral(" (ไม่ครบ)")
                                                 : QString()));
    actBuildMeter->setVisible(bool(m_more));
    actStop->setVisible(bool(m_more));
    pageBox->setValue(m_page + 1);
    actFirst->setEnabled(m_page > 0);
    actPrevious->setEnabled(m_page > 0);
    actNext->setEnabled(m_page + 1 < m_doc.pageCount());
    // The last page can be asked for while the pages after this one are still to come.
    actLast->setEnabled(m_page + 1 < m_doc.pageCount() || m_more);
}

bool ReportViewer::findNext(const QString& text) {
    if (text.isEmpty()) return false;
    completeDocument();
    int p = m_doc.find(text, m_page + 1);
    if (p < 0) p = m_doc.find(text, 0);
    if (p < 0) return false;
    showPage(p);
    return true;
}

void ReportViewer::print() {
    completeDocument();
    if (!whole()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(m_doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (!askPrinter(printer)) return;
    try {
        const std::unique_ptr<QProgressDialog> meter = runMeter(kPrintMeterText, this);
        printDocument(m_doc, printer, meterProgress(*meter));
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("miFPrint_Click"), e);
    }
}

const QString kExportMeterText = QStringLiteral("กำลังนำข้อมูลออก...");
const QString kBuildMeterText = QStringLiteral("กำลังสร้างรายงาน...");
const QString kPrintMeterText = QStringLiteral("กำลังพิมพ์รายงาน...");
const QString kStoppedReportText = QStringLiteral("รายงานนี้หยุดสร้างไว้ก่อนครบ จึงพิมพ์หรือนำข้อมูลออกไม่ได้\nโปรดแสดงรายงานใหม่..");

ExportProgress meterProgress(QProgressDialog& meter) {
    auto pumped = std::make_shared<QElapsedTimer>();
    pumped->start();
    return [&meter, pumped](int step, int steps) {
        if (meter.maximum() != steps) meter.setRange(0, steps);
        // The meter moves some two hundred times a file, and the window is repainted and the
        // cancel seen then and whenever 50 ms have gone by.
        if (step % std::max(1, steps / 200) == 0 || pumped->elapsed() >= 50) {
            // A meter not shown yet counts its wait from the run's start, and a value put back
            // to its start would start the wait anew.
            if (step > meter.minimum() || meter.isVisible()) meter.setValue(step);
            QApplication::processEvents();
            pumped->restart();
        }
        return !meter.wasCanceled();
    };
}

std::unique_ptr<QProgressDialog> runMeter(const QString& text, QWidget* parent) {
    auto meter = std::make_unique<QProgressDialog>(text, QStringLiteral("ยกเลิก"), 0, 0, parent);
    meter->setObjectName(QStringLiteral("exportMeter"));
    meter->setWindowTitle(kAppTitle);
    meter->setWindowModality(Qt::WindowModal);
    meter->setAutoReset(false);
    meter->setMinimumDuration(500);
    meter->setValue(0);
    return meter;
}

void ReportViewer::exportTo(ExportKind kind) {
    const ExportEntry* entry = nullptr;
    for (const ExportEntry& e : kExports)
        if (e.kind == kind) entry = &e;
    QString fileName, fileTitle, filter = QString::fromLatin1(entry->filter);
    int filterIndex = 1, flags = 0;
    if (!whole()) return;
    try {
        if (!uf_show_savefile(fileName, fileTitle, true, filter, filterIndex, exportFolder(),
                              QString::fromLatin1(entry->title), QString::fromLatin1(entry->ext), this, flags))
            return;
        // A long export shows its meter over the window and may be cancelled: first the
        // pages still to come, then the pages written.
        const std::unique_ptr<QProgressDialog> shown = runMeter(kExportMeterText, this);
        QProgressDialog& meter = *shown;
        while (m_more) {
            try {
                buildSlice();
            } catch (const std::exception& e) {
                // The rest not read: no file of the pages laid.
                showFailure(QStringLiteral("ShowReport"), e, DbWork::Export);
                refresh();
                return;
            }
            QApplication::processEvents();
            if (meter.wasCanceled()) return;
        }
        refresh();
        if (m_doc.pageCount() > 0 && !exportDocument(m_doc, kind, fileName, meterProgress(meter))) return;
        keepExportFolder(fileName);
        meter.reset();
    } catch (const std::exception& e) {
        showFailure(QString::fromLatin1(entry->handler), e, DbWork::Export);
        return;
    }
    MsgBox(QStringLiteral("นำข้อมูลออก เสร็จเรียบร้อย.."), MsgStyle::OkOnly + MsgStyle::Information);
}

}  // namespace rpt
