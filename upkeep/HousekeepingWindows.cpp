/*
 * Ties window names to factories that build the windows. Each key is the class name letter for
 * letter, and each factory is a lambda without captures, so registering builds no window and every
 * call of a factory makes a new one.
 */
#include "upkeep/HousekeepingWindows.h"

#include "forms/MenuRegistry.h"
#include "upkeep/frmChangeAccnoTrans.h"
#include "upkeep/frmChangeBookID.h"
#include "upkeep/frmCleanTransGL.h"
#include "upkeep/frmClear.h"
#include "upkeep/frmDelDocno.h"
#include "upkeep/frm_Sys_BackUp.h"
#include "upkeep/frm_Sys_Restore.h"
#include "upkeep/frm_sys_updateprogram.h"
#include "widgets/frmAbout.h"
#include "upkeep/frm_Sys_ExportDB.h"
#include "upkeep/frm_Sys_ImportDB.h"

// The factories return a bare pointer from new and keep no copy, so whoever calls one has the only
// handle on that window.
void us_register_housekeeping_windows() {
    us_register_window(QStringLiteral("frm_Sys_ExportDB"), [] { return new frm_Sys_ExportDB; });
    us_register_window(QStringLiteral("frm_Sys_ImportDB"), [] { return new frm_Sys_ImportDB; });
    us_register_window(QStringLiteral("frmClear"), [] { return new frmClear; });
    us_register_window(QStringLiteral("frmChangeAccnoTrans"), [] { return new frmChangeAccnoTrans; });
    us_register_window(QStringLiteral("frmCleanTransGL"), [] { return new frmCleanTransGL; });
    us_register_window(QStringLiteral("frmChangeBookID"), [] { return new frmChangeBookID; });
    us_register_window(QStringLiteral("frmDelDocno"), [] { return new frmDelDocno; });
}

// Neither function calls the other, so a start that needs both sets must call both.
void us_register_existing_windows() {
    us_register_window(QStringLiteral("frm_Sys_BackUp"), [] { return new frm_Sys_BackUp; });
    us_register_window(QStringLiteral("frm_Sys_Restore"), [] { return new frm_Sys_Restore; });
    // The key has a small s in sys, unlike the two above, because the class name does.
    us_register_window(QStringLiteral("frm_sys_updateprogram"), [] { return new frm_sys_updateprogram; });
    us_register_window(QStringLiteral("frmAbout"), [] { return new frmAbout; });
}
