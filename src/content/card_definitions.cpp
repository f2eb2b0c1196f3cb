/*
 * Fills the two content tables that say what cards and chieftains can roll. Each build function
 * constructs its whole table first, because the setters assign only some fields, then writes rows
 * by fixed index with modifiers assembled inline. Card attributes list one value per tier, while
 * enchantments list a single value and spread it with a nonzero roll offset. Rolled cards and
 * chieftains store row indices, so moving a row changes what an existing index means.
 */
#include "content/card_definitions.h"

#include <initializer_list>
#include <vector>

#include "content/game_content.h"

namespace {

constexpr uint32_t player = unit_tag_player_side;
constexpr uint32_t player_ranged = unit_tag_player_side | unit_tag_ranged;
constexpr uint32_t player_melee = unit_tag_player_side | unit_tag_melee;

constexpr int32_t flat = modifier_flat;
constexpr int32_t percent = modifier_percent;
constexpr int32_t multiplier = modifier_multiplier;

// Selects units by tag mask or by a single unit kind. The two helpers below fill one field and
// leave the other at 0 or unit_kind_none, so a modifier built through them never carries both
// conditions.
struct ModifierTarget {
    uint32_t tags = 0;
    int32_t kind = unit_kind_none;
};
ModifierTarget tags(uint32_t mask) { return {mask, unit_kind_none}; }
ModifierTarget kind(int32_t unit_kind) { return {0, unit_kind}; }

// Rolled modifiers store the top of their range as the value and the distance
// down to the bottom as roll_offset: roll 1 gives the value, roll 0 the value
// plus the offset.
AttributeModifier mod(ModifierTarget target, int32_t attribute, int32_t operation,
                      std::vector<double> values, double roll_offset) {
    AttributeModifier m;
    m.target_tags = target.tags;
    m.target_kind = target.kind;
    m.attribute = attribute;
    m.operation = operation;
    m.inverted = 0;
    m.show_when_zero = 1;
    m.values = std::move(values);
    // With value 3 and offset -1.99 the range runs from 1.01 at roll 0 to 3 at roll 1, and an
    // offset of 0 makes the roll irrelevant. One offset serves the whole values list, so it can't
    // differ between tiers.
    m.roll_offset = roll_offset;
    m.transform = nullptr;
    return m;
}

// first_tier: the lowest card tier that can roll the attribute; tier_count:
// how many consecutive tiers can (entry t of each values list serves tier t).
void set_card_attribute(ContentDefinition& d, const char* key, int32_t first_tier,
                        int32_t tier_count, std::initializer_list<AttributeModifier> modifiers) {
    d.key = key;
    d.tier = first_tier;
    // max_level holds a count, not the last tier: first_tier 0 with count 4 covers tiers 0 to 3,
    // and 4 with 1 covers tier 4 alone. Each values list needs that many entries.
    d.max_level = tier_count;
    d.roll_cost = 1;
    d.modifiers = modifiers;
}

// Leaves key, max_level and enabled as construction set them, and takes roll_cost per row where
// the card setter fixes it at 1. Each values list passed with it holds one entry, so tier doesn't
// select a value here.
void set_enchantment(ContentDefinition& d, int32_t tier, int32_t roll_cost, int32_t weight,
                     std::initializer_list<AttributeModifier> modifiers) {
    d.tier = tier;
    d.roll_cost = roll_cost;
    d.weight = weight;
    d.modifiers = modifiers;
}

}  // namespace

void build_card_attribute_definitions() {
    auto& table = game_content.card_attribute_definitions;
    construct_content_definitions(table.data(), table.size());
    // The one card attribute whose roll matters: each of its modifiers spans 1.01 to 3. The other
    // rows use offset 0, so their tier alone fixes the value.
    set_card_attribute(table[0], "corruption", 4, 1,
        {mod(tags(player), attribute_health, multiplier, {3}, -1.99),
        mod(tags(player), attribute_damage, multiplier, {3}, -1.99),
        mod(tags(player), attribute_attack_speed, multiplier, {3}, -1.99),
        mod(tags(player_ranged), attribute_attack_range, multiplier, {3}, -1.99)});
    set_card_attribute(table[1], "accuracy", 0, 4,
        {mod(tags(player_ranged), attribute_attack_range, multiplier, {1.15, 1.25, 1.45, 1.75}, 0)});
    set_card_attribute(table[2], "acumen", 0, 4,
        {mod(tags(player), attribute_bonus_gold_on_kill, flat, {1, 2, 3, 4}, 0)});
    set_card_attribute(table[3], "agility", 0, 4,
        {mod(tags(player), attribute_damage, multiplier, {1.1, 1.25, 1.4, 1.6}, 0)});
    // Both sides of this trade grow with tier: tier 0 pairs damage 1.15 with health 0.85, tier 3
    // pairs damage 2 with health 0.25. Keep the two lists aligned.
    set_card_attribute(table[4], "brutality", 0, 4,
        {mod(tags(player), attribute_damage, multiplier, {1.15, 1.4, 1.75, 2}, 0),
        mod(tags(player), attribute_health, multiplier, {0.85, 0.7, 0.5, 0.25}, 0)});
    set_card_attribute(table[5], "celerity", 0, 4,
        {mod(tags(player), attribute_attack_speed, multiplier, {1.1, 1.2, 1.3, 1.5}, 0)});
    set_card_attribute(table[6], "defensiveness", 0, 4,
        {mod(tags(player), attribute_health, multiplier, {1.15, 1.35, 1.75, 2}, 0),
        mod(tags(player), attribute_damage, multiplier, {0.85, 0.75, 0.25, 0.05}, 0)});
    set_card_attribute(table[7], "lifesteal", 0, 4,
        {mod(tags(player), attribute_heal_on_hit, flat, {10, 20, 30, 40}, 0)});
    set_card_attribute(table[8], "strength", 0, 4,
        {mod(tags(player), attribute_health, flat, {10, 20, 30, 40}, 0),
        mod(tags(player), attribute_damage, flat, {10, 20, 30, 40}, 0)});
    set_card_attribute(table[9], "vitality", 0, 4,
        {mod(tags(player), attribute_health, multiplier, {1.15, 1.3, 1.5, 1.75}, 0)});
}

void build_enchantment_definitions() {
    auto& table = game_content.enchantment_definitions;
    construct_content_definitions(table.data(), table.size());
    // Rows 1 and 3 stay enabled without modifiers, so they are never rolled.
    set_enchantment(table[0], 0, 1, 10,
        {mod(kind(unit_kind_player), attribute_player_fireball_attack_speed, percent, {0.5}, -0.45)});
    set_enchantment(table[1], 0, 1, 0, {});
    set_enchantment(table[2], 0, 1, 10,
        {mod(kind(unit_kind_player), attribute_player_fireball_damage, flat, {20}, -10)});
    set_enchantment(table[3], 0, 1, 0, {});
    set_enchantment(table[4], 0, 1, 10,
        {mod(tags(player_melee), attribute_attack_speed, percent, {0.3}, -0.2)});
    set_enchantment(table[5], 0, 1, 10,
        {mod(kind(unit_kind_orc_warrior), attribute_damage, flat, {30}, -20)});
    set_enchantment(table[6], 1, 2, 30,
        {mod(tags(player), attribute_damage, multiplier, {1.25}, -0.24)});
    // Each modifier has its own roll, so damage may land near 20 while attack speed stays near
    // 0.01, the bottom of its range.
    set_enchantment(table[7], 1, 3, 30,
        {mod(kind(unit_kind_orc_warrior), attribute_damage, flat, {20}, -10),
        mod(kind(unit_kind_orc_warrior), attribute_health, flat, {20}, -10),
        mod(kind(unit_kind_orc_warrior), attribute_attack_speed, percent, {0.1}, -0.09)});
    set_enchantment(table[8], 1, 2, 50,
        {mod(tags(player_ranged), attribute_attack_range, multiplier, {1.4}, -0.3)});
    set_enchantment(table[9], 2, 2, 50, {mod(tags(player), attribute_damage, flat, {30}, -20)});
    set_enchantment(table[10], 3, 3, 100,
        {mod(kind(unit_kind_orc_warrior), attribute_damage, multiplier, {2.5}, -0.4),
        mod(kind(unit_kind_orc_warrior), attribute_health, multiplier, {1.9}, -0.4)});
    set_enchantment(table[11], 3, 3, 55,
        {mod(kind(unit_kind_shaman), attribute_projectile_chain_count, flat, {3}, -2)});
    set_enchantment(table[12], 3, 3, 30,
        {mod(kind(unit_kind_orc_warrior), attribute_damage, flat, {70}, -60),
        mod(kind(unit_kind_orc_warrior), attribute_health, flat, {70}, -60),
        mod(kind(unit_kind_orc_warrior), attribute_attack_speed, percent, {0.25}, -0.2)});
    set_enchantment(table[13], 3, 2, 50,
        {mod(tags(player), attribute_damage, multiplier, {1.5}, -0.4),
        mod(kind(unit_kind_player), attribute_player_fireball_damage, multiplier, {6}, -3.9)});
    // Construction leaves rows enabled, so the unfilled ones, 14 to 24 with a count of 25, are
    // switched off here. When adding a row at 14, raise this start index too, or the loop disables
    // the new row.
    for (int row = 14; row < enchantment_definition_count; ++row) table[size_t(row)].enabled = 0;
}
