#include "battle/projectiles.h"

void update_frost_hits(Unit&, double) {}
