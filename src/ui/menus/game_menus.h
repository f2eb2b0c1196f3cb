// The menus over a running battle: the pause menu (overlay 0) and the two
// confirmations it opens, leaving to the title (overlay 3) and quitting the
// game (overlay 2). The root draws each only while it is the top of the stack.
#pragma once
#include <cstdint>
#include <vector>

#include "state/game_state.h"

bool draw_pause_menu(int32_t event, std::vector<OverlayId>& stack);
// `leave`: the leave-to-title confirmation, else the quit confirmation.
bool draw_leave_quit_confirmation(int32_t event, std::vector<OverlayId>& stack, bool leave);
