// What the player does in the base camp with the mouse: picking a camp unit,
// holding and dropping it (into the formation strip, out of it or onto the
// temple), clicking the hut, the barracks and the temple; and the geometry
// this input works against: the building click boxes and the chain that
// bounds the camp's walkable field (the temple's diamond is the camp's, in
// battle/camp/base_camp.h). Camp pixels.
#pragma once
#include <cstdint>

#include "platform/math.h"
#include "state/card_records.h"

// The mouse as a camp point.
Vec2 camp_mouse_point();
// Inside the temple's diamond (edges count); with require_unlock only while
// the temple is unlocked.
bool point_in_placement_area(Vec2 point, bool require_unlock);
// Inside the 100 x 100 click box on the door of a CampBuilding.
bool point_in_building(Vec2 point, int32_t building);
// The card offer is open on top and peeked through.
bool is_battle_screen_active();
// With the mouse in the strip: whether the placed units plus the held one
// would break the power cap, and the placed power, held cost and held kind.
bool drag_exceeds_power(int64_t& placed_power, int64_t& held_cost, UnitOrTotem& held_kind);

// The left press with full interaction: selects the camp unit within 25 px of
// the mouse and starts its hold, else clicks the temple, the hut or the barracks.
void select_nearest_unit();
// The left press while the card offer is peeked through: selection only.
void peek_select_unit();
// The left release with full interaction after a hold of 0.1 s or more: the
// selected units walk to their targets, the others remember their spots.
void drop_dragged_camp_units();
// Per tick: the unit under the mouse, and the held unit's target.
void update_camp_hover();
void update_camp_drag(double dt);

// Where a circle of `radius` px moving from start toward target stops at the
// field's walls (only leaving the field is stopped).
Vec2 cast_unit_to_point(Vec2 start, float radius, Vec2 target);
// The end of start..end, cut where it enters `rect` grown by 4 px.
Vec2 clip_segment_at_rect(Vec2 start, Vec2 end, Rect rect);
// (Re)builds the field chain in camp_world for the current zoom.
void build_field_collision();
