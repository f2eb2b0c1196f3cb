// The current sprite: drawing code selects a frame of an animation into it,
// writes position, rotation and colour, optionally scales or crops it, then
// paints it; the same record answers hit tests against the mouse. One global
// record, main thread only; its fields are meant to be written directly.
#pragma once
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "render/draw_types.h"
#include "render/sprite_atlas.h"

struct CurrentSprite {
    UvRect uv;
    // Half extents after a centred selection, full size after a corner one,
    // full size while nine-slice is on.
    Vec2 size;
    // The animation's size, halved by a centred selection; used by hit tests.
    Vec2 logical_size;
    Vec2 trim_offset;  // from the position to the quad
    Vec2 pivot;        // rotation pivot relative to the quad centre
    Vec3 position;     // x, y and depth
    float rotation = 0;  // radians counter-clockwise
    Colour colour{1, 1, 1, 1};
    bool nine_slice = false;
    Vec2 nine_slice_base;          // natural size that sets the border width
    float border_fraction = 0.5f;  // of the UV rectangle and of the base
};

extern CurrentSprite current_sprite;

// White, uv = white_texel, everything else zero, nine-slice off, border 0.5.
void reset_current_sprite();

// A corner selection puts the logical box's lower-left corner at the
// position; a centred one its centre, with the pivot set so rotation turns
// the quad about the logical centre. Out-of-range frames select nothing.
void set_sprite_frame(const SpriteAnimation& animation, size_t frame, bool centred);
void set_sprite_first_frame(const SpriteAnimation& animation);
// First frame centred, then nine-slice on with the natural half size as base
// and the size doubled to the full frame size.
void set_sprite_frame_scaled(const SpriteAnimation& animation, float border);
// Evenly spaced frames over the loop length (durations ignored): corner and
// centred selection.
void set_sprite_frame_at_time(const SpriteAnimation& animation, double t);
void set_sprite_frame_at_time_nine_slice(const SpriteAnimation& animation, double t);
// The frame for time t (seconds) from the per-frame durations; frames of
// duration 0 are never chosen. Without `loop` the animation holds its end.
size_t frame_index_at_time(const SpriteAnimation& animation, double t, bool loop);
// Shows one of `variants` for time t: one variant throughout each cycle of the
// variants' common loop period (at most ten minutes), chosen by a hash of the
// cycle number.
void animation_loop_period(std::span<const SpriteAnimation> variants, double t);
// Copies of the animations whose names start with `prefix`, in name order.
std::vector<SpriteAnimation> sprites_with_prefix(const SpriteAnimationLibrary& library, std::string_view prefix);

// Painters.
void draw_sprite();           // centred, rotated
void draw_sprite_top_left();  // anchored at the logical box's lower-left corner, never rotated
// The 3 x 3 grid of a nine-slice panel of current_sprite.size around `centre`.
void emit_nine_slice_quad(Vec3 centre, Vec2 base_half_extents, float border_fraction, float angle);
// A whole nine-slice panel in one call, borders 5% of the animation's size.
void set_sprite_nine_slice(const SpriteAnimation& animation, Vec3 position, Vec2 size);
// Fills exactly the virtual area; the settings stay in current_sprite.
void fill_rect(Colour colour, float z);
void scale_sprite(float sx, float sy);
// Scales while keeping the rotation centre (position + trim + pivot) in place.
void scale_sprite_about_centre(float sx, float sy);
// Positive mx cuts from the left, negative from the right; positive my from
// the bottom, negative from the top. For centred selections.
void crop_sprite(Vec2 margins);

// Hit tests: false while the mouse is outside the client area. `m` is the
// matrix the sprite is drawn under (identity when untransformed); a singular
// one gives false. Bounds are included; margins widen the box.
bool mouse_over_sprite(float margin_x, float margin_y, const Mat4& m);
bool mouse_over_sprite_area(float margin_x, float margin_y, const Mat4& m);
bool mouse_in_rect(Vec2 origin, Vec2 size);
