// A bare Qt window, the floor the program's start-up is compared with: it says "shown"
// at its first window on screen and ends there.
#include "core/FirstShownExit.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.installEventFilter(new FirstShownExit(&app));
    QLabel label(QStringLiteral("เข้าสู่ระบบ"));
    label.show();
    return app.exec();
}
