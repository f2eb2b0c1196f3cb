// What the input handlers ask of the battlefield and the base camp.
// Provisional: the camp and its units are not built yet, so selections and
// drags have nothing to act on.
#pragma once
#include <cstdint>

#include "battle/battlefield_view.h"  // world_to_screen
#include "platform/math.h"

// Provisional: the camp's collision chain is not built yet.
void build_field_collision();
void clear_unit_selection();
// Selects the camp unit nearest to the mouse within 25 px and starts a drag.
void select_nearest_unit();
// Selects the camp unit nearest to `point` with squared distance below `max_distance_sq`.
void select_camp_unit_near(Vec2 point, float max_distance_sq);
// Ends a camp-unit drag: selected units drop at their targets, others return.
void drop_dragged_camp_units();
