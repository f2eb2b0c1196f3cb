// The two headless runners and the simulation run's configuration. A
// simulation plays one whole game at a fixed step through the ordinary game
// code, with the auto-player deciding, and publishes a run report.
#pragma once
#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "headless/run_records.h"

// The configuration of the simulation run, emptied at every run start.
struct HeadlessRunConfig {
    std::vector<RunRecord> finished_runs;
    int32_t total_runs = 0;
    int32_t run_counter = 0;    // counted only by an in-window batch of runs
    int32_t hours_per_run = 0;  // 0 when the duration is unlimited
    std::string name;
    bool auto_prestige = false;
    int32_t max_level = 0;  // 0: no level limit
    bool batch_run = false;
    bool stop_requested = false;  // ends the loop at its next pass
    uint32_t seed = 0;
    double duration_seconds = 0;  // DBL_MAX when unlimited
    double wall_time_seconds = 0;
    bool headless = false;  // the report is written compact
};
extern HeadlessRunConfig headless_run_config;

// The simulation: 0 the final report was published, 2 bad or missing input,
// 3 the final report was not published; or the battle suite's code. The run
// ends at its next pass once `stop` is non-zero (a stop signal) and publishes
// as at any other end.
int run_headless_simulation(const volatile int& stop);
// Exit code: 0, 2 or 4 (report failed).
int run_headless_report();

// The seed a run index derives when no seed is given.
uint32_t default_run_seed(int32_t run_index);
// Wall-clock nanoseconds for the runner's checkpoints; tests replace it.
extern uint64_t (*headless_clock_ns)();


// A battle-suite fight is running: no fight is judged (levels do not end),
// the auto-player rests, and the juggernauts' detonations are counted.
extern bool battle_suite_active;
extern int32_t suite_detonations;
