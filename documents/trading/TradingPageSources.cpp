/*
 * Adapts a trading document to the shapes that the ledger page and the payment pages work with.
 * TradingPaymentSource stores a function, not a document, and calls it anew for each answer that
 * depends on the document, so edits made in the form since the last question are seen. The payment
 * rules themselves are left to cashpayment.
 */
#include "documents/trading/TradingPageSources.h"

#include "documents/trading/CashPayment.h"

// The form's window name comes with the source.
VoucherHeading voucherHeading(const TradingDocument& d) {
    VoucherHeading h;
    h.docno = d.docno;
    h.docdate = d.docdate;
    h.description = d.description;
    h.taxno = d.taxno;
    // For a kind without a payment tab h.payments keeps its default, so the heading carries no
    // cash, transfer or cheques.
    if (cashpayment::hasPaymentTab(d.kind))
        h.payments = VoucherPayments{d.payCash, d.payTransfer, d.transferBookId, cashpayment::receivesCheques(d.kind),
                                     d.cheques};
    return h;
}

std::optional<postings::ProposedVoucher> proposedVoucher(TradingVoucherBuilder& builder, const TradingDocument& doc) {
    return builder.propose(doc);
}

std::optional<postings::ProposedVoucher> proposedVoucher(TradingVoucherBuilder& builder, const TradingDocument& doc,
                                                         int editedRow) {
    return builder.propose(doc, editedRow);
}

TradingPaymentSource::TradingPaymentSource(Connection& conn, TradingKind kind,
                                           std::function<TradingDocument()> document)
    : m_conn(conn), m_kind(kind), m_document(std::move(document)) {}

postings::ChequeDirection TradingPaymentSource::direction() const {
    return cashpayment::receivesCheques(m_kind) ? postings::ChequeDirection::Received
                                                : postings::ChequeDirection::Issued;
}

QString TradingPaymentSource::personid() const { return m_document().personid.trimmed(); }

Decimal TradingPaymentSource::transferRemainder() const { return cashpayment::paymentRemainder(m_document(), false); }

// The cheques on the page may be ahead of the document, so payCheque is first recomputed from them
// in a copy. The form's own document is not altered.
Decimal TradingPaymentSource::chequeRemainder(const DocumentLines& cheques, int row) const {
    TradingDocument d = m_document();
    d.payCheque = cashpayment::chequeTotal(d.kind, cheques);
    return cashpayment::chequeRemainder(d, cheques, row);
}

ChequeSearch TradingPaymentSource::earlierChequeSearch() const {
    return cashpayment::earlierChequeSearch(m_document());
}

EarlierCheques TradingPaymentSource::earlierCheques(const QString& chqno) const {
    return cashpayment::earlierCheques(m_conn, m_document(), chqno);
}

// Filled by position: the order must match the members of BankPayments. setBankPayments() writes
// the same five values back, so a new member belongs in both.
BankPayments bankPayments(const TradingDocument& d) {
    return {d.transferBookId, d.payTransfer, d.transferFee, d.cheques, d.payCheque};
}

void setBankPayments(TradingDocument& d, const BankPayments& p) {
    d.transferBookId = p.transferBookId;
    d.payTransfer = p.transfer;
    d.transferFee = p.fee;
    d.cheques = p.cheques;
    d.payCheque = p.cheque;
}
