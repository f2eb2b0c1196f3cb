// The simulation run's command-line options, read and checked before
// anything is set up or written.
#pragma once
#include <cstdint>
#include <string>

struct SimulationOptions {
    double hours = 4;              // "--hours_per_run"
    double duration_seconds = 0;   // simulated seconds; DBL_MAX when unlimited
    int32_t hours_per_run = 0;     // ceil(duration / 3600), 0 when unlimited
    int32_t max_level = 0;         // 0: no level limit
    int32_t run_index = 0;
    uint32_t seed = 0;
    bool auto_prestige = false;
    double dt = 1.0 / 30;          // within 1/240 .. 1/15
    std::string progress;          // empty: no progress file
    std::string output;
};

// Reads every option in a fixed order. Returns 0, or 2 after writing why to
// the standard error: a duration that is negative or not finite, or no stop
// condition at all.
int read_simulation_options(SimulationOptions& options);
