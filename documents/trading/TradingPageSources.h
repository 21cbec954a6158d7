#pragma once
// A trading document behind the ledger page and the payment pages: each question reads
// the document as its form holds it at that moment.
#include "documents/PaymentSource.h"
#include "documents/VoucherSource.h"
#include "documents/trading/TradingDocument.h"
#include "documents/trading/TradingVoucher.h"

#include <functional>

class Connection;

class TradingVoucherSource : public VoucherSource {
public:
    // `formName`: the form's window name, for the voucher's print.
    TradingVoucherSource(Connection& conn, QString formName, std::function<TradingDocument()> document);

    VoucherHeading heading() const override;
    postings::PostingSource postingSource() const override;
    std::optional<postings::ProposedVoucher> proposeVoucher() override;
    void forgetAccounts() override;

private:
    QString m_formName;
    std::function<TradingDocument()> m_document;
    TradingVoucherBuilder m_builder;
};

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

// The document's transfer and cheques, and back.
BankPayments bankPayments(const TradingDocument& d);
void setBankPayments(TradingDocument& d, const BankPayments& p);
