/*
 * Keeps one global sprite record that is filled, adjusted, painted and hit-tested in turn. A
 * selection function picks a frame by index or time and writes its UVs, sizes and trim offset
 * through set_sprite_frame; callers then set position, rotation and colour, may scale or crop, and
 * call a painter that emits quads. Selection decides whether size holds half extents or full size,
 * so a centred selection belongs with draw_sprite and mouse_over_sprite, a corner one with
 * draw_sprite_top_left and mouse_over_sprite_area. Since selections leave position, rotation and
 * colour alone, these carry over from the previous sprite until they are reset or overwritten.
 */
#include "render/current_sprite.h"

#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>

#include "platform/app.h"
#include "platform/mouse_state.h"
#include "platform/virtual_coords.h"
#include "render/sprite_batch.h"

CurrentSprite current_sprite;

namespace {

// Longest common loop period of the portrait variants: ten minutes.
constexpr uint64_t longest_cycle_ms = 600000;

// Scrambles a cycle number so that neighbouring cycles pick variants without an obvious pattern,
// while the same cycle gives the same result every time. Without the added constant cycle 0 would
// hash to 0, as the shift and multiply steps keep zero at zero.
uint32_t mix_cycle(uint64_t k) {
    uint32_t h = uint32_t(k ^ (k >> 32)) + 0x9E3779B9u;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// The period in seconds of a loop length. The division heads the chain of
// frame selection, and a frame asks for few distinct lengths, so the last
// one is kept.
double loop_period(uint32_t loop_length) {
    static uint32_t last_length = 0;
    static double last_period = 0.0;
    if (loop_length != last_length) {
        last_length = loop_length;
        last_period = loop_length / 1000.0;
    }
    return last_period;
}

// Needs at least one frame, which the callers check, because the last index is size - 1. With 8
// frames and a loop length of 800, t = 2.05 lies 0.45 s into its third cycle, index 4.5, so frame
// 4. A t of -0.05 wraps to 0.75 s and gives frame 7.
size_t evenly_spaced_frame(const SpriteAnimation& animation, double t) {
    const double period = loop_period(animation.loop_length);
    if (!(period > 0.0)) return 0;
    // t modulo the period, in [0, period). This runs for every animated
    // sprite of a frame, so whole cycles are counted with an integer
    // conversion rather than floor or fmod, both slow on baseline x86-64.
    double cycles = t / period;
    double r;
    // The limit keeps the conversion inside the int64_t range, which ends near 9.2e18.
    if (std::fabs(cycles) < 4.0e18) {
        int64_t whole = int64_t(cycles);
        // The conversion truncates toward zero; stepping down makes it a floor for negative times.
        if (double(whole) > cycles) --whole;
        r = t - double(whole) * period;
    } else {
        r = std::fmod(t, period);
    }
    // fmod keeps the sign of t, and rounding in the subtraction can land just outside the range,
    // so both ends are corrected.
    if (r < 0.0) r += period;
    if (r >= period) r -= period;
    double index = r / period * double(animation.frames.size());
    size_t last = animation.frames.size() - 1;
    // index is not negative and below `last` here, so the signed conversion,
    // one instruction, gives what the unsigned one would.
    return index >= double(last) ? last : size_t(int64_t(index));
}

// The mouse in drawing units, through the inverse of `m`. False when `m` is
// singular.
bool mouse_in_sprite_space(const Mat4& m, float& px, float& py) {
    Mat4 inverse;
    float determinant = 0.0f;
    bool invertible = matrix_inverse(m, inverse, &determinant);
    // Nearly flat matrices count as singular too: scaling x and y by 0.0005 gives a determinant of
    // 2.5e-7, below the limit. px and py are not written then, so callers must test the result
    // first.
    if (!invertible || std::fabs(determinant) < 1e-6f) return false;
    float x = float(window_to_virtual_x(mouse_x)), y = float(window_to_virtual_y(mouse_y));
    const auto& a = inverse.m;
    // The point is taken at z = 0, so row 2 of the inverse plays no part.
    float tx = x * a[0][0] + y * a[1][0] + a[3][0];
    float ty = x * a[0][1] + y * a[1][1] + a[3][1];
    float tw = x * a[0][3] + y * a[1][3] + a[3][3];
    px = tx / tw;
    py = ty / tw;
    return true;
}

}  // namespace

void reset_current_sprite() {
    current_sprite = CurrentSprite{};
    current_sprite.uv = white_texel;
}

// Selects one frame, placing its trimmed quad inside the animation's logical box. Trim is measured
// from the top left while y points up, hence the flip by H. A 40 x 20 frame trimmed by (10, 5) in
// a 100 x 80 animation gets offset (10, 55) and size (40, 20) as a corner selection; centred, it
// gets offset (-20, 25), half size (20, 10) and pivot (20, -25). The nine-slice flag is not
// touched, so callers set it themselves.
void set_sprite_frame(const SpriteAnimation& animation, size_t frame_index, bool centred) {
    if (frame_index >= animation.frames.size()) return;
    const SpriteFrame& frame = animation.frames[frame_index];
    const float W = float(animation.width), H = float(animation.height);
    // A frame with a zero width or height takes the animation's size for both.
    const bool own_size = frame.width != 0 && frame.height != 0;
    const float fw = own_size ? float(frame.width) : W, fh = own_size ? float(frame.height) : H;
    const float ox = float(frame.trim_x), oy = float(frame.trim_y);
    CurrentSprite& s = current_sprite;
    s.uv = frame.uv;
    s.pivot = {0, 0};
    if (centred) {
        s.logical_size = {W / 2, H / 2};
        s.size = {fw / 2, fh / 2};
        s.trim_offset = {ox + fw / 2 - W / 2, H / 2 - oy - fh / 2};
        s.pivot = {-s.trim_offset.x, -s.trim_offset.y};
    } else {
        s.logical_size = {W, H};
        s.size = {fw, fh};
        s.trim_offset = {ox, H - (oy + fh)};
    }
}

void set_sprite_first_frame(const SpriteAnimation& animation) {
    if (animation.frames.empty()) return;
    set_sprite_frame(animation, 0, true);
    current_sprite.nine_slice = false;
}

void set_sprite_frame_scaled(const SpriteAnimation& animation, float border) {
    CurrentSprite& s = current_sprite;
    if (!animation.frames.empty()) {
        set_sprite_frame(animation, 0, true);
        // The base must be copied before the doubling: it stays the half size from which the
        // border width is worked out. An empty animation keeps the old sizes but still turns
        // nine-slice on.
        s.nine_slice_base = s.size;
        s.size = {s.size.x * 2, s.size.y * 2};
    }
    s.border_fraction = border;
    s.nine_slice = true;
}

void set_sprite_frame_at_time(const SpriteAnimation& animation, double t) {
    if (animation.frames.empty()) return;
    set_sprite_frame(animation, evenly_spaced_frame(animation, t), false);
    current_sprite.nine_slice = false;
}

// Differs from set_sprite_frame_at_time only in the centred selection; nine-slice ends up off here
// as well.
void set_sprite_frame_at_time_nine_slice(const SpriteAnimation& animation, double t) {
    if (animation.frames.empty()) return;
    set_sprite_frame(animation, evenly_spaced_frame(animation, t), true);
    current_sprite.nine_slice = false;
}

// Walks the running sum of durations until it passes the time. For durations 100, 0, 200 and loop
// length 300, t = 0.35 looping is 50 ms and gives frame 0, while t = 5 without looping is held at
// 299 ms and gives frame 2. If the durations sum to less than the loop length, the last timed
// frame fills the gap.
size_t frame_index_at_time(const SpriteAnimation& animation, double t, bool loop) {
    const uint32_t loop_length = animation.loop_length;
    if (animation.frames.empty() || loop_length == 0) return 0;
    double ms = t > 0.0 ? t * 1000.0 : 0.0;
    // One millisecond short of the end, because the fmod below would wrap the full length back to
    // 0.
    if (!loop && ms >= double(loop_length)) ms = double(loop_length - 1);
    ms = std::fmod(ms, double(loop_length));
    uint64_t sum = 0;
    size_t last_timed = 0;
    for (size_t i = 0; i < animation.frames.size(); ++i) {
        uint32_t duration = animation.frames[i].duration;
        if (duration == 0) continue;
        sum += duration;
        last_timed = i;
        if (double(sum) > ms) return i;
    }
    return last_timed;
}

void animation_loop_period(std::span<const SpriteAnimation> variants, double t) {
    if (variants.empty()) return;
    uint64_t period = 1;
    bool has_period = true;
    for (const SpriteAnimation& animation : variants) {
        uint64_t d = animation.loop_length ? animation.loop_length : 1;
        // Grows period into the least common multiple: lengths 800 and 1200 give q = 2 and a
        // period of 2400. A cycle therefore ends where every variant's loop ends, and a change of
        // variant cuts no loop short.
        uint64_t q = period / std::gcd(period, d);
        // The division is tested before d * q is formed, so the product cannot overflow. Lengths
        // 400000 and 600000 would need 1200000 and are refused; cycle then stays 0 and one variant
        // is shown for all times.
        if (q == 0 || longest_cycle_ms / q < d || d * q > longest_cycle_ms) {
            has_period = false;
            break;
        }
        period = d * q;
    }
    double ms = t > 0.0 ? t * 1000.0 : 0.0;
    uint64_t cycle = 0;
    if (has_period) {
        uint64_t whole = uint64_t(std::floor(ms));
        cycle = whole / period;
        ms = double(whole % period);
    }
    const SpriteAnimation& chosen = variants[mix_cycle(cycle) % variants.size()];
    if (chosen.frames.empty()) return;
    set_sprite_frame(chosen, frame_index_at_time(chosen, ms / 1000.0, true), false);
    current_sprite.nine_slice = false;
}

std::vector<SpriteAnimation> sprites_with_prefix(const SpriteAnimationLibrary& library, std::string_view prefix) {
    std::string low(prefix), high(prefix);
    // Strings compare bytes as unsigned, so 0xFF sorts after any other byte and the range ends
    // behind the last name with the prefix: "orc" takes in "orc_walk" but not "ord".
    high.push_back('\xFF');
    std::vector<SpriteAnimation> found;
    for (auto it = library.lower_bound(low), end = library.lower_bound(high); it != end; ++it)
        found.push_back(it->second);
    return found;
}

// Hands size to emit_quad as half extents, which is what a centred selection leaves there. A
// nine-slice panel is given no pivot and turns about its own centre.
void draw_sprite() {
    const CurrentSprite& s = current_sprite;
    Vec3 centre{s.position.x + s.trim_offset.x, s.position.y + s.trim_offset.y, s.position.z};
    if (s.nine_slice)
        emit_nine_slice_quad(centre, s.nine_slice_base, s.border_fraction, s.rotation);
    else
        emit_quad(centre, s.size, s.colour, s.uv, s.rotation, s.pivot);
}

void draw_sprite_top_left() {
    const CurrentSprite& s = current_sprite;
    // Here size is the full size, so it is halved for emit_quad and the centre moves by the same
    // half from the lower-left corner.
    Vec2 half{s.size.x / 2, s.size.y / 2};
    Vec3 centre{s.position.x + s.trim_offset.x + half.x, s.position.y + s.trim_offset.y + half.y, s.position.z};
    if (s.nine_slice)
        emit_nine_slice_quad(centre, {s.nine_slice_base.x / 2, s.nine_slice_base.y / 2}, s.border_fraction, 0.0f);
    else
        emit_quad(centre, half, s.colour, s.uv, 0.0f);
}

// Cuts the panel into cells whose borders keep a fixed width while the middle stretches. Base (30,
// 20) with fraction 0.1 gives borders 6 wide and 4 high; a 200 x 100 panel then has its columns at
// -100, -94, 94 and 100. Panel size, UVs and colour come from current_sprite, not from the
// arguments.
void emit_nine_slice_quad(Vec3 centre, Vec2 base, float f, float angle) {
    if (!current_batch) return;
    const CurrentSprite& s = current_sprite;
    const float cw = s.size.x, ch = s.size.y;
    const UvRect uv = s.uv;
    const float bx = 2 * base.x * f, by = 2 * base.y * f;
    const float xs[4] = {-cw / 2, bx - cw / 2, cw / 2 - bx, cw / 2};
    const float us[4] = {uv.u, uv.u + uv.w * f, uv.u + uv.w * (1 - f), uv.u + uv.w};
    const float ys[4] = {-ch / 2, by - ch / 2, ch / 2 - by, ch / 2};
    // v grows downward: the bottom row takes the last rows of the texture.
    const float vs[4] = {uv.v + uv.h, uv.v + uv.h * (1 - f), uv.v + uv.h * f, uv.v};
    float sine = 0.0f, cosine = 1.0f;
    if (angle != 0.0f) scalar_sin_cos(angle, sine, cosine);
    for (int row = 0; row < 3; ++row) {
        float h = ys[row + 1] - ys[row];
        if (!(h > 0.0f)) continue;
        for (int col = 0; col < 3; ++col) {
            float w = xs[col + 1] - xs[col];
            // The middle column vanishes when the panel is no wider than its two borders, so empty
            // or negative cells are left out; rows are treated alike.
            if (!(w > 0.0f)) continue;
            float cx = (xs[col] + xs[col + 1]) / 2, cy = (ys[row] + ys[row + 1]) / 2;
            // The cell centre turns about the panel centre and the quad by the same angle about
            // its own, so the grid moves as one rigid piece.
            Vec3 cell{centre.x + cx * cosine - cy * sine, centre.y + cx * sine + cy * cosine, centre.z};
            UvRect cell_uv{us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]};
            emit_quad(cell, {w / 2, h / 2}, s.colour, cell_uv, angle);
        }
    }
}

void set_sprite_nine_slice(const SpriteAnimation& animation, Vec3 position, Vec2 size) {
    reset_current_sprite();
    if (!animation.frames.empty()) set_sprite_frame(animation, 0, false);
    CurrentSprite& s = current_sprite;
    s.nine_slice = true;
    s.border_fraction = 0.05f;
    s.nine_slice_base = {float(animation.width), float(animation.height)};
    s.position = position;
    // Has to follow the selection, which writes the frame's own size into this field.
    s.size = size;
    draw_sprite_top_left();
    reset_current_sprite();
}

void fill_rect(Colour colour, float z) {
    CurrentSprite& s = current_sprite;
    s = CurrentSprite{};
    s.uv = white_texel;
    s.colour = colour;
    const float hw = float(virtual_half_width), hh = float(virtual_half_height);
    s.position = {-hw, -hh, z};
    s.size = {2 * hw, 2 * hh};
    draw_sprite_top_left();
}

void scale_sprite(float sx, float sy) {
    if (sx == 1.0f && sy == 1.0f) return;
    CurrentSprite& s = current_sprite;
    // Scaling the offsets along with the sizes keeps the position itself fixed, so the sprite
    // grows away from it. The nine-slice base is included, so borders scale too.
    for (Vec2* v : {&s.size, &s.trim_offset, &s.logical_size, &s.nine_slice_base, &s.pivot}) {
        v->x *= sx;
        v->y *= sy;
    }
}

void scale_sprite_about_centre(float sx, float sy) {
    if (sx == 1.0f && sy == 1.0f) return;
    CurrentSprite& s = current_sprite;
    float cx = s.trim_offset.x + s.pivot.x, cy = s.trim_offset.y + s.pivot.y;
    // Moves the position by what the scaled offsets add. With x 100, trim 10, pivot 5 and sx 2, x
    // becomes 85 and the new offsets sum to 30, so the centre stays at 115. The nine-slice base is
    // left alone here, so borders keep their width.
    s.position.x += cx - cx * sx;
    s.position.y += cy - cy * sy;
    for (Vec2* v : {&s.size, &s.logical_size, &s.trim_offset, &s.pivot}) {
        v->x *= sx;
        v->y *= sy;
    }
}

void crop_sprite(Vec2 margins) {
    const float mx = margins.x, my = margins.y;
    if (mx == 0.0f && my == 0.0f) return;
    CurrentSprite& s = current_sprite;
    const float sx = s.size.x, sy = s.size.y;
    // Size holds half extents, so a cut of |mx| takes half of it off and moves the centre by mx /
    // 2. With half width 50 and mx = 20, the half width becomes 40, the centre moves 10 and the UV
    // loses a fifth from its left. Nothing is clamped: margins must stay below the full width and
    // height.
    s.size = {sx - std::fabs(mx) / 2, sy - std::fabs(my) / 2};
    const float c = std::cos(s.rotation), sn = std::sin(s.rotation);
    // The shift follows the sprite's own turned axes, so the uncut edges stay in place under
    // rotation.
    s.position.x += c * mx / 2 - sn * my / 2;
    s.position.y += c * my / 2 + sn * mx / 2;
    const float du = s.uv.w * std::fabs(mx) / (2 * sx);
    s.uv.w -= du;
    if (mx >= 0.0f) s.uv.u += du;
    const float dv = s.uv.h * std::fabs(my) / (2 * sy);
    s.uv.h -= dv;
    // v grows downward, so cutting the top moves the start of the range, while cutting the bottom
    // only shortens it.
    if (my <= 0.0f) s.uv.v += dv;
}

bool mouse_over_sprite(float mx, float my, const Mat4& m) {
    float px, py;
    if (!mouse_in_client || !mouse_in_sprite_space(m, px, py)) return false;
    const CurrentSprite& s = current_sprite;
    // logical_size is already halved by a centred selection, whereas a nine-slice size is full.
    // Rotation and trim are ignored, so the tested box stays upright around the position.
    Vec2 half = s.nine_slice ? Vec2{s.size.x / 2, s.size.y / 2} : s.logical_size;
    const float X = s.position.x, Y = s.position.y;
    return X - half.x - mx <= px && px <= X + half.x + mx && Y - half.y - my <= py && py <= Y + half.y + my;
}

bool mouse_over_sprite_area(float mx, float my, const Mat4& m) {
    float px, py;
    if (!mouse_in_client || !mouse_in_sprite_space(m, px, py)) return false;
    const CurrentSprite& s = current_sprite;
    // Takes the sizes as full extents from the lower-left corner, so it suits corner selections.
    Vec2 S = s.nine_slice ? s.size : s.logical_size;
    const float X = s.position.x, Y = s.position.y;
    return X - mx <= px && px <= X + S.x + mx && Y - my <= py && py <= Y + S.y + my;
}

bool mouse_in_rect(Vec2 origin, Vec2 size) {
    if (!mouse_in_client) return false;
    double x = window_to_virtual_x(mouse_x), y = window_to_virtual_y(mouse_y);
    return origin.x <= x && x <= origin.x + size.x && origin.y <= y && y <= origin.y + size.y;
}
