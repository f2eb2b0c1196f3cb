// Gold coins on the field. Provisional: the record is empty and the per-tick
// update does nothing until coins are built; the game state already keeps
// their five lists.
#pragma once

#include <cstdint>

struct Coin {};

// A bounty falling at (x, y). Provisional: credits the gold at once, as fast
// simulation does, and makes no coin.
void spawn_coins_for_gold(double gold, float x, float y);

// Provisional: no coins fall yet.
void update_coins(double dt);
