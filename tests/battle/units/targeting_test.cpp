#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "battle/units/targeting.h"
#include "platform/random.h"
#include "unit_behaviour_fixture.h"

namespace {

class Targeting : public BattleTest {
protected:
    void TearDown() override {
        end_unit_search_list();
        BattleTest::TearDown();
    }
};

// The nearest-unit search as a walk of the map in id order.
int64_t walked_nearest(const UnitMap& units, b2Vec2 p, int64_t own_id, uint32_t mask, UnitPredicate predicate,
                       bool weighted) {
    int64_t best_id = 0;
    float best = FLT_MAX;
    for (const auto& [id, u] : units) {
        if (id == own_id || !unit_is_live(u) || !unit_matches_mask(u, mask)) continue;
        if (predicate && !predicate(u, nullptr)) continue;
        const float dx = u.x - p.x, dy = u.y - p.y;
        const float v = weighted ? std::fabs(dx) + 1.5f * std::fabs(dy) : dx * dx + dy * dy;
        if (best_id == 0 ? v <= best : v < best) {
            best = v;
            best_id = id;
        }
    }
    return best_id;
}

TEST_F(Targeting, EqualDistancesGoToTheLowerId) {
    const uint32_t enemy = enemy_melee();
    add_unit(enemy, 100, 0, false);   // id 1
    add_unit(enemy, -100, 0, false);  // id 2, as near
    add_unit(enemy, 0, 100, false);   // id 3: as near by plain distance, farther weighted
    const UnitMap& units = game_state.battle_units;
    EXPECT_EQ(nearest_unit({0, 0}, 0, units, unit_tag_enemy), 1);
    EXPECT_EQ(nearest_unit_weighted({0, 0}, 0, units, unit_tag_enemy), 1);
    EXPECT_EQ(nearest_unit_excluding({0, 0}, unit_tag_enemy, {}, units), 1);
    EXPECT_EQ(nearest_unit_excluding({0, 0}, unit_tag_enemy, {1}, units), 2);
    EXPECT_EQ(nearest_unit({0, 0}, 1, units, unit_tag_enemy), 2);  // the caller's own id is skipped
}

TEST_F(Targeting, MasksPredicatesAndTheLiveTest) {
    const Unit& friend_unit = add_unit(player_melee(), 10, 0, false);
    Unit& dead = add_unit(enemy_melee(), 5, 0, false);
    dead.alive = false;
    Unit& dying = add_unit(enemy_melee(), 6, 0, false);
    dying.dying = true;
    const Unit& enemy = add_unit(enemy_melee(), 50, 0, false);
    const UnitMap& units = game_state.battle_units;
    EXPECT_EQ(nearest_unit({0, 0}, 0, units, 0), friend_unit.id);  // mask 0 takes the caller's side too
    EXPECT_EQ(nearest_unit({0, 0}, 0, units, unit_tag_enemy), enemy.id);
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
    for (float d2 : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 0.5f}) add_unit(fighter, std::sqrt(d2), 0, false);
    EXPECT_EQ(nearest_units({0, 0}, game_state.battle_units), (std::vector<int64_t>{1, 2, 3, 4, 6}));
    game_state.battle_units.erase(6);
    game_state.battle_units.erase(5);
    game_state.battle_units.erase(4);
    EXPECT_EQ(nearest_units({0, 0}, game_state.battle_units), (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(Targeting, Hookability) {
    const uint32_t enemy = enemy_melee();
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
    game_rng_state = state_before(7);
    pick_hook_target(hooker, hooker.hooks[0]);
    EXPECT_EQ(hooker.hooks[0].target_id, 4);  // 7 mod 3 = 1: the second of ids 3, 4, 5
    EXPECT_EQ(hooker.hooks[0].state, HookState::extending);
    EXPECT_EQ(hooker.hooks[0].max_length, 450);
    EXPECT_EQ(game_rng_state, 7u);

    // No caster in reach: the nearest hookable enemy, without a draw.
    for (int64_t id : {3, 4, 5}) game_state.battle_units.erase(id);
    hooker.hooks.assign(2, UnitHook{});
    hooker.hooks[1] = {HookState::extending, 450, 0, 2};  // a busy hook already holds unit 2
    pick_hook_target(hooker, hooker.hooks[0]);
    EXPECT_EQ(hooker.hooks[0].state, HookState::idle);
    EXPECT_EQ(game_rng_state, 7u);
    hooker.hooks[1].state = HookState::idle;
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
    game_state.battle_units.erase(removed.id);
    // A second shape on unit 3's body must not make it count twice.
    b2ShapeDef shape = b2DefaultShapeDef();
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
    nearest.x = 18;
    nearest.units = &game_state.battle_units;
    b2World_OverlapShape(game_state.battle_world, &proxy, {1, 30}, nearest_unit_query_callback, &nearest);
    EXPECT_EQ(nearest.best_id, 3);
}

// In a tick the searches and walks go through the tick's list of units; they
// must answer as the map walk does, whatever happens during the tick: equal
// scores (units on a lattice), units that die, units spawned after the list
// was made or during a walk and caught up with, a unit that leaves the map
// dropped from the list, announced, or without notice.
TEST_F(Targeting, SearchesInTheMovementPassAnswerAsTheMapWalk) {
    uint32_t seed = 99;
    auto lattice = [&] { return float(int(rng_next_unit(seed) * 9) - 4) * 20.0f; };
    const uint32_t kinds[] = {player_melee(), enemy_melee()};
    for (int i = 0; i < 60; ++i) {
        Unit& u = add_unit(kinds[i % 2], lattice(), lattice(), false);
        u.dying = i % 7 == 3;
    }
    UnitMap& units = game_state.battle_units;
    auto odd_ids = [](const Unit& u, const void*) { return u.id % 2 == 1; };
    auto expect_as_walked = [&](const char* when) {
        for (int q = 0; q < 40; ++q) {
            const b2Vec2 p = {lattice() + 10.0f * float(q % 2), lattice()};
            const int64_t own = q % 3 == 0 ? 0 : int64_t(1 + q % 60);
            for (uint32_t mask : {0u, uint32_t(unit_tag_enemy), uint32_t(unit_tag_player_side)})
                for (UnitPredicate predicate : {UnitPredicate(nullptr), UnitPredicate(odd_ids)}) {
                    SCOPED_TRACE(std::string(when) + " query " + std::to_string(q) + " mask " + std::to_string(mask));
                    EXPECT_EQ(nearest_unit(p, own, units, mask, predicate),
                              walked_nearest(units, p, own, mask, predicate, false));
                    EXPECT_EQ(nearest_unit_weighted(p, own, units, mask, predicate),
                              walked_nearest(units, p, own, mask, predicate, true));
                }
        }
        // A walk visits the map's units in id order with their ids and tags, and a
        // unit spawned by a visit too, as the map walk would.
        std::vector<int64_t> visited, spawned;
        for_each_unit_in_id_order(units, [&](int64_t id, Unit& u, uint32_t tags) {
            SCOPED_TRACE(when);
            EXPECT_EQ(tags, unit_tags(u));
            EXPECT_EQ(id, u.id);
            visited.push_back(id);
            if (visited.size() == 2) spawned.push_back(add_unit(kinds[0], lattice(), lattice(), false).id);
        });
        std::vector<int64_t> keys;
        for (const auto& [id, u] : units) keys.push_back(id);
        EXPECT_EQ(visited, keys) << when;
        ASSERT_EQ(spawned.size(), 1u);
        EXPECT_EQ(visited.back(), spawned[0]) << when;
    };
    begin_unit_search_list(units, unit_id_counter);
    expect_as_walked("as listed");
    for (int64_t id : {4, 9, 16}) units.at(id).alive = false;
    for (int i = 0; i < 6; ++i) add_unit(kinds[i % 2], lattice(), lattice(), false);  // spawned during the pass
    expect_as_walked("with deaths and spawns");
    catch_up_unit_search_list(units);  // the spawned join the list
    UnitListView caught;
    ASSERT_TRUE(unit_search_list_view(units, caught));
    EXPECT_EQ(caught.count, units.size());
    expect_as_walked("caught up");
    // The unit scan's erasures: the list goes on without the unit.
    const int64_t last_spawned = units.rbegin()->first;  // not on the list
    for (int64_t id : {int64_t(1), int64_t(20), last_spawned}) {
        units.erase(id);
        drop_from_unit_search_list(id);
    }
    UnitListView view;
    EXPECT_TRUE(unit_search_list_view(units, view));
    expect_as_walked("after dropped erasures");
    units.erase(25);  // left without notice: the count tells
    expect_as_walked("after an unannounced erasure");
    forget_unit_search_list();
    units.erase(30);
    expect_as_walked("after an announced erasure");
    catch_up_unit_search_list(units);  // a list that no longer stands is made again
    ASSERT_TRUE(unit_search_list_view(units, caught));
    EXPECT_EQ(caught.count, units.size());
    expect_as_walked("made again");
}

// Live bosses of either side count as seen; the health sums take alive
// enemy bosses, dying ones too, with negative health as 0. A held census
// answers from its first walk until it is released.
TEST_F(Targeting, BossCensusAndItsHold) {
    const uint32_t boss = find_definition([](const UnitDefinition& d) {
        return (d.tags & (unit_tag_enemy | unit_tag_boss)) == (unit_tag_enemy | unit_tag_boss);
    });
    const double most = game_content.unit_definitions[boss].base_values[attribute_health];
    struct Case {
        const char* name;
        bool alive, dying;
        double health;
        bool live_boss;
        double health_sum, most_sum;
    } cases[] = {
        {"live", true, false, 40, true, 40, most},
        {"dying", true, true, 40, false, 40, most},
        {"below zero", true, false, -5, true, 0, most},
        {"dead", false, false, 40, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game_state.battle_units.clear();
        add_unit(enemy_melee(), 0, 0, false);
        Unit& unit = add_unit(boss, 10, 0, false);
        unit.alive = c.alive;
        unit.dying = c.dying;
        unit.health = c.health;
        const BossCensus census = battle_boss_census();
        EXPECT_EQ(census.live_boss, c.live_boss);
        EXPECT_EQ(census.enemy_boss_health, c.health_sum);
        EXPECT_EQ(census.enemy_boss_max_health, c.most_sum);
    }
    game_state.battle_units.clear();
    Unit& unit = add_unit(boss, 10, 0, false);
    hold_boss_census();
    EXPECT_TRUE(battle_boss_census().live_boss);
    unit.alive = false;
    EXPECT_TRUE(battle_boss_census().live_boss);
    release_boss_census();
    EXPECT_FALSE(battle_boss_census().live_boss);
}

}  // namespace
