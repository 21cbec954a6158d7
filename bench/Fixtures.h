#pragma once
// Pieces the benchmarks' fixtures build their companies with.
#include "db/Connection.h"

namespace bench {

// A recursive WITH clause naming the whole numbers 0 to n − 1 as n(x).
QString numbersBelow(qint64 n);
// A recursive WITH clause naming the whole numbers from `from` to `to` − 1 as n(i).
QString numbersFrom(qint64 from, qint64 to);
// The table bench_days (n, d): the days of 2024 numbered from 0.
void fillDays(Connection& conn);

}  // namespace bench
