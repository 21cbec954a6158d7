#pragma once
// A window's write behind its question (a change of codes, of tax months, a run of bills),
// waiting as a record form's save does: the hourglass at once; once the write has waited a
// moment for another workstation's lock (Connection::setLockWaitNotice) the window off, the
// word in the main window's status bar and the window painted again at once, so that the
// question answered just before is gone from it. A transaction that gave up at the moment
// is run once more (run) with the rest of the wait; what was clicked or typed on the window
// meanwhile is dropped.
#include "db/Connection.h"

#include <QPointer>
#include <QString>

class QStatusBar;
class QWidget;

class WindowWriteWait {
public:
    WindowWriteWait(Connection& conn, QWidget* window, QString text);
    ~WindowWriteWait();
    WindowWriteWait(const WindowWriteWait&) = delete;
    WindowWriteWait& operator=(const WindowWriteWait&) = delete;

    // Runs `work`, a whole transaction, and once more when it gave up at the moment's wait.
    template <class Work>
    auto run(Work&& work) {
        try {
            return work();
        } catch (const DbLockTimeout& e) {
            if (!e.moment()) throw;
        }
        return work();
    }

private:
    void show();

    Connection& m_conn;
    QPointer<QWidget> m_window;
    QPointer<QStatusBar> m_bar;
    QString m_text;
    bool m_disabled = false;
    bool m_shown = false;
};
