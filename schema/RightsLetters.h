#pragma once
// How a rights string of tb_sys_userpermission and tb_sys_grouppermission reads: "M" first
// opens the item's window; "I", "E" and "D" anywhere allow adding, editing and deleting.
// Only capital letters count, as the program reads them everywhere.
#include <QString>

struct RightsLetters {
    bool menu = false;
    bool insert = false;
    bool edit = false;
    bool del = false;
};

inline RightsLetters readRightsLetters(const QString& permission) {
    return {permission.startsWith(QLatin1Char('M')), permission.contains(QLatin1Char('I')),
            permission.contains(QLatin1Char('E')), permission.contains(QLatin1Char('D'))};
}
