/*
 * Ties window names to the code that builds them, in two groups that are registered separately.
 * Each entry passes a small function instead of a window, so registering builds nothing and every
 * call of that function makes a new window.
 */
#include "sumvera/HousekeepingWindows.h"

#include "masters/frm_sys_updateprogram.h"
#include "session/MenuRegistry.h"
#include "tools/frmChangeAccnoTrans.h"
#include "tools/frmChangeBookID.h"
#include "tools/frmCleanTransGL.h"
#include "tools/frmClear.h"
#include "tools/frmDelDocno.h"
#include "tools/frm_Sys_BackUp.h"
#include "tools/frm_Sys_ExportDB.h"
#include "tools/frm_Sys_ImportDB.h"
#include "tools/frm_Sys_Restore.h"
#include "widgets/frmAbout.h"

// The name is plain text that the compiler cannot check against the class, so renaming a class
// leaves its key unchanged. The windows are created without passing a parent and returned as bare
// pointers.
void registerHousekeepingWindows() {
    registerWindow(QStringLiteral("frm_Sys_ExportDB"), [] { return new frm_Sys_ExportDB; });
    registerWindow(QStringLiteral("frm_Sys_ImportDB"), [] { return new frm_Sys_ImportDB; });
    registerWindow(QStringLiteral("frmClear"), [] { return new frmClear; });
    registerWindow(QStringLiteral("frmChangeAccnoTrans"), [] { return new frmChangeAccnoTrans; });
    registerWindow(QStringLiteral("frmCleanTransGL"), [] { return new frmCleanTransGL; });
    registerWindow(QStringLiteral("frmChangeBookID"), [] { return new frmChangeBookID; });
    registerWindow(QStringLiteral("frmDelDocno"), [] { return new frmDelDocno; });
}

// Independent of the group above: registering one does not register the other.
void registerExistingWindows() {
    registerWindow(QStringLiteral("frm_Sys_BackUp"), [] { return new frm_Sys_BackUp; });
    registerWindow(QStringLiteral("frm_Sys_Restore"), [] { return new frm_Sys_Restore; });
    registerWindow(QStringLiteral("frm_sys_updateprogram"), [] { return new frm_sys_updateprogram; });
    registerWindow(QStringLiteral("frmAbout"), [] { return new frmAbout; });
}
