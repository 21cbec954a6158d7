#include "masters/SettingsWindows.h"

#include "forms/MenuRegistry.h"
#include "masters/frm_Sys_Constant.h"
#include "upkeep/frm_sys_updateprogram.h"

void us_register_settings_windows() {
    us_register_window(QStringLiteral("frm_Sys_Constant"), [] { return new frm_Sys_Constant; });
    const QString update = QStringLiteral("frm_sys_updateprogram");
    if (!uf_window_factory(update))
        us_register_window(update, [] { return new frm_sys_updateprogram; });
}
