#pragma once
// Two-workstation tests: whether another connection's backend waits on a lock (PostgreSQL),
// and what a window shows while it waits.
#include "db/Connection.h"
#include "db/DbValue.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>

// Whether the backend `pid` waits on a lock now, as `watch` sees it. The activity is read
// afresh: a transaction keeps the one it read first.
inline bool waitsOnALock(Connection& watch, qint64 pid) {
    watch.Scalar(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
    return textFromDb(watch.Scalar(
               QStringLiteral("SELECT COALESCE(wait_event_type, '') FROM pg_stat_activity WHERE pid = ?"), {pid})) ==
           QLatin1String("Lock");
}

// Waits until the backend `pid` (0: not known yet; below 0: none, as on SQLite) waits on a
// lock, or until `done`; whether it waited.
inline bool waitedOnALock(Connection& watch, const std::atomic<qint64>& pid, const std::atomic<bool>& done) {
    while (!done && pid == 0) std::this_thread::yield();
    while (!done && pid > 0 && !waitsOnALock(watch, pid)) std::this_thread::yield();
    return !done && pid > 0;
}

// What a window shows while a click on it waits for another workstation's lock, seen from a
// second thread once the wait has lasted its moment (and 300 ms more): the hourglass, the
// button clicked off, and whether the middle of the window (where the answered question
// stood: the child there, else the window) was painted again meanwhile. Made before the click, told `done` after it.
class ShownWhileWaiting : public QObject {
public:
    // `pid` the waiting backend (below 0 on SQLite, where the wait is timed from the start).
    ShownWhileWaiting(QWidget* window, QWidget* button, const QString& connectionText, qint64 pid, int momentMs)
        : m_button(button) {
        m_middle = window->childAt(window->rect().center());
        while (m_middle && m_middle->parentWidget() != window) m_middle = m_middle->parentWidget();
        if (!m_middle) m_middle = window;  // nothing there but the window's own background
        qApp->installEventFilter(this);
        m_watcher = std::thread([this, connectionText, pid, momentMs] {
            if (pid > 0) {
                Connection watch;
                if (watch.Open(connectionText))
                    while (!m_done && !waitsOnALock(watch, pid)) std::this_thread::yield();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(momentMs + 300));
            hourglass = QApplication::overrideCursor() != nullptr;
            buttonOff = !m_button->isEnabled();
            painted = m_painted.load();
        });
    }
    ~ShownWhileWaiting() override { done(); }
    // The click has ended: the watcher's sight is final.
    void done() {
        m_done = true;
        if (m_watcher.joinable()) m_watcher.join();
        qApp->removeEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_middle && e->type() == QEvent::Paint) m_painted = true;
        return false;
    }
    QWidget* middle() const { return m_middle; }
    std::atomic<bool> hourglass{false}, buttonOff{false}, painted{false};

private:
    QWidget* m_button;
    QWidget* m_middle = nullptr;
    std::atomic<bool> m_done{false}, m_painted{false};
    std::thread m_watcher;
};
