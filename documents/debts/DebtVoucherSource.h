#pragma once
// A debt document behind the ledger page: its pattern (or user template) filled from the
// document as its form holds it at that moment.
#include "documents/VoucherSource.h"
#include "documents/debts/DebtDocument.h"

VoucherHeading voucherHeading(const DebtDocument& doc);
// The system pattern's proposal, else the user template's, mirrored for a document of the
// other sign than its kind's; none without either or when it is not on file. Throws SvError.
std::optional<postings::ProposedVoucher> proposedVoucher(postings::PatternProposer& proposer, const DebtDocument& doc);

using DebtVoucherSource = DocumentVoucherSource<DebtDocument>;
