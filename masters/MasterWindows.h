#pragma once
// Registers the master-data forms with the menu window registry.

// Called once by the main window before its menus open windows.
void registerMasterWindows();
