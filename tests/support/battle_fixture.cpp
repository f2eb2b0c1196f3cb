/*
 * Clears the recorded run by assigning it a default-constructed RunRecord.
 */
#include "battle_fixture.h"

#include "autoplay/run_records.h"

void forget_recorded_run() { current_run = RunRecord{}; }
