// The two headless runners and the simulation run's configuration. A
// simulation plays one whole game at a fixed step through the ordinary game
// code, with the auto-player deciding, and publishes a run report.
#pragma once
#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "autoplay/run_config.h"
#include "state/run_mode.h"

// The simulation: 0 the final report was published, 2 bad or missing input,
// 3 the final report was not published; or the battle suite's code. The run
// ends at its next pass once `stop` is non-zero (a stop signal) and publishes
// as at any other end.
int run_headless_simulation(const volatile int& stop);
// Exit code: 0, 2 or 4 (the report failed, or an output could not be
// delivered and is kept elsewhere: that wins over a stop); a stop signal
// that came before anything was written: 128 + its number.
int run_headless_report(const volatile int* stop = nullptr);

// The shared start-up of a headless process (the archive, the languages, the
// content tables and assets), set by the program's entry. Each mode runs it
// once its own inputs are checked, so that a refused run has opened nothing
// and written nothing, not even a log line. Null in tests that run a mode in
// their own process, set up as they need it.
extern void (*headless_start_up)();

// The seed a run index derives when no seed is given.
uint32_t default_run_seed(int32_t run_index);
// Wall-clock nanoseconds for the runner's checkpoints; tests replace it.
extern uint64_t (*headless_clock_ns)();
