#pragma once
// Registers the ledger set-up forms with the menu window registry.

// Called once by the main window before its menus open windows.
void registerLedgerWindows();
