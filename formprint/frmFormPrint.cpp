/*
 * Shows a print job page by page and sends it on to a printer or a PDF file. uf_Print2Screen()
 * runs the job into a list of pages, and showPage() then draws one of them at the current zoom;
 * until that has run there is nothing to show. Menu, toolbar, keys and mouse all end in the same
 * few methods. Printing and PDF export pass on the job itself, not the pages held for the screen.
 * The caller's callback hears whether printing was chosen, at the latest when the dialog closes.
 */
#include "formprint/frmFormPrint.h"

#include "core/MsgBox.h"
#include "core/UserSettings.h"
#include "formprint/CurrentPrinter.h"
#include "formprint/FormPrintJob.h"
#include "formprint/FormPrintOutput.h"
#include "widgets/StandardIcon.h"
#include "widgets/modCommonDlg.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace formprint {

namespace {
const QString kToolbarSection = QStringLiteral("TOOLBAR");
const QString kToolbarKey = QStringLiteral("CHECKED");
// Pixels per inch at a zoom of 1; a zoom of 1.25 draws at 120.
constexpr double kScreenDpi = 96;
}  // namespace

// The job is held by reference and run again for each output, so it must outlive the dialog.
frmFormPrint::frmFormPrint(FormPrintJob& job, QWidget* parent) : QDialog(parent), m_job(job) {
    setObjectName(QStringLiteral("frmFormPrint"));
    setWindowTitle(QStringLiteral("แสดงตัวอย่างก่อนพิมพ์"));
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("1. แฟ้มข้อมูล"));
    file->addAction(QStringLiteral("1.1 เลือกเครื่องพิมพ์"), this, [this] { mnuFile_Click(0); });
    file->addAction(QStringLiteral("1.2 พิมพ์ .."), this, [this] { mnuFile_Click(1); });
    // actPdf is created further down; the lambda reads the member when the item is chosen, by
    // which time it is set.
    file->addAction(QStringLiteral("1.4 บันทึกเป็น PDF .."), this, [this] { actPdf->trigger(); });
    file->addSeparator();
    file->addAction(QStringLiteral("1.3 ปิดหน้าจอ"), this, [this] { mnuFile_Click(3); });
    QMenu* tools = menu->addMenu(QStringLiteral("2. แถบเครื่องมือ"));
    mnuTools = tools->addAction(QStringLiteral("2.1 แสดงแถบเครื่องมือ"));
    mnuTools->setCheckable(true);
    // Connected to triggered, which setChecked() does not emit, so restoring the saved state below
    // does not write it back.
    connect(mnuTools, &QAction::triggered, this, [this] { mnuTools_Click(); });
    layout->setMenuBar(menu);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actPrint = Toolbar1->addAction(standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("พิมพ์.."));
    actSetup = Toolbar1->addAction(standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("เลือกเครื่องพิมพ์"));
    actPdf = Toolbar1->addAction(standardIcon(QStyle::SP_DriveFDIcon), QStringLiteral("บันทึก PDF"));
    actClose = Toolbar1->addAction(standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("ปิดหน้าจอ"));
    Toolbar1->addSeparator();
    actFirst = Toolbar1->addAction(standardIcon(QStyle::SP_MediaSkipBackward), QStringLiteral("หน้าแรก"));
    actPrevious = Toolbar1->addAction(standardIcon(QStyle::SP_MediaSeekBackward), QStringLiteral("หน้าก่อน"));
    lblPage = new QLabel(Toolbar1);
    Toolbar1->addWidget(lblPage);
    actNext = Toolbar1->addAction(standardIcon(QStyle::SP_MediaSeekForward), QStringLiteral("หน้าถัดไป"));
    actLast = Toolbar1->addAction(standardIcon(QStyle::SP_MediaSkipForward), QStringLiteral("หน้าสุดท้าย"));
    Toolbar1->addSeparator();
    actZoomOut = Toolbar1->addAction(QStringLiteral("ย่อ -"));
    actZoomIn = Toolbar1->addAction(QStringLiteral("ขยาย +"));
    // The page moves show their icons alone (their names as tips), so that the bar fits the
    // window with no overflow.
    for (QAction* move : {actFirst, actPrevious, actNext, actLast})
        if (auto* b = qobject_cast<QToolButton*>(Toolbar1->widgetForAction(move)))
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(actPrint, &QAction::triggered, this, [this] { mnuFile_Click(1); });
    connect(actSetup, &QAction::triggered, this, [this] { mnuFile_Click(0); });
    connect(actClose, &QAction::triggered, this, [this] { mnuFile_Click(3); });
    // In the program's chooser, proposing where this account's exports went last.
    connect(actPdf, &QAction::triggered, this, [this] {
        const QString path = chooseFile(this, QStringLiteral("บันทึกเป็นไฟล์ PDF"), exportFolder(),
                                        QStringLiteral("PDF (*.pdf)"), FileChoice::Save);
        // An empty path means no file was chosen. The folder is remembered only after the export
        // succeeded.
        if (!path.isEmpty() && printToPdfFile(path)) keepExportFolder(path);
    });
    connect(actFirst, &QAction::triggered, this, [this] { showPage(0); });
    connect(actPrevious, &QAction::triggered, this, [this] { showPage(m_page - 1); });
    connect(actNext, &QAction::triggered, this, [this] { showPage(m_page + 1); });
    connect(actLast, &QAction::triggered, this, [this] { showPage(pageCount() - 1); });
    connect(actZoomIn, &QAction::triggered, this, [this] { setZoom(m_zoom * 1.25); });
    connect(actZoomOut, &QAction::triggered, this, [this] { setZoom(m_zoom / 1.25); });
    layout->addWidget(Toolbar1);

    CSForm1 = new QScrollArea(this);
    CSForm1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    CSForm1->setBackgroundRole(QPalette::Dark);
    // Made without a parent because the scroll area takes ownership in setWidget().
    Picture1 = new QLabel;
    Picture1->installEventFilter(this);
    CSForm1->setWidget(Picture1);
    layout->addWidget(CSForm1, 1);

    // The bar is shown when nothing has been saved yet; a stored value other than "1" hides it.
    const bool show = GetSetting(kAppTitle, kToolbarSection, kToolbarKey, QStringLiteral("1")) == QLatin1String("1");
    mnuTools->setChecked(show);
    Toolbar1->setVisible(show);
}

// Fills m_pages, which the page moves and the zoom draw from. Running it again replaces the pages
// and returns to the first.
int frmFormPrint::uf_Print2Screen() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PageList pages;
    m_job.run(pages);
    m_pages = pages.pages;
    QApplication::restoreOverrideCursor();
    showPage(0);
    return 0;
}

int frmFormPrint::uf_Print2Printer() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    printToPrinter(m_job);
    QApplication::restoreOverrideCursor();
    return 0;
}

bool frmFormPrint::printToPdfFile(const QString& path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = printToPdf(m_job, path);
    QApplication::restoreOverrideCursor();
    return ok;
}

// Callers may pass an index out of range: with 3 pages, 3 becomes 2 and -1 becomes 0. The empty
// case has to return first, since clamping between 0 and -1 is undefined.
void frmFormPrint::showPage(int index) {
    if (m_pages.isEmpty()) {
        m_page = 0;
        Picture1->clear();
        lblPage->setText(QStringLiteral(" 0 / 0 "));
        return;
    }
    m_page = std::clamp(index, 0, pageCount() - 1);
    // The page is drawn afresh from its commands at the zoomed resolution, so enlarged text stays
    // sharp.
    const QImage image = renderPageImage(m_pages[m_page], kScreenDpi * m_zoom);
    Picture1->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not resize its widget by default, so the label must take the image's
    // size for the scroll bars to cover the whole page.
    Picture1->resize(image.size());
    CSForm1->horizontalScrollBar()->setValue(0);
    CSForm1->verticalScrollBar()->setValue(0);
    lblPage->setText(QStringLiteral(" หน้า %1 / %2 ").arg(m_page + 1).arg(pageCount()));
    actFirst->setEnabled(m_page > 0);
    actPrevious->setEnabled(m_page > 0);
    actNext->setEnabled(m_page + 1 < pageCount());
    actLast->setEnabled(m_page + 1 < pageCount());
}

// Steps of 1.25 stop at the limits: 3.5 enlarged would be 4.375 and is held at 4. The current page
// is redrawn and scrolled back to its top left corner.
void frmFormPrint::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    showPage(m_page);
}

// The flag is set before the callback runs, so a callback that closes the dialog does not cause a
// second report from done().
void frmFormPrint::notify(bool printed) {
    m_notified = true;
    if (m_notify) m_notify(printed);
}

// QDialog's accept(), reject() and window close button all come through here, so a close that
// reported nothing yet is reported as not printed.
void frmFormPrint::done(int result) {
    if (!m_notified) notify(false);
    QDialog::done(result);
}

// The numbers are those the menu and toolbar actions pass: 0 chooses a printer, 1 prints, 3
// closes. Others do nothing.
void frmFormPrint::mnuFile_Click(int index) {
    switch (index) {
        case 0:
            // The chooser is given a way to go straight on to printing; when it returns false, the
            // other printer selection is used instead.
            if (!runPrinterChooser(this, [this] { mnuFile_Click(1); })) chooseCurrentPrinter(this);
            break;
        case 1:
            if (MsgBox(QStringLiteral("โปรดเตรียมเครื่องพิมพ์ และใส่กระดาษให้เรียบร้อย.."),
                       MsgStyle::YesNo + MsgStyle::Information, kAppTitle) != MsgAnswer::Yes)
                return;
            // True reports that the user agreed to print, not that the output succeeded: it is
            // sent before the job goes to the printer. It also keeps the accept() below from
            // reporting false through done().
            notify(true);
            hide();
            uf_Print2Printer();
            accept();
            break;
        case 3:
            notify(false);
            reject();
            break;
        default:
            break;
    }
}

// A checkable action has already flipped when triggered arrives, so isChecked() is the new state.
// It is stored in the form the constructor reads back.
void frmFormPrint::mnuTools_Click() {
    Toolbar1->setVisible(mnuTools->isChecked());
    SaveSetting(kAppTitle, kToolbarSection, kToolbarKey,
                mnuTools->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// Handled keys return without reaching QDialog, whose own handling of Enter could press a default
// button instead of turning the page. Page steps need no range check here because showPage()
// clamps them.
void frmFormPrint::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            mnuFile_Click(3);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_PageDown:
            showPage(m_page + 1);
            return;
        case Qt::Key_PageUp:
            showPage(m_page - 1);
            return;
        case Qt::Key_Home:
            showPage(0);
            return;
        case Qt::Key_End:
            showPage(pageCount() - 1);
            return;
        case Qt::Key_Plus:
            setZoom(m_zoom * 1.25);
            return;
        case Qt::Key_Minus:
            setZoom(m_zoom / 1.25);
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

// A click on the page moves to the next one.
bool frmFormPrint::eventFilter(QObject* watched, QEvent* event) {
    // Any mouse button counts. On the last page the index is clamped, so a click only redraws that
    // page and scrolls it to the top.
    if (watched == Picture1 && event->type() == QEvent::MouseButtonRelease) {
        showPage(m_page + 1);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace formprint
