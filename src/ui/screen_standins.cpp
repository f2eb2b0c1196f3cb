// Provisional stand-ins for the screens later work builds (see screens.h).
#include "abilities/named_effects.h"
#include "abilities/spells.h"
#include "platform/localisation.h"
#include "platform/settings.h"
#include "render/fonts.h"
#include "ui/dps_meter.h"
#include "ui/hud/prestige_panel.h"
#include "ui/hud/prestige_question.h"
#include "ui/hud/prestige_tree.h"
#include "ui/hud/trial_screens.h"
#include "ui/onboarding.h"
#include "ui/screens.h"
#include "ui/ui_root.h"
#include "ui/widgets.h"

// The HUD's spell bar (vendor views, outside missions), the prestige panel
// (prestige view), the unlock notice, the onboarding parchment and its two
// centred battle texts, the trial screens and the prestige tree show already;
// the rest of it comes later.
bool draw_hud(int32_t event) {
    const int32_t view = game_state.ui.hud_view;
    if (view >= 1 && view <= 5 && game_state.session_mode != 2 && draw_spell_bar(event)) return true;
    if (view == 6 && draw_prestige_panel(event)) return true;
    if (draw_unlock_notice(event)) return true;
    if (draw_onboarding_parchment(event)) return true;
    if (draw_trials_screen(event) || draw_trial_in_progress_dialog(event) || draw_trial_completed_dialog(event) ||
        draw_trial_panel(event))
        return true;
    if (view == 6) return draw_prestige_tree(event);
    if (event == ui_paint) {
        draw_warpath_start_text();
        draw_retrying_text();
        if (view >= 1 && view <= 5 && settings_options.show_dps_meter != 0) draw_hud_dps_meter();
    }
    return false;
}

