/*
 * Packs the frame's batches end to end into one vertex range, rebases each command onto it, and
 * passes the shared submission to the installed back end or the recorder.
 */
#include "render/sprite_submit.h"

#include <algorithm>

RecordedSpriteFrame recorded_sprite_frame;

namespace {

SpriteBackEnd installed_back_end = nullptr;
// Kept across frames so a steady frame allocates nothing here.
SpriteSubmission submission;

void record_submission(const SpriteSubmission& s) {
    RecordedSpriteFrame& r = recorded_sprite_frame;
    ++r.submissions;
    // Zero-filled first because slices may not reach the end: vertices of command-less batches
    // count in the total but are never copied.
    r.vertices.assign(s.total_vertices, SpriteVertex{});
    for (const SpriteVertexSlice& slice : s.slices)
        std::copy_n(slice.vertices, slice.count, r.vertices.begin() + std::ptrdiff_t(slice.first));
    r.draws.clear();
    for (const SpriteDrawCall& call : s.draws) {
        const DrawCommand& c = *call.command;
        // Textures, flags and scissor are copied, so the record outlives the batches.
        r.draws.push_back({c.texture_ids, c.draw_flags, c.scissor, call.first_vertex, c.vertex_count});
    }
}

}  // namespace

void set_sprite_back_end(SpriteBackEnd back_end) { installed_back_end = back_end; }

void submit_sprite_batch(std::span<SpriteBatch* const> batches) {
    submission.total_vertices = 0;
    submission.slices.clear();
    submission.draws.clear();
    for (const SpriteBatch* batch : batches)
        if (batch) submission.total_vertices += batch->vertex_count;

    uint64_t written = 0;
    for (const SpriteBatch* batch : batches) {
        if (!batch || batch->commands.empty()) continue;
        submission.slices.push_back({batch->vertices, batch->vertex_count, written});
        // With batches of 6 and 12 vertices, the second's command at 6 lands at 6 + 6 = 12.
        for (const DrawCommand& command : batch->commands)
            submission.draws.push_back({&command, written + command.first_vertex});
        written += batch->vertex_count;
    }
    (installed_back_end ? installed_back_end : record_submission)(submission);
}
