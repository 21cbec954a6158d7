#pragma once
// The bank fee proposed for a transfer of an amount: 0 for no amount, otherwise 20 plus
// 10 for every started 10,000 of the amount rounded to a whole number (half to even).
// The transfer tab shows it as a proposal; the user may change it.
#include "core/Decimal.h"

namespace postings {

Decimal proposedTransferFee(Decimal amount);

}  // namespace postings
