// Casting by the player's input: a spell's key arms a targeted spell, the
// next click places it.
#include "ui/input/game_input.h"

#include <gtest/gtest.h>

#include "spell_fixture.h"
#include "state/game_state.h"

namespace {

struct SpellCastingInput : SpellFixture {
    void TearDown() override {
        game_mode = GameMode::title;
        SpellFixture::TearDown();
    }
};

TEST_F(SpellCastingInput, ATargetedSpellArmsOnItsKeyAndItsCooldownStartsWithThePlacingClick) {
    game_mode = GameMode::battle;
    game_state.ui.hud_view = hud_view_first_vendor;
    handle_action(true, ACTION_SPELL_1 + spell_slot_well_of_despair, 0);
    EXPECT_EQ(game_state.pending_spell_slot, spell_slot_well_of_despair);
    EXPECT_EQ(game_state.spell_cooldown_timers[spell_slot_well_of_despair], spell_timer_at_start);
    EXPECT_TRUE(game_state.wells.empty());
    dispatch_shot_action(1);
    EXPECT_EQ(game_state.pending_spell_slot, spell_slot_none);
    EXPECT_EQ(game_state.spell_cooldown_timers[spell_slot_well_of_despair], 0.0f);
    ASSERT_EQ(game_state.wells.size(), 1u);
    EXPECT_EQ(game_state.fire_pressed, 0) << "the placing click throws no fireball";
    // Cooling now: the key does nothing.
    handle_action(true, ACTION_SPELL_1 + spell_slot_well_of_despair, 0);
    EXPECT_EQ(game_state.pending_spell_slot, spell_slot_none);
}

}  // namespace
