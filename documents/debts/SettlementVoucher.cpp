/*
 * Turns a settlement into what the ledger needs: the amounts a pattern reads, the pattern's
 * proposal and the voucher a save stages. The settlement's kind and product type choose the
 * pattern, whose proposal calls back for the amounts and for the accounts it uses.
 * settlementVoucher() prefers the entry typed or kept by hand and proposes afresh only without
 * one, then refuses an empty voucher for a settlement that has an amount.
 */
#include "documents/debts/SettlementVoucher.h"

postings::DocumentAmounts settlementAmounts(const Settlement& s) {
    postings::DocumentAmounts a;
    a.total = s.total();
    a.discount = s.discountTaken();
    a.afterDiscount = s.grandTotal();
    a.grandTotal = s.grandTotal();
    a.vat = s.vat();
    a.withholding = s.payWithholding;
    a.cash = s.payCash;
    a.cheques = s.payCheque;
    a.transfer = s.payTransfer;
    a.transferFee = s.transferFee;
    // The person of a receipt buys, of a payment sells: the flag names who bears the fee.
    a.feeBySeller = s.feeBySeller;
    a.otherExpenses = s.payOther;
    a.otherIncome = s.incomeOther;
    return a;
}

CashPayments settlementCashPayments(const Settlement& s) {
    CashPayments p;
    p.grandTotal = s.grandTotal();
    // A payment pays its other expense on top and counts its other income as a means.
    p.otherIncome = s.receives() ? s.incomeOther : s.payOther;
    p.cheques = s.payCheque;
    p.cash = s.payCash;
    p.transfer = s.payTransfer;
    // The two swap with the side: with 50 of other income and 20 of other expense, a receipt gives
    // otherIncome 50 and otherPayments 20, a payment otherIncome 20 and otherPayments 50.
    p.otherPayments = s.receives() ? s.payOther : s.incomeOther;
    p.withholding = s.payWithholding;
    return p;
}

QString settlementPattern(const Settlement& s) {
    const SettlementKind& k = s.kind();
    return s.productType == 0 ? k.firstPattern : k.lastPattern;
}

std::optional<postings::ProposedVoucher> proposedVoucher(postings::PatternProposer& proposer, const Settlement& s) {
    using postings::AccountFrom;
    return proposer.propose(settlementPattern(s), [&](const postings::PatternUse& use, postings::DocumentAmounts& a,
                                                      postings::PatternAccounts& accounts) {
        // The amounts are handed over whole, but an account is looked up only when the pattern's
        // rows use it, which spares the other reads.
        a = settlementAmounts(s);
        if (use.uses(AccountFrom::Person)) accounts.person = proposer.personAccount(s.side, s.personid);
        if (use.uses(AccountFrom::BankBook)) accounts.bankBook = proposer.bankBookAccount(s.transferBookId);
    });
}

std::optional<postings::ProposedVoucher> proposeSettlementVoucher(Connection& conn, const Settlement& s) {
    postings::PatternProposer proposer(conn);
    return proposedVoucher(proposer, s);
}

VoucherHeading voucherHeading(const Settlement& s) {
    VoucherHeading h;
    h.formName = s.kind().windowName;
    h.docno = s.docno;
    h.docdate = s.docdate;
    h.description = s.description;
    h.taxno = s.taxno;
    VoucherPayments p;
    p.cash = s.payCash;
    p.transfer = s.payTransfer;
    p.transferBookId = s.transferBookId;
    p.receivedCheques = s.receives();
    p.cheques = s.cheques;
    h.payments = p;
    return h;
}

std::optional<postings::StagedVoucher> settlementVoucher(Connection& conn, const Settlement& s, bool unchangedStored) {
    if (!s.ledger.post) return std::nullopt;
    std::optional<postings::StagedVoucher> v = typedVoucher(s.ledger, unchangedStored);
    if (!v) {
        const std::optional<postings::ProposedVoucher> p = proposeSettlementVoucher(conn, s);
        if (!p) return std::nullopt;  // a pattern without rows proposes nothing to stage
        v.emplace();
        v->book = p->bookid;
        v->branchid = p->branchid;
        v->lines = stagedRows(p->lines);
        if (s.ledger.fixDescription) v->description = s.ledger.description;  // locked on the page
    }
    // A settlement whose grand total is zero may have an empty voucher: it passes here and then
    // stages nothing. With an amount, the empty voucher is refused.
    if (!s.grandTotal().isZero())
        if (const std::optional<DocumentFault> f = emptyVoucherFault(v->lines)) throw *f;
    if (v->lines.isEmpty()) return std::nullopt;
    return v;
}
