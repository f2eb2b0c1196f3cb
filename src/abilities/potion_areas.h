// Lingering potion pools left by thrown flasks. While a pool lasts it pulses
// every half second on the walking units in it: it heals or hastens allies,
// slows enemies, or turns an enemy into a rooted gold statue. After its
// duration it plays its end animation once and goes.
#pragma once
#include <cstdint>
#include <limits>

#include "state/ability_records.h"

struct Unit;

// Ages the pools, pulses those due and drops those whose end animation is over.
void update_potions(double dt);
// One pulse of `pool` on `unit`; false only without a pool.
bool apply_potion_pulse(Unit& unit, const PotionArea* pool);
// The pools with their start, loop and end animations.
void draw_potion_impacts();
