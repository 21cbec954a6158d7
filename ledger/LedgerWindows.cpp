#include "ledger/LedgerWindows.h"

#include "forms/MenuRegistry.h"

void registerLedgerWindows() {}
