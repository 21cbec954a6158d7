#pragma once
// The ageing rule of the debt statements: where a debt's open amount stands as at a
// date, not yet due or in one of five overdue intervals whose upper limits the user sets
// (the fifth takes what lies beyond the fourth, or in a gap limits that do not rise
// leave). Day counts and limits are wide integers: no due date is too far off.
#include <QDate>
#include <QString>

#include <array>

namespace reports {

enum class AgeColumn { None = -1, NotDue = 0, Interval1, Interval2, Interval3, Interval4, Interval5 };

struct AgeLimits {
    std::array<qint64, 4> upper{30, 60, 90, 120};
    // Interval k (1 to 4) reaches from the limit before it plus one (1 for the first) to
    // its own limit.
    qint64 lower(int k) const { return k == 1 ? 1 : upper[k - 2] + 1; }
    // "1 - 30 วัน" ... "91 - 120 วัน", "เกิน 120 วัน" (k = 1 to 5).
    QString caption(int k) const;
};

// The column of a debt due on `due` as at `asAt`: none without a due date (null or the
// empty date of 1900), not due when the due date is the as-at date or later, else the
// first interval 1 to 4 holding its days overdue, else interval 5.
AgeColumn ageColumn(const QDate& due, const QDate& asAt, const AgeLimits& limits);

}  // namespace reports
