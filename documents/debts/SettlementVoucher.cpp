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

sales::CashPayments settlementCashPayments(const Settlement& s) {
    sales::CashPayments p;
    p.grandTotal = s.grandTotal();
    // A payment pays its other expense on top and counts its other income as a means.
    p.otherIncome = s.receives() ? s.incomeOther : s.payOther;
    p.cheques = s.payCheque;
    p.cash = s.payCash;
    p.transfer = s.payTransfer;
    p.otherPayments = s.receives() ? s.payOther : s.incomeOther;
    p.withholding = s.payWithholding;
    return p;
}

QString settlementPattern(const Settlement& s) {
    const SettlementKind& k = s.kind();
    return s.productType == 0 ? k.firstPattern : k.lastPattern;
}

std::optional<postings::ProposedVoucher> proposeSettlementVoucher(Connection& conn, const Settlement& s) {
    const QString id = settlementPattern(s);
    const std::optional<postings::StoredPattern> pattern = postings::loadVoucherPattern(conn, id);
    if (!pattern) return std::nullopt;
    postings::ProposedVoucher v{pattern->bookid, pattern->branchid, pattern->description, {}};
    const postings::PatternLayout* layout = postings::patternLayout(id);
    if (!layout) return v;
    const int rows = int(pattern->rows.size());
    using postings::AccountFrom;
    const postings::Account person = postings::layoutUses(*layout, rows, AccountFrom::Person)
                                         ? postings::personAccount(conn, s.side, s.personid.trimmed())
                                         : postings::Account{};
    const postings::Account book = postings::layoutUses(*layout, rows, AccountFrom::BankBook)
                                       ? postings::bankBookAccount(conn, s.transferBookId.trimmed())
                                       : postings::Account{};
    v.lines = postings::fillPattern(*layout, pattern->rows, settlementAmounts(s), person, book);
    return v;
}

VoucherHeading SettlementVoucherSource::heading() const {
    const Settlement s = m_document();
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

std::optional<postings::ProposedVoucher> SettlementVoucherSource::proposeVoucher() {
    return proposeSettlementVoucher(m_conn, m_document());
}
