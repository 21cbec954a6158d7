/*
 * Hands the window registry a factory for each settings window, adding the update window's only
 * when its name has no factory.
 */
#include "masters/SettingsWindows.h"

#include "masters/frm_Sys_Constant.h"
#include "masters/frm_sys_updateprogram.h"
#include "session/MenuRegistry.h"

void registerSettingsWindows() {
    registerWindow(QStringLiteral("frm_Sys_Constant"), [] { return new frm_Sys_Constant; });
    const QString update = QStringLiteral("frm_sys_updateprogram");
    if (!windowFactory(update)) registerWindow(update, [] { return new frm_sys_updateprogram; });
}
