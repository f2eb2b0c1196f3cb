// Card attributes and enchantments: the rows against their tables, and the
// values a rolled tier and roll give through the shared modifier rules.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "content/card_definitions.h"
#include "content/game_content.h"
#include "content/unit_definitions.h"

namespace {

class CardTables : public ::testing::Test {
protected:
    // The tables are built once for the whole suite. The tests share them and only read them, so
    // they can run in any order.
    static void SetUpTestSuite() {
        build_unit_definitions();
        build_card_attribute_definitions();
        build_enchantment_definitions();
    }
};

// The row is not range-checked, so callers have to stay within the definition count.
const ContentDefinition& card_attribute(int row) {
    return game_content.card_attribute_definitions[size_t(row)];
}
const ContentDefinition& enchantment(int row) { return game_content.enchantment_definitions[size_t(row)]; }

// The value a rolled card attribute modifier gives at a tier and roll.
double card_value(const AttributeModifier& m, int tier, double roll) {
    // The tier picks the value first and the roll then scales in the offset: value + offset * (1 -
    // roll). With a zero offset the roll has no effect.
    return blend_modifier_roll(modifier_value_at_tier(m, tier), m.roll_offset, roll);
}
// Enchantments take no tier: their single listed value is the starting point, and only the roll
// varies the result.
double enchantment_value(const AttributeModifier& m, double roll) {
    return blend_modifier_roll(modifier_enchantment_value(m), m.roll_offset, roll);
}

}  // namespace

TEST_F(CardTables, CardAttributeRows) {
    // One expected table row. The sum is a compact check on all the numbers: it covers each tier
    // of each modifier, so corruption's 12 is four modifiers with one value of 3 each.
    struct Row {
        const char* key;
        int first_tier, tiers;
        size_t modifiers;
        double value_sum;  // all values of all modifiers
    };
    // Sized by the definition count, so surplus entries do not compile, while a newly added
    // definition gets a zeroed row here and fails until it is filled in.
    const Row rows[card_attribute_definition_count] = {
        {"corruption", 4, 1, 4, 12},  {"accuracy", 0, 4, 1, 5.6},       {"acumen", 0, 4, 1, 10},
        {"agility", 0, 4, 1, 5.35},   {"brutality", 0, 4, 2, 8.6},      {"celerity", 0, 4, 1, 5.1},
        {"defensiveness", 0, 4, 2, 8.15}, {"lifesteal", 0, 4, 1, 100},  {"strength", 0, 4, 2, 200},
        {"vitality", 0, 4, 1, 5.7},
    };
    for (int r = 0; r < card_attribute_definition_count; ++r) {
        const ContentDefinition& d = card_attribute(r);
        EXPECT_EQ(d.key, rows[r].key);
        EXPECT_EQ(d.tier, rows[r].first_tier) << d.key;
        EXPECT_EQ(d.max_level, rows[r].tiers) << d.key;
        EXPECT_EQ(d.roll_cost, 1) << d.key;
        EXPECT_EQ(d.enabled, 1) << d.key;
        // Stops the test on a mismatch, since the sum below would mean little with modifiers
        // missing or added.
        ASSERT_EQ(d.modifiers.size(), rows[r].modifiers) << d.key;
        double sum = 0;
        for (const AttributeModifier& m : d.modifiers) {
            EXPECT_EQ(m.target_kind, unit_kind_none) << d.key;
            // Only these two exact combinations are accepted, so a card attribute never reaches
            // enemy units and never aims at one particular kind.
            EXPECT_TRUE(m.target_tags == unit_tag_player_side || m.target_tags == (unit_tag_player_side | unit_tag_ranged))
                << d.key;
            EXPECT_EQ(m.inverted, 0) << d.key;
            EXPECT_EQ(m.show_when_zero, 1) << d.key;
            EXPECT_EQ(m.transform, nullptr) << d.key;
            // Each tier needs its own value. A shorter list would still read without error,
            // because tiers past the end reuse the last entry.
            EXPECT_EQ(m.values.size(), size_t(rows[r].tiers)) << d.key;
            // Only corruption, row 0, has a rolled range. The other rows give the same value at
            // each roll.
            EXPECT_EQ(m.roll_offset, r == 0 ? -1.99 : 0.0) << d.key;
            for (double v : m.values) sum += v;
        }
        // A tolerance is needed because decimal fractions such as 1.15 are not exact in binary and
        // the errors add up.
        EXPECT_NEAR(sum, rows[r].value_sum, 1e-9) << d.key;
    }
}

TEST_F(CardTables, CorruptionRollsBetweenItsEnds) {
    const ContentDefinition& corruption = card_attribute(0);
    // All four modifiers share one range: 3 - 1.99 = 1.01 at roll 0, 3 - 1.99 * 0.5 = 2.005 in the
    // middle, and 3 at roll 1.
    for (const AttributeModifier& m : corruption.modifiers) {
        EXPECT_EQ(m.operation, modifier_multiplier);
        // Tier 4 is past the end of the one-entry list and reads that entry.
        EXPECT_NEAR(card_value(m, 4, 0.0), 1.01, 1e-12);
        // An exact comparison works here because the offset is multiplied by zero at a full roll.
        EXPECT_EQ(card_value(m, 4, 1.0), 3.0);
        EXPECT_NEAR(card_value(m, 4, 0.5), 2.005, 1e-12);
    }
    std::set<int32_t> attributes;
    for (const AttributeModifier& m : corruption.modifiers) attributes.insert(m.attribute);
    // Four distinct attributes, with the row test's count of four modifiers, mean that no
    // attribute is raised twice.
    EXPECT_EQ(attributes, (std::set<int32_t>{attribute_health, attribute_damage, attribute_attack_speed,
                                             attribute_attack_range}));
}

TEST_F(CardTables, AccuracyTouchesPlayerSideRangedUnitsOnly) {
    // Uses at() so that an empty modifier list throws and fails the test instead of reading out of
    // bounds.
    const AttributeModifier& m = card_attribute(1).modifiers.at(0);
    EXPECT_EQ(m.attribute, attribute_attack_range);
    EXPECT_EQ(card_value(m, 2, 0.3), 1.45);  // no offset: the roll changes nothing
    EXPECT_EQ(card_value(m, 0, 1.0), 1.15);
    EXPECT_EQ(card_value(m, 3, 1.0), 1.75);
    // Tier 7 is past the four listed values and reads the last one, the same as tier 3.
    EXPECT_EQ(card_value(m, 7, 1.0), 1.75);
    for (const UnitDefinition& d : game_content.unit_definitions) {
        if (d.kind == unit_kind_none) continue;  // unused rows are never units
        // Both tags are required, so being ranged or being on the player's side is not enough
        // alone.
        bool player_ranged = (d.tags & unit_tag_player_side) && (d.tags & unit_tag_ranged);
        EXPECT_EQ(modifier_matches_unit(m, d.tags, d.kind), player_ranged) << d.id;
    }
    // Catapult yes, orc warrior (melee) and archer (enemy ranged) no.
    const auto& units = game_content.unit_definitions;
    // Named examples back up the loop above, which would also pass if no unit at all carried both
    // tags.
    EXPECT_TRUE(modifier_matches_unit(m, units[11].tags, units[11].kind));
    EXPECT_FALSE(modifier_matches_unit(m, units[0].tags, units[0].kind));
    EXPECT_FALSE(modifier_matches_unit(m, units[14].tags, units[14].kind));
}

TEST_F(CardTables, EnchantmentRowsAndRollRanges) {
    // One expected modifier of an enchantment row. Tags or kind say whom it touches, and the two
    // last numbers are the ends of its rolled range.
    struct Range {
        int row;
        uint32_t tags;
        int32_t kind;
        int32_t attribute;
        int32_t operation;
        double at_roll_0, at_roll_1;
    };
    // Entries of the same row must stand in the order of that row's modifiers, because the loop
    // pairs them by position. The three entries for row 7 are its modifiers 0, 1 and 2.
    const Range ranges[] = {
        {0, 0, 1, attribute_player_fireball_attack_speed, modifier_percent, 0.05, 0.5},
        {2, 0, 1, attribute_player_fireball_damage, modifier_flat, 10, 20},
        {4, 0x5, 0, attribute_attack_speed, modifier_percent, 0.1, 0.3},
        {5, 0, 2, attribute_damage, modifier_flat, 10, 30},
        {6, 0x1, 0, attribute_damage, modifier_multiplier, 1.01, 1.25},
        {7, 0, 2, attribute_damage, modifier_flat, 10, 20},
        {7, 0, 2, attribute_health, modifier_flat, 10, 20},
        {7, 0, 2, attribute_attack_speed, modifier_percent, 0.01, 0.1},
        {8, 0x9, 0, attribute_attack_range, modifier_multiplier, 1.1, 1.4},
        {9, 0x1, 0, attribute_damage, modifier_flat, 10, 30},
        {10, 0, 2, attribute_damage, modifier_multiplier, 2.1, 2.5},
        {10, 0, 2, attribute_health, modifier_multiplier, 1.5, 1.9},
        {11, 0, 3, attribute_projectile_chain_count, modifier_flat, 1, 3},
        {12, 0, 2, attribute_damage, modifier_flat, 10, 70},
        {12, 0, 2, attribute_health, modifier_flat, 10, 70},
        {12, 0, 2, attribute_attack_speed, modifier_percent, 0.05, 0.25},
        {13, 0x1, 0, attribute_damage, modifier_multiplier, 1.1, 1.5},
        {13, 0, 1, attribute_player_fireball_damage, modifier_multiplier, 2.1, 6.0},
    };
    // Counts the entries met so far for each row. It gives the next modifier index during the loop
    // and the expected number of modifiers afterwards.
    std::map<int, size_t> seen;
    for (const Range& r : ranges) {
        const auto& modifiers = enchantment(r.row).modifiers;
        // A row met for the first time starts at 0, and the postfix increment hands out the old
        // count as the index.
        size_t index = seen[r.row]++;
        ASSERT_LT(index, modifiers.size()) << "row " << r.row;
        const AttributeModifier& m = modifiers[index];
        EXPECT_EQ(m.target_tags, r.tags) << "row " << r.row;
        EXPECT_EQ(m.target_kind, r.kind) << "row " << r.row;
        EXPECT_EQ(m.attribute, r.attribute) << "row " << r.row;
        EXPECT_EQ(m.operation, r.operation) << "row " << r.row;
        EXPECT_EQ(m.values.size(), 1u) << "row " << r.row;
        // The low end is value plus offset and so carries rounding error, while the high end below
        // is the listed value itself and can be compared exactly.
        EXPECT_NEAR(enchantment_value(m, 0.0), r.at_roll_0, 1e-12) << "row " << r.row;
        EXPECT_EQ(enchantment_value(m, 1.0), r.at_roll_1) << "row " << r.row;
    }
    struct Row {
        int tier, roll_cost, weight;
    };
    const Row rows[14] = {{0, 1, 10}, {0, 1, 0},  {0, 1, 10}, {0, 1, 0},   {0, 1, 10},
                          {0, 1, 10}, {1, 2, 30}, {1, 3, 30}, {1, 2, 50},  {2, 2, 50},
                          {3, 3, 100}, {3, 3, 55}, {3, 3, 30}, {3, 2, 50}};
    for (int r = 0; r < enchantment_definition_count; ++r) {
        const ContentDefinition& d = enchantment(r);
        EXPECT_EQ(d.key, "") << "row " << r;
        // Rows absent from the ranges, such as 1 and 3, must have no modifiers. This also catches
        // a modifier added to a row without an entry above. The count lookup avoids inserting
        // empty rows into the map.
        EXPECT_EQ(d.modifiers.size(), seen.count(r) ? seen[r] : 0) << "row " << r;
        // The expected values cover rows 0 to 13 only, so this test also keeps the index within
        // the array. Later rows must be disabled.
        if (r < 14) {
            EXPECT_EQ(d.enabled, 1) << "row " << r;
            EXPECT_EQ(d.tier, rows[r].tier) << "row " << r;
            EXPECT_EQ(d.roll_cost, rows[r].roll_cost) << "row " << r;
            EXPECT_EQ(d.weight, rows[r].weight) << "row " << r;
        } else {
            EXPECT_EQ(d.enabled, 0) << "row " << r;
        }
    }
}

// The modifier has no tags and targets kind 3, so it matches by kind alone. The four rarities are
// separate rows that share this kind, which is why one modifier reaches them all.
TEST_F(CardTables, ChainCountEnchantmentTouchesShamansOnly) {
    const AttributeModifier& m = enchantment(11).modifiers.at(0);
    std::set<std::string> touched;
    for (const UnitDefinition& d : game_content.unit_definitions)
        if (d.kind != unit_kind_none && modifier_matches_unit(m, d.tags, d.kind)) touched.insert(d.id);
    EXPECT_EQ(touched, (std::set<std::string>{"shaman", "shaman-rare", "shaman-epic", "shaman-legendary"}));
    EXPECT_FALSE(modifier_applies_to_player(m));
    // Row 0 targets kind 1, the player, so it goes to the player's table and not to a unit's.
    EXPECT_TRUE(modifier_applies_to_player(enchantment(0).modifiers.at(0)));
}
