// The trials' progress callback, which reads the game state; the trial table
// reaches it through trial_hooks.
#pragma once
#include <cstdint>

#include "content/trial_definitions.h"

// Every trial is measured the same way: the run is won once level 60 is won
// ("max level/60", and the fraction of the way there).
void trial_progress(TrialProgress& out, int32_t table_offset);
