/*
 * Defines the golem's per-unit update as an empty function.
 */
#include "battle/golem_boss.h"

void update_golem(Unit&, double) {}
