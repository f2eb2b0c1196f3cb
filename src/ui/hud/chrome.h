// The frame around the battle HUD's lower-left corner with what shows inside
// it (the chieftain's face in the cards view, the open vendor's portrait
// otherwise), and the game-menu button in the top-left corner.
#pragma once
#include <cstdint>

#include "render/draw_types.h"

// Draws only; consumes nothing.
void draw_ui_chrome();
// Vendor 0-5, corner-anchored at `corner`; now and then the flair plays in
// place of the idle loop.
void draw_vendor_portrait(int32_t vendor, Vec3 corner);
// Opens the pause menu; absent while the pause menu is anywhere on the stack.
bool draw_game_menu_button(int32_t event);
