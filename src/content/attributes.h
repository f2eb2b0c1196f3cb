// Attributes: every number that says what a unit or the player can do. A
// table entry keeps a base value, the contributions that upgrades, cards,
// trials and status effects put on it, and the cached result of one fixed
// formula. Game code reads only the cached value.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Index into every attribute table, the base values of a unit definition and
// the attribute info table. The enumerator names follow the key names with
// dashes turned into underscores; 21 and 27 have no key name of their own.
enum AttributeKind : int32_t {
    attribute_none = 0,
    attribute_health = 1,
    attribute_damage = 2,
    attribute_damage_taken_multiplier = 3,
    attribute_attack_speed = 4,
    attribute_attack_range = 5,
    attribute_battle_movement_speed = 6,
    attribute_fleeing_speed = 7,
    attribute_gold_drop_amount_min = 8,
    attribute_gold_drop_amount_max = 9,
    attribute_critical_chance = 10,
    attribute_critical_damage_multiplier = 11,
    attribute_rage_threshold = 12,
    attribute_rage_attack_speed_increase = 13,
    attribute_rage_movement_speed_increase = 14,
    attribute_heal_percent_when_in_rage = 15,
    attribute_rage_trigger_on_kill_chance = 16,
    attribute_damage_radius = 17,
    attribute_projectile_chain_count = 18,
    attribute_projectile_chain_damage_per_jump_multiplier = 19,
    attribute_projectile_sweep = 20,
    attribute_projectile_bounces = 21,
    attribute_goo_heal_per_tick = 22,
    attribute_flasks_effect_duration = 23,
    attribute_heal_on_hit = 24,
    attribute_bonus_gold_on_kill = 25,
    attribute_splash_radius = 26,
    attribute_instant_blast_damage_factor = 27,
    attribute_knockback_chance = 28,
    attribute_knockback_force = 29,
    attribute_attack_speed_flask = 30,
    attribute_slow_flask = 31,
    attribute_attack_speed_flask_increase = 32,
    attribute_frosty_flask_slow = 33,
    attribute_slow_flask_ground_duration = 34,
    attribute_midas_flask_chance = 35,
    attribute_all_flask_chance = 36,
    attribute_additional_flask_chance = 37,
    attribute_training_time = 38,
    attribute_seek_range = 39,
    attribute_each_kill_damage_buff = 40,
    attribute_reflect_damage_amount = 41,
    attribute_life_steal = 42,
    attribute_cell_division = 43,
    attribute_scale = 44,
    attribute_boss_damage_multiplier = 45,
    attribute_power_cost = 46,
    attribute_damage_rupture_chance = 47,
    attribute_damage_dissipation_amount = 48,
    attribute_damage_dissipation_radius = 49,
    attribute_critical_on_first_attack_after_reveal_chance = 50,
    attribute_critical_splash_damage_multiplier = 51,
    attribute_critical_splash_radius = 52,
    attribute_area_attack_size_multiplier = 53,
    attribute_hook_cooldown = 54,
    attribute_hook_count = 55,
    attribute_hook_range = 56,
    attribute_totem_cooldown_efficiency = 57,
    attribute_totem_radius_and_range = 58,
    attribute_power = 59,
    attribute_portal = 60,
    attribute_alchemist = 61,
    attribute_blacksmith = 62,
    attribute_hallowmancer = 63,
    attribute_acolyte = 64,
    attribute_accursed_elf = 65,
    attribute_inferno_spell = 66,
    attribute_black_hole_spell = 67,
    attribute_blizzard_spell = 68,
    attribute_warpath = 69,
    attribute_spell_damage_multiplier = 70,
    attribute_spell_regeneration_speed = 71,
    attribute_inferno_fire_rate = 72,
    attribute_player_fireball_damage = 73,
    attribute_player_fireball_attack_speed = 74,
    attribute_fireball_hit_enemy_units = 75,
    attribute_fireball_hit_friendly_units = 76,
    attribute_fireball_healing = 77,
    attribute_fireball_bounce = 78,
    attribute_fireball_pierce = 79,
    attribute_amount_of_demonic_exactors = 80,
    attribute_demonic_exactor_pickup_range = 81,
    attribute_demonic_exactor_movement_speed = 82,
    attribute_blight_gain_multiplier = 83,
    attribute_enchantment_rarities = 84,
    attribute_totem_cards = 85,
    attribute_unit_cards = 86,
    attribute_witch_doctor = 87,
    attribute_catapult = 88,
    attribute_unit_dragon = 89,
    attribute_warg_raider = 90,
    attribute_assassin = 91,
    attribute_troll = 92,
    attribute_juggernaut = 93,
    attribute_rare_chance_per_card_draw = 94,
    attribute_epic_chance_per_card_draw = 95,
    attribute_legendary_chance_per_card_draw = 96,
    attribute_double_chest_chance = 97,
    attribute_draw_card_count = 98,
    attribute_gold_gain = 99,
    attribute_trials = 100,
    attribute_missions = 101,
    attribute_upgrade_cost = 102,
    attribute_spawn_unit_multiplier = 103,
    attribute_critical_gold_drop_multiplier = 104,
    attribute_critical_gold_drop_chance = 105,
    attribute_temple_in_portal = 106,
    attribute_high_shaman_upgrades_enhanced = 107,
    attribute_alchemist_upgrades_enhanced = 108,
    attribute_acolyte_upgrades_enhanced = 109,
    attribute_blacksmith_upgrades_enhanced = 110,
    attribute_hallowmancer_upgrades_enhanced = 111,
    attribute_offensive_upgrades_enhanced = 112,
    attribute_defensive_upgrades_enhanced = 113,
    attribute_cursor_gold_pickup_range = 114,
    attribute_rage_stack_cap = 115,
    attribute_card_draw_cost_efficiency = 116,
    attribute_card_reroll_count = 117,
    attribute_card_reroll_cost = 118,
    attribute_deployment_ritual = 119,
    attribute_oversurge = 120,
};

inline constexpr int32_t attribute_kind_count = 121;

// How a contribution enters the formula. Other numbers are carried along in a
// contribution but the formula skips them.
enum ModifierOperation : uint32_t {
    modifier_flat = 0,         // added after everything else
    modifier_add_to_base = 1,  // added to the base
    modifier_percent = 2,      // summed; the sum acts as the factor (1 + sum)
    modifier_multiplier = 3,   // multiplied together
};

// Where a contribution came from; the formula never reads it.
enum ContributionSource : uint32_t {
    source_none = 0,
    source_status_effect = 1,
    source_player_upgrade = 2,
    source_player_prestige = 3,
    source_player_totem_card = 4,
    source_unit_upgrade = 5,
    source_unit_prestige = 6,
    source_unit_totem_card = 7,
    source_card_attribute = 8,
    source_trial = 9,
    source_chieftain_enchantment = 10,
};

struct AttributeContribution {
    uint32_t operation = modifier_flat;  // a ModifierOperation
    double value = 0.0;
    uint32_t source = source_none;       // a ContributionSource
    // Row of the source (upgrade row, totem kind, card-attribute or
    // enchantment row, trial) or the four-character code of a status effect.
    uint32_t source_index = 0;
    // Level, tier or rarity whose value was taken; for a status effect 1 when
    // it stacks, else 0.
    uint32_t source_level = 0;
};

struct AttributeValue {
    std::vector<AttributeContribution> contributions;  // in the order added
    double base = 0.0;
    double value = 0.0;  // result of the last evaluate_attribute
};

using AttributeTable = std::array<AttributeValue, attribute_kind_count>;

// Empties all 121 records: no contributions, base 0, value 0.
void init_attribute_table(AttributeTable& table);

// (base + sum add_to_base) x (1 + sum percent) x product multiplier + sum flat,
// rounded half away from zero when the kind's info row asks for integers.
// Stores the result in the record and returns it. The kind only picks the
// rounding rule; a kind outside 0..120 is never rounded.
double evaluate_attribute(AttributeValue& record, int32_t kind);

// Rounds to the nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3).
double round_half_away_from_zero(double value);

// Key name of a kind ("health"); "???" for 21, 27 and anything outside 0..120.
std::string attribute_name(int32_t kind);

// The localised description of an attribute: the translation of its key name
// with trait-keyword placeholders filled (coloured when asked). When
// `placeholder_list` is given, the placeholder names found in the text are
// appended to it.
std::string describe_attribute(int32_t kind, bool coloured,
                               std::vector<std::string>* placeholder_list = nullptr);
