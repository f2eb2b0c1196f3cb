/*
 * Defines the battle-suite state at its resting values: no suite, zero detonations.
 */
#include "state/run_mode.h"

bool battle_suite_active = false;
int32_t suite_detonations = 0;
