// Provisional: nothing to draw, save or count yet.
#include "progression/progression_services.h"

#include "battle/game_state.h"

void grant_milestone_unlocks(int32_t) {}
bool is_unit_kind_unlocked(int32_t kind) {
    static constexpr int32_t unlock_attribute[12] = {0, 0, -1, -1, 87, 88, 89, 0, 91, 92, 90, 93};
    if (kind < 2 || kind > 11 || unlock_attribute[kind] == 0) return false;
    if (unlock_attribute[kind] < 0) return true;
    return game_state.player_attributes[size_t(unlock_attribute[kind])].value != 0;  // NaN counts as open
}
void update_feature_seen_states(bool) {}
