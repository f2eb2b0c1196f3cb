// The physics floor under the battle tick: a crowded world of 200 circles
// stepped at 60 Hz with four sub-steps, and area queries into it.
#include <benchmark/benchmark.h>

#include <vector>

#include "battle/collision_categories.h"
#include "physics/physics.h"

namespace {

// 200 unit-sized circles packed in a 20 x 10 m band (about like a battle),
// all pushed towards the middle so they keep pressing on one another.
b2WorldId make_battle(std::vector<b2BodyId>* bodies) {
    b2WorldDef wd = b2DefaultWorldDef();
    wd.gravity = {0.0f, 0.0f};
    b2WorldId world = b2CreateWorld(&wd);
    for (int i = 0; i < 200; ++i) {
        b2BodyDef bd = b2DefaultBodyDef();
        bd.type = b2_dynamicBody;
        bd.fixedRotation = true;
        bd.position = {float(i % 20) - 9.5f, float(i / 20) - 4.5f};
        b2BodyId body = b2CreateBody(world, &bd);
        b2ShapeDef sd = b2DefaultShapeDef();
        sd.material.friction = 0.0f;
        sd.material.restitution = 0.5f;
        // Ground units of both sides, filtered as the battle's are.
        const uint64_t ground_mask = collision_query | collision_ground_units;
        sd.filter = {i % 2 ? collision_player_ground : collision_enemy_ground,
                     i % 2 ? ground_mask | collision_field_wall : ground_mask, 0};
        b2Circle circle = {{0.0f, 0.0f}, 0.45f};
        b2CreateCircleShape(body, &sd, &circle);
        if (bodies) bodies->push_back(body);
    }
    return world;
}

void BM_StepCrowdedBattle(benchmark::State& state) {
    std::vector<b2BodyId> bodies;
    b2WorldId world = make_battle(&bodies);
    for (auto _ : state) {
        // Like units walking at their targets each tick.
        for (b2BodyId b : bodies) {
            b2Vec2 p = b2Body_GetPosition(b);
            b2Body_SetLinearVelocity(b, {-p.x * 0.8f, -p.y * 0.8f});
        }
        b2World_Step(world, 1.0f / 60.0f, 4);
    }
    b2DestroyWorld(world);
}
BENCHMARK(BM_StepCrowdedBattle)->Unit(benchmark::kMicrosecond);

bool count_hit(b2ShapeId, void* context) {
    ++*static_cast<int*>(context);
    return true;
}

void BM_OverlapQueries10k(benchmark::State& state) {
    b2WorldId world = make_battle(nullptr);
    for (int i = 0; i < 120; ++i) b2World_Step(world, 1.0f / 60.0f, 4);
    int hits = 0;
    for (auto _ : state) {
        for (int q = 0; q < 10000; ++q) {
            b2Vec2 at = {float(q % 40) * 0.5f - 10.0f, float((q / 40) % 20) * 0.5f - 5.0f};
            b2ShapeProxy proxy = b2MakeProxy(&at, 1, 2.5f);
            b2World_OverlapShape(world, &proxy, {collision_query, collision_ground_units}, count_hit, &hits);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits_per_query"] = double(hits) / (double(state.iterations()) * 10000.0);
    b2DestroyWorld(world);
}
BENCHMARK(BM_OverlapQueries10k)->Unit(benchmark::kMillisecond);

}  // namespace
