#include "abilities/coins.h"

#include "battle/game_state.h"
#include "battle/game_update.h"

void credit_gold(double amount) {
    GameState& g = game_state;
    g.ui.last_gold_time = battle_seconds;
    g.gold += amount;
    g.run_gold += amount;
    if (g.session_mode == 1) {
        g.trial_gold += amount;
        if (g.ui.trial_flags[1]) g.trial_reward_gold += amount;
    }
}

void spawn_coins_for_gold(double gold, float, float) {
    if (gold > 0) credit_gold(gold);
}

// Provisional: nothing to update until coins are built.
void update_coins(double) {}
void create_coin_arena() {}
void enable_coin_collisions() {}
void clear_all_coins() {}
void clear_offscreen_coins(int32_t) {}
void move_coins_left(double) {}
