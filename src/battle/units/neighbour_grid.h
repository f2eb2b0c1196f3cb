// An index of the battle units' shapes by where their bodies stand, so that
// a unit's neighbour questions visit the few grid cells around it instead of
// querying the physics world once per unit.
//
// It answers exactly what the world query it replaces would, in the same
// order: it is built from the world as it stands and built again before it
// answers once the world's revision has moved on (a step, a body made,
// destroyed, moved by hand, enabled or disabled, a shape re-filtered) or the
// unit map has grown or shrunk. What it cannot decide to the bit it leaves to
// the world query. It relies on one rule of the unit bodies: the only bodies
// whose user data names a battle unit are that unit's own.
#pragma once
#include <cstdint>
#include <vector>

#include "physics/physics.h"
#include "state/game_state.h"

// Off makes every question fall back to the world query (tests compare both).
extern bool neighbour_grid_enabled;

// The push away from close neighbours that separation_query_callback sums
// over a world overlap query of a circle of `radius` metres around `centre`
// (metres; `position` is the same point in pixels, as the callback reads it)
// with the query filter {1, category}: each live unit other than `unit`
// whose stored position lies within 50 px contributes away / distance^2, in
// the order of its shape index. False, with `separation` untouched, when the
// index cannot answer exactly; the caller then asks the world.
bool neighbour_separation(b2WorldId world, const UnitMap& units, const Unit& unit, b2Vec2 position, b2Vec2 centre,
                          float radius, uint64_t category, b2Vec2& separation);

// A shape as the index holds it: every point of its core lies within
// core_reach of its body's origin, and the shape is what lies within
// core_radius of the core.
struct ShapeReach {
    b2ShapeId shape = b2_nullShapeId;
    b2Vec2 origin = {0, 0};  // metres
    float core_reach = 0, core_radius = 0;
};

// Every shape that a world overlap query of a circle of `radius` metres
// around `centre` with `filter` would report, and perhaps a few more that the
// filter accepts lying a little beyond the circle, in no particular order,
// each with its reach: enough for a question whose answer does not depend on
// the order and that no shape outside the circle can change (the rays of the
// stuck test), and a caller can pass over shapes a path cannot come near
// without asking the world about them. False when the index cannot promise
// it (some shape the filter accepts is not a unit's); the caller then asks
// the world.
bool neighbour_shape_reaches_within(b2WorldId world, const UnitMap& units, b2Vec2 centre, float radius,
                                    b2QueryFilter filter, std::vector<ShapeReach>& shapes);
