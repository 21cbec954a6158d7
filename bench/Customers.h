#pragma once
// The customer table that the search window and master-form benchmarks fill.
#include <QString>
#include <QVariantList>

class Connection;

namespace bench {

// Key of the n-th customer ("B000042"); keys sort in the order of n.
QString customerKey(int n);
// Name of the n-th customer: a six-digit number spread over the rows, so that name
// order differs from key order.
QString customerName(int n);
// tb_ar_person as the schema declares it, alone.
void createCustomerTable(Connection& conn);
// Customers from .. to - 1, in one transaction through one prepared insert of many rows,
// then the table analysed. The n-th customer's credit is (n % 5,000) times `creditUnit`
// baht, and a quarter.
void fillCustomers(Connection& conn, int from, int to, qint64 creditUnit = 1);

// The engine's bare keyset walk laying the marks the window lays sorted by a column (by
// name unless told), a mark every KeyedPager::kMarkRows rows from the first row: one statement
// prepared once, each step from the last mark (the column's sort keys are unique). The whole
// walk, its longest step and its longest stretch of as many marks as the window lays in a turn
// of idle time (one, or where the engine joins laterally the marks of a chained step), in ms;
// the marks laid. Each figure is the median over `walks` walks after one that warms: a walk's
// longest step is one step of it, which another process's work on the machine may stretch
// (one bare step of 20 ms, one walk in a run), so the median of the walks' longest stands run
// to run where one walk's does not; the window's turns are judged by the same statistic.
struct BareWalk {
    double ms = 0;
    double longestMs = 0;
    double longestTurnMs = 0;
    int marks = 0;
};
constexpr int kIdleWalks = 5;
BareWalk bareMarkWalk(Connection& conn, int walks = kIdleWalks);
BareWalk bareMarkWalk(Connection& conn, const QString& table, const QString& column, const QString& key,
                      int walks = kIdleWalks);

// The fastest of 30 runs of a prepared bare read of every row it gives, `values` bound.
double fastestBareRead(Connection& conn, const QString& sql, const QVariantList& values);

}  // namespace bench
