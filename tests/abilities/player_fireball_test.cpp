/*
 * Checks the player's fireball from the trigger to its end: when it launches, where it aims, how
 * it flies and bounces, whom it strikes and what a strike does. The fixture fixes the view, the
 * random state and the player attributes, so that positions and damage can be worked out by hand
 * at a flight speed of 600 px a second. Firing tests go through update_player_fireball with input
 * flags set or call spawn_player_fireball, while most flight and strike tests put a fireball in
 * the air with launch() and then update once or tick by tick. Everything lives in the shared
 * game_state, so tests with several rows clear or rebuild it between rows.
 */
#include "abilities/player_fireball.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "battle_fixture.h"
#include "battle/units/status_effects.h"
#include "content/trial_definitions.h"
#include "platform/app.h"
#include "platform/frame_driver.h"
#include "platform/random.h"
#include "platform/window.h"

namespace {

// With no terrain map, zoom 1 and level 1 the view's centre is (480, 0):
// launch point (0, 58), ceiling 270, floors -145.8 left and -167.4 right of
// x = 393.6.
constexpr float launch_x = 0, launch_y = 58;
constexpr float ceiling = 270, floor_left = -145.8f, floor_right = -167.4f;
// A power of two, so adding ticks up in binary is exact and 3 s is exactly 192 ticks.
constexpr double tick = 1.0 / 64;

// Row 1 player-side fighters, row 2 enemies, row 3 an enemy boss.
struct Fireball : BattleFixture {
    void SetUp() override {
        BattleFixture::SetUp();
        define_unit(1, unit_kind_orc_warrior, unit_tag_player_side | unit_tag_fighter);
        define_unit(2, unit_kind_peasant, unit_tag_enemy);
        define_unit(3, unit_kind_knight, unit_tag_enemy | unit_tag_boss);
        virtual_half_width = 480;
        virtual_half_height = 270;
        window_width = 960;
        window_height = 540;
        window_aspect = 960.0f / 540.0f;
        // At 0 the fireball aims in the ordinary way; the aiming test sets 4 to switch to the
        // nearest enemy.
        updates_per_frame = 0;
        headless_mode = true;
        // A fixed seed makes the random scatter of the aim the same in every run.
        game_rng_state = 4242;
        player(attribute_player_fireball_damage, 10);
        player(attribute_player_fireball_attack_speed, 1);
        player(attribute_fireball_hit_enemy_units, 1);
        // Set to 3 so that it shows if it is applied: ordinary hits must still do 10, and only the
        // inferno row expects 30.
        player(attribute_spell_damage_multiplier, 3);
    }
    void TearDown() override {
        // The bodies go before the base fixture is torn down, as b2DestroyBody needs the world
        // they live in to still exist. The list is then cleared because the pierce test calls
        // TearDown itself for every row, and a body must not be destroyed twice.
        for (b2BodyId body : bird_bodies) b2DestroyBody(body);
        bird_bodies.clear();
        updates_per_frame = 0;
        headless_mode = false;
        BattleFixture::TearDown();
    }
    static void player(AttributeKind kind, double value) { game_state.player_attributes[kind].value = value; }
    // Health 100 and a damage multiplier of 1 make lost() read the plain damage of a hit.
    static Unit& spawn(uint32_t row, float x, float y, int32_t group = 1) {
        Unit& unit = spawn_battle_unit(row, x, y, 0, group);
        unit.attributes[attribute_damage_taken_multiplier].value = 1;
        unit.health = 100;
        return unit;
    }
    // A fireball already in flight.
    static PlayerFireball& launch(float x, float y, float heading, int32_t max_hits = 1) {
        PlayerFireball fireball;
        fireball.position[0] = x;
        fireball.position[1] = y;
        fireball.heading = heading;
        fireball.level = game_state.current_level;
        fireball.last_origin_x = 480;
        fireball.max_hits = max_hits;
        game_state.player_fireballs.push_back(fireball);
        return game_state.player_fireballs.back();
    }
    // A bird's body: category 32, the bird flag in its user data.
    UnitBodyUserData& bird(float x, float y) {
        // Box2D keeps only the raw userData pointer. Holding each record by unique_ptr keeps its
        // address fixed when the vector grows, and it stays alive until the fixture object goes.
        birds.push_back(std::make_unique<UnitBodyUserData>());
        UnitBodyUserData& data = *birds.back();
        data.bird = 1;
        b2BodyDef def = b2DefaultBodyDef();
        def.type = b2_kinematicBody;
        // The physics world uses 20 px to the metre, so the circle of radius 0.5 below is 10 px on
        // screen.
        def.position = {x / 20, y / 20};
        def.userData = &data;
        const b2BodyId body = b2CreateBody(game_state.battle_world, &def);
        b2ShapeDef shape = b2DefaultShapeDef();
        shape.filter.categoryBits = 32;
        shape.filter.maskBits = 1;
        const b2Circle circle{{0, 0}, 0.5f};
        b2CreateCircleShape(body, &shape, &circle);
        bird_bodies.push_back(body);
        return data;
    }
    static double lost(int64_t id) { return 100 - game_state.battle_units.at(id).health; }
    // Launches during `seconds` of ticks.
    static size_t launches_in(double seconds) {
        // Counts by the growth of the list, so a fireball that ended during the run would lower
        // the result.
        const size_t before = game_state.player_fireballs.size();
        for (double t = 0; t < seconds - 1e-9; t += tick) update_player_fireball(tick);
        return game_state.player_fireballs.size() - before;
    }
    std::vector<std::unique_ptr<UnitBodyUserData>> birds;
    std::vector<b2BodyId> bird_bodies;
};

TEST_F(Fireball, FiringFollowsTheClockTheInputOversurgeAndTheView) {
    // Launches fall at the start and then once per interval, with the end of the 3 s left out.
    // Rate 2 gives 0, 0.5, 1, 1.5, 2 and 2.5 s, so six; the inferno's rate of 4/3 gives 0, 0.75,
    // 1.5 and 2.25 s, so four, in place of the attack speed of 1.
    struct Case {
        const char* name;
        double rate;
        bool pressed, held, oversurge, locked, inferno;
        int32_t hud_view;
        float level_change_timer;
        size_t launches;  // in 3 s
    } cases[] = {
        {"a press fires once, at once", 1, true, false, false, false, false, hud_view_first_vendor, 0, 1},
        {"held at rate 0: once a second", 0, false, true, false, false, false, hud_view_first_vendor, 0, 3},
        {"held at rate 2", 2, false, true, false, false, false, hud_view_of_vendor(vendor_blacksmith), 0, 6},
        {"nothing pressed", 1, false, false, false, false, false, hud_view_first_vendor, 0, 0},
        {"oversurge unlocked swallows the press", 1, true, true, true, false, false, hud_view_first_vendor, 0, 0},
        {"oversurge unlocked, inferno fires", 1, true, false, true, false, true, hud_view_first_vendor, 0, 4},
        {"oversurge locked fires alone", 1, false, false, true, true, false, hud_view_first_vendor, 0, 3},
        {"cards view", 1, false, true, false, false, false, hud_view_cards, 0, 0},
        {"prestige view", 1, false, true, false, false, false, hud_view_prestige, 0, 0},
        {"level change pending", 1, false, true, false, false, false, hud_view_first_vendor, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game_state.player_fireballs.clear();
        // An infinite clock means the wait is already over, so the first permitted tick launches
        // at once.
        game_state.fireball_clock = std::numeric_limits<double>::infinity();
        player(attribute_player_fireball_attack_speed, c.rate);
        player(attribute_inferno_fire_rate, 4.0 / 3.0);
        player(attribute_oversurge, c.oversurge ? 1 : 0);
        game_state.oversurge_enabled = true;
        game_state.oversurge_locked = c.locked;
        game_state.fire_pressed = c.pressed;
        game_state.fire_held = c.held;
        game_state.inferno_timer = c.inferno ? 100 : 0;
        game_state.ui.hud_view = c.hud_view;
        game_state.level_change_timer = c.level_change_timer;
        EXPECT_EQ(launches_in(3), c.launches);
        // The press is used up even in the row where oversurge swallows it, so it cannot fire
        // later.
        EXPECT_EQ(game_state.fire_pressed, 0);
    }
}

TEST_F(Fireball, AFireballInFlightGoesOnWhileNothingCanLaunch) {
    PlayerFireball& fireball = launch(100, 0, 0);
    game_state.ui.hud_view = hud_view_cards;
    game_state.fire_held = 1;
    update_player_fireball(0.5);
    ASSERT_EQ(game_state.player_fireballs.size(), 1u);
    // 100 + 600 x 0.5 = 400: the cards view stops new launches but not the flight.
    EXPECT_FLOAT_EQ(fireball.position[0], 400);
    // The achievement flag belongs to an actual launch; holding the button where nothing can
    // launch leaves it unset.
    EXPECT_FALSE(game_state.achievement_stats.fireball_used);
}

TEST_F(Fireball, PierceSpendsHitsInCastOrderOnUnitsAndBirds) {
    struct Case {
        double pierce;
        bool bird_first;
        std::vector<double> lost;  // by the units at x 100, 160, 220
        bool bird_struck;
    } cases[] = {
        {0, false, {10, 0, 0}, false},
        {2, false, {10, 10, 10}, false},
        {1, false, {10, 10, 0}, false},
        {0, true, {0, 0, 0}, true},
        {1, true, {10, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pierce " << c.pierce << " bird " << c.bird_first);
        // Every row needs a new world, because units, birds, hit counts and the tip count from the
        // row before would spoil the results.
        TearDown();
        SetUp();
        player(attribute_fireball_pierce, c.pierce);
        game_state.fire_pressed = 1;
        // The units stand at x 360, 420 and 480, all on the height of the launch point; the bird
        // at 300 comes before them.
        const std::vector<int64_t> ids = {spawn(2, 100 + 260, 58).id, spawn(2, 160 + 260, 58).id,
                                          spawn(2, 220 + 260, 58).id};
        UnitBodyUserData* struck = c.bird_first ? &bird(300, 58) : nullptr;
        update_player_fireball(tick);  // launched toward the mouse
        ASSERT_EQ(game_state.player_fireballs.size(), 1u);
        PlayerFireball& fireball = game_state.player_fireballs[0];
        EXPECT_EQ(fireball.max_hits, int32_t(c.pierce) + 1);
        // The real launch is needed to see max_hits taken from the pierce attribute. The fireball
        // is then moved and turned by hand, so the mouse position has no influence on what it
        // hits.
        fireball.position[0] = 240;
        fireball.position[1] = 58;
        fireball.heading = 0;
        // The path runs from 240 to 540. With pierce 1 and a bird there are two hits to spend: the
        // bird at 300 takes one, the unit at 360 the other, and the units at 420 and 480 are left
        // alone.
        update_player_fireball(0.5);  // 300 px: past all three in one cast
        for (size_t i = 0; i < ids.size(); ++i) EXPECT_DOUBLE_EQ(lost(ids[i]), c.lost[i]) << "unit " << i;
        if (struck) {
            EXPECT_TRUE(struck->struck);
        }
        EXPECT_EQ(fireball.hits, fireball.max_hits);
        EXPECT_EQ(game_state.fireball_tip_count, fireball.max_hits);
        // Spent: no more hits, gone 0.5 s later with its tail cropped.
        update_player_fireball(0.25);
        ASSERT_EQ(game_state.player_fireballs.size(), 1u);
        EXPECT_FLOAT_EQ(game_state.player_fireballs[0].tail_crop, -150);
        // 0.25 + 0.3 s lies past the half second a spent fireball has left. The crop checked
        // before this is the 150 px flown in the first 0.25 s.
        update_player_fireball(0.3);
        EXPECT_TRUE(game_state.player_fireballs.empty());
    }
}

TEST_F(Fireball, BouncesOffTheCeilingThenTheFloorOfItsSideThenFliesThrough) {
    struct Case {
        float x, y, heading;
        double bounce;
        std::vector<float> bounce_heights;
        bool leaves_upward;
    } cases[] = {
        {launch_x, launch_y, 1.4f, 2, {ceiling, floor_left}, true},
        {launch_x, launch_y, -1.4f, 1, {floor_left}, true},
        {launch_x, launch_y, -1.4f, 0, {}, false},
        {450, 0, -1.4f, 1, {floor_right}, true},
        {launch_x, launch_y, 1.4f, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bounce " << c.bounce << " from x " << c.x);
        game_state.player_fireballs.clear();
        player(attribute_fireball_bounce, c.bounce);
        PlayerFireball& fireball = launch(c.x, c.y, c.heading);
        std::vector<float> heights;
        // 150 ticks of 9.375 px allow about 1400 px of path, enough for the longest row: up, down
        // and up again through the ceiling.
        for (int n = 0; n < 150 && !game_state.player_fireballs.empty(); ++n) {
            const int32_t before = fireball.bounces;
            update_player_fireball(tick);
            // The tick's step goes on from the bounce point with the flipped heading.
            if (fireball.bounces != before)
                heights.push_back(fireball.position[1] - float(std::sin(fireball.heading) * 600 * tick));
        }
        ASSERT_EQ(heights.size(), c.bounce_heights.size());
        for (size_t i = 0; i < heights.size(); ++i) EXPECT_NEAR(heights[i], c.bounce_heights[i], 1e-3) << i;
        // Through the ceiling or the floor line for good.
        if (c.leaves_upward)
            EXPECT_GT(fireball.position[1], ceiling + 100);
        else
            EXPECT_LT(fireball.position[1], floor_right - 100);
    }
}

TEST_F(Fireball, StrikesOnlyItsLevelsGroupUnlessTheWarpathRuns) {
    struct Case {
        int32_t group;
        bool warpath;
        double lost;
    } cases[] = {{1, false, 10}, {2, false, 0}, {2, true, 10}};
    for (const Case& c : cases) {
        game_state.player_fireballs.clear();
        game_state.warpath_active = c.warpath;
        game_state.warpath_start_level = 1;
        // The fireball flies from 240 to 390 in the 0.25 s step and so passes the unit at 300.
        // Groups stand for levels: group 2 is struck on level 1 only while the warpath is active.
        const int64_t id = spawn(2, 300, 0, c.group).id;
        launch(240, 0, 0);
        update_player_fireball(0.25);
        EXPECT_DOUBLE_EQ(lost(id), c.lost) << "group " << c.group << " warpath " << c.warpath;
        // The body belongs to the Box2D world, so it is destroyed on its own while the unit still
        // holds its id. Left behind, it could stand in the path of the next row's fireball.
        destroy_unit_body(game_state.battle_world, game_state.battle_units.at(id));
        game_state.battle_units.erase(id);
    }
}

TEST_F(Fireball, AStruckUnitFlinchesUnlessABossOrRooted) {
    StatusEffect root;
    root.code = effect_potion_root;
    root.remaining = 10;
    root.removal_keys = removal_key_rooting;
    struct Case {
        uint32_t row;
        bool rooted, inferno;
        double lost;
        float reaction;
    } cases[] = {
        {2, false, false, 10, 0.3f},
        {2, false, true, 30, 0.3f},  // the inferno multiplies by the spell damage multiplier
        {3, false, false, 10, 0},
        {2, true, false, 10, 0},
    };
    for (const Case& c : cases) {
        game_state.player_fireballs.clear();
        game_state.inferno_timer = c.inferno ? 1 : 0;
        Unit& unit = spawn(c.row, 300, 0);
        // Phase 40 and the range flag are marks that a flinch wipes out: it sets the phase to 0
        // and clears the flag. Where there is no flinch, both must survive.
        unit.random_phase = 40;
        unit.in_attack_range = true;
        if (c.rooted) add_status_effect(unit, root);
        const int64_t id = unit.id;
        launch(240, 0, 0);
        update_player_fireball(0.25);
        const Unit& after = game_state.battle_units.at(id);
        EXPECT_DOUBLE_EQ(lost(id), c.lost) << "row " << c.row;
        EXPECT_FLOAT_EQ(after.hit_reaction_timer, c.reaction) << "row " << c.row;
        EXPECT_EQ(after.in_attack_range, c.reaction == 0) << "row " << c.row;
        EXPECT_EQ(after.random_phase == 0, c.reaction != 0) << "row " << c.row;
        // Expected in every row: bosses and rooted units do not flinch, but they still get the
        // knockback, as well as the damage.
        EXPECT_FLOAT_EQ(after.knockback[0], 200) << "row " << c.row;
        destroy_unit_body(game_state.battle_world, game_state.battle_units.at(id));
        game_state.battle_units.erase(id);
    }
}

TEST_F(Fireball, WithTheHealingUpgradeTheStruckUnitIsHealed) {
    player(attribute_fireball_healing, 1);
    // Needed for the ally to be hit at all; healing then turns the 10 of damage into a gain, 50 to
    // 60, without a flinch.
    player(attribute_fireball_hit_friendly_units, 1);
    Unit& ally = spawn(1, 300, 0);
    ally.health = 50;
    const int64_t id = ally.id;
    launch(240, 0, 0);
    update_player_fireball(0.25);
    EXPECT_DOUBLE_EQ(game_state.battle_units.at(id).health, 60);
    EXPECT_FLOAT_EQ(game_state.battle_units.at(id).hit_reaction_timer, 0);
}

TEST_F(Fireball, FriendlyUnitsAreMissedWithoutTheirUpgrade) {
    const int64_t id = spawn(1, 300, 0).id;
    launch(240, 0, 0);
    update_player_fireball(0.25);
    EXPECT_DOUBLE_EQ(lost(id), 0);
    // Passing through an ally costs no hit, so the fireball can still strike an enemy behind it.
    EXPECT_EQ(game_state.player_fireballs[0].hits, 0);
}

TEST_F(Fireball, AimScattersInTheDrunkenMastersTrialAndFastSimulationAimsAtTheNearestEnemy) {
    // The lock point at the view's centre: straight along (480, -58) from the launch point.
    game_state.oversurge_point[0] = game_state.oversurge_point[1] = 0;
    const float straight = std::atan2(-58.0f, 480.0f);
    spawn_player_fireball(true);
    EXPECT_FLOAT_EQ(game_state.player_fireballs.back().heading, straight);
    EXPECT_TRUE(game_state.achievement_stats.fireball_used);

    game_state.session_mode = SessionMode::trial;
    game_state.trial_index = trial_drunken_master;
    // The widest angle at which a point within 150 px of the aim point is seen from the launch
    // point, about 0.315 rad at a distance of 483.5 px.
    const double within = std::asin(150.0 / std::hypot(480.0, 58.0));
    int scattered = 0;
    for (int n = 0; n < 20; ++n) {
        spawn_player_fireball(true);
        const double off = std::fabs(game_state.player_fireballs.back().heading - straight);
        EXPECT_LE(off, within + 1e-6);
        scattered += off > 1e-3;
    }
    // A random offset may fall almost on the straight line, so a few of the 20 shots are allowed
    // not to scatter.
    EXPECT_GT(scattered, 15);

    // The trial is still on here, yet the headings below are exact: aiming at the nearest enemy
    // does not scatter. The ally is 10 px from the launch point, the enemies about 447 and 283 px.
    updates_per_frame = 4;
    spawn(1, 10, 58);  // an ally is never the target
    spawn(2, 400, 258);
    const int64_t nearer = spawn(2, 200, 258).id;
    spawn_player_fireball(true);
    const Unit& target = game_state.battle_units.at(nearer);
    EXPECT_FLOAT_EQ(game_state.player_fireballs.back().heading, std::atan2(target.y - launch_y, target.x - launch_x));
    // Dead units stay in battle_units, so this checks that they are passed over as targets and
    // that the aim falls back to (0, 0), straight down.
    for (auto& [id, unit] : game_state.battle_units) unit.alive = false;
    spawn_player_fireball(true);
    EXPECT_FLOAT_EQ(game_state.player_fireballs.back().heading, std::atan2(-launch_y, 0.0f)) << "no enemy: (0, 0)";
}

}  // namespace
