// A game state over the real content tables, with the player's attributes
// computed from them, for the purchase and unlock rules.
#pragma once
#include <gtest/gtest.h>

#include "battle/attribute_sources.h"
#include "battle/game_state.h"
#include "content/game_content.h"
#include "progression/progression_services.h"

struct ProgressionFixture : testing::Test {
    void SetUp() override {
        init_content_tables();
        init_game_state(game_state);
        game_state.prestige_purchases.resize(game_content.prestige_tree_nodes.size());
        recompute_all_attributes();
        saves_before = save_requests;
    }
    void TearDown() override {
        destroy_game_state(game_state);
        init_definition_tables();
    }
    // Saves asked for since the set-up.
    int64_t saves() const { return save_requests - saves_before; }
    static void open_attribute(AttributeKind kind, double value = 1) {
        game_state.player_attributes[kind].value = value;
    }

    int64_t saves_before = 0;
};
