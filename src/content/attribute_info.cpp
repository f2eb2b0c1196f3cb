// The display and rounding flags of every attribute kind. Kinds not listed
// keep every flag clear and category "other".
#include "content/attribute_info.h"

#include "content/attributes.h"
#include "content/game_content.h"

namespace {

// Rounded half away from zero after the formula.
constexpr AttributeKind kIntegral[] = {
    attribute_health, attribute_damage, attribute_attack_range, attribute_gold_drop_amount_min,
    attribute_gold_drop_amount_max, attribute_projectile_chain_count,
    attribute_projectile_sweep, attribute_goo_heal_per_tick, attribute_heal_on_hit,
    attribute_bonus_gold_on_kill, attribute_splash_radius, attribute_knockback_force,
    attribute_attack_speed_flask, attribute_slow_flask, attribute_seek_range,
    attribute_each_kill_damage_buff, attribute_life_steal, attribute_cell_division,
    attribute_power_cost, attribute_hook_count, attribute_power, attribute_portal,
    attribute_alchemist, attribute_blacksmith, attribute_hallowmancer, attribute_acolyte,
    attribute_accursed_elf, attribute_inferno_spell, attribute_black_hole_spell,
    attribute_blizzard_spell, attribute_warpath, attribute_player_fireball_damage,
    attribute_fireball_hit_enemy_units, attribute_fireball_hit_friendly_units,
    attribute_fireball_healing, attribute_fireball_bounce, attribute_fireball_pierce,
    attribute_amount_of_demonic_exactors, attribute_demonic_exactor_pickup_range,
    attribute_demonic_exactor_movement_speed, attribute_enchantment_rarities,
    attribute_totem_cards, attribute_unit_cards, attribute_witch_doctor, attribute_catapult,
    attribute_unit_dragon, attribute_draw_card_count, attribute_trials, attribute_missions,
    attribute_spawn_unit_multiplier, attribute_temple_in_portal, attribute_rage_stack_cap,
    attribute_card_reroll_count, attribute_deployment_ritual, attribute_oversurge,
};

// Shown as percentages.
constexpr AttributeKind kPercent[] = {
    attribute_critical_chance, attribute_rage_threshold, attribute_heal_percent_when_in_rage,
    attribute_rage_trigger_on_kill_chance, attribute_knockback_chance,
    attribute_attack_speed_flask_increase, attribute_frosty_flask_slow,
    attribute_midas_flask_chance, attribute_all_flask_chance,
    attribute_additional_flask_chance, attribute_reflect_damage_amount,
    attribute_damage_rupture_chance, attribute_damage_dissipation_amount,
    attribute_critical_on_first_attack_after_reveal_chance,
    attribute_critical_splash_damage_multiplier, attribute_area_attack_size_multiplier,
    attribute_totem_cooldown_efficiency, attribute_inferno_fire_rate,
    attribute_blight_gain_multiplier, attribute_rare_chance_per_card_draw,
    attribute_epic_chance_per_card_draw, attribute_legendary_chance_per_card_draw,
    attribute_double_chest_chance, attribute_gold_gain, attribute_upgrade_cost,
    attribute_critical_gold_drop_multiplier, attribute_critical_gold_drop_chance,
    attribute_card_draw_cost_efficiency, attribute_card_reroll_cost,
};

// Unlock switches. The unit unlocks warg-raider, assassin, troll and juggernaut
// are deliberately absent: their effect lines show the plain number.
constexpr AttributeKind kOnOff[] = {
    attribute_projectile_sweep, attribute_attack_speed_flask, attribute_slow_flask,
    attribute_each_kill_damage_buff, attribute_life_steal, attribute_cell_division,
    attribute_portal, attribute_alchemist, attribute_blacksmith, attribute_hallowmancer,
    attribute_acolyte, attribute_accursed_elf, attribute_inferno_spell,
    attribute_black_hole_spell, attribute_blizzard_spell, attribute_warpath,
    attribute_fireball_hit_enemy_units, attribute_fireball_hit_friendly_units,
    attribute_fireball_healing, attribute_witch_doctor, attribute_catapult,
    attribute_unit_dragon, attribute_trials, attribute_missions, attribute_temple_in_portal,
    attribute_deployment_ritual, attribute_oversurge,
};

// Values that are rarities.
constexpr AttributeKind kRarityUnlock[] = {
    attribute_enchantment_rarities, attribute_totem_cards, attribute_unit_cards,
};

// A decrease is the good direction.
constexpr AttributeKind kLowerIsBetter[] = {
    attribute_damage_taken_multiplier, attribute_hook_cooldown, attribute_upgrade_cost,
    attribute_card_reroll_cost,
};

// Left out of changed-statistics lists.
constexpr AttributeKind kHiddenInStatLists[] = {
    attribute_projectile_sweep,
};

// Category offensive.
constexpr AttributeKind kOffensive[] = {
    attribute_damage, attribute_attack_speed, attribute_attack_range,
    attribute_critical_chance, attribute_critical_damage_multiplier, attribute_rage_threshold,
    attribute_rage_attack_speed_increase, attribute_rage_movement_speed_increase,
    attribute_rage_trigger_on_kill_chance, attribute_projectile_chain_count,
    attribute_projectile_chain_damage_per_jump_multiplier, attribute_knockback_chance,
    attribute_knockback_force, attribute_each_kill_damage_buff,
    attribute_damage_rupture_chance, attribute_critical_on_first_attack_after_reveal_chance,
    attribute_critical_splash_damage_multiplier, attribute_area_attack_size_multiplier,
    attribute_hook_cooldown, attribute_hook_count, attribute_hook_range,
    attribute_spell_regeneration_speed, attribute_inferno_fire_rate,
    attribute_player_fireball_damage, attribute_player_fireball_attack_speed,
    attribute_fireball_bounce, attribute_fireball_pierce, attribute_rage_stack_cap,
};

// Category defensive.
constexpr AttributeKind kDefensive[] = {
    attribute_health, attribute_damage_taken_multiplier, attribute_fleeing_speed,
    attribute_heal_percent_when_in_rage, attribute_heal_on_hit,
    attribute_slow_flask_ground_duration, attribute_reflect_damage_amount,
};

// Effect lines use the attribute's own description.
constexpr AttributeKind kAlternateDescription[] = {
    attribute_high_shaman_upgrades_enhanced, attribute_alchemist_upgrades_enhanced,
    attribute_acolyte_upgrades_enhanced, attribute_blacksmith_upgrades_enhanced,
    attribute_hallowmancer_upgrades_enhanced, attribute_offensive_upgrades_enhanced,
    attribute_defensive_upgrades_enhanced,
};

}  // namespace

// Rebuilds the whole table from the lists above: every row is first reset, then each list stamps
// its one field onto the kinds it names. Since the reset comes first, a second call gives the same
// result. It has to run before evaluate_attribute handles a kind that needs rounding, because that
// function reads its rule from here.
void init_attribute_info() {
    // A reference is needed here. Plain auto would copy the table, and the loops below would fill
    // a local that is thrown away.
    auto& table = game_content.attribute_info_table;
    // Must stay ahead of the loops, or it would wipe what they wrote. It also gives kinds in none
    // of the lists their defaults: all flags 0 and attribute_category_other.
    table.fill(AttributeInfo{});
    // For example, a health base of 10 with a 0.25 percent contribution comes to 12.5 and is
    // cached as 13.
    for (AttributeKind k : kIntegral) table[k].round_to_integer = 1;
    // No kind is in both kPercent and kIntegral, and the two must stay apart. A chance of 0.05
    // that was also rounded would become 0 before it could be shown as 5%.
    for (AttributeKind k : kPercent) table[k].percent = 1;
    // Flags are independent, so one kind may be in several lists. Each switch in kOnOff is in
    // kIntegral as well, which keeps its value a whole number; a new switch belongs in both.
    for (AttributeKind k : kOnOff) table[k].on_off = 1;
    // These three kinds are also in kIntegral, since a value that stands for a rarity has to be
    // whole.
    for (AttributeKind k : kRarityUnlock) table[k].rarity_unlock = 1;
    // Separate from how the number is shown: attribute_upgrade_cost and attribute_card_reroll_cost
    // are percentages too. A contribution of -0.1 to either therefore counts as an improvement.
    for (AttributeKind k : kLowerIsBetter) table[k].lower_is_better = 1;
    // The projectile sweep kind ends up with three flags: whole number, switch, and hidden.
    for (AttributeKind k : kHiddenInStatLists) table[k].hidden_in_stat_lists = 1;
    // Category is one field rather than a flag per list, so a kind can have just one. No kind is
    // in both kOffensive and kDefensive at present.
    for (AttributeKind k : kOffensive) table[k].category = attribute_category_offensive;
    // If a kind were added to both category lists, this later loop would win and make it
    // defensive.
    for (AttributeKind k : kDefensive) table[k].category = attribute_category_defensive;
    // Covers the seven kinds from 107 to 113. They are in none of the other lists, so they are
    // neither rounded nor percentages and stay in category other.
    for (AttributeKind k : kAlternateDescription) table[k].alternate_description = 1;
}
