// A base camp with its world and field chain, three fighter rows that cost
// 1, 2 and 3 power, and the player's default attributes (power cap 5).
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "battle/camp/base_camp.h"
#include "battle/units/attribute_sources.h"
#include "battle/units/unit_movement.h"
#include "battle_fixture.h"
#include "platform/frame_driver.h"

// The field chain in the camp world, as the camp's screen builds it for the
// current zoom (camp_fixture.cpp: the screen's header stays out of the tests).
void build_camp_field_chain();

struct CampFixture : BattleFixture {
    void SetUp() override {
        BattleFixture::SetUp();
        for (uint32_t row = 0; row < 3; ++row) {
            UnitDefinition& d = define_unit(row, unit_kind_orc_warrior, unit_tags_player_melee_fighter);
            d.base_values[attribute_power_cost] = row + 1;
            d.base_values[attribute_training_time] = 1;
            d.body_radius = 0.8f;
        }
        reset_player_attribute_bases(game_state.player_attributes);
        game_state.camp_world = create_physics_world();
        build_camp_field_chain();
        updates_per_frame = 0;
    }
    void TearDown() override {
        for (auto& [id, unit] : game_state.camp_units) destroy_unit_body(game_state.camp_world, unit);
        game_state.camp_units.clear();
        b2DestroyWorld(game_state.camp_world);
        game_state.camp_world = b2_nullWorldId;
        updates_per_frame = 0;
        BattleFixture::TearDown();
    }

    // A card of `row` and its camp unit: standing at (x, y) when `arrived`,
    // else queued in its building.
    static Unit& add_camp_unit(uint32_t row, float x, float y, bool placed, bool arrived = true) {
        Card card{};
        card.definition = row;
        card.active = placed;
        card.placed = arrived;
        card.camp_position[0] = x;
        card.camp_position[1] = y;
        const Card& stored = add_warband_card(game_state.warband, card);
        spawn_camp_unit(stored);
        return game_state.camp_units.rbegin()->second;
    }

    // Camp ticks of 1/60 s with the camp world stepped, as the battle tick does.
    static void run_camp(double seconds) {
        for (int i = 0; i < int(std::lround(seconds * 60)); ++i) {
            update_base_camp(1 / 60.0);
            b2World_Step(game_state.camp_world, 1 / 60.0f, 4);
        }
    }

    static bool in_strip(const Unit& unit) {
        const Rect s = formation_strip();
        return unit.x >= s.x && unit.x <= s.x + s.w && unit.y >= s.y && unit.y <= s.y + s.h;
    }
};
