#include "documents/DocumentTotals.h"

Decimal lineAmount(const TotalsLine& line) { return line.quantity * line.price - line.discount; }

DocumentTotals computeTotals(const TotalsInput& input) {
    DocumentTotals t;
    for (const TotalsLine& l : input.lines) {
        t.lineAmounts.append(lineAmount(l));
        t.linesTotal += t.lineAmounts.back();
    }
    t.discount = input.discount;
    t.afterDiscount = t.linesTotal - t.discount;
    t.base = t.afterDiscount.rounded(2);
    t.net = t.base + input.transport;
    return t;
}
