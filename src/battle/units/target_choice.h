// Whom a battle unit goes after and which variant its next attack has: the
// common nearest-enemy rule and the choices of witch doctors, healers,
// assassins and cryomancers, forced targets, and the drunken-master trial's
// wandering. Every draw is one step of game_rng_state taken only when the
// condition before it holds.
#pragma once
#include <cstdint>

#include "physics/physics.h"
#include "state/game_state.h"

struct TargetChoice {
    int64_t target_id = 0;
    AttackVariant variant = attack_plain;
};

// Tag mask of the unit's own side (the enemy tag for an enemy-tagged unit,
// else its player-side bit) and of the side it fights (the other side's tag,
// 0 for a unit of neither side).
uint32_t side_mask(const Unit& unit);
uint32_t opposite_side_mask(const Unit& unit);

// Sets target_id, attack_variant and next_retarget_time (from battle time `now`).
void retarget_unit(Unit& unit, UnitMap& units, double now);

TargetChoice choose_flask_target(const Unit& unit, const UnitMap& units, int64_t candidate);
TargetChoice choose_healer_target(const Unit& unit, const UnitMap& units, int64_t candidate);
// Only in the drunken-master trial, for player-side units: may change the
// target and the retarget interval (seconds).
void update_drunken_wander(Unit& unit, const UnitMap& units, double& interval);

// Refuses an assassin that is not revealed.
bool targetable_filter(const Unit& candidate, const void* user);
// Accepts a ground unit below its health with fewer than 50 heals.
bool flask_ally_filter(const Unit& candidate, const void* user);
// Context: FirstEnemyQuery; the first live enemy-tagged unit ends the query.
struct FirstEnemyQuery {
    const UnitMap* units = nullptr;
    int64_t found_id = 0;
};
bool first_enemy_in_area_callback(b2ShapeId shape, void* context);
