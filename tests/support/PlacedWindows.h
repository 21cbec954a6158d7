#pragma once
// The program's registered windows over an open company, as the main window places them on the
// least screen of the scale they are drawn at: a modal window on the screen, a child inside the
// main window's client area (the screen less the title bar, the menu bar and the status bar).
#include "core/mForm.h"
#include "session/MenuRegistry.h"
#include "sumvera/AppWindows.h"
#include "support/CompanyDbFixture.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QWidget>

// The window manager's title bar over a window.
constexpr int kTitleBar = 24;

// The screen a scale is used on at the least, in the screen's own pixels: 1366x768 up to
// 125%, a 1920x1080 one at 150% and a 2560x1440 one at 200%.
inline QSize leastDeviceScreen(qreal ratio) {
    return ratio <= 1.25 ? QSize(1366, 768) : ratio <= 1.5 ? QSize(1920, 1080) : QSize(2560, 1440);
}

// That screen in logical pixels at the scale drawn at (at 125% 1093x614).
inline QSize leastScreen() {
    const QScreen* shown = QGuiApplication::primaryScreen();
    const qreal ratio = shown ? shown->devicePixelRatio() : 1.0;
    return (QSizeF(leastDeviceScreen(ratio)) / ratio).toSize();
}

// The main window's client area on that screen: the screen less the window manager's title
// bar and the main window's menu bar and status bar (MainWindowTest checks that the main
// window gives at least this).
inline QSize clientRoom() { return leastScreen() - QSize(0, kTitleBar + 27 + 29); }

// Whether the menus open the window as a modal one.
inline bool opensModal(const QString& window) {
    for (const MenuItem& m : allMenuItems())
        if (m.how == MenuHow::Modal && m.window.compare(window, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A window shown as the main window shows it while this lives: a dialog or a modal window on
// the screen, its frame following what it shows (runModal), any other in a client area of the
// main window's size, fitted to it where it asks to be; taken out of that area again and hidden
// at the end. A child window that closes itself goes with its frame, as in the main window.
class PlacedWindow {
public:
    PlacedWindow(QWidget& w, const QString& name) : m_window(&w) {
        if (qobject_cast<QDialog*>(&w) || opensModal(name)) {
            fitToContent(&w);
            w.show();
            return;
        }
        m_area.resize(clientRoom());
        m_area.show();
        m_frame = addChildWindow(&m_area, &w);
        m_frame->show();
        if (w.property("mdiPlacement").toString() == QLatin1String("fit")) m_frame->resize(m_area.viewport()->size());
    }
    ~PlacedWindow() {
        if (m_frame) {
            m_frame->setWidget(nullptr);
            delete m_frame;
        }
        if (m_window) m_window->hide();
    }
    PlacedWindow(const PlacedWindow&) = delete;
    PlacedWindow& operator=(const PlacedWindow&) = delete;

    // The frame inside the client area; nullptr for a window shown on the screen.
    QMdiSubWindow* frame() const { return m_frame; }
    QSize room() const { return m_area.viewport()->size(); }

private:
    QPointer<QWidget> m_window;
    QMdiArea m_area;
    QPointer<QMdiSubWindow> m_frame;  // gone where the window closed it
};

// A company open with every window of the program registered.
class RegisteredWindowsTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        registerAppWindows();
        openCompany();
    }
};
