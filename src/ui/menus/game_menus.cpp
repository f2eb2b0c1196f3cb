/*
 * Runs the pause menu from a table of items and asks for confirmation before the session is left
 * or the game quits. The menus share the caller's overlay stack: the pause menu pops itself or
 * pushes a confirmation, and "back" in a confirmation pops that one again. Only a confirmed dialog
 * reaches session_actions.
 */
#include "ui/menus/game_menus.h"

#include "platform/localisation.h"
#include "progression/session_actions.h"
#include "render/rich_text.h"
#include "ui/menus/menu_item.h"
#include "ui/menus/web_pages.h"
#include "ui/settings/settings_window.h"
#include "ui/widgets/widgets.h"

namespace {

enum class PauseAction { back_to_game, settings, feedback, leave, quit };

struct PauseItem {
    const char* label;
    const char* icon;
    PauseAction action;
};
// Table order is screen order, top to bottom. Five rows 41 units apart have their centres at 82
// down to -82 in a panel that reaches from 124 to -124; a sixth would be centred at -123, on the
// panel's edge, so a new row needs a taller panel. A null icon leaves the icon out.
constexpr PauseItem pause_items[] = {
    {"menu-back-to-game", "icon-continue", PauseAction::back_to_game},
    {"menu-settings", "icon-settings", PauseAction::settings},
    {"menu-give-feedback", nullptr, PauseAction::feedback},
    {"menu-leave-to-menu", "icon-quit", PauseAction::leave},
    {"menu-quit", "icon-quit", PauseAction::quit},
};

void run_pause_action(PauseAction action, std::vector<OverlayId>& stack) {
    switch (action) {
        case PauseAction::back_to_game:
            if (!stack.empty()) stack.pop_back();
            break;
        case PauseAction::settings: open_settings(); break;
        case PauseAction::feedback: open_feedback_form(); break;
        case PauseAction::leave: stack.push_back(OVERLAY_LEAVE_TO_TITLE_CONFIRM); break;
        case PauseAction::quit: stack.push_back(OVERLAY_QUIT_CONFIRM); break;
    }
}

}  // namespace

bool draw_pause_menu(int32_t event, std::vector<OverlayId>& stack) {
    draw_centred_panel(ui_sprite("ui-tooltip"), 0.05f, {0, 0, 8}, {214, 248});
    for (size_t i = 0; i < std::size(pause_items); ++i) {
        const PauseItem& item = pause_items[i];
        const MenuItemLook look{10, 1, 15, item.icon};
        const MenuItemHit hit = draw_menu_item(event, {0, 82 - 41 * float(i), 8}, translate(item.label), look);
        if (hit == MenuItemHit::released) run_pause_action(item.action, stack);
        // A press ends the call as well as a release, so the items below the one that was hit are
        // neither tested nor drawn in that call.
        if (hit != MenuItemHit::none) return true;
    }
    return false;
}

bool draw_leave_quit_confirmation(int32_t event, std::vector<OverlayId>& stack, bool leave) {
    RichTextBlock block;
    init_rich_text_block(block);
    make_text_run(block, translate(leave ? "leave-to-menu-confirmation" : "quit-the-game-confirmation"), 14);
    DialogChoice result = dialog_choice_none;
    const bool consumed =
        draw_confirm_dialog(event, {0, 0, 8}, block, translate(leave ? "leave" : "quit"), translate("back"), &result);
    // The dialog can take an event without a choice being made; result then stays
    // dialog_choice_none and the stack is left alone.
    if (consumed && result == dialog_choice_back && !stack.empty()) stack.pop_back();
    if (consumed && result == dialog_choice_confirm) {
        if (leave) session_actions.return_to_main_menu();
        else session_actions.quit_game();
    }
    // Both outcomes come through here, so the block made above is released whatever was chosen.
    destroy_rich_text_block(block);
    return consumed;
}
