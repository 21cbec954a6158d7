/*
 * Gives the shared ledger page a bank document's heading, and fills the voucher pattern of the
 * document's kind with its amounts and book accounts.
 */
#include "documents/bank/BankVoucher.h"

VoucherHeading voucherHeading(const BankDocument& d) {
    VoucherHeading h;
    h.formName = d.row().windowName;
    h.docno = d.docno;
    h.docdate = d.docdate;
    h.description = d.description;
    return h;
}

std::optional<postings::ProposedVoucher> proposedVoucher(postings::PatternProposer& proposer, const BankDocument& doc) {
    using postings::AccountFrom;
    return proposer.propose(doc.row().patternId, [&](const postings::PatternUse& use, postings::DocumentAmounts& a,
                                                     postings::PatternAccounts& accounts) {
        a = doc.amounts();
        // An account is looked up just when the pattern uses it, so a one-book pattern asks
        // nothing about otherBookId.
        if (use.uses(AccountFrom::BankBook)) accounts.bankBook = proposer.bankBookAccount(doc.bookId);
        if (use.uses(AccountFrom::OtherBankBook)) accounts.otherBankBook = proposer.bankBookAccount(doc.otherBookId);
    });
}
