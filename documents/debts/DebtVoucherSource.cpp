/*
 * Turns a debt document into a voucher heading and a proposed voucher. proposedVoucher has
 * patternVoucher fill a pattern or template with the document's current amounts, then exchanges
 * the sides when the document runs against its kind's patterns.
 */
#include "documents/debts/DebtVoucherSource.h"

#include <utility>

VoucherHeading voucherHeading(const DebtDocument& d) {
    VoucherHeading h;
    h.formName = d.row().windowName;
    h.docno = d.docno;
    h.docdate = d.docdate;
    h.description = d.description;
    h.taxno = d.taxno;
    return h;
}

namespace {

// Each line's debit and credit exchanged.
std::optional<postings::ProposedVoucher> mirrored(std::optional<postings::ProposedVoucher> v) {
    if (v)
        for (postings::VoucherLine& line : v->lines) std::swap(line.debit, line.credit);
    return v;
}

// The system pattern wins: with both codes filled, the template is not tried, even when the
// pattern proposes nothing.
std::optional<postings::ProposedVoucher> patternVoucher(postings::PatternProposer& proposer, const DebtDocument& doc) {
    const postings::DocumentAmounts amounts = doc.voucherAmounts();
    if (!doc.sysVou.trimmed().isEmpty())
        return proposer.propose(doc.sysVou.trimmed(), [&](const postings::PatternUse& use, postings::DocumentAmounts& a,
                                                          postings::PatternAccounts& accounts) {
            a = amounts;
            // The person's account is looked up just for a pattern that draws on it.
            if (use.uses(postings::AccountFrom::Person))
                accounts.person = proposer.personAccount(use.personSide(), doc.personid);
        });
    if (!doc.userVou.trimmed().isEmpty())
        return postings::proposeFromTemplate(proposer.connection(), doc.userVou.trimmed(), amounts);
    return std::nullopt;
}

}  // namespace

std::optional<postings::ProposedVoucher> proposedVoucher(postings::PatternProposer& proposer, const DebtDocument& doc) {
    std::optional<postings::ProposedVoucher> v = patternVoucher(proposer, doc);
    // An absent proposal passes through mirrored unchanged.
    return doc.againstPatterns() ? mirrored(std::move(v)) : v;
}
