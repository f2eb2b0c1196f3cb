// The simulation run's command-line options, read and checked before
// anything is set up or written.
#pragma once
#include <cstdint>
#include <string>

#include "platform/files/output_target.h"

// The longest run a command line may ask for: 100,000 simulated hours, some
// eleven years of game time and weeks of computing even at the simulation's
// best speed (a few hundred simulated seconds a second). A longer value
// cannot be a request, only a typing error ("=1e9", a key held down). A run
// with a level limit and no duration stops there too, so that a level the
// auto-player never reaches cannot keep it going for ever.
inline constexpr double max_run_hours = 100'000;
inline constexpr double max_run_seconds = max_run_hours * 3600;

struct SimulationOptions {
    double hours = 4;              // "--hours_per_run"
    double duration_seconds = 0;   // simulated seconds; max_run_seconds when only a level limit stops the run
    int32_t hours_per_run = 0;     // ceil(duration / 3600), 0 when only a level limit was asked for
    int32_t max_level = 0;         // 0: no level limit
    int32_t run_index = 0;
    uint32_t seed = 0;
    bool auto_prestige = false;
    double dt = 1.0 / 30;          // within 1/240 .. 1/15
    std::string progress;          // empty: no progress file
    std::string output;
    // What the two paths resolve to, once: every check and every write of
    // the run acts on these.
    OutputTarget progress_target;
    OutputTarget report_target;
};

// Reads every option in a fixed order and checks the output paths. A value
// the run clamps (a negative hours, level limit or run index is 0; the step
// is kept within 1/240 .. 1/15) is taken, and the standard error says what
// the run uses instead. Returns 0, or after writing why to the standard
// error: 2 for a value out of its range (a duration past max_run_hours, a
// level limit or run index past 2147483647), no stop condition at all, an
// output or progress path naming a folder or socket or not valid UTF-8, or a
// progress file that is the output; 3 when no report file can be made where
// the output names (its folder is missing under a file, or not writable).
int read_simulation_options(SimulationOptions& options);
