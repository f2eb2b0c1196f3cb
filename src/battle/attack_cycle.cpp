// Provisional: no attacks until the attack cycle is built.
#include "battle/attack_cycle.h"

void update_attack_cycle(Unit&, double) {}
