#pragma once
// The vouchers the verification and the posting flag (a line on an account the chart lacks,
// debits and credits that differ, a line on a control account), noted in a scratch table
// of the run, and their listings.
#include "core/SqlCondition.h"
#include "ledger/LedgerRuns.h"

#include <QString>

class Connection;

namespace ledgerrows {

// The scratch table of the flagged vouchers (book, number, kind).
extern const QString kFlagged;
enum FlagKind { kMissingKind = 1, kUnbalancedKind = 2, kControlKind = 3 };

// Notes the flagged vouchers of the ranges in kFlagged; with `control` also those with a
// line on a control account. Given `keys` (a select of book and number), only those vouchers
// are looked at, and noted in the kFlagged made before.
// Returns how many it noted.
int flagVouchers(Connection& conn, const VoucherRanges& r, bool control, const SqlCondition& keys = {});
// The lines with their voucher of the vouchers flagged with a kind whose account passes
// the test: date, number, book, account, description.
RunRows linesOnAccounts(Connection& conn, const VoucherRanges& r, const QString& accountTest, bool distinct,
                        FlagKind flagged);
// The tests of a line (alias l) on an account the chart lacks, and on a control account.
extern const QString kMissingAccount;
extern const QString kControlAccount;
// The flagged unbalanced vouchers: date, number, book, description.
RunRows flaggedUnbalanced(Connection& conn);

}  // namespace ledgerrows
