#include "battle/units/unit_movement.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "battle/battle_clock.h"
#include "battle/collision_categories.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/neighbour_grid.h"
#include "battle/units/status_effects.h"
#include "battle/units/target_choice.h"
#include "battle/units/targeting.h"
#include "battle/units/unit_update.h"
#include "content/game_content.h"
#include "content/trial_definitions.h"
#include "physics/wall_body.h"

namespace {

double attribute(const Unit& unit, int32_t kind) { return unit.attributes[kind].value; }

float length(b2Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
b2Vec2 direction(b2Vec2 v) {
    const float l = length(v);
    return l > 0 ? b2Vec2{v.x / l, v.y / l} : b2Vec2{0, 0};
}
b2Vec2 rotate(b2Vec2 v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

void set_capped_velocity(b2BodyId body, b2Vec2 velocity) {
    b2Body_SetLinearVelocity(body, cap_unit_velocity(velocity));
}

// Half the terrain map's height: the middle of the battle band.
float looked_up_field_centre_y() {
    const TiledMap& map = current_terrain_map();
    return float(map.tileheight) * float(map.height) * 0.5f;
}

b2Vec2 origin_point(bool ease) {
    const BattlefieldOrigin origin = battlefield_origin(ease);
    return {float(origin.x), float(origin.y)};
}

float angle_towards(float angle, float wanted, float rate) {
    const float turn = std::atan2(std::sin(wanted - angle), std::cos(wanted - angle));
    return angle + std::clamp(turn, -rate, rate);
}

// The distance from `point` to the unit's body: to its capsule's segment when
// it has one, else to its position.
float distance_to_body(b2Vec2 point, const Unit& target) {
    const UnitDefinition& definition = unit_definition(target);
    const b2Vec2 position = {target.x, target.y};
    if (definition.body_shape != body_shape_capsule) return length(position - point);
    const auto& c = definition.capsule_centres;
    const b2Vec2 a = position + rotate({c[0], c[1]}, target.angle);
    const b2Vec2 b = position + rotate({c[2], c[3]}, target.angle);
    const b2Vec2 ab = b - a;
    const float ab2 = b2Dot(ab, ab);
    const float t = ab2 > 0 ? std::clamp(b2Dot(point - a, ab) / ab2, 0.0f, 1.0f) : 0.0f;
    return length(point - (a + t * ab));
}

// The action star trial: a unit holds while another of its side stands in attack range.
bool held_by_action_star(const Unit& unit, const UnitMap& units) {
    if (game_state.session_mode != SessionMode::trial || game_state.trial_index != trial_action_star) return false;
    const uint32_t side = side_mask(unit);
    for (const auto& [id, other] : units)
        if (id != unit.id && side_mask(other) == side && other.alive && !other.dying && !other.frozen &&
            other.in_attack_range)
            return true;
    return false;
}

bool well_velocity(const Unit& unit, b2Vec2& velocity) {
    for (const Well& well : game_state.wells) {
        const b2Vec2 offset = {well.x - unit.x, well.y - unit.y};
        if (length(offset) <= unit.radius * 20.0f + 80.0f) {
            velocity = direction(offset) * (30.0f / 20.0f);
            return true;
        }
    }
    return false;
}

// How far the core of a body of this definition lies from the body's origin
// at most (metres): a capsule's segment need not pass through it.
float core_offset(const UnitDefinition& definition) {
    if (definition.body_shape != body_shape_capsule) return 0;
    const auto& c = definition.capsule_centres;
    const b2Vec2 a = {c[0], c[1]}, b = {c[2], c[3]};
    const b2Vec2 ab = b - a;
    const float ab2 = b2Dot(ab, ab);
    const float t = ab2 > 0 ? std::clamp(-b2Dot(a, ab) / ab2, 0.0f, 1.0f) : 0.0f;
    return length(a + t * ab) / pixels_per_metre;
}

MovementPass movement_pass;
// The field centre as the pass found it, and what it depends on.
struct FieldCentre {
    std::string terrain_key;
    GameMode game_mode = GameMode::title;
    int32_t hud_view = hud_view_cards;
    float y = 0;
} pass_field_centre;

// Every movement step asks; within a tick the map is looked up by name only
// when the terrain changed since the pass began.
float field_centre_y() {
    const FieldCentre& c = pass_field_centre;
    if (movement_pass.active && c.game_mode == game_mode && c.hud_view == game_state.ui.hud_view &&
        c.terrain_key == game_state.terrain_key)
        return c.y;
    return looked_up_field_centre_y();
}

// The stuck test's rays and the detour's probe run 6.5 m ahead of the
// unit's centre; the probe is a circle of this radius.
constexpr float path_length = 130.0f / pixels_per_metre;
constexpr float probe_radius = 0.075f;
// Room (metres) for the rounding of the casts' distances and the casts'
// contact tolerance: far above both.
constexpr float path_margin = 0.01f;

// A shape within reach of the stuck test's rays, held by a circle around
// `offset` (from the rays' start) of radius `bound`.
struct RayCandidate {
    b2ShapeId shape;
    b2Vec2 offset;
    float bound;
};
std::vector<RayCandidate> ray_reach;
std::vector<ShapeReach> path_shapes;

// The world query's shapes, each held by the circle around its bounding box.
bool collect_ray_candidate(b2ShapeId shape, void* context) {
    auto& candidates = *static_cast<std::vector<RayCandidate>*>(context);
    const b2AABB box = b2Shape_GetAABB(shape);
    const b2Vec2 half = 0.5f * (box.upperBound - box.lowerBound);
    candidates.push_back({shape, 0.5f * (box.lowerBound + box.upperBound), length(half) + path_margin});
    return true;
}

// Whether the segment from the start along `translation` (`squared` its
// length squared) can come within `reach` of the point `offset` from the
// start: the line's distance first (no division), then the ends.
bool path_may_come_within(b2Vec2 offset, float reach, b2Vec2 translation, float squared) {
    const float cross = translation.x * offset.y - translation.y * offset.x;
    const float reach2 = reach * reach;
    if (cross * cross > reach2 * squared) return false;
    const float along = b2Dot(offset, translation);
    if (along <= 0) return b2Dot(offset, offset) <= reach2;
    if (along > squared) {
        const b2Vec2 past = offset - translation;
        return b2Dot(past, past) <= reach2;
    }
    return true;
}

// The stuck test's turns in the order they are tried, with the cosine and
// sine of each as std::cos and std::sin give them for the turn's angle in
// radians (degrees * pi / 180, in float): the turned directions keep their
// bits without computing them again at every try.
struct Turn {
    float degrees, cos, sin;
};
constexpr Turn stuck_turns[] = {
    {30, 0x1.bb67aep-1f, 0x1p-1f},           {-30, 0x1.bb67aep-1f, -0x1p-1f},
    {60, 0x1.fffffep-2f, 0x1.bb67bp-1f},     {-60, 0x1.fffffep-2f, -0x1.bb67bp-1f},
    {90, -0x1.777a5cp-25f, 0x1p+0f},         {-90, -0x1.777a5cp-25f, -0x1p+0f},
    {120, -0x1.000002p-1f, 0x1.bb67aep-1f},  {-120, -0x1.000002p-1f, -0x1.bb67aep-1f},
};

}  // namespace

void begin_movement_pass(const UnitMap& units) {
    MovementPass pass;
    pass.active = true;
    pass.last_id_before = unit_id_counter;
    pass.king_present = false;
    // A neighbour counts for separation within 2.5 m of its stored position,
    // which lags its body by the last step's move (units spawned or moved
    // during the tick are where their bodies are). A query that reaches that
    // far past 2.5 m finds every neighbour that counts, in the same order.
    float reach = 0;
    for (const UnitDefinition& definition : game_content.unit_definitions)
        reach = std::max(reach, core_offset(definition));
    float lag = 0;
    for_each_unit_in_id_order(units, [&](int64_t, const Unit& unit, uint32_t) {
        if (unit_definition(unit).kind == unit_kind_skeleton_king) pass.king_present = true;
        if (!unit_is_live(unit) || !b2Body_IsValid(unit.body)) return;
        const b2Vec2 body = b2Body_GetPosition(unit.body) * pixels_per_metre;
        lag = std::max(lag, length(b2Vec2{unit.x, unit.y} - body) / pixels_per_metre);
    });
    // 5 cm over, for the rounding of the callback's pixel distances.
    pass.separation_radius = std::min(6.0f, 2.5f + lag + reach + 0.05f);
    movement_pass = pass;
    pass_field_centre = {game_state.terrain_key, game_mode, game_state.ui.hud_view, looked_up_field_centre_y()};
}

void end_movement_pass() { movement_pass = MovementPass{}; }

// A ray hits exactly what the world's closest-ray cast would hit: the circle
// test only passes over shapes the ray cannot come near (the bound's margin
// is far above the casts' contact tolerance and the rounding), so the order
// the candidates are tried in changes nothing.
bool any_ray_hits(b2Vec2 start, b2Vec2 translation) {
    const b2RayCastInput input = {start, translation, 1.0f};
    const float squared = b2Dot(translation, translation);
    for (const RayCandidate& c : ray_reach)
        if (path_may_come_within(c.offset, c.bound, translation, squared) && b2Shape_RayCast(c.shape, &input).hit)
            return true;
    return false;
}

void gather_ray_candidates(b2WorldId world, b2Vec2 start, b2QueryFilter filter) {
    ray_reach.clear();
    // A little beyond the rays, for the casts' contact tolerance.
    const float radius = path_length + path_margin;
    if (movement_pass.active &&
        neighbour_shape_reaches_within(world, game_state.battle_units, start, radius, filter, path_shapes)) {
        // Any hit answers, so the candidates may be tried in any order: those
        // within a couple of metres first, as they block the widest angles.
        size_t near = 0;
        for (const ShapeReach& s : path_shapes) {
            const b2Vec2 offset = s.origin - start;
            const float distance = length(offset);
            // A ray that starts deep inside a shape never hits it (the casts
            // take rays to start outside what they hit): the unit's own body.
            if (distance + s.core_reach < s.core_radius - path_margin) continue;
            const float bound = s.core_reach + s.core_radius + path_margin;
            ray_reach.push_back({s.shape, offset, bound});
            if (distance - bound < 2.5f) std::swap(ray_reach.back(), ray_reach[near++]);
        }
        return;
    }
    const b2ShapeProxy fan = b2MakeProxy(&start, 1, radius);
    b2World_OverlapShape(world, &fan, filter, collect_ray_candidate, &ray_reach);
    for (RayCandidate& c : ray_reach) c.offset -= start;
}

double usable_dt(double dt) { return dt > 0 ? dt : 1.0 / 60.0; }

float level_slot_x(int32_t level) {
    const int32_t index = ((level - 1) % 20 + 20) % 20;
    return float(960.0 * game_state.zoom * index + game_state.battlefield_x);
}

int32_t slot_level() { return game_state.warpath_active ? game_state.warpath_start_level : game_state.current_level; }

b2Vec2 cap_unit_velocity(b2Vec2 velocity) {
    const float l = length(velocity);
    if (!(l > unit_velocity_cap)) return velocity;
    return velocity * (unit_velocity_cap / l);
}

uint64_t unit_collision_category(const UnitDefinition& definition) {
    const bool flying = definition.tags & unit_tag_flying;
    if (is_player_side_tags(definition.tags)) return flying ? collision_player_flying : collision_player_ground;
    return flying ? collision_enemy_flying : collision_enemy_ground;
}

// A unit meets the queries and the units of its own layer, ground or flying,
// of both sides; the player's units also meet the field walls.
uint64_t unit_collision_mask(const UnitDefinition& definition) {
    const uint64_t layer = (definition.tags & unit_tag_flying) ? collision_flying_units : collision_ground_units;
    const uint64_t walls = is_player_side_tags(definition.tags) ? collision_field_wall : collision_none;
    return collision_query | layer | walls;
}

b2WorldId create_physics_world() {
    b2WorldDef definition = b2DefaultWorldDef();
    definition.gravity = {0, 0};
    return b2CreateWorld(&definition);
}

void destroy_physics_worlds() {
    for (b2WorldId* world : {&game_state.battle_world, &game_state.camp_world, &game_state.coin_world}) {
        if (!b2World_IsValid(*world)) continue;
        b2DestroyWorld(*world);
        *world = b2_nullWorldId;
    }
}

void set_body_collision_filter(b2BodyId body, uint64_t mask) {
    if (!b2Body_IsValid(body)) return;
    std::vector<b2ShapeId> shapes(size_t(b2Body_GetShapeCount(body)));
    shapes.resize(size_t(b2Body_GetShapes(body, shapes.data(), int(shapes.size()))));
    for (b2ShapeId shape : shapes) {
        if (!b2Shape_IsValid(shape)) continue;
        b2Filter filter = b2Shape_GetFilter(shape);
        filter.maskBits = mask;
        b2Shape_SetFilter(shape, filter);
    }
}

void teleport_unit_body(Unit& unit, float x, float y) {
    if (!b2Body_IsValid(unit.body)) return;
    b2Body_SetLinearVelocity(unit.body, {0, 0});
    b2Body_SetAngularVelocity(unit.body, 0);
    b2Body_SetTransform(unit.body, {x / pixels_per_metre, y / pixels_per_metre}, b2Body_GetRotation(unit.body));
    b2Body_SetAwake(unit.body, true);
    unit.x = x;
    unit.y = y;
}

void create_bounds_body() {
    if (!b2World_IsValid(game_state.battle_world)) return;
    if (b2Body_IsValid(game_state.field_body)) b2DestroyBody(game_state.field_body);
    game_state.field_body = b2_nullBodyId;
    const float w = 960.0f * game_state.zoom / pixels_per_metre;
    const float h = 540.0f * game_state.zoom / pixels_per_metre;
    // Wide enough for the whole strip of slots; the inner edges lie half the
    // band above and three tenths below the origin.
    const float half_width = w * 10.0f * 0.5f + 25.0f;
    const b2Polygon top = b2MakeOffsetBox(half_width, 25.0f, {0, h * 0.5f + 25.0f}, b2Rot_identity);
    const b2Polygon bottom = b2MakeOffsetBox(half_width, 25.0f, {0, -(h * 0.3f) - 25.0f}, b2Rot_identity);
    const b2Polygon walls[] = {top, bottom};
    game_state.field_body = create_wall_body(game_state.battle_world, origin_point(false) * (1.0f / pixels_per_metre),
                                             walls, collision_field_wall, collision_query | collision_any_unit);
}

void follow_battlefield_origin(double dt, b2BodyId body, bool eased) {
    if (!b2Body_IsValid(body)) return;
    const b2Vec2 origin = origin_point(eased);
    const b2Vec2 offset = origin - b2Body_GetPosition(body) * pixels_per_metre;
    b2Body_SetLinearVelocity(body, offset * float(1.0 / usable_dt(dt) / pixels_per_metre));
}

void place_body_at_level_slot(int32_t level, b2BodyId body) {
    if (!b2Body_IsValid(body)) return;
    const float x = level_slot_x(level) + 960.0f * game_state.zoom * 0.5f;
    b2Body_SetTransform(body, {x / pixels_per_metre, field_centre_y() / pixels_per_metre}, b2Rot_identity);
}

void walk_along_home_angle(Unit& unit) {
    set_capped_velocity(unit.body, b2Vec2{std::cos(unit.home_angle), std::sin(unit.home_angle)} * (80.0f / 20.0f));
}

bool implosion_pull_velocity(const Unit& unit, const UnitMap& units, double dt, b2Vec2& velocity) {
    // Without a king at the start of the tick only one spawned since can be
    // casting, and those come after every other id.
    const bool kings_only_new = movement_pass.active && !movement_pass.king_present;
    // Nor, then, when nothing has been spawned since the pass began.
    if (kings_only_new && (units.empty() || std::prev(units.end())->first <= movement_pass.last_id_before)) return false;
    for (auto it = kings_only_new ? units.upper_bound(movement_pass.last_id_before) : units.begin(); it != units.end();
         ++it) {
        const auto& [id, king] = *it;
        // The timer first: it rules out nearly every unit at the cost of a compare.
        if (!(king.implosion_timer > 0) || unit_definition(king).kind != unit_kind_skeleton_king ||
            !unit_is_live(king) || king.frozen)
            continue;
        // Only the first casting king pulls.
        if (id == unit.id || !unit_is_live(unit) || !unit_matches_mask(unit, opposite_side_mask(king))) return false;
        const b2Vec2 offset = {king.implosion_point[0] - unit.x, king.implosion_point[1] - unit.y};
        const float step = float(100.0 * dt);
        const b2Vec2 pull = length(offset) <= step ? offset * float(1.0 / dt) : direction(offset) * 100.0f;
        velocity = pull * (1.0f / pixels_per_metre);
        return true;
    }
    return false;
}

bool separation_query_callback(b2ShapeId shape, void* context) {
    auto* query = static_cast<SeparationQuery*>(context);
    if (!query || !query->units) return false;
    const auto found = query->units->find(unit_id_of_shape(shape));
    if (found == query->units->end() || found->first == query->unit->id || !unit_is_live(found->second)) return true;
    const b2Vec2 away = query->position - b2Vec2{found->second.x, found->second.y};
    const float u = length(away);
    if (u > 120.0f || u <= 0.0f) return true;
    if (u < 50.0f) query->separation += away * (1.0f / u / u);
    return true;
}

float closest_cast_hit_callback(b2ShapeId shape, b2Vec2, b2Vec2, float fraction, void* context) {
    auto* hit = static_cast<ClosestCastHit*>(context);
    if (!hit) return 0;
    if (B2_ID_EQUALS(b2Shape_GetBody(shape), hit->own_body)) return -1;
    hit->hit = true;
    hit->shape = shape;
    hit->fraction = fraction;
    return fraction;
}

void steer_unit_towards(Unit& unit, b2Vec2 point, int64_t target_id, const UnitDefinition& own_definition,
                        float own_radius_px, float target_radius_px, b2Vec2 knockback_velocity) {
    const b2WorldId world = game_state.battle_world;
    const float speed = float(attribute(unit, attribute_battle_movement_speed));
    const b2Vec2 v = (b2Body_GetLinearVelocity(unit.body) - knockback_velocity) * pixels_per_metre;
    const b2Vec2 position = b2Body_GetPosition(unit.body) * pixels_per_metre;
    const b2Vec2 d = point - b2Vec2{unit.x, unit.y};
    const float gap = std::max(length(d) - own_radius_px - target_radius_px, 0.0f);
    const b2Vec2 n = direction(direction(d) * gap);
    const b2Vec2 seek = n * speed - v;

    // Push away from close neighbours of the same side and layer.
    SeparationQuery separation{&unit, &game_state.battle_units, position, {0, 0}};
    const uint64_t own_category = unit_collision_category(own_definition);
    const b2Vec2 centre = position * (1.0f / pixels_per_metre);
    // Inside the tick's pass the neighbour grid answers as the world query would.
    if (!movement_pass.active || !neighbour_separation(world, game_state.battle_units, unit, position, centre,
                                                       movement_pass.separation_radius, own_category,
                                                       separation.separation)) {
        const b2ShapeProxy around = b2MakeProxy(&centre, 1, movement_pass.separation_radius);
        b2World_OverlapShape(world, &around, {collision_query, own_category}, separation_query_callback, &separation);
    }

    const b2QueryFilter ahead_filter = {
        collision_query, (own_definition.tags & unit_tag_flying) ? collision_flying_units : collision_ground_units};
    const b2Vec2 ahead = n * path_length;
    if (unit.avoid_age > 0.2f) {
        // A running detour ends once the way ahead is clear (or only the target is in it).
        ClosestCastHit hit{unit.body};
        const b2ShapeProxy probe = b2MakeProxy(&centre, 1, probe_radius);
        b2World_CastShape(world, &probe, ahead, ahead_filter, closest_cast_hit_callback, &hit);
        if (!hit.hit || (target_id != 0 && unit_id_of_shape(hit.shape) == target_id)) unit.avoid_time = 0;
    }
    if (unit.avoid_time < -0.5f && length(v) < 20.0f) {
        // Up to nine rays from one point, all 6.5 m long: the shapes they can
        // reach are gathered once and each ray is tried against those alone,
        // which hits exactly what a closest-ray cast of the world would.
        gather_ray_candidates(world, centre, ahead_filter);
        if (any_ray_hits(centre, ahead)) {
            for (const Turn& turn : stuck_turns) {
                const b2Vec2 turned = {turn.cos * n.x - turn.sin * n.y, turn.sin * n.x + turn.cos * n.y};
                if (any_ray_hits(centre, turned * path_length)) continue;
                unit.avoid_direction[0] = turned.x;
                unit.avoid_direction[1] = turned.y;
                unit.avoid_time = 1.35f;
                unit.avoid_age = 0.1f;
                break;
            }
        }
    }
    const b2Vec2 avoid = unit.avoid_time > 0 ? b2Vec2{unit.avoid_direction[0], unit.avoid_direction[1]} * 130.0f
                                             : b2Vec2{0, 0};
    b2Vec2 w = v + 0.1f * seek + 0.5f * avoid + 100.0f * separation.separation;
    const float wl = length(w);
    if (wl > speed) w = wl > 0 ? w * (std::max(speed, 0.0f) / wl) : b2Vec2{0, 0};
    set_capped_velocity(unit.body, w * (1.0f / pixels_per_metre) + knockback_velocity);
}

void update_unit_movement(Unit& unit, double dt, UnitMap& units, std::vector<int32_t>& well_counter) {
    const UnitDefinition& definition = unit_definition(unit);
    if (definition.own_behaviour || !b2Body_IsValid(unit.body)) return;
    dt = usable_dt(dt);
    const uint32_t tags = definition.tags;
    const b2Vec2 position = {unit.x, unit.y};

    // Knock-back fades unless the unit is pinned in place by a slow.
    const bool held = (tags & unit_tag_enemy) && unit.alive && has_removal_key(unit, removal_key_slowing) &&
                      attribute(unit, attribute_battle_movement_speed) <= 0;
    if (held) {
        unit.knockback[0] = unit.knockback[1] = 0;
    } else {
        const double keep = 1.0 - std::clamp(7.0 * dt, 0.0, 1.0);
        unit.knockback[0] *= keep;
        unit.knockback[1] *= keep;
        const double l = std::hypot(unit.knockback[0], unit.knockback[1]);
        if (l > 0 && l < 0.2) unit.knockback[0] = unit.knockback[1] = 0;
    }
    const float mass = b2Body_GetMass(unit.body);
    const b2Vec2 knockback = definition.no_knockback || !(mass > 0)
                                 ? b2Vec2{0, 0}
                                 : b2Vec2{float(unit.knockback[0] / mass), float(unit.knockback[1] / mass)};

    // The target is looked up once, and again only where it may have changed
    // (a retarget, a unit spawned under a missing target's id).
    auto target = units.find(unit.target_id);
    if (target == units.end() || !unit_is_live(target->second) || unit.next_retarget_time <= battle_seconds) {
        retarget_unit(unit, units, battle_seconds);
        target = units.find(unit.target_id);
    }

    const bool rooted = unit.alive && has_removal_key(unit, removal_key_rooting);
    const bool card_phase = game_state.session_mode == SessionMode::mission && game_state.mission_phase == MissionPhase::hand;
    const float band = 540.0f * game_state.zoom;
    const float cy = field_centre_y();
    const bool in_band = unit.hit_reaction_timer <= 0 && cy - 0.26f * band < unit.y && unit.y < cy + 0.5f * band;

    bool idle_step = false, pulled = false, in_well = false;
    b2Vec2 pull = {0, 0};
    const int64_t target_id = unit.target_id;
    const bool has_target = target != units.end();
    const bool was_in_range = unit.in_attack_range;
    unit.in_attack_range = false;
    if (held) {
        b2Body_SetLinearVelocity(unit.body, {0, 0});
    } else if (unit.kind == UnitOrTotem::totem) {
        if (game_state.session_mode == SessionMode::mission) {
            b2Body_SetLinearVelocity(unit.body, {0, 0});
        } else if (unit.entering) {
            walk_along_home_angle(unit);
        } else {
            // A spring on x keeps the totem at its formation spot behind the front.
            const auto card = game_state.warband.find(unit.source_card_id);
            const float card_x = card != game_state.warband.end() ? card->second.camp_position[0] - 554.0f : 0.0f;
            const float target_x = level_slot_x(slot_level()) + game_state.front_scroll.offset + 60.0f + card_x;
            const float v = b2Body_GetLinearVelocity(unit.body).x * pixels_per_metre;
            const float spring = (target_x - unit.x) * 15.0f - (v - game_state.front_scroll.velocity) * 7.0f;
            set_capped_velocity(unit.body, {(spring * float(dt) + v) / pixels_per_metre, 0});
        }
    } else if (unit.dying) {
        const float a = (is_player_side_tags(tags) ? 2.0943952f : 1.0471976f) * (unit.y > cy + 58.0f * game_state.zoom ? 1 : -1);
        const float flee = float(attribute(unit, attribute_fleeing_speed)) / pixels_per_metre;
        set_capped_velocity(unit.body, b2Vec2{std::cos(a), std::sin(a)} * flee + knockback);
    } else if (rooted || card_phase) {
        b2Body_SetLinearVelocity(unit.body, {0, 0});
    } else if ((pulled = implosion_pull_velocity(unit, units, dt, pull))) {
        set_capped_velocity(unit.body, pull + knockback);
    } else if ((tags & unit_tag_enemy) && (in_well = well_velocity(unit, pull))) {
        set_capped_velocity(unit.body, pull + knockback);
        if (well_counter.empty()) well_counter.push_back(0);
        well_counter[0] += 1;
    } else if (unit.hooked) {
        const b2Vec2 offset = {unit.hook_point[0] - unit.x, unit.hook_point[1] - unit.y};
        if (length(offset) > 400.0f * dt) {
            set_capped_velocity(unit.body, direction(offset) * (400.0f / pixels_per_metre));
        } else {
            b2Body_SetLinearVelocity(unit.body, {0, 0});
            unit.hooked = false;
            set_body_collision_filter(unit.body, unit_collision_mask(definition));
        }
    } else if (unit.wandering) {
        steer_unit_towards(unit, {unit.wander_point[0], unit.wander_point[1]}, 0, definition, 0, 0, knockback);
    } else if (unit.retreating) {
        steer_unit_towards(unit, {unit.retreat_point[0], unit.retreat_point[1]}, 0, definition, 0, 0, knockback);
    } else if ((unit.stumbling && game_state.session_mode == SessionMode::trial &&
                game_state.trial_index == trial_drunken_master) ||
               !has_target || held_by_action_star(unit, units)) {
        // Holding for a side-mate in range comes after the hook and the
        // wandering and retreating walks: those are never held.
        set_capped_velocity(unit.body, knockback);
        idle_step = true;
    } else {
        const Unit& t = target->second;
        const b2Vec2 to_target = {t.x - unit.x, t.y - unit.y};
        const float dist = distance_to_body(position, t);
        const float fwd = std::cos(unit.home_angle) * to_target.x + std::sin(unit.home_angle) * to_target.y;
        const float range = float(attribute(unit, attribute_attack_range)) + (was_in_range ? 20.0f : 0.0f);
        const float r1 = unit.radius * pixels_per_metre, r2 = t.radius * pixels_per_metre;
        const float own_speed = length(b2Body_GetLinearVelocity(unit.body) - knockback) * pixels_per_metre;
        const float width = 960.0f * game_state.zoom;
        if (unit.entering) {
            walk_along_home_angle(unit);
        } else if (definition.kind == unit_kind_assassin && unit.flank_pending) {
            // Go round the fight along the band's edge, then turn in.
            const float flank_y = unit.y >= cy ? cy + 0.5f * band : cy - 0.3f * band;
            const float flank_x = std::fabs((unit.y - cy) / (0.5f * band)) * 0.5f * width + unit.x;
            steer_unit_towards(unit, {flank_x, flank_y}, t.id, definition, r1, 0, knockback);
            if (own_speed < 20.0f || t.x < unit.x) {
                unit.flank_pending = false;
                unit.advancing = false;
                unit.alive_time = 0;
            }
        } else if (dist - r1 - r2 < range && in_band) {
            unit.advancing = false;
            set_capped_velocity(unit.body, knockback);
            unit.in_attack_range = was_in_range;
            if (unit.attack_timer <= 0 && unit.hit_reaction_timer <= 0) {
                const double n = std::min(attribute(unit, attribute_attack_speed), 30.0);
                if (n > 0) {
                    unit.in_attack_range = true;
                    unit.attack_period = unit.attack_timer = 1.0 / n;
                    on_enter_attack_range(unit);
                }
            }
        } else if (fwd - r1 - r2 > attribute(unit, attribute_seek_range) && unit.advancing) {
            const float speed = float(attribute(unit, attribute_battle_movement_speed)) / pixels_per_metre;
            set_capped_velocity(unit.body, b2Vec2{std::cos(unit.home_angle), std::sin(unit.home_angle)} * speed + knockback);
            if (own_speed < 20.0f) unit.advancing = false;
        } else {
            unit.advancing = false;
            steer_unit_towards(unit, {t.x, t.y}, t.id, definition, r1, r2, knockback);
        }
    }

    const b2Vec2 body_velocity = b2Body_GetLinearVelocity(unit.body);
    unit.idle = idle_step && definition.kind != unit_kind_dragon && length(body_velocity) * pixels_per_metre < 10.0f;
    const b2Vec2 body_position = b2Body_GetPosition(unit.body) * pixels_per_metre;
    unit.x = body_position.x;
    unit.y = body_position.y;

    b2Vec2 facing = (body_velocity - knockback) * pixels_per_metre;
    const auto faced = has_target && unit.target_id == target_id ? target : units.find(unit.target_id);
    if (faced != units.end() &&
        ((unit.alive && !unit.dying && !unit.frozen && unit.in_attack_range) || card_phase))
        facing = {faced->second.x - unit.x, faced->second.y - unit.y};
    if (unit.knockback[0] + unit.knockback[1] < 25 && b2Dot(facing, facing) > 1 && !rooted && !pulled && !in_well) {
        const float rate = (unit.dying ? 10.0f : 4.0f) * float(dt);
        unit.angle = angle_towards(unit.angle, std::atan2(facing.y, facing.x), rate);
    }
    if (unit.fixed_facing != 0 && !unit.dying) unit.angle = unit.fixed_facing;
}

void steer_body_towards(Unit& camp_unit, double dt) {
    if (!b2Body_IsValid(camp_unit.body)) return;
    dt = usable_dt(dt);
    const b2Vec2 start_velocity = b2Body_GetLinearVelocity(camp_unit.body);
    if (!camp_unit.has_destination) {
        b2Body_SetLinearVelocity(camp_unit.body, {0, 0});
    } else {
        const b2Vec2 d = {camp_unit.destination[0] - camp_unit.x, camp_unit.destination[1] - camp_unit.y};
        const float l = length(d);
        if (l <= 2.0f) {
            b2Body_SetLinearVelocity(camp_unit.body, {0, 0});
            camp_unit.has_destination = false;
            camp_unit.to_temple = false;
            // Units still settling into the formation leave one after another,
            // the nearest last.
            std::vector<std::pair<Unit*, float>> waiting;
            for (auto& [id, other] : game_state.camp_units) {
                if (!other.settling) continue;
                const float own = length({other.destination[0] - other.x, other.destination[1] - other.y});
                if (own > 2.0f) waiting.push_back({&other, length({other.x - camp_unit.x, other.y - camp_unit.y})});
            }
            if (!waiting.empty()) {
                float a = waiting[0].second, b = waiting[0].second;
                for (const auto& [other, distance] : waiting) {
                    a = std::min(a, distance);
                    b = std::max(b, distance);
                }
                for (auto& [other, distance] : waiting)
                    other->settle_timer = b > a ? 0.25f + 0.45f * (1.0f - (distance - a) / (b - a)) : 0.25f;
            }
            for (auto& [id, other] : game_state.camp_units) other.settling = false;
        } else {
            const float step = std::min(l, float(80.0 * dt));
            set_capped_velocity(camp_unit.body, direction(d) * (step / float(dt) / pixels_per_metre));
        }
    }
    const float rate = 12.0f * float(dt);
    if (camp_unit.placed && !camp_unit.has_destination)
        camp_unit.angle = angle_towards(camp_unit.angle, 0.0f, rate);
    else if (b2Dot(start_velocity, start_velocity) > 0.001f)
        camp_unit.angle = angle_towards(camp_unit.angle, std::atan2(start_velocity.y, start_velocity.x), rate);
    const b2Vec2 body_position = b2Body_GetPosition(camp_unit.body) * pixels_per_metre;
    camp_unit.x = body_position.x;
    camp_unit.y = body_position.y;
}
