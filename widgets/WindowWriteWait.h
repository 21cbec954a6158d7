#pragma once
// A window's write behind its question (a save, a delete, a change of codes or of tax
// months, a run of bills), which may wait on another workstation's lock: the hourglass at
// once; once the write has waited a moment (Connection::setLockWaitNotice) the window (or
// the part of it named `off`, a form's toolbar) off, the word in the main window's status
// bar and the whole window painted again at once, so that the question answered just before
// is gone from it. A write that does not wait paints nothing. A transaction that gave up at
// the moment is run once more (run) with the rest of the wait: a body starts each run from
// what the window and the database hold and changes nothing outside its transaction before
// the commit. What was clicked or typed on the window meanwhile is dropped.
#include "db/Connection.h"

#include <QPointer>
#include <QString>

class QStatusBar;
class QWidget;

class WindowWriteWait {
public:
    WindowWriteWait(Connection& conn, QWidget* window, QString text, QWidget* off = nullptr);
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
    QPointer<QWidget> m_off;
    QPointer<QStatusBar> m_bar;
    QString m_text;
    bool m_disabled = false;
    bool m_shown = false;
};
