#pragma once
// Registers the ledger forms (set-up and posting layouts) with the menu window registry.

// Called once by the main window before its menus open windows.
void registerLedgerWindows();
