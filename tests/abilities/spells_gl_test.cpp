// The player's fireball in flight, falling blizzard shards and the spell bar
// with one ready and one cooling slot, drawn through the real draw pass,
// sprite batch and renderer on Mesa under Xvfb from the generated archive.
// The frame is written as a PNG under the build folder for a look by eye; the
// checks compare it with the same view without the fireball and the shards
// and with every slot ready.
#include <cmath>
#include <string>
#include <vector>

#include "battle_gl_frame.h"
#include "abilities/player_fireball.h"
#include "abilities/spells.h"
#include "battle/presentation/battlefield_view.h"
#include "content/spell_definitions.h"
#include "game/game_scene.h"
#include "platform/frame_driver.h"
#include "platform/virtual_coords.h"
#include "platform/window.h"
#include "render/sprite_batch.h"
#include "ui/hud/spell_bar.h"
#include "ui/ui_root.h"

namespace {

using battle_gl::Rgb;
std::vector<uint8_t> spell_frame, calm_frame;
float centre_x = 0, centre_y = 0;  // the view's centre in world pixels

int difference(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
int brightness(Rgb c) { return c.r + c.g + c.b; }
// How many pixels within `radius` of the drawing point pass the test.
template <typename Test>
int count_near(float x, float y, float radius, Test test) {
    int n = 0;
    for (float dy = -radius; dy <= radius; dy += 1)
        for (float dx = -radius; dx <= radius; dx += 1)
            n += test(battle_gl::pixel(spell_frame, x + dx, y + dy), battle_gl::pixel(calm_frame, x + dx, y + dy));
    return n;
}

// Drawing points (from the view centre) of the fireball's sprite centre and of the shards.
constexpr float fireball_heading = 0.3f;
constexpr Vec2 fireball_point{-120, 40};
constexpr Vec2 shard_points[] = {{120, 120}, {200, 60}, {260, 150}};
// The spell bar: slot i at (53 i - 59, -137); the blizzard's slot cools, a quarter through.
constexpr Vec2 inferno_slot{-59, -137}, blizzard_slot{47, -137};

class SpellsGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(battle_gl::open_window("spells frame test"));
        mouse_in_client = false;
        init_spell_definitions();
        BattlefieldOrigin origin;
        ASSERT_NO_FATAL_FAILURE(battle_gl::open_battlefield(origin));
        centre_x = float(origin.x);
        centre_y = float(origin.y);
        GameState& g = game_state;
        g.player_attributes[attribute_inferno_spell].value = 1;
        g.player_attributes[attribute_blizzard_spell].value = 1;

        calm_frame = battle_gl::draw_frame(draw_game_scene, "spells_frame_calm");

        g.spell_cooldown_timers[2] = 30;  // of 120 s
        PlayerFireball fireball;
        fireball.heading = fireball_heading;
        fireball.age = 0.1f;
        // The sprite is drawn 80 px behind the fireball's point.
        fireball.position[0] = centre_x + fireball_point.x + 80 * std::cos(fireball_heading);
        fireball.position[1] = centre_y + fireball_point.y + 80 * std::sin(fireball_heading);
        g.player_fireballs.push_back(fireball);
        for (Vec2 p : shard_points) {
            BlizzardShard shard;
            shard.heading = float(std::atan2(-400.0, 100.0));
            shard.position[0] = centre_x + p.x + 36 * std::cos(shard.heading);
            shard.position[1] = centre_y + p.y + 36 * std::sin(shard.heading);
            shard.target[0] = shard.position[0] + 50;
            shard.target[1] = shard.position[1] - 200;
            g.blizzard_shards.push_back(shard);
        }
        spell_frame = battle_gl::draw_frame(draw_game_scene, "spells_frame");
        game_state = GameState{};
        game_mode = 0;
    }
    void SetUp() override {
        ASSERT_EQ(spell_frame.size(), size_t(battle_gl::width) * battle_gl::height * 4) << "no frame was drawn";
        ASSERT_EQ(calm_frame.size(), spell_frame.size());
    }
};

TEST_F(SpellsGl, TheFireballBurnsWarmAlongItsHeading) {
    const int warm = count_near(fireball_point.x, fireball_point.y, 12, [](Rgb c, Rgb calm) {
        return difference(c, calm) > 40 && c.r > c.b + 40;
    });
    EXPECT_GT(warm, 60);
    // Nothing drawn far off its line.
    EXPECT_LT(difference(battle_gl::pixel(spell_frame, fireball_point.x, fireball_point.y - 90),
                         battle_gl::pixel(calm_frame, fireball_point.x, fireball_point.y - 90)), 6);
}

TEST_F(SpellsGl, EachShardShowsIcyWhereItFalls) {
    for (Vec2 p : shard_points) {
        const int icy = count_near(p.x, p.y, 8, [](Rgb c, Rgb calm) {
            return difference(c, calm) > 30 && c.b > c.r;
        });
        EXPECT_GT(icy, 20) << p.x << ", " << p.y;
    }
}

TEST_F(SpellsGl, TheCoolingSlotIsShadedOutsideItsElapsedSector) {
    // Both frames show both slots; only the blizzard's cools in the second.
    auto same = [](Vec2 at) {
        return difference(battle_gl::pixel(spell_frame, at.x, at.y), battle_gl::pixel(calm_frame, at.x, at.y));
    };
    EXPECT_LT(same({inferno_slot.x - 8, inferno_slot.y - 8}), 6) << "the ready slot is unchanged";
    EXPECT_FALSE(battle_gl::is_background(battle_gl::pixel(calm_frame, inferno_slot.x, inferno_slot.y)));
    // A quarter elapsed: the sector from twelve to three o'clock is clear, the rest dark.
    EXPECT_LT(same({blizzard_slot.x + 8, blizzard_slot.y + 8}), 6);
    // The key hint covers the lower right; the two left quadrants lie in the shade.
    for (Vec2 at : {Vec2{blizzard_slot.x - 8, blizzard_slot.y - 8}, Vec2{blizzard_slot.x - 8, blizzard_slot.y + 8}}) {
        const int shaded = brightness(battle_gl::pixel(spell_frame, at.x, at.y));
        const int clear = brightness(battle_gl::pixel(calm_frame, at.x, at.y));
        EXPECT_LT(shaded, clear / 2 + 10) << at.x << ", " << at.y;
    }
}

TEST_F(SpellsGl, APressOnAReadySlotIsTakenAndItsReleaseCastsIt) {
    SpriteBatch batch;
    current_batch = &batch;
    game_mode = 1;
    game_state.ui.hud_view = 1;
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
        game_state.spell_cooldown_timers[0] = 86400;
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
    game_mode = 0;
}

}  // namespace
