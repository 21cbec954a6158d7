#pragma once
// The layouts of the ledger balance reports, each a declaration on the listing frame.
// Amounts are summed in fixed point as they print; a zero cell is blank where the
// layout says so.
#include "core/Side.h"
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

// The journal listings' orders, as the dialog lists them: "วันที่เอกสาร", "เลขที่เอกสาร",
// "สมุดรายวัน".
enum class JournalOrder { Date = 0, Number = 1, Book = 2 };

// "Dsr_Gl_Trans_Orderby_Date", "Dsr_Gl_Trans_Orderby_Docno" and "Dsr_Gl_Trans_Orderby_BookID":
// each voucher a block (its header line, its lines, its debit and credit totals) within
// the leading column of the order; a voucher is its book and number. `cancelled`:
// "Dsr_Gl_Cancel_Orderby_Date", the archive of cancelled vouchers by date with each
// voucher's reason, under a fixed title.
std::unique_ptr<rpt::Report> makeJournalListing(JournalOrder order, bool cancelled, const rpt::ReportParams& p);
// The ORDER BY the listing's blocks need, over the journal line views.
QString journalListingOrder(JournalOrder order);

// "Dsr_Gl_Summary_trans_OrderBy_Date", "..._docno" and "..._BookID": one line per voucher
// with its total, the count and the grand total.
std::unique_ptr<rpt::Report> makeJournalSummary(JournalOrder order, const rpt::ReportParams& p);
QString journalSummaryOrder(JournalOrder order);

// "Dsr_Gl_Income_Orderby_Date", "Dsr_Gl_Income_Orderby_PersonID" and their expense twins:
// one line per document (amount after discount, discount, VAT, total), a repeated date
// or person blank, and the grand totals. By date the name column holds the person's
// name when `showName`, else the description.
std::unique_ptr<rpt::Report> makeOtherIncomeListing(bool expense, bool byPerson, bool showName,
                                                    const rpt::ReportParams& p);

// "Dsr_Gl_Beginterm": the opening-balance rows as stored, each side in its own column with
// its sum, under the category and account range.
std::unique_ptr<rpt::Report> makeOpeningBalances(const rpt::ReportParams& p);

// "Dsr_Gl_AccChart": the accounts by type, a page each, indented five blanks a step of
// their depth, each type closed with its count.
std::unique_ptr<rpt::Report> makeAccountChart(const rpt::ReportParams& p);

// "Dsr_Gl_Pattern_SYS" and, `user`, "Dsr_Gl_Pattern_USER": a block per pattern (or
// template) with its branch, book and name, its rows with the side ("DR", "  CR"), the
// row's description and account, and the count of blocks.
std::unique_ptr<rpt::Report> makeVoucherPatternListing(bool user, const rpt::ReportParams& p);

// "Dsr_Gl_Pattern": a block per journal pattern with its book and whether its amounts are
// percentages, its lines' accounts with the side that carries an amount, and the count of
// patterns.
std::unique_ptr<rpt::Report> makeJournalPatternListing(const rpt::ReportParams& p);

}  // namespace reports
