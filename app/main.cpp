#include "Maincode.h"
#include "frm_Sys_Login.h"
#include "mdiMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sumvera"));
    QApplication::setOrganizationName(QStringLiteral("Sumvera"));

    gfnShowLogin = [] {
        frm_Sys_Login login;
        if (login.exec() == QDialog::Accepted) gfrmMain().showMaximized();
    };
    if (Main() != MainResult::ShownLogin) return 0;
    if (!gfrmMain().isVisible()) return 0;
    return app.exec();
}
