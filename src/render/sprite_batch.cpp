#include "render/sprite_batch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/app.h"
#include "platform/virtual_coords.h"

SpriteBatch* current_batch = nullptr;
std::vector<uint32_t> bound_textures;
uint64_t draw_flags = 0;
std::vector<uint64_t> draw_flag_stack;
Rect clip_rect;
std::vector<Rect> clip_stack;
Mat4 current_transform = mat4_identity();
std::vector<Mat4> transform_stack;
Rect scissor_rect;
std::vector<Rect> scissor_stack;
UvRect white_texel;

void* (*sprite_batch_realloc)(void* block, size_t bytes) = std::realloc;

namespace {

// Half a texel of a 2^23-wide texture: keeps sampling inside the rectangle.
constexpr float uv_inset = 1.1920929e-7f;
// Commands address vertices with 32 bits.
constexpr uint64_t max_batch_vertices = std::numeric_limits<uint32_t>::max();

// Row vector (x, y, z, 1) times the current transform, divided by w.
inline void apply_transform(float& x, float& y, float& z) {
    const auto& m = current_transform.m;
    float tx = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
    float ty = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
    float tz = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
    float tw = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
    x = tx / tw;
    y = ty / tw;
    z = tz / tw;
}

bool same_rect(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// The float fields of a vertex (position, colour, uv, normal) as one array.
constexpr int vertex_floats = 12;
inline float* floats_of(SpriteVertex& v) { return v.position; }
inline const float* floats_of(const SpriteVertex& v) { return v.position; }

SpriteVertex lerp_vertex(const SpriteVertex& p, const SpriteVertex& c, float t) {
    SpriteVertex out;
    const float* a = floats_of(p);
    const float* b = floats_of(c);
    float* o = floats_of(out);
    for (int i = 0; i < vertex_floats; ++i) o[i] = a[i] + (b[i] - a[i]) * t;
    out.flags = p.flags;
    return out;
}

// Signed distance of a vertex inside one clip edge (inside when >= 0).
float edge_distance(int edge, const SpriteVertex& v, const Rect& clip) {
    switch (edge) {
        case 0: return v.position[0] - clip.x;
        case 1: return clip.x + clip.w - v.position[0];
        case 2: return v.position[1] - clip.y;
        default: return clip.y + clip.h - v.position[1];
    }
}

// Appends a polygon as the fan (0, 1, 2), (0, 2, 3), ...
void append_fan(SpriteBatch& batch, const SpriteVertex* poly, int n) {
    uint64_t start = batch.vertex_count;
    uint64_t added = uint64_t(n - 2) * 3;
    if (!reserve_batch_vertices(batch, start + added)) return;
    SpriteVertex* out = batch.vertices + start;
    for (int i = 1; i + 1 < n; ++i) {
        *out++ = poly[0];
        *out++ = poly[i];
        *out++ = poly[i + 1];
    }
}

// Sutherland-Hodgman against the four edges of `clip`: the polygon of n
// vertices in buffers[from] ends in buffers[from] again (from may flip), and
// its vertex count is returned, under 3 when nothing is left. A triangle
// gains at most one vertex per edge; the bound of 16 only guards the arrays.
constexpr int max_polygon = 16;
int clip_polygon(SpriteVertex (&buffers)[2][max_polygon], int n, Rect clip, int& from) {
    for (int edge = 0; edge < 4; ++edge) {
        const SpriteVertex* in = buffers[from];
        float d[max_polygon];
        int inside = 0;
        for (int i = 0; i < n; ++i) {
            d[i] = edge_distance(edge, in[i], clip);
            inside += d[i] >= 0.0f;
        }
        if (inside == 0) return 0;
        // Wholly inside this edge: the polygon passes through unchanged.
        if (inside == n) continue;
        SpriteVertex* out = buffers[from ^ 1];
        int m = 0;
        int prev = n - 1;
        for (int i = 0; i < n; ++i) {
            bool prev_in = d[prev] >= 0.0f, cur_in = d[i] >= 0.0f;
            if (prev_in != cur_in && m < max_polygon) {
                float diff = d[prev] - d[i];
                float t = diff == 0.0f ? 0.0f : d[prev] / diff;
                out[m++] = lerp_vertex(in[prev], in[i], t);
            }
            if (cur_in && m < max_polygon) out[m++] = in[i];
            prev = i;
        }
        n = m;
        from ^= 1;
    }
    return n;
}

// Corner signs of a quad, in the order (+1, -1), (-1, -1), (+1, +1), (-1, +1);
// its six vertices take corners 0, 1, 2, 2, 1, 3.
constexpr float corner_x[4] = {1, -1, 1, -1};
constexpr float corner_y[4] = {-1, -1, 1, 1};

// The four finished corners of a quad: position and texture coordinates.
struct QuadCorners {
    float x[4], y[4], z[4];
    float u[4], v[4];
};

// Writes the six vertices of a quad straight into `out`: corners 0, 1, 2, 2,
// 1, 3, each field written once.
inline void write_quad(SpriteVertex* out, const QuadCorners& q, const Colour& colour, uint32_t flags) {
    auto corner = [&](SpriteVertex& v, int c) {
        set_sprite_vertex(v, q.x[c], q.y[c], q.z[c], colour, q.u[c], q.v[c], flags);
    };
    corner(out[0], 0);
    corner(out[1], 1);
    corner(out[2], 2);
    corner(out[3], 2);
    corner(out[4], 1);
    corner(out[5], 3);
}

// The six vertices of an unrotated, untransformed quad, written from its
// box with the same corners and texture inset as write_quad.
inline void write_box(SpriteVertex* out, Vec3 centre, Vec2 half, const UvRect& uv, const Colour& colour,
                      uint32_t flags) {
    const float left = centre.x - half.x, right = centre.x + half.x;
    const float bottom = centre.y - half.y, top = centre.y + half.y;
    const float u_left = uv.u + uv_inset, u_right = uv.u + uv.w - uv_inset;
    const float v_top = uv.v + uv_inset, v_bottom = uv.v + uv.h - uv_inset;
    const float z = centre.z;
    set_sprite_vertex(out[0], right, bottom, z, colour, u_right, v_bottom, flags);
    set_sprite_vertex(out[1], left, bottom, z, colour, u_left, v_bottom, flags);
    set_sprite_vertex(out[2], right, top, z, colour, u_right, v_top, flags);
    set_sprite_vertex(out[3], right, top, z, colour, u_right, v_top, flags);
    set_sprite_vertex(out[4], left, bottom, z, colour, u_left, v_bottom, flags);
    set_sprite_vertex(out[5], left, top, z, colour, u_left, v_top, flags);
}

// Room for `count` more vertices at the end of the batch, or null when the
// array cannot grow.
inline SpriteVertex* append_vertices(SpriteBatch& batch, uint64_t count) {
    const uint64_t start = batch.vertex_count;
    if (start + count <= batch.capacity) {
        batch.vertex_count = start + count;
        return batch.vertices + start;
    }
    return reserve_batch_vertices(batch, start + count) ? batch.vertices + start : nullptr;
}

// Cuts an unrotated quad to clip_rect, shrinking its texture rectangle in
// proportion. False when nothing of it is left. Inlined, so that the quad
// it edits stays in registers.
[[gnu::always_inline]] inline bool clip_quad(Vec3& centre, Vec2& half, UvRect& uv) {
    float L = centre.x - half.x, R = centre.x + half.x;
    float B = centre.y - half.y, T = centre.y + half.y;
    float cl = std::max(L, clip_rect.x), cr = std::min(R, clip_rect.x + clip_rect.w);
    float cb = std::max(B, clip_rect.y), ct = std::min(T, clip_rect.y + clip_rect.h);
    if (!(cl < cr) || !(cb < ct)) return false;
    if (cl == L && cr == R && cb == B && ct == T) return true;
    float width = R - L, height = T - B;
    if (width > 0.0f && height > 0.0f) {
        float left = (cl - L) / width, right = (cr - L) / width;
        float top = 1.0f - (ct - B) / height, bottom = 1.0f - (cb - B) / height;
        uv.u += uv.w * left;
        uv.w *= right - left;
        uv.v += uv.h * top;
        uv.h *= bottom - top;
    }
    centre.x = (cl + cr) * 0.5f;
    centre.y = (cb + ct) * 0.5f;
    half.x = (cr - cl) * 0.5f;
    half.y = (ct - cb) * 0.5f;
    return true;
}

// True when the triangle clipper would keep every corner as it is: a clip
// rectangle with area and each corner inside all four edges, by the same
// distances the clipper computes.
inline bool corners_inside_clip(const QuadCorners& q) {
    const Rect clip = clip_rect;
    if (!(clip.w > 0.0f) || !(clip.h > 0.0f)) return false;
    bool inside = true;
    for (int c = 0; c < 4; ++c) {
        inside &= q.x[c] - clip.x >= 0.0f;
        inside &= clip.x + clip.w - q.x[c] >= 0.0f;
        inside &= q.y[c] - clip.y >= 0.0f;
        inside &= clip.y + clip.h - q.y[c] >= 0.0f;
    }
    return inside;
}

// Element by element: for three ids this beats the memcmp call behind ==.
bool same_textures(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// True when the current draw state may extend `last` instead of opening a
// new command.
inline bool continues_command(const DrawCommand& last) {
    return draw_flags_depth_class(last.draw_flags) == draw_flags_depth_class(draw_flags) &&
           same_textures(last.texture_ids, bound_textures) && same_rect(last.scissor, scissor_rect);
}

// Opens a command over the vertices from `start`; kept out of line so that
// the usual close, which extends the last command, stays short.
[[gnu::noinline]] void open_command(SpriteBatch& batch, uint32_t start, uint32_t added) {
    // A close with nothing new under a changed state would only make a draw
    // call that draws nothing.
    if (added == 0) return;
    DrawCommand& command = batch.commands.emplace_back();
    command.first_vertex = start;
    command.vertex_count = added;
    command.texture_ids = bound_textures;
    command.draw_flags = draw_flags;
    command.scissor = scissor_rect;
}

// Covers the vertices since the open-command start: the last command grows
// when the draw state still matches it, otherwise a new one opens.
inline void close_command(SpriteBatch& batch) {
    const uint32_t start = batch.open_command_start;
    const uint32_t added = uint32_t(batch.vertex_count - start);
    batch.open_command_start = uint32_t(batch.vertex_count);
    if (!batch.commands.empty() && continues_command(batch.commands.back()))
        batch.commands.back().vertex_count += added;
    else
        open_command(batch, start, added);
}

// Texture corners with the inset that keeps sampling inside the rectangle.
inline void set_quad_uv(QuadCorners& q, const UvRect& uv) {
    const float u_left = uv.u + uv_inset, u_right = uv.u + uv.w - uv_inset;
    const float v_top = uv.v + uv_inset, v_bottom = uv.v + uv.h - uv_inset;
    q.u[0] = u_right, q.u[1] = u_left, q.u[2] = u_right, q.u[3] = u_left;
    q.v[0] = v_bottom, q.v[1] = v_bottom, q.v[2] = v_top, q.v[3] = v_top;
}

// Appends an unrotated quad, clipped and transformed by the draw state,
// without closing a command. False when nothing was appended. Inlined into
// both callers, which pass it their state in registers.
[[gnu::always_inline]] inline bool append_unrotated(SpriteBatch& batch, Vec3 centre, Vec2 half, UvRect uv, const Colour& colour,
                             uint32_t flags, bool clipping, bool transformed) {
    if (clipping && !clip_quad(centre, half, uv)) return false;
    SpriteVertex* out = append_vertices(batch, 6);
    if (!out) return false;
    if (!transformed) {
        // The common case, written straight from the box.
        write_box(out, centre, half, uv, colour, flags);
        return true;
    }
    QuadCorners q;
    set_quad_uv(q, uv);
    const float left = centre.x - half.x, right = centre.x + half.x;
    const float bottom = centre.y - half.y, top = centre.y + half.y;
    q.x[0] = right, q.x[1] = left, q.x[2] = right, q.x[3] = left;
    q.y[0] = bottom, q.y[1] = bottom, q.y[2] = top, q.y[3] = top;
    for (int c = 0; c < 4; ++c) {
        q.z[c] = centre.z;
        apply_transform(q.x[c], q.y[c], q.z[c]);
    }
    write_quad(out, q, colour, flags);
    return true;
}

// A quad cut by the clip rectangle: its two triangles through the triangle
// clipper, closing a command only when something is left.
void emit_clipped_quad(SpriteBatch& batch, const QuadCorners& q, const Colour& colour, uint32_t flags) {
    SpriteVertex quad[6];
    write_quad(quad, q, colour, flags);
    uint64_t before = batch.vertex_count;
    emit_triangle(quad[0], quad[1], quad[2]);
    emit_triangle(quad[3], quad[4], quad[5]);
    if (batch.vertex_count != before) close_command(batch);
}

}  // namespace

SpriteBatch::SpriteBatch(SpriteBatch&& other) noexcept
    : vertices(std::exchange(other.vertices, nullptr)),
      vertex_count(std::exchange(other.vertex_count, 0)),
      capacity(std::exchange(other.capacity, 0)),
      open_command_start(std::exchange(other.open_command_start, 0)),
      commands(std::move(other.commands)) {}

SpriteBatch& SpriteBatch::operator=(SpriteBatch&& other) noexcept {
    if (this != &other) {
        std::free(vertices);
        vertices = std::exchange(other.vertices, nullptr);
        vertex_count = std::exchange(other.vertex_count, 0);
        capacity = std::exchange(other.capacity, 0);
        open_command_start = std::exchange(other.open_command_start, 0);
        commands = std::move(other.commands);
    }
    return *this;
}

SpriteBatch::~SpriteBatch() { std::free(vertices); }

int draw_flags_depth_class(uint64_t flags) {
    if (flags & draw_flag_no_depth) return 0;
    if (flags & draw_flag_no_depth_write) return 1;
    return 2;
}

void push_clip_rect(Rect rect) {
    if (!clip_stack.empty()) {
        const Rect& top = clip_stack.back();
        float x = std::max(rect.x, top.x);
        float y = std::max(rect.y, top.y);
        float w = std::max(0.0f, std::min(rect.x + rect.w, top.x + top.w) - x);
        float h = std::max(0.0f, std::min(rect.y + rect.h, top.y + top.h) - y);
        rect = {x, y, w, h};
    }
    clip_stack.push_back(rect);
    clip_rect = rect;
}

void pop_clip_rect() {
    if (!clip_stack.empty()) clip_stack.pop_back();
    clip_rect = clip_stack.empty() ? Rect{} : clip_stack.back();
}

void push_transform(const Mat4& m) {
    transform_stack.push_back(transform_stack.empty() ? m : mat4_multiply(transform_stack.back(), m));
    current_transform = transform_stack.back();
}

void pop_transform() {
    if (!transform_stack.empty()) transform_stack.pop_back();
    current_transform = transform_stack.empty() ? mat4_identity() : transform_stack.back();
}

void save_draw_flags() { draw_flag_stack.push_back(draw_flags); }

void restore_draw_flags() {
    if (draw_flag_stack.empty()) return;
    draw_flags = draw_flag_stack.back();
    draw_flag_stack.pop_back();
}

void push_scissor_rect(Rect rect) {
    scissor_stack.push_back(rect);
    scissor_rect = rect;
}

void pop_scissor_rect() {
    if (!scissor_stack.empty()) scissor_stack.pop_back();
    scissor_rect = scissor_stack.empty() ? Rect{} : scissor_stack.back();
}

bool reserve_batch_vertices(SpriteBatch& batch, uint64_t n) {
    if (n > batch.capacity) {
        if (n > max_batch_vertices) return false;
        uint64_t capacity = std::bit_ceil(n);
        void* grown = sprite_batch_realloc(batch.vertices, size_t(capacity) * sizeof(SpriteVertex));
        if (!grown) return false;
        batch.vertices = static_cast<SpriteVertex*>(grown);
        batch.capacity = capacity;
    }
    batch.vertex_count = n;
    return true;
}

void clear_sprite_batch(SpriteBatch& batch) {
    batch.vertex_count = 0;
    batch.open_command_start = 0;
    batch.commands.clear();
}

void close_draw_command() {
    if (current_batch) close_command(*current_batch);
}

void emit_quad(Vec3 centre, Vec2 half, Colour colour, UvRect uv, float angle, Vec2 pivot) {
    SpriteBatch* batch = current_batch;
    if (!batch) return;
    const bool clipping = !clip_stack.empty();
    const bool transformed = !transform_stack.empty();
    const uint32_t flags = uint32_t(draw_flags);
    if (angle == 0.0f) {
        if (append_unrotated(*batch, centre, half, uv, colour, flags, clipping, transformed)) close_command(*batch);
        return;
    }

    // Rotated (NaN counts as rotated).
    QuadCorners q;
    set_quad_uv(q, uv);
    float sine, cosine;
    scalar_sin_cos(angle, sine, cosine);
    for (int c = 0; c < 4; ++c) {
        float dx = corner_x[c] * half.x - pivot.x, dy = corner_y[c] * half.y - pivot.y;
        q.x[c] = centre.x + (dx * cosine - dy * sine + pivot.x);
        q.y[c] = centre.y + (dx * sine + dy * cosine + pivot.y);
        q.z[c] = centre.z;
    }
    if (transformed)
        for (int c = 0; c < 4; ++c) apply_transform(q.x[c], q.y[c], q.z[c]);

    // A rotated quad wholly inside the clip rectangle would come out of the
    // triangle clipper unchanged, so only one that crosses an edge takes it.
    if (clipping && !transformed && !corners_inside_clip(q)) {
        emit_clipped_quad(*batch, q, colour, flags);
        return;
    }

    SpriteVertex* out = append_vertices(*batch, 6);
    if (!out) return;
    write_quad(out, q, colour, flags);
    close_command(*batch);
}

void emit_quad_unclosed(const Vec3& centre, const Vec2& half_extents, const Colour& colour, const UvRect& uv) {
    SpriteBatch* batch = current_batch;
    if (!batch) return;
    append_unrotated(*batch, centre, half_extents, uv, colour, uint32_t(draw_flags), !clip_stack.empty(),
                     !transform_stack.empty());
}

void emit_triangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c) {
    SpriteBatch* batch = current_batch;
    if (!batch || !(clip_rect.w > 0.0f) || !(clip_rect.h > 0.0f)) return;
    SpriteVertex buffers[2][max_polygon];
    buffers[0][0] = a;
    buffers[0][1] = b;
    buffers[0][2] = c;
    int from = 0;
    const int n = clip_polygon(buffers, 3, clip_rect, from);
    if (n >= 3) append_fan(*batch, buffers[from], n);
}

void emit_partial_quad(Vec3 centre, Vec2 half, Colour colour, UvRect uv, float fraction) {
    SpriteBatch* batch = current_batch;
    if (!batch || !(fraction < 1.0f)) return;
    if (!(fraction > 0.0f)) {
        emit_quad(centre, half, colour, uv, 0.0f);
        return;
    }
    constexpr float two_pi = 6.2831855f;
    constexpr float octant = 0.7853982f;
    constexpr float tiny = 1e-20f;
    constexpr float huge = 3.4028235e38f;
    // Clockwise from the top middle.
    const Vec2 outline[9] = {{0, half.y},  {half.x, half.y},   {half.x, 0},  {half.x, -half.y}, {0, -half.y},
                             {-half.x, -half.y}, {-half.x, 0}, {-half.x, half.y}, {0, half.y}};
    float sweep = std::fmod(fraction * two_pi, two_pi);
    if (sweep < 0.0f) sweep += two_pi;

    const float inv_hx = half.x > tiny ? 1.0f / half.x : 1.0f;
    const float inv_hy = half.y > tiny ? 1.0f / half.y : 1.0f;
    const float edge_u = uv.w > tiny ? uv_inset / uv.w : 0.0f;
    const float edge_v = uv.h > tiny ? uv_inset / uv.h : 0.0f;
    const uint32_t flags = uint32_t(draw_flags);
    auto vertex_at = [&](SpriteVertex& out, Vec2 p) {
        float su = 0.5f + p.x * inv_hx * 0.5f;
        float sv = 0.5f - p.y * inv_hy * 0.5f;
        if (su <= 0.0f) su = edge_u;
        else if (su >= 1.0f) su = 1.0f - edge_u;
        if (sv <= 0.0f) sv = edge_v;
        else if (sv >= 1.0f) sv = 1.0f - edge_v;
        set_sprite_vertex(out, centre.x + p.x, centre.y + p.y, centre.z, colour, uv.u + uv.w * su, uv.v + uv.h * sv,
                   flags);
    };

    SpriteVertex middle;
    set_sprite_vertex(middle, centre.x, centre.y, centre.z, colour, uv.u + uv.w * 0.5f, uv.v + uv.h * 0.5f, flags);
    SpriteVertex triangles[24];
    int count = 0;
    for (int i = 0; i < 8; ++i) {
        if (float(i + 1) * octant <= sweep) continue;
        Vec2 first = outline[i];
        if (!(float(i) * octant >= sweep)) {
            float s = std::sin(sweep), c = std::cos(sweep);
            float rx = std::fabs(s) > tiny ? half.x / std::fabs(s) : huge;
            float ry = std::fabs(c) > tiny ? half.y / std::fabs(c) : huge;
            float r = std::min(rx, ry);
            first = {r * s, r * c};
        }
        triangles[count++] = middle;
        vertex_at(triangles[count++], first);
        vertex_at(triangles[count++], outline[i + 1]);
    }
    // The sweep lies on its own quad whatever the draw state: it is clipped
    // and transformed as emit_quad does an unrotated quad, the clip first.
    const bool clipping = !clip_stack.empty();
    const bool transformed = !transform_stack.empty();
    const uint64_t start = batch->vertex_count;
    if (!clipping) {
        if (!reserve_batch_vertices(*batch, start + uint64_t(count))) return;
        SpriteVertex* out = batch->vertices + start;
        std::memcpy(out, triangles, sizeof(SpriteVertex) * size_t(count));
        if (transformed)
            for (int i = 0; i < count; ++i) apply_transform(out[i].position[0], out[i].position[1], out[i].position[2]);
    } else if (clip_rect.w > 0.0f && clip_rect.h > 0.0f) {
        for (int t = 0; t < count; t += 3) {
            SpriteVertex buffers[2][max_polygon];
            std::copy(triangles + t, triangles + t + 3, buffers[0]);
            int from = 0;
            const int n = clip_polygon(buffers, 3, clip_rect, from);
            if (n < 3) continue;
            SpriteVertex* polygon = buffers[from];
            if (transformed)
                for (int i = 0; i < n; ++i)
                    apply_transform(polygon[i].position[0], polygon[i].position[1], polygon[i].position[2]);
            append_fan(*batch, polygon, n);
        }
    }
    if (batch->vertex_count != start) close_command(*batch);
}

void draw_line(Vec3 a, Vec3 b, float thickness, Colour colour) {
    float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    Vec3 middle{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
    emit_quad(middle, {length * 0.5f, thickness * 0.5f}, colour, white_texel, std::atan2(dy, dx));
}

void draw_dashed_line(Vec3 a, Vec3 b, float thickness, Colour colour, float dash, float gap) {
    if (!(dash > 0.0f) || !(gap > 0.0f)) return;
    float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    float flat_length = std::sqrt(dx * dx + dy * dy);
    float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    Vec3 dir{};
    if (length != 0.0f) dir = {dx / length, dy / length, dz / length};
    auto along = [&](float s) { return Vec3{a.x + dir.x * s, a.y + dir.y * s, a.z + dir.z * s}; };
    for (float s = 0.0f; s < flat_length; s += dash + gap)
        draw_line(along(s), along(std::min(s + dash, flat_length)), thickness, colour);
}

void draw_view_margins(float z) {
    VirtualRect r = visible_virtual_rect();
    const float hw = float(virtual_half_width), hh = float(virtual_half_height);
    const Colour black{0, 0, 0, 1};
    if (-hw > r.x)
        emit_quad({r.x + (-hw - r.x) / 2, r.y + r.h / 2, z}, {(-hw - r.x) / 2, r.h / 2}, black, white_texel, 0.0f);
    if (r.x + r.w > hw)
        emit_quad({hw + (r.w - 2 * hw) / 4, r.y + r.h / 2, z}, {(r.w - 2 * hw) / 4, r.h / 2}, black, white_texel,
                  0.0f);
    if (-hh > r.y)
        emit_quad({r.x + r.w / 2, r.y + (-hh - r.y) / 2, z}, {r.w / 2, (-hh - r.y) / 2}, black, white_texel, 0.0f);
    if (r.y + r.h > hh)
        emit_quad({r.x + r.w / 2, hh + (r.h - 2 * hh) / 4, z}, {r.w / 2, (r.h - 2 * hh) / 4}, black, white_texel,
                  0.0f);
}
