// One workstation's account in a data folder two accounts share, for the tests that run it
// as each account: "login DATA GROUP USER" logs in to the data group as the log-in window
// does (the password in SUMVERA_ADMIN_PASSWORD), prints "IN" once the company is marked in
// use and stays in until its input ends. A log-in that fails prints why and ends with 1.
// "hold DATA GROUP USER" logs in and holds the company alone as a restore, a deletion or
// the structure upgrade does: prints "HELD" and ends, or prints why not and ends with 1.
#include "core/Maincode.h"
#include "core/SvError.h"
#include "core/mForm.h"
#include "db/Connection.h"
#include "session/mLogin.h"
#include "storvane/cCompanyDatabase.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

int refused(const QString& why) {
    std::printf("%s\n", why.toUtf8().constData());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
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
