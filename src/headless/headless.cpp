// Provisional: report that the runner does not exist yet.
#include "headless/headless.h"

#include <cstdio>

int run_headless_simulation() {
    std::puts("Start-up finished. The headless simulation is not built yet.");
    return 0;
}

int run_headless_report() {
    std::puts("Start-up finished. The headless analysis report is not built yet.");
    return 0;
}
