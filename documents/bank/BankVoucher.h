#pragma once
// The voucher a bank document proposes from its kind's pattern, and the document behind
// the shared ledger page.
#include "documents/VoucherSource.h"
#include "documents/bank/BankDocument.h"

class Connection;

VoucherHeading voucherHeading(const BankDocument& doc);
// The kind's pattern filled with the document's amounts and its books' accounts; none
// when the pattern is not on file or has no rows. Throws SvError.
std::optional<postings::ProposedVoucher> proposedVoucher(postings::PatternProposer& proposer, const BankDocument& doc);

using BankVoucherSource = DocumentVoucherSource<BankDocument>;
