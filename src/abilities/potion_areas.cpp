// Provisional: nothing to update until potion areas are built.
#include "abilities/potion_areas.h"

void update_potions(double) {}
