// The GL device and the frame: the context on main_window, the offscreen
// targets (RGBA8 scene colour, R8 scene mask, two spare RGBA8 targets, 32-bit
// float depth) in one framebuffer, the per-frame constant buffers, the
// full-screen pipelines, and once per main-loop frame: fill the constants,
// record the frame (clears, the scene, the merge pass into the window),
// present, and keep the CPU at most one frame ahead through fences.
//
// Textures, draws and buffers refer to GL objects through a fixed table of
// view slots: 0 to 4 the offscreen targets and depth, 8 the shadow map, 9 + id
// the texture of id. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "render/frame_constants.h"

constexpr uint32_t shader_view_slot_count = 2048;
constexpr uint32_t first_texture_view_slot = 9;
constexpr uint32_t shadow_map_slot = 8;
// GL texture names by view slot; 0 is an empty slot.
extern uint32_t shader_view_heap[shader_view_slot_count];
// Shaders see the frame constants as two uniform blocks: the eight matrices
// (bytes 0 to 511) and the tail of the image from this offset, which keeps
// both well inside the smallest uniform-block size GL promises (16 KiB).
constexpr uint64_t frame_constants_tail_offset = 58880;

extern uint32_t frame_index;        // 0 or 1: which set of per-frame objects is in use
extern double render_time_ms;       // start of render_frame to just before the present
extern bool swap_chain_windowed;    // false in exclusive full screen
extern bool tearing_supported;      // set before init_graphics
extern uint32_t scene_framebuffer;  // the FBO the scene draws into
extern uint32_t frame_constant_buffers[2];  // GL uniform buffers
// The CPU image of each frame's constants; bytes not written this frame keep
// their last values, as the buffers do.
extern uint8_t frame_constant_images[2][frame_constants_size];

// What record_frame_commands draws between the clears and the merge pass:
// the game hands in its scene draw, tests their own; nothing without one.
extern void (*scene_drawer)();

// Creates the GL 3.3 core context on main_window and the frame constant
// buffers. False after the adapter message when no context can be made; the
// program then exits with code 1. Other failures are fatal.
bool init_graphics();
// The full-screen pipelines (their shaders must all be in the archive), the
// window-size targets, the shadow map and the GPU buffer allocator.
void load_graphics_assets();
void render_frame();
// Writes this frame's values into a constant image (no GL), the camera and
// the trial effect from frame_view.
void fill_frame_constants(FrameConstantBytes bytes);
// Clears the targets, draws the scene, merges into the window's back buffer.
void record_frame_commands();
// Presents with the swap interval the vsync setting chooses, counts the frame
// and waits when the GPU is two frames behind.
void present_frame();
// Keeps the new size (a zero side counts as 1) and rebuilds the targets; the
// same size or a minimise does nothing.
void resize_swap_chain(uint32_t width, uint32_t height, bool minimized);
void wait_for_gpu();
void shutdown_graphics();
// The window's back buffer as RGBA rows, top row first (tests and captures).
std::vector<uint8_t> read_window_pixels();
// The renderer string of the context ("" without one).
const char* graphics_renderer_name();
