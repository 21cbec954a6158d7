#pragma once
// A window's write behind its question (a save, a delete, a change of codes or of tax
// months, a run of bills), which may wait on another workstation's lock: the hourglass at
// once, and the whole window painted again at once where a question was answered just
// before, so that it is gone from the window; once the write has waited a moment (Connection::setLockWaitNotice) the
// window (or the part of it named `off`, a form's toolbar) off and the word in the main window's status bar. A
// transaction that gave up at the moment is run once more (run) with the rest of the wait: a body starts each run from
// what the window and the database hold and changes nothing outside its transaction before
// the commit. What was clicked or typed on the window meanwhile is dropped.
#include "db/Connection.h"

#include <QPointer>
#include <QString>

class QStatusBar;
class QWidget;

class WindowWriteWait {
public:
    // `answered`: the write follows a question just answered, whose place is painted at once.
    WindowWriteWait(Connection& conn, QWidget* window, QString text, QWidget* off = nullptr, bool answered = true);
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
    void paint();

    Connection& m_conn;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_off;
    QPointer<QStatusBar> m_bar;
    QString m_text;
    bool m_disabled = false;
    bool m_shown = false;
};
