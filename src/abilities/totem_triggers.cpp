#include "abilities/totem_triggers.h"

void update_unit_totem_triggers(Unit&, double) {}

void run_totem_effect(int32_t, Unit&, Unit*, double, float, float) {}
