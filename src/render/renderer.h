// The renderer's entry points as the program's shell calls them.
// Provisional: a GL 3.3 core context that clears the window each frame; the
// real device, pipelines and frame recording replace this module.
#pragma once
#include <cstdint>

// Creates the GL context for main_window. False (after the message) when the
// graphics device cannot be started: the program then exits with code 1.
bool init_graphics();
void render_frame();
void resize_swap_chain(uint32_t width, uint32_t height, bool minimized);
void wait_for_gpu();
void shutdown_graphics();
