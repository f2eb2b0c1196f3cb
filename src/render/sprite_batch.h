// The immediate-mode sprite batch: drawing code appends coloured, textured
// triangles to a CPU-side vertex list under a small global draw state (clip,
// transform, flag and scissor stacks). Runs of triangles that share depth
// class, textures and scissor merge into one DrawCommand, so flag changes alone
// never cost a draw call. Main thread only.
//
// Coordinates are drawing units: the virtual area centred on the origin, y up;
// z is a depth value. Angles are radians counter-clockwise.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "render/draw_types.h"

// The vertex format of the batch pipelines; six per quad, no index buffer.
struct SpriteVertex {
    float position[3];  // after rotation and transform
    float colour[4];
    float uv[2];        // v grows downward in the texture
    float normal[3];    // always (0, 0, -1)
    uint32_t flags;     // low 32 bits of draw_flags when the vertex was made
};
static_assert(sizeof(SpriteVertex) == 52);
static_assert(offsetof(SpriteVertex, colour) == 12 && offsetof(SpriteVertex, uv) == 28 &&
              offsetof(SpriteVertex, normal) == 36 && offsetof(SpriteVertex, flags) == 48);

// Fills a vertex with the constant normal (0, 0, -1).
inline void set_sprite_vertex(SpriteVertex& out, float x, float y, float z, const Colour& c, float u, float v,
                              uint32_t flags) {
    out.position[0] = x;
    out.position[1] = y;
    out.position[2] = z;
    out.colour[0] = c.r;
    out.colour[1] = c.g;
    out.colour[2] = c.b;
    out.colour[3] = c.a;
    out.uv[0] = u;
    out.uv[1] = v;
    out.normal[0] = 0.0f;
    out.normal[1] = 0.0f;
    out.normal[2] = -1.0f;
    out.flags = flags;
}

struct DrawCommand {
    uint32_t first_vertex = 0;  // within its own batch
    uint32_t vertex_count = 0;  // a multiple of 3
    std::vector<uint32_t> texture_ids;
    uint64_t draw_flags = 0;
    // Window fractions, origin at the top-left corner, y down; all zero means
    // the whole window.
    Rect scissor;
};

// Owns its vertex array, which grows to powers of two and keeps its capacity
// when the batch is emptied, so a frame after the first allocates nothing.
// Invariant after every close_draw_command: open_command_start ==
// vertex_count and the commands cover every vertex in order.
struct SpriteBatch {
    SpriteVertex* vertices = nullptr;
    uint64_t vertex_count = 0;
    uint64_t capacity = 0;
    uint32_t open_command_start = 0;
    std::vector<DrawCommand> commands;

    SpriteBatch() = default;
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;
    SpriteBatch(SpriteBatch&& other) noexcept;
    SpriteBatch& operator=(SpriteBatch&& other) noexcept;
    ~SpriteBatch();
};

// Bits 33 and 32 pick the pipeline (depth class) of a command; the low 32
// bits only ride in the vertices as shader input.
constexpr uint64_t draw_flag_no_depth = 0x200000000ull;        // depth class 0
constexpr uint64_t draw_flag_no_depth_write = 0x100000000ull;  // depth class 1
constexpr uint64_t draw_flag_text = 0x1800;
constexpr uint64_t draw_flag_interface = 0x4000;
// The two passes of a two-coloured sprite: the first tints its whole shape,
// the second only its near-white parts, so one sprite shows a glow of one
// colour around a core of the other.
constexpr uint64_t draw_flag_first_colour = 0x40000;
constexpr uint64_t draw_flag_second_colour = 0x80000;

// 0 no depth test, 1 depth test without writes, 2 depth test and writes.
int draw_flags_depth_class(uint64_t flags);

// The global draw state. A null current_batch turns every emit into a no-op.
extern SpriteBatch* current_batch;
extern std::vector<uint32_t> bound_textures;  // normally three copies of the atlas id
extern uint64_t draw_flags;
extern std::vector<uint64_t> draw_flag_stack;
extern Rect clip_rect;  // all zero while clip_stack is empty
extern std::vector<Rect> clip_stack;
extern Mat4 current_transform;  // identity while transform_stack is empty
extern std::vector<Mat4> transform_stack;
extern Rect scissor_rect;  // window fractions as in DrawCommand
extern std::vector<Rect> scissor_stack;
// The centre of the first frame of the "white" sprite with width and height
// 0: the texture coordinates of every solid fill. Set by asset loading.
extern UvRect white_texel;

// Pushes the intersection with the current clip rectangle (a disjoint one
// gives width or height 0, under which nothing draws).
void push_clip_rect(Rect rect);
void pop_clip_rect();
// Pushes top x m: with row vectors the new matrix applies after the ones beneath.
void push_transform(const Mat4& m);
void pop_transform();
void save_draw_flags();
void restore_draw_flags();
void push_scissor_rect(Rect rect);
void pop_scissor_rect();

// Helpers over any stack of 32-bit values or ids (the interface's overlay
// stack); they never touch draw_flags.
template <typename T>
bool draw_flag_stack_top_is(const std::vector<T>& stack, T value) {
    return !stack.empty() && stack.back() == value;
}
template <typename T>
bool draw_flag_stack_contains(const std::vector<T>& stack, T value) {
    for (const T& v : stack)
        if (v == value) return true;
    return false;
}
template <typename T>
void pop_draw_flags(std::vector<T>& stack) {
    if (!stack.empty()) stack.pop_back();
}

// Sets the vertex count to n, growing the array to the next power of two when
// needed. Callers write vertices old count .. n - 1 themselves and must call
// close_draw_command afterwards. Returns false, leaving the batch as it was,
// when the array cannot grow (out of memory, or more vertices than a command
// can address); callers then drop what they meant to draw.
bool reserve_batch_vertices(SpriteBatch& batch, uint64_t n);
// Empties the batch for a new frame, keeping its capacity.
void clear_sprite_batch(SpriteBatch& batch);
// Reallocation used to grow vertex arrays; tests replace it to make growth fail.
extern void* (*sprite_batch_realloc)(void* block, size_t bytes);

// Covers the vertices emitted since the last close with a command, extending
// the last one when depth class, textures and scissor all match.
void close_draw_command();

// One quad. Unrotated quads under a clip rectangle are clipped on the CPU with
// their texture rectangle shrunk in proportion; rotated ones are cut into a
// polygon unless a transform is pushed. `pivot` is relative to the centre.
void emit_quad(Vec3 centre, Vec2 half_extents, Colour colour, UvRect uv, float angle, Vec2 pivot = {});
// emit_quad without rotation, leaving the command open: a run of quads under
// one draw state (the glyphs of a text) ends with one close_draw_command,
// which makes the same commands as closing after each quad.
void emit_quad_unclosed(const Vec3& centre, const Vec2& half_extents, const Colour& colour, const UvRect& uv);
// Three finished vertices clipped against clip_rect and appended as a fan.
// Draws nothing without a clip rectangle; does not close a command.
void emit_triangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c);
// The quad with the clockwise sector from twelve o'clock to fraction x 360
// degrees left out (cooldown sweeps). Nothing for fraction >= 1, the whole
// quad for fraction <= 0. Unrotated; clipped and transformed as emit_quad
// does an unrotated quad, so the sweep always covers the quad's own area.
void emit_partial_quad(Vec3 centre, Vec2 half_extents, Colour colour, UvRect uv, float fraction);
void draw_line(Vec3 a, Vec3 b, float thickness, Colour colour);
void draw_dashed_line(Vec3 a, Vec3 b, float thickness, Colour colour, float dash, float gap);
// Black bars over the parts of the window outside the virtual area.
void draw_view_margins(float z);
