/*
 * Checks the rules shared by content definitions and their modifiers: default values, unit
 * matching, values by level, tier and roll, prices, prerequisites and display. The tests build
 * small rows and modifiers by hand, so most need no content tables; only the display test fills
 * the attribute information first. Lists shorter than the level asked for are a recurring case:
 * modifier values repeat their last entry, while prices keep growing from it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "content/content_definition.h"
#include "content/game_content.h"

namespace {

// Gives a percent modifier on damage. Tests that need another operation, attribute or flag change
// the field afterwards, and the remaining fields keep their defaults.
AttributeModifier modifier_with(std::vector<double> values, double roll_offset = 0.0) {
    AttributeModifier m;
    m.attribute = attribute_damage;
    m.operation = modifier_percent;
    m.values = std::move(values);
    m.roll_offset = roll_offset;
    return m;
}

double halve(double v) { return v / 2; }

// Ignores the attribute table, which is why the test below can call it with a null one.
void write_x(std::string& out, const AttributeTable*) { out = "x"; }

}  // namespace

TEST(ContentDefinition, DefaultsAndReset) {
    ContentDefinition row;
    // Each field gets a value other than its default, so a field the reset forgets shows up below.
    row.enabled = 0;
    row.vendor = vendor_blacksmith;
    row.key = "k";
    row.modifiers.push_back(modifier_with({1}));
    row.gold_costs = {5};
    row.max_level = 9;
    row.cost_growth = 2;
    row.roll_cost = 3;
    row.power_cost = 2;
    row.description_placeholders = make_value_placeholder(write_x);
    construct_content_definition(row);
    EXPECT_EQ(row.enabled, 1);
    EXPECT_EQ(row.vendor, vendor_none);
    EXPECT_TRUE(row.key.empty());
    EXPECT_TRUE(row.modifiers.empty());
    EXPECT_TRUE(row.gold_costs.empty());
    EXPECT_EQ(row.max_level, 1);
    EXPECT_EQ(row.cost_growth, 3.0);
    EXPECT_EQ(row.roll_cost, 1);
    EXPECT_EQ(row.power_cost, 1.0f);
    EXPECT_TRUE(row.description_placeholders.empty());

    const PlaceholderMap map = make_value_placeholder(write_x);
    // These two checks stop the test before begin() is used on an empty map or the writer of
    // another key is called.
    ASSERT_EQ(map.size(), 1u);
    ASSERT_EQ(map.begin()->first, "value");
    std::string out;
    map.begin()->second(out, nullptr);
    EXPECT_EQ(out, "x");
}

TEST(ModifierRules, WhichUnitsMatch) {
    struct Case {
        uint32_t target_tags;
        int32_t target_kind;
        uint32_t unit_tags;
        int32_t unit_kind;
        bool matches;
    };
    // The unit tag sets differ from one another in side or in melee and ranged, so a case that
    // needs both tags can fail on either one.
    const uint32_t player_melee = unit_tag_player_side | unit_tag_melee | unit_tag_physical;
    const uint32_t player_ranged = unit_tag_player_side | unit_tag_ranged;
    const uint32_t enemy_melee = unit_tag_enemy | unit_tag_melee;
    // A unit matches if it has all the target tags, provided some are set, or if its kind equals a
    // target kind other than 0. Either is enough: the enemy-tagged catapult modifier still matches
    // a player's catapult by kind. A zero on both sides never counts as equal.
    const Case cases[] = {
        {0, 0, player_melee, unit_kind_orc_warrior, false},  // nothing asked, nothing touched
        {0, 0, 0, unit_kind_none, false},                    // not even the unused rows of kind 0
        {0x5, 0, player_melee, unit_kind_orc_warrior, true},
        {0x5, 0, player_ranged, unit_kind_shaman, false},
        {0x5, 0, enemy_melee, unit_kind_knight, false},
        {0, unit_kind_catapult, unit_tag_player_side, unit_kind_catapult, true},  // kind alone
        {unit_tag_enemy, unit_kind_catapult, player_melee, unit_kind_catapult, true},
        {unit_tag_flying, unit_kind_dragon, player_melee, unit_kind_orc_warrior, false},
    };
    for (const Case& t : cases) {
        AttributeModifier m;
        m.target_tags = t.target_tags;
        m.target_kind = t.target_kind;
        EXPECT_EQ(modifier_matches_unit(m, t.unit_tags, t.unit_kind), t.matches)
            << std::hex << t.target_tags << " kind " << t.target_kind << " vs " << t.unit_tags;
    }
    AttributeModifier player;
    player.target_kind = unit_kind_player;
    AttributeModifier tagged_all;
    tagged_all.target_tags = 0x1ffff;
    EXPECT_TRUE(modifier_applies_to_player(player));
    EXPECT_FALSE(modifier_applies_to_player(tagged_all));  // tags never reach the player's table
}

TEST(ModifierRules, ValuesByLevelTierAndRoll) {
    // One contribution for each level held. Level 3 with two values repeats the last, giving 0.2,
    // 0.15, 0.15, and an empty list still gives one zero per level.
    EXPECT_EQ(modifier_upgrade_contributions(modifier_with({0.2, 0.15}), 3),
              (std::vector<double>{0.2, 0.15, 0.15}));
    EXPECT_EQ(modifier_upgrade_contributions(modifier_with({}), 3), (std::vector<double>{0, 0, 0}));
    EXPECT_TRUE(modifier_upgrade_contributions(modifier_with({1}), 0).empty());

    // Tiers count from 0, so tier 2 is the third value. Tiers past the end use the last value, and
    // a negative tier gives 0.
    const AttributeModifier tiers = modifier_with({1.1, 1.2, 1.45});
    EXPECT_DOUBLE_EQ(modifier_value_at_tier(tiers, 0), 1.1);
    EXPECT_DOUBLE_EQ(modifier_value_at_tier(tiers, 2), 1.45);
    EXPECT_DOUBLE_EQ(modifier_value_at_tier(tiers, 7), 1.45);
    EXPECT_DOUBLE_EQ(modifier_value_at_tier(tiers, -1), 0.0);
    EXPECT_DOUBLE_EQ(modifier_enchantment_value(tiers), 1.1);
    EXPECT_DOUBLE_EQ(modifier_enchantment_value(modifier_with({})), 0.0);

    AttributeModifier transformed = modifier_with({4, 8});
    transformed.transform = halve;
    // Levels count from 1, unlike tiers: level 2 reads the second value, 8, and the transform
    // halves it to 4. Level 5 is past the end and reads the same 8.
    EXPECT_DOUBLE_EQ(modifier_value_at_level(transformed, 2), 4.0);
    EXPECT_DOUBLE_EQ(modifier_value_at_level(transformed, 5), 4.0);

    // The offset fades out as the roll rises: 3 - 1.99 * (1 - 0.5) = 2.005.
    EXPECT_NEAR(blend_modifier_roll(3.0, -1.99, 0.0), 1.01, 1e-12);
    EXPECT_DOUBLE_EQ(blend_modifier_roll(3.0, -1.99, 1.0), 3.0);
    EXPECT_NEAR(blend_modifier_roll(3.0, -1.99, 0.5), 2.005, 1e-12);
    EXPECT_DOUBLE_EQ(blend_modifier_roll(3.0, 0.0, 0.0), 3.0);
}

TEST(ContentDefinition, PricesGrowPastTheList) {
    ContentDefinition row;
    // The level indexes the list directly. Past the end, each further level multiplies the last
    // price by the default growth of 3: 2500 * 3 = 7500, then 22500. A negative level costs
    // nothing.
    row.gold_costs = {100, 500, 2500};
    EXPECT_EQ(definition_gold_cost(row, 0), 100);
    EXPECT_EQ(definition_gold_cost(row, 2), 2500);
    EXPECT_EQ(definition_gold_cost(row, 3), 7500);
    EXPECT_EQ(definition_gold_cost(row, 4), 22500);
    EXPECT_EQ(definition_gold_cost(row, -1), 0);
    EXPECT_EQ(definition_blight_cost(row, 3), 0);  // no blight list, no blight price
    row.blight_costs = {2};
    row.cost_growth = 1.5;
    // Level 2 lies two steps past the only entry: 2 * 1.5 * 1.5 = 4.5. Both currencies use the
    // same growth factor.
    EXPECT_DOUBLE_EQ(definition_blight_cost(row, 2), 4.5);
}

TEST(ContentDefinition, AnyOnePrerequisiteSuffices) {
    ContentDefinition row;
    // Holds the current level of each row, indexed by row number. A prerequisite pairs a row with
    // the lowest level that satisfies it.
    const std::vector<uint32_t> levels = {0, 2, 0, 5};
    // With no prerequisites listed the row is open, so an empty list must not be read as "none
    // fulfilled".
    EXPECT_TRUE(prerequisites_met(row, levels));
    // Both fall one level short: row 0 has 0 of 1 and row 3 has 5 of 6. The entry added next asks
    // row 1 for exactly its level of 2 and opens the row alone.
    row.prerequisites = {{0, 1}, {3, 6}};
    EXPECT_FALSE(prerequisites_met(row, levels));
    row.prerequisites.push_back({1, 2});
    EXPECT_TRUE(prerequisites_met(row, levels));
    row.prerequisites = {{200, 1}};  // a row the caller does not know counts as level 0
    EXPECT_FALSE(prerequisites_met(row, levels));
}

TEST(ModifierDisplay, HiddenLinesAndGoodDirection) {
    // Whether a lower value is better depends on the attribute, so the attribute information has
    // to be filled before direction is asked.
    init_attribute_info();
    AttributeModifier multiplier = modifier_with({1});
    multiplier.operation = modifier_multiplier;
    // A multiplier of 1 changes nothing and its line is hidden, although the flag for showing
    // zeros has its default, which does show a flat 0.
    EXPECT_FALSE(modifier_shows_effect_line(multiplier, 1.0));
    EXPECT_TRUE(modifier_shows_effect_line(multiplier, 1.5));
    AttributeModifier flat = modifier_with({0});
    flat.operation = modifier_flat;
    EXPECT_TRUE(modifier_shows_effect_line(flat, 0.0));
    flat.show_when_zero = 0;
    EXPECT_FALSE(modifier_shows_effect_line(flat, 0.0));
    EXPECT_TRUE(modifier_shows_effect_line(flat, 0.1));

    AttributeModifier cost = modifier_with({-0.1});
    cost.attribute = attribute_upgrade_cost;
    // A lower upgrade cost is good by the attribute's own direction, and the modifier's inverted
    // flag flips that again.
    EXPECT_TRUE(modifier_change_is_good(cost, -0.1));
    EXPECT_FALSE(modifier_change_is_good(cost, 0.1));
    cost.inverted = 1;  // both flags set: back to higher is better
    EXPECT_FALSE(modifier_change_is_good(cost, -0.1));
    AttributeModifier damage = modifier_with({-0.1});
    EXPECT_FALSE(modifier_change_is_good(damage, -0.1));
    // A change of exactly zero counts as good when higher is better.
    EXPECT_TRUE(modifier_change_is_good(damage, 0.0));
    damage.inverted = 1;
    EXPECT_TRUE(modifier_change_is_good(damage, -0.1));
}
