/*
 * Answers the ledger page from an income or expense held in memory: its heading fields, and a
 * voucher proposed from its template and computed amounts.
 */
#include "documents/otherincome/OtherIncomePageSource.h"

#include "core/SvError.h"

VoucherHeading voucherHeading(const OtherIncomeExpense& d) {
    VoucherHeading h;
    h.formName = d.row().windowName;
    h.docno = d.docno;
    h.docdate = d.docdate;
    h.description = d.description;
    h.taxno = d.taxno;
    return h;
}

std::optional<postings::ProposedVoucher> proposedVoucher(postings::PatternProposer& proposer,
                                                         const OtherIncomeExpense& d) {
    postings::DocumentAmounts amounts;
    try {
        amounts = d.templateAmounts();
    } catch (const SvError&) {
        // Only a failure to compute the amounts becomes no proposal; an error from the template
        // call below reaches the caller.
        return std::nullopt;
    }
    return postings::proposeFromTemplate(proposer.connection(), d.tempid.trimmed(), amounts);
}
