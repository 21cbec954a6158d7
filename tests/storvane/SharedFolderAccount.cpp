// One workstation's account in a data folder two accounts share, for the tests that run it
// as each account: "login DATA GROUP USER" logs in to the data group as the log-in window
// does (the password in SUMVERA_ADMIN_PASSWORD), prints "IN" once the company is marked in
// use and stays in until its input ends. A log-in that fails prints why and ends with 1.
// "hold DATA GROUP USER" logs in and holds the company alone as a restore, a deletion or
// the structure upgrade does: prints "HELD" and ends, or prints why not and ends with 1.
// "write DATA GROUP USER NAME" opens the company, prints "READY" and answers lines of its
// input until it ends: "hold" begins a save that writes NAME in tb_turns and keeps it open
// ("HOLDING"), "commit" ends it ("DONE"); "turn" saves NAME there at once, waiting its turn
// for the write lock ("DONE"); "waiting" prints "WAITING 1" when a writer of another
// connection waits for the lock, else "WAITING 0". "start PROGRAM" runs the main program's
// start-up from that program folder and prints what it tells on the error output.
#include "core/Maincode.h"
#include "core/SvError.h"
#include "core/mForm.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "session/mLogin.h"
#include "storvane/cCompanyDatabase.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <memory>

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
            } else if (command == "waiting") {
                say(conn.dialect().writersWaiting(conn) ? "WAITING 1" : "WAITING 0");
            }
        } catch (const SvError& e) {
            say(e.description().toUtf8().constData());
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // "start PROGRAM": the main program's start-up from the program folder named, without
    // windows (what it would show is written to the error output), then the end.
    if (argc == 3 && std::strcmp(argv[1], "start") == 0) {
        QCoreApplication app(argc, argv);
        setProgramFolder(QString::fromLocal8Bit(argv[2]));
        Main();
        return 0;
    }
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 6 && args[1] == QLatin1String("write")) return writer(args);
    const bool hold = args.size() == 5 && args[1] == QLatin1String("hold");
    if (args.size() != 5 || (args[1] != QLatin1String("login") && !hold))
        return refused(QStringLiteral("usage: login|hold DATA GROUP USER"));
    gs_apppath = args[2];
    gs_configpath = cCompanyDatabase(args[2]).ConfigPath();
    Connection conn;
    if (!uf_open_connection(conn, args[3]))
        return refused(QStringLiteral("ไม่สามารถติดต่อฐานข้อมูล ") + args[3] + QStringLiteral(" ได้\n") + conn.lastError());
    std::unique_ptr<cUser> user;
    if (checkLogin(conn, args[4], qEnvironmentVariable("SUMVERA_ADMIN_PASSWORD"), user) != LoginResult::Accepted)
        return refused(QStringLiteral("รหัสผู้ใช้ หรือ รหัสผ่าน ไม่ถูกต้อง.."));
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
