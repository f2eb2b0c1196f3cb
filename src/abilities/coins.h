// Gold coins on the field. Provisional: the record is empty and the per-tick
// update does nothing until coins are built; the game state already keeps
// their five lists.
#pragma once

struct Coin {};

// Provisional: no coins fall yet.
void update_coins(double dt);
