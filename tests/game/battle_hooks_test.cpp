// The battle and the abilities reach the layers above them through hook
// records that are filled when the program loads, without a set-up call. An
// entry left out would be a null call the first time a battle reaches it (a
// revival, a rupture, a bird), so each entry is checked against the function
// it stands for, and every entry of a record has its row.
#include "battle/battle_hooks.h"

#include <gtest/gtest.h>

#include <iterator>

#include "abilities/ability_hooks.h"
#include "abilities/coins.h"
#include "abilities/damage_links.h"
#include "abilities/totem_triggers.h"
#include "progression/achievements.h"
#include "progression/save_slots.h"
#include "ui/camp/camp_input.h"

namespace layer_hooks_test {

using AnyFunction = void (*)();

struct HookRow {
    const char* name;
    AnyFunction entry, real;
};

template <typename F>
AnyFunction as_any(F* function) {
    return reinterpret_cast<AnyFunction>(function);
}

void expect_rows(const HookRow* rows, size_t count, size_t record_size) {
    EXPECT_EQ(count * sizeof(AnyFunction), record_size) << "a hook entry has no row here";
    for (size_t i = 0; i < count; ++i) {
        EXPECT_NE(rows[i].entry, nullptr) << rows[i].name;
        EXPECT_EQ(rows[i].entry, rows[i].real) << rows[i].name;
    }
}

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
    expect_rows(rows, std::size(rows), sizeof(BattleHooks));
}

TEST(LayerHooks, EveryAbilityHookCallsTheRealFunction) {
    const AbilityHooks& h = ability_hooks;
    const HookRow rows[] = {
        {"log_achievement_event", as_any(h.log_achievement_event), as_any(&log_achievement_event)},
        {"on_totem_activation_achievements", as_any(h.on_totem_activation_achievements),
         as_any(&on_totem_activation_achievements)},
        {"count_bird_kill", as_any(h.count_bird_kill), as_any(&count_bird_kill)},
    };
    expect_rows(rows, std::size(rows), sizeof(AbilityHooks));
}

}  // namespace layer_hooks_test
