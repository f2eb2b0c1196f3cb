/*
 * Keeps the result of XInitThreads and calls it again only after a failure.
 */
#include "platform/x_threads.h"

#include <X11/Xlib.h>

namespace {
bool x_threads_on = false;
}

bool enable_x_threads() {
    if (!x_threads_on) x_threads_on = XInitThreads() != 0;
    return x_threads_on;
}

bool x_threads_enabled() { return x_threads_on; }
