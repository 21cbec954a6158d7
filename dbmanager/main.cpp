#include "frmErrDes.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("storvane"));
    QApplication::setOrganizationName(QStringLiteral("Sumvera"));
    us_set_errlog_manager_style(true);
    QLabel window(QStringLiteral("Storvane"));
    window.show();
    return app.exec();
}
