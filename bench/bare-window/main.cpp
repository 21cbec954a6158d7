// A bare Qt window, the floor the program's start-up is compared with: it says "shown"
// at its first window on screen and ends there.
#include <QApplication>
#include <QLabel>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

class FirstShownExit : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched->isWindowType() && static_cast<QWindow*>(watched)->isExposed()) {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            ::_exit(0);
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.installEventFilter(new FirstShownExit(&app));
    QLabel label(QStringLiteral("เข้าสู่ระบบ"));
    label.show();
    return app.exec();
}
