#pragma once
// An other income or expense behind the ledger page: each question reads the document
// as its form holds it at that moment; the proposal comes from its user template.
#include "documents/VoucherSource.h"
#include "documents/otherincome/OtherIncomeExpense.h"

#include <functional>

class Connection;

class OtherIncomeVoucherSource : public VoucherSource {
public:
    OtherIncomeVoucherSource(Connection& conn, std::function<OtherIncomeExpense()> document);

    VoucherHeading heading() const override;
    postings::PostingSource postingSource() const override;
    // The template's proposal; none for a template not on file. A document whose amounts
    // cannot be worked out (a negative rate) proposes nothing.
    std::optional<postings::ProposedVoucher> proposeVoucher() override;
    void forgetAccounts() override {}

private:
    Connection& m_conn;
    std::function<OtherIncomeExpense()> m_document;
};
