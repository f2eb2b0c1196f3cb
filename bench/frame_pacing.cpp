// Frame pacing of the limiter at caps 60 and 144: the spread of the intervals
// between limiter exits around the target, as median and 99th percentile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/clock.h"
#include "platform/frame_driver.h"

static void BM_FramePacing(benchmark::State& state) {
    frame_rate_cap = int(state.range(0));
    const double target_ms = 1000.0 / frame_rate_cap;
    std::vector<double> deviations;
    destroy_frame_timer();
    frame_limiter_wait();
    uint64_t last = now_ns();
    for (auto _ : state) {
        frame_limiter_wait();
        uint64_t now = now_ns();
        deviations.push_back(std::fabs(double(now - last) / 1e6 - target_ms));
        last = now;
    }
    std::sort(deviations.begin(), deviations.end());
    state.counters["median_dev_ms"] = deviations[deviations.size() / 2];
    state.counters["p99_dev_ms"] = deviations[size_t(double(deviations.size() - 1) * 0.99)];
}
BENCHMARK(BM_FramePacing)->Arg(60)->Arg(144)->Iterations(300)->Unit(benchmark::kMillisecond);
