/*
 * Checks a 2D rigid-body physics API in the style of Box2D's C interface from the outside: ids,
 * mass, overlap queries, casts, stepping, contacts, revision counters and repeatability. Most
 * tests start from the fixture's empty world without gravity, so a body's path follows from its
 * velocity and contacts alone; those that compare many scenes or runs create and destroy worlds of
 * their own. Query results travel through a void pointer: a test passes a small struct to the
 * world call, a callback without captures fills it, and the test reads it afterwards. Expected
 * values come from the geometry by hand, except where two paths or two runs are compared with each
 * other. Queries need no step beforehand, but the contact test steps the world before it reads
 * contacts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "physics/physics.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Gives each test its own world. A test may destroy that world and store a new one in the member,
// as the slot reuse and revision tests do, because TearDown destroys whichever world the member
// holds at the end. A test that destroys it must therefore put another in its place.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        b2WorldDef def = b2DefaultWorldDef();
        def.gravity = {0.0f, 0.0f};
        world = b2CreateWorld(&def);
        // A fatal failure here makes gtest skip the test body, so no test runs against an invalid
        // world.
        ASSERT_TRUE(b2World_IsValid(world));
    }
    void TearDown() override { b2DestroyWorld(world); }

    // Builds a body with one circle centred on the body's own origin, so the body position is also
    // the circle's centre. The arguments after the radius matter to the filter, sensor and
    // kinematic tests; the rest take a solid dynamic body with the default filter. Shape density
    // stays at its default.
    b2BodyId circle_body(b2Vec2 at, float radius, b2BodyType type = b2_dynamicBody,
                         b2Filter filter = b2DefaultFilter(), bool sensor = false) {
        b2BodyDef bd = b2DefaultBodyDef();
        // The default definition makes a static body, so the type has to be set before the body is
        // created.
        bd.type = type;
        bd.position = at;
        b2BodyId body = b2CreateBody(world, &bd);
        b2ShapeDef sd = b2DefaultShapeDef();
        sd.filter = filter;
        sd.isSensor = sensor;
        b2Circle circle = {{0.0f, 0.0f}, radius};
        b2CreateCircleShape(body, &sd, &circle);
        return body;
    }

    b2WorldId world{};
};

// Collects shape ids, or cast hits, in report order.
struct Found {
    // collect_cast appends to all three lists together, so one index describes one hit.
    // collect_overlap fills this list alone. Both append, so a Found that is used again must be
    // reset first unless it is known to be empty.
    std::vector<b2ShapeId> shapes;
    std::vector<float> fractions;
    std::vector<b2Vec2> points;
    float answer = 1.0f;  // what the cast callback returns
};

bool collect_overlap(b2ShapeId shape, void* context) {
    static_cast<Found*>(context)->shapes.push_back(shape);
    // True asks the query to go on, so one call gathers every match.
    return true;
}

float collect_cast(b2ShapeId shape, b2Vec2 point, b2Vec2, float fraction, void* context) {
    auto* found = static_cast<Found*>(context);
    found->shapes.push_back(shape);
    found->fractions.push_back(fraction);
    found->points.push_back(point);
    // A negative answer and exactly 1 are returned as they stand. Any other answer returns the
    // hit's own fraction instead, which clips the cast at that hit.
    return found->answer < 0.0f || found->answer == 1.0f ? found->answer : fraction;
}

// Maps hits back to their bodies in the same order, so a test can compare the report order with
// the bodies it created. The shapes must still be valid when this runs.
std::vector<b2BodyId> bodies_of(const std::vector<b2ShapeId>& shapes) {
    std::vector<b2BodyId> out;
    for (b2ShapeId s : shapes) out.push_back(b2Shape_GetBody(s));
    return out;
}

// The ids are plain structs without an equality operator, so the macro compares them field by
// field.
bool same(b2BodyId a, b2BodyId b) { return B2_ID_EQUALS(a, b); }

// Creates and destroys one body per round, which gives the world every chance to use the same
// slots again. An id may repeat its slot, but the packed 64-bit value has to differ each time.
TEST_F(PhysicsTest, DestroyedObjectsGoStaleAndTheirIdsAreNeverHandedOutAgain) {
    std::set<uint64_t> seen_bodies, seen_shapes;
    std::vector<b2BodyId> old_bodies;
    std::vector<b2ShapeId> old_shapes;
    for (int round = 0; round < 50; ++round) {
        b2BodyId body = circle_body({0.0f, 0.0f}, 0.5f);
        b2ShapeId shape;
        // Fatal, because the checks below would otherwise read a shape id that was not filled in.
        ASSERT_EQ(b2Body_GetShapes(body, &shape, 1), 1);
        // The second member of the insert result is false when the value was already in the set,
        // so a repeated id fails in the round where it turns up.
        EXPECT_TRUE(seen_bodies.insert(b2StoreBodyId(body)).second);
        EXPECT_TRUE(seen_shapes.insert(b2StoreShapeId(shape)).second);
        // Packing an id into an integer and unpacking it must give back an equal id; the set above
        // relies on the packed form telling ids apart.
        EXPECT_TRUE(B2_ID_EQUALS(b2LoadBodyId(b2StoreBodyId(body)), body));
        EXPECT_TRUE(B2_ID_EQUALS(b2LoadShapeId(b2StoreShapeId(shape)), shape));
        // Odd rounds destroy the body with its shape still attached, and even rounds destroy the
        // shape first and then the empty body. Both routes must leave both ids stale.
        if (round % 2) {
            b2DestroyBody(body);
        } else {
            b2DestroyShape(shape, true);
            EXPECT_TRUE(b2Body_IsValid(body));
            b2DestroyBody(body);
        }
        EXPECT_FALSE(b2Body_IsValid(body));
        EXPECT_FALSE(b2Shape_IsValid(shape));
        old_bodies.push_back(body);
        old_shapes.push_back(shape);
    }
    // Checked again after the last round, since an id that was stale right after its destruction
    // could become valid once a later body takes over the slot.
    for (b2BodyId b : old_bodies) EXPECT_FALSE(b2Body_IsValid(b));
    for (b2ShapeId s : old_shapes) EXPECT_FALSE(b2Shape_IsValid(s));

    // Calls on stale and null ids are harmless and return zeros.
    b2Body_SetLinearVelocity(old_bodies[0], {1.0f, 1.0f});
    EXPECT_EQ(b2Body_GetMass(old_bodies[0]), 0.0f);
    EXPECT_EQ(b2Body_GetUserData(b2_nullBodyId), nullptr);
    EXPECT_FALSE(b2Shape_IsValid(b2_nullShapeId));
}

TEST_F(PhysicsTest, AWorldsIdsStayStaleWhenItsSlotIsReused) {
    b2BodyId body = circle_body({0.0f, 0.0f}, 0.5f);
    // Keeps a copy of the id, because the member is overwritten below with the new world.
    b2WorldId old_world = world;
    b2DestroyWorld(world);
    EXPECT_FALSE(b2World_IsValid(old_world));
    EXPECT_FALSE(b2Body_IsValid(body));

    b2WorldDef def = b2DefaultWorldDef();
    // Stored in the member so that circle_body builds in the new world and TearDown destroys it.
    world = b2CreateWorld(&def);
    EXPECT_EQ(world.index1, old_world.index1);  // same slot ...
    // The slot index is the same, so the generation is what tells the two worlds apart. The old
    // body id depends on this too, as its body index is taken again in the new world.
    EXPECT_NE(world.generation, old_world.generation);
    b2BodyId fresh = circle_body({0.0f, 0.0f}, 0.5f);
    EXPECT_EQ(fresh.index1, body.index1);              // ... same body slot ...
    EXPECT_NE(b2StoreBodyId(fresh), b2StoreBodyId(body));  // ... never the same id
    EXPECT_FALSE(b2Body_IsValid(body));
    EXPECT_FALSE(b2World_IsValid(old_world));
}

TEST_F(PhysicsTest, DefinitionsMustComeFromTheirDefaults) {
    b2BodyDef zeroed{};
    // A zero-filled definition yields a null id and no body. This is why the definitions in these
    // tests start from their b2Default function and then change single fields.
    EXPECT_TRUE(B2_IS_NULL(b2CreateBody(world, &zeroed)));
    b2BodyDef def = b2DefaultBodyDef();
    int tag = 7;
    def.userData = &tag;
    b2BodyId body = b2CreateBody(world, &def);
    EXPECT_TRUE(B2_IS_NON_NULL(body));
    EXPECT_EQ(b2Body_GetUserData(body), &tag);
    EXPECT_TRUE(b2Body_IsEnabled(body));
    // The type was not set above, so this pins the default that circle_body has to override.
    EXPECT_EQ(b2Body_GetType(body), b2_staticBody);
}

TEST_F(PhysicsTest, MassFollowsShapesAndDensity) {
    const float m = 3.0f, r = 0.4f;
    b2BodyDef bd = b2DefaultBodyDef();
    bd.type = b2_dynamicBody;
    b2BodyId body = b2CreateBody(world, &bd);
    b2ShapeDef sd = b2DefaultShapeDef();
    // Density is chosen backwards from the wanted mass: 3 / (pi * 0.16) is about 5.97, and
    // multiplying by the circle's area gives 3 again.
    sd.density = m / (kPi * r * r);
    b2Circle circle = {{0.0f, 0.0f}, r};
    b2ShapeId shape = b2CreateCircleShape(body, &sd, &circle);
    EXPECT_NEAR(b2Body_GetMass(body), m, m * 1e-6);

    // The last argument says whether the body's mass is updated along with the density. With false
    // the body still reports 3 until b2Body_ApplyMassFromShapes brings it to 6.
    b2Shape_SetDensity(shape, 2.0f * sd.density, false);
    EXPECT_NEAR(b2Body_GetMass(body), m, m * 1e-6);  // not until asked
    b2Body_ApplyMassFromShapes(body);
    EXPECT_NEAR(b2Body_GetMass(body), 2.0f * m, m * 1e-6);
    // A negative density with the update flag set leaves the body with a mass of exactly 0, not a
    // negative mass.
    b2Shape_SetDensity(shape, -1.0f, true);
    EXPECT_EQ(b2Body_GetMass(body), 0.0f);

    // Capsule: rho (pi r^2 + 2 r L), centred between its two centres.
    b2BodyId capsule_body = b2CreateBody(world, &bd);
    sd.density = 2.5f;
    b2Capsule capsule = {{-0.5f, 0.2f}, {0.7f, 0.2f}, 0.3f};
    b2CreateCapsuleShape(capsule_body, &sd, &capsule);
    // The area is a full circle for the two ends, pi * 0.09 or about 0.283, plus a 1.2 by 0.6
    // rectangle of 0.72 between the centres. At density 2.5 that makes a mass of about 2.507.
    float expected = 2.5f * (kPi * 0.09f + 2.0f * 0.3f * 1.2f);
    EXPECT_NEAR(b2Body_GetMass(capsule_body), expected, expected * 1e-6);
    // Halfway between the centres at x = -0.5 and x = 0.7, which is 0.1; both lie at y = 0.2.
    EXPECT_NEAR(b2Body_GetLocalCenterOfMass(capsule_body).x, 0.1f, 1e-6);
    EXPECT_NEAR(b2Body_GetLocalCenterOfMass(capsule_body).y, 0.2f, 1e-6);

    // A zero-length capsule is a circle, inertia included.
    b2Capsule dot = {{0.0f, 0.0f}, {0.0f, 0.0f}, 0.3f};
    b2Circle same_circle = {{0.0f, 0.0f}, 0.3f};
    EXPECT_NEAR(b2ComputeCapsuleMass(&dot, 2.0f).rotationalInertia,
                b2ComputeCircleMass(&same_circle, 2.0f).rotationalInertia, 1e-7);

    // A box off the origin: mass of its area, inertia about its own centre.
    b2Polygon box = b2MakeOffsetBox(1.0f, 0.5f, {3.0f, -2.0f}, b2MakeRot(0.3f));
    b2MassData box_mass = b2ComputePolygonMass(&box, 2.0f);
    EXPECT_NEAR(box_mass.mass, 4.0f, 1e-5);
    EXPECT_NEAR(box_mass.center.x, 3.0f, 1e-5);
    EXPECT_NEAR(box_mass.center.y, -2.0f, 1e-5);
    // b2MakeOffsetBox takes half sizes, so the sides are 2 and 1, the area is 2 and density 2
    // gives mass 4. Inertia is mass times the sum of the squared sides over 12, here 20 / 12 or
    // about 1.667. The 0.3 radian turn does not change it, and the offset would if it were taken
    // about the origin.
    EXPECT_NEAR(box_mass.rotationalInertia, 4.0f * (4.0f + 1.0f) / 12.0f, 1e-4);

    // Kinematic bodies report no mass; back to dynamic, the shapes count again.
    b2Body_SetType(capsule_body, b2_kinematicBody);
    EXPECT_EQ(b2Body_GetMass(capsule_body), 0.0f);
    b2Body_SetType(capsule_body, b2_dynamicBody);
    EXPECT_NEAR(b2Body_GetMass(capsule_body), expected, expected * 1e-6);
}

TEST_F(PhysicsTest, OverlapIsAnExactDistanceTest) {
    // 20 px per metre: a 10 px point proxy against a 10 px body.
    b2BodyId body = circle_body({0.0f, 0.0f}, 0.5f);
    // Each case gives the distance between the two centres in pixels and whether the overlap must
    // be found.
    struct Case {
        float px;
        bool found;
    } cases[] = {{19.0f, true}, {21.0f, false}, {-19.0f, true}, {0.0f, true}};
    for (const Case& c : cases) {
        // The radii add up to 0.5 + 0.5 = 1 metre. 19 px is 0.95 m and overlaps, 21 px is 1.05 m
        // and misses; -19 px checks the other side and 0 checks coinciding centres.
        b2Vec2 point = {c.px / 20.0f, 0.0f};
        b2ShapeProxy proxy = b2MakeProxy(&point, 1, 0.5f);
        Found found;
        b2World_OverlapShape(world, &proxy, b2DefaultQueryFilter(), collect_overlap, &found);
        // Fatal, because the next check indexes the first shape.
        ASSERT_EQ(found.shapes.size(), c.found ? 1u : 0u) << c.px;
        if (c.found) {
            EXPECT_TRUE(same(b2Shape_GetBody(found.shapes[0]), body));
        }
    }

    // Inside the bounding boxes but outside the shapes: a rotated box's
    // corner region and the rounded end of a capsule.
    b2BodyDef bd = b2DefaultBodyDef();
    bd.position = {10.0f, 0.0f};
    b2BodyId box_body = b2CreateBody(world, &bd);
    b2ShapeDef sd = b2DefaultShapeDef();
    // A 2 by 2 box turned 45 degrees has corners 1.414 from its centre along the axes and covers
    // the points where |x| + |y| is at most 1.414. Its bounding box also holds the four empty
    // corner regions, which a bounding box test alone would report.
    b2Polygon diamond = b2MakeOffsetBox(1.0f, 1.0f, {0.0f, 0.0f}, b2MakeRot(kPi / 4.0f));
    b2CreatePolygonShape(box_body, &sd, &diamond);
    bd.position = {20.0f, 0.0f};
    b2BodyId capsule_body = b2CreateBody(world, &bd);
    b2Capsule capsule = {{-1.0f, 0.0f}, {1.0f, 0.0f}, 0.5f};
    b2CreateCapsuleShape(capsule_body, &sd, &capsule);
    // Offsets from the diamond's centre: (0.9, 0.9) sums to 1.8 and is outside, (0.6, 0.6) sums to
    // 1.2 and is inside. Past the capsule's end centre, (0.45, 0.45) is 0.636 away and outside the
    // 0.5 radius, while (0.2, 0.45) is 0.492 away and inside.
    struct Probe {
        b2Vec2 at;
        b2BodyId expected;  // null: nothing
    } probes[] = {
        {{10.9f, 0.9f}, b2_nullBodyId}, {{10.6f, 0.6f}, box_body}, {{11.35f, 0.0f}, box_body},
        {{21.45f, 0.45f}, b2_nullBodyId}, {{21.2f, 0.45f}, capsule_body}, {{20.0f, -0.49f}, capsule_body},
    };
    for (const Probe& p : probes) {
        // A single point with radius 0 makes the query a plain point test.
        b2ShapeProxy proxy = b2MakeProxy(&p.at, 1, 0.0f);
        Found found;
        b2World_OverlapShape(world, &proxy, b2DefaultQueryFilter(), collect_overlap, &found);
        if (B2_IS_NULL(p.expected)) {
            EXPECT_TRUE(found.shapes.empty()) << p.at.x << "," << p.at.y;
        } else {
            ASSERT_EQ(found.shapes.size(), 1u) << p.at.x << "," << p.at.y;
            EXPECT_TRUE(same(b2Shape_GetBody(found.shapes[0]), p.expected));
        }
    }

    // A four-point proxy with a radius (a rounded box).
    b2Vec2 quad[4] = {{18.0f, -3.0f}, {22.0f, -3.0f}, {22.0f, -0.75f}, {18.0f, -0.75f}};
    // The points' top edge is at y = -0.75 and the capsule's underside at y = -0.5, a gap of 0.25.
    // Radius 0.2 leaves them apart and 0.3 closes the gap, so the radius has to count for proxies
    // of several points too.
    b2ShapeProxy rounded = b2MakeProxy(quad, 4, 0.2f);
    Found found;
    b2World_OverlapShape(world, &rounded, b2DefaultQueryFilter(), collect_overlap, &found);
    EXPECT_TRUE(found.shapes.empty());
    rounded.radius = 0.3f;
    // The same Found can be used again without a reset because the query before it found nothing.
    b2World_OverlapShape(world, &rounded, b2DefaultQueryFilter(), collect_overlap, &found);
    ASSERT_EQ(found.shapes.size(), 1u);
    EXPECT_TRUE(same(b2Shape_GetBody(found.shapes[0]), capsule_body));
}

TEST_F(PhysicsTest, QueriesFilterBothWaysSkipDisabledBodiesAndFindSensors) {
    // A shape is found when its category is in the query's mask and the query's category is in the
    // shape's mask. Mask 75 is 64 + 8 + 2 + 1 and accepts query category 1, 74 lacks that bit and
    // refuses it, and query mask 24 is 16 + 8 and leaves out category 2.
    struct Case {
        uint64_t shape_category, shape_mask, query_category, query_mask;
        bool found;
    } cases[] = {
        {2, 75, 1, 2, true},                     // a walking ally, as the battle queries it
        {2, 75, 1, 24, false},                   // the query wants other categories
        {2, 74, 1, 2, false},                    // the shape's mask refuses the query's category
        {1ull << 40, 1ull << 50, 1ull << 50, 1ull << 40, true},  // bits past 16 count
        {1ull << 40, 1ull << 50, 1ull << 49, 1ull << 40, false},
        {2, 0, 1, 2, false},                     // mask 0: out of every query
    };
    for (const Case& c : cases) {
        b2BodyId body = circle_body({0.0f, 0.0f}, 0.5f, b2_dynamicBody, {c.shape_category, c.shape_mask, 0});
        b2Vec2 at = {0.0f, 0.0f};
        b2ShapeProxy proxy = b2MakeProxy(&at, 1, 0.1f);
        Found found;
        b2World_OverlapShape(world, &proxy, {c.query_category, c.query_mask}, collect_overlap, &found);
        EXPECT_EQ(found.shapes.size(), c.found ? 1u : 0u) << c.shape_category << " " << c.query_mask;
        // Destroyed within the loop so that the next case sees just its own body.
        b2DestroyBody(body);
    }

    b2BodyId sensor = circle_body({0.0f, 0.0f}, 1.0f, b2_kinematicBody, b2DefaultFilter(), true);
    b2BodyId solid = circle_body({0.5f, 0.0f}, 0.5f);
    b2Vec2 at = {0.2f, 0.0f};
    // The proxy around (0.2, 0) lies inside both circles: the sensor reaches 1 from the origin,
    // and the solid one spans x from 0 to 1. A miss can therefore come from filtering or
    // disabling, not from the geometry.
    b2ShapeProxy proxy = b2MakeProxy(&at, 1, 0.1f);
    Found found;
    b2World_OverlapShape(world, &proxy, b2DefaultQueryFilter(), collect_overlap, &found);
    ASSERT_EQ(found.shapes.size(), 2u);
    EXPECT_TRUE(same(b2Shape_GetBody(found.shapes[0]), sensor));  // ascending shape index
    EXPECT_TRUE(same(b2Shape_GetBody(found.shapes[1]), solid));

    // Disabling takes the body out of queries without destroying it, and enabling it below brings
    // it back with the same shape.
    b2Body_Disable(solid);
    // collect_overlap appends, so the old results must be cleared or they would be counted again.
    found = {};
    b2World_OverlapShape(world, &proxy, b2DefaultQueryFilter(), collect_overlap, &found);
    ASSERT_EQ(found.shapes.size(), 1u);
    b2Body_Enable(solid);
    found = {};
    b2World_OverlapShape(world, &proxy, b2DefaultQueryFilter(), collect_overlap, &found);
    EXPECT_EQ(found.shapes.size(), 2u);

    // Filters change at once, and keep what was not replaced.
    b2ShapeId shape;
    b2Body_GetShapes(solid, &shape, 1);
    // Reads the whole filter, changes the mask and writes it back, because b2Shape_SetFilter
    // replaces the filter as a whole. With mask 0 the solid body drops out and the sensor is the
    // one shape left.
    b2Filter f = b2Shape_GetFilter(shape);
    f.maskBits = 0;
    b2Shape_SetFilter(shape, f);
    EXPECT_EQ(b2Shape_GetFilter(shape).categoryBits, B2_DEFAULT_CATEGORY_BITS);
    found = {};
    b2World_OverlapShape(world, &proxy, b2DefaultQueryFilter(), collect_overlap, &found);
    EXPECT_EQ(found.shapes.size(), 1u);
}

TEST_F(PhysicsTest, ShapeCastsFollowTheCallbackContractInAFixedOrder) {
    // Three bodies on the x axis and one the cast starts inside.
    b2BodyId inside = circle_body({0.0f, 0.0f}, 0.5f);
    b2BodyId near_body = circle_body({3.0f, 0.0f}, 0.5f);
    b2BodyId mid_body = circle_body({6.0f, 0.2f}, 0.5f);
    b2BodyId far_body = circle_body({9.0f, -0.2f}, 0.5f);
    circle_body({5.0f, 5.0f}, 0.5f);  // off the path
    b2Vec2 start = {0.0f, 0.0f};
    b2ShapeProxy proxy = b2MakeProxy(&start, 1, 0.25f);
    // The whole path of the cast, not a direction. Fractions are shares of it, so 0.1 stands for
    // one metre.
    const b2Vec2 move = {10.0f, 0.0f};

    // Pierce (return 1): everything on the path, nearest first.
    Found pierce;
    b2World_CastShape(world, &proxy, move, b2DefaultQueryFilter(), collect_cast, &pierce);
    std::vector<b2BodyId> order = bodies_of(pierce.shapes);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_TRUE(same(order[0], inside));
    // A shape that overlaps the proxy at the start is reported at fraction 0, unlike in the ray
    // test below, where the circle around the origin is left out.
    EXPECT_EQ(pierce.fractions[0], 0.0f);
    EXPECT_TRUE(same(order[1], near_body));
    // Contact begins when the centres are 0.5 + 0.25 = 0.75 apart, so the proxy has moved 2.25 of
    // its 10 metres and the fraction is 0.225.
    EXPECT_NEAR(pierce.fractions[1], (3.0f - 0.75f) / 10.0f, 1e-3);
    EXPECT_NEAR(pierce.points[1].x, 2.5f, 1e-3);  // on the hit shape's surface
    EXPECT_TRUE(same(order[2], mid_body));
    EXPECT_TRUE(same(order[3], far_body));

    // Closest (return the fraction): clipping ends on the nearest shape past
    // the one it starts in.
    struct Closest {
        b2BodyId skip, best;
        // Starts above 1, the largest fraction a hit can have, so the first hit that is not
        // skipped replaces it.
        float fraction = 2.0f;
        int calls = 0;
    } closest{inside, {}};
    // Without captures the lambda converts to the plain function pointer the cast takes, which is
    // why its state arrives through the context pointer.
    auto keep_closest = [](b2ShapeId shape, b2Vec2, b2Vec2, float fraction, void* context) -> float {
        auto* c = static_cast<Closest*>(context);
        ++c->calls;
        // A negative return ignores this shape and leaves the cast's length as it was. Returning
        // the fraction here would clip the cast to 0, since it starts inside this body.
        if (B2_ID_EQUALS(b2Shape_GetBody(shape), c->skip)) return -1.0f;
        if (fraction < c->fraction) {
            c->fraction = fraction;
            c->best = b2Shape_GetBody(shape);
        }
        // Clips the cast at this hit. After the near body at 0.225, the middle body at about 0.53
        // and the far one at about 0.83 lie beyond the end, so the calls are one for the skipped
        // body and one for the near one.
        return fraction;
    };
    b2World_CastShape(world, &proxy, move, b2DefaultQueryFilter(), keep_closest, &closest);
    EXPECT_TRUE(same(closest.best, near_body));
    EXPECT_EQ(closest.calls, 2);  // the clip hid the two further shapes

    // 0 ends the cast at once.
    Found stop;
    // collect_cast returns the hit's fraction for this answer. The first hit is the body the cast
    // starts in, at fraction 0, so the cast receives 0.
    stop.answer = 0.0f;
    b2World_CastShape(world, &proxy, move, b2DefaultQueryFilter(), collect_cast, &stop);
    EXPECT_EQ(stop.shapes.size(), 1u);

    // A body destroyed by the callback is not reported afterwards.
    struct Destroyer {
        b2BodyId victim;
        int calls = 0;
    } destroyer{mid_body};
    auto destroy_mid = [](b2ShapeId, b2Vec2, b2Vec2, float, void* context) -> float {
        auto* d = static_cast<Destroyer*>(context);
        // The victim is destroyed in the first call, before its own turn comes. The calls left are
        // for the body at the start, the near one and the far one, which makes three. This part
        // comes last because the middle body is gone afterwards.
        if (++d->calls == 1) b2DestroyBody(d->victim);
        return 1.0f;
    };
    b2World_CastShape(world, &proxy, move, b2DefaultQueryFilter(), destroy_mid, &destroyer);
    EXPECT_EQ(destroyer.calls, 3);
}

TEST_F(PhysicsTest, RaysSkipWhatContainsTheirOriginAndHitTheNearest) {
    b2BodyId own = circle_body({0.0f, 0.0f}, 0.5f);
    // The wall spans x from 3 to 5 and the circle behind it from 5 to 7, so the nearest hit is at
    // 3 of 10 metres: fraction 0.3, with the normal pointing back at the origin.
    b2BodyId wall = circle_body({4.0f, 0.0f}, 1.0f);
    circle_body({6.0f, 0.0f}, 1.0f);
    (void)own;
    b2RayResult r = b2World_CastRayClosest(world, {0.0f, 0.0f}, {10.0f, 0.0f}, b2DefaultQueryFilter());
    ASSERT_TRUE(r.hit);
    EXPECT_TRUE(same(b2Shape_GetBody(r.shapeId), wall));
    EXPECT_NEAR(r.fraction, 0.3f, 1e-3);
    EXPECT_NEAR(r.point.x, 3.0f, 1e-3);
    EXPECT_NEAR(r.normal.x, -1.0f, 1e-3);

    // This ray goes straight up out of the circle around its origin and meets nothing else, so the
    // circle must not be reported on the way out either.
    EXPECT_FALSE(b2World_CastRayClosest(world, {0.0f, 0.0f}, {0.0f, 10.0f}, b2DefaultQueryFilter()).hit);
    // The same ray as the first one, but a query mask of 0 accepts no category.
    EXPECT_FALSE(b2World_CastRayClosest(world, {0.0f, 0.0f}, {10.0f, 0.0f}, {1, 0}).hit);
}

// The shapes the ray cases hit, each made on a body of its case's own world.
void make_box(b2BodyId body) {
    // The arguments are half sizes, so this is a 2 by 2 box with its faces at -1 and 1.
    const b2Polygon box = b2MakeOffsetBox(1.0f, 1.0f, {0.0f, 0.0f}, b2Rot_identity);
    const b2ShapeDef sd = b2DefaultShapeDef();
    b2CreatePolygonShape(body, &sd, &box);
}
// 4 by 1 centred on (4, 0) in the body frame, turned there a quarter.
void make_turned_offset_box(b2BodyId body) {
    // Half sizes of 0.5 and 2 give a tall box, and the quarter turn lays it flat. Its top is then
    // at y = 0.5, where the ray dropped from y = 5 must hit at 4.5 / 10 = 0.45.
    const b2Polygon box = b2MakeOffsetBox(0.5f, 2.0f, {4.0f, 0.0f}, b2MakeRot(0.5f * kPi));
    const b2ShapeDef sd = b2DefaultShapeDef();
    b2CreatePolygonShape(body, &sd, &box);
}
// A loop around (+-10, +-10) wound counter-clockwise: its segments face out.
void make_outward_loop(b2BodyId body) {
    // Four points closed into a loop make four segments, each seen from its outer side. A ray
    // crossing a segment from the inside passes through without a hit.
    const b2Vec2 points[4] = {{-10.0f, -10.0f}, {10.0f, -10.0f}, {10.0f, 10.0f}, {-10.0f, 10.0f}};
    b2ChainDef cd = b2DefaultChainDef();
    cd.points = points;
    cd.count = 4;
    cd.isLoop = true;
    b2CreateChain(body, &cd);
}
void make_wall_segment(b2BodyId body) {
    // A lone segment can be hit from both sides, unlike a chain segment. The cases cast at it from
    // the left and the right and expect the normal to face the ray's origin each time.
    const b2Segment segment = {{0.0f, -1.0f}, {0.0f, 1.0f}};
    const b2ShapeDef sd = b2DefaultShapeDef();
    b2CreateSegmentShape(body, &sd, &segment);
}
void make_unit_circle(b2BodyId body) {
    const b2Circle circle = {{0.0f, 0.0f}, 1.0f};
    const b2ShapeDef sd = b2DefaultShapeDef();
    b2CreateCircleShape(body, &sd, &circle);
}
void make_upright_capsule(b2BodyId body) {
    // The centres are 1 above and below the body's origin and the radius is 0.5, so the ends reach
    // 1.5 and the sides 0.5.
    const b2Capsule capsule = {{0.0f, -1.0f}, {0.0f, 1.0f}, 0.5f};
    const b2ShapeDef sd = b2DefaultShapeDef();
    b2CreateCapsuleShape(body, &sd, &capsule);
}

// A ray's hit is where it first crosses the surface, with the outward unit
// normal of the face it crosses there. Each case is also played with its
// whole scene turned about the world origin, where the point and normal turn
// with it and the fraction stays. Every way of casting a ray must agree.
TEST_F(PhysicsTest, RayHitsCarryTheCrossedFacesOutwardUnitNormal) {
    // Both components of a unit vector at 45 degrees have this size; it is the normal of the
    // turned box's upper left face.
    const float r = std::sqrt(0.5f);
    // One scene with the answer it must give, all stated before the turn is applied. The fraction,
    // point and normal are not compared when no hit is expected, so those cases leave them at
    // zero.
    struct Case {
        const char* what;
        void (*make)(b2BodyId);
        b2Vec2 body_at;
        float body_degrees;
        b2Vec2 origin, translation;
        bool hit;
        float fraction;
        b2Vec2 point, normal;
    };
    // For the box turned 45 degrees at (3, 0), the left corner is at x = 3 - 1.414. Half a metre
    // up, the face has receded by 0.5, so the hit is at 3.5 - 1.414 = 2.086 and the fraction is
    // 2.086 / 4. For the circle, half a metre off centre leaves a half chord of sqrt(0.75), or
    // 0.866, so the hit is at 4 - 0.866.
    const Case cases[] = {
        {"box, head on", make_box, {0.0f, 0.0f}, 0.0f, {-5.0f, 0.3f}, {10.0f, 0.0f}, true, 0.4f, {-1.0f, 0.3f}, {-1.0f, 0.0f}},
        {"box, slanting into a side", make_box, {0.0f, 0.0f}, 0.0f, {-3.0f, -2.0f}, {4.0f, 4.0f}, true, 0.5f, {-1.0f, 0.0f}, {-1.0f, 0.0f}},
        {"box, slanting down onto the top", make_box, {0.0f, 0.0f}, 0.0f, {0.5f, 4.0f}, {-1.0f, -6.0f}, true, 0.5f, {0.0f, 1.0f}, {0.0f, 1.0f}},
        {"box on a body turned 45 degrees", make_box, {3.0f, 0.0f}, 45.0f, {0.0f, 0.5f}, {4.0f, 0.0f}, true,
         (3.5f - std::sqrt(2.0f)) / 4.0f, {3.5f - std::sqrt(2.0f), 0.5f}, {-r, r}},
        {"box turned in its own frame", make_turned_offset_box, {0.0f, 0.0f}, 0.0f, {4.0f, 5.0f}, {0.0f, -10.0f}, true, 0.45f, {4.0f, 0.5f}, {0.0f, 1.0f}},
        {"box passed by", make_box, {0.0f, 0.0f}, 0.0f, {-5.0f, 1.2f}, {10.0f, 0.0f}, false, 0.0f, {}, {}},
        {"chain, from outside", make_outward_loop, {0.0f, 0.0f}, 0.0f, {-20.0f, 3.0f}, {16.0f, 1.0f}, true, 0.625f, {-10.0f, 3.625f}, {-1.0f, 0.0f}},
        {"chain, slanting down onto the top", make_outward_loop, {0.0f, 0.0f}, 0.0f, {-3.0f, 16.0f}, {4.0f, -8.0f}, true, 0.75f, {0.0f, 10.0f}, {0.0f, 1.0f}},
        {"chain, in and on out through a back side", make_outward_loop, {0.0f, 0.0f}, 0.0f, {-20.0f, 3.0f}, {40.0f, 0.0f}, true, 0.25f, {-10.0f, 3.0f}, {-1.0f, 0.0f}},
        {"chain, from inside onto a back side", make_outward_loop, {0.0f, 0.0f}, 0.0f, {0.0f, 3.0f}, {-16.0f, 1.0f}, false, 0.0f, {}, {}},
        {"chain, from inside slanting up", make_outward_loop, {0.0f, 0.0f}, 0.0f, {2.0f, -1.0f}, {3.0f, 15.0f}, false, 0.0f, {}, {}},
        {"segment, from its left", make_wall_segment, {3.0f, 0.0f}, 0.0f, {0.0f, 0.5f}, {6.0f, 0.0f}, true, 0.5f, {3.0f, 0.5f}, {-1.0f, 0.0f}},
        {"segment, from its right", make_wall_segment, {3.0f, 0.0f}, 0.0f, {6.0f, 0.5f}, {-6.0f, 0.0f}, true, 0.5f, {3.0f, 0.5f}, {1.0f, 0.0f}},
        {"circle, off centre", make_unit_circle, {4.0f, 0.0f}, 0.0f, {0.0f, 0.5f}, {10.0f, 0.0f}, true,
         (4.0f - std::sqrt(0.75f)) / 10.0f, {4.0f - std::sqrt(0.75f), 0.5f}, {-std::sqrt(0.75f), 0.5f}},
        {"capsule, on its side", make_upright_capsule, {5.0f, 0.0f}, 0.0f, {0.0f, 0.5f}, {10.0f, 0.0f}, true, 0.45f, {4.5f, 0.5f}, {-1.0f, 0.0f}},
        {"capsule, on its end", make_upright_capsule, {5.0f, 0.0f}, 0.0f, {5.0f, 5.0f}, {0.0f, -5.0f}, true, 0.7f, {5.0f, 1.5f}, {0.0f, 1.0f}},
        {"capsule on a turned body, on its side", make_upright_capsule, {5.0f, 0.0f}, 90.0f, {5.0f, 5.0f}, {0.0f, -5.0f}, true, 0.9f, {5.0f, 0.5f}, {0.0f, 1.0f}},
    };
    // Keeps the first hit and counts the others, so that a second report for one crossing shows up
    // as a wrong count.
    struct Seen {
        int hits = 0;
        b2ShapeId shape{};
        float fraction = 0.0f;
        b2Vec2 point{}, normal{};
        float answer = 1.0f;  // what the callback returns; 2 answers the hit's own fraction
    };
    auto note = [](b2ShapeId shape, b2Vec2 point, b2Vec2 normal, float fraction, void* context) -> float {
        auto* seen = static_cast<Seen*>(context);
        // The first hit replaces the whole struct. The initialiser list is evaluated before the
        // assignment, so the answer copied into it is the one the test set, and the count becomes
        // 1. Later hits just raise the count.
        if (seen->hits++ == 0) *seen = {1, shape, fraction, point, normal, seen->answer};
        return seen->answer == 2.0f ? fraction : seen->answer;
    };
    for (const Case& c : cases) {
        // The turns include angles that are not multiples of 90 degrees, so a normal left in the
        // body's frame, or one turned the wrong way, cannot pass.
        for (float turn : {0.0f, 30.0f, 90.0f, 135.0f, -100.0f}) {
            const b2Rot q = b2MakeRot(turn * kPi / 180.0f);
            SCOPED_TRACE(std::string(c.what) + ", scene turned " + std::to_string(int(turn)) + " degrees");
            // A new world for each turn, holding a single body. It is not stepped, so the default
            // gravity has no effect on the static scene.
            b2WorldDef wd = b2DefaultWorldDef();
            const b2WorldId scene = b2CreateWorld(&wd);
            b2BodyDef bd = b2DefaultBodyDef();
            // The position is turned about the world origin and the same angle is added to the
            // body's own rotation, which moves the scene as one rigid piece.
            bd.position = b2RotateVector(q, c.body_at);
            bd.rotation = b2MakeRot((c.body_degrees + turn) * kPi / 180.0f);
            const b2BodyId body = b2CreateBody(scene, &bd);
            c.make(body);
            // The start, path, expected point and expected normal turn by the same rotation, so
            // the case's fraction needs no change.
            const b2Vec2 origin = b2RotateVector(q, c.origin), translation = b2RotateVector(q, c.translation);
            const b2Vec2 point = b2RotateVector(q, c.point), normal = b2RotateVector(q, c.normal);

            auto expect_hit = [&](bool hit, float fraction, b2Vec2 at, b2Vec2 n, const char* how) {
                SCOPED_TRACE(how);
                // Fatal inside a lambda leaves just the lambda, so the remaining ways of casting
                // are still checked after a mismatch.
                ASSERT_EQ(hit, c.hit);
                if (!hit) return;
                EXPECT_NEAR(fraction, c.fraction, 1e-3f);
                EXPECT_NEAR(at.x, point.x, 1e-3f);
                EXPECT_NEAR(at.y, point.y, 1e-3f);
                EXPECT_NEAR(n.x, normal.x, 1e-4f);
                EXPECT_NEAR(n.y, normal.y, 1e-4f);
                // Tighter than the component checks above, which would let a slightly wrong length
                // through.
                EXPECT_NEAR(b2Length(n), 1.0f, 1e-5f);
            };
            // Each callback answer: go on, ignore, clip at the hit, end.
            for (float answer : {1.0f, -1.0f, 2.0f, 0.0f}) {
                Seen seen;
                seen.answer = answer;
                b2World_CastRay(scene, origin, translation, b2DefaultQueryFilter(), note, &seen);
                // The count is one for every answer, even -1 and 1, because each ray crosses at
                // most one surface that it can hit. The chain ray that goes in and out crosses two
                // segments but meets the second from its back.
                EXPECT_EQ(seen.hits, c.hit ? 1 : 0);
                expect_hit(seen.hits > 0, seen.fraction, seen.point, seen.normal,
                           answer == 2.0f ? "callback clips" : answer == 0.0f ? "callback ends" : "callback goes on");
            }
            const b2RayResult closest = b2World_CastRayClosest(scene, origin, translation, b2DefaultQueryFilter());
            expect_hit(closest.hit, closest.fraction, closest.point, closest.normal, "closest");

            // One shape at a time: of a chain's segments, only the crossed one.
            b2ShapeId shapes[4];
            // Room for four is enough: the chain makes four segments and the other builders one
            // shape.
            const int shape_count = b2Body_GetShapes(body, shapes, 4);
            // The last field is the largest fraction allowed; 1 covers the whole translation, as
            // the world ray does.
            const b2RayCastInput input = {origin, translation, 1.0f};
            int shape_hits = 0;
            for (int i = 0; i < shape_count; ++i) {
                const b2CastOutput out = b2Shape_RayCast(shapes[i], &input);
                if (!out.hit) continue;
                ++shape_hits;
                if (closest.hit) {
                    // The single-shape ray must pick out the same shape as the world query, not
                    // just one with a matching answer.
                    EXPECT_TRUE(B2_ID_EQUALS(shapes[i], closest.shapeId));
                }
                expect_hit(out.hit, out.fraction, out.point, out.normal, "one shape");
            }
            EXPECT_EQ(shape_hits, c.hit ? 1 : 0);
            b2DestroyWorld(scene);
        }
    }
}

// Circles have their own short path through rays and casts. A capsule whose
// two centres coincide is the same disc taken through the general one, so
// every answer must match it exactly: fraction, point and normal.
TEST_F(PhysicsTest, CirclesAnswerRaysCastsAndBoundsExactlyAsTheGeneralShapePathDoes) {
    struct Case {
        const char* what;
        b2Vec2 body_at;
        float body_angle;
        b2Vec2 centre;  // in the body's frame
        float radius;
        b2Vec2 origin, translation;
        float cast_radius;  // 0: a ray
    };
    // The cases carry no expected results, since agreement between the two shapes is what is
    // tested. Several sit close to a limit: the glancing ray passes 0.001 inside the edge of the
    // unit circle, the next one 0.0015 outside it, and the grazing cast passes at 1.399 against a
    // summed radius of 1.4.
    const Case cases[] = {
        {"head on", {4.0f, 0.0f}, 0.0f, {0.0f, 0.0f}, 1.0f, {0.0f, 0.0f}, {10.0f, 0.0f}, 0.0f},
        {"offset centre on a turned body", {3.3f, -1.7f}, 0.7f, {0.4f, -0.25f}, 0.45f, {-2.0f, 1.0f}, {9.0f, -4.1f}, 0.0f},
        {"glancing", {5.0f, 0.999f}, 0.0f, {0.0f, 0.0f}, 1.0f, {0.0f, 0.0f}, {10.0f, 0.0f}, 0.0f},
        {"just beyond reach", {5.0f, 1.0015f}, 0.0f, {0.0f, 0.0f}, 1.0f, {0.0f, 0.0f}, {10.0f, 0.0f}, 0.0f},
        {"ends short", {8.0f, 0.3f}, 0.0f, {0.0f, 0.0f}, 0.5f, {0.0f, 0.0f}, {7.2f, 0.1f}, 0.0f},
        {"starts inside", {0.2f, 0.1f}, 2.0f, {0.1f, 0.0f}, 0.6f, {0.0f, 0.0f}, {3.0f, 2.0f}, 0.0f},
        {"starts on the surface", {1.0f, 0.0f}, 0.0f, {0.0f, 0.0f}, 1.0f, {0.0f, 0.0f}, {-3.0f, 0.5f}, 0.0f},
        {"moving away", {-2.0f, 0.0f}, 0.0f, {0.0f, 0.0f}, 0.5f, {0.0f, 0.0f}, {5.0f, 0.0f}, 0.0f},
        {"no movement", {0.3f, 0.0f}, 0.0f, {0.0f, 0.0f}, 0.5f, {0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f},
        {"far, short units", {37.25f, 12.125f}, -1.3f, {0.07f, 0.11f}, 0.3f, {33.1f, 10.9f}, {6.0f, 1.6f}, 0.0f},
        {"circle cast head on", {4.0f, 0.0f}, 0.0f, {0.0f, 0.0f}, 1.0f, {0.0f, 0.0f}, {10.0f, 0.0f}, 0.075f},
        {"circle cast diagonal", {2.7f, 3.1f}, 0.4f, {-0.2f, 0.3f}, 0.35f, {0.1f, -0.2f}, {3.0f, 4.5f}, 0.075f},
        {"circle cast grazing", {3.0f, 1.399f}, 0.0f, {0.0f, 0.0f}, 1.0f, {0.0f, 0.0f}, {6.5f, 0.0f}, 0.4f},
        {"circle cast overlapping at the start", {0.5f, 0.0f}, 0.0f, {0.0f, 0.0f}, 0.5f, {0.0f, 0.0f}, {2.0f, 1.0f}, 0.25f},
    };
    struct Answer {
        bool hit = false;
        float fraction = 0.0f;
        b2Vec2 point{}, normal{};
    };
    // Overwrites the answer on each call and returns the fraction, so the cast is clipped and a
    // later call can only bring a hit that is no farther.
    auto first_hit = [](b2ShapeId, b2Vec2 point, b2Vec2 normal, float fraction, void* context) -> float {
        *static_cast<Answer*>(context) = {true, fraction, point, normal};
        return fraction;
    };
    // Compares with plain equality instead of a tolerance, so the two paths may not differ even by
    // rounding. The values are compared on a miss as well, so both paths must also leave the same
    // numbers when they find nothing.
    auto expect_same = [](const Answer& fast, const Answer& general, const std::string& what) {
        SCOPED_TRACE(what);
        ASSERT_EQ(fast.hit, general.hit);
        EXPECT_EQ(fast.fraction, general.fraction);
        EXPECT_EQ(fast.point.x, general.point.x);
        EXPECT_EQ(fast.point.y, general.point.y);
        EXPECT_EQ(fast.normal.x, general.normal.x);
        EXPECT_EQ(fast.normal.y, general.normal.y);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b2WorldDef def = b2DefaultWorldDef();
        b2WorldId scene = b2CreateWorld(&def);
        b2BodyDef bd = b2DefaultBodyDef();
        bd.type = b2_staticBody;
        bd.position = c.body_at;
        bd.rotation = b2MakeRot(c.body_angle);
        b2ShapeDef sd = b2DefaultShapeDef();
        // Shape 0, in category 1: the circle; shape 1, in category 2: the same
        // disc as a capsule.
        const uint64_t categories[2] = {1, 2};
        // The capsule has the same centre twice and the same radius, so it covers exactly the
        // circle's disc.
        const b2Circle circle = {c.centre, c.radius};
        const b2Capsule capsule = {c.centre, c.centre, c.radius};
        b2ShapeId shapes[2];
        // One shape definition serves both shapes, with the category changed between the two
        // creations.
        sd.filter.categoryBits = categories[0];
        shapes[0] = b2CreateCircleShape(b2CreateBody(scene, &bd), &sd, &circle);
        sd.filter.categoryBits = categories[1];
        shapes[1] = b2CreateCapsuleShape(b2CreateBody(scene, &bd), &sd, &capsule);
        // The bounds must be equal as well, since they decide which queries reach a shape at all.
        b2AABB box[2] = {b2Shape_GetAABB(shapes[0]), b2Shape_GetAABB(shapes[1])};
        EXPECT_EQ(box[0].lowerBound.x, box[1].lowerBound.x);
        EXPECT_EQ(box[0].lowerBound.y, box[1].lowerBound.y);
        EXPECT_EQ(box[0].upperBound.x, box[1].upperBound.x);
        EXPECT_EQ(box[0].upperBound.y, box[1].upperBound.y);

        // The case's own direction, then turned as a fan of rays turns it:
        // mostly slanting approaches, which take several advancement steps.
        for (float degrees : {0.0f, 10.0f, -20.0f, 30.0f, -45.0f, 60.0f, -90.0f, 120.0f, 180.0f}) {
            const b2Vec2 move = b2RotateVector(b2MakeRot(degrees * kPi / 180.0f), c.translation);
            Answer world_answer[2], shape_answer[2];
            for (int shape = 0; shape < 2; ++shape) {
                // The two shapes lie on top of each other, so the mask picks one category and the
                // query sees one shape at a time.
                const b2QueryFilter only = {1, categories[shape]};
                if (c.cast_radius > 0.0f) {
                    const b2ShapeProxy proxy = b2MakeProxy(&c.origin, 1, c.cast_radius);
                    b2World_CastShape(scene, &proxy, move, only, first_hit, &world_answer[shape]);
                } else {
                    b2RayResult r = b2World_CastRayClosest(scene, c.origin, move, only);
                    world_answer[shape] = {r.hit, r.fraction, r.point, r.normal};
                    // The limit of 0.9 ends this ray before the full move, so the comparison also
                    // covers how both paths treat a shorter maximum fraction.
                    const b2RayCastInput input = {c.origin, move, 0.9f};
                    b2CastOutput out = b2Shape_RayCast(shapes[shape], &input);
                    shape_answer[shape] = {out.hit, out.fraction, out.point, out.normal};
                }
            }
            const std::string turned = std::to_string(int(degrees)) + " degrees";
            expect_same(world_answer[0], world_answer[1], "world query, " + turned);
            // The ray branch alone fills these answers. For a cast both stay at their defaults and
            // compare equal.
            expect_same(shape_answer[0], shape_answer[1], "one shape, " + turned);
        }
        b2DestroyWorld(scene);
    }
}

// A square loop wound clockwise: its segments face inwards, so they keep
// bodies inside and let outside bodies in.
b2BodyId make_pen(b2WorldId world, float half) {
    b2BodyDef bd = b2DefaultBodyDef();
    b2BodyId body = b2CreateBody(world, &bd);
    // The first segment runs up the left side, from (-half, -half) to (-half, half). The chain
    // test relies on this when it takes the first shape as the left wall.
    b2Vec2 points[4] = {{-half, -half}, {-half, half}, {half, half}, {half, -half}};
    b2ChainDef cd = b2DefaultChainDef();
    cd.points = points;
    cd.count = 4;
    cd.isLoop = true;
    b2ChainId chain = b2CreateChain(body, &cd);
    // The EXPECT forms are needed here, as gtest's ASSERT forms return without a value and cannot
    // be used in a function that returns one.
    EXPECT_TRUE(b2Chain_IsValid(chain));
    EXPECT_EQ(b2Chain_GetSegmentCount(chain), 4);
    return body;
}

TEST_F(PhysicsTest, ALoopingChainHoldsBodiesOnOneSideOnly) {
    b2BodyId pen = make_pen(world, 5.0f);
    b2BodyId inner = circle_body({0.0f, 0.0f}, 0.5f);
    b2BodyId outer = circle_body({-8.0f, 0.0f}, 0.5f);
    b2Body_SetLinearVelocity(inner, {10.0f, 0.0f});
    b2Body_SetLinearVelocity(outer, {10.0f, 0.0f});
    // Two seconds at 10 metres per second would carry either body 20 metres. The inner one would
    // end far beyond the right wall at 5, and the outer one has to cross the left wall at -5 from
    // behind to get past -4.
    for (int i = 0; i < 120; ++i) b2World_Step(world, 1.0f / 60.0f, 4);
    EXPECT_LT(b2Body_GetPosition(inner).x, 5.0f);   // held in
    EXPECT_GT(b2Body_GetPosition(outer).x, -4.0f);  // came in through the wall

    // Segments know their chain and face; rays only hit their front side.
    b2ShapeId segments[4];
    // The segments come back in the order of the points, so the first is the left wall.
    ASSERT_EQ(b2Body_GetShapes(pen, segments, 4), 4);
    b2ChainSegment left = b2Shape_GetChainSegment(segments[0]);
    EXPECT_EQ(b2Shape_GetType(segments[0]), b2_chainSegmentShape);
    EXPECT_EQ(left.segment.point1.x, -5.0f);
    EXPECT_EQ(left.segment.point2.y, 5.0f);
    // Disabled so that the rays below can meet nothing but the walls.
    b2Body_Disable(inner);
    b2Body_Disable(outer);
    EXPECT_TRUE(b2World_CastRayClosest(world, {0.0f, 0.0f}, {-10.0f, 0.0f}, b2DefaultQueryFilter()).hit);
    // Runs from x = -7 to x = -3 and so crosses the left wall at -5, but from its back, where it
    // must not hit. The ray before it meets the same wall from inside and does hit.
    EXPECT_FALSE(b2World_CastRayClosest(world, {-7.0f, 0.0f}, {4.0f, 0.0f}, b2DefaultQueryFilter()).hit);

    // Destroying the body takes its chain and segments.
    b2DestroyBody(pen);
    EXPECT_FALSE(b2Shape_IsValid(segments[0]));
}

TEST_F(PhysicsTest, StepHonoursSubStepsAndMovesFastAndKinematicBodiesExactly) {
    b2BodyId fast = circle_body({0.0f, 0.0f}, 0.5f);
    b2Body_SetLinearVelocity(fast, {100.0f, 0.0f});
    b2World_Step(world, 0.1f, 4);
    // One step of 0.1 seconds at 100 metres per second moves the body 10 metres, ten times its own
    // diameter, and the distance must not be cut short.
    EXPECT_NEAR(b2Body_GetPosition(fast).x, 10.0f, 1e-3);

    b2BodyId mover = circle_body({0.0f, 20.0f}, 0.5f, b2_kinematicBody);
    b2Body_SetLinearVelocity(mover, {3.0f, -1.5f});
    for (int i = 1; i <= 30; ++i) {
        b2World_Step(world, 1.0f / 60.0f, 4);
        // Compared after every step with the position worked out directly from the step number, so
        // an error that builds up over the steps shows as soon as it passes the tolerance.
        ASSERT_NEAR(b2Body_GetPosition(mover).x, 3.0f * i / 60.0f, 1e-4);
        ASSERT_NEAR(b2Body_GetPosition(mover).y, 20.0f - 1.5f * i / 60.0f, 1e-4);
    }

    // Moved by the caller: queries see the new place at once.
    b2Body_SetTransform(mover, {50.0f, 50.0f}, b2MakeRot(1.0f));
    EXPECT_NEAR(b2Rot_GetAngle(b2Body_GetRotation(mover)), 1.0f, 1e-6);
    b2Vec2 at = {50.0f, 50.0f};
    b2ShapeProxy proxy = b2MakeProxy(&at, 1, 0.1f);
    Found found;
    // No step lies between the transform and this query, so the lookup must already use the new
    // place.
    b2World_OverlapShape(world, &proxy, b2DefaultQueryFilter(), collect_overlap, &found);
    EXPECT_EQ(found.shapes.size(), 1u);
}

TEST_F(PhysicsTest, ContactsUseTheFullFilterAndSkipSensors) {
    // The filters of the two bodies, whether the left one is a sensor, and whether they must stop
    // each other. Without a shared group, each body's category has to be in the other's mask: in
    // the second case the left mask holds bit 35 while the right body is in bit 34, so they pass.
    struct Case {
        b2Filter a, b;
        bool sensor;
        bool collide;
    } cases[] = {
        {{1ull << 33, 1ull << 34, 0}, {1ull << 34, 1ull << 33, 0}, false, true},
        {{1ull << 33, 1ull << 35, 0}, {1ull << 34, 1ull << 33, 0}, false, false},
        {{2, 75, 0}, {2, 75, 0}, false, true},
        {{2, 75, -3}, {2, 75, -3}, false, false},  // a shared negative group never collides
        {{2, 0, 4}, {8, 0, 4}, false, true},       // a shared positive group always does
        {b2DefaultFilter(), b2DefaultFilter(), true, false},
    };
    for (const Case& c : cases) {
        b2BodyId left = circle_body({-2.0f, 0.0f}, 0.5f, b2_dynamicBody, c.a, c.sensor);
        b2BodyId right = circle_body({2.0f, 0.0f}, 0.5f, b2_dynamicBody, c.b);
        // The surfaces start 3 metres apart and close at 10 metres per second, so they meet after
        // 0.3 of the one second simulated. Without a collision the bodies end at 3 and -3, having
        // swapped sides.
        b2Body_SetLinearVelocity(left, {5.0f, 0.0f});
        b2Body_SetLinearVelocity(right, {-5.0f, 0.0f});
        for (int i = 0; i < 60; ++i) b2World_Step(world, 1.0f / 60.0f, 4);
        // Bodies that collide cannot change order on the line, so the order at the end tells
        // whether there was contact, however they bounced.
        bool passed = b2Body_GetPosition(left).x > b2Body_GetPosition(right).x;
        EXPECT_EQ(passed, !c.collide) << c.a.categoryBits << " " << c.b.categoryBits;
        // Both are removed so that the next pair does not run into them.
        b2DestroyBody(left);
        b2DestroyBody(right);
    }
}

TEST_F(PhysicsTest, CirclesCanBeResizedKeepingTheirCentre) {
    b2BodyId body = circle_body({0.0f, 0.0f}, 0.5f);
    b2ShapeId shape;
    b2Body_GetShapes(body, &shape, 1);
    b2Circle c = b2Shape_GetCircle(shape);
    c.radius = 1.0f;
    b2Shape_SetCircle(shape, &c);
    // Read after the resize but before the mass is applied, so this is still the mass of the 0.5
    // circle. Twice the radius gives four times the area, hence the factor below.
    float before = b2Body_GetMass(body);
    b2Body_ApplyMassFromShapes(body);
    EXPECT_NEAR(b2Body_GetMass(body), 4.0f * before, before * 1e-5);
    // The new reach is 1.0 + 0.5 = 1.5, so a proxy at 1.4 overlaps. With the old radius the reach
    // would be 1.0 and it would miss.
    b2Vec2 at = {1.4f, 0.0f};
    b2ShapeProxy proxy = b2MakeProxy(&at, 1, 0.5f);
    Found found;
    b2World_OverlapShape(world, &proxy, b2DefaultQueryFilter(), collect_overlap, &found);
    EXPECT_EQ(found.shapes.size(), 1u);
    EXPECT_EQ(b2Shape_GetCapsule(shape).radius, 0.0f);  // wrong type: zeros
}

TEST_F(PhysicsTest, CapsulesCollideAlongTheirWholeLength) {
    // A long static capsule; circles dropped on its middle, where no end
    // circle reaches, and on one rounded end.
    b2BodyDef bd = b2DefaultBodyDef();
    b2BodyId floor = b2CreateBody(world, &bd);
    b2ShapeDef sd = b2DefaultShapeDef();
    b2Capsule capsule = {{-4.0f, 0.0f}, {4.0f, 0.0f}, 0.5f};
    b2CreateCapsuleShape(floor, &sd, &capsule);
    // Dropped at x = 0, four metres from either end centre, so a test against the end circles
    // alone would let it fall through.
    b2BodyId middle = circle_body({0.0f, 3.0f}, 0.25f);
    b2BodyId end = circle_body({4.0f, 3.0f}, 0.25f);
    b2Body_SetLinearVelocity(middle, {0.0f, -4.0f});
    b2Body_SetLinearVelocity(end, {0.0f, -4.0f});
    for (int i = 0; i < 60; ++i) b2World_Step(world, 1.0f / 60.0f, 4);
    // The circles rest where the radii add up, 0.5 + 0.25 = 0.75 above the axis. They get there
    // after 2.25 metres at 4 metres per second, about 0.56 of the one second simulated, and
    // without gravity nothing moves them afterwards. The tolerance leaves room for a little
    // overlap or separation.
    EXPECT_NEAR(b2Body_GetPosition(middle).y, 0.75f, 0.03f);
    EXPECT_NEAR(b2Body_GetPosition(end).y, 0.75f, 0.03f);
}

// A crowded scene: 200 circles pushed towards one another.
std::vector<b2Transform> run_crowd(int steps) {
    // Everything below depends on the loop index alone, with no random or timed input, so two
    // calls with the same step count start from the same scene.
    b2WorldDef wd = b2DefaultWorldDef();
    wd.gravity = {0.0f, 0.0f};
    b2WorldId world = b2CreateWorld(&wd);
    std::vector<b2BodyId> bodies;
    for (int i = 0; i < 200; ++i) {
        b2BodyDef bd = b2DefaultBodyDef();
        bd.type = b2_dynamicBody;
        // Twenty columns and ten rows, 0.9 apart. Body 0 is at (-9, -4.5) and body 199 at (8.1,
        // 3.6).
        bd.position = {float(i % 20) * 0.9f - 9.0f, float(i / 20) * 0.9f - 4.5f};
        // Half the position with its sign turned, so the bodies head for the origin, the outer
        // ones faster. The small upward part differs between neighbours.
        bd.linearVelocity = {-bd.position.x * 0.5f, -bd.position.y * 0.5f + float(i % 7) * 0.1f};
        b2BodyId body = b2CreateBody(world, &bd);
        b2ShapeDef sd = b2DefaultShapeDef();
        sd.material.restitution = 0.5f;
        sd.material.friction = 0.0f;
        // Radii run from 0.40 to 0.48. Neighbours in a column have equal radii, and the largest
        // pair adds up to 0.96 against a spacing of 0.9, so some circles overlap from the first
        // step.
        b2Circle circle = {{0.0f, 0.0f}, 0.4f + float(i % 5) * 0.02f};
        b2CreateCircleShape(body, &sd, &circle);
        bodies.push_back(body);
    }
    for (int s = 0; s < steps; ++s) b2World_Step(world, 1.0f / 60.0f, 4);
    std::vector<b2Transform> out;
    // Read before the world is destroyed, and in creation order, so an index means the same body
    // in every run.
    for (b2BodyId b : bodies) out.push_back(b2Body_GetTransform(b));
    b2DestroyWorld(world);
    return out;
}

TEST_F(PhysicsTest, TheRevisionMovesWithWhatQueriesSeeAndOnlyThen) {
    b2BodyId body = circle_body({0.0f, 0.0f}, 0.5f);
    b2ShapeId shape{};
    b2Body_GetShapes(body, &shape, 1);
    const b2Circle wider = {{0.0f, 0.0f}, 0.75f};
    static int user_data = 0;
    // One change and which of the three counters must move with it. In this table a structure
    // change also moves the shape counter, and a shape change also moves the general one. The
    // entries share one body and run in order: enabling needs the disabling before it, the
    // repeated filter needs the first one, and destruction comes last.
    struct Change {
        const char* what;
        std::function<void()> change;
        bool moves, moves_shapes, moves_structure;
    } changes[] = {
        {"step", [&] { b2World_Step(world, 1.0f / 60.0f, 1); }, true, false, false},
        {"transform", [&] { b2Body_SetTransform(body, {1.0f, 0.0f}, b2Rot_identity); }, true, false, false},
        {"disable", [&] { b2Body_Disable(body); }, true, true, true},
        {"enable", [&] { b2Body_Enable(body); }, true, true, true},
        {"filter", [&] { b2Shape_SetFilter(shape, {2, 3, 0}); }, true, true, false},
        {"same filter again", [&] { b2Shape_SetFilter(shape, {2, 3, 0}); }, false, false, false},
        {"geometry", [&] { b2Shape_SetCircle(shape, &wider); }, true, true, true},
        {"user data", [&] { b2Body_SetUserData(body, &user_data); }, true, true, true},
        {"new body", [&] { circle_body({5.0f, 0.0f}, 0.5f); }, true, true, true},
        {"velocity", [&] { b2Body_SetLinearVelocity(body, {1.0f, 0.0f}); }, false, false, false},
        {"awake", [&] { b2Body_SetAwake(body, true); }, false, false, false},
        {"reads", [&] { (void)b2Body_GetPosition(body), (void)b2Shape_GetFilter(shape); }, false, false, false},
        {"destroy", [&] { b2DestroyBody(body); }, true, true, true},
    };
    for (const Change& c : changes) {
        // Read anew before each change, so every entry is judged by its own effect alone.
        const uint64_t before = b2World_GetRevision(world), shapes_before = b2World_GetShapeRevision(world),
                       structure_before = b2World_GetStructureRevision(world);
        c.change();
        // Asks whether the counter changed, not by how much, so one change may raise it by more
        // than one.
        EXPECT_EQ(b2World_GetRevision(world) != before, c.moves) << c.what;
        EXPECT_EQ(b2World_GetShapeRevision(world) != shapes_before, c.moves_shapes) << c.what;
        EXPECT_EQ(b2World_GetStructureRevision(world) != structure_before, c.moves_structure) << c.what;
    }
    // A world made again in the slot does not repeat an old revision.
    const uint64_t last = b2World_GetRevision(world);
    b2DestroyWorld(world);
    // The member still holds the old id here; a destroyed world reports revision 0.
    EXPECT_EQ(b2World_GetRevision(world), 0u);
    b2WorldDef def = b2DefaultWorldDef();
    world = b2CreateWorld(&def);
    circle_body({0.0f, 0.0f}, 0.5f);
    // Greater, not just different, so a result remembered under the old world's revision cannot be
    // mistaken for a current one.
    EXPECT_GT(b2World_GetRevision(world), last);
}

TEST_F(PhysicsTest, ABodysTouchingContactsAreTheBodiesItsDestructionWakes) {
    // A resting row of three: the middle one touches both ends, the far
    // body touches nothing.
    b2BodyId left = circle_body({-1.0f, 0.0f}, 0.5f), middle = circle_body({0.0f, 0.0f}, 0.5f),
             right = circle_body({1.0f, 0.0f}, 0.5f), far = circle_body({5.0f, 0.0f}, 0.5f);
    // The circles are exactly one diameter apart, so they just touch. The step is what makes the
    // world find those contacts.
    b2World_Step(world, 1.0f / 60.0f, 1);
    // Put to sleep by hand, so that a body found awake at the end was woken by the destruction.
    for (b2BodyId b : {left, middle, right, far}) b2Body_SetAwake(b, false);

    ASSERT_GE(b2Body_GetContactCapacity(middle), 2);
    // The capacity is used as an upper bound for the buffer; the returned count says how many
    // entries were filled in.
    std::vector<b2ContactData> contacts(size_t(b2Body_GetContactCapacity(middle)));
    const int n = b2Body_GetContactData(middle, contacts.data(), int(contacts.size()));
    std::vector<b2BodyId> others;
    for (int i = 0; i < n; ++i) {
        EXPECT_GT(contacts[size_t(i)].pointCount, 0);
        // A contact names two shapes and does not say which belongs to the body that was asked
        // about. Dropping the middle body's own shape leaves the other one.
        for (b2ShapeId s : {contacts[size_t(i)].shapeIdA, contacts[size_t(i)].shapeIdB})
            if (!same(b2Shape_GetBody(s), middle)) others.push_back(b2Shape_GetBody(s));
    }
    ASSERT_EQ(others.size(), 2u);
    // The order of the contacts is left open. With exactly two entries, this check and the next
    // together mean one for each neighbour.
    EXPECT_TRUE(same(others[0], left) || same(others[1], left));
    EXPECT_TRUE(same(others[0], right) || same(others[1], right));
    EXPECT_EQ(b2Body_GetContactCapacity(far), 0);
    b2ContactData none[1];
    EXPECT_EQ(b2Body_GetContactData(far, none, 1), 0);
    // The middle body has two contacts but the buffer has room for one, so the call must stop
    // there.
    EXPECT_EQ(b2Body_GetContactData(middle, none, 1), 1);  // capacity bounds the list

    b2DestroyBody(middle);
    EXPECT_TRUE(b2Body_IsAwake(left));
    EXPECT_TRUE(b2Body_IsAwake(right));
    // The far body had no contact with the destroyed one, so it stays asleep.
    EXPECT_FALSE(b2Body_IsAwake(far));
}

// Uses no fixture, because run_crowd makes and destroys its own world. The 600 steps are ten
// simulated seconds, long enough for a tiny difference in one collision to spread through the
// crowd.
TEST(PhysicsDeterminism, TheSameSceneGivesBitIdenticalTransforms) {
    std::vector<b2Transform> first = run_crowd(600);
    std::vector<b2Transform> second = run_crowd(600);
    // Fatal, since the comparison below reads as many bytes from the second list as the first one
    // holds.
    ASSERT_EQ(first.size(), second.size());
    // Compares the raw bytes, which is stricter than comparing floats: 0 and -0 would count as
    // different.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(b2Transform)), 0);
    // And the crowd did move.
    EXPECT_NE(first[0].p.x, -9.0f);
}

}  // namespace
