/*
 * Gathers the modules' window registrations into one call, so the program's start-up need not know
 * each module.
 */
#include "sumvera/AppWindows.h"

#include "bank/BankWindows.h"
#include "debts/DebtWindows.h"
#include "ledger/LedgerWindows.h"
#include "masters/MasterWindows.h"
#include "masters/SettingsWindows.h"
#include "popups/PopupWindows.h"
#include "reports/ReportWindows.h"
#include "stock/StockWindows.h"
#include "sumvera/HousekeepingWindows.h"
#include "tools/ToolWindows.h"
#include "trading/TradingWindows.h"
#include "vat/VatWindows.h"

// registerExistingWindows() is not called directly here, though it sits beside
// registerHousekeepingWindows(); the backup, restore, update and about windows depend on that
// separate call.
void registerAppWindows() {
    registerMasterWindows();
    registerLedgerWindows();
    registerTradingWindows();
    registerStockWindows();
    registerDebtWindows();
    registerBankWindows();
    registerVatWindows();
    registerSettingsWindows();
    registerHousekeepingWindows();
    registerReportWindows();
    registerPopupWindows();
    registerToolWindows();
}
