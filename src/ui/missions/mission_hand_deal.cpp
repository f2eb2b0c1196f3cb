#include "ui/missions/mission_hand_deal.h"

#include "battle/units/units.h"
#include "progression/mission_hands.h"
#include "state/game_state.h"

void deal_mission_hand(void*) {
    GameState& g = game_state;
    g.mission_phase = MissionPhase::hand;
    g.warband.clear();
    // The picks are an ordered set, so the warband takes the cards in pool order.
    for (int64_t pick : g.mission_card_ids)
        if (pick >= 0 && uint64_t(pick) < g.mission_card_pool.size()) add_warband_card(g.warband, g.mission_card_pool[size_t(pick)]);
    reset_card_hands();
}
