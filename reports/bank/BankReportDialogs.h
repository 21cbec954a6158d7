#pragma once
// The bank-book report dialogs: the five bank-document listings (one dialog told its
// row), the balances as at a date and the bank statement, the last two over the one
// movement rule of BankMovements.h.
#include "reportengine/ReportDialog.h"
#include "reports/bank/BankLayouts.h"

namespace reports {

// Rep_Chq_Deposit, Rep_Chq_Draw, Rep_Chq_TransferBook, Rep_Chq_Income, Rep_Chq_Expense.
class BankListingDialog : public rpt::ReportDialog {
public:
    explicit BankListingDialog(const BankListingDecl& d);

    static rpt::ReportQuery listingQuery(const BankListingDecl& d, const rpt::ReportParams& p);

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;

private:
    BankListingDecl m_decl;
};
// The listing dialog of that form name; nullptr for another name.
rpt::ReportDialog* makeBankListingDialog(const QString& form);

// Rep_Chq_AccRemain: every book of a code range with its balance as at a date.
class Rep_Chq_AccRemain : public rpt::ReportDialog {
public:
    Rep_Chq_AccRemain();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
};

// Rep_Chq_BankStatement: the statement of every book of a code range over a date range.
class Rep_Chq_BankStatement : public rpt::ReportDialog {
public:
    Rep_Chq_BankStatement();

protected:
    rpt::ReportQuery query(const rpt::ReportParams& p) const override;
    std::unique_ptr<rpt::Report> makeReport(const rpt::ReportParams& p) const override;
};

}  // namespace reports
