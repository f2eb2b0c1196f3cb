// Gold coins on the field. Provisional: the record is empty and the per-tick
// update does nothing until coins are built; the game state already keeps
// their five lists. Gold is credited as it comes.
#pragma once

#include <cstdint>

struct Coin {};

// Adds gold to the game (and to the run's and a trial's gold).
void credit_gold(double amount);

// A bounty falling at (x, y). Provisional: credits the gold at once, as fast
// simulation does, and makes no coin.
void spawn_coins_for_gold(double gold, float x, float y);

// Provisional: no coins fall yet.
void update_coins(double dt);
// Provisional until coins exist: the arena walls, the won-level collisions,
// the clean-ups and the move to a new terrain zone's strip do nothing.
void create_coin_arena();
void enable_coin_collisions();
void clear_all_coins();
void clear_offscreen_coins(int32_t level);
void move_coins_left(double distance);
