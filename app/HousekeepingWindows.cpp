#include "HousekeepingWindows.h"

#include "MenuRegistry.h"
#include "frmChangeAccnoTrans.h"
#include "frmChangeBookID.h"
#include "frmCleanTransGL.h"
#include "frmClear.h"
#include "frmDelDocno.h"
#include "frm_Sys_ExportDB.h"
#include "frm_Sys_ImportDB.h"

void us_register_housekeeping_windows() {
    us_register_window(QStringLiteral("frm_Sys_ExportDB"), [] { return new frm_Sys_ExportDB; });
    us_register_window(QStringLiteral("frm_Sys_ImportDB"), [] { return new frm_Sys_ImportDB; });
    us_register_window(QStringLiteral("frmClear"), [] { return new frmClear; });
    us_register_window(QStringLiteral("frmChangeAccnoTrans"), [] { return new frmChangeAccnoTrans; });
    us_register_window(QStringLiteral("frmCleanTransGL"), [] { return new frmCleanTransGL; });
    us_register_window(QStringLiteral("frmChangeBookID"), [] { return new frmChangeBookID; });
    us_register_window(QStringLiteral("frmDelDocno"), [] { return new frmDelDocno; });
}
