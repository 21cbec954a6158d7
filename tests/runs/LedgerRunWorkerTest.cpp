// A run on the worker road: its own connection on its own thread, progress by queued
// signals, a cancel seen between rows, and nothing changed unless it commits.
#include "db/Connection.h"
#include "runs/LedgerRun.h"
#include "support/LockWaits.h"
#include "support/SentStatements.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

class LedgerRunWorkerTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(QStringLiteral("CREATE TABLE t_run (id int NOT NULL PRIMARY KEY, name varchar(20))"));
        conn.Execute(QStringLiteral("INSERT INTO t_run (id, name) VALUES (1, 'before')"));
    }
    QStringList rows() {
        QStringList out;
        QSqlQuery q = conn.Query(QStringLiteral("SELECT id, name FROM t_run ORDER BY id"));
        while (q.next()) out << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
        return out;
    }
    // Writes rows 2..n+1, one step, reporting each row; `atCheck` after each row check.
    static void writeRows(LedgerRun& run, int n, const std::function<void()>& atCheck = {}) {
        run.step(QStringLiteral("เขียนข้อมูล"));
        for (int i = 1; i <= n; ++i) {
            run.conn().Execute(QStringLiteral("INSERT INTO t_run (id, name) VALUES (?, 'new')"), {i + 1});
            run.rows(i, n);
            if (atCheck && i % LedgerRun::kRowsPerCheck == 0) atCheck();
        }
        run.addRows(QStringLiteral("t_run"), n);
    }
};

TEST_P(LedgerRunWorkerTest, CommitsOnItsOwnThreadAndTellsCountsAfterTheCommit) {
    LedgerRunWorker worker(conn.reopenText(), QStringLiteral("t_worker"), 2);
    QVector<int> steps;
    qint64 lastRows = 0;
    QStringList seenAtEnd;
    Qt::HANDLE bodyThread = nullptr;
    QObject::connect(&worker, &LedgerRunWorker::stepChanged, [&](int step, int, const QString&) { steps << step; });
    QObject::connect(&worker, &LedgerRunWorker::rowsChanged, [&](qint64 done, qint64) { lastRows = done; });
    // What another connection sees when the end is told: the rows are committed by then.
    QObject::connect(&worker, &LedgerRunWorker::finished, [&] { seenAtEnd = rows(); });
    const RunOutcome outcome = worker.exec([&](LedgerRun& run) {
        bodyThread = QThread::currentThreadId();
        writeRows(run, 600);
    });
    ASSERT_EQ(outcome, RunOutcome::Done) << worker.message().toStdString();
    EXPECT_NE(bodyThread, QThread::currentThreadId());
    EXPECT_EQ(steps, (QVector<int>{1, 2}));  // the body's step, then the commit's
    EXPECT_EQ(lastRows, 600);
    EXPECT_EQ(seenAtEnd.size(), 601);
    ASSERT_EQ(worker.counts().size(), 1);
    EXPECT_EQ(worker.counts()[0].table, QStringLiteral("t_run"));
    EXPECT_EQ(worker.counts()[0].rows, 600);
}

TEST_P(LedgerRunWorkerTest, CancelAndFailureLeaveTheDataAsBefore) {
    {
        // A cancel asked when the first rows are told is seen at a later row check.
        LedgerRunWorker worker(conn.reopenText(), QStringLiteral("t_worker"), 2);
        std::atomic<bool> asked{false};
        QObject::connect(&worker, &LedgerRunWorker::rowsChanged, &worker, [&] {
            worker.cancel();
            asked = true;
        });
        // The body goes on from a row check once the cancel was asked (a minute at most).
        const auto untilAsked = [&] {
            QElapsedTimer waited;
            waited.start();
            while (!asked && waited.elapsed() < 60000) QThread::msleep(1);
        };
        EXPECT_EQ(worker.exec([&](LedgerRun& run) { writeRows(run, 100000, untilAsked); }), RunOutcome::Cancelled);
        EXPECT_EQ(worker.message(), runCancelledText());
        EXPECT_TRUE(worker.counts().isEmpty());
        EXPECT_EQ(rows(), QStringList{QStringLiteral("1=before")});
    }
    {
        // A failure at the commit's step, after every row was written.
        LedgerRun::Hooks hooks;
        hooks.stepped = [](const QString& name, int step) {
            if (name == QLatin1String("t_worker") && step == 2) throw std::runtime_error("injected");
        };
        LedgerRunWorker worker(conn.reopenText(), QStringLiteral("t_worker"), 2);
        EXPECT_EQ(worker.exec([&](LedgerRun& run) { writeRows(run, 300); }, hooks), RunOutcome::Failed);
        EXPECT_TRUE(worker.message().contains(QStringLiteral("injected")));
        EXPECT_EQ(rows(), QStringList{QStringLiteral("1=before")});
    }
    {
        // A statement the engine refuses (a duplicate key).
        LedgerRunWorker worker(conn.reopenText(), QStringLiteral("t_worker"), 2);
        EXPECT_EQ(worker.exec([&](LedgerRun& run) {
            writeRows(run, 10);
            run.conn().Execute(QStringLiteral("INSERT INTO t_run (id, name) VALUES (1, 'again')"));
        }),
                  RunOutcome::Failed);
        EXPECT_EQ(rows(), QStringList{QStringLiteral("1=before")});
    }
    {
        // A connection text that does not open.
        LedgerRunWorker worker(QStringLiteral("Provider=SQLITE;Data Source=") + tempPath() + QStringLiteral("/none.db"),
                               QStringLiteral("t_worker"), 1);
        EXPECT_EQ(worker.exec([](LedgerRun&) {}), RunOutcome::Failed);
    }
}

// A run whose later statement waits on another workstation's row past the first moment: the
// body is run again from its start on a new transaction, and what the run tells (its counts)
// is the last try's alone.
TEST_P(LedgerRunWorkerTest, ARunAgainBehindAnotherWorkstationsRowTellsItsLastTryAlone) {
    Connection runConn;
    ASSERT_TRUE(runConn.Open(connectionText())) << runConn.lastError().toStdString();
    const qint64 pid = isPg() ? runConn.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
    bool waitShown = false;
    LedgerRun run(runConn, QStringLiteral("t_again"), 2);
    run.setWaitShown([&] { waitShown = true; });
    HeldUntilRunAgain other(connectionText(), QStringLiteral("UPDATE t_run SET name = 'other' WHERE id = 1"), pid);
    const RunOutcome outcome = run.run([&] {
        writeRows(run, 10);
        run.conn().Execute(QStringLiteral("UPDATE t_run SET name = 'run' WHERE id = 1"));
    });
    other.release();
    if (isPg()) {
        EXPECT_TRUE(other.ranAgain());
        EXPECT_TRUE(waitShown);
    }
    ASSERT_EQ(outcome, RunOutcome::Done) << run.message().toStdString();
    EXPECT_EQ(rows().size(), 11);
    EXPECT_EQ(rows().value(0), QStringLiteral("1=run"));
    ASSERT_EQ(run.counts().size(), 1);
    EXPECT_EQ(run.counts()[0].rows, 10);
}

// Runs one after another on a connection, a cancel's size each: the frame sends the run's
// transaction and what its snapshot needs, and no setting set on and off around each run.
// A connection, the worker's own too, sorts a run's large groups with helper threads all
// its life.
TEST_P(LedgerRunWorkerTest, RunsOneAfterAnotherSendNoSettingOfTheirOwn) {
    SentStatements sent(conn);
    for (int i = 0; i < 3; ++i) {
        LedgerRun run(conn, QStringLiteral("t_frame"), 1);
        const int n = sent.count([&] {
            EXPECT_EQ(run.run([&] { conn.Execute(QStringLiteral("UPDATE t_run SET name = 'run' WHERE id = 1")); }),
                      RunOutcome::Done);
        });
        // Begin, the update, commit; on a server also the run's and the journal's locks taken
        // and given back on the connection, the snapshot's isolation and the run's memory for
        // its sorts, both ending with the transaction.
        EXPECT_EQ(n, isPg() ? 9 : 3) << sent.told();
    }
    if (isPg()) return;
    EXPECT_EQ(conn.Scalar(QStringLiteral("PRAGMA threads")).toInt(), 4);
    LedgerRunWorker worker(conn.reopenText(), QStringLiteral("t_worker"), 1);
    int threads = 0;
    EXPECT_EQ(
        worker.exec([&](LedgerRun& run) { threads = run.conn().Scalar(QStringLiteral("PRAGMA threads")).toInt(); }),
        RunOutcome::Done);
    EXPECT_EQ(threads, 4);
}

}  // namespace

INSTANTIATE_DB_TEST(LedgerRunWorkerTest);
