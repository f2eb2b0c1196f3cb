/*
 * Follows a battle unit from spawn to field: its id, physics body, random factors and attributes,
 * split copies from the spawn queue, and warband cards placed by deploy_warband. A test defines
 * the unit kinds it needs, spawns through the fixture, the queue or the deployment, then reads the
 * outcome back from game_state or Box2D. Units, queue, warband, level and random state are shared
 * globals, so a seed, level or session mode has to be set before the spawn that depends on it.
 * Lookups by begin() and rbegin() rest on battle_units being ordered by id, with the newest unit
 * last.
 */
#include "battle/units/units.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "battle/units/status_effects.h"
#include "battle_fixture.h"
#include "platform/log.h"
#include "platform/random.h"

namespace {

using Units = BattleFixture;

// The cast is unchecked, so the unit needs a valid body whose user data was set to a
// UnitBodyUserData.
const UnitBodyUserData* user_data(const Unit& unit) {
    return static_cast<const UnitBodyUserData*>(b2Body_GetUserData(unit.body));
}

// Reads one shape at most. A body without shapes would leave the id null, which b2Shape_GetFilter
// does not accept.
b2Filter body_filter(const Unit& unit) {
    b2ShapeId shape{};
    b2Body_GetShapes(unit.body, &shape, 1);
    return b2Shape_GetFilter(shape);
}

TEST_F(Units, IdsAreConsecutiveAndNeverReused) {
    define_unit(1, unit_kind_orc_warrior, unit_tag_player_side);
    const int64_t first = spawn_battle_unit(1, 0, 0, 0, 1).id;
    const int64_t second = spawn_battle_unit(1, 0, 0, 0, 1).id;
    EXPECT_EQ(second, first + 1);
    // The body goes first because the unit holds the handle to it, and the erase drops the unit.
    destroy_unit_body(game_state.battle_world, game_state.battle_units.at(second));
    game_state.battle_units.erase(second);
    // A new session keeps counting.
    for (auto& [id, unit] : game_state.battle_units) destroy_unit_body(game_state.battle_world, unit);
    // The world handle is carried across the reset and put back, so the next spawn has a world for
    // its body.
    const b2WorldId world = game_state.battle_world;
    init_game_state(game_state);
    game_state.battle_world = world;
    EXPECT_EQ(spawn_battle_unit(1, 0, 0, 0, 1).id, second + 1);
    // The lowest id left is the new one: the reset emptied the map while the id counter ran on.
    EXPECT_EQ(game_state.battle_units.begin()->second.id, second + 1);
}

// A scan that spawns units needs two things from battle_units: an insertion must leave the running
// iterator valid, and a new id must sort after the current one.
TEST_F(Units, UnitsSpawnedDuringAScanAreReachedLaterInIt) {
    define_unit(1, unit_kind_orc_warrior, unit_tag_enemy);
    spawn_battle_unit(1, 0, 0, 0, 1);
    std::vector<int64_t> visited;
    for (auto& [id, unit] : game_state.battle_units) {
        visited.push_back(id);
        // The size check limits this to one spawn. Spawning on each pass would keep adding a new
        // last element, and the loop would not end.
        if (visited.size() == 1) spawn_battle_unit(1, 0, 0, 0, 1);  // a boss calling reinforcements
    }
    ASSERT_EQ(visited.size(), 2u);
    EXPECT_GT(visited[1], visited[0]);
}

TEST_F(Units, BodyFilterMassAndStartVelocity) {
    // Mask bits are categories. 75 is 64 + 8 + 2 + 1, so a player's ground unit meets the ground
    // categories 2 and 8 but not the flying ones, 4 and 16; 85 is 64 + 16 + 4 + 1, the same in the
    // air. The last two rows fix the precedence: the enemy tag beats the player tag, and a unit
    // with neither is filtered as a ground enemy.
    struct Case {
        uint32_t tags;
        uint64_t category, mask;
    } cases[] = {
        {unit_tag_player_side, 2, 75},
        {unit_tag_player_side | unit_tag_flying, 4, 85},
        {unit_tag_enemy, 8, 11},
        {unit_tag_enemy | unit_tag_flying, 16, 21},
        {unit_tag_player_side | unit_tag_enemy, 8, 11},
        {0, 8, 11},
    };
    for (const Case& c : cases) {
        define_unit(1, unit_kind_orc_warrior, c.tags).body_mass = 30;
        const Unit& unit = spawn_battle_unit(1, 40, 60, 0, 1);
        ASSERT_TRUE(b2Body_IsValid(unit.body));
        EXPECT_EQ(body_filter(unit).categoryBits, c.category) << c.tags;
        EXPECT_EQ(body_filter(unit).maskBits, c.mask) << c.tags;
        EXPECT_EQ(user_data(unit)->kind, BodyOwner::battle_unit);
        EXPECT_EQ(user_data(unit)->unit_id, unit.id);
        // 40 pixels become 2 metres, at 20 pixels to the metre.
        EXPECT_FLOAT_EQ(b2Body_GetPosition(unit.body).x, 2.0f);
    }
    // The mass stays the definition's at every scale; the radius follows it.
    for (double scale : {0.5, 1.0, 2.5}) {
        // At scale 2.5 the radius is 0.8 x 2.5 = 2.0, which makes the area 6.25 times as large. A
        // fixed density would multiply the mass by the same factor.
        define_unit(1, unit_kind_orc_warrior, unit_tag_player_side).base_values[attribute_scale] = scale;
        game_content.unit_definitions[1].body_radius = 0.8f;
        game_content.unit_definitions[1].body_mass = 30;
        // Facing pi points along -x, so a start velocity that followed the facing would show up as
        // a negative x below.
        const Unit& unit = spawn_battle_unit(1, 0, 0, std::numbers::pi_v<float>, 1);
        EXPECT_NEAR(b2Body_GetMass(unit.body), 30.0f, 1e-3f) << scale;
        EXPECT_FLOAT_EQ(unit.radius, float(0.8 * scale));
        // A new unit starts along +x whatever its facing, at speed / 20 m/s.
        EXPECT_FLOAT_EQ(b2Body_GetLinearVelocity(unit.body).x, 2.0f);
        EXPECT_FLOAT_EQ(b2Body_GetLinearVelocity(unit.body).y, 0.0f);
        EXPECT_FLOAT_EQ(unit.home_angle, std::numbers::pi_v<float>);
    }
    game_state.session_mode = SessionMode::mission;  // missions start still
    EXPECT_EQ(b2Body_GetLinearVelocity(spawn_battle_unit(1, 0, 0, 0, 1).body).x, 0.0f);
}

TEST_F(Units, NoShapeOrNoWorldMeansNoBody) {
    define_unit(1, unit_kind_orc_warrior, unit_tag_enemy).body_shape = body_shape_none;
    Unit& shapeless = spawn_battle_unit(1, 0, 0, 0, 1);
    EXPECT_FALSE(b2Body_IsValid(shapeless.body));
    EXPECT_EQ(shapeless.health, 100);
    // Both calls must accept a unit without a body and leave the world as it was.
    set_body_density(shapeless.body, 5);
    destroy_unit_body(game_state.battle_world, shapeless);
    EXPECT_EQ(b2World_GetBodyCount(game_state.battle_world), 0);

    define_unit(2, unit_kind_orc_warrior, unit_tag_enemy);
    // This unit is filled in directly and never enters battle_units. With a null world it still
    // gets its attributes from the definition, just no body.
    Unit loose;
    loose.definition = 2;
    init_unit(loose, b2_nullWorldId, game_rng_state);
    EXPECT_FALSE(b2Body_IsValid(loose.body));
    EXPECT_EQ(loose.health, 100);
}

TEST_F(Units, RandomFactorsFollowTheSharedGenerator) {
    define_unit(1, unit_kind_dragon, unit_tag_enemy);
    define_unit(2, unit_kind_orc_warrior, unit_tag_enemy);
    // Advances the caller's state by one step and scales the 32-bit result to 0..1.
    auto draw = [](uint32_t& s) { s = rng_step(s); return double(s) / 4294967295.0; };
    for (uint32_t seed : {1u, 123456789u, 4000000000u}) {
        uint32_t s = seed;
        // The order of the draws is part of the contract: factor 2 comes first (1 to 2), then
        // factor 1 (0.2 to 0.5), then factor 0 (0 or pi). Declarators are evaluated left to right,
        // so third takes the first draw.
        const double third = 1 + draw(s), second = 0.2 + 0.3 * draw(s);
        const float first = draw(s) > 0.5 ? std::numbers::pi_v<float> : 0.0f;
        // The fourth step is the last one the shared state takes. The phase comes from a copy that
        // is scrambled further, then scaled to 0..100, so the scrambling leaves no trace in
        // game_rng_state.
        s = rng_step(s);
        uint32_t v = s;
        v ^= v << 13;
        v ^= v >> 17;
        v ^= v << 5;
        game_rng_state = seed;
        const Unit& dragon = spawn_battle_unit(1, 5, 6, 0.5f, 1);
        EXPECT_FLOAT_EQ(dragon.kind6_factors[2], float(third));
        EXPECT_FLOAT_EQ(dragon.kind6_factors[1], float(second));
        EXPECT_EQ(dragon.kind6_factors[0], first);
        EXPECT_FLOAT_EQ(dragon.random_phase, float(double(v) / 4294967295.0 * 100.0));
        EXPECT_EQ(game_rng_state, s);
        EXPECT_EQ(dragon.home_x, 5);
        EXPECT_EQ(dragon.home_angle, 0.5f);
        // Any other unit takes the phase draw only.
        game_rng_state = seed;
        spawn_battle_unit(2, 0, 0, 0, 1);
        EXPECT_EQ(game_rng_state, rng_step(seed));
    }
}

TEST_F(Units, WizardPhasesUseEveryPresetOnce) {
    game_rng_state = 77;
    const std::vector<BossPhase> phases = build_boss_phases();
    ASSERT_EQ(phases.size(), 3u);
    EXPECT_EQ(game_rng_state, rng_step(rng_step(rng_step(77))));
    const float thresholds[] = {0.7f, 0.4f, 0.0f};
    const BossPhaseKind kinds[] = {BossPhaseKind::wave, BossPhaseKind::fan, BossPhaseKind::ring};
    // The presets may come in any order, so the red channels are added up: 1.99 whatever the
    // order, while using the 0.83 preset twice or not at all would change the sum.
    float red_sum = 0;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(phases[i].threshold, thresholds[i]);
        EXPECT_EQ(phases[i].kind, kinds[i]);
        EXPECT_EQ(phases[i].colours[0][3], 0.6f);
        red_sum += phases[i].colours[0][0];
    }
    EXPECT_FLOAT_EQ(red_sum, 0.58f + 0.58f + 0.83f);
    define_unit(1, unit_kind_wizard, unit_tag_enemy);
    EXPECT_EQ(spawn_battle_unit(1, 0, 0, 0, 1).boss_phases.size(), 3u);
}

TEST_F(Units, SplitCopiesShrinkByTheirDivisions) {
    define_unit(1, unit_kind_orc_warrior, unit_tag_enemy).base_values[attribute_scale] = 2;
    struct Case {
        uint32_t divisions;
        double damage, health, scale;
    } cases[] = {{0, 10, 100, 2}, {2, 2.5, 25, 1.4}, {6, 0.15625, 1.5625, 0.2}, {9, 10 / 512.0, 100 / 512.0, 0.2}};
    for (const Case& c : cases) {
        SpawnRequest request;
        request.definition = 1;
        request.source_card_id = 12;
        request.division_count = c.divisions;
        request.x = 30;
        request.status_effects.push_back(StatusEffect{effect_rupture, 1, {}, 1.0f, 4, 0, 0});
        game_state.spawn_requests.push_back(request);
        drain_spawn_queue();
        EXPECT_TRUE(game_state.spawn_requests.empty());
        const Unit& unit = game_state.battle_units.rbegin()->second;
        EXPECT_EQ(unit.source_card_id, 12);
        EXPECT_EQ(unit.group, 1);  // the current level
        EXPECT_EQ(unit.division_count, int32_t(c.divisions));
        // A split copy carries one effect more than its request listed; an undivided unit has just
        // the requested one.
        EXPECT_EQ(unit.status_effects.size(), c.divisions > 0 ? 2u : 1u);
        // Damage and health are whole numbers, so the split ones round.
        EXPECT_EQ(unit.attributes[attribute_damage].value, std::round(c.damage)) << c.divisions;
        EXPECT_EQ(unit.attributes[attribute_health].value, std::round(c.health)) << c.divisions;
        EXPECT_NEAR(unit.attributes[attribute_scale].value, c.scale, 1e-12) << c.divisions;
    }
}

TEST_F(Units, DamagedSaveRowsAreSkippedWithALogLine) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("qm-units-" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    setenv("APPDATA", root.c_str(), 1);
    reset_log_for_tests();
    SpawnRequest request;
    request.definition = 56;
    game_state.spawn_requests.push_back(request);
    drain_spawn_queue();
    EXPECT_TRUE(game_state.spawn_requests.empty());
    EXPECT_TRUE(game_state.battle_units.empty());

    define_unit(25, unit_kind_totem, unit_tag_player_side | unit_tag_totem);
    Card totem;
    totem.kind = UnitOrTotem::totem;
    totem.definition = 25;
    // One past the last valid totem kind; the log check below expects it as 36.
    totem.variant = totem_kind_count;
    totem.active = true;
    add_warband_card(game_state.warband, totem);
    deploy_warband(1);
    ASSERT_EQ(game_state.battle_units.size(), 1u);  // the player's own fighter only
    EXPECT_EQ(game_state.battle_units.begin()->second.source_card_id, -1);

    reset_log_for_tests();
    std::ifstream in(root / "Quillmarsh" / "log.txt");
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(log.find("unit definition 56"), std::string::npos) << log;
    EXPECT_NE(log.find("totem kind 36"), std::string::npos) << log;
    std::filesystem::remove_all(root);
}

TEST_F(Units, WarbandCardsGetNewIds) {
    Card card;
    card.id = 99;
    const int64_t before = card_id_counter;
    Card& stored = add_warband_card(game_state.warband, card);
    // The id 99 on the incoming card is ignored, and adding the same card twice stores two cards.
    // Ids are compared with the counter's earlier value because it is global.
    EXPECT_EQ(stored.id, before + 1);
    EXPECT_EQ(add_warband_card(game_state.warband, card).id, before + 2);
    EXPECT_EQ(game_state.warband.size(), 2u);
    EXPECT_EQ(game_state.warband.begin()->first, before + 1);
}

TEST_F(Units, TotemOnlyWarbandDeploysThePlayersFighter) {
    define_unit(0, unit_kind_orc_warrior, unit_tag_player_side);
    define_unit(25, unit_kind_totem, unit_tag_player_side | unit_tag_totem);
    TiledMap& map = game_content.terrain_maps["om-terrain-wastelands"];
    map.height = 20;
    map.tileheight = 30;
    game_state.battlefield_x = 1000;
    game_state.current_level = 23;  // field index 2
    // h is 370 / 1.6 = 231.25 and top is 320 - 115.625 = 204.375. Camp positions are measured
    // against this area, which starts at x 554 and is 170 wide.
    const float zoom = 1.0f, h = zoom / 1.6f * 370, top = 320 - h / 2;
    Card totem;
    totem.kind = UnitOrTotem::totem;
    totem.definition = 25;
    totem.variant = totem_iron_snake;
    totem.active = true;
    totem.camp_position[0] = 554 + 170 * 0.25f;  // nx 0.25
    totem.camp_position[1] = top + h * 0.75f;     // ny 0.75
    const int64_t totem_id = add_warband_card(game_state.warband, totem).id;
    totem.active = false;
    add_warband_card(game_state.warband, totem);  // not placed: stays in the camp
    deploy_warband(23);

    ASSERT_EQ(game_state.battle_units.size(), 2u);
    // The placed totem was spawned before the fighter, so it has the lower id.
    const Unit& first = game_state.battle_units.begin()->second;
    const Unit& fighter = game_state.battle_units.rbegin()->second;
    EXPECT_EQ(first.source_card_id, totem_id);
    EXPECT_EQ(first.kind, UnitOrTotem::totem);
    EXPECT_EQ(first.variant, totem_iron_snake);
    EXPECT_EQ(fighter.source_card_id, -1);
    EXPECT_EQ(fighter.kind, UnitOrTotem::unit);
    EXPECT_EQ(fighter.definition, 0u);
    // The front e is the fighter's 0.5, so it stands at (0.5 + 1 - 0.5) x 272.
    const float left = 2 * 960 + 1000 - 312;
    EXPECT_FLOAT_EQ(fighter.x, left + 272);
    EXPECT_FLOAT_EQ(fighter.y, 300 - 127 + 370 * 0.5f);
    // The totem stands at (0.25 + 1 - 0.5) x 272 = 204 from left, which is 68 less than the
    // fighter's 272, so the camp spacing is kept.
    EXPECT_FLOAT_EQ(first.x, left + 0.75f * 272);
    EXPECT_FLOAT_EQ(first.y, 300 - 127 + 370 * 0.75f);
    for (const auto& [id, unit] : game_state.battle_units) {
        EXPECT_EQ(unit.group, 23);
        EXPECT_TRUE(unit.entering);
        EXPECT_FALSE(unit.visible);
    }
    EXPECT_TRUE(game_state.warband_deployed);
}

}  // namespace
