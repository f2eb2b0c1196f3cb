/*
 * Builds the GL program, samplers and vertex array for scene drawing once, then turns each usable
 * batch command into one glDrawArrays call. create_batch_pipelines has to run first with a GL
 * context current, since draw_batch silently drops commands while the program is 0. For a command,
 * draw_batch checks the vertex range, derives the scissor and depth state from the clip and the
 * flags, points the attributes into the given buffer, binds textures and frame constants, and
 * draws. Depth, blend, cull and scissor state are set on every draw, so none of them carries over
 * from the previous batch.
 */
#include "render/batch_pipelines.h"

#include <epoxy/gl.h>

#include <cfloat>
#include <cstdio>

#include "platform/app.h"
#include "platform/fatal_error.h"
#include "render/gl_shaders.h"
#include "render/renderer.h"

uint64_t batch_draw_calls = 0;

namespace {

// One row of depth state, picked with a BatchPipeline value as the index, so the rows of the table
// below must stay in enum order. With the test off GL writes no depth either, whatever the mask
// says.
struct DepthState {
    bool test;
    bool write;
    GLenum compare;
};
// Depth is cleared to 0 and a greater depth is nearer, so greater-or-equal
// lets the nearer draw win and, at equal depth, the later one.
constexpr DepthState batch_depth_states[3] = {
    {true, true, GL_GEQUAL},
    {true, false, GL_GEQUAL},
    {false, false, GL_ALWAYS},
};

GLuint batch_program = 0;
GLuint batch_vertex_array = 0;
GLuint batch_sampler = 0;         // linear, wrap: the one-slot sampler heap
GLuint shadow_compare_sampler = 0;  // the static comparison sampler
GLint root_flags_location = -1;

// Texture units: t0-t2 on 0-2 (sampled with the batch sampler), the shadow
// map on 3 (comparison sampler). The frame constants use block bindings 1
// (matrices) and 2 (the tail of the image).
constexpr GLuint shadow_unit = 3;

}  // namespace

BatchPipeline batch_pipeline_for_flags(uint64_t flags) {
    if (flags & (1ull << 33)) return batch_pipeline_no_depth;
    if (flags & (1ull << 32)) return batch_pipeline_no_depth_write;
    return batch_pipeline_depth;
}

ScissorRect batch_scissor(Rect clip, uint32_t width, uint32_t height) {
    if (clip.x == 0.0f && clip.y == 0.0f && clip.w == 0.0f && clip.h == 0.0f)
        return {0, 0, int32_t(width), int32_t(height)};
    // Each edge is scaled on its own, not as a corner plus a size. A clip of x 0.25, y 0.5, w 0.5,
    // h 0.25 in a 1280 x 720 window gives left 320, top 360, right 960, bottom 540.
    float w = float(width), h = float(height);
    return {int32_t(clip.x * w), int32_t(clip.y * h), int32_t((clip.x + clip.w) * w), int32_t((clip.y + clip.h) * h)};
}

bool batch_draw_is_usable(const VertexBufferView& view, size_t texture_count, uint64_t first_vertex,
                          uint64_t vertex_count) {
    if (texture_count < 3 || vertex_count == 0 || view.size == 0 || view.stride == 0) return false;
    // Rounds down, so a partial vertex at the end does not count. 5200 bytes at stride 52 hold 100
    // vertices: first 97 with count 3 passes, count 4 fails. Subtracting from the capacity avoids
    // the overflow that first_vertex + vertex_count could have.
    uint64_t capacity = view.size / view.stride;
    return first_vertex <= capacity && vertex_count <= capacity - first_vertex;
}

void create_batch_pipelines() {
    glGenSamplers(1, &batch_sampler);
    glSamplerParameteri(batch_sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(batch_sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glSamplerParameteri(batch_sampler, axis, GL_REPEAT);
    const float white[4] = {1, 1, 1, 1};
    glSamplerParameterfv(batch_sampler, GL_TEXTURE_BORDER_COLOR, white);
    glSamplerParameterf(batch_sampler, GL_TEXTURE_MIN_LOD, 0.0f);
    glSamplerParameterf(batch_sampler, GL_TEXTURE_MAX_LOD, FLT_MAX);

    glGenSamplers(1, &shadow_compare_sampler);
    glSamplerParameteri(shadow_compare_sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glSamplerParameteri(shadow_compare_sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Outside the shadow map a lookup reads the white border, a depth of 1, so with the
    // less-or-equal compare below a reference depth up to 1 passes there.
    for (GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glSamplerParameteri(shadow_compare_sampler, axis, GL_CLAMP_TO_BORDER);
    glSamplerParameterfv(shadow_compare_sampler, GL_TEXTURE_BORDER_COLOR, white);
    glSamplerParameteri(shadow_compare_sampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glSamplerParameteri(shadow_compare_sampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);

    std::string vs = read_shader_text("geometry.vs.glsl");
    std::string ps = read_shader_text("geometry_pixel.ps.glsl");
    batch_program = (vs.empty() || ps.empty()) ? 0 : link_gl_program(vs, ps, "geometry");
    if (!batch_program) {
        std::printf("Error: the batch shaders do not build\n");
        fatal_error(0, "98NC2384");
    }
    GLuint matrices = glGetUniformBlockIndex(batch_program, "FrameMatrices");
    GLuint tail = glGetUniformBlockIndex(batch_program, "FrameValues");
    // The matrices are what every batch draw needs; the tail block is optional.
    if (matrices == GL_INVALID_INDEX) fatal_error(0, "01X92123");
    // Bindings 1 and 2 must match the glBindBufferRange calls in draw_batch.
    glUniformBlockBinding(batch_program, matrices, 1);
    if (tail != GL_INVALID_INDEX) glUniformBlockBinding(batch_program, tail, 2);
    // glUniform calls act on the program in use. The sampler units are stored in the program, so
    // setting them once here serves every later draw.
    glUseProgram(batch_program);
    glUniform1i(glGetUniformLocation(batch_program, "texture0"), 0);
    glUniform1i(glGetUniformLocation(batch_program, "texture1"), 1);
    glUniform1i(glGetUniformLocation(batch_program, "texture2"), 2);
    glUniform1i(glGetUniformLocation(batch_program, "shadow_map"), GLint(shadow_unit));
    root_flags_location = glGetUniformLocation(batch_program, "root_flags");
    glUseProgram(0);

    glGenVertexArrays(1, &batch_vertex_array);
    if (!batch_vertex_array) fatal_error(int32_t(glGetError()), "98NC2384");
    glBindVertexArray(batch_vertex_array);
    // The enabled attributes are remembered by the vertex array. Their pointers are not set here
    // because buffer and offset change from view to view.
    for (GLuint i = 0; i < 5; ++i) glEnableVertexAttribArray(i);
    glBindVertexArray(0);
}

void draw_batch(const VertexBufferView& view, std::span<const uint32_t> texture_ids, uint64_t draw_flags, Rect clip,
                uint64_t first_vertex, uint64_t vertex_count) {
    if (!batch_draw_is_usable(view, texture_ids.size(), first_vertex, vertex_count) || !batch_program) return;
    glBindFramebuffer(GL_FRAMEBUFFER, scene_framebuffer);
    glViewport(0, 0, GLsizei(window_width), GLsizei(window_height));
    glDepthRange(0.0, 1.0);
    ScissorRect s = batch_scissor(clip, window_width, window_height);
    // GL counts scissor rows from the bottom.
    glEnable(GL_SCISSOR_TEST);
    // The clip example above, with bottom 540 in a window 720 high, becomes y 180, width 640,
    // height 180.
    glScissor(s.left, int32_t(window_height) - s.bottom, s.right - s.left, s.bottom - s.top);

    glUseProgram(batch_program);
    const DepthState& depth = batch_depth_states[batch_pipeline_for_flags(draw_flags)];
    if (depth.test) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    // The depth mask also governs glClear, so after a draw without depth writes the mask has to be
    // turned on again before depth can be cleared.
    glDepthMask(depth.write ? GL_TRUE : GL_FALSE);
    glDepthFunc(depth.compare);
    glEnable(GL_BLEND);
    // Colour is blended by source alpha, while the alpha channel simply adds up: source alpha 0.5
    // over a stored 0.25 leaves 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glBlendEquation(GL_FUNC_ADD);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);

    glBindVertexArray(batch_vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, view.buffer);
    // With a buffer bound to GL_ARRAY_BUFFER, the pointer argument is a byte offset into that
    // buffer. Adding view.offset here makes first_vertex count from the start of the view.
    auto at = [&](uint64_t field) { return reinterpret_cast<const void*>(uintptr_t(view.offset + field)); };
    GLsizei stride = GLsizei(view.stride);
    // The fields are packed: 12 + 16 + 8 + 12 + 4 bytes put them at 0, 12, 28, 36 and 48 and fill
    // the 52-byte stride. A change to the vertex layout has to change these offsets and the stride
    // together.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(0));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, at(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(28));
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, at(36));
    // The integer variant hands the shader the unsigned value itself; glVertexAttribPointer would
    // convert it to float.
    glVertexAttribIPointer(4, 1, GL_UNSIGNED_INT, stride, at(48));

    // Only the low 32 bits reach the shader. Bits 32 and 33 have done their work in choosing the
    // depth state.
    glUniform1ui(root_flags_location, uint32_t(draw_flags));
    for (GLuint unit = 0; unit < 3; ++unit) {
        uint32_t slot = texture_ids[unit] + first_texture_view_slot;  // 32-bit, as the slot table is
        glActiveTexture(GL_TEXTURE0 + unit);
        // An index beyond the slot table binds texture 0 instead of reading past the end of the
        // heap.
        glBindTexture(GL_TEXTURE_2D, slot < shader_view_slot_count ? shader_view_heap[slot] : 0);
        // A sampler bound to a unit overrides the filter and wrap settings of the texture itself.
        glBindSampler(unit, batch_sampler);
    }
    glActiveTexture(GL_TEXTURE0 + shadow_unit);
    glBindTexture(GL_TEXTURE_2D, shader_view_heap[shadow_map_slot]);
    glBindSampler(shadow_unit, shadow_compare_sampler);
    glActiveTexture(GL_TEXTURE0);
    GLuint constants = frame_constant_buffers[frame_index];
    // The first 512 bytes are the eight matrices of 64 bytes each; the second range runs from the
    // tail offset to the end of the same buffer.
    glBindBufferRange(GL_UNIFORM_BUFFER, 1, constants, 0, 512);
    glBindBufferRange(GL_UNIFORM_BUFFER, 2, constants, frame_constants_tail_offset, frame_constants_size - frame_constants_tail_offset);

    glDrawArrays(GL_TRIANGLES, GLint(first_vertex), GLsizei(vertex_count));
    ++batch_draw_calls;
}
