/*
 * Sums debits and credits separately; an empty voucher totals zero on both sides.
 */
#include "postings/VoucherLine.h"

namespace postings {

VoucherTotals totalsOf(const VoucherLines& lines) {
    VoucherTotals t;
    for (const VoucherLine& l : lines) {
        t.debit += l.debit;
        t.credit += l.credit;
    }
    return t;
}

}  // namespace postings
