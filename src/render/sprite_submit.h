// Hand-over of the frame's sprite batches to whatever draws them. The batch
// code lays the batches out in one vertex buffer and lists the draws; a back
// end copies the slices into its own upload memory and issues one draw per
// call. Without an installed back end the frame is recorded in
// recorded_sprite_frame, which headless runs and tests read.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "render/sprite_batch.h"

// Vertices of one batch and where they go in the frame's vertex buffer.
struct SpriteVertexSlice {
    const SpriteVertex* vertices = nullptr;
    uint64_t count = 0;
    uint64_t first = 0;  // destination index in the frame's buffer
};

// One command of one batch, its first vertex made absolute in the frame buffer.
struct SpriteDrawCall {
    const DrawCommand* command = nullptr;
    uint64_t first_vertex = 0;
};

// Valid only during the back-end call: the pointers refer into the batches.
struct SpriteSubmission {
    uint64_t total_vertices = 0;  // size of the frame buffer, 52 bytes each
    std::vector<SpriteVertexSlice> slices;
    std::vector<SpriteDrawCall> draws;
};

using SpriteBackEnd = void (*)(const SpriteSubmission& submission);
// Installs the back end; null restores the recording one.
void set_sprite_back_end(SpriteBackEnd back_end);

// Lays out the non-null batches in order and hands them to the back end. The
// batches themselves are not changed. Batches without commands take no room
// in the copy but their vertices count towards the total.
void submit_sprite_batch(std::span<SpriteBatch* const> batches);

struct RecordedSpriteDraw {
    std::vector<uint32_t> texture_ids;
    uint64_t draw_flags = 0;
    Rect scissor;
    uint64_t first_vertex = 0;
    uint32_t vertex_count = 0;
};

// What the recording back end saw last.
struct RecordedSpriteFrame {
    uint64_t submissions = 0;
    std::vector<SpriteVertex> vertices;  // the whole frame buffer
    std::vector<RecordedSpriteDraw> draws;
};
extern RecordedSpriteFrame recorded_sprite_frame;
