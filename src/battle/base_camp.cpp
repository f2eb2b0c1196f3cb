// Provisional: the base camp is not built yet.
#include "battle/base_camp.h"

void update_base_camp(double) {}
void spawn_camp_unit(const Card&) {}
bool update_formation() { return false; }
