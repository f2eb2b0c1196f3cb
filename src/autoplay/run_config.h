// What the headless runner was asked for, kept where the auto-player and the
// frame update can read it without reaching up into the runner.
#pragma once
#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "autoplay/run_records.h"

// The configuration of the simulation run, emptied at every run start.
struct HeadlessRunConfig {
    std::vector<RunRecord> finished_runs;
    int32_t total_runs = 0;
    int32_t run_counter = 0;    // counted only by an in-window batch of runs
    int32_t hours_per_run = 0;  // 0 when only a level limit was asked for
    std::string name;
    bool auto_prestige = false;
    int32_t max_level = 0;  // 0: no level limit
    bool batch_run = false;
    bool stop_requested = false;  // ends the loop at its next pass
    uint32_t seed = 0;
    double duration_seconds = 0;  // a headless run's simulated seconds, at most 100,000 hours
    double wall_time_seconds = 0;
    bool headless = false;  // the report is written compact
};
extern HeadlessRunConfig headless_run_config;
