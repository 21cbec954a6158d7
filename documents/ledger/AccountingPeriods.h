#pragma once
// The accounting year of the company (tb_gl_period) and its twelve periods
// (tb_gl_periodsub). The writes run inside the caller's transaction.
#include <QDate>
#include <QVector>

class Connection;
class ShownRows;

struct StoredPeriod {
    QDate begin;
    QDate end;
    bool locked = false;
};

namespace accountingPeriods {

// The periods of the year, in their order.
QVector<StoredPeriod> load(Connection& conn, int year);
// The same for the window that saves them: every period row, which its save replaces, kept in
// `shown` as read (their locks too).
QVector<StoredPeriod> load(Connection& conn, int year, ShownRows& shown);
// Replaces the stored year and its periods: the year starts on day and month.
void save(Connection& conn, int year, int month, int day, const QVector<StoredPeriod>& periods);
// Removes every period row.
void removePeriods(Connection& conn);

}  // namespace accountingPeriods
