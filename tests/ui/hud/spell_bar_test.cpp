// The HUD's spell bar: a button for each unlocked spell only.
#include "ui/hud/spell_bar.h"

#include <gtest/gtest.h>

#include "spell_fixture.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"
#include "ui/ui_root.h"

namespace {

using SpellBar = SpellFixture;

TEST_F(SpellBar, TheSpellBarShowsOnlyUnlockedSlotsAndLockedOnesTakeNoClick) {
    SpriteBatch batch;
    current_batch = &batch;
    for (AttributeKind unlock : {attribute_inferno_spell, attribute_black_hole_spell, attribute_blizzard_spell})
        game_state.player_attributes[unlock].value = 0;
    // With all three unlocks at zero, neither the paint nor a press and release may be taken.
    for (int32_t event : {ui_paint, ui_left_down, ui_left_up}) EXPECT_FALSE(draw_spell_bar(event)) << event;
    EXPECT_EQ(batch.vertex_count, 0u);
    // Casting inferno would set this timer to 5.
    EXPECT_EQ(game_state.inferno_timer, 0.0f);

    game_state.player_attributes[attribute_blizzard_spell].value = 1;
    // Painting returns false even when a slot is drawn, so only the vertex count tells this case
    // from the locked one.
    EXPECT_FALSE(draw_spell_bar(ui_paint));
    EXPECT_GT(batch.vertex_count, 0u);
    // The batch is local, so the global pointer must drop it before the test returns.
    current_batch = nullptr;
    clear_sprite_batch(batch);
}

}  // namespace
