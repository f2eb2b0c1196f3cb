// A battle (battle_fixture.h) with the spell table built and the three spells
// unlocked at their full damage, run headless in real-time frames on a fixed
// generator, for tests that cast spells or show them.
#pragma once
#include "battle_fixture.h"
#include "content/spell_definitions.h"
#include "platform/app.h"
#include "platform/frame_driver.h"
#include "platform/random.h"
#include "state/game_state.h"

struct SpellFixture : BattleFixture {
    void SetUp() override {
        BattleFixture::SetUp();
        init_spell_definitions();
        headless_mode = true;
        updates_per_frame = 0;
        game_rng_state = 777;
        for (AttributeKind unlock : {attribute_inferno_spell, attribute_black_hole_spell, attribute_blizzard_spell})
            game_state.player_attributes[unlock].value = 1;
        game_state.player_attributes[attribute_spell_damage_multiplier].value = 1;
    }
    void TearDown() override {
        headless_mode = headless_before;
        BattleFixture::TearDown();
    }

private:
    bool headless_before = headless_mode;
};
