#pragma once
// Registers the report dialogs of this module with the window registry, under the
// names the menu items open.
void registerReportWindows();
