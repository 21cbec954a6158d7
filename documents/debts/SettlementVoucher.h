#pragma once
// The voucher a settlement proposes from its side's pattern ($SAL08 or $PUR08 for goods,
// $SAL09 or $PUR09 for services), and the settlement behind the shared ledger page.
#include "documents/PaymentLines.h"
#include "documents/VoucherSource.h"
#include "documents/debts/Settlement.h"

#include <functional>

class Connection;

// The amounts the patterns read from the settlement.
postings::DocumentAmounts settlementAmounts(const Settlement& s);
// The split of the money that the remainder keys (F9, "<--") balance.
CashPayments settlementCashPayments(const Settlement& s);
// The pattern of the settlement's product type.
QString settlementPattern(const Settlement& s);
// None when the pattern is not on file. Throws SvError.
std::optional<postings::ProposedVoucher> proposeSettlementVoucher(Connection& conn, const Settlement& s);

// The voucher a save of the settlement stages, by the rule of stagedFrom(): the entry as
// typed or as stored, else the pattern's proposal (with the settlement's description).
// `unchangedStored`: the stored settlement is saved unchanged. Refused (DocumentFault,
// on the ledger page) when the settlement posts an amount and its voucher (typed, kept or
// proposed) states nothing. None when it does not post or its pattern has no rows. Throws
// SvError on a failed read.
std::optional<postings::StagedVoucher> settlementVoucher(Connection& conn, const Settlement& s,
                                                         bool unchangedStored = false);

VoucherHeading voucherHeading(const Settlement& s);
std::optional<postings::ProposedVoucher> proposedVoucher(postings::PatternProposer& proposer, const Settlement& s);

using SettlementVoucherSource = DocumentVoucherSource<Settlement>;
