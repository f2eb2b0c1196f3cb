// The three batch pipelines (depth test with writes, without writes, no depth)
// that every scene draw uses, and draw_batch, which issues one sprite-batch
// command as one draw into the scene framebuffer. Main thread only.
#pragma once
#include <cstdint>
#include <span>

#include "platform/math.h"

// A range of a GL vertex buffer: the buffer, where the range starts in it,
// its size in bytes and the vertex stride (52).
struct VertexBufferView {
    uint32_t buffer = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t stride = 52;
};

// Pixel rectangle with a top-left origin, y down.
struct ScissorRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ScissorRect&) const = default;
};

enum BatchPipeline : int { batch_pipeline_depth = 0, batch_pipeline_no_depth_write = 1, batch_pipeline_no_depth = 2 };

// Bit 33 selects no depth, else bit 32 no depth writes, else the full depth test.
BatchPipeline batch_pipeline_for_flags(uint64_t draw_flags);
// Clip in window fractions (top-left origin; all zero = whole window) to pixels,
// each side computed in single precision and truncated toward zero.
ScissorRect batch_scissor(Rect clip, uint32_t width, uint32_t height);
// A command is drawn only with at least three textures and a non-empty vertex
// range that lies inside the view.
bool batch_draw_is_usable(const VertexBufferView& view, size_t texture_count, uint64_t first_vertex,
                          uint64_t vertex_count);

// Compiles "geometry.vs.glsl" and "geometry_pixel.ps.glsl" and builds the
// vertex layout and sampler; failures are fatal.
void create_batch_pipelines();
void draw_batch(const VertexBufferView& view, std::span<const uint32_t> texture_ids, uint64_t draw_flags, Rect clip,
                uint64_t first_vertex, uint64_t vertex_count);
// Draws issued since start-up (benchmarks and tests).
extern uint64_t batch_draw_calls;
