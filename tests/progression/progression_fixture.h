// A game state over the real content tables, with the player's attributes
// computed from them, for the purchase and unlock rules; it saves to slot 0
// in the test's own folder.
#pragma once
#include <gtest/gtest.h>

#include "battle/units/attribute_sources.h"
#include "content/game_content.h"
#include "progression/progression_services.h"
#include "save_folder_fixture.h"
#include "state/game_state.h"

struct ProgressionFixture : testing::Test {
    void SetUp() override {
        init_content_tables();
        init_game_state(game_state);
        game_state.prestige_purchases.resize(game_content.prestige_tree_nodes.size());
        recompute_all_attributes();
        game_state.save_slot = 0;
        saves_before = newest_save_revision(0);
    }
    void TearDown() override {
        destroy_game_state(game_state);
        init_definition_tables();
    }
    // Revisions of the slot's save written since the set-up.
    int64_t saves() const { return int64_t(saves_written_after(saves_before, 0)); }
    static void open_attribute(AttributeKind kind, double value = 1) {
        game_state.player_attributes[kind].value = value;
    }

    uint64_t saves_before = 0;
};
