#include "ui/menus/title_screen_units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "content/game_content.h"
#include "platform/app.h"
#include "platform/random.h"

namespace {

class TitleUnits : public testing::Test {
protected:
    void SetUp() override {
        init_definition_tables();
        clear_walkers();
        virtual_half_width = 480;
        virtual_half_height = 270;
    }
    void TearDown() override {
        clear_walkers();
        virtual_half_width = 1600;
        virtual_half_height = 900;
    }
    static void clear_walkers() {
        clear_path_movers(title_unit_paths);
        title_units.clear();
        title_scroll_x = 0;
        title_spawn_timer = 0;
        title_units_random_state = 42;
    }
    // A walker standing (almost) still at `p`, with somewhere left to go.
    static void block(Vec2 p) { add_path_mover(title_unit_paths, {p, {p.x + 1, p.y}}, 0); }

    // The start of try `k` (from 0) of a spawn from generator state `state`.
    static Vec2 start_of_try(uint32_t state, int k) {
        for (int i = 0; i < 3 * k; ++i) rng_next_unit(state);
        const double u0 = rng_next_unit(state), u1 = rng_next_unit(state);
        const float y = float(virtual_half_height + 100) * (u0 < 0.5 ? -1 : 1);
        return {float((u1 - 0.5) * virtual_half_width * 2.5 + 100), y};
    }
};

}  // namespace

TEST_F(TitleUnits, TheFirstCallSpawnsAtOnceAndALongStepOnlyOnce) {
    update_title_screen_units(0.5);
    ASSERT_EQ(title_units.size(), 1u);
    EXPECT_FLOAT_EQ(title_scroll_x, 15);
    EXPECT_GE(title_spawn_timer, 0);
    EXPECT_LE(title_spawn_timer, 5);
    const Unit& unit = title_units.begin()->second;
    const PathMover* m = find_path_mover(title_unit_paths, unit.path_id);
    ASSERT_NE(m, nullptr);
    // Walking from the first update on, along its path, at 50 px/s.
    EXPECT_FLOAT_EQ(unit.x, m->x);
    EXPECT_FLOAT_EQ(unit.angle, std::atan2(m->path[1].y - m->path[0].y, m->path[1].x - m->path[0].x));
    EXPECT_NEAR(std::hypot(unit.x - m->path[0].x, unit.y - m->path[0].y), 25, 0.01);
    EXPECT_LT(unit.definition, 12u);
    EXPECT_EQ(std::abs(m->path[0].y), 370.0f);

    update_title_screen_units(0.001);
    EXPECT_EQ(title_units.size(), title_spawn_timer > 0 ? 1u : 2u);
}

TEST_F(TitleUnits, APathNearAWalkerIsRejectedUntilTheHundredthTry) {
    // One walker on the first try's start: the second try is taken.
    block(start_of_try(42, 0));
    spawn_title_screen_unit();
    Vec2 expected = start_of_try(42, 1);
    const PathMover* m = find_path_mover(title_unit_paths, title_units.rbegin()->second.path_id);
    EXPECT_FLOAT_EQ(m->path[0].x, expected.x);
    EXPECT_FLOAT_EQ(m->path[0].y, expected.y);

    // Walkers on both edges of a narrow band reject every try: the last one
    // walks anyway.
    clear_walkers();
    virtual_half_width = 1;
    block({100, -370});
    block({100, 370});
    spawn_title_screen_unit();
    expected = start_of_try(42, 99);
    m = find_path_mover(title_unit_paths, title_units.rbegin()->second.path_id);
    EXPECT_FLOAT_EQ(m->path[0].x, expected.x);
    EXPECT_FLOAT_EQ(m->path[0].y, expected.y);
    uint32_t state = 42;
    for (int i = 0; i < 302; ++i) rng_next_unit(state);  // 100 tries, the row, the catapult roll
    EXPECT_EQ(title_units_random_state, state);
}

TEST_F(TitleUnits, TheWarmUpFillsTheScreenWithTheStartUpSizes) {
    virtual_half_width = 1600;
    virtual_half_height = 900;
    warm_up_title_screen_units();
    EXPECT_FLOAT_EQ(title_scroll_x, 750);
    EXPECT_GE(title_units.size(), 2u);
    EXPECT_EQ(title_units.size(), title_unit_paths.movers.size());
    for (const auto& [id, m] : title_unit_paths.movers) {
        EXPECT_EQ(std::abs(m.path[0].y), 1000.0f);
        EXPECT_EQ(m.path[1].y, -m.path[0].y);
        for (const Vec2& p : m.path) EXPECT_LE(std::abs(p.x - 100 - 750), 2000 + 750);
    }
    // Units that reached the end of their path are gone with their movers.
    for (const auto& [id, unit] : title_units) EXPECT_FALSE(find_path_mover(title_unit_paths, unit.path_id)->finished);
}
