// The battle and the abilities reach the layers above them, and the screens
// and the auto-player reach the session flow, through hook records that are
// filled when the program loads, without a set-up call. An entry left out
// would be a null call the first time a battle reaches it (a revival, a
// rupture, a bird), so each entry is checked against the function it stands
// for, and every entry of a record has its row.
#include "battle/battle_hooks.h"

#include <gtest/gtest.h>

#include "abilities/ability_hooks.h"
#include "abilities/coins.h"
#include "abilities/damage_links.h"
#include "abilities/totem_triggers.h"
#include "game/level_flow.h"
#include "game/session_flow.h"
#include "progression/achievements.h"
#include "progression/save_slots.h"
#include "progression/session_actions.h"
#include "hook_rows.h"
#include "ui/camp/camp_input.h"

namespace layer_hooks_test {

TEST(LayerHooks, EveryBattleHookCallsTheRealFunction) {
    const BattleHooks& h = battle_hooks;
    const HookRow rows[] = {
        {"spawn_coins_for_gold", as_any(h.spawn_coins_for_gold), as_any(&spawn_coins_for_gold)},
        {"trigger_totems_on_hit", as_any(h.trigger_totems_on_hit), as_any(&trigger_totems_on_hit)},
        {"trigger_totems_on_death", as_any(h.trigger_totems_on_death), as_any(&trigger_totems_on_death)},
        {"update_unit_totem_triggers", as_any(h.update_unit_totem_triggers), as_any(&update_unit_totem_triggers)},
        {"show_totem_kind_activation", as_any(h.show_totem_kind_activation), as_any(&show_totem_kind_activation)},
        {"propagate_linked_damage", as_any(h.propagate_linked_damage), as_any(&propagate_linked_damage)},
        {"on_unit_death_achievements", as_any(h.on_unit_death_achievements), as_any(&on_unit_death_achievements)},
        {"on_unit_revival_achievements", as_any(h.on_unit_revival_achievements), as_any(&on_unit_revival_achievements)},
        {"on_unit_rupture_achievements", as_any(h.on_unit_rupture_achievements), as_any(&on_unit_rupture_achievements)},
        {"save_current_game", as_any(h.save_current_game), as_any(&save_current_game)},
        {"update_camp_hover", as_any(h.update_camp_hover), as_any(&update_camp_hover)},
        {"update_camp_drag", as_any(h.update_camp_drag), as_any(&update_camp_drag)},
    };
    expect_hook_rows<BattleHooks>(rows);
}

TEST(LayerHooks, EveryAbilityHookCallsTheRealFunction) {
    const AbilityHooks& h = ability_hooks;
    const HookRow rows[] = {
        {"log_achievement_event", as_any(h.log_achievement_event), as_any(&log_achievement_event)},
        {"on_totem_activation_achievements", as_any(h.on_totem_activation_achievements),
         as_any(&on_totem_activation_achievements)},
        {"count_bird_kill", as_any(h.count_bird_kill), as_any(&count_bird_kill)},
    };
    expect_hook_rows<AbilityHooks>(rows);
}

TEST(LayerHooks, EverySessionActionCallsTheRealFunction) {
    const SessionActions& h = session_actions;
    const HookRow rows[] = {
        {"start_session", as_any(h.start_session), as_any(&start_session)},
        {"start_normal_session", as_any(h.start_normal_session), as_any(&start_normal_session)},
        {"return_to_main_menu", as_any(h.return_to_main_menu), as_any(&return_to_main_menu)},
        {"quit_game", as_any(h.quit_game), as_any(&quit_game)},
        {"perform_prestige", as_any(h.perform_prestige), as_any(&perform_prestige)},
        {"go_to_level", as_any(h.go_to_level), as_any(&go_to_level)},
        {"switch_track_and_start_level", as_any(h.switch_track_and_start_level), as_any(&switch_track_and_start_level)},
    };
    expect_hook_rows<SessionActions>(rows);
}

}  // namespace layer_hooks_test
