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
