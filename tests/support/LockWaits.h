#pragma once
// Two-workstation tests: whether another connection's backend waits on a lock (PostgreSQL),
// and what a window shows while it waits.
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "session/ReadWait.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QStatusBar>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Whether the backend `pid` waits on a lock now, as `watch` sees it. The activity is read
// afresh: a transaction keeps the one it read first.
inline bool waitsOnALock(Connection& watch, qint64 pid) {
    watch.Scalar(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
    return textFromDb(watch.Scalar(
               QStringLiteral("SELECT COALESCE(wait_event_type, '') FROM pg_stat_activity WHERE pid = ?"), {pid})) ==
           QLatin1String("Lock");
}

// Waits until another connection waits for what `holder` holds now (Dialect::writersWaiting: a
// row or a lock on the server, the file's write lock on SQLite), or until `done` (the other's
// work ended without waiting), for a minute at most: a wait that never comes fails the test
// rather than hang it. Whether one waited.
inline bool anotherWaitsFor(Connection& holder, const std::atomic<bool>* done = nullptr) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!holder.dialect().writersWaiting(holder)) {
        if ((done && *done) || std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Looks again and again, from a thread of its own, until `seen()` holds or `done` (a minute at
// most); whether it held before then. What a window shows while it waits is looked at so, never
// once after a fixed time.
template <class Seen>
bool seenUntil(const std::atomic<bool>& done, Seen seen) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done && std::chrono::steady_clock::now() < until) {
        if (seen()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Waits until the backend `pid` (0: not known yet; below 0: none, as on SQLite) waits on a
// lock, or until `done`; whether it waited.
inline bool waitedOnALock(Connection& watch, const std::atomic<qint64>& pid, const std::atomic<bool>& done) {
    while (!done && pid == 0) std::this_thread::yield();
    while (!done && pid > 0 && !waitsOnALock(watch, pid)) std::this_thread::yield();
    return !done && pid > 0;
}

// Another workstation's write held open on a connection and a thread of its own from the
// constructor until the work of the backend `pid` waits on a lock in a second transaction
// (PostgreSQL: the first gave up at its moment's wait and the work runs again), or until
// release(). On SQLite (pid below 0) the work waits at its BEGIN: the write is let go once it
// waits there and, where given, `shown()` tells its window shows the wait.
class HeldUntilRunAgain {
public:
    HeldUntilRunAgain(const QString& connectionText, const QString& sql, qint64 pid, std::function<bool()> shown = {})
        : m_shown(std::move(shown)), m_thread([this, connectionText, sql, pid] { hold(connectionText, sql, pid); }) {
        while (!m_held) std::this_thread::yield();
    }
    ~HeldUntilRunAgain() { release(); }
    HeldUntilRunAgain(const HeldUntilRunAgain&) = delete;
    HeldUntilRunAgain& operator=(const HeldUntilRunAgain&) = delete;

    // The work has ended: the write is let go, and its thread ends.
    void release() {
        m_done = true;
        if (m_thread.joinable()) m_thread.join();
    }
    // Whether the work waited again in a second transaction (at release()).
    bool ranAgain() const { return m_ranAgain; }

private:
    void hold(const QString& text, const QString& sql, qint64 pid) {
        Connection holder;
        Connection watch;
        if (!holder.Open(text) || !watch.Open(text)) {
            m_held = true;
            return;
        }
        holder.BeginTrans();
        holder.Execute(sql);
        m_held = true;
        if (pid > 0) {
            // The start of the transaction that waits on a lock; empty while none does.
            const auto waiting = [&] {
                watch.Scalar(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
                return textFromDb(watch.Scalar(QStringLiteral("SELECT CASE WHEN wait_event_type = 'Lock' "
                                                              "THEN CAST(xact_start AS TEXT) ELSE '' END "
                                                              "FROM pg_stat_activity WHERE pid = ?"),
                                               {pid}));
            };
            QString first;
            while (!m_done && first.isEmpty()) first = waiting();
            for (QString now; !m_done && !m_ranAgain; now = waiting()) m_ranAgain = !now.isEmpty() && now != first;
        } else if (anotherWaitsFor(holder, &m_done) && m_shown) {
            seenUntil(m_done, m_shown);
        }
        holder.RollbackTrans();
    }

    std::function<bool()> m_shown;
    std::atomic<bool> m_held{false}, m_done{false}, m_ranAgain{false};
    std::thread m_thread;
};

// What a window shows while a click on it waits for another workstation's lock, seen from a
// second thread once the wait has lasted its moment, looked at until all of it shows or the
// click ends: the hourglass, the button clicked off, and whether the middle of the window
// (where the answered question stood: the child there, else the window) was painted again
// meanwhile. Made before the click, told `done` after it.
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
                paintedOnWait = m_painted.load();
            }
            // Nothing of the wait shows before its moment.
            std::this_thread::sleep_for(std::chrono::milliseconds(momentMs));
            seenUntil(m_done, [this] {
                hourglass = QApplication::overrideCursor() != nullptr;
                buttonOff = !m_button->isEnabled();
                painted = m_painted.load();
                return hourglass && buttonOff && painted;
            });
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
    // PostgreSQL: painted already when the backend was first seen waiting on the lock.
    std::atomic<bool> paintedOnWait{false};

private:
    QWidget* m_button;
    QWidget* m_middle = nullptr;
    std::atomic<bool> m_done{false}, m_painted{false};
    std::thread m_watcher;
};

// Another workstation holding what a window's reads need, on a connection of its own, until
// it goes: on the server the tables held whole (a read waits on nothing less), on SQLite the
// file (BEGIN EXCLUSIVE).
class ReadsHeld {
public:
    ReadsHeld(const QString& connectionText, const QString& tables) {
        m_other.Open(connectionText);
        m_pg = m_other.engine() == DbEngine::PostgreSQL;
        if (m_pg) {
            m_other.BeginTrans();
            m_other.Execute(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(tables));
        } else {
            m_other.Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        }
    }
    ~ReadsHeld() {
        if (m_pg)
            m_other.RollbackTrans();
        else
            m_other.Execute(QStringLiteral("ROLLBACK"));
    }
    ReadsHeld(const ReadsHeld&) = delete;
    ReadsHeld& operator=(const ReadsHeld&) = delete;

    // How long a read is to wait on the hold, longer than the moment after which its wait is
    // shown, and when to look at what it shows.
    static int waitMs(Connection& conn) { return conn.lockWaitMomentMs() + 1400; }
    static int lookAtMs(Connection& conn) { return conn.lockWaitMomentMs() + 500; }

private:
    Connection m_other;
    bool m_pg = false;
};

// What the user sees while a read of the window's thread waits, looked at from a thread of its
// own from `afterMs` into the wait until it shows or the wait ends: the hourglass, and the
// wait's word (ReadWait) in the main window's status bar. Made before the click, told end()
// after it.
class ReadWaitSeen {
public:
    ReadWaitSeen(QMainWindow& main, int afterMs) {
        QObject::connect(main.statusBar(), &QStatusBar::messageChanged, &main, [this](const QString& m) {
            if (m == ReadWait::text()) told = true;
        });
        m_watcher = std::thread([this, afterMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            hourglass = seenUntil(m_over, [] { return QApplication::overrideCursor() != nullptr; });
        });
    }
    ~ReadWaitSeen() { end(); }
    ReadWaitSeen(const ReadWaitSeen&) = delete;
    ReadWaitSeen& operator=(const ReadWaitSeen&) = delete;
    void end() {
        m_over = true;
        if (m_watcher.joinable()) m_watcher.join();
    }
    std::atomic<bool> hourglass{false}, told{false};

private:
    std::atomic<bool> m_over{false};
    std::thread m_watcher;
};
