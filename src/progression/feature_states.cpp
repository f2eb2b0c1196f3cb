/*
 * Walks the features in table order, using each one's unlock attribute in game_state to decide
 * whether its entry in ui.feature_states moves on.
 */
#include "progression/feature_states.h"

#include "state/game_state.h"

namespace {

constexpr AttributeKind feature_unlock_attributes[feature_count] = {
    attribute_alchemist, attribute_blacksmith, attribute_acolyte, attribute_hallowmancer,
    attribute_accursed_elf, attribute_temple_in_portal, attribute_trials, attribute_missions,
};

}  // namespace

void update_feature_seen_states(bool at_setup) {
    int32_t* states = game_state.ui.feature_states;
    for (int32_t i = 0; i < feature_count; ++i) {
        if (game_state.player_attributes[feature_unlock_attributes[i]].value == 0) continue;
        if (at_setup) {
            // Only a locked entry moves here, so one loaded as new stays new.
            if (states[i] == feature_state_locked) states[i] = feature_state_seen;
        } else if (states[i] != feature_state_seen) {
            states[i] = feature_state_new;
        }
    }
}
