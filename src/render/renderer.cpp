/*
 * Owns the OpenGL context and turns the game's state into a presented frame. init_graphics has to
 * succeed before load_graphics_assets, which builds programs and targets and connects the sprite
 * batch to the buffer allocator. Each render_frame then fills a constant image, draws the scene
 * into offscreen targets, merges them into the window and presents. Two sets of constants and
 * fences alternate through frame_index, so the CPU does not overwrite values the GPU is still
 * reading. Textures reach the passes through shader_view_heap, whose slots are refilled when the
 * targets are rebuilt.
 */
#include "render/renderer.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstring>

#include "platform/app.h"
#include "platform/clock.h"
#include "platform/fatal_error.h"
#include "platform/frame_driver.h"
#include "platform/log.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "platform/virtual_coords.h"
#include "platform/window.h"
#include "render/batch_pipelines.h"
#include "render/camera.h"
#include "render/frame_view.h"
#include "render/gl_shaders.h"
#include "render/gpu_buffers.h"
#include "render/side_context.h"
#include "render/sprite_submit.h"

uint32_t shader_view_heap[shader_view_slot_count];
uint32_t frame_index = 0;
double render_time_ms = 0;
bool swap_chain_windowed = true;
bool tearing_supported = false;
uint32_t scene_framebuffer = 0;
uint32_t frame_constant_buffers[2];
// These images outlive the frame, so a value that is not rewritten still holds what was put there
// when the same index was last filled.
uint8_t frame_constant_images[2][frame_constants_size];
void (*scene_drawer)() = nullptr;
FrameView frame_view;

namespace {

SDL_GLContext gl_context = nullptr;
GLuint offscreen_targets[4];
GLuint depth_buffer = 0;
GLuint shadow_map = 0;
GLuint post_program = 0, antialias_program = 0, merge_program = 0, shadow_program = 0;
GLuint fullscreen_vertex_array = 0;  // the full-screen triangle needs no vertex input
GLuint merge_point_sampler = 0;
// One fence for each frame_index, set after the swap; null means there is nothing to wait for.
GLsync frame_fences[2] = {nullptr, nullptr};
// Matches neither 0 nor 1, so the first present always applies an interval.
int applied_swap_interval = -2;
bool present_failure_logged = false;
uint32_t sprite_buffer_handle = 0;  // last frame's vertex range of the sprite batch

constexpr float clear_colour[4] = {0, 0, 0, 0};

// GL can hold several error flags and returns one per call. Draining them first makes the next
// glGetError speak only for the calls in between.
void clear_gl_errors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

// GL device for the buffer allocator.
uint32_t gl_create_buffer(uint64_t bytes) {
    clear_gl_errors();
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The null pointer reserves storage without filling it. Running out of memory shows up only as
    // a GL error, which is why the error state is cleared before and read after.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}
void gl_copy_buffer(uint32_t from, uint32_t to, uint64_t bytes) {
    glBindBuffer(GL_COPY_READ_BUFFER, from);
    glBindBuffer(GL_COPY_WRITE_BUFFER, to);
    glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, GLsizeiptr(bytes));
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}
// Takes 64 bits to fit the shape of a deferred release; the value is a buffer name widened from 32
// bits.
void gl_release_buffer(uint64_t buffer) {
    GLuint name = GLuint(buffer);
    glDeleteBuffers(1, &name);
}

// The sprite batch's frame: one vertex range for all batches, filled through
// this frame's upload ring, then one draw per command.
void submit_sprites_to_gpu(const SpriteSubmission& s) {
    const uint64_t bytes = s.total_vertices * sizeof(SpriteVertex);
    const int32_t frame = int32_t(uint32_t(frame_counter));
    AcquiredBuffer range = acquire_gpu_buffer(sprite_buffer_handle, bytes, frame);
    sprite_buffer_handle = range.handle;
    // Reached with no vertices, when acquire_gpu_buffer has released last frame's range, and when
    // allocation fails. The stored handle is then 0, so the next frame starts with a fresh range.
    if (range.handle == 0) return;
    // The allocator relies on this mark: without it the range would look unused and could be
    // handed out again while the GPU still reads it.
    gpu_buffer_table[range.handle].last_used_frame = frame;
    UploadSlice slice;
    if (!upload_gpu_buffer(range.handle, bytes, frame, slice) || !slice.cpu_pointer) return;
    // Each part is placed by its first vertex, so the order of the slices does not matter. The
    // draws below use the same vertex numbering.
    for (const SpriteVertexSlice& part : s.slices)
        std::memcpy(slice.cpu_pointer + part.first * sizeof(SpriteVertex), part.vertices,
                    part.count * sizeof(SpriteVertex));
    // acquire_gpu_buffer may have replaced the pool with a larger buffer, so its name is read only
    // after that call.
    glBindBuffer(GL_ARRAY_BUFFER, gpu_pool.buffer);
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(slice.destination_offset), GLsizeiptr(slice.size), slice.cpu_pointer);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    gpu_pool.state_tracker = 2;
    VertexBufferView view{gpu_pool.buffer, range.offset, bytes, sizeof(SpriteVertex)};
    for (const SpriteDrawCall& call : s.draws) {
        const DrawCommand& c = *call.command;
        draw_batch(view, c.texture_ids, c.draw_flags, c.scissor, call.first_vertex, c.vertex_count);
    }
}

// Allocates a single uninitialised level with nearest filtering. Errors are left for the caller to
// read with glGetError, so the caller should have cleared older ones.
GLuint make_target_texture(GLint internal_format, GLenum format, GLenum type, uint32_t w, uint32_t h) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, internal_format, GLsizei(w), GLsizei(h), 0, format, type, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

void release_window_targets() {
    if (depth_buffer) glDeleteTextures(1, &depth_buffer);
    depth_buffer = 0;
    // GL ignores the name 0, so this also works before the first targets exist. Zeroing the array
    // afterwards keeps a second call from deleting names that GL may have given out again.
    glDeleteTextures(4, offscreen_targets);
    std::memset(offscreen_targets, 0, sizeof offscreen_targets);
}

// Window-size depth and offscreen targets, their slots and the scene framebuffer.
void create_render_targets() {
    release_window_targets();
    clear_gl_errors();
    depth_buffer = make_target_texture(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, window_width, window_height);
    if (!depth_buffer || glGetError() != GL_NO_ERROR) fatal_error(0, "0M0928403");
    shader_view_heap[2] = depth_buffer;
    for (int i = 0; i < 4; ++i) {
        // Target 1 is the scene's second output and has a single 8-bit channel; the others are
        // RGBA8.
        bool mask = i == 1;
        offscreen_targets[i] = make_target_texture(mask ? GL_R8 : GL_RGBA8, mask ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                                                   window_width, window_height);
        if (GLenum e = glGetError(); !offscreen_targets[i] || e != GL_NO_ERROR) fatal_error(int32_t(e), "RenderTarget");
        // Slot 2 belongs to the depth buffer, so targets 0 and 1 take slots 0 and 1 while targets
        // 2 and 3 take slots 3 and 4.
        shader_view_heap[i < 2 ? i : i + 1] = offscreen_targets[i];
    }
    // The framebuffer object is made once and kept across resizes; only its attachments change.
    if (!scene_framebuffer) glGenFramebuffers(1, &scene_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, scene_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, offscreen_targets[0], 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, offscreen_targets[1], 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_buffer, 0);
    // Sends fragment outputs 0 and 1 to the colour and mask targets. A new framebuffer draws to
    // attachment 0 alone.
    const GLenum outputs[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, outputs);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) fatal_error(int32_t(status), "RenderTarget");
}

// A full-screen program: "post.vs.glsl" with one pixel stage. Each missing
// file and a failed build have their own code.
GLuint make_fullscreen_program(const char* pixel_file, const char* vs_code, const char* ps_code, const char* fail_code) {
    std::string vs = read_shader_text("post.vs.glsl");
    if (vs.empty()) fatal_error(0, vs_code);
    std::string ps = read_shader_text(pixel_file);
    if (ps.empty()) fatal_error(0, ps_code);
    GLuint program = link_gl_program(vs, ps, pixel_file);
    if (!program) fatal_error(0, fail_code);
    // glUniform1i acts on the program in use, so it has to be bound before its samplers are set.
    glUseProgram(program);
    const char* samplers[] = {"scene_colour", "scene_mask", "scene_depth"};
    // The samplers go to texture units 3, 4 and 5. A program that lacks one gets location -1,
    // which glUniform1i ignores.
    for (int i = 0; i < 3; ++i) glUniform1i(glGetUniformLocation(program, samplers[i]), 3 + i);
    GLuint values = glGetUniformBlockIndex(program, "FrameValues");
    // Binding point 2 is where merge_into_window attaches the tail of the frame constants.
    if (values != GL_INVALID_INDEX) glUniformBlockBinding(program, values, 2);
    glUseProgram(0);
    return program;
}

// The shadow map is the biggest allocation of the start-up (64 MB the driver
// clears), and no frame renders into it or samples it: it is made on the side
// context, and until it is there its slot binds no texture.
struct PendingShadowMap {
    // Set and cleared outside the job, which writes only texture and error. While it is set,
    // ticket names a job whose result has not been adopted.
    bool pending = false;
    uint64_t ticket = 0;
    GLuint texture = 0;  // written by the job, read once it is done
    GLenum error = GL_NO_ERROR;
};
PendingShadowMap pending_shadow_map;

void adopt_shadow_map_when_made() {
    PendingShadowMap& made = pending_shadow_map;
    // The job's results may be read only after side_job_done says so; until then the frame goes on
    // without the map.
    if (!made.pending || !side_job_done(made.ticket)) return;
    // Cleared first, so a result is adopted or reported only once.
    made.pending = false;
    if (!made.texture || made.error != GL_NO_ERROR) fatal_error(int32_t(made.error), "ShadowMapCreation");
    shadow_map = made.texture;
    shader_view_heap[shadow_map_slot] = shadow_map;
}

void make_shadow_map() {
    // An earlier job writes into the same record, so it must finish before the record is reset.
    if (pending_shadow_map.pending) wait_for_side_job(pending_shadow_map.ticket);
    pending_shadow_map = {};
    pending_shadow_map.pending = true;
    pending_shadow_map.ticket = run_on_side_context([] {
        // GL keeps error flags per context, so the job clears and reads those of the context it
        // runs on.
        clear_gl_errors();
        GLuint texture = make_target_texture(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4096, 4096);
        pending_shadow_map.error = glGetError();
        pending_shadow_map.texture = texture;
    });
    // Without a side context the job has run, and a failure stops here.
    adopt_shadow_map_when_made();
}

// Blocks until the GPU reaches the fence, then deletes it and sets it to null, so waiting again on
// the same variable returns at once.
void wait_on_fence(GLsync& fence, const char* code) {
    if (!fence) return;
    for (;;) {
        // The flush bit makes sure the fence is sent to the GPU; without it the wait might never
        // end. A timeout after one second just goes round the loop again.
        GLenum r = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        if (r == GL_ALREADY_SIGNALED || r == GL_CONDITION_SATISFIED) break;
        if (r == GL_WAIT_FAILED) fatal_error(int32_t(glGetError()), code);
    }
    glDeleteSync(fence);
    fence = nullptr;
}

void upload_frame_constants() {
    GLuint buffer = frame_constant_buffers[frame_index];
    const uint8_t* image = frame_constant_images[frame_index];
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    // Two parts are sent: the first 512 bytes, and everything from the tail offset to the end. A
    // constant placed between them would not reach the GPU.
    glBufferSubData(GL_UNIFORM_BUFFER, 0, 512, image);
    glBufferSubData(GL_UNIFORM_BUFFER, GLintptr(frame_constants_tail_offset),
                    GLsizeiptr(frame_constants_size - frame_constants_tail_offset), image + frame_constants_tail_offset);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

// Draws the scene colour and mask from slots 0 and 1 into the window's back buffer. The scene's
// draws may leave scissor, depth, blend, culling or colour mask state behind, so each is reset
// here.
void merge_into_window() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, GLsizei(window_width), GLsizei(window_height));
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(merge_program);
    for (GLuint i = 0; i < 2; ++i) {
        glActiveTexture(GL_TEXTURE3 + i);
        glBindTexture(GL_TEXTURE_2D, shader_view_heap[i]);
        // A bound sampler object overrides the texture's own filter and wrap settings for that
        // unit.
        glBindSampler(3 + i, merge_point_sampler);
    }
    glActiveTexture(GL_TEXTURE0);
    GLuint constants = frame_constant_buffers[frame_index];
    // GL requires the offset to be a multiple of the driver's uniform buffer alignment, which
    // limits where the tail may begin.
    glBindBufferRange(GL_UNIFORM_BUFFER, 2, constants, GLintptr(frame_constants_tail_offset),
                      GLsizeiptr(frame_constants_size - frame_constants_tail_offset));
    // The core profile refuses to draw without a vertex array bound, even when the shader reads no
    // attributes.
    glBindVertexArray(fullscreen_vertex_array);
    // Three vertices of a strip make one triangle.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace

// On false gl_context stays null, and render_frame, wait_for_gpu and shutdown_graphics then return
// at once. load_graphics_assets has no such check and must not be called.
bool init_graphics() {
    // SDL reads the version and profile when it creates the context, so they must be set before
    // that.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    gl_context = main_window ? SDL_GL_CreateContext(main_window) : nullptr;
    // epoxy reports version 3.3 as 33. A context below that is deleted, so that the rest of the
    // code sees none.
    if (gl_context && epoxy_gl_version() < 33) {
        SDL_GL_DeleteContext(gl_context);
        gl_context = nullptr;
    }
    if (!gl_context) {
        show_message_box("", "Quillmarsh could not find a compatible graphics adapter.\n\nThe game requires OpenGL 3.3. "
                             "Please update your graphics driver if you are sure the GPU supports OpenGL 3.3, or run "
                             "the game on a compatible GPU.");
        return false;
    }
    log_line(std::string("Graphics: ") + graphics_renderer_name());
    std::memset(shader_view_heap, 0, sizeof shader_view_heap);
    std::memset(frame_constant_images, 0, sizeof frame_constant_images);
    frame_index = 0;
    clear_gl_errors();
    glGenBuffers(2, frame_constant_buffers);
    for (GLuint buffer : frame_constant_buffers) {
        glBindBuffer(GL_UNIFORM_BUFFER, buffer);
        // Allocates the full size now, since the glBufferSubData calls of each frame can only fill
        // storage that exists. The image was zeroed above, so the buffers start as zeros.
        glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(frame_constants_size), frame_constant_images[0], GL_DYNAMIC_DRAW);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    if (GLenum e = glGetError(); e != GL_NO_ERROR) fatal_error(int32_t(e), "N678458");
    start_side_context();
    return true;
}

// Needs the context from init_graphics. A missing shader file or a failed build goes to
// fatal_error with a code of its own.
void load_graphics_assets() {
    post_program = make_fullscreen_program("post.ps.glsl", "X1209382", "20939012", "98374238");
    antialias_program = make_fullscreen_program("antialias.ps.glsl", "X1209382C", "20939012C", "98374238C");
    merge_program = make_fullscreen_program("merge_shadows.ps.glsl", "WE4547", "WE4548", "98N5734");
    glGenVertexArrays(1, &fullscreen_vertex_array);
    glGenSamplers(1, &merge_point_sampler);
    glSamplerParameteri(merge_point_sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(merge_point_sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(merge_point_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glSamplerParameteri(merge_point_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);

    create_render_targets();

    make_shadow_map();

    std::string shadow_vs = read_shader_text("shadow.vs.glsl");
    if (shadow_vs.empty()) fatal_error(0, "87N23AS");
    // The empty fragment text links a program with only a vertex stage, which can write depth but
    // no colour.
    shadow_program = link_gl_program(shadow_vs, "", "shadow");
    if (!shadow_program) fatal_error(0, "ShadowPSO");
    GLuint matrices = glGetUniformBlockIndex(shadow_program, "FrameMatrices");
    if (matrices != GL_INVALID_INDEX) glUniformBlockBinding(shadow_program, matrices, 1);

    // The device must be in place before the allocator starts, because without one every buffer
    // creation fails.
    gpu_buffer_device = {gl_create_buffer, gl_copy_buffer, gl_release_buffer};
    init_gpu_buffer_allocator();
    // The allocator has just emptied its table, so a handle kept from before would name nothing.
    sprite_buffer_handle = 0;
    set_sprite_back_end(submit_sprites_to_gpu);
}

void fill_frame_constants(FrameConstantBytes bytes) {
    namespace at = frame_constant_offset;
    std::memset(bytes.data() + at::zeroed_block, 0, 16);
    VirtualRect visible = visible_virtual_rect();
    write_frame_constant(bytes, at::window_width, window_width);
    write_frame_constant(bytes, at::window_height, window_height);
    write_frame_constant(bytes, at::visible_width, int32_t(visible.w));
    write_frame_constant(bytes, at::visible_height, int32_t(visible.h));
    const FrameView& view = frame_view;
    const float* eye = view.eye;
    // Eye and target share x and y, so the view runs straight along z. The zoom scales the size
    // that is passed first: a visible width of 640 at zoom 1.5 gives 960.
    build_camera_matrices(bytes, {eye[0], eye[1], eye[2]}, {eye[0], eye[1], 100.0f}, {0, 1, 0}, visible.w * view.zoom,
                          visible.h * view.zoom, visible.w, visible.h, 1.0f, 300.0f);
    // Written in both cases, as the image persists and an old 1 would otherwise stay. The two
    // values below are left as they were when the effect is off.
    write_frame_constant(bytes, at::trial_effect_flag, uint32_t(view.trial_effect ? 1 : 0));
    if (view.trial_effect) {
        write_frame_constant(bytes, at::battle_time, view.battle_time);
        write_frame_constant(bytes, at::trial_screen_effect, view.trial_flash);
    }
}

// The ring reset has to come before scene_drawer, whose sprites are copied into the ring, and the
// constants have to be uploaded before the draws that read them.
void record_frame_commands() {
    adopt_shadow_map_when_made();
    reset_upload_ring(int32_t(uint32_t(frame_counter)));
    upload_frame_constants();
    glBindFramebuffer(GL_FRAMEBUFFER, scene_framebuffer);
    glViewport(0, 0, GLsizei(window_width), GLsizei(window_height));
    // Clears obey the scissor and the write masks, so leftover state from the last frame would
    // leave parts of the targets uncleared.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    const float zero[4] = {0, 0, 0, 0};
    glClearBufferfv(GL_COLOR, 0, clear_colour);
    glClearBufferfv(GL_COLOR, 1, zero);
    // Depth starts at 0, the low end of its range, so a GL_LESS depth test would reject every
    // fragment.
    glClearBufferfv(GL_DEPTH, 0, zero);
    if (scene_drawer) scene_drawer();
    merge_into_window();
}

// Swaps, then moves on to the other frame index and waits until its objects are free. The fence
// must be stored before the index flips, or it would guard the wrong set.
void present_frame() {
    int interval = vsync_enabled ? 1 : 0;
    if (interval != applied_swap_interval) {
        // Without vsync, presents are immediate; an adaptive interval lets
        // the driver tear only when a frame is late.
        if (interval == 0 && tearing_supported && swap_chain_windowed && SDL_GL_SetSwapInterval(-1) == 0) {
        } else {
            // Reached with vsync on, and without it when the adaptive interval does not apply or
            // SDL refuses it.
            SDL_GL_SetSwapInterval(interval);
        }
        // Recorded whatever SDL answered, so a refused interval is not tried again each frame.
        applied_swap_interval = interval;
    }
    clear_gl_errors();
    SDL_GL_SwapWindow(main_window);
    // Only the first failure is logged, so a lasting error does not fill the log.
    if (GLenum e = glGetError(); e != GL_NO_ERROR && !present_failure_logged) {
        log_line("Present failed with GL error " + std::to_string(e));
        present_failure_logged = true;
    }
    // Start-up time as the player sees it, for the log and the start-up benchmark.
    if (frame_counter == 1)
        log_line("First frame presented after " + std::to_string((now_ns() - start_time_ns) / 1000000) + " ms.");
    ++frame_counter;
    frame_fences[frame_index] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!frame_fences[frame_index]) fatal_error(int32_t(glGetError()), "8902N7DD");
    // After the frame with index 0 this becomes 1, and the wait below is for the frame before it.
    // After the very first frame that fence is null and nothing waits.
    frame_index ^= 1u;
    // The other set of per-frame objects is free once the frame that last used it is done.
    wait_on_fence(frame_fences[frame_index], "C0914280");
}

void render_frame() {
    if (!gl_context) return;
    uint64_t start = now_ns();
    fill_frame_constants(FrameConstantBytes(frame_constant_images[frame_index], frame_constants_size));
    record_frame_commands();
    // Taken before present_frame, so the time spent waiting for vsync or for the GPU is not
    // counted.
    render_time_ms = double(now_ns() - start) / 1e6;
    present_frame();
}

void resize_swap_chain(uint32_t width, uint32_t height, bool minimized) {
    // A minimised window keeps its old size and targets, and an unchanged size costs nothing.
    if (minimized || (width == window_width && height == window_height)) return;
    window_width = width ? width : 1;
    window_height = height ? height : 1;
    window_aspect = float(window_width) / float(window_height);  // from the clamped size: never infinite
    if (!gl_context) return;
    // The targets are about to be deleted and rebuilt, so the frames that use them are finished
    // first.
    wait_for_gpu();
    // SDL's desktop fullscreen flag contains the plain fullscreen bit, so the whole mask is
    // compared. Desktop fullscreen counts as windowed here; only exclusive fullscreen does not.
    swap_chain_windowed = !main_window || !(SDL_GetWindowFlags(main_window) & SDL_WINDOW_FULLSCREEN) ||
                          (SDL_GetWindowFlags(main_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    create_render_targets();
}

void wait_for_gpu() {
    if (!gl_context) return;
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!fence) fatal_error(int32_t(glGetError()), "02CN483");
    wait_on_fence(fence, "0192839223");
    // These fences are older than the one just passed, so the waits end quickly. They are made to
    // delete the fences and leave null for the next frames.
    for (GLsync& f : frame_fences) wait_on_fence(f, "0192839223");
}

// The order matters: the GPU goes idle, the side context stops, and the deferred releases run
// while the context they need for glDeleteBuffers still exists. A second call finds no context and
// returns.
void shutdown_graphics() {
    if (!gl_context) return;
    wait_for_gpu();
    // Its queued jobs run first; what they made goes with the window's context.
    stop_side_context();
    pending_shadow_map = {};
    // What the last three frames gave up (old upload rings, grown pools) goes now.
    release_all_deferred();
    set_sprite_back_end(nullptr);
    gpu_buffer_device = {};
    SDL_GL_DeleteContext(gl_context);
    gl_context = nullptr;
}

// Returns RGBA rows from top to bottom, or nothing without a context. The back buffer has defined
// contents only from merge_into_window until the swap in present_frame.
std::vector<uint8_t> read_window_pixels() {
    std::vector<uint8_t> rows;
    if (!gl_context) return rows;
    size_t w = window_width, h = window_height, stride = w * 4;
    std::vector<uint8_t> bottom_up(stride * h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    rows.resize(bottom_up.size());
    // GL delivers the bottom row first, so the rows are reversed: with a height of 3, output row 0
    // comes from row 2.
    for (size_t y = 0; y < h; ++y) std::memcpy(&rows[y * stride], &bottom_up[(h - 1 - y) * stride], stride);
    return rows;
}

const char* graphics_renderer_name() {
    if (!gl_context) return "";
    const GLubyte* name = glGetString(GL_RENDERER);
    // The string belongs to GL and must not be freed; a null answer becomes an empty string.
    return name ? reinterpret_cast<const char*>(name) : "";
}
