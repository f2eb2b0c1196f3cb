// A battle with empty content tables and an empty battle world, into which a
// test writes only the rows it needs.
#pragma once
#include <gtest/gtest.h>

#include "save_folder_fixture.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "platform/frame_driver.h"
#include "platform/localisation.h"
#include "state/game_state.h"

// No run being recorded, as at launch (battle_fixture.cpp: the run records'
// header stays out of the tests).
void forget_recorded_run();

struct BattleFixture : testing::Test {
    void SetUp() override {
        // No language: a text key reads as itself, whatever ran before.
        reset_localisation_for_tests();
        game_mode = GameMode::title;  // as at launch: the title's view, whatever ran before
        // Real-time frames and no run being recorded: a fast simulation an
        // earlier test left would make level ends count as farming.
        updates_per_frame = 0;
        forget_recorded_run();
        init_definition_tables();
        init_attribute_info();
        init_game_state(game_state);
        b2WorldDef def = b2DefaultWorldDef();
        def.gravity = {0, 0};
        game_state.battle_world = b2CreateWorld(&def);
    }
    void TearDown() override {
        for (auto& [id, unit] : game_state.battle_units) destroy_unit_body(game_state.battle_world, unit);
        b2DestroyWorld(game_state.battle_world);
        destroy_game_state(game_state);
        init_definition_tables();
    }

    // A row of unit_definitions with health 100, damage 10, scale 1 and a
    // movement speed of 40 px/s.
    static UnitDefinition& define_unit(uint32_t row, int32_t kind, uint32_t tags) {
        UnitDefinition& d = game_content.unit_definitions[row];
        d = UnitDefinition{};
        set_unit_definition_defaults(d);
        d.kind = kind;
        d.tags = tags;
        d.base_values[attribute_health] = 100;
        d.base_values[attribute_damage] = 10;
        d.base_values[attribute_scale] = 1;
        d.base_values[attribute_battle_movement_speed] = 40;
        return d;
    }
};
