/*
 * Draws the prestige button with its price, the blight gain line below it and the small info
 * button beside that line. Everything goes through the one shared current_sprite: a frame is
 * chosen and placed, the pointer is tested against it, and only then is it drawn, so those steps
 * can't be reordered. A press on the enabled button is consumed with a click sound, and the
 * release pushes the confirm overlay, where the rebirth itself is decided. The gain text has one
 * builder, so the line that is drawn and the width that places the info button agree.
 */
#include "ui/hud/prestige_panel.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/strings.h"
#include "progression/prestige_blight.h"
#include "render/current_sprite.h"
#include "render/fonts.h"
#include "render/rich_text.h"
#include "state/game_state.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

namespace {

const Mat4 identity = mat4_identity();
constexpr float prestige_button_bottom = -244;  // the button: 150 x 60 centred at (102, -214)

// A "game-menu-item-*" nine-slice centred at `position`, stretched to `size`.
void select_menu_frame(const char* name, float border, Vec3 position, Vec2 size, float alpha) {
    reset_current_sprite();
    set_sprite_frame_scaled(ui_sprite(name), border);
    current_sprite.size = size;
    current_sprite.position = position;
    current_sprite.colour = {1, 1, 1, alpha};
}

// Replaces only the texture rectangle, so the position, stretched size and alpha set by
// select_menu_frame survive. A sprite without frames leaves the earlier look in place.
void swap_frame(const char* name) {
    const SpriteAnimation& a = ui_sprite(name);
    if (!a.frames.empty()) current_sprite.uv = a.frames[0].uv;
}

void draw_wrapped_tooltip(std::string_view key, float wrap, Vec3 anchor) {
    RichTextBlock block;
    make_text_run(block, translate(key), 10);
    block.max_width = wrap;
    draw_tooltip_box(block, anchor, tooltip_above, false);
}

}  // namespace

std::string blight_gain_line() {
    return translate("blight-gain-next") + ": " +
           color_markup(format_number_short(prestige_blight_gain(), 2), {201 / 255.0f, 130 / 255.0f, 166 / 255.0f, 1});
}

// The gain line starts at x = 30, hence the last + 30. A width up to 145 gives 160 + 30 = 190; a
// width of 200 gives 215 + 30 = 245, so the 20 wide button begins at 235, 5 units after the text
// ends at 230.
float blight_formula_button_x() {
    RichTextBlock gain;
    make_text_run(gain, blight_gain_line(), 10);
    measure_rich_text(gain);
    // It follows a long gain text instead of covering it.
    return std::max(gain.width + 15, 160.0f) + 30;
}

bool draw_prestige_panel(int32_t event) {
    const GameState& g = game_state;
    const bool enabled = g.gold >= prestige_gold_price && g.session_mode != SessionMode::trial;
    const float alpha = enabled ? 1.0f : 0.5f;
    const bool no_overlay = g.ui.overlay_stack.empty();
    constexpr float z = 12;

    // The centre is the bottom edge plus half the height: -244 + 30 = -214. The label, icon and
    // price below have their own coordinates and don't follow the constant.
    select_menu_frame("game-menu-item-normal", 0.25f, {102, prestige_button_bottom + 30, z}, {150, 60}, alpha);
    const bool hovered = mouse_over_sprite(0, 0, identity);
    if (enabled && hovered && no_overlay) {
        if (event == ui_left_down) {
            play_click_sound();
            return true;
        }
        if (event == ui_left_up) {
            // g is a const view of the same state, so the push has to name game_state.
            game_state.ui.overlay_stack.push_back(OVERLAY_PRESTIGE_CONFIRM);
            return true;
        }
        swap_frame(left_button_down ? "game-menu-item-active" : "game-menu-item-hover");
    }
    draw_sprite();
    // Shown also while disabled: it tells the player what the button needs.
    if (hovered && no_overlay) draw_wrapped_tooltip("prestige-tooltip", 200, {102, -174, z});

    draw_plain_text({76, -204, z}, 12, {1, 1, 1, 0.85f * alpha}, translate("dark-rebirth"),
                    {.centred = true, .lowered = true, .max_chars = 14, .slot = font_slot_bold});

    reset_current_sprite();
    set_sprite_first_frame(ui_sprite("icon-gold"));
    current_sprite.position = {47, -224, z};
    current_sprite.colour = {1, 1, 1, alpha};
    draw_sprite();
    draw_plain_text_shadowed({56, -227, z}, 12, {226 / 255.0f, 197 / 255.0f, 46 / 255.0f, alpha},
                             format_number_short(prestige_gold_price, 2),
                             {.offset = {1, -1}, .colour = {16 / 255.0f, 0, 0, 168 / 255.0f * alpha}},
                             {.slot = font_slot_bold});

    reset_current_sprite();
    set_sprite_frame(ui_sprite("dark-rebirth"), 0, false);
    current_sprite.position = {122, -234, z};
    current_sprite.colour = {1, 1, 1, alpha};
    draw_sprite_top_left();

    // The gain line hangs 3 units under the button's bottom edge: at the
    // button's own depth, a line that reached into it lay under its border.
    RichTextBlock gain;
    make_text_run(gain, blight_gain_line(), 10);
    measure_rich_text(gain);
    // The block is placed by its lower edge, so its height must be measured first: a height of 12
    // gives y = -259 and a top at -247.
    draw_rich_text(gain, {30, prestige_button_bottom - 3 - gain.height, z});
    draw_blight_formula_button({blight_formula_button_x(), -253, z}, {20, 20}, no_overlay);
    return false;
}

void draw_blight_formula_button(Vec3 position, Vec2 size, bool interactive) {
    select_menu_frame("game-menu-item-normal", 0.01f, position, size, 1);
    // Tested while the frame is still the current sprite. Folding `interactive` in here turns off
    // both the hover look and the tooltip, while the button is still drawn at full alpha.
    const bool hovered = interactive && mouse_over_sprite(0, 0, identity);
    if (hovered) swap_frame("game-menu-item-hover");
    draw_sprite();
    draw_plain_text(position, 14, {1, 1, 1, 0.9f}, "i", {.centred = true, .lowered = true, .slot = font_slot_bold});
    if (hovered) draw_wrapped_tooltip("blight-gain-function", 250, {position.x, position.y + 5, position.z});
}
