// A session the server ends under a connection: told once, in Thai, the transaction in
// flight lost whole, and the connection opened again at its next statement.
#include "db/Connection.h"
#include "db/DbValue.h"
#include "support/LockWaits.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <atomic>
#include <thread>

namespace {

// Where the session is ended: between two statements outside a transaction (the next one
// new, or kept prepared from before), between two statements of one, or while a statement
// of one waits on another connection's lock.
struct Ending {
    const char* name;
    bool inTransaction;
    bool midStatement;
    bool kept;
};

const Ending kEndings[] = {
    {"BetweenStatements", false, false, false},
    {"BeforeAKeptStatement", false, false, true},
    {"InsideATransaction", true, false, false},
    {"DuringAStatement", true, true, false},
};

}  // namespace

class LostConnection : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        if (!isPg()) GTEST_SKIP() << "only a server's session can be ended under the program";
        ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
        conn.Execute(QStringLiteral("CREATE TABLE tb_kept (id INTEGER PRIMARY KEY, n INTEGER)"));
        conn.Execute(QStringLiteral("INSERT INTO tb_kept (id, n) VALUES (1, 0)"));
    }
    qint64 pidOf(Connection& c) { return c.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong(); }
    // The workstation the session `pid` marks the company in use for (an advisory lock held).
    QString markedAs(qint64 pid) {
        return textFromDb(other.Scalar(QStringLiteral("SELECT MIN(a.application_name) FROM pg_stat_activity a JOIN "
                                                      "pg_locks l ON l.pid = a.pid WHERE a.pid = ? AND "
                                                      "l.locktype = 'advisory' AND l.granted"),
                                       {pid}));
    }
    void end(qint64 pid) { other.Execute(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}); }
    // The failure text of `work`, which must fail as a lost connection.
    template <class Work>
    QString lostText(Work&& work) {
        try {
            work();
        } catch (const DbConnectionLost& e) {
            return e.description();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not told as a lost connection: " << e.what();
            return QString();
        }
        ADD_FAILURE() << "no failure";
        return QString();
    }
    Connection other;
};

TEST_P(LostConnection, IsToldOnceInThaiAndOpenedAgainAtTheNextStatement) {
    ASSERT_TRUE(conn.markInUse(QStringLiteral("WS-LOST"))) << conn.lastError().toStdString();
    const qint64 before = pidOf(conn);
    for (const Ending& c : kEndings) {
        SCOPED_TRACE(c.name);
        const qint64 pid = pidOf(conn);
        if (!c.inTransaction) {
            const QString keptRead = QStringLiteral("SELECT COUNT(*) FROM tb_kept WHERE id > ?");
            if (c.kept) conn.Scalar(keptRead, {0});
            end(pid);
            EXPECT_EQ(lostText([&] {
                          if (c.kept)
                              conn.Scalar(keptRead, {0});
                          else
                              conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_kept"));
                      }),
                      DbConnectionLost::readText());
        } else {
            Transaction tx(conn);
            conn.Execute(QStringLiteral("INSERT INTO tb_kept (id, n) VALUES (2, 0)"));
            if (!c.midStatement) {
                end(pid);
                EXPECT_EQ(lostText([&] { conn.Execute(QStringLiteral("UPDATE tb_kept SET n = 1 WHERE id = 1")); }),
                          DbConnectionLost::text());
            } else {
                Transaction held(other);
                other.lockRows(QStringLiteral("SELECT id FROM tb_kept WHERE id = 1 FOR UPDATE"));
                std::atomic<bool> ended{false};
                std::thread watcher([&] {
                    Connection watch;
                    if (!watch.Open(connectionText())) return;
                    while (!waitsOnALock(watch, pid)) std::this_thread::yield();
                    watch.Execute(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
                    ended = true;
                });
                EXPECT_EQ(lostText([&] { conn.Execute(QStringLiteral("UPDATE tb_kept SET n = 1 WHERE id = 1")); }),
                          DbConnectionLost::text());
                watcher.join();
                EXPECT_TRUE(ended);
            }
            // Nothing more of the transaction runs, on the lost session nor on a new one.
            EXPECT_EQ(lostText([&] { conn.Execute(QStringLiteral("UPDATE tb_kept SET n = 2 WHERE id = 1")); }),
                      DbConnectionLost::text());
            EXPECT_EQ(lostText([&] { tx.commit(); }), DbConnectionLost::text());
        }
        EXPECT_TRUE(conn.IsOpen());
        // The next statement runs on a new session; the lost transaction left nothing.
        EXPECT_NE(pidOf(conn), pid);
        EXPECT_EQ(other.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_kept")).toInt(), 1);
        EXPECT_EQ(other.Scalar(QStringLiteral("SELECT n FROM tb_kept WHERE id = 1")).toInt(), 0);
        // The user carries on: a save is taken, and the company is marked in use again.
        {
            Transaction tx(conn);
            conn.Execute(QStringLiteral("UPDATE tb_kept SET n = 5 WHERE id = 1"));
            tx.commit();
        }
        EXPECT_EQ(other.Scalar(QStringLiteral("SELECT n FROM tb_kept WHERE id = 1")).toInt(), 5);
        conn.Execute(QStringLiteral("UPDATE tb_kept SET n = 0 WHERE id = 1"));
        EXPECT_EQ(markedAs(pidOf(conn)), QStringLiteral("WS-LOST"));
    }
    EXPECT_NE(pidOf(conn), before);
}

// A read watched for its waits (a window's, Reach::InWaits) behind a table another
// workstation holds whole: its watch is called once it has waited the moment, and a stop
// asked there ends it at once, on the session it began with and again on the one opened
// after that session was ended (its cancel reaches the new session's backend), and on a
// statement of each kind the connection sends (a one-off and a kept one).
TEST_P(LostConnection, AWatchedReadBehindAHoldIsStoppedOnEverySessionItRunsOn) {
    conn.LockTimeout = 8;
    const auto stoppedAfter = [&](bool kept) {
        Transaction held(other);
        other.Execute(QStringLiteral("LOCK TABLE tb_kept IN ACCESS EXCLUSIVE MODE"));
        int watched = 0;
        const Connection::Watch watch(
            conn,
            [&] {
                ++watched;
                return false;
            },
            Connection::Reach::InWaits);
        QElapsedTimer clock;
        clock.start();
        try {
            if (kept)
                conn.QueryReused(QStringLiteral("SELECT n FROM tb_kept WHERE id = ?"), {1});
            else
                conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_kept"));
            ADD_FAILURE() << "the read was not stopped";
        } catch (const DbCancelled&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not stopped by its watch: " << e.what();
        }
        EXPECT_EQ(watched, 1);
        return clock.elapsed();
    };
    for (int session = 0; session < 3; ++session) {
        SCOPED_TRACE(session);
        for (const bool kept : {false, true}) {
            const qint64 ms = stoppedAfter(kept);
            EXPECT_GE(ms, conn.lockWaitMomentMs());
            EXPECT_LT(ms, conn.lockWaitMomentMs() + 2000);
        }
        // Not waiting, a read under the watch is only read.
        {
            const Connection::Watch watch(
                conn, [] { return false; }, Connection::Reach::InWaits);
            EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT n FROM tb_kept WHERE id = 1")).toInt(), 0);
        }
        const qint64 pid = pidOf(conn);
        end(pid);
        EXPECT_EQ(lostText([&] { conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_kept")); }),
                  DbConnectionLost::readText());
        EXPECT_NE(pidOf(conn), pid);
    }
}

// The next batch of a cursor (a report's rows, read a batch at a time) on a session the server
// ended meanwhile: told as a lost connection, the transaction of the cursor with it, never as
// the engine's words.
TEST_P(LostConnection, ACursorsNextBatchOnAnEndedSessionIsToldAsLost) {
    const qint64 pid = pidOf(conn);
    {
        Transaction tx(conn);
        conn.Execute(QStringLiteral("DECLARE sv_lost_rows NO SCROLL CURSOR FOR SELECT id, n FROM tb_kept"));
        end(pid);
        QSqlQuery batch(conn.database());
        EXPECT_EQ(lostText([&] { conn.execWatched(batch, QStringLiteral("FETCH FORWARD 10 FROM sv_lost_rows")); }),
                  DbConnectionLost::text());
        EXPECT_EQ(lostText([&] { tx.commit(); }), DbConnectionLost::text());
    }
    EXPECT_NE(pidOf(conn), pid);
}

INSTANTIATE_DB_TEST(LostConnection);
