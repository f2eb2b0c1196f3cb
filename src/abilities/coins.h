// Gold coins on the field. Provisional: the record is empty and the per-tick
// update does nothing until coins are built; the game state already keeps
// their five lists.
#pragma once

#include <cstdint>

struct Coin {};

// Provisional: credits the amount to the gold at once instead of dropping coins.
void spawn_coins_for_gold(int64_t amount, float x, float y);

// Provisional: no coins fall yet.
void update_coins(double dt);
