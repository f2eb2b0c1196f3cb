#include "abilities/coins.h"

#include "battle/game_state.h"

void spawn_coins_for_gold(int64_t amount, float, float) { game_state.gold += double(amount); }

// Provisional: nothing to update until coins are built.

void update_coins(double) {}
