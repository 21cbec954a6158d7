#include "masters/mMaintenance.h"

#include "core/MsgBox.h"
#include "core/PasswordHash.h"
#include "core/SvError.h"
#include "core/UserSettings.h"
#include "db/Connection.h"
#include "schema/MenuIds.h"
#include "schema/MenuTable.h"
#include "schema/SchemaRegistry.h"
#include "session/cUser.h"
#include "upgrade/mDbUpkeep.h"

namespace {

// The built-in password, used until a password is set.
const QString kDefaultMaintenancePassword = QStringLiteral("บำรุงรักษาฯ");

const QString kSettingsMenu = QString::fromLatin1(menuid::kSettings);

// The maintenance rights are the menu, edit and delete rights of the settings window's
// menu item, as the housekeeping runs themselves require.
MaintenanceItem item(const char* caption, const char* window, QVector<MaintenanceRight> extra = {},
                     const char* settingsLetters = "MED") {
    QVector<MaintenanceRight> rights{{kSettingsMenu, QString::fromLatin1(settingsLetters)}};
    rights += extra;
    return {QString::fromUtf8(caption), QString::fromLatin1(window), rights};
}

// A tool with a rights row of its own: the panel shows that row's caption and opens its
// window, for a user who holds its open right beside the maintenance rights.
MaintenanceItem tool(const char* menuId) {
    for (const menudecl::WindowRightRow& w : menudecl::windowRightRows())
        if (qstrcmp(w.menuId, menuId) == 0)
            return item(w.caption, w.window, {{QString::fromLatin1(menuId), QStringLiteral("M")}});
    return {};  // no rights at all: refused
}

bool holds(const UserRights& r, QChar letter) {
    switch (letter.unicode()) {
        case 'M':
            return r.menu;
        case 'I':
            return r.insert;
        case 'E':
            return r.edit;
        case 'D':
            return r.del;
        default:
            return false;
    }
}

}  // namespace

const QVector<MaintenanceItem>& maintenanceItems() {
    static const QVector<MaintenanceItem> items = {
        item("(1) UPDATE PROGRAM", "frm_sys_updateprogram"),
        item("(2) CLEAR DATA", "frmClear"),
        item("(3) IMPORT DATA", "frm_Sys_ImportDB", {{QStringLiteral("C04_S1"), QStringLiteral("M")}}),
        item("(4) EXPORT DATA", "frm_Sys_ExportDB", {{QStringLiteral("C03_S1"), QStringLiteral("M")}}, "M"),
        tool(menuid::kMonthRepair),
        tool(menuid::kImportHalvern),
        item("(7) เปลี่ยนผังบัญชี ในรายวัน", "frmChangeAccnoTrans"),
        item("(8) ล้างขอมูลรายวัน(GL)", "frmCleanTransGL"),
        item("(9) REPAIR ADDRESS", ""),
        // The repair and conversion tools (their windows: tools/ToolWindows.cpp), each under
        // its own right too.
        tool(menuid::kImportVarnok),
        tool(menuid::kDeleteVat),
        tool(menuid::kMarginList),
        tool(menuid::kExportHalvern),
    };
    return items;
}

const MaintenanceItem& verifyDataItem() {
    static const MaintenanceItem verify = item(
        "VERIFY DATA", "frm_verify_payment", {{QString::fromLatin1(menuid::kAddinVerifyPayment), QStringLiteral("M")}});
    return verify;
}

const MaintenanceItem& changeProductIdItem() {
    static const MaintenanceItem change = item("CHANGE PRODUCTID", "frm_Ic_ChangeProductID",
                                               {{QString::fromLatin1(menuid::kCodeChange), QStringLiteral("M")}});
    return change;
}

bool maintenanceAllowed(const MaintenanceItem& item, const cUser* user, Connection& conn) {
    if (!user || item.rights.isEmpty()) return false;
    for (const MaintenanceRight& need : item.rights) {
        const UserRights r = user->getRights(need.menuId, conn);
        for (QChar letter : need.letters)
            if (!holds(r, letter)) return false;
    }
    return true;
}

bool maintenanceAllowed(int index, const cUser* user, Connection& conn) {
    const auto& items = maintenanceItems();
    if (index < 0 || index >= items.size()) return false;
    return maintenanceAllowed(items[index], user, conn);
}

bool checkMaintenancePassword(const QString& typed) {
    if (typed.isEmpty()) return false;
    const QString stored = GetSetting(kAppTitle, kMaintenanceSection, kMaintenancePasswordKey);
    if (stored.isEmpty()) return typed == kDefaultMaintenancePassword;
    return verifyPassword(stored, typed);
}

void setMaintenancePassword(const QString& plain) {
    if (plain.isEmpty()) {
        DeleteSetting(kAppTitle, kMaintenanceSection, kMaintenancePasswordKey);
        return;
    }
    SaveSetting(kAppTitle, kMaintenanceSection, kMaintenancePasswordKey, makePassword(plain));
}
