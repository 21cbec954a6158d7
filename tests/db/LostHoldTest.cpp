// A session that held the company alone, a run's lock or a run's names, and was ended by the
// server: the work that held it is told, in Thai, at each statement, and nothing of it runs on
// a new session without its hold until the holder gives the hold up.
#include "db/CompanyUse.h"
#include "support/TestDb.h"

#include <functional>

namespace {

struct HoldKind {
    const char* name;
    // Takes the hold on the connection; the returned work gives it up.
    std::function<std::function<void()>(Connection&)> take;
};

}  // namespace

class LostHold : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!isPg()) GTEST_SKIP() << "a hold on SQLite is kept by files of its own, never by a session that can end";
        ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
        conn.Execute(QStringLiteral("CREATE TABLE tb_held (id INTEGER PRIMARY KEY, n INTEGER)"));
        conn.Execute(QStringLiteral("INSERT INTO tb_held (id, n) VALUES (1, 0)"));
    }
    qint64 pidOf(Connection& c) { return c.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong(); }
    QString toldBy(const std::function<void()>& work) {
        try {
            work();
        } catch (const DbConnectionLost& e) {
            return e.description();
        } catch (const std::exception& e) {
            return QString::fromLocal8Bit(e.what());
        }
        return QStringLiteral("(nothing told)");
    }
    Connection other;
};

TEST_P(LostHold, WorkNeedingAHoldStopsWhenItsSessionEndsUntilTheHoldIsGivenUp) {
    const HoldKind kinds[] = {
        {"the company held alone",
         [](Connection& c) -> std::function<void()> {
             QStringList users;
             std::shared_ptr<UseMark> hold = c.holdAlone(&users, QStringLiteral("WS-RESTORE"));
             EXPECT_TRUE(hold) << users.join(QLatin1Char(',')).toStdString();
             return [hold]() mutable { hold.reset(); };
         }},
        {"a run's lock",
         [](Connection& c) -> std::function<void()> {
             std::shared_ptr<UseMark> lock = c.runLock(QStringLiteral("close_year"));
             EXPECT_TRUE(lock);
             return [lock]() mutable { lock.reset(); };
         }},
        {"a run's names",
         [](Connection& c) -> std::function<void()> {
             const QStringList names{QStringLiteral("run:a"), QStringLiteral("run:b")};
             c.holdForSession(names);
             return [&c, names] { c.releaseForSession(names); };
         }},
    };
    const auto write = [&] { conn.Execute(QStringLiteral("UPDATE tb_held SET n = n + 1 WHERE id = 1")); };
    for (const HoldKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::function<void()> giveUp = kind.take(conn);
        const qint64 pid = pidOf(conn);
        other.Execute(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        // Told at the statement that meets the end, and at every one after it: no new session
        // carries the work on without its hold (another workstation may be in by now).
        EXPECT_EQ(toldBy(write), DbConnectionLost::holdText());
        EXPECT_TRUE(conn.holdLost());
        EXPECT_EQ(toldBy(write), DbConnectionLost::holdText());
        EXPECT_EQ(toldBy([&] {
                      Transaction tx(conn);
                      write();
                      tx.commit();
                  }),
                  DbConnectionLost::holdText());
        EXPECT_EQ(other.Scalar(QStringLiteral("SELECT n FROM tb_held WHERE id = 1")).toInt(), 0);
        // The holder gives its hold up: the next statement opens a new session and runs.
        giveUp();
        EXPECT_FALSE(conn.holdLost());
        write();
        EXPECT_NE(pidOf(conn), pid);
        EXPECT_EQ(other.Scalar(QStringLiteral("SELECT n FROM tb_held WHERE id = 1")).toInt(), 1);
        conn.Execute(QStringLiteral("UPDATE tb_held SET n = 0 WHERE id = 1"));
    }
}

// A session lost without a hold opens again at its next statement as before.
TEST_P(LostHold, ASessionWithoutAHoldIsOpenedAgainAtItsNextStatement) {
    {
        QStringList users;
        std::unique_ptr<UseMark> hold = conn.holdAlone(&users);
        ASSERT_TRUE(hold);
    }
    const qint64 pid = pidOf(conn);
    other.Execute(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
    EXPECT_EQ(toldBy([&] { conn.Execute(QStringLiteral("UPDATE tb_held SET n = 1 WHERE id = 1")); }),
              DbConnectionLost::readText());
    EXPECT_FALSE(conn.holdLost());
    conn.Execute(QStringLiteral("UPDATE tb_held SET n = 1 WHERE id = 1"));
    EXPECT_EQ(other.Scalar(QStringLiteral("SELECT n FROM tb_held WHERE id = 1")).toInt(), 1);
}

INSTANTIATE_DB_TEST(LostHold);
