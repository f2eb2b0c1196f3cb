// Provisional: nothing to move until projectiles are built.
#include "battle/projectiles.h"

void update_projectiles(double) {}
