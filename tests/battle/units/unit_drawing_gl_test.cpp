// A warg raider's flame jets and a hook in flight, drawn through the real
// sprite batch and renderer on Mesa under Xvfb from the generated archive.
// The frame is written as a PNG under the build folder for a look by eye.
#include <cmath>
#include <vector>

#include "battle/units/unit_update.h"
#include "battle_gl_frame.h"
#include "content/game_content.h"
#include "content/unit_definitions.h"

namespace {

using namespace battle_gl;

SpriteBatch batch;
std::vector<uint8_t> frame;

const Vec2 raider_at{-250, -60};
const Vec2 target_at{250, 140};
constexpr float hook_length = 300;

Rgb pixel(float x, float y) { return battle_gl::pixel(frame, x, y); }
// The generated flame is a warm burst: red well above blue.
bool is_flame(Rgb c) { return c.r > 150 && c.r > c.b + 60; }
// The chain pieces are a pale grey metal.
bool is_metal(Rgb c) { return c.r > 120 && c.g > 120 && c.b > 120 && std::abs(c.r - c.b) < 40; }
// Any pixel within `radius` of the point passes the test.
template <typename Test>
bool near_point(float x, float y, float radius, Test test) {
    for (float dy = -radius; dy <= radius; dy += 1)
        for (float dx = -radius; dx <= radius; dx += 1)
            if (test(pixel(x + dx, y + dy))) return true;
    return false;
}

Unit raider, target;

void draw_scene() {
    begin_frame_batch(batch);
    draw_flame_jets(raider, 1.0f, 1.0f);
    draw_unit_hooks(raider);
    submit_frame_batch(batch);
}

class UnitDrawingGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(open_window("unit drawing test"));
        build_unit_definitions();

        // A raider facing its hooked target, the flame half way through its jet.
        uint32_t warg = 0;
        while (game_content.unit_definitions[warg].kind != unit_kind_warg_raider) ++warg;
        raider.id = 1;
        raider.definition = warg;
        raider.x = raider_at.x;
        raider.y = raider_at.y;
        raider.angle = std::atan2(target_at.y - raider_at.y, target_at.x - raider_at.x);
        raider.flame_timer = 0.15f;
        raider.attributes[attribute_area_attack_size_multiplier].value = 1;
        target.id = 2;
        target.x = target_at.x;
        target.y = target_at.y;
        game_state.battle_units[2] = target;
        raider.hooks.push_back({HookState::extending, 450, hook_length, 2});

        frame = draw_frame(draw_scene, "unit_drawing");
    }
    void SetUp() override { ASSERT_EQ(frame.size(), size_t(width) * height * 4) << "no frame was drawn"; }
};

// Along the raider's facing, `forward` px ahead and `side` px to its left.
Vec2 facing_point(float forward, float side) {
    const float c = std::cos(raider.angle), s = std::sin(raider.angle);
    return {raider.x + c * forward - s * side, raider.y + s * forward + c * side};
}

TEST_F(UnitDrawingGl, FlameJetsReachTheirLengthAheadOfTheRaider) {
    // Two jets of 100 px from (12, 16) and (14, -18): their middles burn,
    // nothing burns behind the raider or well past the jets' ends.
    for (Vec2 p : {facing_point(62, 16), facing_point(64, -18)}) EXPECT_TRUE(near_point(p.x, p.y, 2, is_flame)) << p.x;
    const Vec2 behind = facing_point(-40, 0), beyond = facing_point(160, 0);
    EXPECT_TRUE(is_background(pixel(behind.x, behind.y)));
    EXPECT_FALSE(near_point(beyond.x, beyond.y, 2, is_flame));
}

TEST_F(UnitDrawingGl, TheHookChainRunsToItsLengthTowardsTheTarget) {
    const float dx = target_at.x - raider_at.x, dy = target_at.y - raider_at.y;
    const float l = std::hypot(dx, dy);
    auto along = [&](float d) { return Vec2{raider_at.x + dx / l * d, raider_at.y + dy / l * d}; };
    for (float d : {130.0f, 180.0f, 240.0f, 295.0f}) {
        const Vec2 p = along(d);
        EXPECT_TRUE(near_point(p.x, p.y, 2, is_metal)) << d;
    }
    for (float d : {330.0f, 400.0f}) {  // past the hook's current length
        const Vec2 p = along(d);
        EXPECT_FALSE(near_point(p.x, p.y, 3, is_metal)) << d;
    }
}

}  // namespace
