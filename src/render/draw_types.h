// Small value types shared by every drawing module: a point with depth, an
// RGBA colour and a rectangle of texture coordinates.
#pragma once

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

// r, g, b, a in 0..1.
struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

// A colour from 0..255 channels, as the art and text colours are written.
constexpr Colour rgb(int r, int g, int b, float a = 1.0f) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

// u, v of the top-left corner and the width and height, in atlas texture
// coordinates (v grows downward).
struct UvRect {
    float u = 0, v = 0, w = 0, h = 0;
};
