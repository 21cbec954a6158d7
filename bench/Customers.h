#pragma once
// The customer table that the search window and master-form benchmarks fill.
#include <QString>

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
// then the table analysed.
void fillCustomers(Connection& conn, int from, int to);

// The engine's bare keyset walk laying the marks the window lays sorted by name, a mark
// every KeyedPager::kMarkRows rows from the first row: one statement prepared once, each
// step from the last mark (the names are unique). The whole walk, its longest step and its
// longest stretch of as many marks as the window lays in a turn of idle time (one, or where
// the engine joins laterally the marks of a chained step), in ms; the marks laid.
struct BareWalk {
    double ms = 0;
    double longestMs = 0;
    double longestTurnMs = 0;
    int marks = 0;
};
BareWalk bareMarkWalk(Connection& conn);

}  // namespace bench
