#include "abilities/coins.h"

#include "battle/game_state.h"

void spawn_coins_for_gold(double gold, float, float) {
    if (gold > 0) game_state.gold += gold;
}

// Provisional: nothing to update until coins are built.
void update_coins(double) {}
