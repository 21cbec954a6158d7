/*
 * Frames a ledger batch run: a strip shows its steps, a window refuses to close while it goes, and
 * a page lists and exports rows. readBeforeRun guards the reads made ahead of a run, runLocked or
 * runOnWorker carries the run out, and reportRun tells how it ended. Both ways of running share
 * m_running, which closeEvent tests, and disable the caller's buttons meanwhile. On a worker the
 * strip listens to signals through follow; otherwise the run calls the functions made by progress
 * and waitShown.
 */
#include "widgets/LedgerRunWindow.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/UserSettings.h"
#include "core/mExportList.h"
#include "core/mUtil.h"
#include "db/FileAccess.h"
#include "session/ReadWait.h"
#include "session/ShownFailure.h"
#include "widgets/CSMeter.h"
#include "widgets/mFormUtil.h"
#include "widgets/modCommonDlg.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

// ---- progress strip ---------------------------------------------------------------------

RunStrip::RunStrip(QWidget* parent) : QWidget(parent) {
    lblProcess = new QLabel(this);
    lblProcess->setObjectName(QStringLiteral("lblProcess"));
    // The step's line keeps the room of a line of Thai text, empty or not, whatever it says: a
    // step's text never pushes the window's other content.
    const QString line = QStringLiteral("ปรับปรุงข้อมูล");
    lblProcess->setText(line);
    // The sample text has to be in the label while it is measured: boundingRect gives the height
    // of the glyphs, sizeHint that of the label around them, and the larger is fixed before the
    // text is cleared.
    lblProcess->setFixedHeight(
        std::max(lblProcess->fontMetrics().boundingRect(line).height(), lblProcess->sizeHint().height()));
    lblProcess->clear();
    CSM = new CSMeter(this);
    CSM->setObjectName(QStringLiteral("CSM"));
    CSMRows = new CSMeter(this);
    CSMRows->setObjectName(QStringLiteral("CSMRows"));
    CSMRows->setVisible(false);
    cmdCancel = new QPushButton(QStringLiteral("ยกเลิก"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setVisible(false);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(lblProcess);
    box->addWidget(CSM);
    auto* rows = new QHBoxLayout;
    rows->addWidget(CSMRows, 1);
    rows->addWidget(cmdCancel);
    box->addLayout(rows);
    setVisible(false);
}

// Has to be called before the worker starts, as runOnWorker does, or the first steps are missed.
// The connections last for one run and are cut at its end, so the same strip can follow one worker
// after another.
void RunStrip::follow(LedgerRunWorker* worker) {
    setVisible(true);
    lblProcess->clear();
    CSM->setUserValue(0);
    CSMRows->setUserValue(0);
    CSMRows->setVisible(false);
    cmdCancel->setVisible(true);
    cmdCancel->setEnabled(true);
    // With the strip as context object, Qt runs the slot on the strip's thread even when the
    // worker emits from its own, so the widgets are touched only there.
    connect(worker, &LedgerRunWorker::stepChanged, this, [this](int step, int steps, const QString& text) {
        lblProcess->setText(text);
        CSM->setMaxValue(steps);
        CSM->setUserValue(step);
        CSMRows->setUserValue(0);
    });
    connect(worker, &LedgerRunWorker::rowsChanged, this, [this](qint64 done, qint64 total) {
        CSMRows->setVisible(true);
        CSMRows->setMaxValue(100);
        // Row counts are 64-bit and the meter is fed an int, so it shows a percentage. Multiplying
        // comes first: 450 of 1800 rows gives 45000 / 1800 = 25, where 450 / 1800 would already be
        // 0. A total of 0 shows 0.
        CSMRows->setUserValue(total > 0 ? int(done * 100 / total) : 0);
    });
    // Cancelling only asks: the strip stays up until finished arrives, and the disabled button
    // keeps a second request from being sent.
    connect(cmdCancel, &QPushButton::clicked, worker, [this, worker] {
        cmdCancel->setEnabled(false);
        worker->cancel();
    });
    connect(worker, &LedgerRunWorker::finished, this, [this, worker] {
        // Without these two lines a later follow would add to the old connections: a step would be
        // handled twice, or the button would cancel an earlier worker as well.
        disconnect(worker, nullptr, this, nullptr);
        disconnect(cmdCancel, nullptr, worker, nullptr);
        // The strip as it was before the run: a strip that keeps its room while hidden keeps
        // no more than it had.
        CSMRows->setVisible(false);
        cmdCancel->setVisible(false);
        layout()->activate();
        setVisible(false);
    });
}

LedgerRun::Progress RunStrip::progress() {
    return [this](int step, int steps, const QString& text) {
        setVisible(true);
        lblProcess->setText(text);
        CSM->setMaxValue(steps);
        CSM->setUserValue(step);
        // Clicks and close requests are handled here, in the middle of the run. The disabled
        // buttons and m_running are what keep them from starting another run or closing the
        // window.
        QApplication::processEvents();
    };
}

QString runWaitText() { return QStringLiteral("รอเครื่องอื่นที่กำลังบันทึกข้อมูลเดียวกันนี้อยู่ โปรดรอสักครู่.."); }

std::function<void()> RunStrip::waitShown() {
    // The function is handed to the run and may outlive the strip; the guarded pointer then turns
    // the call into nothing.
    return [strip = QPointer<RunStrip>(this)] {
        if (!strip) return;
        strip->setVisible(true);
        strip->lblProcess->setText(runWaitText());
        // The run waits without the message loop: the layouts take the shown strip before the
        // window is painted, the strip's first, then the window's and its frame's, which grows
        // with it (each asks its parent's once it has been laid out).
        for (int level = 0; level < 3; ++level) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        strip->window()->repaint();
    };
}

// ---- result list with its file ---------------------------------------------------------

ListExportPage::ListExportPage(const QStringList& columns, const QVector<double>& twips, const QString& fileName,
                               const QString& title, QWidget* parent)
    : QWidget(parent), m_fileName(fileName), m_title(title) {
    list = new QTreeWidget(this);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    // 15 twips make a pixel at 96 dpi (1440 / 96), so a width of 1500 becomes 100 pixels.
    for (int i = 0; i < twips.size(); ++i) list->setColumnWidth(i, int(twips[i] / 15));
    txtDataPath = new QLineEdit(QDir(exportFolder()).filePath(fileName), this);
    cmdDataPath = new QPushButton(QStringLiteral("..."), this);
    cmdSave = new QPushButton(QStringLiteral("EXPORT TO FILE.."), this);
    cmdSave->setToolTip(QStringLiteral("EXPORT TO FILE.."));
    auto* file = new QHBoxLayout;
    file->addWidget(txtDataPath, 1);
    file->addWidget(cmdDataPath);
    file->addWidget(cmdSave);
    auto* box = new QVBoxLayout(this);
    box->addWidget(list, 1);
    box->addLayout(file);
    connect(cmdDataPath, &QPushButton::clicked, this, [this] { cmdDataPath_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
}

void ListExportPage::setRows(const RunRows& rows) {
    list->setVisible(false);
    list->clear();
    // Each item enters the list through its constructor; the list owns it and deletes it at the
    // next clear.
    for (const QStringList& r : rows) new QTreeWidgetItem(list, r);
    // Dates, numbers and books show whole; the last column (the text) keeps its width.
    QList<int> columns;
    for (int c = 0; c + 1 < list->columnCount(); ++c) columns << c;
    widenColumnsToContents(list, columns);
    list->setVisible(true);
}

void ListExportPage::cmdDataPath_Click() {
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("เลือก Directory ที่ต้องการ..."));
    // A cancelled dialog returns an empty string, and the path box then keeps what it had.
    if (folder.trimmed().isEmpty()) return;
    txtDataPath->setText(QDir::toNativeSeparators(QDir(folder).filePath(m_fileName)));
}

bool ListExportPage::cmdSave_Click() {
    const QString path = txtDataPath->text();
    // A file this account may not write is told why, before the export's own message.
    if (const QString refused = fileWriteRefusal(QDir::fromNativeSeparators(path)); !refused.isEmpty()) {
        // arg works on the literal alone, before the two texts are joined, so a percent sign in
        // the refusal is never taken for a placeholder.
        MsgBox(refused + QStringLiteral("\nโปรดเลือกโฟลเดอร์ที่เขียนได้ เช่นโฟลเดอร์ส่วนตัว %1..")
                             .arg(QDir::toNativeSeparators(QDir::homePath())),
               MsgStyle::Exclamation);
        return false;
    }
    if (!uf_export_listview(list, true, path, false, true, m_title)) return false;
    // Reached only after a successful export, so a path that was refused or failed is not kept.
    keepExportFolder(path);
    MsgBox(QStringLiteral("ทำการ Export ข้อมูลเรียบร้อย.."), MsgStyle::Information);
    return true;
}

// ---- window frame -----------------------------------------------------------------------

LedgerRunWindow::LedgerRunWindow(QWidget* parent, Keys keys) : QWidget(parent), m_keys(keys) {
    // On the application the filter sees the keys of all windows; eventFilter narrows them to this
    // window's children. Qt drops the filter when the window is destroyed.
    qApp->installEventFilter(this);
}

LedgerRunWindow::Busy::Busy(LedgerRunWindow* w) : m_w(w) {
    m_w->m_running = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

// Runs also when the run throws, so neither the wait cursor nor the refusal to close outlasts it.
LedgerRunWindow::Busy::~Busy() {
    QApplication::restoreOverrideCursor();
    m_w->m_running = false;
}

QHBoxLayout* startCloseRow(QWidget* parent, QPushButton*& start, QPushButton*& close, const QString& startText,
                           const QString& closeText) {
    start = new QPushButton(startText, parent);
    start->setObjectName(QStringLiteral("cmdStart"));
    close = new QPushButton(closeText, parent);
    close->setObjectName(QStringLiteral("cmdClose"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(start);
    row->addWidget(close);
    return row;
}

QHBoxLayout* LedgerRunWindow::startExitRow(QPushButton*& start, QPushButton*& exit, std::function<void()> onStart,
                                           QLayout* left, const char* exitName) {
    QHBoxLayout* row = startCloseRow(this, start, exit);
    exit->setObjectName(QLatin1String(exitName));
    // Index 0 lies before the stretch, so the buttons stay at the right edge.
    if (left) row->insertLayout(0, left);
    connect(start, &QPushButton::clicked, this, std::move(onStart));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    return row;
}

void LedgerRunWindow::runLocked(LedgerRun& run, RunStrip* strip, std::initializer_list<QPushButton*> buttons,
                                const std::function<void()>& body) {
    Busy busy(this);
    for (QPushButton* b : buttons) b->setEnabled(false);
    run.setWaitShown(strip->waitShown());
    run.run(body, runHooks());
    for (QPushButton* b : buttons) b->setEnabled(true);
    strip->setVisible(false);
}

RunOutcome LedgerRunWindow::runOnWorker(LedgerRunWorker& worker, RunStrip* strip,
                                        std::initializer_list<QPushButton*> buttons, LedgerRunWorker::Body body) {
    // Set by hand and not through Busy, whose wait cursor would also cover the cancel button that
    // stays usable here.
    m_running = true;
    for (QPushButton* b : buttons) b->setEnabled(false);
    strip->follow(&worker);
    const RunOutcome outcome = worker.exec(std::move(body), runHooks());
    for (QPushButton* b : buttons) b->setEnabled(true);
    strip->setVisible(false);
    m_running = false;
    return outcome;
}

void LedgerRunWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returning without the base call leaves the event accepted, so this Enter does not travel
        // on to the parent widgets.
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LedgerRunWindow::closeEvent(QCloseEvent* event) {
    if (m_running) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    // Closed from inside (exit, Esc): the window frame around it goes too.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        QPointer<QMdiSubWindow> frame(sub);
        // Put off until this close event has returned. If the frame's own closing brought us here,
        // it is hidden by then and is not closed twice.
        QTimer::singleShot(0, sub, [frame] {
            if (frame && frame->isVisible()) frame->close();
        });
    } else if (auto* holder = qobject_cast<QDialog*>(parentWidget())) {
        // Shown modally inside a holder dialog: the holder goes too.
        QPointer<QDialog> frame(holder);
        QTimer::singleShot(0, holder, [frame] {
            if (frame && frame->isVisible()) frame->reject();
        });
    }
}

// Only the first delivery of a key stroke, not its way up through the parents.
bool LedgerRunWindow::firstDelivery(QWidget* w) const {
    // An Esc that a line edit ignores is offered to its parent next, and the filter sees it again;
    // only the delivery to the focus widget counts, so the shortcut is carried out once.
    if (QWidget* focus = QApplication::focusWidget()) return w == focus;
    return w == (focusWidget() ? focusWidget() : this);
}

bool LedgerRunWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !isAncestorOf(w)) return false;
    if (!firstDelivery(w)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (m_keys != Keys::Shortcuts) return false;
    // Means Ctrl alone: Ctrl+Shift+X gives false and passes through to the control, while
    // Shift+Esc still counts as Esc.
    const bool ctrl = key->modifiers() == Qt::ControlModifier;
    const bool arrow = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
    if ((ctrl && key->key() == Qt::Key_X) || (!ctrl && key->key() == Qt::Key_Escape) ||
        (!ctrl && arrow && !qobject_cast<QAbstractItemView*>(w))) {
        us_handle_shortcut_keys(this, key);
        return true;
    }
    return false;
}

bool LedgerRunWindow::readBeforeRun(const QString& procedure, const std::function<void()>& read) {
    try {
        // Lives inside the try block, so a failing read ends the wait before the catch shows its
        // message.
        const ReadWait wait(gobjConnection());
        read();
        return true;
    } catch (const std::exception& e) {
        showFailure(procedure, e, DbWork::Run);
        return false;
    }
}

bool LedgerRunWindow::reportRun(const LedgerRun& run, const QString& procedure) {
    return reportRun(run.outcome(), run.message(), procedure);
}

bool reportRunOutcome(RunOutcome outcome, const QString& message, const QString& procedure) {
    switch (outcome) {
        case RunOutcome::Done:
            return true;
        case RunOutcome::Refused:
        case RunOutcome::Busy:
        case RunOutcome::Cancelled:
        case RunOutcome::Lost:
            MsgBox(message, MsgStyle::Exclamation, kAppTitle);
            return false;
        case RunOutcome::Failed:
            us_show_error(procedure, QVariant(message));
            return false;
    }
    // An outcome outside the cases above counts as not committed and is told by no message.
    return false;
}

bool LedgerRunWindow::reportRun(RunOutcome outcome, const QString& message, const QString& procedure) {
    return reportRunOutcome(outcome, message, procedure);
}
