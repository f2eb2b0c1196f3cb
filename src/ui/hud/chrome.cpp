#include "ui/hud/chrome.h"

#include <algorithm>

#include "render/current_sprite.h"
#include "ui/widgets.h"

void draw_ui_chrome() {}

void draw_vendor_portrait(int32_t, Vec3 corner) {
    const SpriteAnimation& art = ui_sprite("shaman");
    const float longest = float(std::max(art.width, art.height));
    if (longest <= 0) return;
    reset_current_sprite();
    set_sprite_frame(art, 0, false);
    scale_sprite(72 / longest, 72 / longest);
    current_sprite.position = corner;
    draw_sprite_top_left();
}

bool draw_game_menu_button(int32_t) { return false; }
