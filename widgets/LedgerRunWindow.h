#pragma once
// The progress strip of a batch run (step text and meter), the frame of a batch window
// (its keys, closing refused while a run goes) and a result list with its export file,
// shared by the ledger runs and the stock tools. On the worker road (runs/LedgerRun.h) the
// strip's cancel button ("ยกเลิก") is seen at each step and every few hundred rows
// (RunStrip::follow).
#include "runs/LedgerRun.h"

#include <QWidget>

#include <functional>
#include <initializer_list>

class CSMeter;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class RunStrip : public QWidget {
    Q_OBJECT
public:
    explicit RunStrip(QWidget* parent = nullptr);

    QLabel* lblProcess;
    CSMeter* CSM;            // steps
    CSMeter* CSMRows;        // rows of the current step, shown when a worker run reports them
    QPushButton* cmdCancel;  // "ยกเลิก", shown while a worker run is followed

    // Follows a worker run until it finishes: its steps and rows on the meters, the cancel
    // button asking it to stop; hidden again at its end.
    void follow(LedgerRunWorker* worker);

    // The progress of a run: the step's text and the meter, then the message loop runs
    // once so the window stays responsive.
    LedgerRun::Progress progress();
    // The wait of a run behind another workstation's lock (LedgerRun::setWaitShown): its
    // word on the strip, painted at once with the whole window.
    std::function<void()> waitShown();
};

// The word a run shows while it waits for another workstation.
QString runWaitText();

// The start and close buttons, named cmdStart and cmdClose, at the right of a row; the
// caller connects them.
QHBoxLayout* startCloseRow(QWidget* parent, QPushButton*& start, QPushButton*& close,
                           const QString& startText = QStringLiteral("เริ่มต้น"),
                           const QString& closeText = QStringLiteral("ปิด"));

// Reports a run that did not commit: a refused, busy, cancelled or lost run (the server's
// session ended) by its message, a failed one as an error of `procedure`; true when it
// committed.
bool reportRunOutcome(RunOutcome outcome, const QString& message, const QString& procedure);

// The hooks a window hands every run it starts (LedgerRun::Hooks, told at each step): a window
// that starts runs holds them, whatever its kind.
class RunHooksHolder {
public:
    virtual ~RunHooksHolder() = default;
    // Told by the runs started from now on (on the worker's thread for a worker's run).
    void setRunHooks(LedgerRun::Hooks hooks) { m_hooks = std::move(hooks); }
    const LedgerRun::Hooks& runHooks() const { return m_hooks; }

private:
    LedgerRun::Hooks m_hooks;
};

class LedgerRunWindow : public QWidget, public RunHooksHolder {
    Q_OBJECT
public:
    // The window sees keys before its controls. Every window: Enter moves on as Tab. With
    // the shared shortcuts as well: Esc and Ctrl+X close the window, Down and Up move the
    // focus on and back (except in a list, whose rows they move through).
    enum class Keys { EnterMovesOn, Shortcuts };
    explicit LedgerRunWindow(QWidget* parent = nullptr, Keys keys = Keys::EnterMovesOn);

    bool isRunning() const { return m_running; }

    // The exit button; Ctrl+X of the shared shortcuts.
    Q_INVOKABLE void cmdExit_Click() { close(); }

protected:
    // Marks the window busy (its buttons disabled by the caller) for the scope of a run.
    class Busy {
    public:
        explicit Busy(LedgerRunWindow* w);
        ~Busy();

    private:
        LedgerRunWindow* m_w;
    };

    // The start and exit buttons, named cmdStart and `exitName`, in a row after `left`
    // (none: null); start calls onStart, exit closes the window.
    QHBoxLayout* startExitRow(QPushButton*& start, QPushButton*& exit, std::function<void()> onStart,
                              QLayout* left = nullptr, const char* exitName = "cmdExit");
    // Runs body under run with the window busy and the buttons disabled; the strip is
    // hidden after.
    void runLocked(LedgerRun& run, RunStrip* strip, std::initializer_list<QPushButton*> buttons,
                   const std::function<void()>& body);

    // The same on a worker thread (LedgerRunWorker): the strip follows it, its cancel button
    // usable, and the window's message loop runs until the run has ended.
    RunOutcome runOnWorker(LedgerRunWorker& worker, RunStrip* strip, std::initializer_list<QPushButton*> buttons,
                           LedgerRunWorker::Body body);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Runs what a start reads before its run (a count, a check of the dates): true when it
    // ran. A failure is told as a run not done, plainly where the user can act on it (the
    // server's session lost, another workstation's lock held past the wait), else as an error
    // of `procedure`. A read that waits on another workstation's write shows the wait (ReadWait,
    // on the shared connection) before the run shows its meter.
    bool readBeforeRun(const QString& procedure, const std::function<void()>& read);
    // Reports a run that did not commit; true when it did.
    bool reportRun(const LedgerRun& run, const QString& procedure);
    bool reportRun(RunOutcome outcome, const QString& message, const QString& procedure);

private:
    bool firstDelivery(QWidget* w) const;

    Keys m_keys;
    bool m_running = false;
};

// A result list with its file: the path box, the folder button and the export button
// that appends the list to the file as one block.
class ListExportPage : public QWidget {
    Q_OBJECT
public:
    // Columns: captions and widths in twips; the file name is put in exportFolder().
    ListExportPage(const QStringList& columns, const QVector<double>& twips, const QString& fileName,
                   const QString& title, QWidget* parent = nullptr);

    QTreeWidget* list;
    QLineEdit* txtDataPath;
    QPushButton* cmdDataPath;
    QPushButton* cmdSave;

    // Replaces the rows of the list.
    void setRows(const RunRows& rows);
    void cmdDataPath_Click();
    // Appends the list to the file of the path box; a file this account may not write is
    // told in Thai, with the reason, and nothing is written.
    bool cmdSave_Click();

private:
    QString m_fileName;
    QString m_title;
};
