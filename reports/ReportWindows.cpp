/*
 * Pairs the name of each report window with a small callable that creates its dialog, and hands
 * both to registerWindow. A dialog comes into being only when its callable runs, so nothing is
 * built here. Families of similar reports are registered in loops over their declaration tables,
 * and the rest one by one, often as one class told apart by a flag or a side. The callables
 * outlive this function, so what they capture must too: some hold a copy of the name, others a
 * reference to a table row.
 */
#include "reports/ReportWindows.h"

#include "reports/bank/BankReportDialogs.h"
#include "reports/bank/ChequeReportDialogs.h"
#include "reports/debts/BillListings.h"
#include "reports/debts/DebtListings.h"
#include "reports/debts/DebtStatements.h"
#include "reports/debts/Labels.h"
#include "reports/debts/ReceiptListings.h"
#include "reports/ledger/LedgerReportDialogs.h"
#include "reports/stock/CostReportDialogs.h"
#include "reports/stock/InventoryReportDialogs.h"
#include "reports/system/SystemReportDialogs.h"
#include "reports/tax/VatReportDialogs.h"
#include "reports/trading/PurchaseReportDialogs.h"
#include "reports/trading/SalesAnalyses.h"
#include "reports/trading/SalesLookups.h"
#include "reports/trading/SalesRankings.h"
#include "reports/trading/SalesReportDialogs.h"
#include "session/MenuRegistry.h"

using namespace reports;

// The names are the keys by which the windows are found, so a name changed here must change where
// it is opened too. A new row in one of the tables looped over below is registered without an edit
// here.
void registerReportWindows() {
    // These eleven lists share makeMasterListDialog, which gets the name and so can tell which
    // list is wanted.
    for (const char* name : {"Rep_Sys_Bank", "Rep_Sys_Bankbranch", "Rep_Sys_Prefix", "Rep_Sys_Type_bankbook",
                             "Rep_Sys_Docruning", "Rep_Sys_Transport", "Rep_Sys_VenderCode", "Rep_Ic_ProductGroup",
                             "Rep_Ic_Store", "Rep_Ic_Unit", "Rep_Gl_Book"}) {
        // The names are plain ASCII, so reading them as Latin-1 gives the same text.
        const QString form = QString::fromLatin1(name);
        // The name is captured by value because the local `form` ends with each turn of the loop,
        // long before the callable runs.
        registerWindow(form, [form] { return makeMasterListDialog(form); });
    }
    registerWindow(QStringLiteral("Rep_Sys_BankBook"), [] { return new Rep_Sys_BankBook; });
    registerWindow(QStringLiteral("Rep_Sys_Person"), [] { return new Rep_Sys_Person; });
    registerWindow(QStringLiteral("RepList_Employee"), [] { return new RepList_Employee; });
    registerWindow(QStringLiteral("RepLogIn_LogOut"), [] { return new RepLogIn_LogOut; });
    registerWindow(QStringLiteral("Rep_Sys_Permission"), [] { return new Rep_Sys_Permission; });
    // Only the name is taken from the row, and the callable passes it to makeSalesListingDialog.
    // The callable therefore keeps working whatever happens to the row after this loop.
    for (const ListingDecl& d : salesListings()) {
        const QString form = d.form;
        registerWindow(form, [form] { return makeSalesListingDialog(form); });
    }
    for (const ListingDecl& d : purchaseListings()) {
        const QString form = d.form;
        registerWindow(form, [form] { return makePurchaseListingDialog(form); });
    }
    for (const AnalysisDecl& d : purchaseAnalyses()) {
        const QString form = d.form;
        registerWindow(form, [form] { return makePurchaseAnalysisDialog(form); });
    }
    registerWindow(QStringLiteral("Rep_Sal_Summary_Sale"), [] { return new Rep_Sal_Summary_Sale; });
    // The flag tells the two period summaries apart: false for the year, true for the month. The
    // side is left to its default here, while the purchase pair below passes Side::Purchase.
    registerWindow(QStringLiteral("Rep_Sal_Summary_Year"), [] { return new SalesPeriodSummaryDialog(false); });
    registerWindow(QStringLiteral("Rep_Sal_Summary_Month"), [] { return new SalesPeriodSummaryDialog(true); });
    registerWindow(QStringLiteral("Rep_Po_Summary_Year"),
                   [] { return new SalesPeriodSummaryDialog(false, Side::Purchase); });
    registerWindow(QStringLiteral("Rep_Po_Summary_Month"),
                   [] { return new SalesPeriodSummaryDialog(true, Side::Purchase); });
    registerWindow(QStringLiteral("Rep_Sal_Summary_Discount"), [] { return new Rep_Sal_Summary_Discount; });
    registerWindow(QStringLiteral("Rep_Sal_TopLow"), [] { return new Rep_Sal_TopLow; });
    // The purchase summary is the sales summary's class built with Side::Purchase, as the purchase
    // ranking on the next line is Rep_Sal_TopLow. A change to either class therefore shows in both
    // the sales and the purchase window.
    registerWindow(QStringLiteral("Rep_Po_Summary_Purchase"), [] { return new Rep_Sal_Summary_Sale(Side::Purchase); });
    registerWindow(QStringLiteral("Rep_Po_TopLow"), [] { return new Rep_Sal_TopLow(Side::Purchase); });
    for (const AnalysisDecl& d : salesAnalyses()) {
        const QString form = d.form;
        registerWindow(form, [form] { return makeSalesAnalysisDialog(form); });
    }
    // `form` is a reference to the list's element, but [form] copies the string it refers to, so
    // the callable does not depend on the list returned by stockListingForms().
    for (const QString& form : stockListingForms())
        registerWindow(form, [form] { return makeStockListingDialog(form); });
    // Here [&d] refers to the table's row itself, with no copy made. The table must live as long
    // as the callable can run, so countListings() has to keep returning lasting rows and not a
    // temporary container.
    for (const CountListingDecl& d : countListings()) registerWindow(d.form, [&d] { return new CountReportDialog(d); });
    registerWindow(QStringLiteral("Rep_Ic_TransferStock"), [] { return new Rep_Ic_TransferStock; });
    registerWindow(QStringLiteral("Rep_Ic_Product"), [] { return new Rep_Ic_Product; });
    registerWindow(QStringLiteral("Rep_Ic_PriceSale"), [] { return new Rep_Ic_PriceSale; });
    // One class serves both stock limits: true for the window of stock over its limit, false for
    // the one below.
    registerWindow(QStringLiteral("Rep_Ic_OverStock"), [] { return new StockLimitDialog(true); });
    registerWindow(QStringLiteral("Rep_Ic_DownStock"), [] { return new StockLimitDialog(false); });
    registerWindow(QStringLiteral("Rep_Ic_Remain"), [] { return new Rep_Ic_Remain; });
    registerWindow(QStringLiteral("Rep_Ic_Movement"), [] { return new Rep_Ic_Movement; });
    registerWindow(QStringLiteral("Rep_Ic_ProductRaw"), [] { return new Rep_Ic_ProductRaw; });
    // The flag is true for the average cost window and false for the other cost card.
    registerWindow(QStringLiteral("Rep_Ic_Cost"), [] { return new CostCardDialog(false); });
    registerWindow(QStringLiteral("Rep_Ic_CostAVG"), [] { return new CostCardDialog(true); });
    registerWindow(QStringLiteral("Rep_Ic_Remain_Average"), [] { return new Rep_Ic_Remain_Average; });
    registerWindow(QStringLiteral("Rep_Ic_Analyst_Profit_Average"), [] { return new Rep_Ic_Analyst_Profit_Average; });
    registerWindow(QStringLiteral("Rep_Gl_Trial"), [] { return new Rep_Gl_Trial; });
    registerWindow(QStringLiteral("Rep_Gl_Trial_3"), [] { return new Rep_Gl_Trial_3; });
    registerWindow(QStringLiteral("Rep_Gl_Trial_12"), [] { return new Rep_Gl_Trial_12; });
    registerWindow(QStringLiteral("Rep_Gl_GeneralLedger"), [] { return new Rep_Gl_GeneralLedger; });
    registerWindow(QStringLiteral("Rep_Gl_GeneralLedger_Sum"), [] { return new Rep_Gl_GeneralLedger_Sum; });
    registerWindow(QStringLiteral("Rep_Gl_Movement"), [] { return new Rep_Gl_Movement; });
    // The three statements are one dialog, and the BalanceSplit value passed decides which of them
    // it gives.
    registerWindow(QStringLiteral("Rep_Gl_WorkSheet"), [] { return new StatementDialog(BalanceSplit::Worksheet); });
    registerWindow(QStringLiteral("Rep_Gl_Balance"), [] { return new StatementDialog(BalanceSplit::BalanceSheet); });
    registerWindow(QStringLiteral("Rep_Gl_Profit_Lost"),
                   [] { return new StatementDialog(BalanceSplit::ProfitAndLoss); });
    // From here on the receivable and payable windows come in pairs that differ only in the side:
    // Side::Sales for the Ar names, Side::Purchase for the Ap ones.
    registerWindow(QStringLiteral("Rep_Ar_SummaryAr"), [] { return new BalanceDialog(Side::Sales); });
    registerWindow(QStringLiteral("Rep_Ap_SummaryAP"), [] { return new BalanceDialog(Side::Purchase); });
    registerWindow(QStringLiteral("Rep_Ar_CardAr"), [] { return new CardDialog(Side::Sales); });
    registerWindow(QStringLiteral("Rep_Ap_CardAp"), [] { return new CardDialog(Side::Purchase); });
    // The row is held by reference, so the table must outlast the callable, as for the count
    // listings above. The same holds for the other loops that capture &d.
    for (const OpeningBalanceListingDecl& d : openingBalanceListings())
        registerWindow(d.form, [&d] { return new OpeningBalanceDialog(d); });
    registerWindow(QStringLiteral("Rep_Ar_StatusAr"), [] { return new StatusDialog(Side::Sales); });
    registerWindow(QStringLiteral("Rep_Ap_StatusAp"), [] { return new StatusDialog(Side::Purchase); });
    registerWindow(QStringLiteral("Rep_Ar_AnalysisAge"), [] { return new AgeingDialog(Side::Sales); });
    registerWindow(QStringLiteral("Rep_Ap_AnalysisAge"), [] { return new AgeingDialog(Side::Purchase); });
    // The journal dialog is registered twice, and the flag is true for the name that ends in _C.
    registerWindow(QStringLiteral("Rep_Gl_Trans"), [] { return new JournalDialog(false); });
    registerWindow(QStringLiteral("Rep_Gl_Trans_C"), [] { return new JournalDialog(true); });
    for (const OtherIncomeListingDecl& d : otherIncomeListings())
        registerWindow(d.form, [&d] { return new OtherIncomeDialog(d); });
    registerWindow(QStringLiteral("Rep_Gl_Beginterm"), [] { return new Rep_Gl_Beginterm; });
    registerWindow(QStringLiteral("Rep_Gl_AccChart"), [] { return new Rep_Gl_AccChart; });
    for (const QString& form : chequeReportForms())
        registerWindow(form, [form] { return makeChequeReportDialog(form); });
    // The five names come from bankListings(), from Rep_Chq_Deposit to Rep_Chq_Expense. Its table
    // is static, but the name is still copied, since the factory function takes a name and not a
    // row.
    for (const BankListingDecl& d : bankListings()) {
        const QString form = d.form;
        registerWindow(form, [form] { return makeBankListingDialog(form); });
    }
    registerWindow(QStringLiteral("Rep_Chq_AccRemain"), [] { return new Rep_Chq_AccRemain; });
    registerWindow(QStringLiteral("Rep_Chq_BankStatement"), [] { return new Rep_Chq_BankStatement; });
    // False gives the SYS patterns and true the USER ones. Rep_Gl_Pattern below is a class of its
    // own and not a third setting of this flag.
    registerWindow(QStringLiteral("Rep_Gl_Pattern_SYS"), [] { return new VoucherPatternDialog(false); });
    registerWindow(QStringLiteral("Rep_Gl_Pattern_USER"), [] { return new VoucherPatternDialog(true); });
    registerWindow(QStringLiteral("Rep_Gl_Pattern"), [] { return new Rep_Gl_Pattern; });
    for (const VatListingDecl& d : vatListings()) registerWindow(d.form, [&d] { return new VatRegisterDialog(d); });
    for (const SettlementListingDecl& d : settlementListings())
        registerWindow(d.form, [&d] { return new SettlementListingDialog(d); });
    for (const BillListingDecl& d : billListings()) registerWindow(d.form, [&d] { return new BillListingDialog(d); });
    // Unlike the three tables before it, this one is captured by name, because
    // makeDebtListingDialog takes the form's name and not the row.
    for (const DebtListingDecl& d : debtListings()) {
        const QString form = d.form;
        registerWindow(form, [form] { return makeDebtListingDialog(form); });
    }
    registerWindow(QStringLiteral("Rep_Ar_Person"), [] { return new PersonListDialog(Side::Sales); });
    // This name has AP in capitals where the label window below has Ap. The string is a key and
    // must stay as the code that opens the window spells it.
    registerWindow(QStringLiteral("Rep_AP_Person"), [] { return new PersonListDialog(Side::Purchase); });
    registerWindow(QStringLiteral("Rep_Ar_Label"), [] { return new LabelDialog(Side::Sales); });
    registerWindow(QStringLiteral("Rep_Ap_Label"), [] { return new LabelDialog(Side::Purchase); });
}
