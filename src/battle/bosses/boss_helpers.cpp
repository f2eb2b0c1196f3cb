/*
 * Gives the boss code pixel-based area queries, angle maths and a painter for a single animation
 * frame. The queries run against the battle world in game_state; the painter works through the
 * shared current sprite and overwrites what it held.
 */
#include "battle/bosses/boss_helpers.h"

#include <cmath>

#include "battle/collision_categories.h"
#include "battle/presentation/battle_effects.h"
#include "battle/presentation/named_effects.h"
#include "platform/random.h"
#include "render/camera.h"
#include "render/current_sprite.h"
#include "state/game_state.h"

namespace {

constexpr double two_pi_d = 6.283185307179586;

}  // namespace

void query_battle_units_along(b2Vec2 a, b2Vec2 b, float radius, UnitVisitor visitor, void* user) {
    // The physics world works in metres at 20 px each, so a radius of 200 px becomes 10.
    const b2Vec2 points[2] = {a * (1.0f / 20), b * (1.0f / 20)};
    const b2ShapeProxy proxy = b2MakeProxy(points, a == b ? 1 : 2, radius / 20);
    b2QueryFilter filter = b2DefaultQueryFilter();
    filter.categoryBits = collision_query;
    filter.maskBits = collision_any_unit;
    query_units_in_area(proxy, filter, game_state.battle_units, game_state.battle_world, visitor, user);
}

void query_battle_units_around(b2Vec2 point, float radius, UnitVisitor visitor, void* user) {
    // Equal end points reduce the capsule to a circle.
    query_battle_units_along(point, point, radius, visitor, user);
}

b2Vec2 rotate_vector(b2Vec2 v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

float wrap_angle(float angle) {
    // An angle of 3.5 shifts to 6.64, loses one full turn and comes back as -2.78.
    const float two_pi = float(two_pi_d);
    const float shifted = angle + float(two_pi_d / 2);
    return shifted - two_pi * std::floor(shifted / two_pi) - float(two_pi_d / 2);
}

const SpriteAnimation& boss_animation(const std::string& prefix, const char* suffix) {
    return sprite_animation_named(prefix + suffix);
}

// loop_length is in milliseconds: 1500 gives 1.5 s.
double animation_seconds(const SpriteAnimation& animation) { return animation.loop_length * 0.001; }

void draw_boss_frame(const Unit& unit, const SpriteAnimation& animation, double t, bool loop, b2Vec2 centre,
                     float depth, float rotation, float scale) {
    // The reset comes before the early return, so an empty animation leaves no earlier sprite's
    // state behind.
    reset_current_sprite();
    if (animation.frames.empty()) return;
    set_sprite_frame(animation, frame_index_at_time(animation, t, loop), true);
    if (scale != 1) scale_sprite_about_centre(scale, scale);
    Colour tint;
    if (unit_status_tint(unit, tint)) current_sprite.colour = {tint.r, tint.g, tint.b, 1};
    current_sprite.position = {centre.x, centre.y, depth};
    current_sprite.rotation = rotation;
    draw_sprite();
}
