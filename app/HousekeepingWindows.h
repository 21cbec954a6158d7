#pragma once
// Registers the housekeeping windows with the window registry under the names the menus use.
void us_register_housekeeping_windows();
