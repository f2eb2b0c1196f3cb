// Projectiles: records that fly from a start point to a target point, sweep
// their path with a growing circle, hit the closest unit or pierce through
// all, splash, bounce on, leave potion pools and linger before they vanish.
#pragma once
#include <cstdint>
#include <vector>

#include "battle/combat/hits.h"
#include "physics/physics.h"
#include "render/sprite_atlas.h"
#include "state/battle_records.h"

void init_projectile(Projectile& projectile);
void copy_projectile(Projectile& destination, const Projectile& source);
// Once per battle tick; bounce copies join the list after the pass.
void update_projectiles(double dt);
// The projectile's effect on one unit; a bounce copy goes to `new_projectiles`.
void projectile_hit(const Projectile& projectile, int64_t unit_id, std::vector<Projectile>& new_projectiles);
// Impact animation, sound and potion pool at the projectile's position.
void projectile_impact(const Projectile& projectile);
void projectile_splash(float x, float y, const HitRecord& hit, float radius);
void show_ice_prison(Unit& unit);
// The frost hits a freezing projectile scheduled; run every tick for every
// battle unit by the per-unit update.
void update_frost_hits(Unit& unit, double dt);
// The visible projectiles, once per frame by the battlefield draw pass.
void draw_projectiles();

float projectile_closest_hit_callback(b2ShapeId shape, b2Vec2 point, b2Vec2 normal, float fraction, void* context);
float projectile_pierce_callback(b2ShapeId shape, b2Vec2 point, b2Vec2 normal, float fraction, void* context);
bool projectile_splash_callback(Unit& unit, void* context);
