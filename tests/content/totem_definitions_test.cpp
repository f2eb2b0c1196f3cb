// The totem table: its rows against the table they were transcribed from,
// and the texts of the card-description placeholders.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "content/totem_definitions.h"

namespace {

// The kind is the row's index and is not checked, so callers keep it from 0 to totem_kind_count -
// 1. The reference points into the live table and shows whatever the last build or edit left
// there.
const ContentDefinition& totem(int kind) { return game_content.totem_definitions[size_t(kind)]; }

// The table is built once for the whole suite, which is enough because these tests only read it. A
// test that alters rows belongs outside this fixture.
class TotemTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() { build_totem_definitions(); }
};

// Returns the full set of matching kinds, so a comparison fails both for a row that lacks a flag
// and for one that has it by mistake. The parameter is a plain function pointer: a lambda passed
// here cannot capture anything.
std::set<int> kinds_where(bool (*predicate)(const ContentDefinition&)) {
    std::set<int> kinds;
    for (int k = 0; k < totem_kind_count; ++k)
        if (predicate(totem(k))) kinds.insert(k);
    return kinds;
}

}  // namespace

TEST_F(TotemTable, RowsMatchTheTable) {
    struct Row {
        const char* key;
        int tier;
        const char* placeholders;  // names in map order
    };
    // A row's position is its kind, so rows must not be reordered or left out; kinds 9 and 15 hold
    // their places with empty keys. More rows than totem_kind_count would not compile.
    const Row rows[totem_kind_count] = {
        {"wolf", 0, "value1 value2"},
        {"jade-snake", 0, "value1 value2"},
        {"jackal", 1, ""},
        {"golden-idol", 0, "value"},
        {"iron-snake", 0, "value"},
        {"iron-drake", 1, "value"},
        {"iron-bear", 0, "value"},
        {"iron-eagle", 1, "value"},
        {"bloodfeather", 1, ""},
        {"", 0, ""},
        {"snake", 0, ""},
        {"drake", 1, "value1 value2"},
        {"bear", 0, "value1 value2"},
        {"desert-eagle", 1, "value"},
        {"twilight-catcher", 1, "value"},
        {"", 0, ""},
        {"jade-drake", 2, ""},
        {"jade-bear", 0, ""},
        {"jade-eagle", 0, "value1 value2"},
        {"amber-snake", 0, ""},
        {"amber-bear", 2, "value"},
        {"amber-drake", 1, "value1 value2"},
        {"amber-eagle", 0, ""},
        {"longtail-fox", 0, "value"},
        {"scalecarved-totem", 0, "value"},
        {"obsidian-beacon", 0, "value"},
        {"orange-fish", 1, "value"},
        {"crane", 1, "value"},
        {"ram", 1, "value"},
        {"silver-idol", 1, "value"},
        {"ancient-idol", 2, "value"},
        {"amethyst-idol", 2, "activation_count activation_window cooldown heal_value radius"},
        {"cobalt-drake", 2, "damage_value radius"},
        {"jade-wolf", 2, "damage_value max_hp_value"},
        {"obsidian-fox", 0, "chance cooldown"},
        {"bloodstone-snake", 2, "chance"},
    };
    for (int k = 0; k < totem_kind_count; ++k) {
        const ContentDefinition& d = totem(k);
        EXPECT_EQ(d.key, rows[k].key) << "kind " << k;
        EXPECT_EQ(d.tier, rows[k].tier) << "kind " << k;
        // The cost follows from the tier and needs no column of its own: tier 0 costs 1, tier 2
        // costs 3.
        EXPECT_EQ(d.power_cost, 1.0f + float(rows[k].tier)) << "kind " << k;
        std::string names;
        // The names are joined with single spaces in the order the map yields them, so one
        // comparison finds a missing, extra or renamed placeholder. A name without a formatter
        // would pass that comparison, hence the separate null check.
        for (const auto& [name, formatter] : d.card_placeholders) {
            names += (names.empty() ? "" : " ") + name;
            EXPECT_NE(formatter, nullptr) << "kind " << k << " " << name;
        }
        EXPECT_EQ(names, rows[k].placeholders) << "kind " << k;
        // Totems carry no purchase data and no modifiers.
        EXPECT_TRUE(d.modifiers.empty() && d.gold_costs.empty() && d.blight_costs.empty() &&
                    d.prerequisites.empty() && d.description_placeholders.empty())
            << "kind " << k;
        EXPECT_EQ(d.vendor, vendor_none) << "kind " << k;
        EXPECT_EQ(d.work_in_progress, 0) << "kind " << k;
    }
}

TEST_F(TotemTable, FlagSets) {
    // The same two kinds are disabled and without a key, so no enabled totem lacks a name to look
    // its texts up by.
    EXPECT_EQ(kinds_where([](const ContentDefinition& d) { return d.enabled == 0; }),
              (std::set<int>{9, 15}));
    EXPECT_EQ(kinds_where([](const ContentDefinition& d) { return d.key.empty(); }),
              (std::set<int>{9, 15}));
    EXPECT_EQ(kinds_where([](const ContentDefinition& d) { return d.immediate_first_activation != 0; }),
              (std::set<int>{0, 3, 4, 7, 11, 13, 14, 20, 21, 24, 27, 30, 34}));
    EXPECT_EQ(kinds_where([](const ContentDefinition& d) { return d.shows_distance_reference != 0; }),
              (std::set<int>{0, 1, 4, 11, 12, 18, 21, 29, 31, 32}));
    EXPECT_EQ(kinds_where([](const ContentDefinition& d) { return d.required_tags == unit_tag_creature; }),
              (std::set<int>{8, 11, 12, 16, 19, 24}));
    EXPECT_EQ(kinds_where([](const ContentDefinition& d) {
                  return d.required_tags == unit_tag_machine_of_war;
              }),
              (std::set<int>{5, 6, 7, 25}));
    // The six creature rows and the four machine rows make 10, so no row requires another tag or a
    // combination of tags.
    EXPECT_EQ(kinds_where([](const ContentDefinition& d) { return d.required_tags != 0; }).size(), 10u);
}

TEST_F(TotemTable, PlaceholderTexts) {
    AttributeTable unit;
    init_attribute_table(unit);
    // The value has more than two decimals to show the rounding, "123.46". Round numbers lose
    // their zeros, as in "10X".
    unit[attribute_totem_radius_and_range].value = 123.456;
    unit[attribute_totem_cooldown_efficiency].value = 0.25;
    struct Case {
        int kind;
        const char* placeholder;
        const char* text;
    };
    const Case cases[] = {
        {0, "value1", "10X"},        {0, "value2", "123.46"},   {3, "value", "5%"},
        {5, "value", "2%"},          {7, "value", "1.75X"},     {11, "value1", "100%"},
        {13, "value", "3X"},         {23, "value", "10%"},      {24, "value", "10%"},
        {25, "value", "2X"},         {27, "value", "25%"},      {30, "value", "20%"},
        {1, "value1", "30%"},        {14, "value", "3"},        {20, "value", "2"},
        {21, "value1", "50%"},       {31, "cooldown", "4"},     {34, "cooldown", "4"},
        {31, "activation_count", "3"}, {31, "activation_window", "2"}, {31, "heal_value", "10%"},
        {31, "radius", "123.46"},    {32, "damage_value", "50%"}, {33, "max_hp_value", "5%"},
    };
    for (const Case& c : cases) {
        const PlaceholderMap& map = totem(c.kind).card_placeholders;
        auto it = map.find(c.placeholder);
        // An assertion that ends the test, because the iterator is dereferenced below and end()
        // must not be.
        ASSERT_NE(it, map.end()) << c.kind << " " << c.placeholder;
        // The text starts out filled to show that a formatter replaces what it is given and does
        // not append to it.
        std::string text = "stale";
        it->second(text, &unit);
        EXPECT_EQ(text, c.text) << c.kind << " " << c.placeholder;
    }
    // Without a unit the attribute-driven texts read 0 efficiency and 0 radius.
    std::string text;
    totem(31).card_placeholders.at("cooldown")(text, nullptr);
    EXPECT_EQ(text, "5");
    totem(31).card_placeholders.at("radius")(text, nullptr);
    EXPECT_EQ(text, "0");
    // The cooldown texts fit 5 / (1 + efficiency): 5 with none, 5 / 1.25 = 4 in the cases above
    // and 5 / 2.5 = 2 here. Efficiency above 1 thus shortens the cooldown without bringing it to
    // zero or below.
    unit[attribute_totem_cooldown_efficiency].value = 1.5;
    totem(34).card_placeholders.at("cooldown")(text, &unit);
    EXPECT_EQ(text, "2");
}

// Stands outside the fixture and builds the table itself, since it damages shared rows. The second
// build also puts them right again for tests that run later in the same process.
TEST(TotemTableRebuild, RebuildRestoresEveryRow) {
    build_totem_definitions();
    // Row 9 has an empty key, so a build that wrote only the named rows would leave this text in
    // place.
    game_content.totem_definitions[9].key = "scribbled";
    game_content.totem_definitions[0].card_placeholders.clear();
    // Row 0 normally has no modifiers. A build that only filled in values, without emptying the
    // lists first, would keep this one.
    game_content.totem_definitions[0].modifiers.push_back(AttributeModifier{});
    build_totem_definitions();
    EXPECT_EQ(totem(9).key, "");
    EXPECT_EQ(totem(0).card_placeholders.size(), 2u);
    EXPECT_TRUE(totem(0).modifiers.empty());
}
