/*
 * Puts units into a Box2D world, runs movement or steering updates on them and reads the outcome
 * from the bodies' velocities and the units' own fields. An update gives a body its velocity; the
 * body travels when b2World_Step runs, which the single-update tests leave out, so a unit can be
 * moved twice from the same spot. Units measure in px and bodies in metres, 20 px to the metre, so
 * 400 px/s reads back as 20. Table-driven tests call SetUp and TearDown around each case, inside
 * the framework's own pair, so the fixture has to bear being set up twice in a row and torn down
 * twice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "battle/units/neighbour_grid.h"
#include "battle/units/unit_movement.h"
#include "battle/units/unit_update.h"
#include "content/trial_definitions.h"
#include "unit_behaviour_fixture.h"

namespace {

class UnitMovement : public BattleTest {
protected:
    // Passed to every movement update made through move(). It stays empty here, so no case depends
    // on its contents.
    std::vector<int32_t> wells;
    void move(Unit& u, double dt) { update_unit_movement(u, dt, game_state.battle_units, wells); }
    b2Vec2 velocity(const Unit& u) { return b2Body_GetLinearVelocity(u.body); }
};

TEST_F(UnitMovement, VelocityCap) {
    struct Case {
        // A vector longer than 200 is scaled as a whole and keeps its direction: (300, 400) has
        // length 500, so both parts are multiplied by 0.4. A length of exactly 200 passes through
        // unchanged.
        b2Vec2 in, out;
    } cases[] = {{{300, 400}, {120, 160}}, {{200, 0}, {200, 0}}, {{-10, 5}, {-10, 5}}, {{0, -1e9f}, {0, -200}}};
    for (const Case& c : cases) {
        const b2Vec2 out = cap_unit_velocity(c.in);
        EXPECT_NEAR(out.x, c.out.x, 1e-3);
        EXPECT_NEAR(out.y, c.out.y, 1e-3);
    }
}

TEST_F(UnitMovement, ZeroDtBehavesAsOneSixtieth) {
    // Both passes must give the same numbers: a zero dt counts as 1/60 s, which keeps divisions by
    // dt finite. Damping takes 7/60 of the impulse, 10 to 8.8333, and the turn towards the enemy
    // at angle 0 goes 4 rad/s, 1 to 0.9333.
    for (double dt : {0.0, 1.0 / 60.0}) {
        SetUp();
        Unit& u = add_unit(player_melee(), 0, 0);
        add_unit(enemy_melee(), 800, 0);
        u.knockback[0] = 10;
        u.angle = 1.0f;
        move(u, dt);
        EXPECT_NEAR(u.knockback[0], 10 * (1 - 7.0 / 60.0), 1e-9) << dt;
        EXPECT_NEAR(u.angle, 1.0f - 4.0f / 60.0f, 1e-6) << dt;
        EXPECT_TRUE(std::isfinite(velocity(u).x));
        TearDown();
    }
}

TEST_F(UnitMovement, LargePositiveKnockbackStopsTurning) {
    struct Case {
        double kx, ky;
        // The rows fit a signed sum of both components, not a length: -1000 still turns, and 1000
        // with -1000 cancels to 0 and turns. After damping, 20 becomes 17.7 and turns while 28.4
        // becomes 25.1 and does not, so the limit lies between those two.
        bool turns;
    } cases[] = {{0, 0, true}, {20, 0, true}, {28.4, 0, false}, {1000, 0, false}, {-1000, 0, true}, {1000, -1000, true}};
    for (const Case& c : cases) {
        SetUp();
        Unit& u = add_unit(player_melee(), 0, 0);
        add_unit(enemy_melee(), 800, 0);
        u.knockback[0] = c.kx;
        u.knockback[1] = c.ky;
        u.angle = 1.0f;
        move(u, 1.0 / 60.0);  // the impulse is damped to 0.8833 of itself before the test
        EXPECT_EQ(u.angle != 1.0f, c.turns) << c.kx << ", " << c.ky;
        TearDown();
    }
}

TEST_F(UnitMovement, WithoutEnemiesUnitsStandAndIdle) {
    const uint32_t dragon = definition_of_kind(unit_kind_dragon);
    struct Case {
        uint32_t definition;
        double knockback;
        // Standing still is not enough to be idle: a strong knockback clears the flag, and the
        // dragon is not idle even without one.
        bool idle;
    } cases[] = {{player_melee(), 0, true}, {player_melee(), 1000, false}, {dragon, 0, false}};
    for (const Case& c : cases) {
        SetUp();
        Unit& u = add_unit(c.definition, 0, 0);
        u.knockback[0] = c.knockback;
        move(u, 1.0 / 60.0);
        const float mass = b2Body_GetMass(u.body);
        // The knockback is an impulse, so it moves the body by impulse over mass. The field is
        // read after the update, when it already holds the damped value that went into the
        // velocity.
        EXPECT_NEAR(velocity(u).x, float(u.knockback[0] / mass), 1e-3);
        EXPECT_EQ(velocity(u).y, 0);
        EXPECT_EQ(u.target_id, 0);
        EXPECT_EQ(u.idle, c.idle);
        TearDown();
    }
}

TEST_F(UnitMovement, RangeIsStrictAndGrowsBy20OnceInRange) {
    const uint32_t own = player_melee(), other = enemy_melee();
    // Body radii are in metres, hence the factor 20. The range is measured between edges, so the
    // centres are placed at gap + radii.
    const float radii = (game_content.unit_definitions[own].body_radius + game_content.unit_definitions[other].body_radius) * 20;
    const float range = 100;
    struct Case {
        float gap;  // between the bodies' edges
        bool was_in_range;
        // With a range of 100, a gap of exactly 100 is still outside and 99.5 is inside. A unit
        // already in range keeps it up to 120, so 119.5 holds and 120.5 lets go; this slack stops
        // units at the border from flickering in and out.
        bool in_range;
    } cases[] = {{100, false, false}, {99.5f, false, true}, {119.5f, true, true}, {120.5f, true, false}};
    for (const Case& c : cases) {
        SetUp();
        // The reference is kept while another unit is added, so battle_units must not move its
        // elements when it grows.
        Unit& u = add_unit(own, 0, 0, true);
        u.attributes[attribute_attack_range].value = range;
        u.attributes[attribute_attack_speed].value = 2;
        u.in_attack_range = c.was_in_range;
        add_unit(other, c.gap + radii, 0, false);
        move(u, 1.0 / 60.0);
        EXPECT_EQ(u.in_attack_range, c.in_range) << c.gap;
        if (c.in_range) {
            // One attack interval: a speed of 2 attacks per second gives 1/2 s. It holds for a
            // unit entering range and for one that was already there.
            EXPECT_DOUBLE_EQ(u.attack_timer, 0.5);
            EXPECT_FALSE(u.advancing);
        }
        TearDown();
    }
}

TEST_F(UnitMovement, AHookedUnitThatArrivesGetsItsMaskBack) {
    auto with = [&](uint32_t all, uint32_t none) {
        // Picks a definition carrying every tag in `all` and none in `none`. Definitions with
        // their own behaviour are passed over, so the case tests the shared movement.
        return find_definition([&](const UnitDefinition& d) { return (d.tags & all) == all && !(d.tags & none) && !d.own_behaviour; });
    };
    struct Case {
        uint32_t definition;
        // Ground and flying units get different masks on each side. The player's masks are the
        // enemy's plus 64: 75 = 11 + 64 and 85 = 21 + 64.
        uint64_t mask;
    } cases[] = {
        {with(unit_tag_player_side, unit_tag_flying | unit_tag_enemy), 75},
        {with(unit_tag_player_side | unit_tag_flying, unit_tag_enemy), 85},
        {with(unit_tag_enemy, unit_tag_flying), 11},
        {with(unit_tag_enemy | unit_tag_flying, 0), 21},
    };
    for (const Case& c : cases) {
        SetUp();
        Unit& u = add_unit(c.definition, 0, 0);
        // Zeroed first, so the mask read at the end can only have come from the arrival.
        set_body_collision_filter(u.body, 0);
        u.hooked = true;
        u.hook_point[0] = 100;
        move(u, 0.1);  // 100 px away: still being reeled in at 400 px/s
        EXPECT_TRUE(u.hooked);
        EXPECT_NEAR(velocity(u).x, 20, 1e-4);
        // The world was not stepped, so the unit is still at 0 and now only 5 px short. That is
        // less than the 40 px it would cover in 0.1 s, and it counts as arrived.
        u.hook_point[0] = 5;
        move(u, 0.1);
        EXPECT_FALSE(u.hooked);
        b2ShapeId shape;
        // Room for one shape, so just the first shape's filter is checked.
        b2Body_GetShapes(u.body, &shape, 1);
        EXPECT_EQ(b2Shape_GetFilter(shape).maskBits, c.mask);
        TearDown();
    }
}

TEST_F(UnitMovement, ActionStarHoldingLeavesHookedAndWalkingUnitsMoving) {
    // In the action-star trial a unit holds while a side-mate stands in
    // attack range; being reeled in by a hook, wandering or retreating comes
    // first and is never held.
    enum Walk { fighting, hooked, wandering, retreating };
    struct Case {
        Walk walk;
        bool moves;
    } cases[] = {{fighting, false}, {hooked, true}, {wandering, true}, {retreating, true}};
    for (const Case& c : cases) {
        SetUp();
        game_state.session_mode = SessionMode::trial;
        game_state.trial_index = trial_action_star;
        // The side-mate that triggers the hold: its flag is set by hand, as no update runs on it.
        add_unit(player_melee(), 0, 100).in_attack_range = true;
        Unit& u = add_unit(player_melee(), 0, 0);
        u.target_id = add_unit(enemy_melee(), 400, 0).id;
        // Keeps the target chosen above, as the next search for one lies far beyond the battle
        // clock.
        u.next_retarget_time = 1e9;
        u.hooked = c.walk == hooked;
        u.wandering = c.walk == wandering;
        u.retreating = c.walk == retreating;
        // All three points lie towards +x, as does the enemy, so one check on velocity.x serves
        // every walk. Only the flag set above decides which of them applies.
        for (float* point : {u.hook_point, u.wander_point, u.retreat_point}) point[0] = 200;
        move(u, 1 / 60.0);
        EXPECT_EQ(velocity(u).x > 0.1f, c.moves) << int(c.walk);
        EXPECT_EQ(u.idle, !c.moves) << int(c.walk);
        TearDown();
    }
}

TEST_F(UnitMovement, FieldWallsHoldOnlyThePlayersUnits) {
    create_bounds_body();
    ASSERT_TRUE(b2Body_IsValid(game_state.field_body));
    Unit& ally = add_unit(player_melee(), 0, 200);
    Unit& enemy = add_unit(enemy_melee(), 100, 200);
    // 120 steps of 1/60 s at 200 px/s would carry a free body 400 px, from y = 200 to about 600.
    // That is far past the wall at 270, so the enemy clears the +100 margin while the ally is
    // stopped.
    for (int i = 0; i < 120; ++i) {
        // Set again before each step, because contact with the wall takes the ally's speed away
        // and a single push would prove little.
        for (Unit* u : {&ally, &enemy}) b2Body_SetLinearVelocity(u->body, {0, 10});  // 200 px/s upward
        b2World_Step(game_state.battle_world, 1 / 60.0f, 4);
    }
    const float inner_edge = 540 * 0.5f;
    EXPECT_LT(b2Body_GetPosition(ally.body).y * 20, inner_edge);
    EXPECT_GT(b2Body_GetPosition(enemy.body).y * 20, inner_edge + 100);
}

TEST_F(UnitMovement, StuckUnitsTryTurnsInOrder) {
    // Blockers 100 px away along the given directions (degrees from +x).
    struct Case {
        std::vector<float> blocked;
        // The first free turn in the order 30, -30, 60, -60 and so on up to -120 wins; 999 marks a
        // fully blocked fan.
        float chosen;
    } cases[] = {
        {{0}, 30},
        {{0, 30}, -30},
        {{0, 30, -30}, 60},
        {{0, 30, -30, 60}, -60},
        {{0, 30, -30, 60, -60}, 90},
        {{0, 30, -30, 60, -60, 90}, -90},
        {{0, 30, -30, 60, -60, 90, -90}, 120},
        {{0, 30, -30, 60, -60, 90, -90, 120}, -120},
        {{0, 30, -30, 60, -60, 90, -90, 120, -120}, 999},  // no way out: no detour
    };
    for (const Case& c : cases) {
        SetUp();
        Unit& u = add_unit(player_melee(), 0, 0);
        for (float degrees : c.blocked) {
            const float a = degrees * 3.14159265f / 180;
            b2BodyDef body = b2DefaultBodyDef();
            // 5 m is the 100 px named above. At that distance neighbouring directions lie about
            // 2.6 m apart, so a blocker of radius 0.5 m closes its own direction and leaves the
            // next one open.
            body.position = {5 * std::cos(a), 5 * std::sin(a)};
            const b2BodyId blocker = b2CreateBody(game_state.battle_world, &body);
            b2ShapeDef shape = b2DefaultShapeDef();
            shape.filter = {8, 11, 0};
            const b2Circle circle = {{0, 0}, 0.5f};
            b2CreateCircleShape(blocker, &shape, &circle);
        }
        // A marker: if steering finds no free turn it leaves the field alone, and -1 is still
        // there afterwards.
        u.avoid_time = -1;
        steer_unit_towards(u, {400, 0}, 0, game_content.unit_definitions[u.definition], 0, 0, {0, 0});
        if (c.chosen == 999) {
            EXPECT_EQ(u.avoid_time, -1);
        } else {
            // Heading along +x, the turned direction is the turn's cosine and
            // sine, to the bit as std::cos and std::sin give them at run time.
            volatile float a = c.chosen * 3.14159265f / 180;
            EXPECT_FLOAT_EQ(u.avoid_time, 1.35f);
            EXPECT_EQ(u.avoid_direction[0], std::cos(float(a))) << c.chosen;
            EXPECT_EQ(u.avoid_direction[1], std::sin(float(a))) << c.chosen;
        }
        TearDown();
    }
}

// The stuck test's rays against the world's closest-ray cast, from every
// unit's centre and from points between units, in 36 directions at the fan's
// length and shorter: inside a movement pass (candidates from the neighbour
// grid, passed over by their bounding circles) and outside one (from the
// world). Blockers stand just off the rays' sides and ends, capsules lie off
// their bodies' origins, and one start stands inside a capsule that misses
// its own body's origin.
TEST_F(UnitMovement, StuckRaysHitWhatTheWorldsClosestRayHits) {
    // A unit whose body is a capsule of `core` (metres from the origin), turned by `angle`.
    auto add_capsule_unit = [this](float x, float y, b2Vec2 a, b2Vec2 b, float angle) {
        Unit& u = add_unit(enemy_melee(), x, y, false);
        b2BodyDef body = b2DefaultBodyDef();
        body.type = b2_dynamicBody;
        body.position = {x / 20.0f, y / 20.0f};
        body.rotation = b2MakeRot(angle);
        // The body keeps a raw pointer to this entry, so body_data must keep its elements in place
        // as more are added. The entry ties the body to the unit's id, which the stranger's body
        // further down lacks.
        body_data.push_back({BodyOwner::battle_unit, u.id, 0, 0});
        body.userData = &body_data.back();
        u.body = b2CreateBody(game_state.battle_world, &body);
        b2ShapeDef shape = b2DefaultShapeDef();
        shape.filter = {8, 11, 0};
        const b2Capsule capsule = {a, b, 0.4f};
        b2CreateCapsuleShape(u.body, &shape, &capsule);
    };
    // Enemies whose circles pass `gaps` (metres) off a ray from the origin
    // along each of six directions, beside it or beyond its end.
    auto add_grazed = [this](bool beyond_end) {
        add_unit(player_melee(), 0, 0);
        const float r = game_content.unit_definitions[enemy_melee()].body_radius;
        // A negative gap means the ray cuts 0.02 m into the circle and must hit. The others miss
        // by as little as 0.2 mm, to catch a bounding test that is too generous or a cast that
        // rounds the other way.
        const float gaps[] = {-0.02f, 0.0002f, 0.0007f, 0.004f, 0.0095f, 0.012f};
        for (int k = 0; k < 6; ++k) {
            // Steps of 60 degrees are multiples of the 10 degree sweep below, so a ray is fired
            // along each of these directions.
            const float a = float(k) * std::numbers::pi_v<float> / 3;
            const b2Vec2 along = {std::cos(a), std::sin(a)}, side = {-along.y, along.x};
            // With k = 0 beyond the end, the centre sits at 6.48 m + r, so a 6.5 m ray just enters
            // the circle. Beside the ray, the circle is 4 m along, within the long ray's reach but
            // past the 2 m one.
            const b2Vec2 at = beyond_end ? (6.5f + r + gaps[k]) * along : 4.0f * along + (r + gaps[k]) * side;
            add_unit(enemy_melee(), at.x * 20, at.y * 20);
        }
    };
    struct Case {
        const char* name;
        std::function<void()> layout;
        // Whether the neighbour grid can supply the shapes by itself. When it cannot, the hits
        // must still agree with the world's.
        bool grid_answers;
    } cases[] = {
        {"a packed melee",
         [this] {
             // Six columns and four rows, 18 px apart and centred on the origin, every third unit
             // an enemy, so rays start close to many bodies of both sides.
             for (int i = 0; i < 24; ++i)
                 add_unit(i % 3 == 2 ? enemy_melee() : player_melee(), float(i % 6) * 18 - 45, float(i / 6) * 18 - 27);
         },
         true},
        {"circles just off the rays' sides", [&] { add_grazed(false); }, true},
        {"circles just past the rays' ends", [&] { add_grazed(true); }, true},
        {"capsules off their origins, turned",
         [&] {
             add_unit(player_melee(), 0, 0);
             for (int i = 0; i < 8; ++i)
                 add_capsule_unit(float(i % 4) * 40 - 60, float(i / 4) * 50 - 25, {0.6f, 1.2f}, {1.4f, 1.6f},
                                  0.7f * float(i));
         },
         true},
        {"a start inside a capsule that misses its origin",
         [&] {
             add_capsule_unit(0, 0, {-1.5f, 0.0f}, {1.5f, 0.0f}, 0);
             add_capsule_unit(0, 10, {-2.0f, -0.3f}, {2.0f, -0.3f}, 0);  // its core passes 0.2 m below the origin
             add_unit(player_melee(), 60, 0);
         },
         true},
        {"a body of no unit among them (left to the world)",
         [this] {
             for (int i = 0; i < 6; ++i) add_unit(player_melee(), float(i) * 30 - 75, float(i % 2) * 25);
             // This body has no user data and no entry in battle_units, so a grid built from the
             // units cannot know of it.
             b2BodyDef body = b2DefaultBodyDef();
             body.position = {0.5f, 0.4f};
             const b2BodyId stranger = b2CreateBody(game_state.battle_world, &body);
             b2ShapeDef shape = b2DefaultShapeDef();
             shape.filter = {8, 11, 0};
             const b2Polygon box = b2MakeOffsetBox(0.5f, 0.3f, {0.4f, 0}, b2MakeRot(0.3f));
             b2CreatePolygonShape(stranger, &shape, &box);
         },
         false},
    };
    for (const Case& c : cases) {
        SetUp();
        c.layout();
        std::vector<b2Vec2> starts;
        const Unit* previous = nullptr;
        for (const auto& [id, u] : game_state.battle_units) {
            const b2Vec2 position = b2Body_GetPosition(u.body) * 20.0f;
            starts.push_back(position * (1.0f / 20.0f));  // as the movement finds a unit's centre
            // The midpoint between this unit and the one before it, so n units give 2n - 1 starts;
            // the first has no predecessor and adds only its centre.
            if (previous) starts.push_back(0.5f * (position + b2Body_GetPosition(previous->body) * 20.0f) * 0.05f);
            previous = &u;
        }
        for (bool in_pass : {true, false}) {
            if (in_pass) begin_movement_pass(game_state.battle_units);
            // The hand-made shapes have category 8, which mask 10 (8 + 2) includes and mask 20 (16
            // + 4) leaves out. The same layout therefore tests both hits and shapes that must be
            // ignored.
            for (uint64_t mask : {10u, 20u}) {
                const b2QueryFilter filter = {1, mask};
                for (b2Vec2 start : starts) {
                    if (in_pass && mask == 10u) {
                        std::vector<ShapeReach> shapes;
                        // The radius is slightly more than the longest ray, 6.5 m, so a shape
                        // touched at the very end of a ray is still gathered.
                        EXPECT_EQ(neighbour_shape_reaches_within(game_state.battle_world, game_state.battle_units,
                                                                 start, 6.51f, filter, shapes),
                                  c.grid_answers)
                            << c.name;
                    }
                    // Must come before any_ray_hits, which takes no filter and relies on the
                    // candidates gathered here. One gathering serves all 72 rays from this start:
                    // 36 directions at two lengths.
                    gather_ray_candidates(game_state.battle_world, start, filter);
                    for (int degrees = 0; degrees < 360; degrees += 10)
                        for (float metres : {6.5f, 2.0f}) {
                            const float a = float(degrees) * std::numbers::pi_v<float> / 180;
                            const b2Vec2 ray = {metres * std::cos(a), metres * std::sin(a)};
                            EXPECT_EQ(any_ray_hits(start, ray),
                                      b2World_CastRayClosest(game_state.battle_world, start, ray, filter).hit)
                                << c.name << (in_pass ? ", in the pass" : ", outside a pass") << ": mask " << mask
                                << " from (" << start.x << ", " << start.y << ") at " << degrees << " degrees, "
                                << metres << " m";
                        }
                }
            }
            // Closed before the second round, which has to run without the grid.
            if (in_pass) end_movement_pass();
        }
        TearDown();
    }
}

TEST_F(UnitMovement, FollowingTheOriginStaysFiniteAtDtZero) {
    create_bounds_body();
    const b2Vec2 origin = b2Body_GetPosition(game_state.field_body);
    // Shifts the field 1 m off its origin, so there is a distance to make up.
    b2Body_SetTransform(game_state.field_body, {origin.x + 1, origin.y}, b2Rot_identity);
    follow_battlefield_origin(0, game_state.field_body, false);
    const b2Vec2 v = b2Body_GetLinearVelocity(game_state.field_body);
    EXPECT_NEAR(v.x, -1 * 60.0f, 1e-3);  // back to the origin within one 60 Hz step
}

TEST_F(UnitMovement, TwentyAgainstTwentyStayFiniteAndCapped) {
    create_bounds_body();
    for (int i = 0; i < 20; ++i) {
        add_unit(player_melee(), -200 + float(i % 5) * 15, -100 + float(i / 5) * 40);
        add_unit(enemy_melee(), 200 - float(i % 5) * 15, -100 + float(i / 5) * 40);
    }
    // Starting impulses of 0, 4000 or 8000 by id, so some units begin with a push strong enough to
    // test the velocity cap.
    for (auto& [id, u] : game_state.battle_units) u.knockback[0] = (id % 3) * 4000.0;
    for (int tick = 0; tick < 600; ++tick) {
        battle_seconds += 1 / 60.0;
        std::vector<int32_t> counter;
        // Every unit is updated before the first one moves, so movement sees the whole field in
        // the same tick.
        for (auto& [id, u] : game_state.battle_units) update_unit(1 / 60.0, u);
        for (auto& [id, u] : game_state.battle_units)
            if (u.alive && !u.frozen) update_unit_movement(u, 1 / 60.0, game_state.battle_units, counter);
        // Checked before the world steps: the cap applies to what movement sets, and contacts
        // solved in the step may change velocities afterwards.
        for (auto& [id, u] : game_state.battle_units) {
            const b2Vec2 v = b2Body_GetLinearVelocity(u.body);
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << id;
            ASSERT_LE(std::hypot(v.x, v.y), 200.001f) << id;
        }
        b2World_Step(game_state.battle_world, 1 / 60.0f, 4);
        for (auto& [id, u] : game_state.battle_units) ASSERT_TRUE(std::isfinite(u.x) && std::isfinite(u.y));
    }
    // They met: somebody stood in range.
    int in_range = 0;
    for (auto& [id, u] : game_state.battle_units) in_range += u.in_attack_range;
    EXPECT_GT(in_range, 0);
}

}  // namespace

namespace {

class CampWalking : public BattleTest {};

TEST_F(CampWalking, WalkersArriveWithoutOvershootAndReleaseTheSettlers) {
    // Builds a camp unit with a body and a destination on the x axis. It goes into camp_units, and
    // later walkers are added while earlier references are in use, so the container must keep its
    // elements in place.
    auto walker = [&](int64_t id, float x, float dest_x, bool settling) -> Unit& {
        Unit& u = game_state.camp_units[id];
        u.id = id;
        u.definition = player_melee();
        u.x = x;
        b2BodyDef body = b2DefaultBodyDef();
        // A static body would ignore the velocity that steering sets.
        body.type = b2_dynamicBody;
        body.position = {x / 20, 0};
        u.body = b2CreateBody(game_state.battle_world, &body);
        const b2Circle circle = {{0, 0}, 0.5f};
        b2ShapeDef shape = b2DefaultShapeDef();
        // An empty mask keeps the walkers from colliding with one another.
        shape.filter.maskBits = 0;
        b2CreateCircleShape(u.body, &shape, &circle);
        u.has_destination = true;
        u.destination[0] = dest_x;
        u.settling = settling;
        return u;
    };
    Unit& u = walker(1, 0, 10, false);
    Unit& near = walker(2, 100, 200, true);
    Unit& far = walker(3, 300, 400, true);
    Unit& there = walker(4, 50, 51, true);  // already at its spot: no timer
    steer_body_towards(u, 0.1);
    EXPECT_NEAR(b2Body_GetLinearVelocity(u.body).x, 8 / 0.1f / 20, 1e-4);  // 8 px this step, 80 px/s
    u.x = 7;  // as if it had walked
    steer_body_towards(u, 0.1);
    EXPECT_NEAR(b2Body_GetLinearVelocity(u.body).x, 3 / 0.1f / 20, 1e-4);  // the last 3 px, no overshoot
    u.x = 9.5f;
    // Half a px from the spot counts as arrival, and dt = 0 must not disturb it. This arrival also
    // releases the settling walkers, which were never steered themselves.
    steer_body_towards(u, 0);
    EXPECT_FALSE(u.has_destination);
    EXPECT_FLOAT_EQ(near.settle_timer, 0.7f);   // nearest waits longest
    EXPECT_FLOAT_EQ(far.settle_timer, 0.25f);
    EXPECT_EQ(there.settle_timer, 0);
    for (Unit* w : {&near, &far, &there}) EXPECT_FALSE(w->settling);
    // game_state outlives the test, so the walkers are removed here and do not reach a later test
    // with bodies from this one's world.
    game_state.camp_units.clear();
}

}  // namespace
