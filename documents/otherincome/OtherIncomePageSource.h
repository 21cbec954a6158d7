#pragma once
// An other income or expense behind the ledger page: each question reads the document
// as its form holds it at that moment; the proposal comes from its user template.
#include "documents/VoucherSource.h"
#include "documents/otherincome/OtherIncomeExpense.h"

VoucherHeading voucherHeading(const OtherIncomeExpense& doc);
// The template's proposal; none for a template not on file. A document whose amounts
// cannot be worked out (a negative rate) proposes nothing.
std::optional<postings::ProposedVoucher> proposedVoucher(postings::PatternProposer& proposer,
                                                         const OtherIncomeExpense& doc);

using OtherIncomeVoucherSource = DocumentVoucherSource<OtherIncomeExpense>;
