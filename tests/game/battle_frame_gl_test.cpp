// One battle frame of the game's scene through the real draw pass, sprite
// batch and renderer on Mesa under Xvfb, from the generated archive: terrain,
// a dozen units of both sides (one flying, one dead, one selected), health
// bars at several fractions, a plain and a critical number, a heal line, a
// damage link that has just carried a hit, a potion pool, coins, a chest, a
// gold collector and a bird, and the victory banner. The frame is written as
// a PNG under the build folder for a look by eye; the checks compare it with
// the same view holding terrain only.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "abilities/chests.h"
#include "abilities/coins.h"
#include "abilities/gold_collectors.h"
#include "abilities/potion_areas.h"
#include "battle/presentation/floating_texts.h"
#include "battle/presentation/named_effects.h"
#include "battle_gl_frame.h"
#include "content/game_content.h"
#include "content/unit_definitions.h"
#include "state/game_state.h"

namespace battle_frame_gl_test {

using battle_gl::Rgb;
std::vector<uint8_t> battle_frame, terrain_frame;
Vec2 centre;  // the view's centre in world pixels

// The pixel at a world point of the view.
Rgb pixel(const std::vector<uint8_t>& frame, float x, float y) { return battle_gl::world_pixel(frame, centre, x, y); }
int difference(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
// How many pixels within `radius` of the point pass the test.
template <typename Test>
int count_near(const std::vector<uint8_t>& frame, float x, float y, float radius, Test test) {
    int n = 0;
    for (float dy = -radius; dy <= radius; dy += 1)
        for (float dx = -radius; dx <= radius; dx += 1) n += test(pixel(frame, x + dx, y + dy), x + dx, y + dy);
    return n;
}
bool is_green(Rgb c) { return c.g > 150 && c.g > c.r + 60 && c.g > c.b + 60; }
bool is_red(Rgb c) { return c.r > 150 && c.r > c.g + 80 && c.r > c.b + 80; }
bool is_dark(Rgb c) { return c.r + c.g + c.b < 120; }

struct Placed {
    uint32_t definition;
    float dx, dy;  // from the view centre
    double health_fraction;
};
// Player side on the left, enemies on the right; the last enemy stands
// right under the first so its bar crosses that body.
const Placed placed[] = {
    {0, -300, -120, 1.0},  {0, -250, 60, 0.75}, {4, -180, -40, 0.5}, {11, -330, 40, 0.9},
    {19, -400, 200, 0.6},  {15, -60, -150, 1.0}, {13, 80, -60, 0.25}, {14, 160, 80, 1.0},
    {16, 220, -120, 0.4},  {18, 300, 20, 0.8},   {13, 120, 160, 1.0}, {14, 300, -145, 0.6},
    {13, -250, 30, 1.0},
};
constexpr size_t selected_index = 2, dead_index = 5, flying_index = 4;
// Everything stays above the HUD's bottom bar, whose art covers the view's
// lowest 104 units (124 at its left end).
constexpr Vec2 plain_text_at{-40, -110}, critical_text_at{60, -110};
// A glowing link between two enemies, and a pool on open ground.
constexpr size_t linked_first = 6, linked_second = 9;
constexpr Vec2 pool_at{-120, 170};
constexpr float pool_tint[4] = {0.75f, 0.2f, 1, 1};
// One coin of each of the five kinds in a row, an open chest, a gold
// collector and a bird, all where no unit stands.
constexpr Vec2 first_coin_at{-190, 235};
constexpr float coin_gap = 40;
constexpr Vec2 chest_at{400, 200}, collector_at{-420, -120}, bird_at{420, -130};

class BattleFrameGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NO_FATAL_FAILURE(battle_gl::open_battle_view("battle frame test", centre));
        GameState& g = game_state;
        terrain_frame = battle_gl::draw_battle_frame("battle_frame_terrain");

        for (size_t i = 0; i < std::size(placed); ++i) {
            Unit unit;
            unit.id = int64_t(i + 1);
            unit.definition = placed[i].definition;
            unit.x = centre.x + placed[i].dx;
            unit.y = centre.y + placed[i].dy;
            unit.angle = placed[i].dx < 0 ? 0.0f : 3.14159265f;
            unit.random_phase = float(i) * 0.37f;
            unit.attributes[attribute_health].value = 100;
            unit.health = 100 * placed[i].health_fraction;
            unit.attributes[attribute_scale].value = 1;
            unit.attributes[attribute_battle_movement_speed] = {{}, 1, 1};
            unit.selected = i == selected_index;
            if (i == dead_index) {
                unit.alive = false;
                unit.despawn_timers.death = 6;
            }
            g.battle_units[unit.id] = unit;
        }
        for (int32_t kind = 0; kind < int32_t(coin_list_count); ++kind) {
            Coin coin;
            coin.state = coin_resting;
            coin.denomination = kind;
            coin.position[0] = centre.x + first_coin_at.x + coin_gap * float(kind);
            coin.position[1] = centre.y + first_coin_at.y;
            g.coin_lists[size_t(kind)].push_back(coin);
        }
        register_chest(10, centre.x + chest_at.x, centre.y + chest_at.y, centre.y + chest_at.y);
        g.chests[0].landed = g.chests[0].opened = true;
        g.chests[0].time_landed = 1.0f;
        Collector collector;
        collector.position[0] = centre.x + collector_at.x;
        collector.position[1] = centre.y + collector_at.y;
        g.collectors.push_back(collector);
        Bird bird;
        bird.position[0] = centre.x + bird_at.x;
        bird.position[1] = centre.y + bird_at.y;
        bird.heading = 1.2f;
        g.birds.push_back(bird);
        spawn_result_banner(true, false);
        update_effects(g.battle_effects, 0.5);  // past the banner's pop-in
        spawn_line_effect(g.battle_effects, {centre.x - 180, centre.y - 40}, 0, {0, 0}, "vfx-heal-beam-action",
                          {centre.x - 250, centre.y + 60}, {1, 1, 1, 1});
        spawn_floating_text(12, centre.x + plain_text_at.x, centre.y + plain_text_at.y, 12, NumberStyle::plain);
        spawn_floating_text(12, centre.x + critical_text_at.x, centre.y + critical_text_at.y, 12, NumberStyle::critical);
        g.damage_links.push_back({int64_t(linked_first + 1), int64_t(linked_second + 1), 0.3f});
        PotionArea pool;
        pool.kind = potion_haste;
        pool.x = centre.x + pool_at.x;
        pool.y = centre.y + pool_at.y;
        std::copy(std::begin(pool_tint), std::end(pool_tint), pool.tint);
        pool.radius = 50;
        pool.duration = 5;
        pool.age = 1;
        g.potion_areas.push_back(pool);
        battle_frame = battle_gl::draw_battle_frame("battle_frame");
    }
    void SetUp() override {
        ASSERT_EQ(battle_frame.size(), size_t(battle_gl::width) * battle_gl::height * 4) << "no frame was drawn";
        ASSERT_EQ(terrain_frame.size(), battle_frame.size());
    }
    static Vec2 at(size_t i) { return {centre.x + placed[i].dx, centre.y + placed[i].dy}; }
};

TEST_F(BattleFrameGl, TerrainFillsTheViewAndEveryBodyStandsOnIt) {
    // The terrain is no flat clear colour: its pixels vary across the view.
    int varied = 0;
    for (float x = -400; x <= 400; x += 100) varied += difference(pixel(terrain_frame, centre.x + x, centre.y - 240),
                                                                  pixel(terrain_frame, centre.x, centre.y - 240)) > 10;
    EXPECT_GE(varied, 3);
    // An empty spot of the battle shows the terrain unchanged.
    EXPECT_LT(difference(pixel(battle_frame, centre.x + 420, centre.y - 250),
                         pixel(terrain_frame, centre.x + 420, centre.y - 250)), 6);
    for (size_t i = 0; i < std::size(placed); ++i) {
        const Vec2 p = at(i);
        const int changed = count_near(battle_frame, p.x, p.y, 6, [&](Rgb c, float x, float y) {
            return difference(c, pixel(terrain_frame, x, y)) > 30;
        });
        EXPECT_GT(changed, 40) << "unit " << i;
    }
}

TEST_F(BattleFrameGl, TheSelectedUnitHasAGreenCircleAndTheFlyingOneAShadow) {
    const Vec2 s = at(selected_index);
    // The ring shows beside the body.
    const int green = count_near(battle_frame, s.x - 34, s.y, 3, [](Rgb c, float, float) { return is_green(c); }) +
                      count_near(battle_frame, s.x + 34, s.y, 3, [](Rgb c, float, float) { return is_green(c); });
    EXPECT_GT(green, 4);
    // The flyer's shadow darkens the ground 40 px right and 80 px below it.
    const Vec2 f = at(flying_index);
    const int darker = count_near(battle_frame, f.x + 40, f.y - 80, 6, [&](Rgb c, float x, float y) {
        const Rgb t = pixel(terrain_frame, x, y);
        return c.r + c.g + c.b < t.r + t.g + t.b - 30;
    });
    EXPECT_GT(darker, 30);
}

TEST_F(BattleFrameGl, EachFillEndsAtItsHealthFractionAndTheDeadHaveNoBar) {
    for (size_t i = 0; i < std::size(placed); ++i) {
        const Vec2 p = at(i);
        const float left = p.x - 20, row = p.y + 33;  // the bars are 40 x 6 px, 30 px above the centre
        const bool enemy = game_content.unit_definitions[placed[i].definition].tags & unit_tag_enemy;
        auto fill = [&](Rgb c) { return enemy ? is_red(c) : is_green(c); };
        const float end = left + 40 * float(placed[i].health_fraction);
        if (i == dead_index) {
            EXPECT_FALSE(fill(pixel(battle_frame, left + 10, row))) << "unit " << i;
            continue;
        }
        EXPECT_TRUE(fill(pixel(battle_frame, end - 3, row))) << "unit " << i;
        if (placed[i].health_fraction < 0.9) {
            EXPECT_TRUE(is_dark(pixel(battle_frame, end + 3, row))) << "unit " << i;
        }
    }
    // The last unit's bar crosses the body of the one above: the bar wins.
    const Vec2 lower = at(std::size(placed) - 1);
    EXPECT_TRUE(is_red(pixel(battle_frame, lower.x - 3, lower.y + 33)));
}

TEST_F(BattleFrameGl, TheCriticalNumberIsRedAndThePlainOneWhite) {
    const int red = count_near(battle_frame, centre.x + critical_text_at.x, centre.y + critical_text_at.y, 12,
                               [](Rgb c, float, float) { return c.r > 200 && c.g < 90 && c.b < 90; });
    EXPECT_GT(red, 15);
    const int white = count_near(battle_frame, centre.x + plain_text_at.x, centre.y + plain_text_at.y, 10,
                                 [](Rgb c, float, float) { return c.r > 220 && c.g > 220 && c.b > 220; });
    EXPECT_GT(white, 10);
}

TEST_F(BattleFrameGl, AGlowingLinkIsRedAndAPoolTakesItsTint) {
    // The link's middle, away from both bodies.
    const Vec2 a = at(linked_first), b = at(linked_second);
    const int red = count_near(battle_frame, (a.x + b.x) / 2, (a.y + b.y) / 2, 6,
                               [](Rgb c, float, float) { return is_red(c); });
    EXPECT_GT(red, 10);
    // The pool tints the ground around its centre toward violet.
    const int violet = count_near(battle_frame, centre.x + pool_at.x, centre.y + pool_at.y, 30, [&](Rgb c, float x, float y) {
        const Rgb t = pixel(terrain_frame, x, y);
        return c.b > t.b + 25 && c.b > c.g + 40;
    });
    EXPECT_GT(violet, 200);
}

TEST_F(BattleFrameGl, CoinsAChestACollectorAndABirdShowWhereTheyLie) {
    auto changed_near = [](Vec2 at, float radius) {
        const float x = centre.x + at.x, y = centre.y + at.y;
        return count_near(battle_frame, x, y, radius,
                          [&](Rgb c, float px, float py) { return difference(c, pixel(terrain_frame, px, py)) > 40; });
    };
    for (int kind = 0; kind < int32_t(coin_list_count); ++kind)
        EXPECT_GT(changed_near({first_coin_at.x + coin_gap * float(kind), first_coin_at.y}, 3), 10) << "coin " << kind;
    // The gold coin is yellow, the emerald green, the sapphire blue, the ruby red.
    const Rgb gold = pixel(battle_frame, centre.x + first_coin_at.x, centre.y + first_coin_at.y);
    EXPECT_TRUE(gold.r > gold.b + 40 && gold.g > gold.b + 20) << gold.r << " " << gold.g << " " << gold.b;
    const Rgb emerald = pixel(battle_frame, centre.x + first_coin_at.x + coin_gap, centre.y + first_coin_at.y);
    EXPECT_TRUE(emerald.g > emerald.r + 30) << emerald.r << " " << emerald.g << " " << emerald.b;
    const Rgb sapphire = pixel(battle_frame, centre.x + first_coin_at.x + 2 * coin_gap, centre.y + first_coin_at.y);
    EXPECT_TRUE(sapphire.b > sapphire.r + 30) << sapphire.r << " " << sapphire.g << " " << sapphire.b;
    const Rgb ruby = pixel(battle_frame, centre.x + first_coin_at.x + 3 * coin_gap, centre.y + first_coin_at.y);
    EXPECT_TRUE(ruby.r > ruby.g + 40 && ruby.r > ruby.b + 40) << ruby.r << " " << ruby.g << " " << ruby.b;
    EXPECT_GT(changed_near(chest_at, 12), 200);
    EXPECT_GT(changed_near(collector_at, 10), 100);
    EXPECT_GT(changed_near(bird_at, 6), 30);
}

}  // namespace battle_frame_gl_test
