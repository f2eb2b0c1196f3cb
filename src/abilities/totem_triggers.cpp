#include "abilities/totem_triggers.h"

void update_unit_totem_triggers(Unit&, double) {}
