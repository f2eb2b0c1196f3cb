/*
 * Works out which units a modifier touches, what it is worth at a level, tier or roll, what a
 * row's next level costs and how its effect is judged on screen. Upgrade rows, card tiers and
 * enchantments share modifier_value_at_level, and both currencies share cost_at_level. Value
 * levels count from 1, cost levels from 0, since a price is looked up by the level already held.
 * No state is kept; modifier_change_is_good alone reads a global, the attribute info table, which
 * must be filled beforehand.
 */
#include "content/content_definition.h"

#include <cmath>

#include "content/game_content.h"

void construct_content_definition(ContentDefinition& definition) { definition = ContentDefinition{}; }

void construct_content_definitions(ContentDefinition* definitions, size_t count) {
    for (size_t i = 0; i < count; ++i) construct_content_definition(definitions[i]);
}

PlaceholderMap make_value_placeholder(PlaceholderFormatter formatter) {
    return PlaceholderMap{{"value", formatter}};
}

bool modifier_matches_unit(const AttributeModifier& modifier, uint32_t unit_tags, int32_t unit_kind) {
    // Kind 0 means "no kind": it must not match the unused rows, whose kind is 0.
    if (modifier.target_kind != unit_kind_none && modifier.target_kind == unit_kind) return true;
    // Without the zero test an empty mask would match every unit, as (tags & 0) == 0. Mask 0x5
    // matches tags 0x15 but not 0x9, which lacks bit 0x4.
    return modifier.target_tags != 0 && (unit_tags & modifier.target_tags) == modifier.target_tags;
}

bool modifier_applies_to_player(const AttributeModifier& modifier) {
    return modifier.target_kind == unit_kind_player;
}

double modifier_value_at_level(const AttributeModifier& modifier, int32_t level) {
    if (level < 1) return 0.0;
    double value = 0.0;
    if (!modifier.values.empty()) {
        const size_t index = static_cast<size_t>(level - 1);
        value = index < modifier.values.size() ? modifier.values[index] : modifier.values.back();
    }
    // An empty list still sends 0 through the transform; a level below 1 has already returned
    // without it.
    return modifier.transform ? modifier.transform(value) : value;
}

std::vector<double> modifier_upgrade_contributions(const AttributeModifier& modifier, int32_t level) {
    std::vector<double> contributions;
    // Values {5, 8} at level 3 give 5, 8, 8 when there is no transform.
    for (int32_t l = 1; l <= level; ++l) contributions.push_back(modifier_value_at_level(modifier, l));
    return contributions;
}

double modifier_value_at_tier(const AttributeModifier& modifier, int32_t tier) {
    if (tier < 0) return 0.0;
    return modifier_value_at_level(modifier, tier + 1);
}

double modifier_enchantment_value(const AttributeModifier& modifier) {
    return modifier_value_at_level(modifier, 1);
}

double blend_modifier_roll(double value, double roll_offset, double roll) {
    // Returning early keeps the value exact, free of rounding from the blend. Otherwise value 10,
    // offset -4 and roll 0.5 give 6 + 4 * 0.5 = 8.
    if (roll_offset == 0.0 || roll == 1.0) return value;
    const double low = value + roll_offset;
    return low + (value - low) * roll;
}

double cost_at_level(const std::vector<double>& costs, double cost_growth, int32_t level) {
    if (costs.empty() || level < 0) return 0.0;
    const size_t n = costs.size();
    if (static_cast<size_t>(level) < n) return costs[static_cast<size_t>(level)];
    // Converting to double before subtracting avoids unsigned wrap-around. Costs {10, 20} with
    // growth 3 give 20 * 3^1 = 60 at level 2 and 180 at level 3.
    return costs.back() * std::pow(cost_growth, static_cast<double>(level) - static_cast<double>(n) + 1.0);
}

double definition_gold_cost(const ContentDefinition& definition, int32_t level) {
    return cost_at_level(definition.gold_costs, definition.cost_growth, level);
}

double definition_blight_cost(const ContentDefinition& definition, int32_t level) {
    return cost_at_level(definition.blight_costs, definition.cost_growth, level);
}

bool prerequisites_met(const ContentDefinition& definition, const std::vector<uint32_t>& upgrade_levels) {
    if (definition.prerequisites.empty()) return true;
    for (const UpgradePrerequisite& p : definition.prerequisites) {
        const bool known_row = p.upgrade_row >= 0 && static_cast<size_t>(p.upgrade_row) < upgrade_levels.size();
        // Signed 64-bit holds both the unsigned level and the signed requirement, so a negative
        // requirement is not compared as a huge number.
        const int64_t level = known_row ? upgrade_levels[static_cast<size_t>(p.upgrade_row)] : 0;
        if (level >= p.level) return true;
    }
    return false;
}

bool modifier_shows_effect_line(const AttributeModifier& modifier, double total) {
    if (modifier.operation == modifier_multiplier && total == 1.0) return false;
    if (modifier.show_when_zero == 0 && total == 0.0) return false;
    return true;
}

bool effect_change_is_good(double change, bool lower_is_better, bool inverted) {
    const bool flipped = lower_is_better != inverted;
    // A change of -2 with only lower_is_better set gives false != true, hence good.
    return (change >= 0.0) != flipped;
}

bool modifier_change_is_good(const AttributeModifier& modifier, double change) {
    // The range test must come first, as it guards the table index; an attribute outside the table
    // counts as higher is better.
    const bool lower_is_better = modifier.attribute >= 0 && modifier.attribute < attribute_kind_count &&
                                 game_content.attribute_info_table[modifier.attribute].lower_is_better;
    return effect_change_is_good(change, lower_is_better, modifier.inverted != 0);
}
