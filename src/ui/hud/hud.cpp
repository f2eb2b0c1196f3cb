#include "ui/hud/hud.h"

#include <algorithm>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/presentation/named_effects.h"
#include "content/attributes.h"
#include "content/vendor_definitions.h"
#include "platform/app.h"
#include "platform/localisation.h"
#include "platform/settings.h"
#include "progression/feature_states.h"
#include "progression/upgrades.h"
#include "render/current_sprite.h"
#include "state/game_state.h"
#include "ui/cards/card_hand.h"
#include "ui/cards/card_view_panels.h"
#include "ui/hud/dps_meter.h"
#include "ui/hud/chieftain_screens.h"
#include "ui/hud/chrome.h"
#include "ui/hud/currency_bar.h"
#include "ui/hud/played_cards.h"
#include "ui/hud/prestige_panel.h"
#include "ui/hud/prestige_question.h"
#include "ui/hud/prestige_tree_view.h"
#include "ui/hud/spell_bar.h"
#include "ui/hud/trial_screens.h"
#include "ui/hud/upgrade_list.h"
#include "ui/hud/vendor_bar.h"
#include "ui/hud/level_panel.h"
#include "ui/missions/mission_screens.h"
#include "ui/onboarding/onboarding.h"
#include "ui/settings/controls_window.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

namespace {

// Opening a gated vendor's view (the last one's is the prestige view) marks
// its feature seen; the high shaman is never gated.
void mark_view_seen(int32_t view) {
    const int32_t vendor = view - hud_view_first_vendor;
    if (vendor > vendor_high_shaman && vendor < vendor_definition_count)
        game_state.ui.feature_states[feature_of_vendor(vendor)] = feature_state_seen;
}

}  // namespace

void switch_hud_view(int32_t view) {
    SessionUiState& ui = game_state.ui;
    if (view < hud_view_cards || view > hud_view_prestige) return;
    if (view == hud_view_cards && game_state.player_attributes[attribute_portal].value == 0) return;
    if (view >= hud_view_first_vendor && !is_vendor_unlocked(view - hud_view_first_vendor)) return;
    const int32_t current = ui.hud_view;
    if (is_vendor_view(current)) ui.previous_hud_view = current;
    // Choosing the open cards or prestige view again closes it.
    ui.hud_view =
        (view == hud_view_cards || view == hud_view_prestige) && view == current ? ui.previous_hud_view : view;
    mark_view_seen(ui.hud_view);
}

void toggle_cards_view() {
    SessionUiState& ui = game_state.ui;
    if (game_state.player_attributes[attribute_portal].value == 0) return;
    if (is_vendor_view(ui.hud_view)) ui.previous_hud_view = ui.hud_view;
    if (ui.hud_view != hud_view_cards) {
        ui.hud_view = hud_view_cards;
    } else {
        ui.hud_view = ui.previous_hud_view;
        mark_view_seen(ui.hud_view);
    }
}

void update_hud_timers(double dt) {
    SessionUiState& ui = game_state.ui;
    const float step = float(dt);

    // Flights of played cards: only the clock's sign matters to them.
    for (auto& [id, card] : game_state.warband) card.play_clock -= step;

    // The offer's deal-in: card i starts to rise when T falls below
    // limit - 0.04 i, and its sound is asked for 0.01 s later.
    const size_t n = game_state.offered_cards.size();
    const float limit = 0.3f + 0.04f * float(n);
    float& T = ui.offer_deal_timer;
    const float old = T;
    T = std::clamp(T - step, 0.0f, limit);
    const auto& stack = ui.overlay_stack;
    if (old > 0 && std::find(stack.begin(), stack.end(), OVERLAY_CARD_OFFER) != stack.end()) {
        const int32_t sound = sound_id_of("card_deal", 0);
        for (size_t i = 0; i < n; ++i) {
            const float e = limit - 0.04f * float(i) - 0.01f;
            if (old > e && e >= T) play_sound_throttled(sound, sound + 900000, sound_group_interface, 0.8, 0, 0.04);
        }
    }

    float& P = ui.offer_peek_timer;
    P = std::clamp(P + (ui.card_offer_peek ? step : -step), 0.0f, 0.2f);

    // The owner of H changes only while H is at 0, so a showing panel always
    // slides fully out before the next slides in.
    float& H = ui.hover_card_timer;
    bool on = false;
    if (ui.selected_building == SelectedBuilding::temple) {
        if (H <= 0) {
            ui.hover_unit_id = 0;
            ui.hover_card_shown = true;
            on = true;
        } else {
            on = ui.hover_card_shown;
        }
    }
    bool on_other_unit = false;
    for (const auto& [id, unit] : game_state.camp_units) {
        if (!unit.highlighted) continue;
        if (H <= 0) {
            ui.hover_unit_id = id;
            ui.hover_card_shown = false;
        }
        on = ui.hover_unit_id == id;
        on_other_unit = !on;
        break;
    }
    // A unit's card stays while the pointer is on it, so its statistics icon
    // can be reached, and while the pointer is on its way there: a sweep
    // from a unit across the camp leaves the unit long before it reaches the
    // card, so the rectangle spanning the unit and the resting card keeps it.
    if (H > 0 && !ui.hover_card_shown && ui.hover_unit_id != 0 && !on_other_unit) {
        const CardRect card = hovered_unit_card_rect(H);
        if (mouse_in_rect(card.corner, card.size)) on = true;
        const auto unit = game_state.camp_units.find(ui.hover_unit_id);
        if (unit != game_state.camp_units.end()) {
            const CardRect rest = hovered_unit_card_rect(0.15f);
            // The camp's pixels, as the pointer's pick reads them, and its 25 px reach.
            const Vec2 at{unit->second.x - 480, unit->second.y - 270};
            const float left = std::min(at.x - 25, rest.corner.x), bottom = std::min(at.y - 25, rest.corner.y);
            const float right = std::max(at.x + 25, rest.corner.x + rest.size.x);
            const float top = std::max(at.y + 25, rest.corner.y + rest.size.y);
            if (mouse_in_rect({left, bottom}, {right - left, top - bottom})) on = true;
        }
    }
    H = std::clamp(H + (on ? step : -step), 0.0f, 0.15f);
}

bool draw_hud(int32_t event) {
    GameState& g = game_state;
    SessionUiState& ui = g.ui;
    const std::vector<OverlayId>& stack = ui.overlay_stack;
    const bool no_overlay = stack.empty();
    const int32_t view = ui.hud_view;
    const bool vendor_view = is_vendor_view(view);
    const bool mission = g.session_mode == SessionMode::mission;
    const float vhw = float(virtual_half_width), vhh = float(virtual_half_height);

    // The level-change fade covers the battlefield, not the other views.
    if (vendor_view && ui.zone_fade != 0) fill_rect({0, 0, 0, ui.zone_fade}, 13);

    if (mission) {
        if (draw_mission_picker(event)) return true;
        if (draw_mission_power_orb()) return true;
        if (draw_card_hand_screen(event)) return true;
        if (draw_rewards_screen(event)) return true;
        if (overlay_stack_contains(stack, OVERLAY_RETURN_TO_BATTLEFRONT)) {
            const bool on_top = stack.back() == OVERLAY_RETURN_TO_BATTLEFRONT;
            if (draw_button(event, {300, -150, 9}, {200, 32}, translate("return-to-battlefront"), return_to_battlefront,
                            nullptr, {.enabled = on_top}))
                return true;
        }
        if (draw_card_preview_overlay(event)) return true;
        draw_mission_level_panel();
    } else {
        draw_ui_chrome();
    }

    if (draw_onboarding_parchment(event)) return true;

    if (!mission) {
        if (draw_vendor_bar(event)) return true;
        bool panel = false;
        if (view == hud_view_cards) panel = draw_card_draw_panel(event, cards_view_draw_panel_centre, no_overlay, 0);
        else if (view == hud_view_prestige) panel = draw_prestige_panel(event);
        else panel = draw_upgrade_list(event);
        if (panel) return true;
        // A left click on the bottom bar off every button must not reach the
        // battlefield behind it.
        if ((event == ui_left_down || event == ui_left_up) && no_overlay &&
            (mouse_in_rect({-vhw, -vhh}, {2 * vhw, 104}) || mouse_in_rect({-vhw, -vhh}, {391, 124})))
            return true;
    }

    draw_played_card_flights(event);

    if (draw_game_menu_button(event)) return true;
    if (draw_controls_window(event)) return true;
    if (draw_unlock_notice(event)) return true;

    draw_currency_bar();
    draw_hovered_unit_tooltip();

    if (draw_trials_screen(event)) return true;
    if (draw_trial_in_progress_dialog(event)) return true;
    if (draw_trial_completed_dialog(event)) return true;
    if (draw_trial_panel(event)) return true;

    // The temple's content belongs to its building; the HUD gives it a window.
    if (overlay_stack_contains(stack, OVERLAY_TEMPLE)) {
        reset_current_sprite();
        set_sprite_frame_scaled(ui_sprite("ui-tooltip"), 0.05f);
        current_sprite.size = {680, 420};
        current_sprite.position = {0, 0, 11};
        draw_sprite();
        if (draw_close_button(event, {330, 200, 8}, 1, stack.back() == OVERLAY_TEMPLE, pop_overlay, nullptr))
            return true;
    }

    if (view == hud_view_cards) {
        const float H = ui.hover_card_timer;
        if (H > 0 && ui.hover_card_shown) {
            const float s = std::clamp(1 - H / 0.15f, 0.0f, 1.0f);
            const float x = 280 + 200 * s * s * (3 - 2 * s);
            if (draw_sacrifice_panel(event, {x, -70})) return true;
        }
        // While the offer is folded away the scene paints the hovered card.
        const bool offer_folded = event == ui_paint && !no_overlay && stack.back() == OVERLAY_CARD_OFFER &&
                                  ui.card_offer_peek;
        if (!offer_folded && draw_hovered_unit_card(event)) return true;
        if (overlay_stack_contains(stack, OVERLAY_CARD_OFFER) && draw_card_peek_panel(event)) return true;
        return draw_close_button(event, {vhw - 33, vhh - 33, 12}, 1, no_overlay, return_to_previous_view, nullptr);
    }
    if (view == hud_view_prestige) return draw_prestige_tree(event);

    if (!mission) {
        if (draw_level_panel(event)) return true;
        if (draw_spell_bar(event)) return true;
    }
    draw_chieftain_portrait();
    if (!mission) {
        draw_warpath_start_text();
        draw_retrying_text();
    }
    if (settings_options.show_dps_meter != 0) draw_hud_dps_meter();
    return false;
}
