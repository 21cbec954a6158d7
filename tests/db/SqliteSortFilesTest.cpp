// The files SQLite sorts many rows in, as the program's file layer lets them go: the system
// frees a large file's blocks as its last descriptor closes, and that close is made on a thread
// aside, never inside the statement's last step on the thread that reads the rows. SQLite's
// alone: the server keeps no file in the program. This program holds this one test: the
// system's close is watched from before the layer is installed.
#include "db/Connection.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using CloseCall = int (*)(int);
CloseCall g_systemClose = nullptr;
std::mutex g_mutex;
std::condition_variable g_closed;
std::vector<std::thread::id> g_closers;  // the threads that closed a large file of no name

// The system's close as SQLite's layer is given it: each close of a large file no name leads
// to noted with its thread.
int watchedClose(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0 && st.st_size >= (16 << 20)) {
        const std::lock_guard<std::mutex> hold(g_mutex);
        g_closers.push_back(std::this_thread::get_id());
        g_closed.notify_all();
    }
    return g_systemClose(fd);
}

TEST(SqliteSortFilesTest, ALargeSortsFileIsClosedAsideNotInTheLastStepOfItsRead) {
    sqlite3_initialize();
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    ASSERT_NE(system, nullptr);
    ASSERT_STRNE(system->zName, "sumvera") << "a connection was opened before the system's close was watched";
    g_systemClose = reinterpret_cast<CloseCall>(system->xGetSystemCall(system, "close"));
    ASSERT_NE(g_systemClose, nullptr);
    ASSERT_EQ(system->xSetSystemCall(system, "close", reinterpret_cast<sqlite3_syscall_ptr>(watchedClose)), SQLITE_OK);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ConnectionText text;
    text.engine = DbEngine::SQLite;
    text.dataSource = QDir(dir.path()).filePath(QStringLiteral("sorted.db"));
    Connection conn;
    conn.CreateIfMissing = true;
    ASSERT_TRUE(conn.Open(text.toString())) << conn.lastError().toStdString();
    ASSERT_STREQ(sqlite3_vfs_find(nullptr)->zName, "sumvera");
    // Some thirty megabytes of notes in no index's order, past what the engine sorts in memory
    // (by the connection's cache, made small here): sorted in a file of its own, one file where
    // no worker threads share the sort.
    constexpr int kRows = 200000;
    conn.Execute(QStringLiteral("PRAGMA cache_size = -2000"));
    conn.Execute(QStringLiteral("PRAGMA threads = 0"));
    conn.Execute(QStringLiteral("CREATE TABLE tb_notes (n INTEGER PRIMARY KEY, note TEXT)"));
    conn.Execute(QStringLiteral("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < %1) "
                                "INSERT INTO tb_notes SELECT n, hex(randomblob(72)) FROM k")
                     .arg(kRows));
    int rows = 0;
    {
        QSqlQuery q(conn.database());
        q.setForwardOnly(true);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT n, note FROM tb_notes ORDER BY note")));
        while (q.next()) ++rows;
        q.finish();
    }
    EXPECT_EQ(rows, kRows);
    std::unique_lock<std::mutex> hold(g_mutex);
    // Bounded only so that a close that never comes fails rather than hangs.
    ASSERT_TRUE(g_closed.wait_for(hold, std::chrono::seconds(30), [] { return !g_closers.empty(); }))
        << "the sort's file was never closed";
    for (const std::thread::id closer : g_closers) EXPECT_NE(closer, std::this_thread::get_id());
}

}  // namespace
