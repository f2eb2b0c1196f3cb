// How a unit looks on the battlefield, in the camp and on the title screen:
// its body with pose, flashes, fades and shadow, a totem's avatar, the health
// bar, and the depths and draw flags the picture is ordered by (a smaller
// depth is nearer the viewer). Drawing only reads the game state. Main
// thread only.
#pragma once
#include <cstdint>
#include <string>

struct Unit;

// Depths of the battlefield (smaller is nearer).
inline constexpr float depth_terrain = 200;
inline constexpr float depth_flying_shadow = 176;
inline constexpr float depth_corpse = 175;
inline constexpr float depth_layer_shadow = 170;
inline constexpr float depth_unit_circle = 163;
inline constexpr float depth_ground_unit = 150;
inline constexpr float depth_flying_unit = 123;
inline constexpr float depth_health_bar = 100;

// Draw-flag bits the pass sets: shadows, and a corpse in its last seconds.
inline constexpr uint64_t draw_flag_shadow = 0x2000;
inline constexpr uint64_t draw_flag_fading_corpse = 0x10000;

// Saves the draw flags and sets `bits` on top; restore_draw_flags undoes it.
void push_draw_flags(uint64_t bits);

// One unit or totem with its selection circle; battle and title screen call it.
void draw_unit(const Unit& unit, bool show_health_bar, float scale, float depth, float shadow_depth,
               float circle_depth);
// The body of a fighter: pose, flashes, fades, shadow, ward, bar and its effects.
void draw_unit_body(const Unit& unit, bool show_health_bar, float scale, float depth, float shadow_depth);
// The sprite key the pose suffixes are appended to; four enemy keys take a
// skin number that changes every 80 levels.
std::string unit_sprite_key(const Unit& unit);
// The avatar of a totem ("wip" for an unfinished row or a missing avatar).
void draw_totem_unit(const Unit& unit, float depth);
// The health bar above a unit: the empty bar and the full bar clipped to the
// health fraction.
void draw_hp_bar(const Unit& unit, float scale, float alpha, float width_factor, float height_factor,
                 float vertical_offset);
