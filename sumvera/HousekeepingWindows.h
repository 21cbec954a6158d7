#pragma once
// Registers the housekeeping windows with the window registry under the names the menus use.
void registerHousekeepingWindows();
// Registers the backup, restore, update and about windows; safe to call again.
void registerExistingWindows();
