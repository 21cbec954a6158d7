#pragma once
// Installed on the application, says "shown" and the window's title ("title ...") at the
// first window on screen, and a message box's text ("text ..."), and ends the process there:
// the benchmark program times start-ups so, and the tests of the installed programs see which
// window came and what it told. Header only, so that the bare window it is compared with links
// nothing of ours.
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

class FirstShownExit : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched->isWindowType() && static_cast<QWindow*>(watched)->isExposed()) {
            std::fputs("shown\n", stdout);
            std::fputs(("title " + static_cast<QWindow*>(watched)->title().toStdString() + "\n").c_str(), stdout);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->windowHandle() == watched)
                    std::fputs(("text " + box->text().toStdString() + "\n").c_str(), stdout);
            std::fflush(stdout);
            ::_exit(0);
        }
        return false;
    }
};
