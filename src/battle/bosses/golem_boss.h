// The golem boss: it stands on its spawn point, plays its entrance, then
// turns toward the nearest opponent and strikes with a spike thrust along its
// facing or a stone swing across its front. Each strike sends hit zones
// (sweeps) along a segment for a short time; a sweep hits every opponent it
// touches once. The per-unit update runs it for every unit (it acts on the
// golem only); the draw pass paints it after each unit.
#pragma once
#include <cstdint>
#include <set>

#include "physics/physics.h"
#include "state/unit.h"

struct Unit;

void update_golem(Unit& unit, double dt);
// The attack state machine, once the entrance is over.
void update_golem_attacks(Unit& unit, double dt);
// Moves each sweep's zone on by dt and hits what it newly covers.
void update_golem_sweeps(Unit& unit, double dt);
// Context of a sweep's overlap query.
struct GolemSweepContext {
    Unit* golem = nullptr;
    GolemSweep* sweep = nullptr;
};
bool golem_sweep_hit(Unit& victim, void* context);
// The delayed effect of an attack, placed by `offset` in the golem's turned frame.
void spawn_golem_attack_effect(const Unit& unit, const char* animation, float delay, b2Vec2 offset, float heading);
// Pins the body to the home point and turns the facing toward `to_target`
// (pixels) at 2 rad/s at most, and only while no attack runs.
void hold_golem_and_turn(Unit& unit, b2Vec2 to_target, double dt);
void draw_golem(const Unit& unit);
