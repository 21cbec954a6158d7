#pragma once
// Registers the pop-up windows that the main window's menus open (the bulk voucher
// printing, the supplier and customer letters), and installs the program's template
// choice, the report dialogs' export file choice and the preview's printer choice.
void registerPopupWindows();
