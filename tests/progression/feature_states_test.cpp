/*
 * Checks how update_feature_seen_states moves the feature states on from locked when an unlock
 * attribute opens. With false, as in battle, an open feature becomes new; with true, as after
 * loading a game, it becomes seen at once. A state already new or seen is expected to stay.
 */
#include "progression/feature_states.h"

#include <cmath>

#include "progression_fixture.h"

namespace {

using FeatureStates = ProgressionFixture;

// Points straight into the global UI state, so a write through it stands in for what opening a
// view does.
int32_t* states() { return game_state.ui.feature_states; }

TEST_F(FeatureStates, AFeatureOpenedInBattleIsNewUntilSeenAndStaysSeen) {
    open_attribute(attribute_blacksmith);
    update_feature_seen_states(false);
    EXPECT_EQ(states()[feature_of_vendor(vendor_blacksmith)], feature_state_new);
    EXPECT_EQ(states()[feature_of_vendor(vendor_alchemist)], feature_state_locked);  // the alchemist is still closed
    states()[feature_of_vendor(vendor_blacksmith)] = feature_state_seen;  // its view was opened
    update_feature_seen_states(false);
    update_feature_seen_states(true);
    EXPECT_EQ(states()[feature_of_vendor(vendor_blacksmith)], feature_state_seen);
    open_attribute(attribute_blacksmith, 0);  // the attribute falls back
    // A feature still marked new whose attribute has closed again is not put back to locked.
    states()[feature_of_vendor(vendor_blacksmith)] = feature_state_new;
    update_feature_seen_states(false);
    EXPECT_EQ(states()[feature_of_vendor(vendor_blacksmith)], feature_state_new);
}

TEST_F(FeatureStates, WhatALoadedGameHasOpenIsAlreadySeen) {
    // Entry by entry: alchemist, blacksmith, acolyte, hallowmancer, accursed
    // elf, temple, trials, missions.
    const AttributeKind unlocks[feature_count] = {attribute_alchemist,    attribute_blacksmith,     attribute_acolyte,
                                      attribute_hallowmancer, attribute_accursed_elf,   attribute_temple_in_portal,
                                      attribute_trials,       attribute_missions};
    for (int32_t i = 0; i < feature_count; ++i) {
        // One attribute opens per round with the others closed, so a state tied to the wrong
        // attribute would show.
        for (int32_t j = 0; j < feature_count; ++j) open_attribute(unlocks[j], 0);
        for (int32_t j = 0; j < feature_count; ++j) states()[j] = feature_state_locked;
        open_attribute(unlocks[i], std::nan(""));  // NaN counts as open
        update_feature_seen_states(true);
        for (int32_t j = 0; j < feature_count; ++j) EXPECT_EQ(states()[j], j == i ? feature_state_seen : feature_state_locked) << i;
    }
    states()[feature_missions] = feature_state_new;  // announced in battle, not yet looked at
    update_feature_seen_states(true);
    EXPECT_EQ(states()[feature_missions], feature_state_new);
}

}  // namespace
