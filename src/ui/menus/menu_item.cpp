/*
 * Places the frame sprite, tests the mouse against it, and only then draws frame, label and icon,
 * so the position must be set before the hit test.
 */
#include "ui/menus/menu_item.h"

#include "platform/input.h"
#include "render/current_sprite.h"
#include "render/fonts.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

MenuItemHit draw_menu_item(int32_t event, Vec3 centre, std::string_view label, const MenuItemLook& look) {
    reset_current_sprite();
    set_sprite_first_frame(ui_sprite("game-menu-item-normal"));
    current_sprite.position = centre;
    if (mouse_over_sprite(0, 0, mat4_identity())) {
        // A press or release over the item returns before draw_sprite, so that call draws nothing
        // of it.
        if (event == ui_left_down) {
            play_click_sound();
            return MenuItemHit::pressed;
        }
        if (event == ui_left_up) return MenuItemHit::released;
        const SpriteAnimation& lit = ui_sprite(left_button_down ? "game-menu-item-active" : "game-menu-item-hover");
        // Only the texture area is swapped, so the item keeps the normal frame's size; if the lit
        // art has no frames, the normal look stays.
        if (!lit.frames.empty()) current_sprite.uv = lit.frames[0].uv;
    }
    draw_sprite();
    draw_plain_text({centre.x + look.label_dx, centre.y, centre.z}, 14, {1, 1, 1, look.label_alpha}, label,
                    {.centred = true, .lowered = true, .max_chars = look.glyph_limit, .slot = font_slot_bold});
    if (look.icon) {
        reset_current_sprite();
        set_sprite_first_frame(ui_sprite(look.icon));
        current_sprite.position = {centre.x - 64, centre.y, centre.z};
        draw_sprite();
    }
    return MenuItemHit::none;
}
