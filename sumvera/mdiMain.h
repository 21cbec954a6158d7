#pragma once
// The main window: a multiple-document window with the menu bar of the menu registry
// (each item shown by the user's rights), the six-panel status bar, and one registry of
// open child windows so that a menu item brings its open window to the front.
#include "forms/Shell.h"
#include "session/MenuRegistry.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

class mdiMain : public QMainWindow, public Shell {
    Q_OBJECT
public:
    // Loads the window: caption, status bar, the "Defaultdate"/"Show" setting, the menu
    // bar with the current user's rights, the add-in tools and the items every user keeps.
    explicit mdiMain(QWidget* parent = nullptr);
    ~mdiMain() override;

    QMdiArea* mdiArea() const { return m_area; }
    // Panels of the status bar, numbered from 1: group and company; server (the database
    // file on SQLite) and user;
    // NUM; CAPS; date; time.
    QLabel* StatusPanel(int panel) const;
    // Writes panels 1 and 2 from the company record, the server and the current user.
    void refreshStatus() override;
    // Whether the first activation opens the default working date window.
    bool showDefaultDate() const { return m_showDefaultDate; }

    // The pull-down of an item array ("mS1", "mS114"), an item by array and index, and a
    // group's title item ("mM1"); nullptr when there is none.
    QMenu* menu(const QString& array) const;
    QAction* menuAction(const QString& array, int index) const;
    QAction* groupAction(const QString& title) const;

    // The handler of every item array: what the item at the index does.
    void menuClick(const QString& array, int index);
    // Shows the add-in tools submenu and its items from addin.ini in the program folder.
    void us_set_addin_menu();
    // On the first activation only: offers the default working date window when the
    // user has not asked to skip it.
    void MDIForm_Activate();

    // Opens the window of a menu item: a child is brought to the front when it is open
    // already; a modal window runs until it closes; a window that has no factory yet
    // opens the "not available yet" child. Returns the child shown (nullptr for modal).
    QWidget* openWindow(const MenuItem& item) override;
    // The open child window of a window name; nullptr when it is not open.
    QMdiSubWindow* childWindow(const QString& name) const;
    // Shows a window of its own modally and deletes it afterwards.
    void showModal(QWidget* window) override;
    // Runs the modal windows instead of their own loops.
    void setModalRunner(ModalRunner runner) { m_modalRunner = std::move(runner); }

    // The exit entry: asks, closes every open window through its own closing question
    // (a window kept open cancels the exit), writes the log-out history and ends the
    // program.
    void exitProgram();
    // Closes every window and runs the start-up sequence again.
    void logout();
    // Starts the calculator program named in the per-user setting Setting/Calculator.
    void startCalculator();
    // Unloads the window by program code: no question; every child window goes through
    // its own close request. False when a window refused to close.
    bool unload();

    // The main window itself, for the modules' dialogs.
    QWidget* mainWidget() override { return this; }
    bool closeCompanyWindows() override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MDIForm_Load();
    void buildMenus();
    void addArray(const QString& array, QMenu* menu);
    void applyRights();
    bool closeWindows();
    void updateClock();
    void updateLocks();
    QString windowKey(const MenuItem& item) const;

    QMdiArea* m_area = nullptr;
    QLabel* m_panels[6] = {};
    QHash<QString, QAction*> m_actions;  // "array#index", array case-folded
    QHash<QString, QAction*> m_groups;   // title, case-folded
    QHash<QString, QMenu*> m_menus;      // array, case-folded
    QHash<QString, QPointer<QMdiSubWindow>> m_children;
    bool m_firstActivate = false;
    bool m_showDefaultDate = false;
    bool m_unloading = false;
    // Lock-key states as far as key events have shown them.
    int m_numLock = -1;  // -1 not known, 0 off, 1 on
    int m_capsLock = -1;
    ModalRunner m_modalRunner;
};

// The one main window, created and loaded on first use; unloading it clears the
// instance, so the next log-in loads a fresh window.
mdiMain& gfrmMain();
// The loaded main window, or nullptr.
mdiMain* mdimain();
