// The hook records the screens fill for the tables below them: the tips'
// conditions and the rage keyword's explanation. Each entry must be the
// screens' function of its name: a tip with a null or swapped trigger would
// show at the wrong moment or never.
#include <gtest/gtest.h>

#include "content/lore_tables.h"
#include "content/tip_definitions.h"
#include "hook_rows.h"
#include "ui/descriptions/keyword_descriptions.h"
#include "ui/onboarding/tip_conditions.h"

namespace ui_hook_records_test {

TEST(LayerHooks, EveryTipHookIsTheTipConditionOfItsName) {
    const TipHooks& h = tip_hooks;
    const HookRow rows[] = {
        {"fireball_tip", as_any(h.fireball_tip), as_any(&fireball_tip)},
        {"three_fireballs_shot", as_any(h.three_fireballs_shot), as_any(&three_fireballs_shot)},
        {"lost_once", as_any(h.lost_once), as_any(&lost_once)},
        {"next_draw_affordable", as_any(h.next_draw_affordable), as_any(&next_draw_affordable)},
        {"portal_bought", as_any(h.portal_bought), as_any(&portal_bought)},
        {"lost_five", as_any(h.lost_five), as_any(&lost_five)},
        {"prestige_tip", as_any(h.prestige_tip), as_any(&prestige_tip)},
        {"trials_unlocked", as_any(h.trials_unlocked), as_any(&trials_unlocked)},
        {"camp_unit_selected", as_any(h.camp_unit_selected), as_any(&camp_unit_selected)},
        {"buy_portal_tip", as_any(h.buy_portal_tip), as_any(&buy_portal_tip)},
        {"card_offer_open", as_any(h.card_offer_open), as_any(&card_offer_open)},
        {"warband_power_tip", as_any(h.warband_power_tip), as_any(&warband_power_tip)},
        {"duplicate_totem_offered", as_any(h.duplicate_totem_offered), as_any(&duplicate_totem_offered)},
        {"fireball_progress_text", as_any(h.fireball_progress_text), as_any(&fireball_progress_text)},
    };
    expect_hook_rows<TipHooks>(rows);
}

TEST(LayerHooks, TheKeywordHookIsTheRageDescription) {
    const HookRow rows[] = {
        {"rage_description", as_any(keyword_hooks.rage_description), as_any(&rage_description)},
    };
    expect_hook_rows<KeywordHooks>(rows);
}

}  // namespace ui_hook_records_test
