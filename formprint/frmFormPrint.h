#pragma once
// The form-print window: the preview of a print job with its toolbar, zoom and page
// moves, printing the previewed document on the current printer, choosing the printer.
// The document form is told through the notify callback whether the sheet was printed.
#include "formprint/PrintedPage.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QScrollArea;
class QToolBar;

namespace formprint {

class FormPrintJob;

class frmFormPrint : public QDialog {
    Q_OBJECT
public:
    explicit frmFormPrint(FormPrintJob& job, QWidget* parent = nullptr);

    // Called with true when the user prints the sheet, false when the window closes
    // without printing.
    void setNotify(std::function<void(bool printed)> notify) { m_notify = std::move(notify); }

    // Runs the job for the preview and shows its first page.
    int uf_Print2Screen();
    // Runs the job on the current printer.
    int uf_Print2Printer();
    // Runs the job into a PDF file; true when it was written.
    bool printToPdfFile(const QString& path);

    // The File menu: 0 choose the printer, 1 print, 3 close.
    void mnuFile_Click(int index);

    int pageCount() const { return int(m_pages.size()); }
    const QVector<PrintedPage>& pages() const { return m_pages; }
    int currentPage() const { return m_page; }  // 0-based
    double zoom() const { return m_zoom; }
    void showPage(int index);
    void setZoom(double zoom);

    QToolBar* Toolbar1 = nullptr;
    QAction* mnuTools = nullptr;
    QAction* actPrint = nullptr;
    QAction* actSetup = nullptr;
    QAction* actClose = nullptr;
    QAction* actPdf = nullptr;
    QAction* actFirst = nullptr;
    QAction* actPrevious = nullptr;
    QAction* actNext = nullptr;
    QAction* actLast = nullptr;
    QAction* actZoomIn = nullptr;
    QAction* actZoomOut = nullptr;
    QLabel* lblPage = nullptr;
    QLabel* Picture1 = nullptr;

    // Closing in any way without printing tells the form the sheet was not printed.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void notify(bool printed);
    void mnuTools_Click();

    FormPrintJob& m_job;
    std::function<void(bool)> m_notify;
    bool m_notified = false;
    QVector<PrintedPage> m_pages;
    QScrollArea* CSForm1 = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
};

}  // namespace formprint
