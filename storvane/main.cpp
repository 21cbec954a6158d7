#include "core/Maincode.h"
#include "core/frmErrDes.h"
#include "storvane/frm_Mgr_Main.h"
#include "storvane/mManager.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("storvane"));
    QApplication::setOrganizationName(QStringLiteral("Sumvera"));
    us_set_errlog_manager_style(true);

    if (!uf_mgr_startup()) return 1;
    const QString manager = uf_mgr_login(gs_apppath);
    if (manager.isEmpty()) return 0;
    frm_Mgr_Main window(gs_apppath, manager);
    window.show();
    return app.exec();
}
