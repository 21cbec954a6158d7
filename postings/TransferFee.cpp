/*
 * Works on the Decimal's raw scaled integer, so rounding and block count need no floating point.
 */
#include "postings/TransferFee.h"

#include <cstdint>

namespace postings {

Decimal proposedTransferFee(Decimal amount) {
    if (amount.isZero()) return Decimal();
    const std::int64_t raw = amount.raw();
    std::int64_t whole = raw / Decimal::kUnit;
    const std::int64_t rest = raw % Decimal::kUnit;
    const std::int64_t half = Decimal::kUnit / 2;
    const std::int64_t sign = raw < 0 ? -1 : 1;
    const std::int64_t restAbs = rest < 0 ? -rest : rest;
    // 10,000.50 stays at the even 10,000, one block, fee 30; 10,000.51 becomes 10,001, two blocks,
    // fee 40.
    if (restAbs > half || (restAbs == half && whole % 2 != 0)) whole += sign;
    std::int64_t blocks = whole / 10000;
    if (whole % 10000 != 0) ++blocks;
    return Decimal(20) + Decimal(10) * Decimal(static_cast<long long>(blocks));
}

}  // namespace postings
