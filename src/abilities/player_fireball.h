// The player's fireballs. Provisional: the record is empty and the per-tick
// update neither fires nor moves anything until the fireball is built; the
// game state already keeps the list of flying ones.
#pragma once

struct PlayerFireball {};

// Provisional: fires nothing yet.
void update_player_fireball(double dt);
