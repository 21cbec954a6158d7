#pragma once
// Registers the housekeeping windows with the window registry under the names the menus use.
void us_register_housekeeping_windows();
// Registers the backup, restore, update and about windows; safe to call again.
void us_register_existing_windows();
