// format_number_short runs for every number on screen each frame.
#include <benchmark/benchmark.h>

#include "platform/strings.h"

static void BM_FormatNumberShort(benchmark::State& state) {
    double values[] = {12.5, 1534.0, 2.5e7, 9.99e11, 3.3e13, 1.5e16};
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(format_number_short(values[i++ % 6], 2));
}
BENCHMARK(BM_FormatNumberShort);
