/*
 * Draws the title screen and offers each event to its widgets in turn: menu items, language
 * button, community button, then the news line. The first widget that takes the event ends the
 * call, and whatever would have been drawn after it is left out of that call. Actions mostly set
 * flags in title_state or open another window; quitting only raises quit_requested. Corner
 * elements are placed from the virtual half extents.
 */
#include "ui/menus/title_menu.h"

#include <string>

#include "platform/app.h"
#include "platform/localisation.h"
#include "platform/store.h"
#include "platform/window.h"
#include "progression/save_slots.h"
#include "render/current_sprite.h"
#include "render/fonts.h"
#include "ui/menus/language_list.h"
#include "ui/menus/menu_item.h"
#include "ui/menus/web_pages.h"
#include "ui/settings/settings_window.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

namespace {

// Positions count from the screen's centre with y upwards, so hw() is the right edge, -hw() the
// left, hh() the top and -hh() the bottom.
float hw() { return float(virtual_half_width); }
float hh() { return float(virtual_half_height); }

void open_save_slots() {
    // The save-slot screen shows summaries and reads no files itself, so they are refreshed before
    // it opens.
    refresh_slot_summaries();
    title_state.save_slots_open = true;
}
void open_credits() { title_state.credits_open = true; }
// The loop ends after this frame and the program leaves the normal way, so
// the settings are written at exit and the window is closed cleanly.
void quit_from_title() { quit_requested = true; }

struct TitleItem {
    const char* label;
    const char* icon;
    void (*action)();
};
// Rows are drawn in this order and a release calls the row's action. The icon may be null, the
// action may not: it is called without a check.
constexpr TitleItem title_items[] = {
    {"menu-play", "icon-continue", open_save_slots},
    {"menu-settings", "icon-settings", open_settings},
    {"menu-credits", "icon-credits", open_credits},
    {"menu-give-feedback", nullptr, open_feedback_form},
    {"menu-quit", "icon-quit", quit_from_title},
};

void draw_centred(const char* sprite, Vec3 at) {
    reset_current_sprite();
    set_sprite_first_frame(ui_sprite(sprite));
    current_sprite.position = at;
    draw_sprite();
}

void draw_version() {
    Vec2 extent;
    // The first call obtains the text's size, which the second needs to anchor a centred text by
    // its corner. For a 60 by 10 text the centre is 35 left of the right edge and 10 above the
    // bottom, leaving a margin of 5 on both sides.
    draw_plain_text({}, 10, {1, 1, 1, 0.5f}, game_version, {.measure = &extent});
    draw_plain_text({hw() - 5 - extent.x / 2, -hh() + 5 + extent.y / 2, 8}, 10, {1, 1, 1, 0.5f}, game_version,
                    {.centred = true, .lowered = true});
}

}  // namespace

bool draw_title_menu(int32_t event) {
    // The panel reaches from 185 to -185. The logo takes the upper part at y = 108, and the five
    // items run from 23 down to -141.
    draw_centred_panel(ui_sprite("ui-9slicer-window"), 0.05f, {0, 0, 8}, {214, 370});
    for (size_t i = 0; i < std::size(title_items); ++i) {
        const TitleItem& item = title_items[i];
        const MenuItemLook look{8, 1, 12, item.icon};
        const MenuItemHit hit = draw_menu_item(event, {0, 23 - 41 * float(i), 8}, translate(item.label), look);
        if (hit == MenuItemHit::released) item.action();
        if (hit != MenuItemHit::none) return true;
    }
    if (draw_language_button(event)) return true;
    if (draw_community_button(event)) return true;
    draw_version();
    // The test comes first, so without fresh news the button is neither drawn nor able to take a
    // click.
    if (news_is_new && draw_button(event, {145 - hw(), hh() - 32, 8}, {260, 30}, news_line_text(),
                                   [](void*) { open_news_item(); }, nullptr, {.glyph_limit = 32}))
        return true;
    draw_centred("pixelated-logo", {0, 108, 8});
    return false;
}

bool draw_language_button(int32_t event) {
    reset_current_sprite();
    set_sprite_frame(ui_sprite("language"), 0, false);
    current_sprite.position = {hw() - 148, hh() - 38, 7.9f};
    draw_sprite_top_left();
    draw_plain_text({hw() - 63, hh() - 28, 7.9f}, 11, {1, 1, 1, 0.8f}, translate("language-name"),
                    {.centred = true, .lowered = true, .max_chars = 13});
    // Icon and text are drawn beforehand as plain decoration; this one button behind the whole
    // group does the hit testing.
    return draw_button(event, {hw() - 83, hh() - 28, 8}, {140, 30}, "", [](void*) { open_language_list(); }, nullptr);
}

bool draw_community_button(int32_t event) {
    if (draw_button(event, {hw() - 108, 35 - hh(), 8}, {180, 34}, "", [](void*) { open_community_page(); }, nullptr))
        return true;
    // Reached only when the button did not take the event; icon and label are then drawn after it.
    draw_centred("icon-discord", {hw() - 174, 35 - hh(), 8});
    draw_plain_text({hw() - 90, 35 - hh(), 8}, 13, {1, 1, 1, 0.9f}, translate("join-discord"),
                    {.centred = true, .lowered = true, .max_chars = 18, .slot = font_slot_bold});
    return false;
}
