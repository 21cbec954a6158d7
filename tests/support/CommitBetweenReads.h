#pragma once
// Another workstation's write committed between two reads of one workstation: held
// uncommitted on a connection and a thread of its own until the reader is about to start the
// later read, so that a reader reading at one moment is seen to, and one reading in separate
// statements is caught reading across the commit. On SQLite the reader's handle tells when
// that read's statement starts (CommitBeforeRead); on a server the write also locks the later
// read's table whole and commits once the reader waits on it, where the reader's first plan of
// that read waits before it takes its view of the data.
#include "core/Utf8.h"
#include "db/Connection.h"
#include "db/SqliteExact.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <thread>

class HeldWrite {
public:
    // `write` runs inside the held transaction; with `readerPid` (a server's backend of the
    // reader), `table` is locked whole after it and the commit waits for the reader to wait.
    HeldWrite(const QString& connectionText, std::function<void(Connection&)> write, const QString& table,
              qint64 readerPid)
        : m_thread([=, this] { run(connectionText, write, table, readerPid); }) {
        while (!m_held) std::this_thread::yield();
    }
    ~HeldWrite() { failure(); }
    HeldWrite(const HeldWrite&) = delete;
    HeldWrite& operator=(const HeldWrite&) = delete;

    void go() { m_go = true; }
    bool committed() const { return m_committed; }
    // Whether the reader waited behind it (on a server).
    bool readerWaited() const { return m_readerWaited; }
    // Lets it commit, waits for it and answers what it failed with (empty: committed).
    QString failure() {
        go();
        if (m_thread.joinable()) m_thread.join();
        return m_failure;
    }

private:
    void run(const QString& text, const std::function<void(Connection&)>& write, const QString& table,
             qint64 readerPid) {
        try {
            Connection c, watch;
            if (!c.Open(text) || (readerPid > 0 && !watch.Open(text))) throw std::runtime_error("no connection");
            Transaction tx(c);
            write(c);
            if (readerPid > 0) c.Execute(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table));
            m_held = true;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);  // a guard, not a measure
            while (!m_go && std::chrono::steady_clock::now() < giveUp) {
                if (readerPid > 0) {
                    QSqlQuery q = watch.Query(u8("SELECT unnest(pg_blocking_pids(CAST(? AS integer)))"), {readerPid});
                    if (q.next()) {
                        m_readerWaited = true;
                        break;
                    }
                }
                std::this_thread::yield();
            }
            tx.commit();
            m_committed = true;
        } catch (const std::exception& e) {
            m_failure = QString::fromUtf8(e.what());
        }
        m_held = true;
    }

    std::atomic<bool> m_held{false}, m_go{false}, m_committed{false}, m_readerWaited{false};
    QString m_failure;
    std::thread m_thread;
};

// While it lives, the first statement of the connection's SQLite handle that reads `table`
// gives the held write its go as it starts, before it reads anything, and waits a moment for
// the write's commit (where the reader's earlier reads hold the file, the commit waits for
// them instead).
class CommitBeforeRead {
public:
    CommitBeforeRead(Connection& conn, const QString& table, HeldWrite& held)
        : m_h(sqliteexact::handleOf(conn.database())),
          m_table(u8("\\b") + table + u8("\\b"), QRegularExpression::CaseInsensitiveOption),
          m_held(held) {
        sqlite3_trace_v2(m_h, SQLITE_TRACE_STMT, &CommitBeforeRead::started, this);
    }
    ~CommitBeforeRead() { sqlite3_trace_v2(m_h, 0, nullptr, nullptr); }
    CommitBeforeRead(const CommitBeforeRead&) = delete;
    CommitBeforeRead& operator=(const CommitBeforeRead&) = delete;
    bool fired() const { return m_fired; }

private:
    static int started(unsigned, void* self, void* statement, void*) {
        auto* t = static_cast<CommitBeforeRead*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (t->m_fired || !sql || !t->m_table.match(QString::fromUtf8(sql)).hasMatch()) return 0;
        t->m_fired = true;
        t->m_held.go();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (!t->m_held.committed() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        return 0;
    }

    sqlite3* m_h;
    QRegularExpression m_table;
    HeldWrite& m_held;
    bool m_fired = false;
};

// A window's read of a document's header and lines, run with the held write (the document's
// delete) committed between them: on SQLite as the lines' read starts, on a server once the
// read waits on the write's lock. Told where the lines were never read, or the read never
// waited; the write's own failure told too.
inline void readBesideHeldDelete(Connection& reader, bool server, const QString& lineTable, HeldWrite& held,
                                 const std::function<void()>& read) {
    {
        std::optional<CommitBeforeRead> between;
        if (!server) between.emplace(reader, lineTable, held);
        read();
        if (between) {
            EXPECT_TRUE(between->fired()) << "the lines were not read";
        }
    }
    EXPECT_EQ(held.failure(), QString());
    if (server) {
        EXPECT_TRUE(held.readerWaited()) << "the window's read did not wait for the delete";
    }
}
