/*
 * Runs the manager program in a fixed order, start-up checks, log-in, main window, because the
 * later steps use the gs_apppath that mgrStartup() sets.
 */
#include "core/GuardedApplication.h"
#include "core/Maincode.h"
#include "core/QtThai.h"
#include "core/frmErrDes.h"
#include "storvane/frm_Mgr_Main.h"
#include "storvane/mManager.h"

int main(int argc, char** argv) {
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("storvane"));
    QApplication::setOrganizationName(QStringLiteral("Sumvera"));
    useThaiQtTexts();
    setErrlogManagerStyle(true);

    if (!mgrStartup()) return 1;
    const QString manager = mgrLogin(gs_apppath);
    // A cancelled log-in is a normal end, so it exits with 0 where a failed start-up gives 1.
    if (manager.isEmpty()) return 0;
    frm_Mgr_Main window(gs_apppath, manager);
    window.show();
    return app.exec();
}
