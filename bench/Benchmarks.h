#pragma once
// Every benchmark of the program; main lists them in the order they run.
#include "bench/Bench.h"

namespace bench {

Benchmark backupBenchmark();
Benchmark searchBenchmark();
Benchmark masterFormBenchmark();

}  // namespace bench
