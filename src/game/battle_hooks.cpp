/*
 * Fills the hook record through which battle code reaches coins, damage links, totem triggers,
 * achievements, saving and camp input. Because it is constant-initialised, the function pointers
 * are in place before any dynamic initialiser runs, so no set-up call is needed and start-up order
 * does not matter.
 */
#include "battle/battle_hooks.h"

#include "abilities/coins.h"
#include "abilities/damage_links.h"
#include "abilities/totem_triggers.h"
#include "progression/achievements.h"
#include "progression/save_slots.h"
#include "ui/camp/camp_input.h"

constinit BattleHooks battle_hooks = {
    .spawn_coins_for_gold = spawn_coins_for_gold,
    .trigger_totems_on_hit = trigger_totems_on_hit,
    .trigger_totems_on_death = trigger_totems_on_death,
    .update_unit_totem_triggers = update_unit_totem_triggers,
    .show_totem_kind_activation = show_totem_kind_activation,
    .propagate_linked_damage = propagate_linked_damage,
    .on_unit_death_achievements = on_unit_death_achievements,
    .on_unit_revival_achievements = on_unit_revival_achievements,
    .on_unit_rupture_achievements = on_unit_rupture_achievements,
    .save_current_game = save_current_game,
    .update_camp_hover = update_camp_hover,
    .update_camp_drag = update_camp_drag,
};
