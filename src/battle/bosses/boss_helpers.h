// Small pieces the four bosses' behaviours share: area queries in pixels
// against the battle world, the start of a camera shake, points in a boss's
// turned frame, and painting one frame of a boss's own animation.
#pragma once
#include <cstdint>
#include <string>

#include "battle/units/targeting.h"
#include "physics/physics.h"
#include "render/sprite_atlas.h"

struct Unit;

// Visits the battle units whose bodies overlap the capsule from `a` to `b`
// (one point when they coincide) of `radius`, all in pixels. The query finds
// both sides (collision_query meeting collision_any_unit): the visitor picks
// its victims.
void query_battle_units_along(b2Vec2 a, b2Vec2 b, float radius, UnitVisitor visitor, void* user);
void query_battle_units_around(b2Vec2 point, float radius, UnitVisitor visitor, void* user);

// `v` turned by `angle` radians counter-clockwise.
b2Vec2 rotate_vector(b2Vec2 v, float angle);
// An angle brought into [-pi, pi).
float wrap_angle(float angle);

// The animation `prefix` + `suffix` (an empty one when it does not exist).
const SpriteAnimation& boss_animation(const std::string& prefix, const char* suffix);
// Seconds one pass of the animation lasts.
double animation_seconds(const SpriteAnimation& animation);

// Paints the frame of `animation` at time `t` centred at `centre` (pixels),
// turned by `rotation`, scaled by `scale`, coloured by the unit's status tint.
// Nothing for an animation without frames.
void draw_boss_frame(const Unit& unit, const SpriteAnimation& animation, double t, bool loop, b2Vec2 centre,
                     float depth, float rotation, float scale = 1);
