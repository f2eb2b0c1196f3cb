// The item of the title, pause and save-slot menus: the "game-menu-item"
// frame at its natural size, lit under the mouse and pushed in while the
// left button is held, with a bold label and an optional icon. Like every
// widget it draws and hit-tests in one call; a press over it plays the click
// sound, a release over it is the item's action, which the caller runs.
#pragma once
#include <cstdint>
#include <string_view>

#include "render/draw_types.h"

enum class MenuItemHit : int32_t {
    none = 0,      // not hovered, or an event the item ignores
    pressed = 1,   // a left press: the click sound played
    released = 2,  // a left release: run the action
};

struct MenuItemLook {
    float label_dx = 0;  // the label's centre, right of the item's centre
    float label_alpha = 1;
    uint32_t glyph_limit = 0;  // 0: no limit
    const char* icon = nullptr;  // centred 64 units left of the item's centre when given
};

MenuItemHit draw_menu_item(int32_t event, Vec3 centre, std::string_view label, const MenuItemLook& look);
