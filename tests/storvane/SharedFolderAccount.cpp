// One workstation's account in a data folder two accounts share, for the tests that run it
// as each account: "login DATA GROUP USER" logs in to the data group as the log-in window
// does (the password in SUMVERA_ADMIN_PASSWORD), prints "IN" once the company is marked in
// use and stays in until its input ends. A log-in that fails prints why and ends with 1.
// "hold DATA GROUP USER" logs in and holds the company alone as a restore, a deletion or
// the structure upgrade does: prints "HELD" and ends, or prints why not and ends with 1.
// "write DATA GROUP USER NAME" opens the company, prints "READY" and answers lines of its
// input until it ends: "hold" begins a save that writes NAME in tb_turns and keeps it open
// ("HOLDING"), "commit" ends it ("DONE"); "turn" saves NAME there at once, waiting its turn
// for the write lock ("DONE"); "turns N" makes N such saves, NAME:1 to NAME:N, one after
// the other, and prints "TOLD" with those told as saved ("TOLD 1 2 4") and then "REFUSED"
// with how many were refused and the first refusal's text; "waiting" prints "WAITING 1" when a writer of another
// connection waits for the lock, else "WAITING 0"; "queued" prints "QUEUED N", the writers of other connections
// the file's board has waiting for its lock. "start PROGRAM" runs the main program's
// start-up from that program folder and prints what it tells on the error output; "lockpath"
// prints where that start-up keeps its single-instance lock. "lie BOARD" keeps half the
// slots of the writers' board named as writers waiting before any other, their heartbeats
// fresh, every millisecond until its input ends (a board as another account may write it):
// prints "LYING" once it writes, or why not and ends with 1.
// "backup DATA GROUP USER ZIP" logs in and backs the company up into ZIP: prints "DONE", or
// why not and ends with 1. "errlog DATA N" appends N entries to the data folder's error log
// as a closed error window does, each that cannot be written passed over: prints how many were.
// "setting KEY VALUE" keeps the value among the account's settings as the programs do: prints
// "SAVED" where it then reads it back, else "NOT SAVED" (what it was told on the error output).
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/SingleInstance.h"
#include "core/SvError.h"
#include "core/UserSettings.h"
#include "core/frmErrDes.h"
#include "core/mForm.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/SqliteWriters.h"
#include "session/mLogin.h"
#include "storvane/cCompanyDatabase.h"
#include "upkeep/backup/BackupRestore.h"

#include <QApplication>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

int refused(const QString& why) {
    std::printf("%s\n", why.toUtf8().constData());
    return 1;
}

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

int writer(const QStringList& args) {
    gs_apppath = args[2];
    gs_configpath = cCompanyDatabase(args[2]).ConfigPath();
    Connection conn;
    if (!uf_open_connection(conn, args[3]))
        return refused(QStringLiteral("ไม่สามารถติดต่อฐานข้อมูล ") + args[3] + QStringLiteral(" ได้\n") + conn.lastError());
    const QString write = QStringLiteral("INSERT INTO tb_turns (who) VALUES (?)");
    const auto begin = [&] {
        auto tx = std::make_unique<Transaction>(conn);
        conn.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tb_turns (n INTEGER PRIMARY KEY, who VARCHAR(10))"));
        conn.Execute(write, {args[5]});
        return tx;
    };
    say("READY");
    std::unique_ptr<Transaction> held;
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        const QByteArray command = QByteArray(line).trimmed();
        try {
            if (command == "hold") {
                held = begin();
                say("HOLDING");
            } else if (command == "commit" && held) {
                held->commit();
                held.reset();
                say("DONE");
            } else if (command == "turn") {
                begin()->commit();
                say("DONE");
            } else if (command.startsWith("turns ")) {
                const int n = command.mid(6).toInt();
                QByteArray told = "TOLD";
                int refusals = 0;
                QString first;
                for (int i = 1; i <= n; ++i) {
                    try {
                        Transaction tx(conn);
                        conn.Execute(write, {args[5] + QLatin1Char(':') + QString::number(i)});
                        tx.commit();
                        told += ' ' + QByteArray::number(i);
                    } catch (const SvError& e) {
                        if (refusals++ == 0) first = e.description().simplified();
                    }
                }
                say(told.constData());
                say(QStringLiteral("REFUSED %1 %2").arg(refusals).arg(first).toUtf8().constData());
            } else if (command == "waiting") {
                say(conn.dialect().writersWaiting(conn) ? "WAITING 1" : "WAITING 0");
            } else if (command == "queued") {
                say(QStringLiteral("QUEUED %1")
                        .arg(sqlitewriters::writersQueued(conn.database()))
                        .toUtf8()
                        .constData());
            }
        } catch (const SvError& e) {
            say(e.description().toUtf8().constData());
        }
    }
    return 0;
}

// A board's slots are a ticket and a heartbeat each (CLOCK_MONOTONIC ms), after a header of
// the last ticket given and a word: every other slot is kept as ticket 1, beating now (the
// others are left free for the writers it makes wait).
int lie(const char* board) {
    const int fd = ::open(board, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    void* at = fd < 0 ? MAP_FAILED : ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (at == MAP_FAILED) {
        std::printf("%s\n", std::strerror(errno));
        return 1;
    }
    auto* words = static_cast<std::int64_t*>(at);
    std::atomic<bool> done{false};
    std::thread writing([&] {
        bool said = false;
        while (!done) {
            timespec t{};
            clock_gettime(CLOCK_MONOTONIC, &t);
            const std::int64_t now = std::int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
            for (int slot = 0; slot < 255; slot += 2) {
                __atomic_store_n(&words[2 + 2 * slot], std::int64_t(1), __ATOMIC_RELEASE);
                __atomic_store_n(&words[3 + 2 * slot], now, __ATOMIC_RELEASE);
            }
            if (!said) {
                said = true;
                say("LYING");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    while (std::fgetc(stdin) != EOF) {}
    done = true;
    writing.join();
    ::munmap(at, 4096);
    ::close(fd);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "lie") == 0) return lie(argv[2]);
    // "start PROGRAM": the main program's start-up from the program folder named, without
    // windows (what it would show is written to the error output), then the end.
    if (argc == 2 && std::strcmp(argv[1], "lockpath") == 0) {
        QCoreApplication app(argc, argv);
        std::printf("%s\n", singleInstanceLockpath().toUtf8().constData());
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "start") == 0) {
        QCoreApplication app(argc, argv);
        setProgramFolder(QString::fromLocal8Bit(argv[2]));
        Main();
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "errlog") == 0) {
        QCoreApplication app(argc, argv);
        gs_apppath = QString::fromLocal8Bit(argv[2]);
        int written = 0;
        for (int i = std::atoi(argv[3]); i > 0; --i) {
            try {
                frmErrDes::appendToLog(QStringLiteral("errlog"), QStringLiteral("entry"));
                ++written;
            } catch (const SvError&) {}
        }
        std::printf("%d\n", written);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "setting") == 0) {
        QCoreApplication app(argc, argv);
        const QString key = QString::fromLocal8Bit(argv[2]), value = QString::fromLocal8Bit(argv[3]);
        SaveSetting(kAppTitle, QStringLiteral("Test"), key, value);
        std::printf("%s\n", GetSetting(kAppTitle, QStringLiteral("Test"), key) == value ? "SAVED" : "NOT SAVED");
        return 0;
    }
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 6 && args[1] == QLatin1String("write")) return writer(args);
    const bool backup = args.size() == 6 && args[1] == QLatin1String("backup");
    const bool hold = args.size() == 5 && args[1] == QLatin1String("hold");
    if (!backup && (args.size() != 5 || (args[1] != QLatin1String("login") && !hold)))
        return refused(QStringLiteral("usage: login|hold DATA GROUP USER"));
    gs_apppath = args[2];
    gs_configpath = cCompanyDatabase(args[2]).ConfigPath();
    Connection conn;
    if (!uf_open_connection(conn, args[3]))
        return refused(QStringLiteral("ไม่สามารถติดต่อฐานข้อมูล ") + args[3] + QStringLiteral(" ได้\n") + conn.lastError());
    std::unique_ptr<cUser> user;
    if (checkLogin(conn, args[4], qEnvironmentVariable("SUMVERA_ADMIN_PASSWORD"), user) != LoginResult::Accepted)
        return refused(QStringLiteral("รหัสผู้ใช้ หรือ รหัสผ่าน ไม่ถูกต้อง.."));
    if (backup) {
        QString why;
        if (!BackupRestore().backupDatabase(conn, args[5], {}, &why)) return refused(why);
        std::printf("DONE\n");
        return 0;
    }
    if (hold) {
        try {
            QStringList users;
            if (!conn.holdAlone(&users)) return refused(QStringLiteral("ใช้อยู่: ") + users.join(QStringLiteral(", ")));
        } catch (const SvError& e) {
            return refused(e.description());
        }
        std::printf("HELD\n");
        return 0;
    }
    if (!conn.markInUse(workstationLabel(args[4])))
        return refused(QStringLiteral("เข้าใช้ข้อมูลบริษัทไม่ได้\n") + conn.lastError());
    std::printf("IN\n");
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {}
    conn.Close();
    return 0;
}
