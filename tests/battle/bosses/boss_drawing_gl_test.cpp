// The four bosses through the real draw pass, sprite batch and renderer on
// Mesa under Xvfb: the snake fully out at 6.75 s with its sweeping beams and
// the golem mid-swing in one frame, the grub biting and the skeleton king in
// another. The frames are written as PNGs under the build folder for a look
// by eye; the checks compare them with the same view holding terrain only.
#include <cmath>
#include <string>
#include <vector>

#include "battle/battle_clock.h"
#include "battle/bosses/boss_helpers.h"
#include "battle/bosses/snake_boss.h"
#include "battle/presentation/battle_effects.h"
#include "battle/units/targeting.h"
#include "battle_gl_frame.h"
#include "content/game_content.h"
#include "content/unit_definitions.h"

namespace {

using battle_gl::Rgb;
std::vector<uint8_t> terrain_frame, snake_frame, grub_frame, king_frame;
Vec2 centre;  // the view's centre in world pixels
Unit snake_drawn;  // the snake as drawn, for the checks

constexpr float pi = 3.14159265f;

Rgb pixel(const std::vector<uint8_t>& frame, float x, float y) { return battle_gl::world_pixel(frame, centre, x, y); }
int difference(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
bool in_view(b2Vec2 p) { return std::fabs(p.x - centre.x) < 470 && std::fabs(p.y - centre.y) < 260; }
// How many pixels within `radius` of the point differ from the terrain.
int changed_near(const std::vector<uint8_t>& frame, b2Vec2 p, float radius) {
    int n = 0;
    for (float dy = -radius; dy <= radius; dy += 1)
        for (float dx = -radius; dx <= radius; dx += 1)
            n += difference(pixel(frame, p.x + dx, p.y + dy), pixel(terrain_frame, p.x + dx, p.y + dy)) > 30;
    return n;
}

uint32_t row_of_kind(int32_t kind) {
    const auto& rows = game_content.unit_definitions;
    for (uint32_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == kind && rows[i].own_behaviour) return i;
    ADD_FAILURE() << "no boss row of kind " << kind;
    return 0;
}

Unit boss(int32_t kind, int64_t id, float dx, float dy) {
    Unit unit;
    unit.id = id;
    unit.definition = row_of_kind(kind);
    unit.x = unit.home_x = centre.x + dx;
    unit.y = unit.home_y = centre.y + dy;
    unit.angle = unit.home_angle = pi;
    unit.attributes[attribute_health].value = 100;
    unit.health = 70;
    unit.attributes[attribute_scale].value = 1;
    return unit;
}

class BossDrawingGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(battle_gl::open_battle_view("boss drawing test", centre));
        GameState& g = game_state;
        battle_seconds = 1.3;
        terrain_frame = battle_gl::draw_battle_frame("boss_frame_terrain");

        // The snake just out of the ground, sweeping with both eyes (pattern 1).
        Unit snake = boss(unit_kind_snake, 1, 300, -120);
        snake.snake_clock = snake_emergence_seconds;
        snake.snake_base_pose[0] = snake.x;
        snake.snake_base_pose[1] = snake.y;
        snake.snake_base_pose[2] = pi;
        snake.snake_pattern = 1;
        snake.snake_pattern_timer = 3;
        snake.snake_spin_phase = 0.35f;
        g.battle_units[snake.id] = snake;
        snake_drawn = snake;
        // The golem halfway through its upward swing.
        Unit golem = boss(unit_kind_golem, 2, -300, -60);  // above the HUD's bottom bar
        golem.golem_entrance_time = float(animation_seconds(boss_animation("boss-golem", "-entrance")));
        golem.golem_attack = 1;
        golem.attack_period = animation_seconds(boss_animation("boss-golem", "-attack-up"));
        golem.attack_timer = golem.attack_period / 2;
        g.battle_units[golem.id] = golem;
        snake_frame = battle_gl::draw_battle_frame("boss_frame_snake_golem");

        g.battle_units.clear();
        Unit grub = boss(unit_kind_grub, 3, 150, -60);
        grub.grub_attack = 0;
        grub.attack_period = 1;
        grub.attack_timer = 0.5;
        g.battle_units[grub.id] = grub;
        grub_frame = battle_gl::draw_battle_frame("boss_frame_grub");
        g.battle_units.clear();
        // Where its level puts it: its home point 440 px right of the view's centre.
        Unit king = boss(unit_kind_skeleton_king, 4, 440, 150);
        king.king_idle_time = 0.4f;
        g.battle_units[king.id] = king;
        king_frame = battle_gl::draw_battle_frame("boss_frame_king");
        g.battle_units.clear();
    }
    void SetUp() override {
        ASSERT_EQ(snake_frame.size(), size_t(battle_gl::width) * battle_gl::height * 4) << "no frame was drawn";
        ASSERT_EQ(terrain_frame.size(), snake_frame.size());
        ASSERT_EQ(grub_frame.size(), snake_frame.size());
        ASSERT_EQ(king_frame.size(), snake_frame.size());
    }
};

TEST_F(BossDrawingGl, SnakeHeadBodyAndBeamsShow) {
    const std::vector<SnakeSegment> body = snake_body_layout(snake_drawn);
    // The head lies on the unit's place.
    EXPECT_NEAR(body[0].centre.x, snake_drawn.x, 1e-3);
    EXPECT_GT(changed_near(snake_frame, body[0].centre, 8), 150);
    // Every segment whose middle is in view shows there.
    int checked = 0;
    for (size_t i = 1; i < body.size(); ++i) {
        if (!in_view(body[i].centre)) continue;
        ++checked;
        EXPECT_GT(changed_near(snake_frame, body[i].centre, 5), 60) << "segment " << i;
    }
    EXPECT_GE(checked, 5);
    // Each beam is a red line from its eye: sample a third of the way along.
    b2Vec2 upper, lower;
    snake_sweep_beam_ends(snake_drawn, upper, lower);
    const b2Vec2 eyes[2] = {snake_local_point(snake_drawn, {-90, 40}), snake_local_point(snake_drawn, {-90, -35})};
    const b2Vec2 ends[2] = {upper, lower};
    for (int beam = 0; beam < 2; ++beam) {
        const b2Vec2 p = eyes[beam] + (ends[beam] - eyes[beam]) * (250 / b2Length(ends[beam] - eyes[beam]));
        int red = 0;
        for (float dy = -3; dy <= 3; dy += 1) {
            const Rgb c = pixel(snake_frame, p.x, p.y + dy);
            red += c.r > 150 && c.r > c.g + 60 && c.r > c.b + 60;
        }
        EXPECT_GT(red, 0) << "beam " << beam;
    }
}

TEST_F(BossDrawingGl, GolemGrubAndKingShow) {
    EXPECT_GT(changed_near(snake_frame, {centre.x - 300 - 30, centre.y - 60 - 30}, 10), 200);
    EXPECT_GT(changed_near(grub_frame, {centre.x + 150 - 120, centre.y - 60 - 50}, 10), 200);  // its sprite lies behind the head
    // The king's sprite is a backdrop as large as the view, but the king
    // himself stands by his home near the right edge: the field in front of
    // him stays in sight.
    EXPECT_GT(changed_near(king_frame, {centre.x + 380, centre.y + 150}, 20), 600);
    int covered = 0, samples = 0, covered_left = 0;
    for (float x = -440; x <= 440; x += 40)
        for (float y = -240; y <= 240; y += 40, ++samples) {
            const bool changed = difference(pixel(king_frame, centre.x + x, centre.y + y),
                                            pixel(terrain_frame, centre.x + x, centre.y + y)) > 30;
            covered += changed;
            covered_left += changed && x < 0;
        }
    EXPECT_LT(covered, samples / 5);
    EXPECT_EQ(covered_left, 0);
}

// While the snake takes aim a red glow sits on each eye: a round cloud, not
// a stroke in one direction.
TEST_F(BossDrawingGl, EyeCloudsAreRoundGlowsOnTheEyes) {
    for (b2Vec2 local : {b2Vec2{-90, 40}, b2Vec2{-90, -35}}) {
        const b2Vec2 eye = snake_local_point(snake_drawn, local);
        int directions = 0;
        for (int k = 0; k < 8; ++k) {
            const float a = float(k) * pi / 4;
            int red = 0;
            for (float r = 8; r <= 24; r += 2) {
                const Rgb c = pixel(snake_frame, eye.x + r * std::cos(a), eye.y + r * std::sin(a));
                red += c.r > 150 && c.r > c.g + 50 && c.r > c.b + 50;
            }
            directions += red >= 3;
        }
        EXPECT_GE(directions, 7) << "eye at " << local.x << ", " << local.y;
    }
}

}  // namespace
