#pragma once
// The accounting year a company test works in: its start and its periods, open or locked.
#include <QDate>
#include <QVector>

class Connection;

struct TestPeriod {
    int number;  // glperiod
    QDate first;
    QDate last;
    bool locked = false;
};

// The year (its start the first period's first day) and its periods.
void openPeriods(Connection& conn, const QVector<TestPeriod>& periods);
// The year 2024 as one open period.
void openPeriods(Connection& conn);
// Twelve open periods of a month each, the first from `start`.
QVector<TestPeriod> monthlyPeriods(const QDate& start);
