// The battlefield draw pass: one sprite batch holds the whole picture of a
// frame (terrain tiles, the camp or the battlefield with all that lives on
// it, effects, floating texts, then the interface and the debug shapes) and
// is handed to the renderer once. The picture is ordered by depth, a smaller
// depth nearer the viewer; units are visited in id order and sorted by the
// depth their height on the field gives them. The pass only reads the game
// state. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "render/frame_view.h"
#include "render/sprite_batch.h"

struct Unit;
struct TiledLayer;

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

// What the renderer takes of this frame: the camera, the zoom (only the
// battle's vendor views zoom) and the screen effect of the seventh trial.
FrameView battle_frame_view();

// The frame's pass: records the scene and submits the batch.
void draw_game_scene();
// The recording part of draw_game_scene, without the submit (benchmarks and
// tests read game_scene_batch afterwards).
void record_game_scene();
const SpriteBatch& game_scene_batch();

// The visible part of every layer of the current terrain map.
void draw_tile_map();
// One layer over the cells [first, end) (columns wrap around the map, rows
// outside draw nothing). `shadow_side` -1, 0 or +1 shifts a shadow copy.
void draw_tile_layer(const TiledLayer& layer, float depth, int32_t first_column, int32_t first_row,
                     int32_t end_column, int32_t end_row, bool shadow_copy, int32_t shadow_side);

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
