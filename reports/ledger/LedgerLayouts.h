#pragma once
// The layouts of the ledger balance reports, each a declaration on the listing frame.
// Amounts are summed in fixed point as they print; a zero cell is blank where the
// layout says so.
#include "reportengine/ListingFrame.h"

#include <memory>

namespace reports {

// "Dsr_Gl_Trial": brought forward netted to one side, the period's debits and credits,
// the balance carried forward, and the six column totals.
std::unique_ptr<rpt::Report> makeTrialBalance(const rpt::ReportParams& p);

// "Dsr_Gl_Trial_3": brought forward, three months headed by the options "lblMonth1" to
// "lblMonth3", and the closing balance, which always prints.
std::unique_ptr<rpt::Report> makeTrialThree(const rpt::ReportParams& p);

// "Dsr_Gl_Trial_12" (A4 landscape): the twelve periods headed by the options
// "lblMonth1" to "lblMonth12", titled with the year as the list shows it ("cboYear.text").
std::unique_ptr<rpt::Report> makeTrialTwelve(const rpt::ReportParams& p);

// The statements that split each account's balance into a debit or a credit column.
enum class BalanceSplit {
    BalanceSheet,   // "Dsr_Gl_Balance"
    ProfitAndLoss,  // "Dsr_Gl_Profit_Lost"
    Worksheet,      // "Dsr_Gl_WorkSheet": the trial balance, profit-and-loss and balance-sheet pairs
    LedgerSummary,  // "Dsr_Gl_GeneralLedger_Summary": totals only, no difference line
};
std::unique_ptr<rpt::Report> makeBalanceSplit(BalanceSplit kind, const rpt::ReportParams& p);

// "Dsr_Gl_GeneralLedger": per account its brought-forward balance, its lines with their
// department, project and running balance, and the account balanced off.
std::unique_ptr<rpt::Report> makeGeneralLedger(const rpt::ReportParams& p);

// "Dsr_Gl_Movement": debits and credits per account, titled with the journal choice.
std::unique_ptr<rpt::Report> makeAccountMovement(const rpt::ReportParams& p);

}  // namespace reports
