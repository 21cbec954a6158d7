#pragma once
// The frame every ledger batch run goes through. A run holds the run lock of its name for
// as long as it runs (Connection::runLock: a lock file beside an SQLite database, a
// session advisory lock on PostgreSQL), so a second start of the same run, in this program
// or at another workstation, is refused instead of waiting; within one program a run is
// refused while any other is going. Every run also holds the journal lock
// (postings/JournalLock.h): shared, so that runs and voucher saves go side by side, or
// alone for the year-end close, which none of them may meet. Under the locks the body runs
// in one transaction that reads one snapshot: it commits whole, or it is rolled back and
// the books are as they were. A run that meets another workstation's change on its
// snapshot (PostgreSQL) is run again from its start, up to kRunAttempts times, then told
// in Thai; a body therefore sets its results rather than adding to them. Between its steps the run reports its
// progress, and the window moves its meter and lets its message loop run.
#include "db/CompanyUse.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <stdexcept>

class Connection;

// Rows of a run's result list, a text per column.
using RunRows = QVector<QStringList>;

enum class RunOutcome {
    Done,     // committed
    Refused,  // a check of the run said no; nothing was changed
    Busy,     // the same run is going, here or at another workstation; nothing was done
    Failed    // a statement or the commit failed; rolled back, nothing was changed
};

// Thrown by a run's body to stop it with a message of its own (rolled back, Refused).
class RunRefusal : public std::runtime_error {
public:
    explicit RunRefusal(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Times a run is tried when it meets another transaction's change (Dialect::retryableConflict).
inline constexpr int kRunAttempts = 3;
// What the user reads when every try met such a change.
QString conflictRetriedText(int attempts);

class LedgerRun {
public:
    // Called before each step with its number (from 1), the number of steps and its text.
    using Progress = std::function<void(int step, int steps, const QString& text)>;

    LedgerRun(Connection& conn, const QString& name, int steps, Progress progress = {},
              RunLockMode journal = RunLockMode::Shared);

    Connection& conn() { return m_conn; }
    const QString& name() const { return m_name; }
    RunLockMode journalMode() const { return m_journal; }

    // Runs the body under the run lock in one transaction; the lock is given up after
    // the commit or the rollback.
    RunOutcome run(const std::function<void()>& body);
    // Moves to the next step: reports it, then calls the step hook.
    void step(const QString& text);
    // More steps than announced (a run whose count is known only once it has begun).
    void setSteps(int steps) { m_steps = steps; }

    RunOutcome outcome() const { return m_outcome; }
    // What the user is told when the run did not commit (empty after Done).
    QString message() const { return m_message; }

    // Called at every step with the run's name and the step's number, inside the
    // transaction; a test throws from it to fail a run part-way. Unset in the program.
    static std::function<void(const QString& run, int step)> stepHook;

private:
    // One try of the body in its own transaction (on its own snapshot when outermost).
    void attemptRun(const std::function<void()>& body, bool outer);

    Connection& m_conn;
    QString m_name;
    int m_steps;
    int m_step = 0;
    Progress m_progress;
    RunLockMode m_journal;
    RunOutcome m_outcome = RunOutcome::Done;
    bool m_conflict = false;  // the last try met another transaction's change
    QString m_message;
};

// The message of a run that is already going.
QString runBusyText();
// The message of a run that meets a year-end close, or of a close that meets other work.
QString closeBusyText();
