#pragma once
// The bank-book reports' layouts on the listing frame (margins of section "CHQ"): the
// five bank-document listings, one declaration row each; the balances as at a date; the
// bank statement, each book on a page of its own.
#include "documents/bank/BankKinds.h"
#include "reportengine/ListingFrame.h"

#include <memory>

namespace reports {

// A listing of one kind of bank document, grouped by date.
struct BankListingDecl {
    BankKind kind;
    QString form;     // its dialog ("Rep_Chq_Deposit")
    QString caption;  // the dialog's caption
    QString layout;   // "Dsr_Chq_Deposit"
    QString title;    // the layout's title
    QString view;     // the rows ("v_chq_rep_deposit")
    // A transfer between two books, with a cheque number.
    bool transfer() const { return bankKind(kind).twoBooks; }
    // Income and charges list the tax withheld.
    bool withholding() const { return bankKind(kind).withholding; }
};
const QVector<BankListingDecl>& bankListings();
// The row of the dialog of that name; nullptr for another name.
const BankListingDecl* bankListing(const QString& form);

std::unique_ptr<rpt::Report> makeBankListingLayout(const BankListingDecl& d, const rpt::ReportParams& p);
// Over balanceQuery's rows.
std::unique_ptr<rpt::Report> makeBalanceLayout(const rpt::ReportParams& p);
// Over statementQuery's rows.
std::unique_ptr<rpt::Report> makeStatementLayout(const rpt::ReportParams& p);

}  // namespace reports
