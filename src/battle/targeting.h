// Finding units on the battlefield. Provisional: only the two searches the
// hits need, until the full targeting module lands.
#pragma once
#include <cstdint>
#include <vector>

#include "battle/game_state.h"
#include "physics/physics.h"

uint32_t unit_tags(const Unit& unit);
// The unit carries a status effect with one of the removal `keys`.
bool has_removal_key(const Unit& unit, uint32_t keys);

// Nearest live unit by squared distance whose tags hold every bit of `mask`
// and whose id is not in `excluded`; 0 when none.
int64_t nearest_unit_excluding(b2Vec2 point, uint32_t mask, const std::vector<int64_t>& excluded,
                               const UnitMap& units);

// Visits the units whose shapes overlap the proxy (metres), each once.
using UnitVisitor = bool (*)(Unit& unit, void* user);
void query_units_in_area(const b2ShapeProxy& proxy, b2QueryFilter filter, UnitMap& units, b2WorldId world,
                         UnitVisitor visitor, void* user);
