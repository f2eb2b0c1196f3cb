/*
 * Turns fire input into fireballs and flies them. The update advances the firing clock, may launch
 * one fireball, then steps the whole list, a new one included, and drops those that are spent or
 * too old. A step handles a bounce, casts a circle along the path, gathers the reported bodies and
 * strikes them, and then moves the fireball. Positions are in world pixels while the physics world
 * uses metres, 20 px to each. Aim wander and sound choice take raw random draws, so adding or
 * reordering draws changes the outcomes that follow.
 */
#include "abilities/player_fireball.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/collision_categories.h"
#include "battle/combat/hits.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battle_sounds.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/presentation/named_effects.h"
#include "battle/units/status_effects.h"
#include "battle/units/targeting.h"
#include "battle/units/units.h"
#include "content/trial_definitions.h"
#include "platform/app.h"
#include "platform/frame_driver.h"
#include "platform/virtual_coords.h"
#include "render/current_sprite.h"
#include "state/game_state.h"

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr double speed = 600;       // px/s
// At 20 px to the metre this circle has a radius of 19 px.
constexpr float cast_radius = 0.95f;  // m
constexpr float spent_life = 0.5f;    // s a fireball flies on after its last hit
// A fireball with hits left is dropped by this limit alone, wherever it has flown; 10 s is 6000 px
// of flight.
constexpr float max_age = 10;

// Read afresh at each use, so a changed damage, bounce or target attribute also affects fireballs
// already in flight. The hit limit is the exception: it is fixed at launch.
double player_value(AttributeKind kind) { return game_state.player_attributes[kind].value; }

// An attribute read as a whole count: truncated toward zero, and kept inside
// the int range so that an absurd upgrade value cannot overflow the cast.
int32_t whole_count(double value) {
    // NaN is the one value unequal to itself. The clamp would let it through, and converting it to
    // an integer is undefined.
    if (!(value == value)) return 0;
    // 2.9 gives 2 and -2.9 gives -2. The bound of a thousand million also leaves room for the 1
    // that the launch adds to the pierce count.
    return int32_t(std::clamp(std::trunc(value), -1.0e9, 1.0e9));
}

// Where the fireballs fly this tick: the field's ceiling, its two floor
// heights either side of the split line, and the launch point at the view's
// left edge.
struct FireballGeometry {
    double origin_x = 0, origin_y = 0;
    double width = 0;
    float top = 0, floor_left = 0, floor_right = 0, split = 0;
    Vec2 launch;
};

// Built from the current zoom and origin, so bounds follow the view. Y grows upward: with a
// terrain centre of 0 and a view height of 1000, the ceiling is at 500, the left floor at -270 and
// the right floor at -310.
FireballGeometry fireball_geometry() {
    const GameState& g = game_state;
    const BattlefieldOrigin origin = battlefield_origin(false);
    const double w = 2 * virtual_half_width * g.zoom, h = 2 * virtual_half_height * g.zoom;
    const double yc = terrain_centre_y();
    FireballGeometry geometry;
    geometry.origin_x = origin.x;
    geometry.origin_y = origin.y;
    geometry.width = w;
    geometry.top = float(yc + 0.5 * h);
    geometry.floor_left = float(yc - 0.27 * h);
    geometry.floor_right = float(yc - 0.31 * h);
    // The origin is the view's horizontal centre, so for a width of 1000 the split lies 410 px
    // from the left edge.
    geometry.split = float(origin.x - 0.09 * w);
    geometry.launch = {float(origin.x - 0.5 * w), float(yc + 58.0 * g.zoom)};
    return geometry;
}

// Birds always; the player's units and the enemies as the upgrades allow.
b2QueryFilter fireball_filter() {
    b2QueryFilter filter = b2DefaultQueryFilter();
    filter.categoryBits = collision_query;
    // Assigned, not added, so the default mask is replaced and units are reached only through the
    // two upgrades below.
    filter.maskBits = collision_bird;
    if (player_value(attribute_fireball_hit_friendly_units) != 0) filter.maskBits |= collision_player_units;
    if (player_value(attribute_fireball_hit_enemy_units) != 0) filter.maskBits |= collision_enemy_units;
    return filter;
}

// The nearest live unit to `point` that is not of the player's side; (0, 0) when none.
Vec2 nearest_enemy_point(Vec2 point) {
    Vec2 best{0, 0};
    // Infinity lets the first candidate win whatever its distance. Squared distances order the
    // units just as well, without a root.
    double best_distance = std::numeric_limits<double>::infinity();
    for (const auto& [id, unit] : game_state.battle_units) {
        if (!unit_is_live(unit) || (unit_tags(unit) & unit_tag_player_side) != 0) continue;
        const double dx = double(unit.x) - point.x, dy = double(unit.y) - point.y;
        const double d = dx * dx + dy * dy;
        if (d < best_distance) {
            best_distance = d;
            best = {unit.x, unit.y};
        }
    }
    return best;
}

// Damage or heal one struck unit; the flinch breaks off its attack unless it
// is a boss or held by the rooting effect.
void strike_unit(int64_t id, Vec2 direction, Vec2 point) {
    GameState& g = game_state;
    // Outside the inferno the spell multiplier plays no part in fireball damage.
    const double multiplier = g.inferno_timer > 0 ? player_value(attribute_spell_damage_multiplier) : 1.0;
    const double amount = multiplier * player_value(attribute_player_fireball_damage);
    Unit* unit = find_battle_unit(id);
    if (!unit) return;
    // Healing replaces the whole hit: no damage, knockback, flinch, fire-hit sound or impact
    // effect follows.
    if (player_value(attribute_fireball_healing) != 0) {
        heal_unit(*unit, amount, -1, false);
        spawn_heal_effect({unit->x, unit->y}, {1, 1, 1, 1}, true);
        return;
    }
    apply_hit_to_unit(*unit, {.damage = amount,
                              .knockback = {200 * direction.x, 200 * direction.y},
                              .knocked = true,
                              .statistics_slot = fireball_statistics_slot});
    // Looked up again by id, so nothing below relies on a pointer taken before the hit; a unit no
    // longer found gets no flinch, sound or burn.
    unit = find_battle_unit(id);
    if (!unit) return;
    const bool boss = (unit_tags(*unit) & unit_tag_boss) != 0;
    // The rooting effect counts only while the unit lives, so a dead unit that still carries it is
    // flinched like another.
    const bool rooted = unit->alive && has_removal_key(*unit, removal_key_rooting);
    if (!boss && !rooted) {
        unit->hit_reaction_timer = 0.3f;
        unit->random_phase = 0;
        unit->in_attack_range = false;
    }
    play_fireball_sound(point);
    spawn_fireball_impact(unit->effects, direction, point);
}

// The hits of one cast, in the order reported, until the fireball is spent.
void apply_cast_hits(PlayerFireball& fireball, const std::vector<FireballCastHit>& found, Vec2 direction) {
    // Reports are not sorted by distance. With one hit left and two units in the path, the one
    // reported first takes it.
    GameState& g = game_state;
    for (const FireballCastHit& hit : found) {
        if (fireball.hits >= fireball.max_hits) break;
        // Earlier hits in this loop may have changed the world since the cast. Validity is tested
        // first because Box2D needs a valid id to answer the second question.
        if (!b2Body_IsValid(hit.body) || !b2Body_IsEnabled(hit.body)) continue;
        const Vec2 point{hit.point[0], hit.point[1]};
        // The callback gives birds the id 0. A bird is flagged as struck and uses up a hit, but
        // takes no damage here and is not entered in hit_units.
        if (hit.unit_id == 0) {
            auto* data = static_cast<UnitBodyUserData*>(b2Body_GetUserData(hit.body));
            if (!data || !data->bird) continue;
            data->struck = 1;
            fireball.hits += 1;
            g.fireball_tip_count += 1;
            play_fireball_sound(point);
            continue;
        }
        // The record lasts for the fireball's whole life, so a unit crossed over several ticks, or
        // reported through several shapes in one cast, is struck once.
        const auto& done = fireball.hit_units;
        if (std::find(done.begin(), done.end(), hit.unit_id) != done.end()) continue;
        const Unit* unit = find_battle_unit(hit.unit_id);
        // Outside warpath a fireball touches only units whose group equals the level it was
        // launched on, even if the current level has changed since.
        if (!unit || !unit_is_live(*unit) || !(g.warpath_active || unit->group == fireball.level)) continue;
        fireball.hits += 1;
        fireball.hit_units.push_back(hit.unit_id);
        g.fireball_tip_count += 1;
        strike_unit(hit.unit_id, direction, point);
    }
}

// The first of the ceiling and the two floor heights the step would cross,
// while bounces remain; the vertical direction flips there.
bool bounce(PlayerFireball& fireball, Vec2 step, const FireballGeometry& geometry) {
    // Tests where the step would end. With the ceiling at 500, a rising fireball at 495 with a 10
    // px step reaches 505, so it is set to 500 and turned down. The direction tests stop one that
    // is already leaving a surface from bouncing on it again. Exactly on the split, the left floor
    // is tried first.
    const float qx = fireball.position[0] + step.x, qy = fireball.position[1] + step.y;
    const float rising = std::sin(fireball.heading);
    float* y = &fireball.position[1];
    if (qy >= geometry.top && rising > 0)
        *y = geometry.top;
    else if (qy <= geometry.floor_left && qx <= geometry.split && rising < 0)
        *y = geometry.floor_left;
    else if (qy <= geometry.floor_right && qx >= geometry.split && rising < 0)
        *y = geometry.floor_right;
    else
        return false;
    // Negating the angle reverses the vertical part and keeps the horizontal one, since the cosine
    // is unchanged.
    fireball.heading = -fireball.heading;
    fireball.bounces += 1;
    return true;
}

void fly(PlayerFireball& fireball, double dt, const FireballGeometry& geometry, int32_t bounce_limit,
         b2QueryFilter filter) {
    fireball.age += float(dt);
    // Tested before this tick's cast, so the spent time starts counting on the tick after the last
    // hit.
    if (fireball.hits >= fireball.max_hits) {
        fireball.spent_time += float(dt);
        // Falls by the distance flown, about 300 px over the half second of spent life; drawing
        // passes it to the sprite's crop.
        fireball.tail_crop -= float(speed * dt);
    }
    // The view term keeps the fireball's place in a panning view.
    auto step = [&]() -> Vec2 {
        return {float(std::cos(fireball.heading) * speed * dt + (geometry.origin_x - fireball.last_origin_x)),
                float(std::sin(fireball.heading) * speed * dt)};
    };
    // A spent fireball keeps this step and flies on without bouncing or hitting anything.
    Vec2 v = step();
    if (fireball.hits < fireball.max_hits) {
        // The step is computed again because the heading has flipped. It is a full step from the
        // surface, and there is at most one bounce in a tick.
        if (fireball.bounces < bounce_limit && bounce(fireball, v, geometry)) v = step();
        const b2Vec2 u{v.x / 20, v.y / 20};
        const float length_squared = b2Dot(u, u);
        // A step of almost no length, as with a zero dt, has no direction to normalise; pointing
        // right avoids a division by zero.
        const b2Vec2 n = length_squared <= 1e-12f ? b2Vec2{1, 0} : (1.0f / std::sqrt(length_squared)) * u;
        // The circle trails half a radius behind the fireball's point.
        const b2Vec2 centre = b2Vec2{fireball.position[0] / 20, fireball.position[1] / 20} - (cast_radius * 0.5f) * n;
        const b2ShapeProxy proxy = b2MakeProxy(&centre, 1, cast_radius);
        std::vector<FireballCastHit> found;
        // The callback only collects. Striking waits until the cast has returned, so bodies are
        // not changed while Box2D is still walking the world.
        b2World_CastShape(game_state.battle_world, &proxy, u, filter, fireball_overlap_hit, &found);
        apply_cast_hits(fireball, found, {n.x, n.y});
    }
    fireball.position[0] += v.x;
    fireball.position[1] += v.y;
    // Stored on each tick, for spent fireballs too; otherwise the next step would add the same
    // view movement again.
    fireball.last_origin_x = float(geometry.origin_x);
}

}  // namespace

void update_player_fireball(double dt) {
    GameState& g = game_state;
    const bool pressed = g.fire_pressed != 0;
    g.fireball_clock += dt;
    // Cleared whether or not a shot follows, so a press made while firing is barred is not saved
    // for later.
    g.fire_pressed = 0;

    // With oversurge on, the fire action sets or clears the lock instead of
    // shooting; only a lock, the inferno or fast simulation fires then.
    const bool fast = updates_per_frame > 0;
    // While oversurge is on, pressed and held fire are left out of the firing test below.
    const bool oversurge = player_value(attribute_oversurge) > 0 && g.oversurge_enabled;
    const bool at_lock = oversurge && g.oversurge_locked;
    const bool firing = at_lock || (oversurge ? g.inferno_timer > 0 || fast
                                              : pressed || g.fire_held != 0 || g.inferno_timer > 0 || fast);
    if (firing && is_vendor_view(g.ui.hud_view) && g.level_change_timer <= 0) {
        double rate = player_value(attribute_player_fireball_attack_speed);
        if (g.inferno_timer > 0) rate *= player_value(attribute_inferno_fire_rate);
        // A zero rate would divide by zero below; it falls back to one shot a second.
        if (rate == 0) rate = 1;
        // The clock also runs while not firing, so the first shot after a pause comes at once. It
        // is set to 0, not reduced: at rate 2 with ticks of 0.2 s the shot comes at 0.6 s and the
        // extra 0.1 s is lost, so one tick never fires twice.
        if (g.fireball_clock > 1 / rate) {
            spawn_player_fireball(at_lock);
            g.fireball_clock = 0;
        }
    }

    if (g.player_fireballs.empty()) return;
    const FireballGeometry geometry = fireball_geometry();
    const int32_t bounce_limit = whole_count(player_value(attribute_fireball_bounce));
    const b2QueryFilter filter = fireball_filter();
    std::vector<PlayerFireball>& list = g.player_fireballs;
    for (size_t i = 0; i < list.size();) {
        fly(list[i], dt, geometry, bounce_limit, filter);
        // The last fireball takes the freed place and the index stays, so it is still flown this
        // tick. List order is not kept. The check for the last element avoids moving a fireball
        // onto itself.
        if (list[i].age > max_age || list[i].spent_time > spent_life) {
            if (i + 1 != list.size()) list[i] = std::move(list.back());
            list.pop_back();
        } else {
            ++i;
        }
    }
}

void spawn_player_fireball(bool aim_at_lock) {
    GameState& g = game_state;
    const FireballGeometry geometry = fireball_geometry();
    const Vec2 start = geometry.launch;
    Vec2 aim;
    if (aim_at_lock) {
        const VirtualRect visible = visible_virtual_rect();
        // The lock point is stored as fractions of the visible area measured from the origin, so
        // the lock follows zoom and panning.
        aim = {float(geometry.origin_x + g.zoom * visible.w * g.oversurge_point[0]),
               float(geometry.origin_y + g.zoom * visible.h * g.oversurge_point[1])};
    } else {
        aim = world_to_screen();
    }
    if (g.session_mode == SessionMode::trial && g.trial_index == trial_drunken_master) {
        // The drunken master's aim wanders anywhere within 150 px.
        const double s1 = next_raw_draw(), s2 = next_raw_draw();
        // The divisor is the largest 32-bit draw, scaling each draw to 0 to 1. The root spreads
        // points evenly by area: a quarter of the range gives 75 px, the full range 150.
        const double a = two_pi * s1 / 4294967295.0, r = std::sqrt(22500.0 * s2 / 4294967295.0);
        aim.x += float(std::cos(a) * r);
        aim.y += float(std::sin(a) * r);
    }
    // Overrides both the lock point and the wandering aim, though the wander's draws have been
    // taken by then.
    if (updates_per_frame > 0) aim = nearest_enemy_point(start);

    const double dx = double(aim.x) - start.x, dy = double(aim.y) - start.y;
    const double length = std::hypot(dx, dy);
    // An aim exactly on the launch point gives a zero vector, for which atan2 returns 0: the
    // fireball flies right.
    const double nx = length > 0 ? dx / length : 0, ny = length > 0 ? dy / length : 0;

    PlayerFireball fireball;
    fireball.position[0] = start.x;
    fireball.position[1] = start.y;
    fireball.heading = float(std::atan2(ny, nx));
    fireball.level = g.current_level;
    fireball.last_origin_x = float(geometry.origin_x);
    // Pierce counts the extra targets: 2 allows three hits, 0 allows one.
    fireball.max_hits = whole_count(player_value(attribute_fireball_pierce)) + 1;
    g.player_fireballs.push_back(std::move(fireball));
    g.achievement_stats.fireball_used = true;

    const uint32_t s = next_raw_draw();
    // The launch lies half a width left of the origin, so this comes to -0.5: halfway to the left,
    // not fully.
    const double pan = std::clamp((double(start.x) - geometry.origin_x) * 0.5 / (geometry.width * 0.5), -1.0, 1.0);
    play_sound(sound_id_of("fireball_whoosh", int32_t(s & 1u)), sound_group_battlefield, 1.0, pan);
}

float fireball_overlap_hit(b2ShapeId shape, b2Vec2 point, b2Vec2, float, void* context) {
    // Returning 0 ends a Box2D cast at once; there is nowhere to put results.
    if (!context) return 0;
    const b2BodyId body = b2Shape_GetBody(shape);
    const auto* data = static_cast<const UnitBodyUserData*>(b2Body_GetUserData(body));
    // Bodies without user data, or owned by neither a unit nor a bird, are passed over without a
    // report.
    if (data && (data->kind != BodyOwner::none || data->bird)) {
        FireballCastHit hit;
        hit.unit_id = data->kind != BodyOwner::none ? data->unit_id : 0;
        hit.body = body;
        hit.point[0] = point.x * 20;
        hit.point[1] = point.y * 20;
        static_cast<std::vector<FireballCastHit>*>(context)->push_back(hit);
    }
    return 1;
}

void play_fireball_sound(Vec2 point) {
    const uint32_t s = next_raw_draw();
    play_sound(sound_id_of("fireball_hit", int32_t(s % 6)), sound_group_battlefield, 1.0, stereo_pan_for_x(point.x));
}

void spawn_fireball_impact(EffectSystem& unit_effects, Vec2 direction, Vec2 point) {
    if (!battle_effects_shown()) return;
    EffectInstance splash = init_effect_instance();
    splash.animation = find_battle_animation("vfx-fireball-impact-directional-action");
    splash.position = {point.x, point.y, 115};
    splash.angle = float(std::atan2(direction.y, direction.x));
    spawn_effect_instance(game_state.battle_effects, splash);

    EffectInstance burn = init_effect_instance();
    burn.animation = find_battle_animation("vfx-fireball-impact-attached-action");
    // Relative to the struck unit, whose own effect list holds it, whereas the splash above has a
    // world position.
    burn.position = {0, 0, 0};
    spawn_effect_instance(unit_effects, burn);
}

void draw_fireball_projectiles() {
    const SpriteAnimation& animation = find_battle_animation("vfx-fireball-projectile-action");
    if (animation.frames.empty()) return;
    for (const PlayerFireball& fireball : game_state.player_fireballs) {
        reset_current_sprite();
        // Timed by the fireball's own age, so fireballs launched at different moments show
        // different frames.
        set_sprite_frame_at_time_nine_slice(animation, fireball.age);
        const float c = std::cos(fireball.heading), s = std::sin(fireball.heading);
        // The sprite's head is the fireball's point: it is drawn 80 px behind it.
        current_sprite.position = {fireball.position[0] - 80 * c, fireball.position[1] - 80 * s, 149};
        current_sprite.rotation = fireball.heading;
        crop_sprite({fireball.tail_crop, 0});
        draw_sprite();
    }
}
