#pragma once
// The main window's menus as data: thirteen groups, each an indexed array of items with
// caption, rights key (menu id) and what choosing it does, plus the registry of the
// windows the items open. The main window builds its menu bar from this, applies the
// user's rights to it by menu id, and opens windows through the factories.
#include "db/Connection.h"
#include "schema/MenuTable.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QWidget;
enum class CodeKind;

struct MenuItem {
    QString array;    // item array the item belongs to: "mS1", "mS1_Rep", "mS10_rep_1", ...
    int index = 0;    // place in the pull-down, separators included
    QString caption;  // "-" for a separator
    QString menuId;   // rights key ("106_S1"); empty when the item has none
    MenuHow how = MenuHow::Nothing;
    QString window;    // name of the window it opens ("frm_Sys_Bank"), for Child and Modal
    QString submenu;   // item array it opens, for Submenu
    QString action;    // "exit" or "calculator", for Action
    QString addinKey;  // key of addin.ini that offers and captions the item ("VPRDB"); add-in tools only
    bool initiallyVisible = true;
    bool initiallyEnabled = true;
    bool reshownAfterRights = false;  // made visible again after the rights step, whatever it decided
    bool ignoresFailures = false;     // its handler swallows failures of creating or showing the window
};

struct MenuGroup {
    QString title;                    // "mM1"
    QString caption;                  // "1.ข้อมูลหลัก"
    QString menuId;                   // "100_M"; empty for the help group
    QString array;                    // "mS1"
    bool reshownAfterRights = false;  // the help title: shown to every user after the rights step
};

// The thirteen groups in menu-bar order, and every item of every array in order.
const QVector<MenuGroup>& menuGroups();
const QVector<MenuItem>& allMenuItems();
// The items of one array, in index order.
QVector<MenuItem> menuArray(const QString& array);
// The item of an array at an index; nullptr when there is none.
const MenuItem* menuItem(const QString& array, int index);

// Windows by name. A menu item whose window has no factory yet opens a plain
// "not available yet" window, so every menu id exists before its window is built.
//
// Every window is created through the factory windowFactory gives, whoever opens it (a
// menu, a button, a key): while a company user is logged in, it creates the window only
// when the user holds the open right ("M") under the window's rights key, and otherwise
// says so and gives nullptr, which callers take as "not opened" (nothing more to say). A
// rights read that fails grants nothing. A window's rights key is the menu id of the menu
// item opening it, or of the window its rights follow, or its own rights row that no menu
// item carries (menudecl::windowRightRows); a window no menu item opens may follow another
// window's rights as registered or as menudecl::windowPlacementRows places it. A window the
// rights cannot place so opens for nobody, save one that a menu item every user keeps opens.
using WindowFactory = std::function<QWidget*()>;
// `rightsWindow`, when given, names the window whose rights govern this one (a window no
// menu item opens, reached from that window's form).
void registerWindow(const QString& name, WindowFactory factory, const QString& rightsWindow = QString());
WindowFactory windowFactory(const QString& name);  // empty when not registered
// Every registered window name, as registered.
QStringList registeredWindows();
// The menu id whose rights govern a window: that of the first menu item opening it (or
// the window its rights follow) with an id, else its own rights row; empty when there is none.
QString windowRightsKey(const QString& name);
// The open right of the logged-in user on the window, checked as its factory checks it;
// false after saying so in Thai. True with no user logged in.
bool mayOpenWindow(const QString& name);
// A right of the logged-in user under the window's rights key, checked the same way: a
// batch window asks it before its run (the open right where no other letter is named), and
// a read that fails is told by `work` (DbWork::Run there: the run is not done).
enum class WindowRight { Open, Insert, Edit, Delete };
bool holdsWindowRight(const QString& name, WindowRight right, DbWork work = DbWork::Opening);
// The rights every road to a change of a master's codes asks (the code change tool, the
// product-code change of the settings window): the code change tool's open right, and the
// open and edit rights of the master whose codes move, since a right that cannot open the
// master cannot change it. False after saying which is missing; true with no user logged in.
// Asked as the change starts: a read that fails is told as the change not run.
bool holdsCodeChangeRights(CodeKind master);
// The refusal said when a right is missing, for a menu caption.
QString noRightText(WindowRight right, const QString& caption);
