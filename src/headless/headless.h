// The two headless runners. Provisional: the simulation is not built yet; it
// says so after the shared start-up ran.
#pragma once
#include <cstdint>

// Exit code: 0, 2 (bad or missing input) or 3 (output not written).
int run_headless_simulation();
// Exit code: 0, 2 or 4 (report failed).
int run_headless_report();

// Per battle tick. Provisional: no simulation run exists, so it does nothing.
void update_auto_player(double dt);
// Per frame update. Provisional: no simulation run exists, so it does nothing.
void headless_run_rollover();

// The state of a battle-suite run: the battle code counts into it while a run
// is active. Provisional: no suite sets it active yet.
struct BattleSuiteRun {
    bool active = false;
    int64_t detonations = 0;  // juggernaut detonations, reported as "detonations"
};
extern BattleSuiteRun battle_suite_run;

// The auto-player farms won levels instead of advancing; a battle-suite
// fight is running (levels do not end). Both stay false until the runners exist.
extern bool auto_player_farming;
extern bool battle_suite_active;
// Level results for the run record. Provisional: no run record exists yet.
void record_level_result(bool won);
void record_warpath_result(int32_t result, int32_t level);

