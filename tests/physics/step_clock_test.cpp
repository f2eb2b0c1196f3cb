// The adapter stands in for Box2D's stopwatch, so that a step reads no clock.
// These tests talk to the library directly, beside the adapter, to see that
// the library's own calls reach the stand-in.
#define QM_PHYSICS_BACKEND
#include "physics/physics.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

namespace {

TEST(PhysicsStepClock, TheLibrarysStepsAndIslandsAreNotTimed) {
    // The program holds the adapter, and with it the stand-in, whenever it
    // holds a world.
    qb2::b2WorldDef def = qb2::b2DefaultWorldDef();
    const qb2::b2WorldId adapter_world = qb2::b2CreateWorld(&def);
    ASSERT_TRUE(qb2::b2World_IsValid(adapter_world));

    // A heap of overlapping circles and many loose ones: steps long enough for
    // a real stopwatch to see, and many islands, each of which is timed.
    b2World world(b2Vec2(0.0f, -10.0f));
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    for (int i = 0; i < 400; ++i) {
        b2BodyDef body;
        body.type = b2_dynamicBody;
        body.position = i < 200 ? b2Vec2(0.01f * float(i % 20), 0.01f * float(i / 20))
                                : b2Vec2(3.0f * float(i % 20), 100.0f + 3.0f * float(i / 20));
        world.CreateBody(&body)->CreateFixture(&circle, 1.0f);
    }
    float moved = 0;
    for (int step = 0; step < 20; ++step) {
        world.Step(1.0f / 60.0f, 8, 3);
        const b2Profile& profile = world.GetProfile();
        EXPECT_EQ(profile.step, 0.0f);
        EXPECT_EQ(profile.collide, 0.0f);
        EXPECT_EQ(profile.solve, 0.0f);
        EXPECT_EQ(profile.solveVelocity, 0.0f);
        EXPECT_EQ(profile.broadphase, 0.0f);
    }
    // The steps did their work all the same.
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) moved += b->GetLinearVelocity().Length();
    EXPECT_GT(moved, 0.0f);
    qb2::b2DestroyWorld(adapter_world);
}

}  // namespace
