#include "MasterWindows.h"

#include "MenuRegistry.h"
#include "frm_Sys_Prefix.h"

void us_register_master_windows() {
    us_register_window(QStringLiteral("frm_Sys_Prefix"), [] { return new frm_Sys_Prefix; });
}
