// Provisional: the simulation runner does not exist yet. The analysis
// report's command, run_headless_report, is in analysis_report.cpp.
#include "headless/headless.h"

#include <cstdio>

int run_headless_simulation() {
    std::puts("Start-up finished. The headless simulation is not built yet.");
    return 0;
}

BattleSuiteRun battle_suite_run;

void update_auto_player(double) {}
void headless_run_rollover() {}

bool auto_player_farming = false;
bool battle_suite_active = false;
void record_level_result(bool) {}
void record_warpath_result(int32_t, int32_t) {}
