/*
 * Holds the single definition of the battle time, starting at zero seconds.
 */
#include "battle/battle_clock.h"

double battle_seconds = 0;
