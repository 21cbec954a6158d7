#include "runs/LedgerRun.h"

#include "core/SvError.h"
#include "db/CompanyUse.h"
#include "db/Connection.h"
#include "postings/JournalLock.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <utility>

QString failedRunText(const std::exception& failure) {
    // Told as the connection tells it, by the work it stopped.
    if (dynamic_cast<const DbDiskFull*>(&failure)) return toldText(failure, DbWork::Run);
    const auto* sv = dynamic_cast<const SvError*>(&failure);
    return QStringLiteral("ดำเนินการไม่สำเร็จ ข้อมูลยังคงเดิม\r\n") +
           (sv ? sv->description() : QString::fromLocal8Bit(failure.what()));
}

namespace {
// The connections of this program a run is going on, on any thread (a PostgreSQL session
// lock does not refuse its own session). Runs on connections of their own meet through their
// run locks, as those of two workstations do.
QSet<const Connection*>& runsGoing() {
    static QSet<const Connection*> connections;
    return connections;
}
QMutex& runsGoingLock() {
    static QMutex lock;
    return lock;
}
// Waits at most this long for a table another workstation holds (then "in use").
constexpr int kWorkerLockWaitMs = 15000;
// Thrown by readCommittedRows on a snapshot taken already: the body runs again.
struct AgainOnNewSnapshot {};
// The pause before a try after a conflict: doubled at each conflict up to the longest, each
// one drawn between its half and itself, so that the runs and saves of workstations that
// met take turns rather than meet again.
constexpr int kFirstBackOffMs = 50;
constexpr int kLongestBackOffMs = 200;
// How often a paused run looks whether its locks are free again.
constexpr int kRetakeMs = 5;
// Where a run reads beside the writers, the share of the part time a piece holds the write lock
// in once writers have waited for it (a quarter: 50 ms), each of them waiting about that long.
constexpr qint64 kWritingShare = 4;
}  // namespace

QString runCancelledText() { return QStringLiteral("ยกเลิกการทำงานแล้ว ข้อมูลไม่มีการเปลี่ยนแปลง.."); }

QString runPartDoneText() { return QStringLiteral("งานนี้ประมวลผลเป็นช่วง ช่วงที่เสร็จก่อนงานหยุดได้บันทึกไว้แล้ว สำหรับส่วนที่เหลือ:"); }

QString LedgerRun::message() const {
    if (!m_partCommitted || m_outcome == RunOutcome::Done) return m_message;
    return runPartDoneText() + QStringLiteral("\r\n") + m_message;
}

QString runBusyText() { return QStringLiteral("งานนี้กำลังประมวลผลอยู่ที่หน้าต่างหรือเครื่องอื่น โปรดรอให้เสร็จแล้วลองใหม่อีกครั้ง.."); }

QString conflictRetriedText(int attempts) {
    return QStringLiteral(
               "ข้อมูลที่ประมวลผลถูกแก้ไขจากหน้าต่างหรือเครื่องอื่นระหว่างประมวลผล (ลองแล้ว %1 ครั้ง) "
               "ดำเนินการไม่สำเร็จ ข้อมูลยังคงเดิม โปรดลองใหม่อีกครั้ง..")
        .arg(attempts);
}

QString closeBusyText() {
    return QStringLiteral(
        "งานประมวลผลหรือการบันทึกเอกสารของระบบบัญชีกำลังทำงานอยู่ที่หน้าต่างหรือเครื่องอื่น "
        "(การประมวลผลสิ้นปีต้องทำงานเพียงงานเดียว) โปรดรอให้เสร็จแล้วลองใหม่อีกครั้ง..");
}

LedgerRun::LedgerRun(Connection& conn, const QString& name, int steps, Progress progress, RunLockMode journal)
    : m_conn(conn), m_name(name), m_steps(steps), m_progress(std::move(progress)), m_journal(journal) {}

RunOutcome LedgerRun::run(const std::function<void()>& body, const Hooks& hooks) {
    m_hooks = &hooks;
    struct Unhook {
        const Hooks*& hooks;
        ~Unhook() { hooks = nullptr; }
    } unhook{m_hooks};
    m_step = 0;
    m_rowsTold = -1;
    m_counts.clear();
    m_message.clear();
    m_partCommitted = false;
    m_committedRows = false;
    m_watched.clear();
    m_writersBeside = false;
    // One run at a time on a connection: a run lets the message loop run between its steps,
    // and a second one on the same connection would run inside the first one's transaction.
    {
        const QMutexLocker hold(&runsGoingLock());
        if (runsGoing().contains(&m_conn)) {
            m_message = runBusyText();
            return m_outcome = RunOutcome::Busy;
        }
        runsGoing().insert(&m_conn);
    }
    struct Leave {
        const Connection* conn;
        ~Leave() {
            const QMutexLocker hold(&runsGoingLock());
            runsGoing().remove(conn);
        }
    } leave{&m_conn};
    try {
        std::unique_ptr<UseMark> lock, journal;
        // Takes the run lock, then the journal lock; a refusal's message when either is held.
        const auto takeLocks = [&]() -> QString {
            lock = m_conn.runLock(m_name);
            if (!lock) return runBusyText();
            journal = m_conn.runLock(kJournalLock, m_journal);
            if (journal) return QString();
            lock.reset();
            return m_journal == RunLockMode::Alone
                       ? closeBusyText()
                       : QStringLiteral("กำลังประมวลผลสิ้นปีอยู่ที่หน้าต่างหรือเครื่องอื่น โปรดรอให้เสร็จแล้วลองใหม่อีกครั้ง..");
        };
        if (const QString busy = takeLocks(); !busy.isEmpty()) {
            m_message = busy;
            return m_outcome = RunOutcome::Busy;
        }
        const bool outer = m_conn.TransactionLevel() == 0;
        // The wait for another workstation's lock shown once it lasts (on the window's thread).
        struct Notice {
            Connection& conn;
            bool set;
            ~Notice() {
                if (set) conn.setLockWaitNotice({});
            }
        } notice{m_conn, outer && bool(m_waitShown)};
        if (notice.set) m_conn.setLockWaitNotice(m_waitShown);
        // A run that meets another workstation's change on its snapshot is run again from
        // its start (only a whole transaction can be), after a pause, until it is taken or
        // the connection's lock wait has passed since it began. So is one that gave up at the
        // first moment's wait for a lock, once, with the rest of the wait.
        bool waitedAMoment = false;
        QElapsedTimer since;
        since.start();
        const qint64 limitMs =
            qint64(m_conn.LockTimeout > 0 ? m_conn.LockTimeout : Connection::kDefaultLockTimeout) * 1000;
        int backOffMs = kFirstBackOffMs;
        for (int attempt = 1;; ++attempt) {
            try {
                m_conflict = false;
                attemptRun(body, outer);
                break;
            } catch (const DbLockTimeout& e) {
                if (!e.moment() || std::exchange(waitedAMoment, true)) throw;
                --attempt;
                m_step = 0;
                m_rowsTold = -1;
                m_counts.clear();
            } catch (const AgainOnNewSnapshot&) {
                --attempt;
                m_step = 0;
                m_rowsTold = -1;
                m_counts.clear();
            } catch (const SvError&) {
                if (!m_conflict) throw;
                const qint64 leftMs = limitMs - since.elapsed();
                if (leftMs <= 0) {
                    m_counts.clear();
                    m_message = conflictRetriedText(attempt);
                    return m_outcome = RunOutcome::Failed;
                }
                // Paused holding nothing another workstation's run needs; its locks taken again
                // once they are free, within the run's time.
                journal.reset();
                lock.reset();
                pause(std::min<qint64>(leftMs, backOffMs / 2 + QRandomGenerator::global()->bounded(backOffMs / 2 + 1)));
                backOffMs = std::min(2 * backOffMs, kLongestBackOffMs);
                for (QString busy = takeLocks(); !busy.isEmpty(); busy = takeLocks()) {
                    if (since.elapsed() >= limitMs) {
                        m_counts.clear();
                        m_message = busy;
                        return m_outcome = RunOutcome::Busy;
                    }
                    pause(kRetakeMs);
                }
                m_step = 0;
                m_rowsTold = -1;
                m_counts.clear();
            }
        }
    } catch (const RunCancel&) {
        m_counts.clear();
        m_message = runCancelledText();
        return m_outcome = RunOutcome::Cancelled;
    } catch (const RunRefusal& r) {
        m_counts.clear();
        m_message = r.message();
        return m_outcome = RunOutcome::Refused;
    } catch (const DbLockTimeout&) {
        // Another workstation held what the run writes for longer than the run waits.
        m_counts.clear();
        m_message = DbLockTimeout::runText();
        return m_outcome = RunOutcome::Busy;
    } catch (const DbConnectionLost& e) {
        m_counts.clear();
        m_message = toldText(e, DbWork::Run);
        return m_outcome = RunOutcome::Lost;
    } catch (const std::exception& e) {
        m_counts.clear();
        m_message = failedRunText(e);
        return m_outcome = RunOutcome::Failed;
    }
    return m_outcome = RunOutcome::Done;
}

void LedgerRun::attemptRun(const std::function<void()>& body, bool outer) {
    m_outer = outer;
    m_outsideCommitted = false;
    // The body's end actions once the transaction below has ended, however it ends.
    struct EndActions {
        LedgerRun& run;
        ~EndActions() {
            std::vector<std::function<void()>> actions;
            actions.swap(run.m_atEnd);
            for (const std::function<void()>& a : actions) {
                try {
                    a();
                } catch (const std::exception&) {
                    // Told nowhere: the run's outcome stands.
                }
            }
        }
    } endActions{*this};
    m_readsBeside = m_reading = m_readsHold = false;
    m_readMark = -1;
    m_changedSinceRead = true;
    m_heldMs = 0;
    m_resume = nullptr;
    m_writeBegun.invalidate();
    m_conn.BeginTrans();
    // Rolled back unless committed, however the body ends; none is open while the body reads
    // beside the writers.
    struct RunTransaction {
        LedgerRun& run;
        bool done = false;
        ~RunTransaction() {
            if (done || run.m_reading) return;
            try {
                run.m_conn.RollbackTrans();
            } catch (...) {}
        }
    } tx{*this};
    startPiece();
    openSnapshot(outer);
    // The setting goes back when the run ends, however it ends.
    struct EndLargeWork {
        Connection& conn;
        ~EndLargeWork() {
            const QString sql = conn.dialect().largeWorkEndSql();
            if (sql.isEmpty()) return;
            try {
                conn.Execute(sql);
            } catch (const std::exception&) {
                // A connection that failed keeps the setting; it harms nothing.
            }
        }
    } endLargeWork{m_conn};
    try {
        body();
        step(QStringLiteral("บันทึกข้อมูล..."));
        if (!m_reading) m_conn.CommitTrans();  // else nothing was written since the last commit
        tx.done = true;
    } catch (const SvError&) {
        // Read before the rollback's own statement clears the engine's code.
        m_conflict = outer && m_conn.dialect().retryableConflict(m_conn.lastErrorCode());
        throw;
    }
}

void LedgerRun::openSnapshot(bool outer) {
    const QString snapshot = m_conn.dialect().snapshotSql();
    if (outer && !m_committedRows && !snapshot.isEmpty()) m_conn.Execute(snapshot);
    const QString largeWork = m_conn.dialect().largeWorkSql();
    if (!largeWork.isEmpty()) m_conn.Execute(largeWork);
}

void LedgerRun::readCommittedRows() {
    if (!m_outer || m_committedRows || !m_conn.dialect().claimsRows()) return;
    m_committedRows = true;
    if (!m_conn.dialect().snapshotSql().isEmpty()) throw AgainOnNewSnapshot();
}

void LedgerRun::readBeforeWriting() {
    if (!m_outer || m_readsBeside || !m_conn.dialect().readsBesideWriter(m_conn)) return;
    m_readsBeside = true;
    m_readsHold = m_conn.dialect().readersHoldCommits(m_conn);
    m_conn.RollbackTrans();  // nothing written yet
    m_reading = true;
    // Read before the body's first read beside the writers: a commit of theirs after it is seen.
    m_readMark = m_conn.dialect().othersCommitMark(m_conn);
    m_changedSinceRead = m_readMark < 0;
}

void LedgerRun::writing() {
    if (!m_reading) return;
    // The writers let go at the last part's end have the lock three times that part's turn; where
    // the reads since held their commits off, three times as long as those reads too.
    if (m_heldMs > 0)
        pause((kWritingShare - 1) * (m_readsHold ? std::max<qint64>(m_partBegun.elapsed() - m_workedMs, 0)
                                                 : m_heldMs - m_partBegun.elapsed()));
    m_conn.BeginTrans();  // behind the writers waiting now, in their queue
    m_reading = false;
    openSnapshot(true);
    // Read holding the write lock: no other connection commits until the run's next commit.
    if (!m_changedSinceRead) m_changedSinceRead = m_conn.dialect().othersCommitMark(m_conn) != m_readMark;
    m_writeBegun.start();
    if (const std::function<void()> resume = std::exchange(m_resume, nullptr)) resume();
}

int LedgerRun::endPart(int taken, int most, const std::function<void()>& settle, const std::function<void()>& resume) {
    most = std::max(most, 1);
    if (!m_outer) return 1;
    const qint64 pieceMs = std::max<qint64>(m_partBegun.elapsed(), 1);
    // Since when the piece holds the write lock: where it read beside the writers, since it
    // took it (one that wrote nothing takes it now: its end may write); else all along.
    writing();
    const QElapsedTimer held = m_writeBegun.isValid() ? m_writeBegun : m_partBegun;
    m_writeBegun.invalidate();
    checkCancel();
    const Dialect& d = m_conn.dialect();
    // Where rows are claimed, once writers have been seen at the run (waiting, or saving beside
    // it), every piece ends its part: others save beside it, and a save coming to what a part
    // claims waits for no more than a short part's claims and commit; one unit a piece while
    // they are at it.
    const bool waiting = d.writersWaiting(m_conn);
    const bool beside = !waiting && d.claimsRows() && !m_watched.isEmpty() && d.othersWriting(m_conn, m_watched);
    if (d.claimsRows() && (waiting || beside)) m_writersBeside = true;
    if (waiting || m_writersBeside) {
        if (settle) settle();
        m_conn.CommitTrans();  // the try's own transaction, begun again below
        m_partCommitted = true;
        if (m_readsBeside) {
            // The writers waiting write while the next piece reads; it takes its turn at writing().
            m_reading = true;
            m_resume = resume;
            // Sized by the time the lock was held, the part's end and commit counted.
            const qint64 heldMs = std::max<qint64>(held.elapsed(), 1);
            m_heldMs = heldMs;
            // Where reading holds their commits off, the writers have their time before the reads.
            if (m_readsHold) pause((kWritingShare - 1) * heldMs);
            startPiece();
            const qint64 pieces = qint64(std::max(taken, 1)) * (m_partMs / kWritingShare) / heldMs;
            return int(std::clamp<qint64>(pieces, 1, most));
        }
        try {
            d.behindWaitingWriters(m_conn.database(), m_conn.lockWaitMs());
        } catch (...) {
            m_conn.BeginTrans();  // for the try's transaction to roll back
            throw;
        }
        m_conn.BeginTrans();
        openSnapshot(true);
        if (resume) resume();
        startPiece();
        if (waiting || beside) return 1;
        return int(std::clamp<qint64>(qint64(std::max(taken, 1)) * m_partMs / pieceMs, 1, most));
    }
    startPiece();
    const qint64 pieces = qint64(std::max(taken, 1)) * m_partMs / pieceMs;
    return int(std::clamp<qint64>(pieces, 1, most));
}

void LedgerRun::commitPart() {
    if (!m_outer) return;
    writing();
    checkCancel();
    m_conn.CommitTrans();
    m_partCommitted = true;
    m_heldMs = 0;
    m_writeBegun.invalidate();
    startPiece();
    if (m_readsBeside) {
        m_reading = true;
        return;
    }
    m_conn.BeginTrans();
    openSnapshot(true);
}

void LedgerRun::startPiece() {
    m_partBegun.start();
    m_workedMs = 0;
}

void LedgerRun::workedBesideReads(qint64 ms) {
    if (m_reading && m_readsHold) m_workedMs += ms;
}

void LedgerRun::pause(qint64 ms) const {
    QElapsedTimer paused;
    paused.start();
    for (qint64 left = ms; left > 0; left = ms - paused.elapsed()) {
        checkCancel();
        QThread::msleep(ulong(std::min<qint64>(left, 10)));
    }
}

void LedgerRun::checkCancel() const {
    if (m_outsideCommitted) return;
    if (m_cancel && m_cancel->load()) throw RunCancel();
}

void LedgerRun::rows(qint64 done, qint64 total) {
    if (m_rowsTold >= 0 && done - m_rowsTold < kRowsPerCheck && done != total) return;
    m_rowsTold = done;
    if (m_rowProgress) m_rowProgress(done, total);
    checkCancel();
}

void LedgerRun::addRows(const QString& table, qint64 rows) {
    for (TableCount& c : m_counts)
        if (c.table.compare(table, Qt::CaseInsensitive) == 0) {
            c.rows += rows;
            return;
        }
    m_counts.push_back({table, rows});
}

void LedgerRun::step(const QString& text) {
    // Told by the environment, every step of a run waits a while before its work: an office
    // test slows its runs so that the saves beside them meet them as they go.
    static const int pauseMs = qEnvironmentVariableIntValue("SUMVERA_RUN_STEP_MS");
    if (pauseMs > 0) QThread::msleep(ulong(pauseMs));
    checkCancel();
    m_rowsTold = -1;
    ++m_step;
    if (m_step > m_steps) m_steps = m_step;
    if (m_progress) m_progress(m_step, m_steps, text);
    if (m_hooks && m_hooks->stepped) m_hooks->stepped(m_name, m_step);
    checkCancel();
}

// ---- worker road ---------------------------------------------------------------------------

LedgerRunWorker::LedgerRunWorker(const QString& connectionText, const QString& name, int steps, RunLockMode journal,
                                 QObject* parent)
    : QObject(parent), m_text(connectionText), m_name(name), m_steps(steps), m_journal(journal) {}

LedgerRunWorker::~LedgerRunWorker() {
    if (m_thread) {
        cancel();
        m_thread->wait();
        delete m_thread;
    }
}

bool LedgerRunWorker::start(Body body, LedgerRun::Hooks hooks) {
    if (m_running) return false;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_running = true;
    m_cancelAsked = false;
    m_outcome = RunOutcome::Done;
    m_message.clear();
    m_counts.clear();
    m_thread = QThread::create([this, body = std::move(body), hooks = std::move(hooks)] { work(body, hooks); });
    // Queued to this object's thread: the run's results are set by then.
    connect(m_thread, &QThread::finished, this, [this] {
        m_running = false;
        emit finished();
    });
    m_thread->start();
    return true;
}

RunOutcome LedgerRunWorker::exec(Body body, LedgerRun::Hooks hooks) {
    QEventLoop loop;
    connect(this, &LedgerRunWorker::finished, &loop, &QEventLoop::quit);
    if (!start(std::move(body), std::move(hooks))) return RunOutcome::Busy;
    loop.exec();
    return m_outcome;
}

void LedgerRunWorker::work(const Body& body, const LedgerRun::Hooks& hooks) {
    try {
        Connection conn;
        if (!conn.Open(m_text)) {
            m_message = QStringLiteral("ดำเนินการไม่สำเร็จ ข้อมูลยังคงเดิม\r\nเปิดฐานข้อมูลไม่ได้: ") + conn.lastError();
            m_outcome = RunOutcome::Failed;
            return;
        }
        conn.setLockTimeout(kWorkerLockWaitMs);
        LedgerRun run(
            conn, m_name, m_steps,
            [this](int step, int steps, const QString& text) { emit stepChanged(step, steps, text); }, m_journal);
        run.setCancelFlag(&m_cancelAsked);
        run.setRowProgress([this](qint64 done, qint64 total) { emit rowsChanged(done, total); });
        m_outcome = run.run([&] { body(run); }, hooks);
        m_message = run.message();
        m_counts = run.counts();
    } catch (const std::exception& e) {
        m_message = failedRunText(e);
        m_outcome = RunOutcome::Failed;
    } catch (...) {
        m_message = QStringLiteral("ดำเนินการไม่สำเร็จ ข้อมูลยังคงเดิม");
        m_outcome = RunOutcome::Failed;
    }
}
