/*
 * Carries projectiles from launch to removal. On each tick update_projectiles works out the new
 * position from start point and age, casts a circle from the old position to it, and passes a
 * contact to projectile_impact for show, sound and potion, then to projectile_hit or
 * projectile_splash for harm. Bounces are collected in a separate list and join
 * game_state.projectiles after the loop, since appending during it could invalidate the element in
 * use. A freezing hit leaves counters on the unit that update_frost_hits works off later.
 * draw_projectiles only reads the list.
 */
#include "battle/combat/projectiles.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/battle_clock.h"
#include "battle/collision_categories.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/battle_sounds.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/status_effects.h"
#include "battle/units/targeting.h"
#include "battle/units/units.h"
#include "platform/app.h"
#include "platform/random.h"
#include "render/current_sprite.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"

namespace {

constexpr double two_pi = 6.283185307179586;

Unit* find_live_unit(int64_t id) {
    auto it = game_state.battle_units.find(id);
    if (it == game_state.battle_units.end() || !unit_is_live(it->second)) return nullptr;
    return &it->second;
}

// Shapes of other bodies give 0, the same number that stands for no hit in SweepContext.
int64_t unit_id_of_body_shape(b2ShapeId shape) {
    const auto* data = static_cast<const UnitBodyUserData*>(b2Body_GetUserData(b2Shape_GetBody(shape)));
    return data && data->kind == BodyOwner::battle_unit ? data->unit_id : 0;
}

// Player-side projectiles touch enemies, ground and flying, all others the
// player's units.
b2QueryFilter projectile_filter(const HitRecord& hit) {
    b2QueryFilter filter = b2DefaultQueryFilter();
    filter.categoryBits = collision_query;
    filter.maskBits = hit.side == side_player ? collision_enemy_units : collision_player_units;
    return filter;
}

// closest_id stays 0 while nothing is hit. first_new_pierce marks where this tick's entries begin
// in pierce_hits, so units struck on earlier ticks are not struck again.
struct SweepContext {
    Projectile* projectile = nullptr;
    int64_t closest_id = 0;
    float closest_point[2] = {0, 0};
    size_t first_new_pierce = 0;
};

void apply_projectile_damage(Unit& unit, const HitRecord& hit) {
    apply_hit_record(unit, hit, hit.damage, hit.chain_hops);
}

StatusEffect ice_javelin_effect(double multiplier, float seconds) {
    StatusEffect effect;
    effect.code = effect_ice_javelin;
    effect.modifiers = {effect_modifier(attribute_battle_movement_speed, modifier_multiplier, multiplier),
                        effect_modifier(attribute_attack_speed, modifier_multiplier, multiplier)};
    effect.remaining = seconds;
    effect.removal_keys = removal_key_slowing;
    return effect;
}

void play_impact_sound(int32_t sound, float x) {
    if (sound == 0) return;
    struct Group {
        const char* family;
        uint32_t count;
        bool lowest_bit;
        double volumes[6];
    };
    static const Group groups[] = {
        {"arrow_hit", 2, true, {0.4, 0.7}},
        {"stone_impact", 6, false, {0.7, 0.7, 0.6, 1.0, 0.9, 0.6}},
        {"ice_hit", 2, true, {0.5, 0.4}},
        {"orb_bounce", 1, false, {0.1}},
        {"arcane_hit", 1, false, {0.3}},
        {"goo_splat", 1, false, {0.4}},
    };
    // A sound that is variant 0 of a listed family is swapped for one of its variants, with that
    // variant's volume. Other sounds play as given. Only families with more than one variant use
    // up a draw.
    for (const Group& group : groups) {
        if (sound != sound_id_of(group.family, 0)) continue;
        const uint32_t variant =
            group.count == 1 ? 0 : group.lowest_bit ? (next_raw_draw() & 1u) : next_raw_draw() % group.count;
        play_sound_throttled(sound_id_of(group.family, int32_t(variant)), sound + 900000, sound_group_battlefield,
                             group.volumes[variant], stereo_pan_for_x(x), 0.09);
        return;
    }
    play_sound(sound, sound_group_battlefield, 1.0, stereo_pan_for_x(x));
}

}  // namespace

void init_projectile(Projectile& projectile) { projectile = Projectile{}; }

void copy_projectile(Projectile& destination, const Projectile& source) { destination = source; }

// Box2D takes -1 as ignoring the shape and a fraction as cutting the cast off there. Later calls
// can thus report no farther shape, and the last unit written is the closest. Units already in the
// bounce list are passed through.
float projectile_closest_hit_callback(b2ShapeId shape, b2Vec2 point, b2Vec2, float fraction, void* context) {
    auto& sweep = *static_cast<SweepContext*>(context);
    const int64_t id = unit_id_of_body_shape(shape);
    if (!find_live_unit(id)) return -1;
    const auto& bounced = sweep.projectile->bounce_list;
    if (std::find(bounced.begin(), bounced.end(), id) != bounced.end()) return -1;
    sweep.closest_id = id;
    sweep.closest_point[0] = point.x * 20;
    sweep.closest_point[1] = point.y * 20;
    return fraction;
}

// Returning 1 keeps the cast at full length, so the units along the way are collected. A unit is
// entered once in the life of the projectile, which keeps a slow shot from striking it on each
// tick it overlaps.
float projectile_pierce_callback(b2ShapeId shape, b2Vec2 point, b2Vec2, float, void* context) {
    auto& sweep = *static_cast<SweepContext*>(context);
    const int64_t id = unit_id_of_body_shape(shape);
    if (!find_live_unit(id)) return 1;
    auto& hits = sweep.projectile->pierce_hits;
    if (std::none_of(hits.begin(), hits.end(), [id](const PierceHit& h) { return h.unit_id == id; }))
        hits.push_back({point.x * 20, point.y * 20, id});
    return 1;
}

bool projectile_splash_callback(Unit& unit, void* context) {
    if (unit_is_live(unit)) apply_projectile_damage(unit, *static_cast<const HitRecord*>(context));
    return true;
}

void projectile_splash(float x, float y, const HitRecord& hit, float radius) {
    // The callback context is a non-const pointer, hence the copy. One record serves the whole
    // circle, so its units share one roll and take the same damage at any distance.
    HitRecord shared = hit;
    query_units_in_circle(x, y, radius, projectile_filter(hit).maskBits, projectile_splash_callback, &shared);
}

void projectile_impact(const Projectile& projectile) {
    const float x = projectile.position[0], y = projectile.position[1];
    if (!projectile.impact_animation.frames.empty() && battle_effects_shown()) {
        EffectInstance instance = init_effect_instance();
        instance.animation = projectile.impact_animation;
        instance.position = {x, y, 125};
        const auto& c = projectile.colour;
        instance.colour.base.value = {c[0], c[1], c[2], c[3]};
        if (projectile.impact_size > 0) {
            const float scale = projectile.splash_radius / projectile.impact_size;
            instance.scale_curve.base.value = {scale, scale};
        }
        spawn_effect_instance(game_state.battle_effects, instance);
    }
    play_impact_sound(projectile.impact_sound, x);
    // Outside the test for shown effects, because the potion area belongs to the battle and not to
    // its display.
    if (projectile.potion) {
        PotionArea area;
        area.kind = projectile.potion_kind;
        area.x = x;
        area.y = y;
        area.angle = float(two_pi * game_random_unit());
        std::copy(std::begin(projectile.colour), std::end(projectile.colour), area.tint);
        area.radius = projectile.potion_radius;
        area.duration = projectile.potion_duration;
        area.source_card_id = projectile.potion_source_card_id;
        area.amount = projectile.potion_amount;
        area.value = projectile.potion_value;
        game_state.potion_areas.push_back(area);
    }
}

// The effects go into the unit's own list and are mirrored when it faces left; their 3 s match the
// freeze in projectile_hit.
void show_ice_prison(Unit& unit) {
    play_family_variant("ice_prison", 1, nullptr, unit.x, 0.09, 0.2);
    if (!battle_effects_shown()) return;
    const bool facing_left = std::cos(unit.angle) < 0;
    for (const char* key : {"vfx-chieftain-stalak-frozen-ice-prison", "vfx-chieftain-stalak-frozen-floor-ice"}) {
        EffectInstance instance = init_effect_instance();
        instance.animation = find_battle_animation(key);
        instance.lifetime = 3;
        instance.loop_animation = false;
        instance.scale_curve.base.value = {facing_left ? -1.0f : 1.0f, 1.0f};
        spawn_effect_instance(unit.effects, instance);
    }
}

void projectile_hit(const Projectile& projectile, int64_t unit_id, std::vector<Projectile>& new_projectiles) {
    // Looked up again because an earlier hit of the same tick may have killed the unit.
    Unit* found = find_live_unit(unit_id);
    if (!found) return;
    Unit& unit = *found;
    if (projectile.freezing) {
        apply_projectile_damage(unit, projectile.hit);
        add_status_effect(unit, ice_javelin_effect(0, 3));
        show_ice_prison(unit);
        // Cleared after the damage, which may just have added knock-back of its own; the frozen
        // unit has to stand still.
        unit.knockback[0] = unit.knockback[1] = 0;
        if (b2Body_IsValid(unit.body)) b2Body_SetLinearVelocity(unit.body, {0, 0});
        // Three more hits follow a second apart, each as strong as the first: a javelin of 20
        // brings 20 at once and three times 20 later.
        unit.frost_hit_interval = 1.0f;
        unit.frost_hits_left = 3;
        unit.frost_hit_damage = projectile.hit.damage;
    } else if (projectile.slowing) {
        // A slowing shot does no damage. Its hits add up on the unit: the third leaves a
        // multiplier of 0.85, and from the sixteenth on it stays at 0.2.
        unit.ice_javelin_hits += 1;
        const int32_t n = std::min(unit.ice_javelin_hits, 16);
        add_status_effect(unit, ice_javelin_effect(1 - 0.05 * n, 10));
    } else {
        apply_projectile_damage(unit, projectile.hit);
    }
    if (projectile.bounce_list.size() < projectile.bounce_count) {
        Projectile copy;
        copy_projectile(copy, projectile);
        copy.start_point[0] = projectile.position[0];
        copy.start_point[1] = projectile.position[1];
        // The unit just struck joins the list, so the search below cannot pick it again; the
        // length of the list is also the count of bounces made.
        copy.bounce_list.push_back(unit_id);
        const int64_t next = nearest_unit_excluding({projectile.position[0], projectile.position[1]},
                                                    unit_tag_player_side, copy.bounce_list, game_state.battle_units);
        auto it = game_state.battle_units.find(next);
        if (next != 0 && it != game_state.battle_units.end()) {
            copy.target_point[0] = it->second.x;
            copy.target_point[1] = it->second.y;
            // Not appended to game_state.projectiles here: `projectile` refers into that list,
            // which update_projectiles is still walking.
            new_projectiles.push_back(std::move(copy));
        }
    }
}

void update_frost_hits(Unit& unit, double dt) {
    if (unit.frost_hits_left == 0) return;
    unit.frost_hit_timer += float(dt);
    if (unit.frost_hit_timer < unit.frost_hit_interval) return;
    apply_hit_to_unit(unit, {.damage = unit.frost_hit_damage});
    unit.frost_hits_left -= 1;
    // Set to zero and not reduced by the interval: with ticks of 0.3 s a hit falls after 1.2 s,
    // and one call deals at most one.
    unit.frost_hit_timer = 0;
}

void update_projectiles(double dt) {
    auto& list = game_state.projectiles;
    std::vector<Projectile> bounces;
    const float far_limit = float(4 * virtual_half_width);
    for (size_t i = 0; i < list.size();) {
        Projectile& p = list[i];
        p.age += float(dt);
        const float sx = p.start_point[0], sy = p.start_point[1];
        float dx = p.target_point[0] - sx, dy = p.target_point[1] - sy;
        const float D = std::sqrt(dx * dx + dy * dy);
        // With start and target equal the direction stays zero and the projectile does not move.
        if (D > 0) dx /= D, dy /= D;
        bool remove = false;
        // A lingering projectile drifts on along its path while it fades and no longer tests for
        // hits.
        if (p.lingering) {
            p.linger_clock += float(dt);
            p.position[0] += dx * p.speed * float(dt);
            p.position[1] += dy * p.speed * float(dt);
            remove = p.linger_clock >= p.linger_time;
        } else {
            if (p.crop > 0) p.crop = std::max(0.0f, p.crop - float(dt) * p.speed);
            float t = 0, w = 0;
            if (p.path == ProjectilePath::straight) {
                t = p.speed * p.age;
            } else if (p.path == ProjectilePath::wave) {
                const float L = D / p.speed;
                double omega = 0;
                // The frequency is rounded so that a whole number of half waves fits the flight
                // and the sideways offset is back at zero on arrival. For 300 px at 200 px/s and a
                // frequency of 4, 1.5 * 4 / pi = 1.91 becomes 2, so omega is 2 pi / 1.5 = 4.19.
                // Very short flights round to 0 and go straight.
                if (L != 0) omega = std::round(L * p.wave_frequency / 3.14159265358979) * 3.14159265358979 / L;
                w = float(std::sin(omega * p.age) * p.wave_amplitude);
                t = p.speed * p.age;
            }
            bool arrived = false;
            // A projectile that does not stop flies on past its target until a closest hit or
            // far_limit, measured from its start, ends it.
            if (!p.no_stop) {
                arrived = D < t;
                t = std::min(t, D);
            }
            const bool far = t > far_limit;
            // (-dy, dx) is the direction turned by a quarter, along which the wave swings. Working
            // from the start point keeps rounding errors from adding up over the ticks.
            const float nx = sx + dx * t - dy * w, ny = sy + dy * t + dx * w;
            const float mx = nx - p.position[0], my = ny - p.position[1];
            bool closest_hit = false;
            // Without an end radius nothing is hit on the way; only the landing can splash or
            // leave a potion.
            if (p.hit_radius_end != 0) {
                const float f = p.hit_radius_grow_time > 0 ? std::clamp(p.age / p.hit_radius_grow_time, 0.0f, 1.0f)
                                                          : 1.0f;
                // Growing from 1 to 50 px over 0.4 s, the radius is 25.5 px at 0.2 s.
                const float r = p.hit_radius_start + (p.hit_radius_end - p.hit_radius_start) * f;
                const b2Vec2 origin = {p.position[0] / 20, p.position[1] / 20};
                const b2ShapeProxy proxy = b2MakeProxy(&origin, 1, r / 20);
                SweepContext sweep;
                sweep.projectile = &p;
                sweep.first_new_pierce = p.pierce_hits.size();
                b2World_CastShape(game_state.battle_world, &proxy, {mx / 20, my / 20}, projectile_filter(p.hit),
                                  p.pierce ? projectile_pierce_callback : projectile_closest_hit_callback, &sweep);
                if (!p.pierce && sweep.closest_id != 0) {
                    closest_hit = true;
                    // Moved to the contact point first: the effect, the potion and a bounce start
                    // from this position.
                    p.position[0] = sweep.closest_point[0];
                    p.position[1] = sweep.closest_point[1];
                    projectile_impact(p);
                    // Only projectile_hit freezes, slows or bounces; a shot with splash deals the
                    // record's damage to the circle instead.
                    if (p.splash_radius <= 0)
                        projectile_hit(p, sweep.closest_id, bounces);
                    else
                        projectile_splash(sweep.closest_point[0], sweep.closest_point[1], p.hit, p.splash_radius);
                }
                // Starts at the first entry made on this tick. A piercing shot is not removed by
                // its hits.
                for (size_t h = sweep.first_new_pierce; p.pierce && h < p.pierce_hits.size(); ++h) {
                    const PierceHit hit = p.pierce_hits[h];
                    projectile_impact(p);
                    if (p.splash_radius <= 0)
                        projectile_hit(p, hit.unit_id, bounces);
                    else
                        projectile_splash(hit.x, hit.y, p.hit, p.splash_radius);
                }
            }
            // A projectile that hits on its way and arrives in the same tick
            // still lands: second impact, splash at the target, linger.
            if (arrived) {
                p.position[0] = p.target_point[0];
                p.position[1] = p.target_point[1];
                projectile_impact(p);
                if (p.splash_radius != 0) projectile_splash(p.position[0], p.position[1], p.hit, p.splash_radius);
                if (p.linger_time > 0) {
                    p.lingering = 1;
                    p.linger_clock = 0;
                    remove = far;
                } else {
                    remove = true;
                }
            } else if (closest_hit) {
                remove = true;
            } else {
                p.position[0] = nx;
                p.position[1] = ny;
                p.heading = std::atan2(my, mx);
                remove = far;
            }
        }
        if (remove) {
            // The last element fills the gap, which changes the order of the list; i stays, since
            // the moved one has not been updated yet. `p` must not be used after this.
            if (i + 1 != list.size()) list[i] = std::move(list.back());
            list.pop_back();
        } else {
            ++i;
        }
    }
    for (Projectile& bounce : bounces) list.push_back(std::move(bounce));
}

void draw_projectiles() {
    for (const Projectile& p : game_state.projectiles) {
        if (!p.visible) continue;
        reset_current_sprite();
        if (p.flight_animation.frames.empty()) {
            // Nothing to show but where it is: a white 4 x 4 px square.
            emit_quad({p.position[0], p.position[1], 1.0000001f}, {2, 2}, {1, 1, 1, 1}, white_texel, 0);
            continue;
        }
        // Two-coloured projectiles are drawn twice, once per colour, with a flag telling the
        // passes apart.
        const int passes = p.two_colours ? 2 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            set_sprite_frame_at_time_nine_slice(p.flight_animation, battle_seconds);
            const float* tint = !p.two_colours ? p.colour : pass == 0 ? p.colour_a : p.colour_b;
            Colour colour{tint[0], tint[1], tint[2], tint[3]};
            // Fades out over the linger time: after 0.5 of 2 s the alpha is 75 percent of the
            // tint's.
            if (p.lingering && p.linger_time > 0)
                colour.a *= 1 - std::clamp(p.linger_clock / p.linger_time, 0.0f, 1.0f);
            const float rotation = p.face_heading ? p.heading : 0;
            const float c = std::cos(rotation), s = std::sin(rotation);
            current_sprite.position = {p.position[0] + c * p.sprite_offset[0] - s * p.sprite_offset[1],
                                       p.position[1] + s * p.sprite_offset[0] + c * p.sprite_offset[1], 125};
            current_sprite.rotation = rotation;
            current_sprite.colour = colour;
            crop_sprite({p.crop, 0});
            if (p.two_colours) {
                // Restored after the draw, so the flag of one pass reaches neither the next pass
                // nor the next projectile.
                save_draw_flags();
                draw_flags |= pass == 0 ? draw_flag_first_colour : draw_flag_second_colour;
            }
            draw_sprite();
            if (p.two_colours) restore_draw_flags();
        }
    }
}
