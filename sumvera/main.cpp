#include "core/FirstShownExit.h"
#include "core/GuardedApplication.h"
#include "core/Maincode.h"
#include "core/QtThai.h"
#include "session/cUser.h"
#include "sumvera/AppWindows.h"
#include "sumvera/frm_Sys_Login.h"

#include <QCommandLineParser>

int main(int argc, char** argv) {
    GuardedApplication app(argc, argv);
    // The benchmark program times the start-up to the first window on screen.
    if (qEnvironmentVariableIsSet("SUMVERA_EXIT_WHEN_SHOWN")) app.installEventFilter(new FirstShownExit(&app));
    QApplication::setApplicationName(QStringLiteral("sumvera"));
    QApplication::setOrganizationName(QStringLiteral("Sumvera"));
    useThaiQtTexts();

    registerAppWindows();

    // The database manager starts the program for the company chosen there.
    QCommandLineParser args;
    const QCommandLineOption groupOption(QStringLiteral("group"), QStringLiteral("Data group to offer at log-in."),
                                         QStringLiteral("id"));
    args.addOption(groupOption);
    args.parse(QCoreApplication::arguments());
    const QString startGroup = args.value(groupOption);

    // A successful log-in opens the main window itself.
    gfnShowLogin = [startGroup] {
        frm_Sys_Login login(nullptr, startGroup);
        login.exec();
    };
    if (Main() != MainResult::ShownLogin) return 0;
    if (!gobjUser) return 0;
    const int exitCode = app.exec();
    closeAtProgramEnd();
    return exitCode;
}
