// The battlefield draw pass: one sprite batch holds the whole picture of a
// frame (terrain tiles, the camp or the battlefield with all that lives on
// it, effects, floating texts, then the interface and the debug shapes) and
// is handed to the renderer once. The picture is ordered by depth, a smaller
// depth nearer the viewer; units are visited in id order and sorted by the
// depth their height on the field gives them. The pass only reads the game
// state. Main thread only.
#pragma once
#include <cstdint>

#include "battle/presentation/unit_drawing.h"
#include "render/frame_view.h"
#include "render/sprite_batch.h"

struct TiledLayer;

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
