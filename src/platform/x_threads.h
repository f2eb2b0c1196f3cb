// Xlib serialises calls from several threads only when asked before its first
// call. The game asks when it opens its window, so that the renderer can keep
// a second GL context on a worker thread (render/side_context.h).
#pragma once

// Turns Xlib's thread support on; call it before any X or SDL video call.
// True when it is on.
bool enable_x_threads();

bool x_threads_enabled();
