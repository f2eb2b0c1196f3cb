/*
 * Changes a unit's health and alive flag directly in its record.
 */
#include "battle/hits.h"

#include <algorithm>

#include "battle/unit.h"

void heal_unit(Unit& unit, double amount, int64_t, bool) {
    if (amount <= 0) return;
    const double top = unit.attributes[attribute_health].value;
    // The outer max keeps health already above the top: 120 with a top of 100 stays 120.
    unit.health = std::max(unit.health, std::min(unit.health + amount, top));
}

void handle_unit_death(Unit& unit, double, int64_t, int64_t) {
    if (!unit.alive) return;
    unit.alive = false;
}
