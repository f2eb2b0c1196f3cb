// The accursed elf's rows: priced in blight, kept over every dark rebirth,
// never listed by a vendor (its view is the prestige tree, whose nodes take
// their effects from these rows). Also the description placeholders and the
// value transforms that tie rows 64, 69, 79 and 80 to the game state (those
// that read the state are progression's, reached through blight_row_hooks).
#include <cstdint>
#include <utility>

#include "content/game_content.h"
#include "content/upgrade_definitions.h"
#include "platform/localisation.h"
#include "platform/strings.h"

namespace {

// One row as written in fill_blight_rows. The designated initialisers there must follow this field
// order, and a field left out takes the default given here. The rows below spell out everything
// except work_in_progress, which most leave at 0.
struct BlightRow {
    // The rows pass string literals, which live as long as the program, so the pointer stays valid
    // after the BlightRow is gone.
    const char* key = "";
    std::vector<AttributeModifier> modifiers = {};
    // Prices in the order of the levels. The list may be shorter than max_level: the row "jackpot"
    // has five prices and a max_level of 6.
    std::vector<double> blight_costs = {};
    // Rows that want 0 must say so, because leaving the field out gives 1.
    int32_t max_level = 1;
    // A double because several rows use fractions such as 1.45 or 2.2.
    double cost_growth = 3.0;
    uint8_t work_in_progress = 0;
};

// Copies one BlightRow into the shared upgrade table at the given index and adds the two values
// common to this vendor's rows. The index is not checked, so it must lie inside
// upgrade_definitions. Fields not assigned here, such as description_placeholders, keep what they
// had. Writing the same index twice leaves the second row's values.
void set_blight_row(int32_t row, BlightRow fields) {
    ContentDefinition& definition = game_content.upgrade_definitions[row];
    // Vendor and kept_over_prestige are set here rather than in the rows, so a new row cannot
    // forget them.
    definition.vendor = vendor_accursed_elf;
    definition.key = fields.key;
    definition.kept_over_prestige = 1;
    // The parameter was taken by value, so its vectors can be moved into the table instead of
    // being copied again. They must not be read from fields after this.
    definition.modifiers = std::move(fields.modifiers);
    definition.blight_costs = std::move(fields.blight_costs);
    definition.max_level = fields.max_level;
    definition.cost_growth = fields.cost_growth;
    definition.work_in_progress = fields.work_in_progress;
}

// Works on its own copy and returns it, so a modifier can be built, given a transform and placed
// in a row's braces in a single expression.
AttributeModifier with_transform(AttributeModifier modifier, ModifierTransform transform) {
    modifier.transform = transform;
    return modifier;
}

// Fills the rows by table index, not by position in this list, so gaps in the numbers are fine and
// the calls could be reordered. The hooks used by two of the rows are read while this runs, so
// blight_row_hooks must be filled beforehand. Sums in the comments below take one contribution
// from each row named and follow the formula in evaluate_attribute.
void fill_blight_rows() {
    // Adds to the same percent sum as rows 164 and 165: 0.2 + 0.1 + 0.25 makes a factor of 1.55,
    // not the product of three factors.
    set_blight_row(60, {
        .key = "blighted-lotus",
        .modifiers = {player_modifier(attribute_blight_gain_multiplier, modifier_percent, {0.2})},
        .blight_costs = {2},
        .max_level = 7,
        .cost_growth = 2,
    });
    // A tag modifier goes by unit family rather than by unit kind. Damage is a rounded kind, so
    // 0.1 on a base of 4 gives 4.4 and is cached as 4, while a base of 20 gives 22.
    set_blight_row(61, {
        .key = "blighted-might",
        .modifiers = {tag_modifier(family_friendly, attribute_damage, modifier_percent, {0.1})},
        .blight_costs = {4},
        .max_level = 9,
        .cost_growth = 3,
    });
    // Added to the base, so the chance rises by five points whatever it was: 0.10 becomes 0.15. A
    // percent of 0.05 would have given 0.105.
    set_blight_row(62, {
        .key = "jackpot",
        .modifiers = {player_modifier(attribute_double_chest_chance, modifier_add_to_base, {0.05})},
        .blight_costs = {2, 4, 6, 25, 50},
        .max_level = 6,
        .cost_growth = 3,
    });
    // A multiplier stands outside the percent sum that the other gold_gain rows share. With a base
    // of 1, a 0.1 percent and this 1.5, the result is 1 x 1.1 x 1.5 = 1.65.
    set_blight_row(63, {
        .key = "legendary-greed",
        .modifiers = {player_modifier(attribute_gold_gain, modifier_multiplier, {1.5})},
        .blight_costs = {500},
        .max_level = 0,
        .cost_growth = 3,
    });
    // Its description quotes two values, one of them the name of the "plunder-advance" row.
    // init_upgrade_definitions_part2 attaches both after the rows are filled.
    set_blight_row(upgrade_row_goldcaller, {
        .key = "goldcaller",
        .modifiers = {
            player_modifier(attribute_critical_gold_drop_chance, modifier_add_to_base, {0.05}),
        },
        .blight_costs = {25},
        .max_level = 1,
        .cost_growth = 3,
    });
    // Shares the health percent sum of family_friendly with rows 166 and 167: 0.1 + 0.2 + 0.25
    // turns a base of 100 into 155.
    set_blight_row(65, {
        .key = "blighted-resilience",
        .modifiers = {tag_modifier(family_friendly, attribute_health, modifier_percent, {0.1})},
        .blight_costs = {2},
        .max_level = 6,
        .cost_growth = 3,
    });
    // One point of chance, as 0.01 is 1% on the scale used for display. Rows 68 and 88 do the same
    // for the rare and epic chances.
    set_blight_row(66, {
        .key = "crimson-singularity",
        .modifiers = {
            player_modifier(attribute_legendary_chance_per_card_draw, modifier_add_to_base, {0.01}),
        },
        .blight_costs = {100, 200, 400},
        .max_level = 22,
        .cost_growth = 3,
    });
    // The two listed prices are far fewer than the ten levels, so the list alone does not price
    // the row.
    set_blight_row(68, {
        .key = "amber-singularity",
        .modifiers = {
            player_modifier(attribute_rare_chance_per_card_draw, modifier_add_to_base, {0.01}),
        },
        .blight_costs = {10, 50},
        .max_level = 10,
        .cost_growth = 3,
    });
    // The attribute is shown as a percentage, so the 10 added here reads as 1000%. Rows 157 and
    // 158 add 0.25 and 1 to the same base, which makes 11.25 in all.
    set_blight_row(upgrade_row_plunder_advance, {
        .key = "plunder-advance",
        .modifiers = {
            player_modifier(attribute_critical_gold_drop_multiplier, modifier_add_to_base, {10}),
        },
        .blight_costs = {3},
        .max_level = 0,
        .cost_growth = 3,
    });
    // The value stands for a rarity, so it moves in whole steps of 1. Being flat, it is added last
    // and no percent or multiplier can stretch it. Row 100 adds to this attribute as well, and the
    // two contributions sum.
    set_blight_row(70, {
        .key = "superposition",
        .modifiers = {player_modifier(attribute_enchantment_rarities, modifier_flat, {1})},
        .blight_costs = {2, 10, 20, 50},
        .max_level = 4,
        .cost_growth = 3,
    });
    // Works like row 70 for the totem card rarities, and also shares its attribute with row 100.
    set_blight_row(71, {
        .key = "continuum",
        .modifiers = {player_modifier(attribute_totem_cards, modifier_flat, {1})},
        .blight_costs = {1, 10, 20, 50},
        .max_level = 3,
        .cost_growth = 3,
    });
    // Works like row 70 for the unit card rarities; row 100 is again the second source.
    set_blight_row(72, {
        .key = "memento-of-power",
        .modifiers = {player_modifier(attribute_unit_cards, modifier_flat, {1})},
        .blight_costs = {1, 10, 20, 50},
        .max_level = 3,
        .cost_growth = 3,
    });
    // A count, so it takes a flat 1. A percent would depend on the base and could be lost in
    // rounding: 0.1 on a base of 3 gives 3.3, cached as 3.
    set_blight_row(73, {
        .key = "lucky-pull",
        .modifiers = {player_modifier(attribute_draw_card_count, modifier_flat, {1})},
        .blight_costs = {30},
        .max_level = 1,
        .cost_growth = 3,
    });
    // The attribute is an on/off kind. From a base of 0 the flat 1 gives 1, and its effect line
    // reads as an unlock rather than as a number.
    set_blight_row(upgrade_row_unlock_trials, {
        .key = "ae-unlock-trials",
        .modifiers = {player_modifier(attribute_trials, modifier_flat, {1})},
        .blight_costs = {5},
        .max_level = 1,
        .cost_growth = 3,
    });
    // The 0.1 is not the final percentage: the modifier carries a transform that ties it to the
    // game state. The hook is copied now, so assigning another one to blight_row_hooks later would
    // leave this row with the old one. The sum in its description comes from a separate hook,
    // attached in init_upgrade_definitions_part2, and the two should be changed together.
    set_blight_row(upgrade_row_tyrants_life_force, {
        .key = "tyrants-life-force",
        .modifiers = {
            with_transform(tag_modifier(family_friendly, attribute_health, modifier_percent, {0.1}),
                           blight_row_hooks.scale_by_highest_level_div_30),
        },
        .blight_costs = {20},
        .max_level = 3,
        .cost_growth = 3,
    });
    // Two modifiers with different roles. The damage percent carries a transform, so its 0.01 is a
    // starting value. The second turns on the each-kill damage switch with a plain flat 1 and must
    // stay outside with_transform.
    set_blight_row(upgrade_row_offering, {
        .key = "offering",
        .modifiers = {
            with_transform(tag_modifier(family_friendly, attribute_damage, modifier_percent, {0.01}),
                           blight_row_hooks.scale_by_offering_kills),
            tag_modifier(family_friendly, attribute_each_kill_damage_buff, modifier_flat, {1}),
        },
        .blight_costs = {100},
        .max_level = 3,
        .cost_growth = 3,
    });
    // A multiplier, so it compounds with the damage percents instead of joining their sum. A base
    // of 200 with the 0.1 of row 61 and this 1.05 gives 200 x 1.1 x 1.05 = 231; as a percent it
    // would have been 230.
    set_blight_row(81, {
        .key = "hateful-worship",
        .modifiers = {tag_modifier(family_friendly, attribute_damage, modifier_multiplier, {1.05})},
        .blight_costs = {30},
        .max_level = 0,
        .cost_growth = 2,
    });
    // Two values beside two prices and two levels, so the three have to be kept in step. On the
    // display scale they are 10% and 50% of reflected damage.
    set_blight_row(82, {
        .key = "thorny-bonds",
        .modifiers = {
            unit_kind_modifier(unit_kind_orc_warrior, attribute_reflect_damage_amount, modifier_add_to_base, {0.1, 0.5}),
        },
        .blight_costs = {40, 80},
        .max_level = 2,
        .cost_growth = 3,
    });
    // Three values and three prices again belong together. Row 159 raises the same attribute by
    // percent: 0.3 + 0.1 gives a factor of 1.4.
    set_blight_row(83, {
        .key = "time-walker",
        .modifiers = {
            player_modifier(attribute_spell_regeneration_speed, modifier_percent, {0.3, 0.5, 0.5}),
        },
        .blight_costs = {10, 80, 160},
        .max_level = 0,
        .cost_growth = 3,
    });
    // One of several rows that feed the percent sum of gold_gain, along with 108, 109, 111, 112,
    // 114 and 115. Together they add 0.1 + 0.25 + 0.5 + 0.1 + 0.2 + 0.1 + 0.5 = 1.75, a factor of
    // 2.75.
    set_blight_row(84, {
        .key = "fortunate-soul",
        .modifiers = {player_modifier(attribute_gold_gain, modifier_percent, {0.1})},
        .blight_costs = {20},
        .max_level = 12,
        .cost_growth = 3,
    });
    // Negative because a lower upgrade cost is the good direction. Percents are summed, so two
    // contributions of -0.1 give a factor of 0.8 and not 0.81.
    set_blight_row(85, {
        .key = "deal-master",
        .modifiers = {player_modifier(attribute_upgrade_cost, modifier_percent, {-0.1})},
        .blight_costs = {30, 220, 300},
        .max_level = 3,
        .cost_growth = 3,
    });
    // The epic member of the three card-chance rows; add_to_base keeps the step at one point
    // however large the chance already is.
    set_blight_row(88, {
        .key = "indigo-singularity",
        .modifiers = {
            player_modifier(attribute_epic_chance_per_card_draw, modifier_add_to_base, {0.01}),
        },
        .blight_costs = {50, 100},
        .max_level = 18,
        .cost_growth = 3,
    });
    // Bounces are counted in whole numbers, hence a flat 1, which also works from a base of 0
    // where a percent would do nothing.
    set_blight_row(89, {
        .key = "fireball-bounce",
        .modifiers = {player_modifier(attribute_fireball_bounce, modifier_flat, {1})},
        .blight_costs = {40},
        .max_level = 1,
        .cost_growth = 3,
    });
    // Same pattern as row 89, on its own attribute, so the two rows do not affect each other's
    // number.
    set_blight_row(90, {
        .key = "fireball-pierce",
        .modifiers = {player_modifier(attribute_fireball_pierce, modifier_flat, {1})},
        .blight_costs = {50},
        .max_level = 1,
        .cost_growth = 3,
    });
    // A switch like the trials row: the flat 1 is the "on" value and not an amount.
    set_blight_row(upgrade_row_warpath, {
        .key = "warpath",
        .modifiers = {player_modifier(attribute_warpath, modifier_flat, {1})},
        .blight_costs = {150},
        .max_level = 1,
        .cost_growth = 3,
    });
    // A flat 20 that percents do not scale. The kind is not in the rounded list, so a fractional
    // value here would be kept.
    set_blight_row(95, {
        .key = "cursor-gold-pickup-range",
        .modifiers = {player_modifier(attribute_cursor_gold_pickup_range, modifier_flat, {20})},
        .blight_costs = {200},
        .max_level = 4,
        .cost_growth = 8,
        .work_in_progress = 1,
    });
    // The attribute is an on/off kind as well, so 1 is the value to give and not a number of
    // missions.
    set_blight_row(96, {
        .key = "missions",
        .modifiers = {player_modifier(attribute_missions, modifier_flat, {1})},
        .blight_costs = {5},
        .max_level = 1,
        .cost_growth = 3,
        .work_in_progress = 1,
    });
    // Raises the cap by a whole 3. The attribute is rounded, so a fractional step would not show
    // up reliably.
    set_blight_row(97, {
        .key = "rage-stacking",
        .modifiers = {player_modifier(attribute_rage_stack_cap, modifier_flat, {3})},
        .blight_costs = {5},
        .max_level = 4,
        .cost_growth = 2,
    });
    // Raises three rarity attributes together, the same ones that rows 70, 71 and 72 raise singly.
    // One contribution here and one from row 70 put enchantment_rarities 2 above its base. There
    // is one listed price for each of the four levels.
    set_blight_row(100, {
        .key = "ae-tree-rarities",
        .modifiers = {
            player_modifier(attribute_unit_cards, modifier_flat, {1}),
            player_modifier(attribute_totem_cards, modifier_flat, {1}),
            player_modifier(attribute_enchantment_rarities, modifier_flat, {1}),
        },
        .blight_costs = {1, 8, 25, 75},
        .max_level = 4,
        .cost_growth = 2.2,
    });
    // Sums with rows 102 and 156 on the same attribute: 0.25 + 0.1 + 0.15 makes a factor of 1.5,
    // so a base of 20 becomes 30.
    set_blight_row(101, {
        .key = "ae-player-projectile-damage-25",
        .modifiers = {player_modifier(attribute_player_fireball_damage, modifier_percent, {0.25})},
        .blight_costs = {3},
        .max_level = 1,
        .cost_growth = 2,
    });
    // The fireball damage kind is rounded, so 0.1 by itself leaves a base of 4 at 4 (4.4), while a
    // base of 10 becomes 11.
    set_blight_row(102, {
        .key = "ae-player-projectile-damage-10",
        .modifiers = {player_modifier(attribute_player_fireball_damage, modifier_percent, {0.1})},
        .blight_costs = {3},
        .max_level = 14,
        .cost_growth = 1.45,
    });
    // Unlike fireball damage, this kind is not rounded, so a base of 1 really becomes 1.1.
    set_blight_row(103, {
        .key = "ae-player-projectile-firerate-10",
        .modifiers = {
            player_modifier(attribute_player_fireball_attack_speed, modifier_percent, {0.1}),
        },
        .blight_costs = {4},
        .max_level = 7,
        .cost_growth = 1.55,
    });
    // First of four rows, 104 to 107, that add to the base of the same efficiency. Together they
    // give 0.05 + 0.15 + 0.25 + 0.1 = 0.55, shown as 55%.
    set_blight_row(104, {
        .key = "ae-card-draw-cost-discount-efficiency-5",
        .modifiers = {
            player_modifier(attribute_card_draw_cost_efficiency, modifier_add_to_base, {0.05}),
        },
        .blight_costs = {5},
        .max_level = 11,
        .cost_growth = 1.5,
    });
    set_blight_row(105, {
        .key = "ae-card-draw-cost-discount-efficiency-15",
        .modifiers = {
            player_modifier(attribute_card_draw_cost_efficiency, modifier_add_to_base, {0.15}),
        },
        .blight_costs = {20},
        .max_level = 1,
        .cost_growth = 2,
    });
    set_blight_row(106, {
        .key = "ae-card-draw-cost-discount-efficiency-25",
        .modifiers = {
            player_modifier(attribute_card_draw_cost_efficiency, modifier_add_to_base, {0.25}),
        },
        .blight_costs = {30},
        .max_level = 1,
        .cost_growth = 2,
    });
    // Uses a fixed 0.1 with no transform, so the modifier itself does not change with the number
    // of kills.
    set_blight_row(107, {
        .key = "ae-each-kill-card-draw-discount",
        .modifiers = {
            player_modifier(attribute_card_draw_cost_efficiency, modifier_add_to_base, {0.1}),
        },
        .blight_costs = {25},
        .max_level = 1,
        .cost_growth = 2,
    });
    // The 25 in the key is the 0.25 below. The key does not set the effect, so a change of value
    // has to be made in the modifier, and in the key's translation if that quotes the number.
    set_blight_row(108, {
        .key = "ae-global-gold-drop-25",
        .modifiers = {player_modifier(attribute_gold_gain, modifier_percent, {0.25})},
        .blight_costs = {6},
        .max_level = 2,
        .cost_growth = 2,
    });
    set_blight_row(109, {
        .key = "ae-global-gold-drop-50",
        .modifiers = {player_modifier(attribute_gold_gain, modifier_percent, {0.5})},
        .blight_costs = {12},
        .max_level = 2,
        .cost_growth = 2.2,
    });
    // The minimum and maximum must rise together; raising the minimum alone could push it past the
    // maximum. Both kinds are rounded separately, so a range of 10 to 14 becomes 11 to 15 (15.4).
    // The tag here is family_enemy, as the gold amounts are the enemies' attributes.
    set_blight_row(110, {
        .key = "ae-enemy-gold-drop-10",
        .modifiers = {
            tag_modifier(family_enemy, attribute_gold_drop_amount_min, modifier_percent, {0.1}),
            tag_modifier(family_enemy, attribute_gold_drop_amount_max, modifier_percent, {0.1}),
        },
        .blight_costs = {4},
        .max_level = 7,
        .cost_growth = 1.55,
    });
    // Acts on the player's gold_gain as a whole and joins the percent sum described at row 84.
    set_blight_row(111, {
        .key = "ae-chest-gold-drop-10",
        .modifiers = {player_modifier(attribute_gold_gain, modifier_percent, {0.1})},
        .blight_costs = {4},
        .max_level = 9,
        .cost_growth = 1.55,
    });
    set_blight_row(112, {
        .key = "ae-bird-gold-drop-20",
        .modifiers = {player_modifier(attribute_gold_gain, modifier_percent, {0.2})},
        .blight_costs = {8},
        .max_level = 2,
        .cost_growth = 2,
    });
    // Adds ten points to the base that row 62 also raises, so the two give 0.15 together.
    set_blight_row(113, {
        .key = "ae-bird-spawn-frequency-10",
        .modifiers = {player_modifier(attribute_double_chest_chance, modifier_add_to_base, {0.1})},
        .blight_costs = {12},
        .max_level = 1,
        .cost_growth = 2,
    });
    set_blight_row(114, {
        .key = "ae-warpath-gold-gain-10",
        .modifiers = {player_modifier(attribute_gold_gain, modifier_percent, {0.1})},
        .blight_costs = {4},
        .max_level = 1,
        .cost_growth = 2,
    });
    set_blight_row(115, {
        .key = "ae-warpath-gold-gain-50",
        .modifiers = {player_modifier(attribute_gold_gain, modifier_percent, {0.5})},
        .blight_costs = {20},
        .max_level = 1,
        .cost_growth = 2,
    });
    // Movement speed is not a rounded kind, so even a base below 1 gains its full tenth.
    set_blight_row(116, {
        .key = "ae-warpath-unit-move-speed-10",
        .modifiers = {tag_modifier(family_friendly, attribute_battle_movement_speed, modifier_percent, {0.1})},
        .blight_costs = {8},
        .max_level = 2,
        .cost_growth = 2,
    });
    // This speed is a rounded kind, so a 0.15 step can vanish on a small base: 3 gives 3.45 and
    // stays 3, while 4 gives 4.6 and becomes 5.
    set_blight_row(117, {
        .key = "ae-warpath-gold-catcher-speed-15",
        .modifiers = {
            player_modifier(attribute_demonic_exactor_movement_speed, modifier_percent, {0.15}),
        },
        .blight_costs = {6},
        .max_level = 4,
        .cost_growth = 1.8,
    });
    // Rounded like the speed in row 117; a base of 20 becomes 23.
    set_blight_row(118, {
        .key = "ae-warpath-gold-catcher-pickup-15",
        .modifiers = {
            player_modifier(attribute_demonic_exactor_pickup_range, modifier_percent, {0.15}),
        },
        .blight_costs = {10},
        .max_level = 1,
        .cost_growth = 2,
    });
    // The same bonus is written once per unit kind, because a unit kind modifier names a single
    // kind. The orc warrior, assassin and warg raider are treated as one group in rows 119 to 121,
    // so a kind added to one of them probably belongs in all three.
    set_blight_row(119, {
        .key = "ae-orc-warrior-damage-10",
        .modifiers = {
            unit_kind_modifier(unit_kind_orc_warrior, attribute_damage, modifier_percent, {0.1}),
            unit_kind_modifier(unit_kind_assassin, attribute_damage, modifier_percent, {0.1}),
            unit_kind_modifier(unit_kind_warg_raider, attribute_damage, modifier_percent, {0.1}),
        },
        .blight_costs = {3},
        .max_level = 6,
        .cost_growth = 1.55,
    });
    set_blight_row(120, {
        .key = "ae-orc-warrior-health-10",
        .modifiers = {
            unit_kind_modifier(unit_kind_orc_warrior, attribute_health, modifier_percent, {0.1}),
            unit_kind_modifier(unit_kind_assassin, attribute_health, modifier_percent, {0.1}),
            unit_kind_modifier(unit_kind_warg_raider, attribute_health, modifier_percent, {0.1}),
        },
        .blight_costs = {3},
        .max_level = 6,
        .cost_growth = 1.55,
    });
    // Attack speed is not rounded, so a step as small as 0.05 still counts: a base of 1 becomes
    // 1.05.
    set_blight_row(121, {
        .key = "ae-orc-warrior-attack-speed-5",
        .modifiers = {
            unit_kind_modifier(unit_kind_orc_warrior, attribute_attack_speed, modifier_percent, {0.05}),
            unit_kind_modifier(unit_kind_assassin, attribute_attack_speed, modifier_percent, {0.05}),
            unit_kind_modifier(unit_kind_warg_raider, attribute_attack_speed, modifier_percent, {0.05}),
        },
        .blight_costs = {4},
        .max_level = 4,
        .cost_growth = 1.7,
    });
    // Negative because less damage taken is better; the factor is 0.9. Unlike rows 119 to 121,
    // this one covers the orc warrior alone.
    set_blight_row(122, {
        .key = "ae-orc-warrior-damage-reduction-10",
        .modifiers = {
            unit_kind_modifier(unit_kind_orc_warrior, attribute_damage_taken_multiplier, modifier_percent, {-0.1}),
        },
        .blight_costs = {18},
        .max_level = 1,
        .cost_growth = 2,
    });
    set_blight_row(123, {
        .key = "ae-shaman-damage-10",
        .modifiers = {unit_kind_modifier(unit_kind_shaman, attribute_damage, modifier_percent, {0.1})},
        .blight_costs = {4},
        .max_level = 5,
        .cost_growth = 1.6,
    });
    set_blight_row(124, {
        .key = "ae-shaman-health-10",
        .modifiers = {unit_kind_modifier(unit_kind_shaman, attribute_health, modifier_percent, {0.1})},
        .blight_costs = {4},
        .max_level = 4,
        .cost_growth = 1.7,
    });
    set_blight_row(125, {
        .key = "ae-shaman-attack-speed-5",
        .modifiers = {
            unit_kind_modifier(unit_kind_shaman, attribute_attack_speed, modifier_percent, {0.05}),
        },
        .blight_costs = {6},
        .max_level = 2,
        .cost_growth = 2,
    });
    // Attack range is rounded, so the effect depends on the base: 5 gives 5.25 and stays 5, while
    // 20 becomes 21.
    set_blight_row(126, {
        .key = "ae-shaman-range-5",
        .modifiers = {
            unit_kind_modifier(unit_kind_shaman, attribute_attack_range, modifier_percent, {0.05}),
        },
        .blight_costs = {8},
        .max_level = 1,
        .cost_growth = 2,
    });
    // Health and damage rise by percent, but the chain count takes a flat 1. From a base of 0
    // jumps a percent would leave it at 0. The percents sum with rows 123 and 124, giving 0.3
    // each.
    set_blight_row(127, {
        .key = "ae-shaman-elite",
        .modifiers = {
            unit_kind_modifier(unit_kind_shaman, attribute_health, modifier_percent, {0.2}),
            unit_kind_modifier(unit_kind_shaman, attribute_damage, modifier_percent, {0.2}),
            unit_kind_modifier(unit_kind_shaman, attribute_projectile_chain_count, modifier_flat, {1}),
        },
        .blight_costs = {35},
        .max_level = 1,
        .cost_growth = 2,
    });
    // Damage and healing per tick are separate attributes, so both need a modifier to grow at the
    // same rate. Both are rounded, each by itself.
    set_blight_row(128, {
        .key = "ae-witch-doctor-damage-healing-10",
        .modifiers = {
            unit_kind_modifier(unit_kind_witch_doctor, attribute_damage, modifier_percent, {0.1}),
            unit_kind_modifier(unit_kind_witch_doctor, attribute_goo_heal_per_tick, modifier_percent, {0.1}),
        },
        .blight_costs = {5},
        .max_level = 5,
        .cost_growth = 1.6,
    });
    set_blight_row(129, {
        .key = "ae-witch-doctor-health-10",
        .modifiers = {
            unit_kind_modifier(unit_kind_witch_doctor, attribute_health, modifier_percent, {0.1}),
        },
        .blight_costs = {5},
        .max_level = 2,
        .cost_growth = 2,
    });
    set_blight_row(130, {
        .key = "ae-witch-doctor-attack-speed-5",
        .modifiers = {
            unit_kind_modifier(unit_kind_witch_doctor, attribute_attack_speed, modifier_percent, {0.05}),
        },
        .blight_costs = {8},
        .max_level = 2,
        .cost_growth = 2,
    });
    // The area is changed through splash_radius, a rounded kind: 12 gives 12.6 and is cached as
    // 13. The area itself grows with the square of the radius.
    set_blight_row(131, {
        .key = "ae-witch-doctor-area-5",
        .modifiers = {
            unit_kind_modifier(unit_kind_witch_doctor, attribute_splash_radius, modifier_percent, {0.05}),
        },
        .blight_costs = {8},
        .max_level = 2,
        .cost_growth = 2,
    });
    // Raises healing per tick by the same 0.2 as damage, so the balance kept by row 128 holds here
    // too. Range gets just 0.1.
    set_blight_row(132, {
        .key = "ae-witch-doctor-elite",
        .modifiers = {
            unit_kind_modifier(unit_kind_witch_doctor, attribute_health, modifier_percent, {0.2}),
            unit_kind_modifier(unit_kind_witch_doctor, attribute_damage, modifier_percent, {0.2}),
            unit_kind_modifier(unit_kind_witch_doctor, attribute_goo_heal_per_tick, modifier_percent, {0.2}),
            unit_kind_modifier(unit_kind_witch_doctor, attribute_attack_range, modifier_percent, {0.1}),
        },
        .blight_costs = {35},
        .max_level = 1,
        .cost_growth = 2,
    });
    set_blight_row(133, {
        .key = "ae-catapult-damage-10",
        .modifiers = {
            unit_kind_modifier(unit_kind_catapult, attribute_damage, modifier_percent, {0.1}),
        },
        .blight_costs = {5},
        .max_level = 6,
        .cost_growth = 2,
    });
    set_blight_row(134, {
        .key = "ae-catapult-health-10",
        .modifiers = {
            unit_kind_modifier(unit_kind_catapult, attribute_health, modifier_percent, {0.1}),
        },
        .blight_costs = {5},
        .max_level = 2,
        .cost_growth = 2,
    });
    set_blight_row(135, {
        .key = "ae-catapult-attack-speed-5",
        .modifiers = {
            unit_kind_modifier(unit_kind_catapult, attribute_attack_speed, modifier_percent, {0.05}),
        },
        .blight_costs = {8},
        .max_level = 4,
        .cost_growth = 2,
    });
    // Same attribute and step as row 131, but for the catapult. With a base below 10 the 0.05 is
    // less than half a unit and rounds away.
    set_blight_row(136, {
        .key = "ae-catapult-area-5",
        .modifiers = {
            unit_kind_modifier(unit_kind_catapult, attribute_splash_radius, modifier_percent, {0.05}),
        },
        .blight_costs = {8},
        .max_level = 1,
        .cost_growth = 2,
    });
    // Health gets 0.1 here, not the 0.2 that the shaman and witch doctor rows of this type give.
    // With row 134 the health percents come to 0.2.
    set_blight_row(137, {
        .key = "ae-catapult-elite",
        .modifiers = {
            unit_kind_modifier(unit_kind_catapult, attribute_health, modifier_percent, {0.1}),
            unit_kind_modifier(unit_kind_catapult, attribute_damage, modifier_percent, {0.2}),
            unit_kind_modifier(unit_kind_catapult, attribute_attack_range, modifier_percent, {0.1}),
        },
        .blight_costs = {35},
        .max_level = 1,
        .cost_growth = 2,
    });
    // Adds to the assassin's share of row 119 in the same percent sum: 0.1 + 0.1 turns a base of
    // 100 into 120, not 121.
    set_blight_row(138, {
        .key = "ae-assassin-damage-10",
        .modifiers = {
            unit_kind_modifier(unit_kind_assassin, attribute_damage, modifier_percent, {0.1}),
        },
        .blight_costs = {8},
        .max_level = 4,
        .cost_growth = 1.8,
    });
    set_blight_row(139, {
        .key = "ae-assassin-health-10",
        .modifiers = {
            unit_kind_modifier(unit_kind_assassin, attribute_health, modifier_percent, {0.1}),
        },
        .blight_costs = {10},
        .max_level = 1,
        .cost_growth = 2,
    });
    set_blight_row(140, {
        .key = "ae-assassin-attack-speed-5",
        .modifiers = {
            unit_kind_modifier(unit_kind_assassin, attribute_attack_speed, modifier_percent, {0.05}),
        },
        .blight_costs = {10},
        .max_level = 1,
        .cost_growth = 2,
    });
    // Added to the base, so the chance gains ten points: 0.05 becomes 0.15. As a percent it would
    // reach just 0.055. Row 154 adds another 0.1 in the same way for units it matches.
    set_blight_row(141, {
        .key = "ae-assassin-crit-chance-10",
        .modifiers = {
            unit_kind_modifier(unit_kind_assassin, attribute_critical_chance, modifier_add_to_base, {0.1}),
        },
        .blight_costs = {12},
        .max_level = 3,
        .cost_growth = 1.9,
    });
    // A percent of the existing multiplier, so a base of 2 becomes 2.2 and not 2.1.
    set_blight_row(142, {
        .key = "ae-assassin-crit-damage-10",
        .modifiers = {
            unit_kind_modifier(unit_kind_assassin, attribute_critical_damage_multiplier, modifier_percent, {0.1}),
        },
        .blight_costs = {12},
        .max_level = 3,
        .cost_growth = 1.9,
    });
    // The 50 is an amount of gold added flat, not a percentage, so it also works from a base of 0
    // and no percent or multiplier scales it.
    set_blight_row(143, {
        .key = "ae-assassin-critical-gold-drop-50",
        .modifiers = {
            unit_kind_modifier(unit_kind_assassin, attribute_bonus_gold_on_kill, modifier_flat, {50}),
        },
        .blight_costs = {30},
        .max_level = 1,
        .cost_growth = 2,
    });
    // Chosen by family. For a unit that also matches family_friendly, this 0.1 and the 0.1 of row
    // 61 are summed to a factor of 1.2.
    set_blight_row(144, {
        .key = "ae-creatures-damage-10",
        .modifiers = {tag_modifier(family_creature, attribute_damage, modifier_percent, {0.1})},
        .blight_costs = {8},
        .max_level = 3,
        .cost_growth = 1.8,
    });
    set_blight_row(145, {
        .key = "ae-creatures-health-10",
        .modifiers = {tag_modifier(family_creature, attribute_health, modifier_percent, {0.1})},
        .blight_costs = {8},
        .max_level = 2,
        .cost_growth = 2,
    });
    set_blight_row(146, {
        .key = "ae-spellcasters-damage-10",
        .modifiers = {tag_modifier(family_spellcaster, attribute_damage, modifier_percent, {0.1})},
        .blight_costs = {8},
        .max_level = 3,
        .cost_growth = 1.8,
    });
    set_blight_row(147, {
        .key = "ae-spellcasters-health-10",
        .modifiers = {tag_modifier(family_spellcaster, attribute_health, modifier_percent, {0.1})},
        .blight_costs = {8},
        .max_level = 3,
        .cost_growth = 1.8,
    });
    // Both modifiers reach the whole spellcaster family. Damage sums with row 146 to 0.3, while
    // range is rounded, so 0.1 on a base of 4 changes nothing.
    set_blight_row(148, {
        .key = "ae-spellcasters-elite",
        .modifiers = {
            tag_modifier(family_spellcaster, attribute_damage, modifier_percent, {0.2}),
            tag_modifier(family_spellcaster, attribute_attack_range, modifier_percent, {0.1}),
        },
        .blight_costs = {35},
        .max_level = 1,
        .cost_growth = 2,
    });
    set_blight_row(149, {
        .key = "ae-machine-of-war-damage-10",
        .modifiers = {tag_modifier(family_machine, attribute_damage, modifier_percent, {0.1})},
        .blight_costs = {10},
        .max_level = 3,
        .cost_growth = 1.8,
    });
    set_blight_row(150, {
        .key = "ae-machine-of-war-health-10",
        .modifiers = {tag_modifier(family_machine, attribute_health, modifier_percent, {0.1})},
        .blight_costs = {10},
        .max_level = 3,
        .cost_growth = 1.8,
    });
    // The fire rate belongs to the player and not to a unit. The kind is not rounded, and it is
    // displayed as a percentage.
    set_blight_row(151, {
        .key = "ae-inferno-firerate-10",
        .modifiers = {player_modifier(attribute_inferno_fire_rate, modifier_percent, {0.1})},
        .blight_costs = {12},
        .max_level = 3,
        .cost_growth = 1.9,
    });
    // Efficiency is added in points, 0.05 at a time, on totems matched by their family tag. Here
    // add_to_base matters: from a base of 0, a percent would leave the efficiency at 0.
    set_blight_row(152, {
        .key = "ae-totem-cooldown-efficiency-5",
        .modifiers = {
            tag_modifier(family_totem, attribute_totem_cooldown_efficiency, modifier_add_to_base, {0.05}),
        },
        .blight_costs = {5},
        .max_level = 11,
        .cost_growth = 1.5,
    });
    // One attribute stands for both radius and range, so a single modifier covers the two. It is a
    // percent, as it scales an existing size.
    set_blight_row(153, {
        .key = "ae-totem-radius-range-5",
        .modifiers = {
            tag_modifier(family_totem, attribute_totem_radius_and_range, modifier_percent, {0.05}),
        },
        .blight_costs = {8},
        .max_level = 4,
        .cost_growth = 1.8,
    });
    // Ten points of chance for friendly units, the same step that row 141 gives the assassin.
    set_blight_row(154, {
        .key = "ae-unit-crit-chance-10",
        .modifiers = {tag_modifier(family_friendly, attribute_critical_chance, modifier_add_to_base, {0.1})},
        .blight_costs = {12},
        .max_level = 2,
        .cost_growth = 2,
    });
    set_blight_row(155, {
        .key = "ae-unit-crit-damage-10",
        .modifiers = {
            tag_modifier(family_friendly, attribute_critical_damage_multiplier, modifier_percent, {0.1}),
        },
        .blight_costs = {12},
        .max_level = 1,
        .cost_growth = 2,
    });
    // Contributes to player_fireball_damage, in the percent sum shared with rows 101 and 102.
    set_blight_row(156, {
        .key = "ae-player-projectile-crit-chance-15",
        .modifiers = {player_modifier(attribute_player_fireball_damage, modifier_percent, {0.15})},
        .blight_costs = {10},
        .max_level = 4,
        .cost_growth = 1.8,
    });
    // The 0.25 is added to the multiplier's base and is shown as 25%; row 158 adds 1, shown as
    // 100%.
    set_blight_row(157, {
        .key = "ae-player-projectile-last-hit-gold-25",
        .modifiers = {
            player_modifier(attribute_critical_gold_drop_multiplier, modifier_add_to_base, {0.25}),
        },
        .blight_costs = {15},
        .max_level = 5,
        .cost_growth = 1.9,
    });
    set_blight_row(158, {
        .key = "ae-player-projectile-last-hit-gold-100",
        .modifiers = {
            player_modifier(attribute_critical_gold_drop_multiplier, modifier_add_to_base, {1}),
        },
        .blight_costs = {30},
        .max_level = 1,
        .cost_growth = 2,
    });
    set_blight_row(159, {
        .key = "ae-player-spell-cooldown-efficiency-10",
        .modifiers = {player_modifier(attribute_spell_regeneration_speed, modifier_percent, {0.1})},
        .blight_costs = {12},
        .max_level = 4,
        .cost_growth = 1.8,
    });
    set_blight_row(160, {
        .key = "ae-player-spell-duration-10",
        .modifiers = {player_modifier(attribute_spell_damage_multiplier, modifier_percent, {0.1})},
        .blight_costs = {12},
        .max_level = 2,
        .cost_growth = 2,
    });
    // The offensive and defensive kinds are separate attributes, so the value is written twice and
    // both copies must be changed together. Rows 161, 162, 163 and 197 sum to 0.2 + 0.5 + 0.1 +
    // 0.1 = 0.9 on each. A percent scales the base, so it has an effect only where that base is
    // not 0.
    set_blight_row(161, {
        .key = "ae-chieftain-perk-power-20",
        .modifiers = {
            player_modifier(attribute_offensive_upgrades_enhanced, modifier_percent, {0.2}),
            player_modifier(attribute_defensive_upgrades_enhanced, modifier_percent, {0.2}),
        },
        .blight_costs = {20},
        .max_level = 2,
        .cost_growth = 2,
    });
    set_blight_row(162, {
        .key = "ae-chieftain-perk-power-50",
        .modifiers = {
            player_modifier(attribute_offensive_upgrades_enhanced, modifier_percent, {0.5}),
            player_modifier(attribute_defensive_upgrades_enhanced, modifier_percent, {0.5}),
        },
        .blight_costs = {35},
        .max_level = 1,
        .cost_growth = 2,
    });
    set_blight_row(163, {
        .key = "ae-chieftain-second-perk",
        .modifiers = {
            player_modifier(attribute_offensive_upgrades_enhanced, modifier_percent, {0.1}),
            player_modifier(attribute_defensive_upgrades_enhanced, modifier_percent, {0.1}),
        },
        .blight_costs = {50},
        .max_level = 1,
        .cost_growth = 2,
    });
    set_blight_row(164, {
        .key = "ae-blight-gain-10",
        .modifiers = {player_modifier(attribute_blight_gain_multiplier, modifier_percent, {0.1})},
        .blight_costs = {2},
        .max_level = 2,
        .cost_growth = 2,
    });
    set_blight_row(165, {
        .key = "ae-blight-gain-25",
        .modifiers = {player_modifier(attribute_blight_gain_multiplier, modifier_percent, {0.25})},
        .blight_costs = {6},
        .max_level = 2,
        .cost_growth = 2,
    });
    // Rows 166 and 167 use the same tag, attribute and operation, so they differ in value and
    // price alone.
    set_blight_row(166, {
        .key = "ae-all-units-health-20",
        .modifiers = {tag_modifier(family_friendly, attribute_health, modifier_percent, {0.2})},
        .blight_costs = {18},
        .max_level = 1,
        .cost_growth = 2,
    });
    set_blight_row(167, {
        .key = "ae-all-units-health-25",
        .modifiers = {tag_modifier(family_friendly, attribute_health, modifier_percent, {0.25})},
        .blight_costs = {8},
        .max_level = 1,
        .cost_growth = 2,
    });
    // A whole extra reroll, on the count. The price of a reroll is a different attribute, changed
    // by row 198.
    set_blight_row(194, {
        .key = "card-reroll-add",
        .modifiers = {player_modifier(attribute_card_reroll_count, modifier_flat, {1})},
        .blight_costs = {30},
        .max_level = 1,
        .cost_growth = 3,
    });
    set_blight_row(195, {
        .key = "ae-fighters-damage-10",
        .modifiers = {tag_modifier(family_fighter, attribute_damage, modifier_percent, {0.1})},
        .blight_costs = {8},
        .max_level = 3,
        .cost_growth = 1.8,
    });
    set_blight_row(196, {
        .key = "ae-fighters-health-10",
        .modifiers = {tag_modifier(family_fighter, attribute_health, modifier_percent, {0.1})},
        .blight_costs = {8},
        .max_level = 3,
        .cost_growth = 1.8,
    });
    set_blight_row(197, {
        .key = "ae-chieftain-perk-power-10",
        .modifiers = {
            player_modifier(attribute_offensive_upgrades_enhanced, modifier_percent, {0.1}),
            player_modifier(attribute_defensive_upgrades_enhanced, modifier_percent, {0.1}),
        },
        .blight_costs = {10},
        .max_level = 2,
        .cost_growth = 2,
    });
    // Flat, unlike the upgrade cost in row 85: it takes off 15 points after percents and
    // multipliers. A cost of 1 becomes 0.85, and one already halved to 0.5 becomes 0.35. Negative
    // is again the good direction.
    set_blight_row(198, {
        .key = "wayback-elixir",
        .modifiers = {player_modifier(attribute_card_reroll_cost, modifier_flat, {-0.15})},
        .blight_costs = {150},
        .max_level = 1,
        .cost_growth = 3,
    });
    // The attribute is an on/off kind, so the flat 1 unlocks it.
    set_blight_row(199, {
        .key = "deployment-ritual",
        .modifiers = {player_modifier(attribute_deployment_ritual, modifier_flat, {1})},
        .blight_costs = {150},
        .max_level = 1,
        .cost_growth = 3,
    });
    set_blight_row(upgrade_row_oversurge, {
        .key = "oversurge",
        .modifiers = {player_modifier(attribute_oversurge, modifier_flat, {1})},
        .blight_costs = {150},
        .max_level = 1,
        .cost_growth = 3,
    });
}

}  // namespace

// Fills the rows, then attaches the placeholders that need more than a fixed value. The formatting
// hooks are copied into the rows here, so blight_row_hooks has to be set before this is called.
// The two translate functions are stored as callbacks and look up their row later, when a
// description is built.
void init_upgrade_definitions_part2() {
    fill_blight_rows();
    auto& rows = game_content.upgrade_definitions;
    // The names "value1" and "value2" have to match the placeholders in the translated text of
    // this row. The second is the other row's name, as the two gold upgrades refer to each other.
    rows[upgrade_row_goldcaller].description_placeholders = {
        {"value1", blight_row_hooks.format_critical_gold_multiplier},
        {"value2", translate_plunder_advance_key},
    };
    // The other half of the cross-reference: this description takes the name of the "goldcaller"
    // row as its single value.
    rows[upgrade_row_plunder_advance].description_placeholders = make_value_placeholder(translate_goldcaller_key);
    // Shows the sum worked out by the hook and not the bare 0.1 written in the row, as that number
    // is changed by the transform.
    rows[upgrade_row_tyrants_life_force].description_placeholders =
        make_value_placeholder(blight_row_hooks.format_tyrants_life_force_sum);
    rows[upgrade_row_offering].description_placeholders = make_value_placeholder(blight_row_hooks.format_offering_sum);
}

// Reads the key from the row and translates it at the time of the call, so the name follows a
// renamed key and the language then in use. The row must have been filled first. The table
// parameter has no name because it is unused; it is there to match the callback's signature.
void translate_plunder_advance_key(std::string& out, const AttributeTable*) {
    out = translate(game_content.upgrade_definitions[upgrade_row_plunder_advance].key);
}

// Mirror of the function above for the other row. Whatever out held before is replaced, not
// appended to.
void translate_goldcaller_key(std::string& out, const AttributeTable*) {
    out = translate(game_content.upgrade_definitions[upgrade_row_goldcaller].key);
}
