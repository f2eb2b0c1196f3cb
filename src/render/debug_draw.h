// Debug outlines that game code can queue from anywhere, for one frame or for
// a while, and text in the built-in vector line font drawn as solid quads.
// Main thread only.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "render/draw_types.h"

// A closed outline: the last point joins the first.
struct DebugShape {
    Colour colour;
    float lifetime = 0;  // seconds left; 0 for a one-frame shape
    bool one_frame = false;
    std::vector<Vec2> points;  // drawing units
};

extern std::vector<DebugShape> debug_shapes;  // in insertion order

// lifetime <= 0 makes a shape drawn exactly once.
void add_debug_shape(std::vector<Vec2> points, Colour colour, float lifetime);
void add_debug_circle(Vec2 centre, float radius, Colour colour, float lifetime);
// Ages the shapes and drops the expired and one-frame ones; once per frame.
void update_debug_shapes(double dt);
// Lines of thickness 1 around every shape of two or more points.
void draw_debug_shapes(float z);

// How draw_debug_text sizes its letters: by their measured height, or at a
// fixed height of size / 7 units per font pixel.
enum DebugTextMode : int32_t { debug_text_measured = 0, debug_text_fixed_height = 1 };

// Whether draw_debug_text centres the text on `position` along each axis, and
// how it sizes the letters; the defaults start it at `position` at measured size.
struct DebugTextOptions {
    bool centre_x = false;
    bool centre_y = false;
    DebugTextMode mode = debug_text_measured;
};
// Draws `text` into the current batch, ignoring clip and transform. Only line
// breaks and the printable bytes of the font are drawn; every other byte is
// skipped.
void draw_debug_text(std::string_view text, Vec3 position, double size, Colour colour, DebugTextOptions options = {});
// The same text at the same size as draw_debug_text's measuring mode, centred
// both ways on `centre`, but laid on the window's pixel grid (through the
// visible virtual area): each font unit becomes the nearest whole number of
// pixels, at least one, so every stroke is at least a pixel wide and every
// gap stays open however small the window. A text that would then be wider
// than `max_width` keeps the asked size, with each stroke still at least one
// pixel.
void draw_debug_text_on_pixels(std::string_view text, Vec3 centre, double size, Colour colour, float max_width);
