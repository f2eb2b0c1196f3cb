// The physics worlds of a session and everything that turns a battle unit's
// decisions into a body velocity: the per-tick movement step, steering with
// neighbour separation and obstacle avoidance, the camp walkers' step, the
// field walls and the small body operations other modules use.
//
// Positions are pixels, y up; the worlds work in metres at 20 px per metre.
// Every velocity handed to a unit body is limited to 200 m/s.
#pragma once
#include <cstdint>
#include <vector>

#include "content/unit_definitions.h"
#include "physics/physics.h"
#include "state/game_state.h"

inline constexpr float pixels_per_metre = 20.0f;
inline constexpr float unit_velocity_cap = 200.0f;  // m/s

// Scales a velocity longer than 200 m/s down to 200 m/s.
b2Vec2 cap_unit_velocity(b2Vec2 velocity);
// A step of dt 0 or less (the tick allows dt 0) counts as one 60 Hz frame.
double usable_dt(double dt);
// The left edge (pixels) of a level's slot on the field strip, and the level
// whose slot the battle is in (the warpath's first level while it runs).
float level_slot_x(int32_t level);
int32_t slot_level();

// Category and mask of a unit body: player-side ground 2/75, player-side
// flying 4/85, any other ground 8/11, any other flying 16/21. Player side
// means the player-side tag without the enemy tag.
uint64_t unit_collision_category(const UnitDefinition& definition);
uint64_t unit_collision_mask(const UnitDefinition& definition);

// An empty world without gravity.
b2WorldId create_physics_world();
// Destroys the battle, camp and coin world (those that are valid) and zeroes their ids.
void destroy_physics_worlds();
// Replaces the mask bits of every shape of the body; category and group stay.
void set_body_collision_filter(b2BodyId body, uint64_t mask);
// Moves the unit's body to `x`, `y` (pixels) at rest and stores the position.
void teleport_unit_body(Unit& unit, float x, float y);
// (Re)creates field_body: the kinematic walls above and below the battle band
// that hold the player's units in (collision_field_wall, meeting every unit
// and the queries).
void create_bounds_body();
// Gives the kinematic body the velocity that brings it to
// battlefield_origin(eased) by the end of a step of dt.
void follow_battlefield_origin(double dt, b2BodyId body, bool eased);
// Puts the body at the centre of the level's slot of the field strip.
void place_body_at_level_slot(int32_t level, b2BodyId body);

// One movement step of a battle unit: knock-back damping, retargeting, the
// velocity of its current situation, facing. `units` is battle_units;
// `well_counter` is one counter per tick of units held in wells, created
// empty by the tick.
void update_unit_movement(Unit& unit, double dt, UnitMap& units, std::vector<int32_t>& well_counter);
// One steering step towards `point` (pixels): seek at the unit's movement
// speed, separation from close units of its own layer, detours around
// obstacles. The radii (pixels) shorten the way by the gap between bodies.
void steer_unit_towards(Unit& unit, b2Vec2 point, int64_t target_id, const UnitDefinition& own_definition,
                        float own_radius_px, float target_radius_px, b2Vec2 knockback_velocity);
// One walking step of a base-camp unit towards its destination.
void steer_body_towards(Unit& camp_unit, double dt);

// What the battle tick learns of its units before any of them moves, so that
// each movement step can leave out work that cannot change its outcome. A
// movement step outside a pass (a test driving one unit) leaves out nothing.
struct MovementPass {
    bool active = false;
    // Ids above this were spawned during the tick.
    int64_t last_id_before = 0;
    // A skeleton king stood in the unit map when the tick began.
    bool king_present = true;
    // Radius (metres) of the separation query: the 2.5 m within which a
    // neighbour counts, plus the farthest any live unit's stored position
    // lags its body and any body's core lies from its origin.
    float separation_radius = 6.0f;
};
void begin_movement_pass(const UnitMap& units);
void end_movement_pass();

// The pull of a casting skeleton king on `unit`: true and the body velocity
// (m/s, not yet capped, knock-back not added) when a king pulls it.
bool implosion_pull_velocity(const Unit& unit, const UnitMap& units, double dt, b2Vec2& velocity);
// Sets the body velocity to 80 px/s along the unit's home angle.
void walk_along_home_angle(Unit& unit);

// Context of separation_query_callback.
struct SeparationQuery {
    const Unit* unit = nullptr;
    const UnitMap* units = nullptr;
    b2Vec2 position = {0, 0};  // pixels
    b2Vec2 separation = {0, 0};
};
bool separation_query_callback(b2ShapeId shape, void* context);

// The stuck test's rays from one start, each at most 6.5 m long: the shapes
// with `filter` they can hit are gathered once (from the tick's neighbour
// grid inside a movement pass, else from the world), and any_ray_hits then
// tries a ray against those alone. It hits exactly when the world's
// closest-ray cast with the filter would hit anything.
void gather_ray_candidates(b2WorldId world, b2Vec2 start, b2QueryFilter filter);
bool any_ray_hits(b2Vec2 start, b2Vec2 translation);

// Context of closest_cast_hit_callback.
struct ClosestCastHit {
    b2BodyId own_body = b2_nullBodyId;
    bool hit = false;
    b2ShapeId shape = b2_nullShapeId;
    float fraction = 1.0f;
};
float closest_cast_hit_callback(b2ShapeId shape, b2Vec2 point, b2Vec2 normal, float fraction, void* context);
