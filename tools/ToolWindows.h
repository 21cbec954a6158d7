#pragma once
// Registers the repair and conversion windows under their names. The maintenance panel
// (masters/mMaintenance.cpp), the add-in menu and the upgrade window open them by name.
void registerToolWindows();
