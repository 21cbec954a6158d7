#pragma once
// Registers the company settings windows with the window registry.

// "frm_Sys_Constant" (menu 1.19) and, when nothing has registered it yet, the structure
// update window "frm_sys_updateprogram" that the maintenance menu opens.
void registerSettingsWindows();
