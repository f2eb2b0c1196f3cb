/*
 * Defines the single shared pointer state, starting at 0, 0 and outside the client area.
 */
#include "platform/mouse_state.h"

int mouse_x = 0, mouse_y = 0;
bool mouse_in_client = false;
