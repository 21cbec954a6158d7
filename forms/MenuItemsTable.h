#pragma once
// Declaration rows of the menu arrays, shared by the files that declare them and by
// MenuItems.cpp, which turns them into MenuItem values.
#include "forms/MenuRegistry.h"

#include <span>
#include <vector>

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

void addMasterMenus(std::vector<Array>& out);  // groups 1, 10, 11, 12 and help
void addModuleMenus(std::vector<Array>& out);  // groups 2 to 9
void addReportMenus(std::vector<Array>& out);  // report submenus of groups 2 to 9

}  // namespace menudecl
