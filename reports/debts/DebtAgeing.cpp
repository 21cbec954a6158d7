/*
 * Finds a debt's ageing column from its days overdue and words the interval headings from the same
 * limits.
 */
#include "reports/debts/DebtAgeing.h"

namespace reports {

QString AgeLimits::caption(int k) const {
    if (k == 5) return QStringLiteral("เกิน %1 วัน").arg(upper[3]);
    // k counts from 1 but upper from 0: k = 2 gives 31 and upper[1], 60.
    return QStringLiteral("%1 - %2 วัน").arg(lower(k)).arg(upper[k - 1]);
}

AgeColumn ageColumn(const QDate& due, const QDate& asAt, const AgeLimits& limits) {
    if (!due.isValid() || due.year() == 1900 || !asAt.isValid()) return AgeColumn::None;
    const qint64 days = due.daysTo(asAt);
    if (days <= 0) return AgeColumn::NotDue;
    for (int k = 1; k <= 4; ++k)
        if (limits.lower(k) <= days && days <= limits.upper[k - 1]) return AgeColumn(k);
    return AgeColumn::Interval5;
}

}  // namespace reports
