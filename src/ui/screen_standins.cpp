// Provisional stand-ins for the screens later work builds (see screens.h).
#include "abilities/named_effects.h"
#include "abilities/spells.h"
#include "content/game_content.h"
#include "platform/localisation.h"
#include "render/fonts.h"
#include "ui/hud/prestige_panel.h"
#include "ui/hud/prestige_question.h"
#include "ui/onboarding.h"
#include "ui/screens.h"
#include "ui/ui_root.h"
#include "ui/widgets.h"

namespace {

// The title's one entry until the save-slot screen exists: a new game in
// slot 0, through the same fade the save-slot screen uses.
void start_new_game_from_title(void*) {
    title_state.selected_slot = 0;
    title_state.transition_running = true;
    queue_screen_transition(1.0f, begin_new_save);
}

}  // namespace

// The HUD's spell bar (vendor views, outside missions), the prestige panel
// (prestige view), the unlock notice, the onboarding parchment and its two centred battle texts show
// already; the rest of it comes later.
bool draw_hud(int32_t event) {
    const int32_t view = game_state.ui.hud_view;
    if (view >= 1 && view <= 5 && game_state.session_mode != 2 && draw_spell_bar(event)) return true;
    if (view == 6 && draw_prestige_panel(event)) return true;
    if (draw_unlock_notice(event)) return true;
    if (draw_onboarding_parchment(event)) return true;
    if (event == ui_paint) {
        draw_warpath_start_text();
        draw_retrying_text();
    }
    return false;
}
bool draw_save_slot_screen(int32_t) { return false; }
bool draw_credits_window(int32_t) { return false; }
bool draw_settings_window(int32_t) { return false; }
bool draw_language_list(int32_t) { return false; }
bool draw_pause_menu(int32_t, std::vector<OverlayId>&) { return false; }
bool draw_leave_quit_confirmation(int32_t, std::vector<OverlayId>&, bool) { return false; }

bool draw_title_menu(int32_t event) {
    return draw_button(event, {0, -60, 20}, {220, 44}, 1.0f, translate("menu-play"), true, start_new_game_from_title,
                       nullptr, false, 0);
}

bool draw_intro_slideshow(int32_t) {
    const auto& slides = game_content.intro_slides;
    const int32_t i = intro_state.slide_index;
    if (i < 0 || i >= int32_t(slides.size()) || slides[size_t(i)].text.empty()) return false;
    draw_plain_text({0, -180, 20}, 18, {1, 1, 1, 0.9f}, translate(slides[size_t(i)].text), true, true, nullptr, 0, 2);
    return false;
}
