// The screens the root dispatches to. Each takes a UiEvent and returns true
// when it consumed it.
#pragma once
#include <cstdint>
#include <vector>

#include "state/game_state.h"
#include "ui/hud/hud.h"
#include "ui/menus/credits.h"
#include "ui/menus/game_menus.h"
#include "ui/menus/intro_slideshow.h"
#include "ui/menus/language_list.h"
#include "ui/menus/save_slot_screen.h"
#include "ui/menus/title_menu.h"
#include "ui/settings/settings_window.h"
