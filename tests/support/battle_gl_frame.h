// The set-up the battlefield's GL tests share: a hidden 960 x 540 window in
// which one drawing unit is one pixel (the virtual area is the window, its
// centre the origin, y upward), the generated archive's graphics, and one
// frame drawn through the real sprite batch and renderer, read back and
// written as a PNG under the build folder for a look by eye. The frame the
// game itself draws (its scene and the interface over it) is
// draw_battle_frame. Only the engine's headers are included here: the
// content's, the game state's and the game's stay in battle_gl_frame.cpp, so
// a drawing test of the engine sees its own layer.
#pragma once
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frame_driver.h"
#include "platform/math.h"
#include "platform/virtual_coords.h"
#include "platform/window.h"
#include "render/current_sprite.h"
#include "render/draw_types.h"
#include "render/renderer.h"
#include "render/sprite_batch.h"

namespace battle_gl {

constexpr int width = 960, height = 540;
constexpr Colour background{0.1f, 0.12f, 0.16f, 1};

struct Rgb {
    int r, g, b;
};

// The window, the archive's graphics and an empty game state. Call from
// SetUpTestSuite under ASSERT_NO_FATAL_FAILURE. A window of another size
// than 960 x 540 fits the 960 x 540 area the way the game does (the pixel
// helpers below then do not apply).
void open_window(const char* title, int window_w = width, int window_h = height);

// A battle view as the game presents it: the window (as open_window), the
// real unit definitions, and a presented battle on level 1's wastelands with
// the camera on the battlefield's origin and no test screen over the
// interface. Returns the view's centre in world pixels, which the picture's
// centre shows. Call from SetUpTestSuite under ASSERT_NO_FATAL_FAILURE.
void open_battle_view(const char* title, Vec2& centre, int window_w = width, int window_h = height);

// Starts a batch over the atlas with the background filled; the caller
// draws, then hands the batch to submit_frame_batch.
void begin_frame_batch(SpriteBatch& batch);
void submit_frame_batch(SpriteBatch& batch);

// Draws one frame with `scene` and returns its pixels (RGBA, top row first);
// the PNG is build/<name>_<pid>.png.
std::vector<uint8_t> draw_frame(void (*scene)(), const std::string& name);
// One frame of the game's scene drawn as the game draws it: the camp, title
// or battlefield of the game mode with all that lives on it, and the
// interface over it. As draw_frame.
std::vector<uint8_t> draw_battle_frame(const std::string& name);

// The pixel at drawing point (x, y).
inline Rgb pixel(const std::vector<uint8_t>& frame, float x, float y) {
    const int column = int(std::floor(x + width / 2.0f)), row = int(std::floor(height / 2.0f - y));
    const uint8_t* q = &frame[(size_t(row) * width + size_t(column)) * 4];
    return {q[0], q[1], q[2]};
}
// The pixel at world point (x, y) of a battle view centred on `centre`.
inline Rgb world_pixel(const std::vector<uint8_t>& frame, Vec2 centre, float x, float y) {
    return pixel(frame, x - centre.x, y - centre.y);
}

inline bool is_background(Rgb c) {
    return std::abs(c.r - 26) <= 3 && std::abs(c.g - 31) <= 3 && std::abs(c.b - 41) <= 3;
}

}  // namespace battle_gl
