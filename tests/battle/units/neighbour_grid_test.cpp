/*
 * Holds the neighbour grid to the answers of the Box2D world it stands in for. The grid may
 * decline a question by returning false, which leaves it to the world, but an answer has to match:
 * separations bit for bit, shape candidates as a superset of the world's finds. Packed units are
 * queried through both paths, with bodies, shapes and units changed around the queries, and a
 * whole fight is run with the grid on and off. Answers are counted so that a grid that declined
 * everything could not pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "battle/units/neighbour_grid.h"
#include "battle/units/unit_movement.h"
#include "battle/units/unit_update.h"
#include "battle/units/units.h"
#include "unit_behaviour_fixture.h"

namespace {

// Besides the framework's own calls, tests here run SetUp and TearDown themselves to get a fresh
// battle for each case. The framework's SetUp comes before the first of these and its TearDown
// after the last, so both must bear being called twice in a row.
class NeighbourGrid : public BattleTest {
protected:
    void TearDown() override {
        // The switch is a global that the melee test turns off. Without this line whatever runs
        // next would bypass the grid.
        neighbour_grid_enabled = true;
        BattleTest::TearDown();
    }

    // A block of both sides packed closer than the separation reach, some
    // of them standing off their bodies as units do between steps.
    void pack_units() {
        // Six columns by four rows, 18 px apart and centred on the origin: x runs from -45 to 45
        // and y from -27 to 27. Columns 2 and 5 are enemies.
        for (int i = 0; i < 24; ++i) {
            const float x = float(i % 6) * 18.0f - 45.0f, y = float(i / 6) * 18.0f - 27.0f;
            Unit& u = add_unit(i % 3 == 2 ? enemy_melee() : player_melee(), x, y);
            // Shifts the stored position by -5 to 5 px after add_unit has placed the body, which
            // stays where it was. Unit and body then disagree, and an answer that mixes up the two
            // shows.
            u.x += float(i % 5) * 2.5f - 5.0f;
        }
    }

    // The world query the grid stands in for, through the movement's own callback.
    static b2Vec2 world_answer(const Unit& u, float radius, uint64_t category) {
        const b2Vec2 centre = b2Body_GetPosition(u.body);
        const b2Vec2 position = centre * pixels_per_metre;
        // The trip to pixels and back to metres looks idle but can change the last bits of the
        // centre. expect_grid_agrees derives its centre by the same steps, so grid and world are
        // asked about the identical point.
        const b2Vec2 query_centre = position * (1.0f / pixels_per_metre);
        SeparationQuery query{&u, &game_state.battle_units, position, {0, 0}};
        const b2ShapeProxy around = b2MakeProxy(&query_centre, 1, radius);
        // The filter reads as category 1 and a mask of the wanted category: a shape is reported if
        // its category is in that mask and its own mask contains 1.
        b2World_OverlapShape(game_state.battle_world, &around, {1, category}, separation_query_callback, &query);
        return query.separation;
    }

    // Every unit with a body, both ways, for a few radii and both ground
    // categories; the bits must agree wherever the grid answers. Returns how
    // many questions it answered.
    int expect_grid_agrees(const char* label) {
        int answered = 0;
        for (const auto& [id, u] : game_state.battle_units) {
            // Some cases destroy a body while its unit stays in the map, and such a unit has no
            // position to ask from.
            if (!b2Body_IsValid(u.body)) continue;
            const b2Vec2 position = b2Body_GetPosition(u.body) * pixels_per_metre;
            const b2Vec2 centre = position * (1.0f / pixels_per_metre);
            for (float radius : {2.6f, 3.1f, 6.0f})
                for (uint64_t category : {2u, 8u}) {
                    // Nonsense on purpose: a grid that returned true without writing its result
                    // would fail the comparison.
                    b2Vec2 grid = {123, 456};
                    // Declining is allowed and not a failure here. The callers require the
                    // returned count to be above zero.
                    if (!neighbour_separation(game_state.battle_world, game_state.battle_units, u, position, centre,
                                              radius, category, grid))
                        continue;
                    ++answered;
                    const b2Vec2 world = world_answer(u, radius, category);
                    // Comparing bytes is stricter than comparing floats, since 0 and -0 count as
                    // different.
                    EXPECT_EQ(std::memcmp(&grid, &world, sizeof grid), 0)
                        << label << ": unit " << id << " radius " << radius << " category " << category << ": grid ("
                        << grid.x << ", " << grid.y << ") world (" << world.x << ", " << world.y << ")";
                }
        }
        return answered;
    }
};

TEST_F(NeighbourGrid, AnswersAsTheWorldQueryWhateverChangedSinceItWasBuilt) {
    // Each change is applied to a grid that already exists, so the cases ask whether it notices
    // what happened since it was built or answers from stale data.
    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"nothing", [] {}},
        {"a body stepped", [] { b2World_Step(game_state.battle_world, 1 / 60.0f, 1); }},
        {"a body moved by hand onto another",
         [this] { b2Body_SetTransform(unit(1).body, b2Body_GetPosition(unit(8).body), b2Rot_identity); }},
        {"a body disabled", [this] { b2Body_Disable(unit(8).body); }},
        {"a shape filtered out of every query",
         [this] { set_body_collision_filter(unit(9).body, 2); }},
        {"a body destroyed", [this] { destroy_unit_body(game_state.battle_world, unit(14)); }},
        {"a unit spawned", [this] { add_unit(player_melee(), -20, 0); }},
        {"units dying, dead or frozen stand by",
         [this] {
             // The three units keep their place in the map and their bodies, so they still ask
             // questions themselves besides being possible neighbours in the others' answers.
             unit(2).dying = true;
             unit(3).alive = false;
             unit(4).frozen = true;
         }},
        {"two units on one point", [this] { unit(5).x = unit(6).x, unit(5).y = unit(6).y; }},
        {"a stored position far from its body", [this] { unit(7).x += 300; }},
    };
    for (const Case& c : cases) {
        SetUp();
        pack_units();
        // Has to come before the change: without this first round the grid would be built from the
        // changed world and nothing could be stale.
        ASSERT_GT(expect_grid_agrees(c.name), 0) << c.name;  // builds the grid
        c.change();
        EXPECT_GT(expect_grid_agrees(c.name), 0) << c.name;
        TearDown();
    }
}

TEST_F(NeighbourGrid, CapsulesOffTheirOriginAreFoundWhereTheWorldFindsThem) {
    pack_units();
    // Capsules whose cores lie well off their bodies' origins, turned.
    for (int i = 0; i < 6; ++i) {
        // The last argument leaves the body to the lines below, which need a shape that add_unit
        // does not make.
        Unit& u = add_unit(enemy_melee(), float(i) * 15.0f - 40.0f, 40.0f, false);
        b2BodyDef body = b2DefaultBodyDef();
        body.type = b2_dynamicBody;
        // 20 px make a metre, so the body stands 30 px, or 1.5 m, off the unit's stored y. The
        // turns below run from 0 to 3.5 radians.
        body.position = {u.x / 20.0f, (u.y - 30.0f) / 20.0f};
        body.rotation = b2MakeRot(0.7f * float(i));
        // The body keeps a pointer to this entry, so entries of body_data must not move while
        // bodies exist. The entry names the unit's own id, which the grid relies on.
        body_data.push_back({BodyOwner::battle_unit, u.id, 0, 0});
        body.userData = &body_data.back();
        u.body = b2CreateBody(game_state.battle_world, &body);
        b2ShapeDef shape = b2DefaultShapeDef();
        // Category 8 is one of the two ground categories asked for. The mask 11 = 1 + 2 + 8
        // contains the queries' category 1, without which the world would not report the shape.
        shape.filter = {8, 11, 0};
        // The middle of the core is (1.0, 1.4), about 1.72 m from the body's origin. A grid that
        // filed shapes by body origin alone would look for this one in the wrong place.
        const b2Capsule capsule = {{0.6f, 1.2f}, {1.4f, 1.6f}, 0.4f};
        b2CreateCapsuleShape(u.body, &shape, &capsule);
    }
    EXPECT_GT(expect_grid_agrees("capsules"), 0);
}

TEST_F(NeighbourGrid, LeavesToTheWorldWhatItCannotDecideToTheBit) {
    Unit& a = add_unit(player_melee(), 0, 0);
    add_unit(player_melee(), 20, 0);  // its circle's edge 1 m - radius from a's centre
    // At exactly this radius the query just touches the neighbour's circle, where rounding settles
    // whether it counts. The grid must return false there, and must answer once the radius is half
    // a metre larger.
    const float edge = 1.0f - game_content.unit_definitions[a.definition].body_radius;
    const b2Vec2 position = b2Body_GetPosition(a.body) * pixels_per_metre;
    b2Vec2 separation = {0, 0};
    EXPECT_FALSE(neighbour_separation(game_state.battle_world, game_state.battle_units, a, position,
                                      position * (1.0f / pixels_per_metre), edge, 2, separation));
    EXPECT_TRUE(neighbour_separation(game_state.battle_world, game_state.battle_units, a, position,
                                     position * (1.0f / pixels_per_metre), edge + 0.5f, 2, separation));
    // The neighbour stands on the +x side, so the push goes towards -x.
    EXPECT_LT(separation.x, 0);

    // A body that names a unit of another key breaks the rule the grid
    // relies on, and so does a unit under key 0.
    static UnitBodyUserData stranger{BodyOwner::battle_unit, 99, 0, 0};
    // The grid has already answered for this world, so it must also notice a user pointer
    // exchanged afterwards. The data is static because the body still points at it when the test
    // function returns.
    b2Body_SetUserData(a.body, &stranger);
    EXPECT_FALSE(neighbour_separation(game_state.battle_world, game_state.battle_units, a, position,
                                      position * (1.0f / pixels_per_metre), 3, 2, separation));
}

// The stuck test's rays take their candidates from the grid: every shape the
// world's circle query reports must be among them and every one must pass
// the filter; when some shape the filter accepts is not a unit's, the grid
// declines for that filter (the ground units' here) and the world answers.
TEST_F(NeighbourGrid, ShapesWithinHoldWhatTheWorldFindsOrAreLeftToIt) {
    // The declines flag concerns the ground filter alone. The flying filter has to be answered in
    // all the cases.
    struct Case {
        const char* name;
        std::function<void()> change;
        bool declines;
    } cases[] = {
        {"nothing", [] {}, false},
        {"a body stepped", [] { b2World_Step(game_state.battle_world, 1 / 60.0f, 1); }, false},
        {"a body disabled", [this] { b2Body_Disable(unit(8).body); }, false},
        {"a shape filtered out", [this] { set_body_collision_filter(unit(9).body, 2); }, false},
        {"a unit spawned", [this] { add_unit(player_melee(), -20, 0); }, false},
        {"a unit gone from the map, its body left", [] { game_state.battle_units.erase(4); }, true},
        {"a body of no unit in a unit category",
         [] {
             b2BodyDef body = b2DefaultBodyDef();
             const b2BodyId stranger = b2CreateBody(game_state.battle_world, &body);
             b2ShapeDef shape = b2DefaultShapeDef();
             // Category 2 lies inside the ground mask 10 = 2 + 8, and no unit is attached to the
             // body, so the grid cannot speak for everything the filter accepts.
             shape.filter = {2, 11, 0};
             const b2Circle circle = {{0, 0}, 0.5f};
             b2CreateCircleShape(stranger, &shape, &circle);
         },
         true},
        {"a body of no unit re-filtered into a unit category once the grid holds every shape",
         [this] {
             b2BodyDef body = b2DefaultBodyDef();
             const b2BodyId stranger = b2CreateBody(game_state.battle_world, &body);
             b2ShapeDef shape = b2DefaultShapeDef();
             // Category 4 is outside the mask 10, so the query below has to be answered although a
             // stranger is already present.
             shape.filter = {4, 11, 0};
             const b2Circle circle = {{0, 0}, 0.5f};
             const b2ShapeId outsider = b2CreateCircleShape(stranger, &shape, &circle);
             std::vector<ShapeReach> found;
             EXPECT_TRUE(neighbour_shape_reaches_within(game_state.battle_world, game_state.battle_units,
                                                        b2Body_GetPosition(unit(1).body), 1.0f, {1, 10}, found));
             // No shape is created or destroyed by this, so a grid that watched just for those
             // would miss that the stranger now counts as ground.
             b2Shape_SetFilter(outsider, {2, 11, 0});
         },
         true},
    };
    // Returning true keeps the query going, while false would end it at the first shape. The list
    // travels through the void pointer because the lambda has to convert to a plain function
    // pointer and so cannot capture.
    auto collect = [](b2ShapeId shape, void* list) {
        static_cast<std::vector<b2ShapeId>*>(list)->push_back(shape);
        return true;
    };
    for (const Case& c : cases) {
        SetUp();
        pack_units();
        // The change comes before the loop's first grid query, unlike in the separation test. The
        // last case makes its own query first, inside its change.
        c.change();
        // One vector serves all the queries. Shapes left over from mask 10 would fail the filter
        // check under mask 20, so a call has to start the list afresh.
        std::vector<ShapeReach> grid;
        int answered[2] = {0, 0};  // ground, flying
        for (const auto& [id, u] : game_state.battle_units) {
            if (!b2Body_IsValid(u.body)) continue;
            const b2Vec2 centre = b2Body_GetPosition(u.body);
            for (float radius : {1.0f, 6.51f})
                for (uint64_t mask : {10u, 20u}) {
                    const b2QueryFilter filter = {1, mask};
                    if (!neighbour_shape_reaches_within(game_state.battle_world, game_state.battle_units, centre,
                                                        radius, filter, grid))
                        continue;
                    ++answered[mask == 10u ? 0 : 1];
                    std::vector<b2ShapeId> world;
                    const b2ShapeProxy circle = b2MakeProxy(&centre, 1, radius);
                    b2World_OverlapShape(game_state.battle_world, &circle, filter, collect, &world);
                    // The check runs one way: the grid may list shapes that the circle does not
                    // reach, but may not miss one that it does.
                    for (b2ShapeId shape : world)
                        EXPECT_TRUE(std::any_of(grid.begin(), grid.end(),
                                                [&](const ShapeReach& g) { return B2_ID_EQUALS(g.shape, shape); }))
                            << c.name << ": unit " << id << " radius " << radius << " mask " << mask;
                    for (const ShapeReach& g : grid) {
                        // The filter is read from the live shape, so a candidate kept under an
                        // outdated filter is caught.
                        const b2Filter f = b2Shape_GetFilter(g.shape);
                        EXPECT_TRUE((f.categoryBits & mask) != 0 && (f.maskBits & 1) != 0) << c.name;
                    }
                }
        }
        // Declining has to be complete: a single ground question answered in such a case fails the
        // test, wherever the asking unit stands.
        if (c.declines)
            EXPECT_EQ(answered[0], 0) << c.name;
        else
            EXPECT_GT(answered[0], 0) << c.name;
        EXPECT_GT(answered[1], 0) << c.name;
        TearDown();
    }
}

// The movement of a packed melee, tick by tick in the tick's pass, with the
// grid and with world queries only: every unit ends bit for bit the same.
TEST_F(NeighbourGrid, APackedMeleeMovesTheSameWithAndWithoutIt) {
    auto fight = [this](bool grid) {
        SetUp();
        // TearDown turns the switch back on, so it has to be set within each run and not once
        // outside.
        neighbour_grid_enabled = grid;
        create_bounds_body();
        // Forty units a side in eight columns and five rows, 22 px apart. The front columns start
        // at x = -120 and 120, so the sides must close 240 px before they meet.
        for (int i = 0; i < 40; ++i) {
            add_unit(player_melee(), -120 - float(i % 8) * 22, float(i / 8) * 22 - 50);
            add_unit(enemy_melee(), 120 + float(i % 8) * 22, float(i / 8) * 22 - 50);
        }
        std::vector<int32_t> wells;
        // 240 ticks of 1/30 s are 8 seconds of battle. The runs feed back into themselves, so one
        // differing bit early on can grow into different positions.
        for (int tick = 0; tick < 240; ++tick) {
            battle_seconds += 1 / 30.0;
            begin_movement_pass(game_state.battle_units);
            for (auto& [id, u] : game_state.battle_units) {
                update_unit(1 / 30.0, u);
                if (u.alive && !u.frozen) update_unit_movement(u, 1 / 30.0, game_state.battle_units, wells);
            }
            // The pass is closed before the world steps, so no physics step falls between its
            // units' queries.
            end_movement_pass();
            b2World_Step(game_state.battle_world, 1 / 30.0f, 1);
        }
        std::vector<float> state;
        for (const auto& [id, u] : game_state.battle_units) {
            const b2Vec2 v = b2Body_GetLinearVelocity(u.body);
            // Six floats per unit. The velocity is included because a difference from the last
            // tick can sit there before it shows in a position, and the target because it shows a
            // different decision.
            state.insert(state.end(), {u.x, u.y, v.x, v.y, u.angle, float(u.target_id)});
        }
        TearDown();
        return state;
    };
    const std::vector<float> with_grid = fight(true), without = fight(false);
    // The sizes must agree before the byte comparison, which reads the first vector's length from
    // both.
    ASSERT_EQ(with_grid.size(), without.size());
    EXPECT_EQ(std::memcmp(with_grid.data(), without.data(), with_grid.size() * sizeof(float)), 0);
}

}  // namespace
