#pragma once
// Registers the stock document forms and the stock cost calculation with the menu window registry.

// Called once by the main window before its menus open windows.
void registerStockWindows();
