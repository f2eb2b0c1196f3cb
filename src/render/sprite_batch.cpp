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
    SpriteBatch* batch = current_batch;
    if (!batch) return;
    uint32_t start = batch->open_command_start;
    uint32_t added = uint32_t(batch->vertex_count - start);
    batch->open_command_start = uint32_t(batch->vertex_count);
    if (!batch->commands.empty()) {
        DrawCommand& last = batch->commands.back();
        if (draw_flags_depth_class(last.draw_flags) == draw_flags_depth_class(draw_flags) &&
            last.texture_ids == bound_textures && same_rect(last.scissor, scissor_rect)) {
            last.vertex_count += added;
            return;
        }
    }
    // A close with nothing new under a changed state would only make a draw
    // call that draws nothing.
    if (added == 0) return;
    DrawCommand& command = batch->commands.emplace_back();
    command.first_vertex = start;
    command.vertex_count = added;
    command.texture_ids = bound_textures;
    command.draw_flags = draw_flags;
    command.scissor = scissor_rect;
}

void emit_quad(Vec3 centre, Vec2 half, Colour colour, UvRect uv, float angle, Vec2 pivot) {
    SpriteBatch* batch = current_batch;
    if (!batch) return;
    const bool rotated = !(angle == 0.0f);
    const bool clipping = !clip_stack.empty();

    if (clipping && !rotated) {
        float L = centre.x - half.x, R = centre.x + half.x;
        float B = centre.y - half.y, T = centre.y + half.y;
        float cl = std::max(L, clip_rect.x), cr = std::min(R, clip_rect.x + clip_rect.w);
        float cb = std::max(B, clip_rect.y), ct = std::min(T, clip_rect.y + clip_rect.h);
        if (!(cl < cr) || !(cb < ct)) return;
        if (cl != L || cr != R || cb != B || ct != T) {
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
        }
    }

    // The four corners once, then six vertices in the order (+1, -1),
    // (-1, -1), (+1, +1), (+1, +1), (-1, -1), (-1, +1) of corner signs.
    static constexpr float corner_x[4] = {1, -1, 1, -1};
    static constexpr float corner_y[4] = {-1, -1, 1, 1};
    static constexpr int corner_of_vertex[6] = {0, 1, 2, 2, 1, 3};
    const float u_left = uv.u + uv_inset, u_right = uv.u + uv.w - uv_inset;
    const float v_top = uv.v + uv_inset, v_bottom = uv.v + uv.h - uv_inset;
    const float corner_u[4] = {u_right, u_left, u_right, u_left};
    const float corner_v[4] = {v_bottom, v_bottom, v_top, v_top};

    float sine = 0.0f, cosine = 1.0f;
    if (rotated) scalar_sin_cos(angle, sine, cosine);
    const bool transformed = !transform_stack.empty();
    float px[4], py[4], pz[4];
    for (int c = 0; c < 4; ++c) {
        float ox = corner_x[c] * half.x, oy = corner_y[c] * half.y;
        if (rotated) {
            float dx = ox - pivot.x, dy = oy - pivot.y;
            ox = dx * cosine - dy * sine + pivot.x;
            oy = dx * sine + dy * cosine + pivot.y;
        }
        px[c] = centre.x + ox;
        py[c] = centre.y + oy;
        pz[c] = centre.z;
        if (transformed) apply_transform(px[c], py[c], pz[c]);
    }
    SpriteVertex base;
    set_sprite_vertex(base, 0, 0, 0, colour, 0, 0, uint32_t(draw_flags));
    auto make = [&](SpriteVertex* out) {
        for (int i = 0; i < 6; ++i) {
            const int c = corner_of_vertex[i];
            out[i] = base;
            out[i].position[0] = px[c];
            out[i].position[1] = py[c];
            out[i].position[2] = pz[c];
            out[i].uv[0] = corner_u[c];
            out[i].uv[1] = corner_v[c];
        }
    };

    if (clipping && rotated && !transformed) {
        SpriteVertex quad[6];
        make(quad);
        uint64_t before = batch->vertex_count;
        emit_triangle(quad[0], quad[1], quad[2]);
        emit_triangle(quad[3], quad[4], quad[5]);
        if (batch->vertex_count != before) close_draw_command();
        return;
    }

    uint64_t start = batch->vertex_count;
    if (!reserve_batch_vertices(*batch, start + 6)) return;
    make(batch->vertices + start);
    close_draw_command();
}

void emit_triangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c) {
    SpriteBatch* batch = current_batch;
    if (!batch || !(clip_rect.w > 0.0f) || !(clip_rect.h > 0.0f)) return;
    // Sutherland-Hodgman against the four edges; a triangle gains at most one
    // vertex per edge, the bound of 16 only guards the arrays.
    constexpr int max_polygon = 16;
    SpriteVertex buffers[2][max_polygon];
    buffers[0][0] = a;
    buffers[0][1] = b;
    buffers[0][2] = c;
    int n = 3;
    int from = 0;
    const Rect clip = clip_rect;
    for (int edge = 0; edge < 4; ++edge) {
        const SpriteVertex* in = buffers[from];
        SpriteVertex* out = buffers[from ^ 1];
        int m = 0;
        const SpriteVertex* prev = &in[n - 1];
        float d_prev = edge_distance(edge, *prev, clip);
        for (int i = 0; i < n; ++i) {
            const SpriteVertex& cur = in[i];
            float d_cur = edge_distance(edge, cur, clip);
            bool prev_in = d_prev >= 0.0f, cur_in = d_cur >= 0.0f;
            if (prev_in != cur_in && m < max_polygon) {
                float diff = d_prev - d_cur;
                float t = diff == 0.0f ? 0.0f : d_prev / diff;
                out[m++] = lerp_vertex(*prev, cur, t);
            }
            if (cur_in && m < max_polygon) out[m++] = cur;
            prev = &cur;
            d_prev = d_cur;
        }
        if (m == 0) return;
        n = m;
        from ^= 1;
    }
    if (n < 3) return;
    append_fan(*batch, buffers[from], n);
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
    uint64_t start = batch->vertex_count;
    if (!reserve_batch_vertices(*batch, start + uint64_t(count))) return;
    std::memcpy(batch->vertices + start, triangles, sizeof(SpriteVertex) * size_t(count));
    close_draw_command();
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
