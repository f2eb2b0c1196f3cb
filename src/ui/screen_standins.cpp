// Provisional stand-ins for the screens later work builds (see screens.h).
#include "abilities/named_effects.h"
#include "abilities/spells.h"
#include "platform/localisation.h"
#include "platform/settings.h"
#include "render/fonts.h"
#include "ui/dps_meter.h"
#include "ui/screens.h"
#include "ui/ui_root.h"
#include "ui/widgets.h"

// The HUD's spell bar (vendor views, outside missions) and its two centred
// battle texts show already; the rest of it comes later.
bool draw_hud(int32_t event) {
    const int32_t view = game_state.ui.hud_view;
    if (view >= 1 && view <= 5 && game_state.session_mode != 2 && draw_spell_bar(event)) return true;
    if (event == ui_paint) {
        draw_warpath_start_text();
        draw_retrying_text();
        if (view >= 1 && view <= 5 && settings_options.show_dps_meter != 0) draw_hud_dps_meter();
    }
    return false;
}
// Until the settings window is built, its place shows its title and a close
// button, so that opening the settings is never a dead end.
bool draw_settings_window(int32_t event) {
    draw_centred_panel(ui_sprite("ui-9slicer-window"), 0.05f, {0, 0, 8}, {300, 140});
    draw_plain_text({0, 30, 8}, 20, {1, 1, 1, 0.95f}, translate("menu-settings"), true, true, nullptr, 0, 1);
    auto close = [](void*) {
        if (game_mode == 0) title_state.settings_open = false;
        auto& stack = game_mode == 2 ? intro_overlay_stack : game_state.ui.overlay_stack;
        std::erase(stack, OVERLAY_SETTINGS);
    };
    return draw_button(event, {0, -30, 8}, {100, 32}, 1, translate("close"), true, close, nullptr, false, 0);
}
bool draw_prestige_question(int32_t) { return false; }

