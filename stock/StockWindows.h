#pragma once
// Registers the stock document forms with the menu window registry.

// Called once by the main window before its menus open windows.
void registerStockWindows();
