// Provisional: drawn by later work; consumes nothing.
#include "ui/settings/controls_window.h"

bool draw_controls_window(int32_t) { return false; }
