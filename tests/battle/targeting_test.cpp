/*
 * Checks how a target is chosen among the units of a battle: by plain or weighted distance, as a
 * list of the five nearest, for a hook, and through Box2D overlap queries. Units get their ids in
 * the order they are added, starting at 1 in each test, and the expected results are those ids; 0
 * means that no unit was found. The hook test also follows game_rng_state, since a pick may take a
 * random draw.
 */
#include <gtest/gtest.h>

#include "battle/targeting.h"
#include "unit_behaviour_fixture.h"

namespace {

class Targeting : public BattleTest {};

TEST_F(Targeting, EqualDistancesGoToTheLowerId) {
    const uint32_t enemy = enemy_melee();
    add_unit(enemy, 100, 0, false);   // id 1
    add_unit(enemy, -100, 0, false);  // id 2, as near
    add_unit(enemy, 0, 100, false);   // id 3: as near by plain distance, farther weighted
    const UnitMap& units = game_state.battle_units;
    EXPECT_EQ(nearest_unit({0, 0}, 0, units, unit_tag_enemy), 1);
    // Height counts one and a half times here, so unit 3 scores 150 against 100 and only units 1
    // and 2 tie.
    EXPECT_EQ(nearest_unit_weighted({0, 0}, 0, units, unit_tag_enemy), 1);
    EXPECT_EQ(nearest_unit_excluding({0, 0}, unit_tag_enemy, {}, units), 1);
    EXPECT_EQ(nearest_unit_excluding({0, 0}, unit_tag_enemy, {1}, units), 2);
    EXPECT_EQ(nearest_unit({0, 0}, 1, units, unit_tag_enemy), 2);  // the caller's own id is skipped
}

TEST_F(Targeting, MasksPredicatesAndTheLiveTest) {
    const Unit& friend_unit = add_unit(player_melee(), 10, 0, false);
    Unit& dead = add_unit(enemy_melee(), 5, 0, false);
    // The dead and the dying unit are nearer than both live ones, so either would win if the
    // search left out its live test.
    dead.alive = false;
    Unit& dying = add_unit(enemy_melee(), 6, 0, false);
    dying.dying = true;
    const Unit& enemy = add_unit(enemy_melee(), 50, 0, false);
    const UnitMap& units = game_state.battle_units;
    EXPECT_EQ(nearest_unit({0, 0}, 0, units, 0), friend_unit.id);  // mask 0 takes the caller's side too
    EXPECT_EQ(nearest_unit({0, 0}, 0, units, unit_tag_enemy), enemy.id);
    // A unit must carry every bit of the mask: the plain enemy has the enemy tag but not the boss
    // tag, so nothing is found.
    EXPECT_EQ(nearest_unit({0, 0}, 0, units, unit_tag_enemy | unit_tag_boss), 0);
    auto refuse_all = [](const Unit&, const void*) { return false; };
    EXPECT_EQ(nearest_unit({0, 0}, 0, units, 0, refuse_all), 0);
}

TEST_F(Targeting, WeightedSearchCountsHeightOneAndAHalfTimes) {
    add_unit(enemy_melee(), 0, 80, false);   // scores 120
    add_unit(enemy_melee(), 100, 0, false);  // scores 100
    EXPECT_EQ(nearest_unit_weighted({0, 0}, 0, game_state.battle_units, unit_tag_enemy), 2);
    EXPECT_EQ(nearest_unit({0, 0}, 0, game_state.battle_units, unit_tag_enemy), 1);
}

TEST_F(Targeting, NearestFiveKeepTheirSlotOrder) {
    const uint32_t fighter = player_melee();
    ASSERT_EQ(game_content.unit_definitions[fighter].tags & 0x1001, 0x1001u);
    // The values are squared distances, hence the root. The sixth unit is the nearest of all, yet
    // it takes over the slot of the farthest, unit 5, so the result ends in 6 and is not sorted by
    // distance.
    for (float d2 : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 0.5f}) add_unit(fighter, std::sqrt(d2), 0, false);
    EXPECT_EQ(nearest_units({0, 0}, game_state.battle_units), (std::vector<int64_t>{1, 2, 3, 4, 6}));
    game_state.battle_units.erase(6);
    game_state.battle_units.erase(5);
    game_state.battle_units.erase(4);
    // With fewer than five units the list is shorter and is not filled up with zeros.
    EXPECT_EQ(nearest_units({0, 0}, game_state.battle_units), (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(Targeting, Hookability) {
    const uint32_t enemy = enemy_melee();
    // The boss is placed well inside the range and in front, so only its tag can rule it out.
    const uint32_t boss = find_definition([](const UnitDefinition& d) { return (d.tags & unit_tag_boss) != 0; });
    struct Case {
        uint32_t definition;
        float x, y;
        bool hookable;
    } cases[] = {
        {enemy, 299, 0, true},  {enemy, 300, 0, false},  // exactly at the range
        {enemy, 0, 100, false},                          // same x as the hooker
        {enemy, -50, 0, false},                          // behind
        {boss, 100, 0, false},
    };
    for (const Case& c : cases) {
        const Unit& candidate = add_unit(c.definition, c.x, c.y, false);
        EXPECT_EQ(is_hookable({0, 0}, 300, candidate), c.hookable) << c.x << ", " << c.y;
    }
}

TEST_F(Targeting, HookTargetPicksCastersByTheRawStateElseTheNearestEnemy) {
    Unit& hooker = add_unit(find_definition([](const UnitDefinition& d) { return d.kind == unit_kind_warg_raider; }), 0, 0,
                            false);
    const uint32_t ranged = find_definition(
        [](const UnitDefinition& d) { return (d.tags & 0x100a) == 0x100a && !(d.tags & unit_tag_boss); });
    const uint32_t melee = enemy_melee();
    add_unit(melee, 20, 0, false);  // nearest, but a plain fighter
    add_unit(ranged, 100, 0, false);
    add_unit(ranged, 150, 0, false);
    add_unit(ranged, 200, 0, false);
    hooker.hooks.resize(1);
    // Sets the state whose next step is 7, so that the draw inside pick_hook_target() is known.
    // The pick uses that raw state modulo the number of casters.
    game_rng_state = state_before(7);
    pick_hook_target(hooker, hooker.hooks[0]);
    EXPECT_EQ(hooker.hooks[0].target_id, 4);  // 7 mod 3 = 1: the second of ids 3, 4, 5
    EXPECT_EQ(hooker.hooks[0].state, 1);
    EXPECT_EQ(hooker.hooks[0].max_length, 450);
    EXPECT_EQ(game_rng_state, 7u);

    // No caster in reach: the nearest hookable enemy, without a draw.
    for (int64_t id : {3, 4, 5}) game_state.battle_units.erase(id);
    hooker.hooks.assign(2, UnitHook{});
    hooker.hooks[1] = {1, 450, 0, 2};  // a busy hook already holds unit 2
    // Unit 2 is the one enemy left, and the busy hook holds it, so this hook stays idle. Once the
    // other hook's state is 0, its old target id no longer blocks the pick.
    pick_hook_target(hooker, hooker.hooks[0]);
    EXPECT_EQ(hooker.hooks[0].state, 0);
    EXPECT_EQ(game_rng_state, 7u);
    hooker.hooks[1].state = 0;
    pick_hook_target(hooker, hooker.hooks[0]);
    EXPECT_EQ(hooker.hooks[0].target_id, 2);
    EXPECT_EQ(game_rng_state, 7u);
}

TEST_F(Targeting, AreaQueryVisitsEachPresentEnabledUnitOnce) {
    const uint32_t enemy = enemy_melee();
    add_unit(enemy, 0, 0);
    Unit& disabled = add_unit(enemy, 10, 0);
    add_unit(enemy, 20, 0);
    Unit& removed = add_unit(enemy, 30, 0);
    add_unit(enemy, 500, 0);  // out of reach
    b2Body_Disable(disabled.body);
    const b2BodyId removed_body = removed.body;
    // The unit leaves the map with no call here to destroy its body, so a query has to skip a body
    // whose unit is gone.
    game_state.battle_units.erase(removed.id);
    // A second shape on unit 3's body must not make it count twice.
    b2ShapeDef shape = b2DefaultShapeDef();
    // Box2D tests both filters against each other: category 8 is in the query's mask 24, and the
    // query's category 1 is in mask 11. The extra shape is therefore really reported.
    shape.filter = {8, 11, 0};
    const b2Circle extra = {{0.2f, 0}, 0.5f};
    b2CreateCircleShape(unit(3).body, &shape, &extra);

    const b2Vec2 centre = {0, 0};
    const b2ShapeProxy proxy = b2MakeProxy(&centre, 1, 5.0f);
    std::vector<int64_t> visited;
    query_units_in_area(proxy, {1, 24}, game_state.battle_units, game_state.battle_world,
                        [](Unit& u, void* out) {
                            static_cast<std::vector<int64_t>*>(out)->push_back(u.id);
                            return true;
                        },
                        &visited);
    EXPECT_EQ(visited, (std::vector<int64_t>{1, 3}));
    (void)removed_body;

    NearestQueryContext nearest;
    // Distance is measured from this point and not from the centre of the query shape: unit 3 at
    // 20 is 2 away, while unit 1 at 0 is 18 away.
    nearest.x = 18;
    nearest.units = &game_state.battle_units;
    b2World_OverlapShape(game_state.battle_world, &proxy, {1, 30}, nearest_unit_query_callback, &nearest);
    EXPECT_EQ(nearest.best_id, 3);
}

}  // namespace
