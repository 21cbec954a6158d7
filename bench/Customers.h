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

}  // namespace bench
