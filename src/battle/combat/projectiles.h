// Projectiles: records that fly from a start point to a target point, sweep
// their path with a growing circle, hit the closest unit or pierce through
// all, splash, bounce on, leave potion pools and linger before they vanish.
#pragma once
#include <cstdint>
#include <vector>

#include "battle/combat/hits.h"
#include "physics/physics.h"
#include "render/sprite_atlas.h"

struct PierceHit {
    float x = 0, y = 0;  // px
    int64_t unit_id = 0;
};

struct Projectile {
    float position[2] = {0, 0};  // px
    float heading = 0;           // radians of the last movement step
    int32_t path = 0;            // 0 straight, 1 wave, others stand still
    uint8_t visible = 1;
    float colour[4] = {1, 1, 1, 1};
    SpriteAnimation flight_animation;
    SpriteAnimation impact_animation;
    int32_t impact_sound = 0;
    uint8_t face_heading = 1;
    HitRecord hit;  // its side decides which units it can touch
    float speed = 1;  // px/s
    float start_point[2] = {0, 0};
    float target_point[2] = {0, 0};
    uint8_t no_stop = 0;  // flies on past its target point
    float hit_radius_start = 0, hit_radius_grow_time = 0, hit_radius_end = 0;  // px, s, px; end 0: no sweep
    float splash_radius = 0;  // px; 0 a direct hit only
    float impact_size = 0;
    float sprite_offset[2] = {0, 0};
    float crop = 0;  // px cut from the sprite's left, shrinking in flight
    float linger_time = 0, linger_clock = 0;
    uint8_t lingering = 0;
    uint8_t potion = 0;
    int32_t potion_kind = 0;
    float potion_radius = 0, potion_duration = 0;
    int64_t potion_source_card_id = -1;
    double potion_amount = 0;
    double potion_value = 1;
    uint8_t pierce = 0;
    std::vector<PierceHit> pierce_hits;
    uint32_t bounce_count = 0;
    std::vector<int64_t> bounce_list;
    float age = 0;
    float wave_amplitude = 0, wave_frequency = 0;
    uint8_t two_colours = 0;
    float colour_a[4] = {0, 0, 0, 0};
    float colour_b[4] = {0, 0, 0, 0};
    uint8_t freezing = 0;
    uint8_t slowing = 0;
};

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
