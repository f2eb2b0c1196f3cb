// Chests and the ambient birds. A chest falls under gravity onto its ground
// line, bounces at most three times, opens 0.3 s after its first touch and
// pours its gold out as coins, then fades and is gone 3.5 s after landing. A
// bird now and then rises from the bottom of the view, weaving, crosses it up
// and down three times and leaves; the fireball marks its body struck, and a
// struck bird drops one or two chests and counts toward the birds statistic.
#pragma once
#include <cstdint>

#include "physics/physics.h"
#include "state/ability_records.h"

// A chest falling from above the view, between 66 % and 76 % of its width.
void drop_chest(int32_t gold, float scale);
// A chest at a point with its ground line, scale 1.
void register_chest(int32_t gold, float x, float y, float ground);
void update_chests(double dt);
void draw_chests();

// A bird rising from the bottom edge, with a sensor body in the battle world.
void spawn_bird();
void update_birds(double dt);
// The struck bird's chests, impact effect and statistic.
void kill_bird(const Bird& bird);
// Removes every bird with its body and body record.
void clear_birds();
void draw_birds();
