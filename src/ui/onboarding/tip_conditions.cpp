/*
 * Judges from the live game state when a tip may appear and when it has served its purpose, and
 * words the fireball progress. None of the functions remembers anything between calls, so an
 * answer can change from one call to the next as the state moves. They reach their users through
 * the tip_hooks table at the end, which a new condition has to join as well.
 */
#include "ui/onboarding/tip_conditions.h"

#include "content/game_content.h"
#include "content/upgrade_definitions.h"
#include "platform/localisation.h"
#include "progression/card_price.h"
#include "state/game_state.h"
#include "ui/ui_root.h"

namespace {

double player_attribute(AttributeKind kind) { return game_state.player_attributes[kind].value; }

}  // namespace

bool card_offer_open() { return overlay_stack_contains(game_state.ui.overlay_stack, OVERLAY_CARD_OFFER); }
bool fireball_tip() { return game_state.battle_time > 5.0 || game_state.fireball_tip_count > 0; }
bool three_fireballs_shot() { return game_state.fireball_tip_count >= 3; }
bool lost_once() { return game_state.losses_in_row >= 1; }
bool next_draw_affordable() { return card_draw_price(next_card_draw_number()) <= game_state.gold; }
bool portal_bought() { return player_attribute(attribute_portal) > 0; }
bool lost_five() { return game_state.losses_in_row >= 5; }
// Both limits must be met: six losses in a row at max_level 20 do not bring the tip, at 21 they
// do.
bool prestige_tip() { return game_state.losses_in_row >= 6 && game_state.max_level > 20; }
bool trials_unlocked() { return game_state.upgrade_levels[upgrade_row_unlock_trials] != 0; }
bool camp_unit_selected() {
    for (const auto& [id, unit] : game_state.camp_units)
        if (unit.selected) return true;
    return false;
}
bool buy_portal_tip() {
    return game_state.losses_in_row >= 3 && game_state.max_level > 3 && game_state.ui.hud_view == hud_view_first_vendor &&
           player_attribute(attribute_portal) == 0;
}
bool warband_power_tip() { return game_state.warband_power_seen; }

// A kind is tested just when an offered card adds to it. With one totem of variant 2 in the
// warband, an offered variant 2 raises its count to 2 and the answer is true; a pair already in
// the warband, with no offered card of its kind, leaves it false. The range checks on variant keep
// the index inside count.
bool duplicate_totem_offered() {
    if (!card_offer_open()) return false;
    int count[totem_kind_count] = {};
    for (const auto& [id, card] : game_state.warband)
        if (card.kind == UnitOrTotem::totem && card.variant >= 0 && card.variant < totem_kind_count)
            ++count[card.variant];
    for (const Card& card : game_state.offered_cards) {
        if (card.kind != UnitOrTotem::totem || card.variant < 0 || card.variant >= totem_kind_count) continue;
        if (++count[card.variant] > 1) return true;
    }
    return false;
}

std::string fireball_progress_text() {
    if (game_state.fireball_tip_count < 3)
        return translate_with_argument("tip-fireball-progress", std::to_string(game_state.fireball_tip_count) + "/3");
    return translate("well-done");
}

// constinit fills the table before dynamic initialisation begins, so start-up code elsewhere
// cannot find it still empty.
constinit TipHooks tip_hooks = {
    .fireball_tip = fireball_tip,
    .three_fireballs_shot = three_fireballs_shot,
    .lost_once = lost_once,
    .next_draw_affordable = next_draw_affordable,
    .portal_bought = portal_bought,
    .lost_five = lost_five,
    .prestige_tip = prestige_tip,
    .trials_unlocked = trials_unlocked,
    .camp_unit_selected = camp_unit_selected,
    .buy_portal_tip = buy_portal_tip,
    .card_offer_open = card_offer_open,
    .warband_power_tip = warband_power_tip,
    .duplicate_totem_offered = duplicate_totem_offered,
    .fireball_progress_text = fireball_progress_text,
};
