#pragma once
// A trading document behind the ledger page and the payment pages: each question reads
// the document as its form holds it at that moment.
#include "documents/PaymentSource.h"
#include "documents/VoucherSource.h"
#include "documents/trading/TradingDocument.h"
#include "documents/trading/TradingVoucher.h"

#include <functional>

class Connection;

VoucherHeading voucherHeading(const TradingDocument& doc);
std::optional<postings::ProposedVoucher> proposedVoucher(TradingVoucherBuilder& builder, const TradingDocument& doc);
// After an edit of that line alone since the builder's last proposal.
std::optional<postings::ProposedVoucher> proposedVoucher(TradingVoucherBuilder& builder, const TradingDocument& doc,
                                                         int editedRow);

// Built with the form's window name, for the voucher's print, and the line its user edited.
using TradingVoucherSource = DocumentVoucherSource<TradingDocument, TradingVoucherBuilder>;

// A cash sale's or cash purchase's payments.
class TradingPaymentSource : public PaymentSource {
public:
    TradingPaymentSource(Connection& conn, TradingKind kind, std::function<TradingDocument()> document);

    postings::ChequeDirection direction() const override;
    QString personid() const override;
    Decimal transferRemainder() const override;
    Decimal chequeRemainder(const DocumentLines& cheques, int row) const override;
    ChequeSearch earlierChequeSearch() const override;
    EarlierCheques earlierCheques(const QString& chqno) const override;

private:
    Connection& m_conn;
    TradingKind m_kind;
    std::function<TradingDocument()> m_document;
};

// The document's transfer and cheques with their amounts, and back.
BankPayments bankPayments(const TradingDocument& d);
void setBankPayments(TradingDocument& d, const BankPayments& p);
