#pragma once
// What a module may ask of the main program without linking it: open the window of a
// menu item, show a window modally, refresh the status bar. The main window registers
// itself here while it is loaded; with none loaded, shell() is nullptr.
#include <QString>

#include <functional>

class QWidget;
struct MenuItem;

// Runs a window shown modally instead of its own loop (tests click and close it there).
using ModalRunner = std::function<void(QWidget&)>;

// Shows `window` modally, as a dialog of `owner` when it has no parent: through `runner`
// when set, else its own loop (a plain widget inside a dialog). Its frame follows what it
// shows (fitToContent). Deleted afterwards.
void runModal(QWidget* window, QWidget* owner, const ModalRunner& runner);

// Text of the window that stands in for a window not built yet.
inline const QString kNotAvailableText = QStringLiteral("ยังไม่พร้อมใช้งาน");

class Shell {
public:
    virtual ~Shell() = default;
    // Opens the window of a menu item, or brings it to the front when it is open.
    virtual QWidget* openWindow(const MenuItem& item) = 0;
    // Shows a window of its own modally and deletes it afterwards.
    virtual void showModal(QWidget* window) = 0;
    // Rewrites the status bar from the company record and the current user.
    virtual void refreshStatus() = 0;
    // The main window itself, as a parent for dialogs.
    virtual QWidget* mainWidget() = 0;
    // Closes every open child window of the company (before its data is replaced), each
    // through its own close request; false when one would not close.
    virtual bool closeCompanyWindows() = 0;
};

Shell* shell();
void setShell(Shell* shell);
