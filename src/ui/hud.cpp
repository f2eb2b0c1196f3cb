#include "ui/hud.h"

#include <algorithm>

#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "battle/attributes.h"
#include "battle/game_state.h"

namespace {

// Vendor 0 is always open, vendors 1 to 5 while their unlock attribute is
// non-zero (NaN counts as non-zero). Provisional: the upgrades module's
// is_vendor_unlocked takes its place when it lands.
bool vendor_open(int32_t vendor) {
    static const AttributeKind unlock[6] = {attribute_none,   attribute_alchemist,    attribute_blacksmith,
                                            attribute_acolyte, attribute_hallowmancer, attribute_accursed_elf};
    if (vendor == 0) return true;
    if (vendor < 0 || vendor > 5) return false;
    return game_state.player_attributes[unlock[vendor]].value != 0;
}

// The gated vendors' views 2 to 6 are entries 0 to 4 of the feature states
// (the camp's features use entries 5 to 7).
void mark_view_seen(int32_t view) {
    if (view >= 2 && view <= 6) game_state.ui.feature_states[view - 2] = 2;
}

}  // namespace

void switch_hud_view(int32_t view) {
    SessionUiState& ui = game_state.ui;
    if (view < 0 || view > 6) return;
    if (view == 0 && game_state.player_attributes[attribute_portal].value == 0) return;
    if (view >= 1 && !vendor_open(view - 1)) return;
    const int32_t current = ui.hud_view;
    if (current >= 1 && current <= 5) ui.previous_hud_view = current;
    // Choosing the open cards or prestige view again closes it.
    ui.hud_view = (view == 0 || view == 6) && view == current ? ui.previous_hud_view : view;
    mark_view_seen(ui.hud_view);
}

void toggle_cards_view() {
    SessionUiState& ui = game_state.ui;
    if (game_state.player_attributes[attribute_portal].value == 0) return;
    if (ui.hud_view >= 1 && ui.hud_view <= 5) ui.previous_hud_view = ui.hud_view;
    if (ui.hud_view != 0) {
        ui.hud_view = 0;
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
    float& T = ui.peek_timers[0];
    const float old = T;
    T = std::clamp(T - step, 0.0f, limit);
    const auto& stack = ui.overlay_stack;
    if (old > 0 && std::find(stack.begin(), stack.end(), OVERLAY_CARD_OFFER) != stack.end()) {
        const int32_t sound = sound_id_of("card_deal", 0);
        for (size_t i = 0; i < n; ++i) {
            const float e = limit - 0.04f * float(i) - 0.01f;
            if (old > e && e >= T) play_sound_throttled(sound, sound + 900000, 3, 0.8, 0, 0.04);
        }
    }

    float& P = ui.peek_timers[1];
    P = std::clamp(P + (ui.card_offer_peek ? step : -step), 0.0f, 0.2f);

    // The owner of H changes only while H is at 0, so a showing panel always
    // slides fully out before the next slides in.
    float& H = ui.hover_card_timer;
    bool on = false;
    if (ui.selected_building == 2) {
        if (H <= 0) {
            ui.hover_unit_id = 0;
            ui.hover_card_shown = true;
            on = true;
        } else {
            on = ui.hover_card_shown;
        }
    }
    for (const auto& [id, unit] : game_state.camp_units) {
        if (!unit.highlighted) continue;
        if (H <= 0) {
            ui.hover_unit_id = id;
            ui.hover_card_shown = false;
        }
        on = ui.hover_unit_id == id;
        break;
    }
    H = std::clamp(H + (on ? step : -step), 0.0f, 0.15f);
}
