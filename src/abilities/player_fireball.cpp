// Provisional: nothing fires until the fireball is built.
#include "abilities/player_fireball.h"

void update_player_fireball(double) {}
