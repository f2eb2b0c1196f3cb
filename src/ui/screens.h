// The screens the root dispatches to. Each takes a UiEvent and returns true
// when it consumed it.
//
// Provisional: the HUD, the title and game menus, the settings window, the
// save-slot screen and the intro slideshow are built
// by later work; until then these stand-ins give each the least the flow
// needs (the title offers a new game, the intro shows its captions).
#pragma once
#include <cstdint>
#include <vector>

#include "battle/game_state.h"

bool draw_hud(int32_t event);
bool draw_title_menu(int32_t event);
bool draw_save_slot_screen(int32_t event);
bool draw_credits_window(int32_t event);
bool draw_settings_window(int32_t event);
bool draw_language_list(int32_t event);
bool draw_pause_menu(int32_t event, std::vector<OverlayId>& stack);
bool draw_leave_quit_confirmation(int32_t event, std::vector<OverlayId>& stack, bool leave);
bool draw_intro_slideshow(int32_t event);
