#pragma once
// Ledger lines of a document (a journal voucher's, a staged voucher's): account, its
// name, debit, credit, department, project and five description lines.
#include "documents/DocumentLines.h"

namespace ledgerline {
enum Column { accno, accname, amountdr, amountcr, depid, projectid, desc_1 };
inline constexpr int kDescLines = 5;
}  // namespace ledgerline

// The descriptor of such lines, a list of at most `rows`.
LineDescriptor ledgerLineDescriptor(int rows);
