// A hidden GL window for the drawing tests: the window of `window_w` x
// `window_h` pixels over a virtual area of `area_w` x `area_h` units, the
// generated archive opened and the renderer's own graphics and pipelines
// loaded; none of the game's assets. Messages go to standard error. Call
// from SetUpTestSuite under ASSERT_NO_FATAL_FAILURE.
#pragma once

void open_graphics_window(const char* title, int window_w, int window_h, int area_w, int area_h);
