#include "core/Maincode.h"
#include "forms/cUser.h"
#include "masters/MasterWindows.h"
#include "masters/SettingsWindows.h"
#include "reports/ReportWindows.h"
#include "sumvera/frm_Sys_Login.h"
#include "upkeep/HousekeepingWindows.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sumvera"));
    QApplication::setOrganizationName(QStringLiteral("Sumvera"));

    registerMasterWindows();
    registerSettingsWindows();
    registerHousekeepingWindows();
    registerReportWindows();

    // A successful log-in opens the main window itself.
    gfnShowLogin = [] {
        frm_Sys_Login login;
        login.exec();
    };
    if (Main() != MainResult::ShownLogin) return 0;
    if (!gobjUser) return 0;
    return app.exec();
}
