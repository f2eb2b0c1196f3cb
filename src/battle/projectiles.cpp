#include "battle/projectiles.h"

void update_frost_hits(Unit&, double) {}

// Provisional: nothing to move until projectiles are built.
void update_projectiles(double) {}
