#pragma once
// Registers the sales and purchase document forms and the sales price list with the menu
// window registry.

// Called once by the main window before its menus open windows.
void registerTradingWindows();
