/*
 * Turns the level reached and the run's gold into a blight payout.
 */
#include "progression/prestige_blight.h"

#include "content/attributes.h"
#include "state/game_state.h"

double prestige_blight_base(int32_t max_level, double run_gold) {
    // Integer division drops the last digit: level 57 with 20000 gold gives 25 + 2 = 27.
    const double tens = double(max_level / 10);
    return tens * tens + run_gold / 10000.0;
}

double prestige_blight_gain() {
    const GameState& g = game_state;
    return round_half_away_from_zero(prestige_blight_base(g.max_level, g.run_gold) *
                                     g.player_attributes[attribute_blight_gain_multiplier].value);
}
