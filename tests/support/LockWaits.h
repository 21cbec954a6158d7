#pragma once
// Two-workstation tests on PostgreSQL: whether another connection's backend waits on a lock.
#include "db/Connection.h"
#include "db/DbValue.h"

#include <atomic>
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
