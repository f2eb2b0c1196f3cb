// The spell bar over a battle, drawn through the game's draw pass, sprite
// batch and renderer on Mesa under Xvfb from the generated archive: one frame
// with both slots ready, one with the blizzard's slot cooling. The frames are
// written as PNGs under the build folder for a look by eye. Then the bar's
// press and release on a slot.
#include <string>
#include <vector>

#include "battle_gl_frame.h"
#include "content/spell_definitions.h"
#include "ui/hud/spell_bar.h"
#include "ui/ui_root.h"

namespace spell_bar_gl_test {

using battle_gl::Rgb;
std::vector<uint8_t> cooling_frame, ready_frame;

int difference(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
int brightness(Rgb c) { return c.r + c.g + c.b; }

// The spell bar: slot i at (53 i - 59, -137) from the view's centre; the
// blizzard's slot cools, a quarter through.
constexpr Vec2 inferno_slot{-59, -137}, blizzard_slot{47, -137};

class SpellBarGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Vec2 centre;
        ASSERT_NO_FATAL_FAILURE(battle_gl::open_battle_view("spell bar test", centre));
        mouse_in_client = false;
        init_spell_definitions();
        GameState& g = game_state;
        g.player_attributes[attribute_inferno_spell].value = 1;
        g.player_attributes[attribute_blizzard_spell].value = 1;
        ready_frame = battle_gl::draw_battle_frame("spell_bar_ready");
        g.spell_cooldown_timers[2] = 30;  // of 120 s
        cooling_frame = battle_gl::draw_battle_frame("spell_bar_cooling");
        game_state = GameState{};
        game_mode = GameMode::title;
    }
    void SetUp() override {
        ASSERT_EQ(cooling_frame.size(), size_t(battle_gl::width) * battle_gl::height * 4) << "no frame was drawn";
        ASSERT_EQ(ready_frame.size(), cooling_frame.size());
    }
};

TEST_F(SpellBarGl, TheCoolingSlotIsShadedOutsideItsElapsedSector) {
    // Both frames show both slots; only the blizzard's cools in the second.
    auto same = [](Vec2 at) {
        return difference(battle_gl::pixel(cooling_frame, at.x, at.y), battle_gl::pixel(ready_frame, at.x, at.y));
    };
    EXPECT_LT(same({inferno_slot.x - 8, inferno_slot.y - 8}), 6) << "the ready slot is unchanged";
    EXPECT_FALSE(battle_gl::is_background(battle_gl::pixel(ready_frame, inferno_slot.x, inferno_slot.y)));
    // A quarter elapsed: the sector from twelve to three o'clock is clear, the rest dark.
    EXPECT_LT(same({blizzard_slot.x + 8, blizzard_slot.y + 8}), 6);
    // The key hint covers the lower right; the two left quadrants lie in the shade.
    for (Vec2 at : {Vec2{blizzard_slot.x - 8, blizzard_slot.y - 8}, Vec2{blizzard_slot.x - 8, blizzard_slot.y + 8}}) {
        const int shaded = brightness(battle_gl::pixel(cooling_frame, at.x, at.y));
        const int clear = brightness(battle_gl::pixel(ready_frame, at.x, at.y));
        EXPECT_LT(shaded, clear / 2 + 10) << at.x << ", " << at.y;
    }
}

TEST_F(SpellBarGl, APressOnAReadySlotIsTakenAndItsReleaseCastsIt) {
    SpriteBatch batch;
    current_batch = &batch;
    game_mode = GameMode::battle;
    game_state.ui.hud_view = hud_view_first_vendor;
    game_state.player_attributes[attribute_inferno_spell].value = 1;
    mouse_in_client = true;
    struct Case {
        Vec2 mouse;
        bool overlay;
        bool taken;
    } cases[] = {
        {inferno_slot, false, true},
        {{inferno_slot.x + 20, inferno_slot.y}, false, false},  // on the frame's outer 8 px
        {inferno_slot, true, false},
    };
    for (const Case& c : cases) {
        game_state.inferno_timer = 0;
        game_state.spell_cooldown_timers[0] = spell_timer_at_start;
        game_state.ui.overlay_stack.clear();
        if (c.overlay) game_state.ui.overlay_stack.push_back(OVERLAY_PAUSE_MENU);
        mouse_x = int(battle_gl::width / 2 + c.mouse.x);
        mouse_y = int(battle_gl::height / 2 - c.mouse.y);
        EXPECT_EQ(draw_spell_bar(ui_left_down), c.taken) << c.mouse.x << " overlay " << c.overlay;
        EXPECT_EQ(game_state.inferno_timer, 0.0f) << "the press casts nothing";
        EXPECT_EQ(draw_spell_bar(ui_left_up), c.taken);
        EXPECT_EQ(game_state.inferno_timer, c.taken ? 5.0f : 0.0f);
    }
    mouse_in_client = false;
    current_batch = nullptr;
    game_state = GameState{};
    game_mode = GameMode::title;
}

}  // namespace spell_bar_gl_test
