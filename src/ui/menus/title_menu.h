// The title screen of game mode 0: the menu with its five items, the language
// button in the top-right corner, the community button in the bottom-right
// one, the version text and the line of a store announcement not seen yet.
#pragma once
#include <cstdint>

bool draw_title_menu(int32_t event);
bool draw_language_button(int32_t event);
bool draw_community_button(int32_t event);
