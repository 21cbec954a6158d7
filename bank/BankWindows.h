#pragma once
// Registers the bank windows under their names.
void registerBankWindows();
