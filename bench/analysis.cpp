// The economy analysis on the real content. Target: the whole purchase
// simulation (naive run and six strategy runs) within 10 s on one core.
// - BM_PurchaseSimulation: run_purchase_simulation, naive run and strategies;
//   peak_rss_mb is the process's peak resident memory after it (the naive
//   run keeps every purchase point until the report is released).
// - BM_StrategyComparison: the six strategy runs alone; the naive run's time
//   is the difference of the two.
// - BM_Strategy/<id>: one strategy run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "content/game_content.h"
#include "headless/purchase_simulation.h"

namespace {

double peak_rss_mb() {
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_PurchaseSimulation(benchmark::State& state) {
    init_content_tables();
    int32_t purchases = 0;
    for (auto _ : state) {
        AnalysisReport report;
        run_purchase_simulation(report);
        purchases = report.purchase_count;
        benchmark::DoNotOptimize(report.purchase_points.data());
    }
    state.counters["naive_purchases"] = purchases;
    state.counters["peak_rss_mb"] = peak_rss_mb();
}
BENCHMARK(BM_PurchaseSimulation)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StrategyComparison(benchmark::State& state) {
    init_content_tables();
    for (auto _ : state) {
        AnalysisReport report;
        run_strategy_comparison(report);
        benchmark::DoNotOptimize(report.strategy_results.data());
    }
}
BENCHMARK(BM_StrategyComparison)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Strategy(benchmark::State& state) {
    init_content_tables();
    int32_t purchases = 0;
    for (auto _ : state) {
        StrategyResult result;
        simulate_strategy(purchase_strategies[state.range(0)], result);
        purchases = result.points.back().purchases;
    }
    state.counters["purchases"] = purchases;
}
BENCHMARK(BM_Strategy)->DenseRange(0, purchase_strategy_count - 1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
