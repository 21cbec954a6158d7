#pragma once
// The frame every ledger batch run goes through. A run holds the run lock of its name for
// as long as it runs (Connection::runLock: a lock file beside an SQLite database, a
// session advisory lock on PostgreSQL), so a second start of the same run, in this program
// or at another workstation, is refused instead of waiting; so is a run while another is
// going on its connection (runs on connections of their own meet by their locks, as those of
// two workstations do). Every run also holds the journal lock
// (postings/JournalLock.h): shared, so that runs and voucher saves go side by side, or
// alone for the year-end close, which none of them may meet. Under the locks the body runs
// in one transaction that reads one snapshot: it commits whole, or it is rolled back and
// the books are as they were; a body that goes in bounded parts (endPart) commits a part so
// when writers wait for it, and one stopped keeps the parts committed before. A run that meets
// another workstation's change on its snapshot (PostgreSQL) is run again from its start after
// a growing pause, until it is taken or the connection's lock wait (Connection::LockTimeout)
// has passed since it began, then told in Thai; a body therefore sets its results rather than
// adding to them. During the pause it holds neither of its locks: another workstation's run
// of the same name goes meanwhile, and the paused one takes them again after it.
// Between its steps the run reports its progress, and the window moves its meter and lets its
// message loop run.
//
// The worker road (LedgerRunWorker) runs the same frame on a thread of its own, on a
// connection of its own opened there from the company's connection text: the window's
// message loop runs freely, progress comes back as queued signals, and a cancel asked from
// the window is seen at the next step and every kRowsPerCheck rows (RunCancel), rolling the
// run back. Success is told only after the commit, with the rows written per table.
#include "db/CompanyUse.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class Connection;

// The report of a failed run: that nothing was changed, then the failure's own text (a full
// disk told as the connection tells it for a run).
QString failedRunText(const std::exception& failure);

// Rows of a run's result list, a text per column.
using RunRows = QVector<QStringList>;

enum class RunOutcome {
    Done,       // committed
    Refused,    // a check of the run said no; nothing was changed
    Busy,       // the same run is going, here or at another workstation; nothing was done
    Failed,     // a statement or the commit failed; rolled back, nothing was changed
    Cancelled,  // the user cancelled it; rolled back, nothing was changed
    Lost        // the server's session ended under it (DbConnectionLost); rolled back, the message
                // telling it in Thai; the connection opens again at its next statement
};

// Rows a run wrote into one table (told with its success, in the order first written).
struct TableCount {
    QString table;
    qint64 rows = 0;
};
using TableCounts = QVector<TableCount>;

// Thrown where a run sees the cancel it was asked for (LedgerRun::step, rows): rolled back,
// Cancelled.
class RunCancel : public std::runtime_error {
public:
    RunCancel() : std::runtime_error("cancelled") {}
};

// Thrown by a run's body to stop it with a message of its own (rolled back, Refused).
class RunRefusal : public std::runtime_error {
public:
    explicit RunRefusal(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// What the user reads when every try met another transaction's change
// (Dialect::retryableConflict) until the run's time was up.
QString conflictRetriedText(int attempts);

class LedgerRun {
public:
    // Called before each step with its number (from 1), the number of steps and its text.
    using Progress = std::function<void(int step, int steps, const QString& text)>;
    // Called with the rows of the current step done so far and its rows in all (0: unknown).
    using RowProgress = std::function<void(qint64 done, qint64 total)>;
    // Rows between two looks at the cancel and two row reports.
    static constexpr qint64 kRowsPerCheck = 256;
    struct Hooks {
        // Called at every step with the run's name and the step's number, inside the
        // transaction (a test throws from it to fail a run part-way).
        std::function<void(const QString& run, int step)> stepped;
    };

    LedgerRun(Connection& conn, const QString& name, int steps, Progress progress = {},
              RunLockMode journal = RunLockMode::Shared);

    Connection& conn() { return m_conn; }
    const QString& name() const { return m_name; }
    RunLockMode journalMode() const { return m_journal; }

    // Runs the body under the run lock in one transaction; the lock is given up after
    // the commit or the rollback. The hooks are told as the body runs.
    RunOutcome run(const std::function<void()>& body, const Hooks& hooks = {});
    // A body that claims the rows it changes as it reads them (Dialect::claimsRows) reads what
    // is committed at each of its statements, not one snapshot: called first, it runs the body
    // again from its start in a transaction that takes none. Where rows are not claimed so
    // (SQLite: one writer), nothing changes.
    void readCommittedRows();
    // A body that reads what it works on before it writes, and goes in pieces each of which
    // reads then writes, calls this first (it has written nothing yet): where one writer works
    // at a time and readers go beside it (Dialect::readsBesideWriter: an SQLite file),
    // its reads go outside the write lock, the workstations writing meanwhile, until it calls
    // writing(); so again after each commit for waiting writers (endPart). Meanwhile it writes
    // only temporary tables, and each statement reads what is committed as it begins: what it
    // relies on it checks again once it writes (a transfer's claims). Elsewhere nothing changes.
    void readBeforeWriting();
    // Before the body writes what it read for: where it reads beside the writers, takes the
    // write lock in its turn behind the writers waiting (from then on every writer waits for it,
    // as for any run), then runs the `resume` of the endPart that let the writers go. After a
    // part that let waiting writers go, not before they have had the lock three times as long as
    // that part's turn held it: a run beside saving workstations holds it a quarter of the time
    // at most, however quickly it reads. Where a statement reading holds the writers' commits off
    // (Dialect::readersHoldCommits), its reads are spaced so too: it reads only once the writers
    // have had three times that turn, and takes the lock only once they have had three times as
    // long as it read.
    void writing();
    // Where the reads beside the writers hold their commits off (Dialect::readersHoldCommits), the
    // time of the body's own work between its reads that held no statement of the company open
    // (what it read costed, its temporary tables written): the writers' share before its next
    // writing() is counted from the time it read, not from this.
    void workedBesideReads(qint64 ms);
    // Whether the body reads beside the writers (readBeforeWriting took that road).
    bool readsBeside() const { return m_readsBeside; }
    // Whether what the body reads now is read beside the writers (before its next writing()):
    // a writer may change it before the body writes. Else nothing it reads changes until its
    // next commit but by its own writes.
    bool readingBesideNow() const { return m_reading; }
    // Where the body read beside the writers and now holds the write lock: whether another
    // connection may have committed since it began reading (Dialect::othersCommitMark), once
    // so for the rest of the try. While not, what it read beside them stands as it read it, and
    // a piece need not read it again. True wherever that is not known.
    bool changedSinceRead() const { return m_changedSinceRead; }
    // Ends a piece of a body that goes in bounded pieces, the piece having taken `taken` of its
    // units, and tells how many the next piece takes (one to `most`). The run commits here only
    // while another connection waits for what it holds (Dialect::writersWaiting): `settle` first
    // (what the body must do before anything it wrote since its last commit may stand: a
    // transfer's claims), then the commit, the writers waiting going first (where there is one
    // writer the run queues behind them, first come first served, until they are through:
    // Dialect::behindWaitingWriters), and the body goes on in a new transaction on a new
    // snapshot (`resume` first), one unit a piece while writers wait; where the body reads beside
    // the writers (readBeforeWriting), it reads meanwhile and takes its turn at writing(), its
    // pieces sized to hold the write lock for a quarter of the part time. Else it goes on in the
    // same transaction, each piece taking as many units as the piece going did in the part
    // time: a run nobody waits for commits once (but see endPartsBesideWriters). A run that
    // stops after a part was committed keeps what the parts committed, and says so (message).
    // Inside a caller's transaction nothing is committed.
    int endPart(int taken, int most, const std::function<void()>& settle = {},
                const std::function<void()>& resume = {});
    // Ends a part whether or not a writer waits: what the body wrote so far is committed (a run
    // that stops later keeps it, and says so) and the body goes on in a new transaction (where it
    // reads beside the writers, reading until its next writing()). A body that must look, after
    // its own commit, at what other connections committed meanwhile (a costing's look at the lines
    // its cards came from, on a server where the saves go beside it) ends a part so first. Inside
    // a caller's transaction nothing is committed.
    void commitPart();
    // Where rows are claimed (Dialect::claimsRows), once a writer has waited for the run or
    // another connection has been seen writing one of `tables` at a piece's end
    // (Dialect::othersWriting), every piece ends its part (one unit a piece while they are at
    // it): saves going on beside the run may come to the rows it claims at a part's end, and
    // each then waits at most for a short part's claims and its commit.
    void endPartsBesideWriters(const QStringList& tables) { m_watched = tables; }
    // The time a piece is sized to take (200 ms unless set): where one writer works at a time, a
    // save that comes as one begins waits about that long.
    void setPartMs(qint64 ms) { m_partMs = ms; }
    // Moves to the next step: reports it, tells the run's hooks, then looks at the cancel. Where the
    // environment names SUMVERA_RUN_STEP_MS, each step first waits that many milliseconds (a
    // test of an office slows its runs so).
    void step(const QString& text);
    // More steps than announced (a run whose count is known only once it has begun).
    void setSteps(int steps) { m_steps = steps; }
    // Rows of the current step done so far: every kRowsPerCheck rows, and at the last, it
    // reports them and looks at the cancel (throws RunCancel).
    void rows(qint64 done, qint64 total);
    // Throws RunCancel when a cancel was asked, until a database outside the company has
    // been committed.
    void checkCancel() const;
    // Called by a body right after it has committed a database other than the company's
    // (an outside ledger, another company): what was written there is the run's outcome
    // from now on, so a cancel asked later is no longer seen.
    void outsideCommitted() { m_outsideCommitted = true; }
    // Counts rows written into a table; the counts are told with the run's success.
    void addRows(const QString& table, qint64 rows);
    const TableCounts& counts() const { return m_counts; }
    // A flag set from any thread to cancel the run (null: none); and the row reports.
    void setCancelFlag(const std::atomic_bool* flag) { m_cancel = flag; }
    void setRowProgress(RowProgress progress) { m_rowProgress = std::move(progress); }
    // Called once, on the run's thread, when the run has waited a moment for a lock another
    // workstation holds (Connection::setLockWaitNotice): the window shows the wait. A run
    // whose wait runs out is told as busy (DbLockTimeout::runText), nothing changed.
    void setWaitShown(std::function<void()> shown) { m_waitShown = std::move(shown); }

    // Whether the run's transaction is the connection's own rather than a savepoint within
    // the caller's one; as the body runs.
    bool ownsTransaction() const { return m_outer; }
    // An action for the run's connection once the run's transaction has ended, committed or
    // rolled back (a setting the body made that a transaction holds in place); each try of
    // the body runs its own. A failure of it is ignored.
    void atTransactionEnd(std::function<void()> action) { m_atEnd.push_back(std::move(action)); }

    RunOutcome outcome() const { return m_outcome; }
    // What the user is told when the run did not commit (empty after Done); after a part was
    // committed (endPart), led by what that part left done.
    QString message() const;

private:
    // One try of the body in its own transaction (on its own snapshot when outermost).
    void attemptRun(const std::function<void()>& body, bool outer);
    // Waits ms before the next try, looking at the cancel meanwhile (throws RunCancel).
    void pause(qint64 ms) const;
    // A piece begins: its time, and the work of its own beside its reads, counted from now.
    void startPiece();
    // The statements that open the run's snapshot in a transaction just begun.
    void openSnapshot(bool outer);

    Connection& m_conn;
    QString m_name;
    int m_steps;
    int m_step = 0;
    Progress m_progress;
    const Hooks* m_hooks = nullptr;  // while a run goes
    RunLockMode m_journal;
    RunOutcome m_outcome = RunOutcome::Done;
    bool m_conflict = false;  // the last try met another transaction's change
    QString m_message;
    RowProgress m_rowProgress;
    std::function<void()> m_waitShown;
    const std::atomic_bool* m_cancel = nullptr;
    qint64 m_rowsTold = -1;
    TableCounts m_counts;
    bool m_outer = false;
    bool m_outsideCommitted = false;
    std::vector<std::function<void()>> m_atEnd;
    bool m_committedRows = false;    // readCommittedRows: no snapshot is taken
    bool m_partCommitted = false;    // endPart has committed since the run began
    bool m_readsBeside = false;      // readBeforeWriting: the body reads beside the writers
    bool m_reading = false;          // it reads so now, no transaction open
    bool m_readsHold = false;        // its reads beside hold the writers' commits off: spaced as its turns
    qint64 m_readMark = -1;          // Dialect::othersCommitMark as it began reading beside
    bool m_changedSinceRead = true;  // changedSinceRead
    std::function<void()> m_resume;  // endPart's, run at writing()
    QElapsedTimer m_partBegun;       // the piece going, since it began
    qint64 m_workedMs = 0;           // workedBesideReads since it began
    QElapsedTimer m_writeBegun;      // since it took the write lock, where it read beside the writers
    qint64 m_heldMs = 0;             // the write lock's last turn before a part let writers go
    QStringList m_watched;           // endPartsBesideWriters
    bool m_writersBeside = false;    // where rows are claimed, writers have been seen at the run
    qint64 m_partMs = 200;           // endPart
};

// What a run that stopped after a part was committed tells before the rest of its message.
QString runPartDoneText();

// A run on a worker thread. The body gets the run, whose conn() is the run's own connection,
// opened on the worker thread from the connection text (Connection::reopenText of the
// company's connection) and closed there when the run ends; the body must use no other
// connection and touch no widget. Signals are emitted on the worker thread and so reach
// receivers of the window's thread queued.
class LedgerRunWorker : public QObject {
    Q_OBJECT
public:
    using Body = std::function<void(LedgerRun& run)>;

    LedgerRunWorker(const QString& connectionText, const QString& name, int steps,
                    RunLockMode journal = RunLockMode::Shared, QObject* parent = nullptr);
    // Cancels a run still going and waits for its end.
    ~LedgerRunWorker() override;

    // Starts the body on a new thread and returns at once; false while a run is going. The
    // hooks are told on that thread.
    bool start(Body body, LedgerRun::Hooks hooks = {});
    // Asks the run to stop; safe from any thread. Seen at its next step or row check.
    void cancel() { m_cancelAsked = true; }
    bool isRunning() const { return m_running; }
    // Starts the body and runs a local event loop until it has ended (the signals are
    // delivered meanwhile); the outcome.
    RunOutcome exec(Body body, LedgerRun::Hooks hooks = {});

    // Valid after finished().
    RunOutcome outcome() const { return m_outcome; }
    QString message() const { return m_message; }
    const TableCounts& counts() const { return m_counts; }

signals:
    void stepChanged(int step, int steps, const QString& text);
    void rowsChanged(qint64 done, qint64 total);
    // The run has ended (committed, or rolled back) and its thread is gone.
    void finished();

private:
    void work(const Body& body, const LedgerRun::Hooks& hooks);

    QString m_text;
    QString m_name;
    int m_steps;
    RunLockMode m_journal;
    std::atomic_bool m_cancelAsked{false};
    bool m_running = false;
    class QThread* m_thread = nullptr;
    RunOutcome m_outcome = RunOutcome::Done;
    QString m_message;
    TableCounts m_counts;
};

// The message of a cancelled run.
QString runCancelledText();

// The message of a run that is already going.
QString runBusyText();
// The message of a run that meets a year-end close, or of a close that meets other work.
QString closeBusyText();
