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

// Reads every option in a fixed order and checks the output paths. Returns
// 0, or after writing why to the standard error: 2 for a duration that is
// negative or not finite, no stop condition at all, an output or progress
// path naming a folder or socket, or a progress file that is the output; 3
// when no report file can be made where the output names (its folder is
// missing under a file, or not writable).
int read_simulation_options(SimulationOptions& options);
