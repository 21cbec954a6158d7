/*
 * Keeps a table of window names with the function that creates each window, and passes every row
 * to the window registry. Nothing is created at registration; a window comes into being when its
 * factory is called. The two tax repairs use the same class and differ only in the descriptor
 * given to it.
 */
#include "tools/ToolWindows.h"

#include "session/MenuRegistry.h"
#include "tools/TaxRepairWindow.h"
#include "tools/frm_Sys_ChangeMasterFile.h"
#include "tools/frm_Sys_ImportDBFrom_PLM.h"
#include "tools/frm_Sys_SetAddressThaiEng.h"
#include "tools/frm_Sys_Transfer2_PlmGL.h"
#include "tools/frm_Sys_TransferBTCompany.h"
#include "tools/frm_tmp_Genconfig_Rpt.h"
#include "tools/frm_tmp_importvk.h"

#include <QVector>

namespace {

// The names are string literals read as Latin-1, so a new name should stay within that character
// set.
struct ToolWindow {
    const char* name;
    WindowFactory factory;
};

// One row per window: its name and how it is made.
QVector<ToolWindow> toolWindows() {
    return {
        {"frm_Sys_ChangeMasterFile", [] { return new frm_Sys_ChangeMasterFile; }},
        {"frm_Sys_UpdateMonthSend", [] { return new TaxRepairWindow(monthRepairDescriptor()); }},
        {"frm_tmp_deletevat", [] { return new TaxRepairWindow(noVatDescriptor()); }},
        {"frm_Sys_SetAddressThaiEng", [] { return new frm_Sys_SetAddressThaiEng; }},
        {"frm_tmp_Genconfig_Rpt", [] { return new frm_tmp_Genconfig_Rpt; }},
        {"frm_tmp_importvk", [] { return new frm_tmp_importvk; }},
        {"frm_Sys_TransferBTCompany", [] { return new frm_Sys_TransferBTCompany; }},
        {"frm_Sys_ImportDBFrom_PLM", [] { return new frm_Sys_ImportDBFrom_PLM; }},
        {"frm_Sys_Transfer2_PlmGL", [] { return new frm_Sys_Transfer2_PlmGL; }},
    };
}

}  // namespace

// The returned list lives until the loop ends, so the row references stay valid throughout.
void registerToolWindows() {
    for (const ToolWindow& w : toolWindows()) registerWindow(QString::fromLatin1(w.name), w.factory);
}
