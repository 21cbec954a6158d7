#pragma once
// The menu bar as declarations: the groups and the rows of every item array, with their
// captions, menu ids (the rights keys) and what each item does. The main window's menus
// (session/MenuItems.cpp) and the initial menu and rights rows of a new company are both
// made from these, so each menu id is written once.

#include <QString>

#include <span>
#include <vector>

enum class MenuHow {
    Child,           // modeless child of the main window, brought to the front
    ChildShownOnly,  // modeless child, shown without the bring-to-front step
    Modal,           // a window of its own, shown modally
    Submenu,         // opens the submenu named in `submenu`
    Action,          // runs the main window's own step named in `action` (exit, calculator)
    Nothing          // separator, or an index that does nothing
};

namespace menudecl {

enum : unsigned {
    kHidden = 1,    // hidden in the initial layout
    kDisabled = 2,  // disabled in the initial layout
    kReshown = 4,   // shown again after the rights step
};

struct Row {
    int index;
    const char* caption;
    const char* menuId = nullptr;
    MenuHow how = MenuHow::Nothing;
    const char* target = nullptr;  // window (Child, ChildShownOnly, Modal), array (Submenu) or action
    unsigned flags = 0;
    const char* addinKey = nullptr;
};

struct Array {
    const char* name;
    std::span<const Row> rows;
    bool ignoresFailures = false;
};

struct GroupRow {
    const char* title;
    const char* caption;
    const char* menuId;
    const char* array;
    bool reshown = false;
};

// A rights row that no menu item carries: a window reached from another window's form
// with a rights key of its own. A new company and the structure upgrade add its menu row.
struct WindowRightRow {
    const char* menuId;
    const char* caption;  // the menu row's name, and the window's name in a refusal
    const char* window;
};

// A window that no menu item opens and that has no rights row of its own, under the rights
// of the window it is reached from (or belongs with).
struct WindowPlacementRow {
    const char* window;
    const char* rightsWindow;
};

// The thirteen groups of the menu bar, in order.
std::span<const GroupRow> groupRows();
// Every item array.
std::vector<Array> allArrays();
// The rights rows of windows that no menu item opens.
std::span<const WindowRightRow> windowRightRows();
// The windows that follow another window's rights.
std::span<const WindowPlacementRow> windowPlacementRows();

// The number an item's caption starts with ("10.11" of "10.11   คำนวนยอดสะสม"); empty for
// an id no item has.
QString menuNumber(const char* menuId);

void addMasterMenus(std::vector<Array>& out);  // groups 1, 10, 11, 12 and help
void addModuleMenus(std::vector<Array>& out);  // groups 2 to 9
void addReportMenus(std::vector<Array>& out);  // report submenus of groups 2 to 9

}  // namespace menudecl
