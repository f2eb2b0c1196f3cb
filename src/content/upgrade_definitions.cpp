// The rows of the five gold vendors, the unit unlocks and the blank rows. The
// accursed elf's blight rows follow in blight_upgrades.cpp. Each row is
// written in exactly one place, so the order of the calls below carries no
// meaning; fields a row does not name keep the default record's value.
#include "content/upgrade_definitions.h"

#include <utility>

#include "content/game_content.h"

// Builds the base record that the other two helpers start from: aimed at the player kind, with one
// attribute, one operation and a list of values. Fields it doesn't set, such as the tags and the
// show_when_zero flag, keep the defaults of AttributeModifier, so changing a default there reaches
// the rows built through here.
AttributeModifier player_modifier(int32_t attribute, ModifierOperation operation, std::vector<double> values) {
    AttributeModifier modifier;
    modifier.target_kind = unit_kind_player;
    modifier.attribute = attribute;
    modifier.operation = operation;
    // The list arrives by value and is moved on, so a braced list in a row becomes the record's
    // storage without a second copy. The parameter must not be read after this line.
    modifier.values = std::move(values);
    return modifier;
}

// Reuses player_modifier for the attribute, operation and values, then swaps the target. For
// example, a troll health row first exists as a player modifier and becomes a troll modifier on
// the next statement, before anyone else sees it.
AttributeModifier unit_kind_modifier(int32_t unit_kind, int32_t attribute, ModifierOperation operation,
                                     std::vector<double> values) {
    AttributeModifier modifier = player_modifier(attribute, operation, std::move(values));
    // Overwrites the player kind set by player_modifier. Without this line the effect would be
    // recorded for the player and not for the unit kind asked for.
    modifier.target_kind = unit_kind;
    return modifier;
}

// Aims a modifier at a tag set instead of one unit kind, so a row such as feral-might can name
// family_melee once where berserk-wrath has to list its kinds one by one. The kind and the tags
// are separate fields, and this helper has to set both.
AttributeModifier tag_modifier(uint32_t target_tags, int32_t attribute, ModifierOperation operation,
                               std::vector<double> values) {
    AttributeModifier modifier = player_modifier(attribute, operation, std::move(values));
    // The kind has to be cleared because player_modifier filled it in. Left alone, the record
    // would name the player as its target as well as the tags.
    modifier.target_kind = unit_kind_none;
    modifier.target_tags = target_tags;
    return modifier;
}

namespace {

// One row of a gold vendor as the row tables give it; defaults as in the
// default record.
struct GoldRow {
    // Left at vendor_none unless named, so a row that forgets its vendor still compiles but
    // belongs to none of the five.
    int32_t vendor = vendor_none;
    // Points at a string literal in the rows below, which lives as long as the program. The
    // default is an empty string and not null, so set_gold_row has a valid string to assign even
    // for a row without a key.
    const char* key = "";
    // One entry per target and attribute. Each entry carries its own list of values, and the lists
    // within one row may differ in length, as the kinds in bloodspite show.
    std::vector<AttributeModifier> modifiers = {};
    // Prices in level order. The list may be shorter than max_level: chemical-flurry lists two
    // prices for 21 levels. The unit unlocks leave it empty.
    std::vector<double> gold_costs = {};
    // One-step rows rely on this default and don't name the field. A 0 is not a count of levels,
    // since vitality-infusion has 0 and lists five prices; such a row must write the 0 out,
    // because leaving it off gives a single level.
    int32_t max_level = 1;
    // Not a unique position: rows 3, 6, 7 and 12 of the high shaman all use 4. Code that sorts by
    // it has to expect ties.
    int32_t display_order = 0;
    // The first number of an entry is a row of this same table, written as a bare index. Moving a
    // row therefore means updating the entries that point at it, and the compiler won't notice one
    // that was missed.
    std::vector<UpgradePrerequisite> prerequisites = {};
    // Must match the default record, because set_gold_row copies this field even for rows that
    // don't name it.
    double cost_growth = 3.0;
    // Rows count as enabled unless they say otherwise. The unit unlocks turn it off and still
    // carry a working modifier, so a disabled row is not necessarily an empty one.
    uint8_t enabled = 1;
    uint8_t kept_over_prestige = 0;
    uint8_t excluded_in_trials = 0;
};

// Writes every GoldRow field into the table entry, named or not, so a second call for the same row
// replaces the first one completely and does not merge with it. Fields of ContentDefinition that
// GoldRow lacks are left as they were, which is why the table has to be constructed beforehand.
// The index is used as given and must lie inside the table.
void set_gold_row(int32_t row, GoldRow fields) {
    ContentDefinition& definition = game_content.upgrade_definitions[row];
    definition.vendor = fields.vendor;
    definition.key = fields.key;
    // The row record is this function's own copy, so its vectors can be handed over. The table
    // entry then owns them and the temporary in the caller is gone after the call.
    definition.modifiers = std::move(fields.modifiers);
    definition.gold_costs = std::move(fields.gold_costs);
    definition.max_level = fields.max_level;
    definition.display_order = fields.display_order;
    definition.prerequisites = std::move(fields.prerequisites);
    definition.cost_growth = fields.cost_growth;
    definition.enabled = fields.enabled;
    definition.kept_over_prestige = fields.kept_over_prestige;
    definition.excluded_in_trials = fields.excluded_in_trials;
}

// An effect whose line the descriptions leave out while its total is 0.
AttributeModifier hidden_at_zero(AttributeModifier modifier) {
    modifier.show_when_zero = 0;
    return modifier;
}

void fill_gold_vendor_rows() {
    // high-shaman
    set_gold_row(upgrade_row_portal_plateau, {
        .vendor = vendor_high_shaman,
        .key = "portal-plateau",
        .modifiers = {player_modifier(attribute_portal, modifier_flat, {1})},
        .gold_costs = {20},
        .display_order = 1,
    });
    // Rows 18 and 34 name this row as their prerequisite by its number, 1. Three levels, three
    // prices: raising max_level alone would leave the added level without a listed price.
    set_gold_row(1, {
        .vendor = vendor_high_shaman,
        .key = "demonic-exactors",
        .modifiers = {player_modifier(attribute_amount_of_demonic_exactors, modifier_flat, {1})},
        .gold_costs = {100, 500, 2500},
        .max_level = 3,
        .display_order = 10,
    });
    // This row uses a multiplier where the other vendors' family_friendly health rows, such as 19,
    // 35 and 46, use a percent. That keeps it a separate factor, written as 1.05 and not 0.05.
    set_gold_row(2, {
        .vendor = vendor_high_shaman,
        .key = "feral-resilience",
        .modifiers = {tag_modifier(family_friendly, attribute_health, modifier_multiplier, {1.05})},
        .gold_costs = {15, 100, 800},
        .max_level = 0,
        .display_order = 2,
    });
    set_gold_row(3, {
        .vendor = vendor_high_shaman,
        .key = "ravaging-shade",
        .modifiers = {tag_modifier(family_spellcaster, attribute_damage, modifier_percent, {0.15})},
        .gold_costs = {125, 925},
        .max_level = 0,
        .display_order = 4,
    });
    set_gold_row(4, {
        .vendor = vendor_high_shaman,
        .key = "feral-might",
        .modifiers = {tag_modifier(family_melee, attribute_damage, modifier_percent, {0.1})},
        .gold_costs = {300, 500},
        .max_level = 0,
        .display_order = 3,
    });
    // The four kinds are listed by hand, so a new kind gets nothing from this row until it is
    // added. Catapult, dragon and troll are left out here; the catapult has its own attack speed
    // row in 31, the dragon in 183 and the troll in 187.
    set_gold_row(5, {
        .vendor = vendor_high_shaman,
        .key = "berserk-wrath",
        .modifiers = {
            unit_kind_modifier(unit_kind_orc_warrior, attribute_attack_speed, modifier_percent, {0.2}),
            unit_kind_modifier(unit_kind_witch_doctor, attribute_attack_speed, modifier_percent, {0.2}),
            unit_kind_modifier(unit_kind_assassin, attribute_attack_speed, modifier_percent, {0.2}),
            unit_kind_modifier(unit_kind_warg_raider, attribute_attack_speed, modifier_percent, {0.2}),
        },
        .gold_costs = {5, 100},
        .max_level = 2,
        .display_order = 5,
    });
    // Each kind follows its own schedule along the levels. At the second level the orc warrior's
    // entry is 0.15, the catapult's 0.08, the dragon's 0.3 and the troll's 0.5. The catapult's
    // leading 0 is a placeholder that gives it nothing at the first level; removing it would shift
    // 0.08 forward by one level. The juggernaut is not covered and has row 177 instead.
    set_gold_row(6, {
        .vendor = vendor_high_shaman,
        .key = "bloodspite",
        .modifiers = {
            unit_kind_modifier(unit_kind_orc_warrior, attribute_damage, modifier_percent, {0.2, 0.15}),
            unit_kind_modifier(unit_kind_witch_doctor, attribute_damage, modifier_percent, {0.2, 0.15}),
            unit_kind_modifier(unit_kind_assassin, attribute_damage, modifier_percent, {0.2, 0.15}),
            unit_kind_modifier(unit_kind_warg_raider, attribute_damage, modifier_percent, {0.2, 0.15}),
            unit_kind_modifier(unit_kind_catapult, attribute_damage, modifier_percent, {0, 0.08}),
            unit_kind_modifier(unit_kind_dragon, attribute_damage, modifier_percent, {0.3, 0.3, 0.45}),
            unit_kind_modifier(unit_kind_troll, attribute_damage, modifier_percent, {0.7, 0.5}),
        },
        .gold_costs = {70, 120, 200},
        .max_level = 0,
        .display_order = 4,
    });
    // Lists, prices and max_level are all three long and have to stay in step. The leading 1 for
    // catapult, dragon and troll is the neutral factor: the first level, at 3 gold, multiplies
    // only the first four kinds by 1.5, and the second, at 7000, is the first to reach all seven.
    set_gold_row(7, {
        .vendor = vendor_high_shaman,
        .key = "iron-will",
        .modifiers = {
            unit_kind_modifier(unit_kind_orc_warrior, attribute_damage, modifier_multiplier, {1.5, 1.5, 1.5}),
            unit_kind_modifier(unit_kind_witch_doctor, attribute_damage, modifier_multiplier, {1.5, 1.5, 1.5}),
            unit_kind_modifier(unit_kind_assassin, attribute_damage, modifier_multiplier, {1.5, 1.5, 1.5}),
            unit_kind_modifier(unit_kind_warg_raider, attribute_damage, modifier_multiplier, {1.5, 1.5, 1.5}),
            unit_kind_modifier(unit_kind_catapult, attribute_damage, modifier_multiplier, {1, 1.5, 1.5}),
            unit_kind_modifier(unit_kind_dragon, attribute_damage, modifier_multiplier, {1, 1.5, 1.5}),
            unit_kind_modifier(unit_kind_troll, attribute_damage, modifier_multiplier, {1, 1.5, 1.5}),
        },
        .gold_costs = {3, 7000, 57000},
        .max_level = 3,
        .display_order = 4,
    });
    // All seven kinds take the same single 0.2, so the lists need no padding. Five prices are
    // given, rising from 500 to 4500.
    set_gold_row(8, {
        .vendor = vendor_high_shaman,
        .key = "vitality-infusion",
        .modifiers = {
            unit_kind_modifier(unit_kind_orc_warrior, attribute_health, modifier_percent, {0.2}),
            unit_kind_modifier(unit_kind_witch_doctor, attribute_health, modifier_percent, {0.2}),
            unit_kind_modifier(unit_kind_assassin, attribute_health, modifier_percent, {0.2}),
            unit_kind_modifier(unit_kind_warg_raider, attribute_health, modifier_percent, {0.2}),
            unit_kind_modifier(unit_kind_catapult, attribute_health, modifier_percent, {0.2}),
            unit_kind_modifier(unit_kind_dragon, attribute_health, modifier_percent, {0.2}),
            unit_kind_modifier(unit_kind_troll, attribute_health, modifier_percent, {0.2}),
        },
        .gold_costs = {500, 700, 900, 1900, 4500},
        .max_level = 0,
        .display_order = 6,
    });
    // Raises the base value itself, and by less as the levels go up: the six entries sum to 40 +
    // 30 + 20 + 10 + 10 + 10 = 120 health. All four lists are identical and match the six prices,
    // so a change to one kind alone would make them grow apart.
    set_gold_row(9, {
        .vendor = vendor_high_shaman,
        .key = "glyph-of-fortitude",
        .modifiers = {
            unit_kind_modifier(unit_kind_orc_warrior, attribute_health, modifier_add_to_base, {40, 30, 20, 10, 10, 10}),
            unit_kind_modifier(unit_kind_witch_doctor, attribute_health, modifier_add_to_base, {40, 30, 20, 10, 10, 10}),
            unit_kind_modifier(unit_kind_assassin, attribute_health, modifier_add_to_base, {40, 30, 20, 10, 10, 10}),
            unit_kind_modifier(unit_kind_warg_raider, attribute_health, modifier_add_to_base, {40, 30, 20, 10, 10, 10}),
        },
        .gold_costs = {2, 20, 50, 500, 3500, 19500},
        .max_level = 6,
        .display_order = 6,
    });
    // A large first step and small ones after it. The numbers fit a sum in which the last entry
    // repeats: 0.25 + 15 × 0.05 = 1.0 at level 16. Changing either entry or max_level moves that
    // end point away from 1.0.
    set_gold_row(10, {
        .vendor = vendor_high_shaman,
        .key = "unbound-fury",
        .modifiers = {
            unit_kind_modifier(unit_kind_orc_warrior, attribute_rage_threshold, modifier_add_to_base, {0.25, 0.05}),
        },
        .gold_costs = {650},
        .max_level = 16,
        .display_order = 8,
    });
    // The attribute belongs to the player's fireball, not to a totem unit, whatever the key
    // suggests. That is why the row uses player_modifier and not a unit kind or a tag.
    set_gold_row(11, {
        .vendor = vendor_high_shaman,
        .key = "skyfire-totem",
        .modifiers = {
            player_modifier(attribute_player_fireball_attack_speed, modifier_percent, {0.15}),
        },
        .gold_costs = {75, 670, 9600},
        .max_level = 3,
        .display_order = 5,
    });
    // Despite its key this row raises the player's fireball damage, by a factor of 1.5. It pairs
    // with row 11, which raises the rate of the same attack.
    set_gold_row(12, {
        .vendor = vendor_high_shaman,
        .key = "obsidian-arrowheads",
        .modifiers = {player_modifier(attribute_player_fireball_damage, modifier_multiplier, {1.5})},
        .gold_costs = {5, 35, 150, 750, 4000},
        .max_level = 0,
        .display_order = 4,
    });
    // The one row here that is excluded in trials, and the one with a price that is also kept over
    // prestige. Both flags default to 0, so dropping either line changes when the player has this
    // upgrade without any error.
    set_gold_row(upgrade_row_eternal_sorrow, {
        .vendor = vendor_high_shaman,
        .key = "eternal-sorrow",
        .modifiers = {player_modifier(attribute_accursed_elf, modifier_flat, {1})},
        .gold_costs = {200},
        .display_order = 11,
        .kept_over_prestige = 1,
        .excluded_in_trials = 1,
    });
    // First link of a chain in which a vendor sells the attribute named after the next one: this
    // row for the alchemist at 100 gold, 26 for the blacksmith at 500, 43 for the acolyte at 1000
    // and 50 for the hallowmancer at 100000. Each is a flat 1 with a single level, so it acts as a
    // switch and not as an amount.
    set_gold_row(15, {
        .vendor = vendor_high_shaman,
        .key = "meet-the-dealer",
        .modifiers = {player_modifier(attribute_alchemist, modifier_flat, {1})},
        .gold_costs = {100},
        .display_order = 11,
    });
    // The first level gives the spell alone, because the fire rate list opens with 0. With that
    // total at 0, hidden_at_zero keeps a meaningless fire rate line out of the description; from
    // the second entry, 0.5, there is something to show. The six prices match the six levels.
    set_gold_row(16, {
        .vendor = vendor_high_shaman,
        .key = "inferno",
        .modifiers = {
            player_modifier(attribute_inferno_spell, modifier_flat, {1}),
            hidden_at_zero(player_modifier(attribute_inferno_fire_rate, modifier_percent, {0, 0.5})),
        },
        .gold_costs = {111, 1000, 5000, 8000, 17000, 36000},
        .max_level = 6,
        .display_order = 9,
    });
    // A percent of 1 is a full 100%, so taken alone it doubles the pickup range: a range of 50
    // would become 100. The prerequisite is row 1, the exactors whose range this extends.
    set_gold_row(18, {
        .vendor = vendor_high_shaman,
        .key = "gold-seeking-rods",
        .modifiers = {player_modifier(attribute_demonic_exactor_pickup_range, modifier_percent, {1})},
        .gold_costs = {150},
        .display_order = 10,
        .prerequisites = {{1, 1}},
    });
    // Nine prices for nine levels, so none is left without a listed cost. Taken as a sum, the
    // speed gain ends at 9 × 0.2 = 1.8, or 180% more. The row number lies far from the other high
    // shaman rows, since an index says nothing about the vendor.
    set_gold_row(34, {
        .vendor = vendor_high_shaman,
        .key = "wyvernscale-bags",
        .modifiers = {
            player_modifier(attribute_demonic_exactor_movement_speed, modifier_percent, {0.2}),
        },
        .gold_costs = {50, 200, 1000, 2000, 10000, 50000, 100000, 200000, 500000},
        .max_level = 9,
        .display_order = 10,
        .prerequisites = {{1, 1}},
    });

    // unit unlocks, granted by the level milestones only
    set_gold_row(168, {
        .vendor = vendor_high_shaman,
        .key = "witch-doctor",
        .modifiers = {player_modifier(attribute_witch_doctor, modifier_flat, {1})},
        .enabled = 0,
        .kept_over_prestige = 1,
    });
    // Rows 31 and 32 point at this unlock by number, as do 27, 28, 29, 76 and 77 at 168. The
    // unlocks are kept over prestige while the rows that depend on them are not.
    set_gold_row(169, {
        .vendor = vendor_high_shaman,
        .key = "catapult",
        .modifiers = {player_modifier(attribute_catapult, modifier_flat, {1})},
        .enabled = 0,
        .kept_over_prestige = 1,
    });
    // Prerequisite of the dragon rows 92, 93, 183, 184 and 185, which belong to three different
    // vendors. Renumbering this unlock means editing all of them.
    set_gold_row(170, {
        .vendor = vendor_high_shaman,
        .key = "dragon",
        .modifiers = {player_modifier(attribute_unit_dragon, modifier_flat, {1})},
        .enabled = 0,
        .kept_over_prestige = 1,
    });
    // Prerequisite of the warg raider rows 174, 175, 188, 189 and 190. Rows such as 5, 6 and 37
    // also strengthen the warg raider but don't ask for this unlock, because they cover other
    // kinds too.
    set_gold_row(179, {
        .vendor = vendor_high_shaman,
        .key = "warg-raider",
        .modifiers = {player_modifier(attribute_warg_raider, modifier_flat, {1})},
        .enabled = 0,
        .kept_over_prestige = 1,
    });
    // Prerequisite of the three assassin rows 171, 172 and 173.
    set_gold_row(180, {
        .vendor = vendor_high_shaman,
        .key = "assassin",
        .modifiers = {player_modifier(attribute_assassin, modifier_flat, {1})},
        .enabled = 0,
        .kept_over_prestige = 1,
    });
    // Prerequisite of the troll rows 98, 99 and 178 at the alchemist and 186 and 187 at the
    // hallowmancer.
    set_gold_row(181, {
        .vendor = vendor_high_shaman,
        .key = "troll",
        .modifiers = {player_modifier(attribute_troll, modifier_flat, {1})},
        .enabled = 0,
        .kept_over_prestige = 1,
    });
    // Prerequisite of rows 176, 177, 191, 192 and 193, all at the hallowmancer. They are this
    // table's source of juggernaut modifiers by kind, since the high shaman's long kind lists
    // leave it out.
    set_gold_row(182, {
        .vendor = vendor_high_shaman,
        .key = "juggernaut",
        .modifiers = {player_modifier(attribute_juggernaut, modifier_flat, {1})},
        .enabled = 0,
        .kept_over_prestige = 1,
    });

    // alchemist
    set_gold_row(17, {
        .vendor = vendor_alchemist,
        .key = "enhanced-chow",
        .modifiers = {player_modifier(attribute_power, modifier_flat, {2})},
        .gold_costs = {40},
        .max_level = 50,
        .display_order = 7,
        .cost_growth = 1.6,
    });
    set_gold_row(19, {
        .vendor = vendor_alchemist,
        .key = "toxic-resilience",
        .modifiers = {tag_modifier(family_friendly, attribute_health, modifier_percent, {0.15})},
        .gold_costs = {750, 30000},
        .max_level = 0,
        .display_order = 2,
    });
    set_gold_row(20, {
        .vendor = vendor_alchemist,
        .key = "toxic-might",
        .modifiers = {tag_modifier(family_melee, attribute_damage, modifier_percent, {0.25})},
        .gold_costs = {650, 15000},
        .max_level = 0,
        .display_order = 3,
    });
    // Raises two rage attributes by the same share in a single step. Both are the increases that
    // rage brings, so a unit outside rage would not be expected to show a difference from its
    // plain speeds.
    set_gold_row(21, {
        .vendor = vendor_alchemist,
        .key = "experimental-boosters",
        .modifiers = {
            tag_modifier(family_friendly, attribute_rage_attack_speed_increase, modifier_percent, {0.2}),
            tag_modifier(family_friendly, attribute_rage_movement_speed_increase, modifier_percent, {0.2}),
        },
        .gold_costs = {2500},
        .display_order = 5,
    });
    // Ten steps of 0.1 add up to 1.0, so as a chance the last level reaches certainty. A higher
    // max_level or a larger step would push the sum past 1.
    set_gold_row(22, {
        .vendor = vendor_alchemist,
        .key = "road-rage-fuel",
        .modifiers = {
            unit_kind_modifier(unit_kind_orc_warrior, attribute_rage_trigger_on_kill_chance, modifier_add_to_base, {0.1}),
        },
        .gold_costs = {8000},
        .max_level = 10,
        .display_order = 8,
    });
    set_gold_row(23, {
        .vendor = vendor_alchemist,
        .key = "corrosive-brew",
        .modifiers = {
            unit_kind_modifier(unit_kind_shaman, attribute_attack_speed, modifier_percent, {0.15}),
        },
        .gold_costs = {60, 3000, 14000},
        .max_level = 3,
        .display_order = 5,
    });
    set_gold_row(24, {
        .vendor = vendor_alchemist,
        .key = "superconductive-staffs",
        .modifiers = {
            unit_kind_modifier(unit_kind_shaman, attribute_projectile_chain_count, modifier_flat, {1}),
        },
        .gold_costs = {1200, 9000, 30000},
        .max_level = 3,
        .display_order = 8,
    });
    // Four prices but only two factors. If the last factor repeats for the later levels, the range
    // grows by 1.3 × 1.2 × 1.2 × 1.2 ≈ 2.25 at level 4.
    set_gold_row(25, {
        .vendor = vendor_alchemist,
        .key = "triton-juice",
        .modifiers = {
            unit_kind_modifier(unit_kind_shaman, attribute_attack_range, modifier_multiplier, {1.3, 1.2}),
        },
        .gold_costs = {150, 1000, 1750, 10000},
        .max_level = 4,
        .display_order = 8,
    });
    set_gold_row(26, {
        .vendor = vendor_alchemist,
        .key = "age-of-metal",
        .modifiers = {player_modifier(attribute_blacksmith, modifier_flat, {1})},
        .gold_costs = {500},
        .display_order = 11,
    });
    set_gold_row(27, {
        .vendor = vendor_alchemist,
        .key = "celerity-flasks",
        .modifiers = {
            unit_kind_modifier(unit_kind_witch_doctor, attribute_attack_speed_flask, modifier_flat, {1}),
        },
        .gold_costs = {2400},
        .display_order = 8,
        .prerequisites = {{168, 1}},
    });
    set_gold_row(28, {
        .vendor = vendor_alchemist,
        .key = "concentrated-essence",
        .modifiers = {
            unit_kind_modifier(unit_kind_witch_doctor, attribute_flasks_effect_duration, modifier_percent, {0.2}),
        },
        .gold_costs = {7600, 17000, 56000},
        .max_level = 3,
        .display_order = 8,
        .prerequisites = {{168, 1}},
    });
    // Rows 51 and 86 depend on this row and not on the witch doctor unlock directly. They reach
    // 168 through it, so removing the prerequisite here would loosen theirs as well.
    set_gold_row(29, {
        .vendor = vendor_alchemist,
        .key = "frosty-flasks",
        .modifiers = {
            unit_kind_modifier(unit_kind_witch_doctor, attribute_slow_flask, modifier_flat, {1}),
        },
        .gold_costs = {3600},
        .display_order = 8,
        .prerequisites = {{168, 1}},
    });
    // Two small opening steps, then 0.05. If the last entry repeats, the chance at level 21 is
    // 0.01 + 0.04 + 19 × 0.05 = 1.0, which explains the odd level count: the first two steps
    // together equal one full step.
    set_gold_row(76, {
        .vendor = vendor_alchemist,
        .key = "chemical-flurry",
        .modifiers = {
            unit_kind_modifier(unit_kind_witch_doctor, attribute_all_flask_chance, modifier_add_to_base, {0.01, 0.04, 0.05}),
        },
        .gold_costs = {1000, 3000},
        .max_level = 21,
        .display_order = 8,
        .prerequisites = {{168, 1}},
    });
    // Both levels are spelled out, 0.09 and then 0.18. Read as steps they come to 0.27, not 0.18.
    set_gold_row(77, {
        .vendor = vendor_alchemist,
        .key = "side-effects",
        .modifiers = {
            unit_kind_modifier(unit_kind_witch_doctor, attribute_additional_flask_chance, modifier_add_to_base, {0.09, 0.18}),
        },
        .gold_costs = {500, 1600},
        .max_level = 2,
        .display_order = 8,
        .prerequisites = {{168, 1}},
    });
    // The key carries the troll prefix because row 49 already uses "abyssal-runes" for something
    // else, an attack speed bonus for ranged units. With 19 steps of 0.1 the gain totals 1.9 on
    // top of the base.
    set_gold_row(98, {
        .vendor = vendor_alchemist,
        .key = "troll-abyssal-runes",
        .modifiers = {
            unit_kind_modifier(unit_kind_troll, attribute_damage_dissipation_amount, modifier_add_to_base, {0.1}),
        },
        .gold_costs = {1200},
        .max_level = 19,
        .display_order = 8,
        .prerequisites = {{181, 1}},
    });
    // Widens the radius that goes with the dissipation amount in row 98. Seven steps of 20 add 140
    // to the base radius.
    set_gold_row(99, {
        .vendor = vendor_alchemist,
        .key = "projection",
        .modifiers = {
            unit_kind_modifier(unit_kind_troll, attribute_damage_dissipation_radius, modifier_add_to_base, {20}),
        },
        .gold_costs = {1200},
        .max_level = 7,
        .display_order = 8,
        .prerequisites = {{181, 1}},
    });
    set_gold_row(178, {
        .vendor = vendor_alchemist,
        .key = "trollish-vigor",
        .modifiers = {unit_kind_modifier(unit_kind_troll, attribute_health, modifier_percent, {0.2})},
        .gold_costs = {750, 30000},
        .max_level = 20,
        .display_order = 6,
        .prerequisites = {{181, 1}},
    });
    set_gold_row(184, {
        .vendor = vendor_alchemist,
        .key = "dragonrage-essence",
        .modifiers = {
            unit_kind_modifier(unit_kind_dragon, attribute_damage, modifier_percent, {0.15}),
        },
        .gold_costs = {650, 15000},
        .max_level = 0,
        .display_order = 4,
        .prerequisites = {{170, 1}},
    });

    // blacksmith
    set_gold_row(30, {
        .vendor = vendor_blacksmith,
        .key = "manbreaker-bracers",
        .modifiers = {tag_modifier(family_friendly, attribute_attack_speed, modifier_multiplier, {1.15})},
        .gold_costs = {7000},
        .display_order = 5,
    });
    set_gold_row(31, {
        .vendor = vendor_blacksmith,
        .key = "hellfire-payload",
        .modifiers = {
            unit_kind_modifier(unit_kind_catapult, attribute_attack_speed, modifier_percent, {0.3}),
        },
        .gold_costs = {5000, 50000},
        .max_level = 2,
        .display_order = 5,
        .prerequisites = {{169, 1}},
    });
    // A multiplier for the catapult alone, separate from row 33's factor of 1.15 for
    // family_friendly damage.
    set_gold_row(32, {
        .vendor = vendor_blacksmith,
        .key = "reinforced-joints",
        .modifiers = {
            unit_kind_modifier(unit_kind_catapult, attribute_damage, modifier_multiplier, {1.15}),
        },
        .gold_costs = {3000, 10000},
        .max_level = 0,
        .display_order = 4,
        .prerequisites = {{169, 1}},
    });
    set_gold_row(33, {
        .vendor = vendor_blacksmith,
        .key = "dragonfire-furnaces",
        .modifiers = {tag_modifier(family_friendly, attribute_damage, modifier_multiplier, {1.15})},
        .gold_costs = {5000, 50000, 500000},
        .max_level = 0,
        .display_order = 4,
    });
    set_gold_row(35, {
        .vendor = vendor_blacksmith,
        .key = "fullmetal-resilience",
        .modifiers = {tag_modifier(family_friendly, attribute_health, modifier_percent, {0.1})},
        .gold_costs = {250, 3000, 5000},
        .max_level = 0,
        .display_order = 2,
    });
    set_gold_row(36, {
        .vendor = vendor_blacksmith,
        .key = "behemoth-ivory",
        .modifiers = {tag_modifier(family_spellcaster, attribute_damage, modifier_percent, {0.2})},
        .gold_costs = {12000, 22000},
        .max_level = 0,
        .display_order = 4,
    });
    set_gold_row(37, {
        .vendor = vendor_blacksmith,
        .key = "mauling-plate-shoulders",
        .modifiers = {
            unit_kind_modifier(unit_kind_orc_warrior, attribute_attack_speed, modifier_percent, {0.25}),
            unit_kind_modifier(unit_kind_witch_doctor, attribute_attack_speed, modifier_percent, {0.25}),
            unit_kind_modifier(unit_kind_assassin, attribute_attack_speed, modifier_percent, {0.25}),
            unit_kind_modifier(unit_kind_warg_raider, attribute_attack_speed, modifier_percent, {0.25}),
        },
        .gold_costs = {15000, 50000, 95000},
        .max_level = 3,
        .display_order = 5,
    });
    // Negative because less damage taken is the improvement: two levels of -0.1 sum to -0.2, or
    // 20% less. More levels would push the multiplier towards zero, so max_level also acts as the
    // floor here.
    set_gold_row(38, {
        .vendor = vendor_blacksmith,
        .key = "dominion-helms",
        .modifiers = {
            unit_kind_modifier(unit_kind_orc_warrior, attribute_damage_taken_multiplier, modifier_percent, {-0.1}),
        },
        .gold_costs = {17000, 37000},
        .max_level = 2,
        .display_order = 6,
    });
    set_gold_row(40, {
        .vendor = vendor_blacksmith,
        .key = "fullmetal-might",
        .modifiers = {tag_modifier(family_physical, attribute_damage, modifier_percent, {0.25})},
        .gold_costs = {1000, 8000},
        .max_level = 0,
        .display_order = 3,
    });
    // The 1s delay the bonus by kind. The shaman gets 1.4 from the first level, dragon and troll
    // from the fourth, and the other four kinds from the fifth. Deleting a single 1 brings that
    // kind's bonus forward by one level, so the padding is part of the balance and not clutter.
    set_gold_row(41, {
        .vendor = vendor_blacksmith,
        .key = "imbued-insignia",
        .modifiers = {
            unit_kind_modifier(unit_kind_shaman, attribute_damage, modifier_multiplier, {1.4}),
            unit_kind_modifier(unit_kind_witch_doctor, attribute_damage, modifier_multiplier, {1, 1, 1, 1, 1.4}),
            unit_kind_modifier(unit_kind_assassin, attribute_damage, modifier_multiplier, {1, 1, 1, 1, 1.4}),
            unit_kind_modifier(unit_kind_warg_raider, attribute_damage, modifier_multiplier, {1, 1, 1, 1, 1.4}),
            unit_kind_modifier(unit_kind_catapult, attribute_damage, modifier_multiplier, {1, 1, 1, 1, 1.4}),
            unit_kind_modifier(unit_kind_dragon, attribute_damage, modifier_multiplier, {1, 1, 1, 1.4}),
            unit_kind_modifier(unit_kind_troll, attribute_damage, modifier_multiplier, {1, 1, 1, 1.4}),
        },
        .gold_costs = {20000},
        .max_level = 0,
        .display_order = 4,
    });
    // Follows the same schedule as row 41 with health in place of damage: the shaman at level one,
    // dragon and troll at four, the rest at five. Keep the padding of both rows aligned if the two
    // are meant to open up together.
    set_gold_row(42, {
        .vendor = vendor_blacksmith,
        .key = "hardened-hides",
        .modifiers = {
            unit_kind_modifier(unit_kind_shaman, attribute_health, modifier_multiplier, {1.5}),
            unit_kind_modifier(unit_kind_witch_doctor, attribute_health, modifier_multiplier, {1, 1, 1, 1, 1.5}),
            unit_kind_modifier(unit_kind_assassin, attribute_health, modifier_multiplier, {1, 1, 1, 1, 1.5}),
            unit_kind_modifier(unit_kind_warg_raider, attribute_health, modifier_multiplier, {1, 1, 1, 1, 1.5}),
            unit_kind_modifier(unit_kind_catapult, attribute_health, modifier_multiplier, {1, 1, 1, 1, 1.5}),
            unit_kind_modifier(unit_kind_dragon, attribute_health, modifier_multiplier, {1, 1, 1, 1.5}),
            unit_kind_modifier(unit_kind_troll, attribute_health, modifier_multiplier, {1, 1, 1, 1.5}),
        },
        .gold_costs = {17000},
        .max_level = 0,
        .display_order = 6,
    });
    set_gold_row(43, {
        .vendor = vendor_blacksmith,
        .key = "shady-referral",
        .modifiers = {player_modifier(attribute_acolyte, modifier_flat, {1})},
        .gold_costs = {1000},
        .display_order = 11,
    });
    set_gold_row(93, {
        .vendor = vendor_blacksmith,
        .key = "moonrock-anvils",
        .modifiers = {
            unit_kind_modifier(unit_kind_dragon, attribute_damage_radius, modifier_percent, {0.1}),
        },
        .gold_costs = {70000},
        .max_level = 3,
        .display_order = 8,
        .prerequisites = {{170, 1}},
    });
    set_gold_row(174, {
        .vendor = vendor_blacksmith,
        .key = "wyvernscale-saddles",
        .modifiers = {
            unit_kind_modifier(unit_kind_warg_raider, attribute_area_attack_size_multiplier, modifier_add_to_base, {0.1}),
        },
        .gold_costs = {20000, 70000},
        .max_level = 10,
        .display_order = 8,
        .prerequisites = {{179, 1}},
    });
    // Has the same value list and the same prices as bloodspite, but for the warg raider alone.
    // The two are separate rows and both apply to that unit's damage, so editing one does not
    // change the other.
    set_gold_row(175, {
        .vendor = vendor_blacksmith,
        .key = "comet-stone",
        .modifiers = {
            unit_kind_modifier(unit_kind_warg_raider, attribute_damage, modifier_percent, {0.2, 0.15}),
        },
        .gold_costs = {70, 120, 200},
        .max_level = 0,
        .display_order = 4,
        .prerequisites = {{179, 1}},
    });
    // A cooldown improves by shrinking, hence the minus sign. Four levels of -0.1 sum to -0.4,
    // leaving 60% of the cooldown if nothing else changes it.
    set_gold_row(188, {
        .vendor = vendor_blacksmith,
        .key = "metallurgical-research",
        .modifiers = {
            unit_kind_modifier(unit_kind_warg_raider, attribute_hook_cooldown, modifier_percent, {-0.1}),
        },
        .gold_costs = {15000, 70000},
        .max_level = 4,
        .display_order = 8,
        .prerequisites = {{179, 1}},
    });
    // Adds a whole hook and not a share, so the step is 1 on the base count. max_level is left
    // out, which makes it a single purchase.
    set_gold_row(189, {
        .vendor = vendor_blacksmith,
        .key = "advanced-hooking",
        .modifiers = {
            unit_kind_modifier(unit_kind_warg_raider, attribute_hook_count, modifier_add_to_base, {1}),
        },
        .gold_costs = {50000},
        .display_order = 8,
        .prerequisites = {{179, 1}},
    });
    set_gold_row(190, {
        .vendor = vendor_blacksmith,
        .key = "longshot",
        .modifiers = {
            unit_kind_modifier(unit_kind_warg_raider, attribute_hook_range, modifier_percent, {0.1}),
        },
        .gold_costs = {12000, 70000},
        .max_level = 5,
        .display_order = 8,
        .prerequisites = {{179, 1}},
    });

    // acolyte
    set_gold_row(39, {
        .vendor = vendor_acolyte,
        .key = "vampiric-claws",
        .modifiers = {
            tag_modifier(family_friendly, attribute_heal_percent_when_in_rage, modifier_add_to_base, {0.25}),
        },
        .gold_costs = {8000, 54000},
        .max_level = 2,
        .display_order = 8,
    });
    set_gold_row(44, {
        .vendor = vendor_acolyte,
        .key = "clandestine-might",
        .modifiers = {tag_modifier(family_friendly, attribute_damage, modifier_percent, {0.1})},
        .gold_costs = {30000, 70000},
        .max_level = 0,
        .display_order = 3,
    });
    set_gold_row(46, {
        .vendor = vendor_acolyte,
        .key = "clandestine-resilience",
        .modifiers = {tag_modifier(family_friendly, attribute_health, modifier_percent, {0.1})},
        .gold_costs = {20000, 50000},
        .max_level = 0,
        .display_order = 2,
    });
    // Minimum and maximum move by the same share, so the range keeps its proportions: a drop of 10
    // to 20 becomes 13 to 26 after one level. Raising just one of them would skew the range or let
    // the minimum overtake the maximum.
    set_gold_row(47, {
        .vendor = vendor_acolyte,
        .key = "buccaneering-contract",
        .modifiers = {
            unit_kind_modifier(unit_kind_knight, attribute_gold_drop_amount_min, modifier_percent, {0.3}),
            unit_kind_modifier(unit_kind_knight, attribute_gold_drop_amount_max, modifier_percent, {0.3}),
        },
        .gold_costs = {20000, 50000},
        .max_level = 2,
        .display_order = 8,
    });
    set_gold_row(48, {
        .vendor = vendor_acolyte,
        .key = "alacrity",
        .modifiers = {tag_modifier(family_melee, attribute_attack_speed, modifier_percent, {0.1})},
        .gold_costs = {80000},
        .max_level = 20,
        .display_order = 5,
    });
    set_gold_row(49, {
        .vendor = vendor_acolyte,
        .key = "abyssal-runes",
        .modifiers = {tag_modifier(family_ranged, attribute_attack_speed, modifier_percent, {0.15})},
        .gold_costs = {7000, 47000},
        .max_level = 2,
        .display_order = 5,
    });
    set_gold_row(50, {
        .vendor = vendor_acolyte,
        .key = "binding-oath",
        .modifiers = {player_modifier(attribute_hallowmancer, modifier_flat, {1})},
        .gold_costs = {100000},
        .display_order = 11,
    });
    // An acolyte row that needs an alchemist row, 29. Prerequisites are plain table indices, so
    // they may cross from one vendor to another.
    set_gold_row(51, {
        .vendor = vendor_acolyte,
        .key = "frostspire-extract",
        .modifiers = {
            unit_kind_modifier(unit_kind_witch_doctor, attribute_frosty_flask_slow, modifier_add_to_base, {0.1}),
        },
        .gold_costs = {40000, 180000},
        .max_level = 2,
        .display_order = 8,
        .prerequisites = {{29, 1}},
    });
    set_gold_row(56, {
        .vendor = vendor_acolyte,
        .key = "astral-projection",
        .modifiers = {tag_modifier(family_ranged, attribute_attack_range, modifier_percent, {0.1})},
        .gold_costs = {150000, 450000},
        .max_level = 2,
        .display_order = 8,
    });
    set_gold_row(57, {
        .vendor = vendor_acolyte,
        .key = "blizzard",
        .modifiers = {player_modifier(attribute_blizzard_spell, modifier_flat, {1})},
        .gold_costs = {50000},
        .display_order = 9,
    });
    set_gold_row(86, {
        .vendor = vendor_acolyte,
        .key = "frigid-core",
        .modifiers = {
            unit_kind_modifier(unit_kind_witch_doctor, attribute_slow_flask_ground_duration, modifier_percent, {0.5}),
        },
        .gold_costs = {20000, 80000, 240000},
        .max_level = 3,
        .display_order = 8,
        .prerequisites = {{29, 1}},
    });
    set_gold_row(87, {
        .vendor = vendor_acolyte,
        .key = "well-of-despair",
        .modifiers = {player_modifier(attribute_black_hole_spell, modifier_flat, {1})},
        .gold_costs = {1200},
        .display_order = 9,
    });
    // Refers to row 0 by its bare number where other code uses named row constants. The number has
    // to follow if that row is ever moved.
    set_gold_row(91, {
        .vendor = vendor_acolyte,
        .key = "temple",
        .modifiers = {player_modifier(attribute_temple_in_portal, modifier_flat, {1})},
        .gold_costs = {10000},
        .display_order = 1,
        .prerequisites = {{0, 1}},
    });
    // Fourteen steps of 0.05 add 0.7 to the base chance, so the cap on levels keeps this row's own
    // share below certainty.
    set_gold_row(171, {
        .vendor = vendor_acolyte,
        .key = "first-blood",
        .modifiers = {
            unit_kind_modifier(unit_kind_assassin, attribute_critical_on_first_attack_after_reveal_chance, modifier_add_to_base, {0.05}),
        },
        .gold_costs = {12000, 70000},
        .max_level = 14,
        .display_order = 8,
        .prerequisites = {{180, 1}},
    });
    // Changes how much splash damage a critical hit deals, while row 173 changes how far it
    // reaches. Twenty steps of 0.1 add 2.0 to the base multiplier.
    set_gold_row(172, {
        .vendor = vendor_acolyte,
        .key = "collateral",
        .modifiers = {
            unit_kind_modifier(unit_kind_assassin, attribute_critical_splash_damage_multiplier, modifier_add_to_base, {0.1}),
        },
        .gold_costs = {12000, 70000},
        .max_level = 20,
        .display_order = 4,
        .prerequisites = {{180, 1}},
    });
    set_gold_row(173, {
        .vendor = vendor_acolyte,
        .key = "maligned-mantle",
        .modifiers = {
            unit_kind_modifier(unit_kind_assassin, attribute_critical_splash_radius, modifier_add_to_base, {10}),
        },
        .gold_costs = {20000, 70000},
        .max_level = 6,
        .display_order = 8,
        .prerequisites = {{180, 1}},
    });

    // hallowmancer
    set_gold_row(52, {
        .vendor = vendor_hallowmancer,
        .key = "unholy-might",
        .modifiers = {tag_modifier(family_friendly, attribute_damage, modifier_percent, {0.15})},
        .gold_costs = {100000},
        .max_level = 0,
        .display_order = 3,
    });
    set_gold_row(53, {
        .vendor = vendor_hallowmancer,
        .key = "zealous-fervor",
        .modifiers = {tag_modifier(family_friendly, attribute_damage, modifier_multiplier, {1.2})},
        .gold_costs = {300000},
        .max_level = 0,
        .display_order = 4,
    });
    set_gold_row(54, {
        .vendor = vendor_hallowmancer,
        .key = "unholy-resilience",
        .modifiers = {tag_modifier(family_friendly, attribute_health, modifier_percent, {0.3})},
        .gold_costs = {100000},
        .max_level = 0,
        .display_order = 2,
    });
    set_gold_row(55, {
        .vendor = vendor_hallowmancer,
        .key = "iconoclasm",
        .modifiers = {tag_modifier(family_spellcaster, attribute_damage, modifier_percent, {0.3})},
        .gold_costs = {100000},
        .max_level = 0,
        .display_order = 4,
    });
    set_gold_row(78, {
        .vendor = vendor_hallowmancer,
        .key = "way-of-the-iron",
        .modifiers = {},
        .gold_costs = {90000},
        .display_order = 11,
        .enabled = 0,
    });
    set_gold_row(92, {
        .vendor = vendor_hallowmancer,
        .key = "scorched-amulet",
        .modifiers = {
            unit_kind_modifier(unit_kind_dragon, attribute_boss_damage_multiplier, modifier_percent, {0.5}),
        },
        .gold_costs = {60000},
        .max_level = 3,
        .display_order = 4,
        .prerequisites = {{170, 1}},
    });
    set_gold_row(176, {
        .vendor = vendor_hallowmancer,
        .key = "demolition",
        .modifiers = {
            unit_kind_modifier(unit_kind_juggernaut, attribute_splash_radius, modifier_percent, {0.1}),
        },
        .gold_costs = {70000},
        .max_level = 10,
        .display_order = 8,
        .prerequisites = {{182, 1}},
    });
    set_gold_row(177, {
        .vendor = vendor_hallowmancer,
        .key = "refined-powder",
        .modifiers = {
            unit_kind_modifier(unit_kind_juggernaut, attribute_damage, modifier_percent, {0.2, 0.15}),
        },
        .gold_costs = {70, 120, 200},
        .max_level = 0,
        .display_order = 4,
        .prerequisites = {{182, 1}},
    });
    set_gold_row(183, {
        .vendor = vendor_hallowmancer,
        .key = "wildfire",
        .modifiers = {
            unit_kind_modifier(unit_kind_dragon, attribute_attack_speed, modifier_percent, {0.1}),
        },
        .gold_costs = {70000},
        .max_level = 4,
        .display_order = 5,
        .prerequisites = {{170, 1}},
    });
    // Chance and force rise together, so a level makes knockback both likelier and stronger. Three
    // levels add 3 × 0.15 = 0.45 chance and 3 × 200 = 600 force to the dragon's base values.
    set_gold_row(185, {
        .vendor = vendor_hallowmancer,
        .key = "battering-flames",
        .modifiers = {
            unit_kind_modifier(unit_kind_dragon, attribute_knockback_chance, modifier_add_to_base, {0.15}),
            unit_kind_modifier(unit_kind_dragon, attribute_knockback_force, modifier_add_to_base, {200}),
        },
        .gold_costs = {70000},
        .max_level = 3,
        .display_order = 8,
        .prerequisites = {{170, 1}},
    });
    // Works like row 38 but for the troll and in smaller steps: four levels of -0.05 sum to -0.2,
    // the same 20% that two levels give the orc warrior there.
    set_gold_row(186, {
        .vendor = vendor_hallowmancer,
        .key = "stonehide",
        .modifiers = {
            unit_kind_modifier(unit_kind_troll, attribute_damage_taken_multiplier, modifier_percent, {-0.05}),
        },
        .gold_costs = {70000},
        .max_level = 4,
        .display_order = 6,
        .prerequisites = {{181, 1}},
    });
    set_gold_row(187, {
        .vendor = vendor_hallowmancer,
        .key = "clubstorm",
        .modifiers = {
            unit_kind_modifier(unit_kind_troll, attribute_attack_speed, modifier_percent, {0.1}),
        },
        .gold_costs = {70000},
        .max_level = 4,
        .display_order = 5,
        .prerequisites = {{181, 1}},
    });
    set_gold_row(191, {
        .vendor = vendor_hallowmancer,
        .key = "expedited-delivery",
        .modifiers = {
            unit_kind_modifier(unit_kind_juggernaut, attribute_battle_movement_speed, modifier_percent, {0.1}),
        },
        .gold_costs = {70000},
        .max_level = 5,
        .display_order = 8,
        .prerequisites = {{182, 1}},
    });
    set_gold_row(192, {
        .vendor = vendor_hallowmancer,
        .key = "lucky-boom",
        .modifiers = {
            unit_kind_modifier(unit_kind_juggernaut, attribute_critical_chance, modifier_add_to_base, {0.05}),
        },
        .gold_costs = {70000},
        .max_level = 4,
        .display_order = 4,
        .prerequisites = {{182, 1}},
    });
    // The prefix keeps the key apart from the catapult's "hellfire-payload" in row 31, which
    // raises attack speed. The numbers here are those of the dragon's row 185, so the two have to
    // be changed together if they are to stay equal.
    set_gold_row(193, {
        .vendor = vendor_hallowmancer,
        .key = "juggernaut-hellfire-payload",
        .modifiers = {
            unit_kind_modifier(unit_kind_juggernaut, attribute_knockback_chance, modifier_add_to_base, {0.15}),
            unit_kind_modifier(unit_kind_juggernaut, attribute_knockback_force, modifier_add_to_base, {200}),
        },
        .gold_costs = {70000},
        .max_level = 3,
        .display_order = 8,
        .prerequisites = {{182, 1}},
    });
}

}  // namespace

// Fills the whole upgrade table in place. Construction has to come first, because the later steps
// write only some fields of some rows and rely on the defaults for the rest; run afterwards, it
// would reset the rows already filled.
void init_upgrade_definitions() {
    // Takes pointer and size from the same container, so the count follows the table if it is
    // resized. Row numbers used below must stay under that size.
    construct_content_definitions(game_content.upgrade_definitions.data(), game_content.upgrade_definitions.size());
    fill_gold_vendor_rows();
    // Blank rows keep their numbers; 13, 58, 59, 67 and 74 stay default
    // records, 45 is the one blank row that is not listed.
    game_content.upgrade_definitions[upgrade_row_disabled_blank].enabled = 0;
    // Comes after the construction above for the same reason as the gold rows: whatever it writes
    // needs the default records to be in place already.
    init_upgrade_definitions_part2();
}
