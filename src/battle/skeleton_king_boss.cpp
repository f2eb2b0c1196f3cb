/*
 * Leaves the unit unchanged on each call, whatever the time step.
 */
#include "battle/skeleton_king_boss.h"

void update_skeleton_king(Unit&, double) {}
