#pragma once
// A debt document behind the ledger page: each question reads the document as its form
// holds it at that moment.
#include "documents/VoucherSource.h"
#include "documents/debts/DebtDocument.h"

#include <functional>

class DebtVoucherSource : public VoucherSource {
public:
    DebtVoucherSource(Connection& conn, std::function<DebtDocument()> document);

    VoucherHeading heading() const override;
    postings::PostingSource postingSource() const override;
    std::optional<postings::ProposedVoucher> proposeVoucher() override;
    void forgetAccounts() override {}

private:
    Connection& m_conn;
    std::function<DebtDocument()> m_document;
};
