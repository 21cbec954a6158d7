#pragma once
// The program's registered windows over an open company, as the main window places them on a
// 1366x768 screen: a modal window on the screen, a child inside the main window's client area
// (the screen less the title bar, the menu bar and the status bar).
#include "session/MenuRegistry.h"
#include "sumvera/AppWindows.h"
#include "support/CompanyDbFixture.h"

#include <QSize>
#include <QString>

inline const QSize kClientRoom(1366, 768 - 24 - 25 - 26);

// Whether the menus open the window as a modal one.
inline bool opensModal(const QString& window) {
    for (const MenuItem& m : allMenuItems())
        if (m.how == MenuHow::Modal && m.window.compare(window, Qt::CaseInsensitive) == 0) return true;
    return false;
}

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
