#pragma once
// Registers the ledger forms with the menu window registry.

// Called once by the main window before its menus open windows.
void registerLedgerWindows();
