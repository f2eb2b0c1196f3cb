// Drawing primitives of the generated art: a float canvas with premultiplied
// colour, shapes given by their signed distance (so every edge is smoothed
// over one pixel), an outline pass and additive glow. Figures are described
// in a local frame (unit = half the sprite's smaller side, +x forward, the
// origin at the sprite centre) and placed with a Place.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
};

Rgb scaled(Rgb c, float f);
Rgb mixed(Rgb a, Rgb b, float t);  // t = 0: a, 1: b

struct V2 {
    float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
inline float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline float length(V2 a) { return std::sqrt(dot(a, a)); }
inline V2 rotated(V2 a, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return {a.x * c - a.y * s, a.x * s + a.y * c};
}

struct ArtCanvas {
    int w, h;
    std::vector<float> px;  // premultiplied RGBA in 0..1
    ArtCanvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_) * 4, 0.0f) {}
    float alpha(int x, int y) const {
        return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : px[(size_t(y) * w + x) * 4 + 3];
    }
    // Paints colour c with coverage `a` over what is there.
    void over(int x, int y, Rgb c, float a);
    // Adds light without covering (glows, sparks); keeps alpha at least `a`.
    void add(int x, int y, Rgb c, float a);
    std::vector<uint8_t> rgba8() const;
};

// Where a figure goes: local point p maps to centre + rotated(p, angle) * scale
// (pixels). scale is in pixels per local unit.
struct Place {
    V2 centre;
    float scale = 1;
    float angle = 0;
    V2 at(V2 p) const { return centre + rotated(p, angle) * scale; }
    float len(float l) const { return l * scale; }
    Place moved(V2 local_offset, float turn = 0, float zoom = 1) const {
        return {at(local_offset), scale * zoom, angle + turn};
    }
};
Place canvas_place(const ArtCanvas& cv);  // centre of the canvas, unit = half the smaller side

// Shapes (coordinates in the local frame of `pl`). `alpha` scales coverage.
void fill_circle(ArtCanvas& cv, const Place& pl, V2 c, float r, Rgb col, float alpha = 1);
void fill_ellipse(ArtCanvas& cv, const Place& pl, V2 c, float rx, float ry, float turn, Rgb col, float alpha = 1);
// A segment with round ends (limbs, shafts, bands); r0 at a, r1 at b.
void fill_capsule(ArtCanvas& cv, const Place& pl, V2 a, V2 b, float r0, float r1, Rgb col, float alpha = 1);
void fill_polygon(ArtCanvas& cv, const Place& pl, const std::vector<V2>& pts, Rgb col, float alpha = 1);
void fill_ring(ArtCanvas& cv, const Place& pl, V2 c, float r, float thickness, Rgb col, float alpha = 1);
// An arc of a ring from angle a0 to a1 (radians, counter-clockwise in image space as +y is down).
void fill_arc(ArtCanvas& cv, const Place& pl, V2 c, float r, float thickness, float a0, float a1, Rgb col,
              float alpha = 1);
// A soft radial light added on top.
void add_glow(ArtCanvas& cv, const Place& pl, V2 c, float r, Rgb col, float strength = 1);
// A five (or n) pointed star.
void fill_star(ArtCanvas& cv, const Place& pl, V2 c, float r_out, float r_in, int points, float turn, Rgb col,
               float alpha = 1);

// A dark ring one pixel wide around everything at least half opaque.
void outline(ArtCanvas& cv, Rgb colour = {24, 18, 14});
// Multiplies every pixel's colour (not alpha) towards `tint` by t; alpha by `fade`.
void tint_all(ArtCanvas& cv, Rgb tint, float t, float fade = 1);

// Deterministic hash of a string, for per-name variety that never changes.
uint32_t name_hash(const std::string& s);
// The words of a name: split at '-', '_' and digits kept as their own words.
std::vector<std::string> name_words(const std::string& name);
bool has_word(const std::vector<std::string>& words, const char* w);
// Any of the words starts with `prefix` ("fire" matches "fireball").
bool has_word_prefix(const std::vector<std::string>& words, const char* prefix);

// Text of stb_easy_font at an integer scale, top-left at (x, y) in pixels.
void draw_text(ArtCanvas& cv, int x, int y, const std::string& text, Rgb colour, int scale = 1);
int text_width(const std::string& text);  // pixels at scale 1
