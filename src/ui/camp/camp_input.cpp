/*
 * Turns the mouse into selections, drags and clicks in the base camp, working directly on
 * game_state. A press picks a unit and arms the drag, update_camp_drag then aims the held unit's
 * destination tick by tick once the press has lasted long enough, and the drop turns that
 * destination into a walk. Targets in the open field are limited by a circle cast against the
 * chain that build_field_collision makes and, when the power cap would be broken, by a cut at the
 * strip's edge. A unit near the mouse takes precedence over the temple and the buildings.
 */
#include "ui/camp/camp_input.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/camp/base_camp.h"
#include "battle/collision_categories.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/unit_movement.h"
#include "platform/app.h"
#include "platform/frame_driver.h"
#include "platform/mouse_state.h"
#include "platform/virtual_coords.h"
#include "progression/feature_states.h"
#include "progression/progression_services.h"
#include "progression/save_slots.h"
#include "state/game_state.h"

namespace {

// Squared, because nearest_unit_to compares squared distances and takes no root.
constexpr float pick_distance_sq = 625;  // 25 px
constexpr float hold_delay = 0.1f;       // s; a shorter press is a click that only selects

bool gate_open(AttributeKind kind) { return game_state.player_attributes[kind].value != 0; }

bool inside_rect(Vec2 p, Rect r) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }

// The camp unit nearest to the point below 25 px; the lowest id wins ties.
Unit* nearest_unit_to(Vec2 point) {
    Unit* best = nullptr;
    float best_sq = pick_distance_sq;
    for (auto& [id, unit] : game_state.camp_units) {
        const float d = (unit.x - point.x) * (unit.x - point.x) + (unit.y - point.y) * (unit.y - point.y);
        if (d < best_sq) {
            best_sq = d;
            best = &unit;
        }
    }
    return best;
}

// Opening a building also marks its feature as seen. The temple pushes no overlay, so
// select_nearest_unit sets the same two fields for it by hand.
void open_building(SelectedBuilding selected, int32_t feature, OverlayId overlay) {
    game_state.ui.selected_building = selected;
    game_state.ui.feature_states[feature] = feature_state_seen;
    game_state.ui.overlay_stack.push_back(overlay);
}

// The inward normal of a chain segment and the cast's direction decide
// whether the wall stops it; anything else stops it at its nearest hit.
struct FieldCast {
    b2Vec2 direction = {0, 0};
    bool hit = false;
    float fraction = 1;
};

}  // namespace

// Box2D calls this for shapes the cast meets, in no fixed order. Returning -1 ignores the shape
// and lets the cast go on; returning a fraction shortens the cast to it. Keeping the smallest
// fraction rather than the first is what makes the result independent of that order.
float field_cast_callback(b2ShapeId shape, b2Vec2, b2Vec2, float fraction, void* context) {
    FieldCast& cast = *static_cast<FieldCast*>(context);
    if (b2Shape_GetType(shape) == b2_chainSegmentShape) {
        const b2Segment s = b2Shape_GetChainSegment(shape).segment;
        const b2Vec2 along = s.point2 - s.point1;
        // The right-hand normal of the segment, turned with its body. On the clockwise chain it
        // points into the field: a left wall running up, along = (0, 1), gives (1, 0).
        const b2Vec2 inward = b2RotateVector(b2Body_GetRotation(b2Shape_GetBody(shape)), {along.y, -along.x});
        // A move inward or exactly along the wall passes, so a unit that stands outside the
        // outline can still be dragged back in.
        if (b2Dot(cast.direction, inward) >= 0) return -1;
    }
    if (!cast.hit || fraction < cast.fraction) {
        cast.hit = true;
        cast.fraction = fraction;
    }
    return cast.fraction;
}

Vec2 camp_mouse_point() {
    // Virtual coordinates have their origin in the middle of the view and camp pixels in its
    // corner, so virtual (0, 0) becomes (480, 270).
    return {float(window_to_virtual_x(mouse_x) + 480.0), float(window_to_virtual_y(mouse_y) + 270.0)};
}

bool point_in_placement_area(Vec2 p, bool require_unlock) {
    if (require_unlock && !gate_open(attribute_temple_in_portal)) return false;
    for (size_t i = 0; i < temple_area.size(); ++i) {
        const Vec2 a = temple_area[i], b = temple_area[(i + 1) % temple_area.size()];
        // A positive cross product puts the point to the left of the edge from a to b, which is
        // outside. This works only for a convex area whose corners run clockwise with y up.
        if ((p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y) > 0) return false;
    }
    return true;
}

bool point_in_building(Vec2 p, int32_t building) {
    if (building < 0 || building >= camp_building_count) return false;
    const Vec2 door = camp_buildings[building].door;
    return inside_rect(p, {door.x - 50, door.y - 50, 100, 100});
}

bool is_battle_screen_active() {
    const auto& stack = game_state.ui.overlay_stack;
    return !stack.empty() && stack.back() == OVERLAY_CARD_OFFER && game_state.ui.card_offer_peek;
}

// The three outputs are reset first, so outside the strip the result is false with both sums at
// zero. Reaching the cap exactly is allowed: with a cap of 10 and 8 placed, holding an unplaced
// unit of cost 3 gives 11 and true, one of cost 2 gives 10 and false.
bool drag_exceeds_power(int64_t& placed_power, int64_t& held_cost, UnitOrTotem& held_kind) {
    placed_power = held_cost = 0;
    held_kind = UnitOrTotem::unit;
    if (!inside_rect(camp_mouse_point(), formation_strip())) return false;
    const GameState& g = game_state;
    int64_t total = 0;
    for (const auto& [id, unit] : g.camp_units) {
        const int64_t cost = camp_unit_power_cost(unit);
        const bool held = unit.selected && g.camp_drag_active && g.camp_drag_time >= hold_delay;
        if (unit.placed) placed_power += cost;
        if (held) {
            held_cost = cost;
            held_kind = unit.kind;
        }
        // One test for both states, so a held unit that is already placed counts once and moving
        // it about the strip adds no power.
        if (unit.placed || held) total += cost;
    }
    return camp_power_cap() < total;
}

void select_nearest_unit() {
    GameState& g = game_state;
    clear_unit_selection();
    const Vec2 mouse = camp_mouse_point();
    if (Unit* unit = nearest_unit_to(mouse)) {
        unit->selected = true;
        if (unit->in_camp) {
            // The target starts at the unit's own spot, so a release before update_camp_drag has
            // aimed it does not send the unit to an older destination.
            unit->destination[0] = unit->x;
            unit->destination[1] = unit->y;
            g.camp_drag_active = true;
            g.camp_drag_time = 0;
        }
    } else if (point_in_placement_area(mouse, true)) {
        g.ui.selected_building = SelectedBuilding::temple;
        g.ui.feature_states[feature_temple] = feature_state_seen;
    } else if (gate_open(attribute_trials) && point_in_building(mouse, camp_building_hut)) {
        open_building(SelectedBuilding::hut, feature_trials, OVERLAY_TRIALS);
    } else if (gate_open(attribute_missions) && point_in_building(mouse, camp_building_barracks)) {
        open_building(SelectedBuilding::barracks, feature_missions, OVERLAY_TEMPLE);
    }
}

void peek_select_unit() {
    clear_unit_selection();
    if (Unit* unit = nearest_unit_to(camp_mouse_point())) unit->selected = true;
}

// Relies on the destination that the press and the drag left in the selected unit. Units already
// walking or settling keep their state; only idle ones take their present position as the spot to
// settle on.
void drop_dragged_camp_units() {
    for (auto& [id, unit] : game_state.camp_units) {
        if (unit.selected) {
            unit.has_destination = true;
            unit.settling = false;
            unit.settle_timer = 0;
            unit.to_temple = point_in_placement_area({unit.destination[0], unit.destination[1]}, true);
            // Box2D lets a kinematic body pass through static ones, so the walking unit is not
            // held up by the field's chain.
            if (b2Body_IsValid(unit.body)) b2Body_SetType(unit.body, b2_kinematicBody);
        } else if (!unit.has_destination && !unit.settling) {
            unit.settling = true;
            unit.destination[0] = unit.x;
            unit.destination[1] = unit.y;
            unit.settle_timer = 0;
        }
    }
}

void update_camp_hover() {
    // Cleared before the early return, so that no highlight stays on while an overlay covers the
    // camp.
    for (auto& [id, unit] : game_state.camp_units) unit.highlighted = false;
    const auto& stack = game_state.ui.overlay_stack;
    if (!stack.empty() && !is_battle_screen_active()) return;
    if (Unit* unit = nearest_unit_to(camp_mouse_point())) unit->highlighted = true;
}

void update_camp_drag(double dt) {
    GameState& g = game_state;
    if (!g.camp_drag_active) return;
    g.camp_drag_time += float(dt);
    if (g.camp_drag_time < hold_delay) return;

    const Vec2 mouse = camp_mouse_point();
    const Rect strip = formation_strip();
    int32_t placed_fighters = 0;
    int64_t committed = 0;
    for (const auto& [id, unit] : g.camp_units) {
        if (unit.kind == UnitOrTotem::unit && unit.placed) ++placed_fighters;
        // A unit that is both placed and selected is added once, as in drag_exceeds_power.
        if (unit.placed || unit.selected) committed += camp_unit_power_cost(unit);
    }
    const bool over_temple = point_in_placement_area(mouse, true) && count_filled_warband_slots() < 3;
    const bool over_cap = updates_per_frame == 0 && committed > camp_power_cap();
    if (!g.warband_power_seen) {
        // The power-cap warning's first showing is remembered here, where
        // the drag decides it (the drawing that shows it sets nothing); it
        // earns the warband-power tip.
        int64_t placed = 0, cost = 0;
        UnitOrTotem kind = UnitOrTotem::unit;
        if (drag_exceeds_power(placed, cost, kind)) {
            g.warband_power_seen = true;
            save_current_game();
        }
    }

    for (auto& [id, unit] : g.camp_units) {
        if (!unit.selected) continue;
        const Vec2 position{unit.x, unit.y};
        const float radius = unit.radius * pixels_per_metre;
        Vec2 target;
        // The last placed fighter cannot leave the strip: its target is clamped 4 px inside the
        // strip's walls, whose x runs from 554 to 724, and the temple is not offered to it.
        if (unit.kind == UnitOrTotem::unit && unit.placed && placed_fighters <= 1) {
            target = cast_unit_to_point(position, radius, mouse);
            target.x = std::clamp(target.x, 558.0f, 720.0f);
            target.y = std::clamp(target.y, strip.y + 4, strip.y + strip.h - 4);
        } else if (over_temple) {
            target = {430, 160};
        } else {
            target = cast_unit_to_point(position, radius, mouse);
            if (over_cap) target = clip_segment_at_rect(position, target, strip);
        }
        if (b2Body_IsValid(unit.body)) b2Body_SetAwake(unit.body, true);
        unit.destination[0] = target.x;
        unit.destination[1] = target.y;
    }
}

// Without a valid world, or with no distance to cover, the target comes back unchanged. The radius
// is in pixels like the points, and the cast runs in metres; the fraction it returns has no unit
// and is applied to the pixel path directly.
Vec2 cast_unit_to_point(Vec2 start, float radius, Vec2 target) {
    const b2WorldId world = game_state.camp_world;
    if (!b2World_IsValid(world)) return target;
    const b2Vec2 origin{start.x / pixels_per_metre, start.y / pixels_per_metre};
    const b2ShapeProxy proxy = b2MakeProxy(&origin, 1, std::max(radius - 0.001f, 0.0f) / pixels_per_metre);
    FieldCast cast;
    cast.direction = {(target.x - start.x) / pixels_per_metre, (target.y - start.y) / pixels_per_metre};
    if (cast.direction.x == 0 && cast.direction.y == 0) return target;
    // Only the outline stops the cast: the camp's units hold other bits.
    b2World_CastShape(world, &proxy, cast.direction, {collision_query, collision_camp_field_outline},
                      field_cast_callback, &cast);
    if (!cast.hit) return target;
    return {start.x + (target.x - start.x) * cast.fraction, start.y + (target.y - start.y) * cast.fraction};
}

// Intersects the ranges of t in which the line lies between the sides on each axis. With left at
// 550 and right at 728, a level move from x = 450 to 650 enters at t = 0.5 and leaves at 1.39, so
// it ends at x = 550. A start inside gives no positive entry and the end stays, which lets a unit
// already in the strip move freely.
Vec2 clip_segment_at_rect(Vec2 start, Vec2 end, Rect rect) {
    const float left = rect.x - 4, right = rect.x + rect.w + 4, bottom = rect.y - 4, top = rect.y + rect.h + 4;
    const float dx = end.x - start.x, dy = end.y - start.y;
    if (dx == 0 && dy == 0) return end;
    float t_enter = -std::numeric_limits<float>::infinity(), t_exit = std::numeric_limits<float>::infinity();
    const float d[2] = {dx, dy}, s[2] = {start.x, start.y}, lo[2] = {left, bottom}, hi[2] = {right, top};
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0) {
            // Parallel to this pair of sides and outside them, the segment can never enter; the
            // check also avoids dividing by zero.
            if (s[axis] < lo[axis] || s[axis] > hi[axis]) return end;
            continue;
        }
        float t1 = (lo[axis] - s[axis]) / d[axis], t2 = (hi[axis] - s[axis]) / d[axis];
        if (t1 > t2) std::swap(t1, t2);
        t_enter = std::max(t_enter, t1);
        t_exit = std::min(t_exit, t2);
    }
    if (t_enter > t_exit || !(t_enter > 0 && t_enter < 1)) return end;
    return {start.x + t_enter * dx, start.y + t_enter * dy};
}

void build_field_collision() {
    GameState& g = game_state;
    if (!b2World_IsValid(g.camp_world)) return;
    // Destroying the body takes its chain with it, so a rebuild leaves no old walls in the world.
    if (b2Body_IsValid(g.field_chain.body)) b2DestroyBody(g.field_chain.body);
    g.field_chain.body = b2_nullBodyId;
    const Rect strip = formation_strip();
    const float bottom = strip.y, top = strip.y + strip.h;
    // The corners run clockwise with y up. Both Box2D's one-sided chain and field_cast_callback
    // take the right-hand side as the open one, so reversing the order would turn the walls
    // outward. The strip's corners follow its current rectangle, the others are fixed.
    g.field_chain.points = {{353, 151}, {336, 247}, {331, 259}, {283, 316}, {285, 330}, {315, 318},
                            {326, 330}, {295, 368}, {348, 520}, {492, 519}, {525, 495}, {540, 514},
                            {554, top}, {724, top}, {724, bottom}, {554, bottom}, {545, 130}, {528, 130},
                            {513, 104}, {428, 108}, {484, 166}, {429, 208}};
    b2BodyDef body_def = b2DefaultBodyDef();
    g.field_chain.body = b2CreateBody(g.camp_world, &body_def);
    std::vector<b2Vec2> metres;
    for (const b2Vec2& p : g.field_chain.points) metres.push_back({p.x / pixels_per_metre, p.y / pixels_per_metre});
    b2ChainDef chain = b2DefaultChainDef();
    chain.points = metres.data();
    chain.count = int(metres.size());
    chain.isLoop = true;
    b2CreateChain(g.field_chain.body, &chain);
}
