// The upgrade table against the row tables it was transcribed from: figures
// computed from those tables (per-vendor sums and counts), the grouping lists
// stated beside them, a sample of whole rows, and the rules the rows carry
// (per-level values, description texts). What the rows cost and what their
// values become in a game are progression's (upgrades, blight_row_values).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "content/upgrade_definitions.h"
#include "platform/asset_pak.h"
#include "platform/fatal_error.h"
#include "platform/localisation.h"
#include "shipped_languages.h"

namespace {

const auto& rows() { return game_content.upgrade_definitions; }

// "0-12, 14" style lists as the grouping tables write them.
std::set<int> row_set(std::initializer_list<std::pair<int, int>> ranges) {
    std::set<int> out;
    for (auto [first, last] : ranges)
        for (int row = first; row <= last; ++row) out.insert(row);
    return out;
}

std::set<int> rows_where(bool (*predicate)(const ContentDefinition&)) {
    std::set<int> out;
    for (int row = 0; row < upgrade_definition_count; ++row)
        if (predicate(rows()[row])) out.insert(row);
    return out;
}

const std::set<int> unit_unlock_rows = {168, 169, 170, 179, 180, 181, 182};
const std::set<int> blank_rows = {13, 45, 58, 59, 67, 74};

class UpgradeTable : public ::testing::Test {
protected:
    void SetUp() override { init_upgrade_definitions(); }
};

std::set<int> vendor_rows(int vendor) {
    std::set<int> out;
    for (int row = 0; row < upgrade_definition_count; ++row)
        if (rows()[row].vendor == vendor) out.insert(row);
    return out;
}

TEST_F(UpgradeTable, EveryVendorHoldsExactlyItsRows) {
    const std::vector<std::set<int>> expected = {
        row_set({{0, 12}, {14, 16}, {18, 18}, {34, 34}, {168, 170}, {179, 182}}),
        row_set({{17, 17}, {19, 29}, {76, 77}, {98, 99}, {178, 178}, {184, 184}}),
        row_set({{30, 33}, {35, 38}, {40, 43}, {93, 93}, {174, 175}, {188, 190}}),
        row_set({{39, 39}, {44, 44}, {46, 51}, {56, 57}, {86, 87}, {91, 91}, {171, 173}}),
        row_set({{52, 55}, {78, 78}, {92, 92}, {176, 177}, {183, 183}, {185, 187}, {191, 193}}),
        row_set({{60, 66}, {68, 73}, {75, 75}, {79, 85}, {88, 90}, {94, 97}, {100, 167}, {194, 200}}),
        blank_rows,
    };
    const size_t counts[] = {25, 18, 18, 16, 15, 103, 6};
    for (int vendor = vendor_high_shaman; vendor <= vendor_none; ++vendor) {
        EXPECT_EQ(vendor_rows(vendor), expected[vendor]) << "vendor " << vendor;
        EXPECT_EQ(expected[vendor].size(), counts[vendor]) << "vendor " << vendor;
    }
}

// Figures summed straight from the row tables: a dropped or mistyped cell in
// any row of a vendor changes one of them.
TEST_F(UpgradeTable, PerVendorSumsMatchTheRowTables) {
    struct Figures {
        int vendor;
        size_t gold_entries;
        double gold_sum;
        size_t blight_entries;
        double blight_sum;
        int max_level_sum;
        double growth_sum;
        size_t modifiers;
        size_t value_entries;
        double value_sum;
        int attribute_sum;
        int target_kind_sum;
        uint32_t target_tag_sum;
        int operation_sum;
    };
    const Figures figures[] = {
        {0, 57, 1049201, 0, 0, 59, 75.0, 50, 94, 532.88, 1416, 199, 0x2007, 80},
        {1, 33, 269100, 0, 0, 146, 52.6, 19, 23, 30.57, 451, 66, 0x8, 24},
        {2, 34, 1310640, 0, 0, 32, 54.0, 33, 78, 72.05, 358, 183, 0x2015, 79},
        {3, 28, 2011200, 0, 0, 77, 48.0, 17, 17, 16.15, 572, 66, 0x1a, 21},
        {4, 17, 1310390, 0, 0, 41, 45.0, 16, 17, 403.5, 221, 108, 0x2004, 28},
        {5, 0, 0, 128, 4794, 344, 232.4, 126, 129, 117.59, 6386, 265, 0x4201b, 195},
    };
    for (const Figures& want : figures) {
        Figures got{want.vendor, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int row : vendor_rows(want.vendor)) {
            const ContentDefinition& d = rows()[row];
            got.gold_entries += d.gold_costs.size();
            for (double cost : d.gold_costs) got.gold_sum += cost;
            got.blight_entries += d.blight_costs.size();
            for (double cost : d.blight_costs) got.blight_sum += cost;
            got.max_level_sum += d.max_level;
            got.growth_sum += d.cost_growth;
            got.modifiers += d.modifiers.size();
            for (const AttributeModifier& m : d.modifiers) {
                got.value_entries += m.values.size();
                for (double v : m.values) got.value_sum += v;
                got.attribute_sum += m.attribute;
                got.target_kind_sum += m.target_kind;
                got.target_tag_sum += m.target_tags;
                got.operation_sum += m.operation;
            }
        }
        SCOPED_TRACE("vendor " + std::to_string(want.vendor));
        EXPECT_EQ(got.gold_entries, want.gold_entries);
        EXPECT_DOUBLE_EQ(got.gold_sum, want.gold_sum);
        EXPECT_EQ(got.blight_entries, want.blight_entries);
        EXPECT_DOUBLE_EQ(got.blight_sum, want.blight_sum);
        EXPECT_EQ(got.max_level_sum, want.max_level_sum);
        EXPECT_NEAR(got.growth_sum, want.growth_sum, 1e-9);
        EXPECT_EQ(got.modifiers, want.modifiers);
        EXPECT_EQ(got.value_entries, want.value_entries);
        EXPECT_NEAR(got.value_sum, want.value_sum, 1e-9);
        EXPECT_EQ(got.attribute_sum, want.attribute_sum);
        EXPECT_EQ(got.target_kind_sum, want.target_kind_sum);
        EXPECT_EQ(got.target_tag_sum, want.target_tag_sum);
        EXPECT_EQ(got.operation_sum, want.operation_sum);
    }
}

TEST_F(UpgradeTable, DisplayOrderGroupsOfTheGoldVendors) {
    const std::vector<std::set<int>> groups = {
        {},
        {0, 91},
        {2, 19, 35, 46, 54},
        {4, 20, 40, 44, 52},
        {3, 6, 7, 12, 32, 33, 36, 41, 53, 55, 92, 172, 175, 177, 184, 192},
        {5, 11, 21, 23, 30, 31, 37, 48, 49, 183, 187},
        {8, 9, 38, 42, 178, 186},
        {17},
        {10, 22, 24, 25, 27, 28, 29, 39, 47, 51, 56, 76, 77, 86, 93, 98, 99, 171, 173, 174, 176, 185, 188,
         189, 190, 191, 193},
        {16, 57, 87},
        {1, 18, 34},
        {14, 15, 26, 43, 50, 78},
    };
    std::set<int> grouped;
    for (int order = 1; order <= 11; ++order) {
        std::set<int> got;
        for (int row = 0; row < upgrade_definition_count; ++row)
            if (rows()[row].display_order == order) got.insert(row);
        EXPECT_EQ(got, groups[order]) << "display order " << order;
        grouped.insert(got.begin(), got.end());
    }
    // Everything else (unit unlocks, blank rows, the blight rows) sorts at 0.
    for (int row = 0; row < upgrade_definition_count; ++row)
        if (!grouped.count(row)) {
            EXPECT_EQ(rows()[row].display_order, 0) << "row " << row;
        }
}

TEST_F(UpgradeTable, FlagsSitOnExactlyTheirRows) {
    EXPECT_EQ(rows_where([](const ContentDefinition& d) { return d.enabled == 0; }),
              (std::set<int>{45, 78, 168, 169, 170, 179, 180, 181, 182}));
    EXPECT_EQ(rows_where([](const ContentDefinition& d) { return d.work_in_progress != 0; }),
              (std::set<int>{95, 96}));
    EXPECT_EQ(rows_where([](const ContentDefinition& d) { return d.excluded_in_trials != 0; }),
              (std::set<int>{14}));

    std::set<int> kept = vendor_rows(5);
    kept.insert(14);
    kept.insert(unit_unlock_rows.begin(), unit_unlock_rows.end());
    EXPECT_EQ(rows_where([](const ContentDefinition& d) { return d.kept_over_prestige != 0; }), kept);
    EXPECT_EQ(kept.size(), 111u);

    // Open-ended rows: the stat rows of the gold vendors, four blight rows.
    EXPECT_EQ(rows_where([](const ContentDefinition& d) { return d.max_level == 0; }),
              (std::set<int>{2, 3, 4, 6, 8, 12, 19, 20, 32, 33, 35, 36, 40, 41, 42, 44, 46, 52, 53, 54, 55, 175,
                             177, 184, 63, 69, 81, 83}));
    EXPECT_EQ(rows_where([](const ContentDefinition& d) { return d.vendor < vendor_accursed_elf && d.cost_growth != 3.0; }),
              (std::set<int>{17}));
    EXPECT_EQ(rows_where([](const ContentDefinition& d) { return d.key.rfind("ae-", 0) == 0; }),
              row_set({{75, 75}, {100, 167}, {195, 197}}));

    // Placeholders and transforms only where the descriptions and effects
    // read the game state; the hidden-at-zero line only on row 16.
    EXPECT_EQ(rows_where([](const ContentDefinition& d) { return !d.description_placeholders.empty(); }),
              (std::set<int>{64, 69, 79, 80}));
    for (int row = 0; row < upgrade_definition_count; ++row) {
        const ContentDefinition& d = rows()[row];
        EXPECT_TRUE(d.card_placeholders.empty());
        for (size_t i = 0; i < d.modifiers.size(); ++i) {
            const AttributeModifier& m = d.modifiers[i];
            const bool transformed = i == 0 && (row == 79 || row == 80);
            EXPECT_EQ(m.transform != nullptr, transformed) << "row " << row;
            EXPECT_EQ(m.show_when_zero, (row == 16 && i == 1) ? 0 : 1) << "row " << row;
            EXPECT_EQ(m.inverted, 0);
            EXPECT_EQ(m.roll_offset, 0.0);
        }
        // Table-wide fields that no upgrade row uses.
        EXPECT_EQ(d.tier, 0);
        EXPECT_EQ(d.roll_cost, 1);
        EXPECT_EQ(d.required_tags, 0u);
    }
}

TEST_F(UpgradeTable, BlankAndUnlockRowsAreWhatTheyShouldBe) {
    for (int row : blank_rows) {
        const ContentDefinition& d = rows()[row];
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(d.enabled, row == 45 ? 0 : 1);
        EXPECT_EQ(d.vendor, vendor_none);
        EXPECT_TRUE(d.key.empty());
        EXPECT_TRUE(d.modifiers.empty());
        EXPECT_TRUE(d.gold_costs.empty());
        EXPECT_TRUE(d.blight_costs.empty());
        EXPECT_EQ(d.max_level, 1);
        EXPECT_EQ(d.cost_growth, 3.0);
    }
    struct Unlock {
        int row;
        const char* key;
        int attribute;
    };
    const Unlock unlocks[] = {{168, "witch-doctor", 87}, {169, "catapult", 88}, {170, "dragon", 89},
                              {179, "warg-raider", 90},  {180, "assassin", 91}, {181, "troll", 92},
                              {182, "juggernaut", 93}};
    for (const Unlock& u : unlocks) {
        const ContentDefinition& d = rows()[u.row];
        SCOPED_TRACE(u.key);
        EXPECT_EQ(d.key, u.key);
        EXPECT_EQ(d.vendor, vendor_high_shaman);
        EXPECT_TRUE(d.gold_costs.empty());
        EXPECT_TRUE(d.blight_costs.empty());
        ASSERT_EQ(d.modifiers.size(), 1u);
        EXPECT_EQ(d.modifiers[0].target_kind, unit_kind_player);
        EXPECT_EQ(d.modifiers[0].attribute, u.attribute);
        EXPECT_EQ(d.modifiers[0].operation, modifier_flat);
        EXPECT_EQ(d.modifiers[0].values, std::vector<double>{1});
    }
    // Every row that is not blank has a key, effects (row 78 aside) and a
    // price list in its own currency.
    for (int row = 0; row < upgrade_definition_count; ++row) {
        if (blank_rows.count(row)) continue;
        const ContentDefinition& d = rows()[row];
        EXPECT_FALSE(d.key.empty()) << "row " << row;
        EXPECT_EQ(d.modifiers.empty(), row == 78) << "row " << row;
        const bool priced_in_gold = d.vendor < vendor_accursed_elf && !unit_unlock_rows.count(row);
        EXPECT_EQ(!d.gold_costs.empty(), priced_in_gold) << "row " << row;
        EXPECT_EQ(!d.blight_costs.empty(), d.vendor == vendor_accursed_elf) << "row " << row;
    }
}

// A row whose effects reach only one unit kind that a milestone unlocks needs
// that unlock; the few other prerequisites are named one by one.
TEST_F(UpgradeTable, PrerequisitesFollowTheUnlocks) {
    const std::pair<int, int> unlock_of_kind[] = {{4, 168}, {5, 169}, {6, 170}, {10, 179},
                                                  {8, 180}, {9, 181}, {11, 182}};
    for (int row = 0; row < upgrade_definition_count; ++row) {
        const ContentDefinition& d = rows()[row];
        int expected = -1;
        if (row == 51 || row == 86) expected = 29;
        else if (row == 18 || row == 34) expected = 1;
        else if (row == 91) expected = 0;
        else if (d.vendor < vendor_accursed_elf && !d.modifiers.empty() && !unit_unlock_rows.count(row)) {
            const int kind = d.modifiers[0].target_kind;
            bool one_kind = true;
            for (const AttributeModifier& m : d.modifiers)
                one_kind = one_kind && m.target_kind == kind && m.target_tags == 0;
            for (auto [unit_kind, unlock_row] : unlock_of_kind)
                if (one_kind && kind == unit_kind) expected = unlock_row;
        }
        SCOPED_TRACE("row " + std::to_string(row));
        if (expected < 0) {
            EXPECT_TRUE(d.prerequisites.empty());
            continue;
        }
        ASSERT_EQ(d.prerequisites.size(), 1u);
        EXPECT_EQ(d.prerequisites[0].upgrade_row, expected);
        EXPECT_EQ(d.prerequisites[0].level, 1);
        EXPECT_FALSE(rows()[expected].key.empty());
    }
}

struct ExpectedModifier {
    int target_kind;
    uint32_t target_tags;
    int attribute;
    int operation;
    std::vector<double> values;
};

struct ExpectedRow {
    int row;
    int vendor;
    const char* key;
    std::vector<ExpectedModifier> modifiers;
    std::vector<double> gold;
    std::vector<double> blight;
    int max_level;
    double growth;
    int display_order;
    int needs_row;  // -1: none
};

// Whole rows written out from the row tables with plain numbers (kinds,
// attributes and operations by number), compared field by field.
TEST_F(UpgradeTable, SampleRowsMatchFieldByField) {
    const ExpectedRow sample[] = {
        {6, 0, "bloodspite",
         {{2, 0, 2, 2, {0.2, 0.15}}, {4, 0, 2, 2, {0.2, 0.15}}, {8, 0, 2, 2, {0.2, 0.15}}, {10, 0, 2, 2, {0.2, 0.15}},
          {5, 0, 2, 2, {0, 0.08}}, {6, 0, 2, 2, {0.3, 0.3, 0.45}}, {9, 0, 2, 2, {0.7, 0.5}}},
         {70, 120, 200}, {}, 0, 3.0, 4, -1},
        {16, 0, "inferno", {{1, 0, 66, 0, {1}}, {1, 0, 72, 2, {0, 0.5}}},
         {111, 1000, 5000, 8000, 17000, 36000}, {}, 6, 3.0, 9, -1},
        {17, 1, "enhanced-chow", {{1, 0, 59, 0, {2}}}, {40}, {}, 50, 1.6, 7, -1},
        {41, 2, "imbued-insignia",
         {{3, 0, 2, 3, {1.4}}, {4, 0, 2, 3, {1, 1, 1, 1, 1.4}}, {8, 0, 2, 3, {1, 1, 1, 1, 1.4}},
          {10, 0, 2, 3, {1, 1, 1, 1, 1.4}}, {5, 0, 2, 3, {1, 1, 1, 1, 1.4}}, {6, 0, 2, 3, {1, 1, 1, 1.4}},
          {9, 0, 2, 3, {1, 1, 1, 1.4}}},
         {20000}, {}, 0, 3.0, 4, -1},
        {47, 3, "buccaneering-contract", {{15, 0, 8, 2, {0.3}}, {15, 0, 9, 2, {0.3}}}, {20000, 50000}, {}, 2, 3.0, 8,
         -1},
        {185, 4, "battering-flames", {{6, 0, 28, 1, {0.15}}, {6, 0, 29, 1, {200}}}, {70000}, {}, 3, 3.0, 8, 170},
        {80, 5, "offering", {{0, 0x1, 2, 2, {0.01}}, {0, 0x1, 40, 0, {1}}}, {}, {100}, 3, 3.0, 0, -1},
        {100, 5, "ae-tree-rarities", {{1, 0, 86, 0, {1}}, {1, 0, 85, 0, {1}}, {1, 0, 84, 0, {1}}}, {},
         {1, 8, 25, 75}, 4, 2.2, 0, -1},
        {110, 5, "ae-enemy-gold-drop-10", {{0, 0x2, 8, 2, {0.1}}, {0, 0x2, 9, 2, {0.1}}}, {}, {4}, 7, 1.55, 0, -1},
        {198, 5, "wayback-elixir", {{1, 0, 118, 0, {-0.15}}}, {}, {150}, 1, 3.0, 0, -1},
    };
    for (const ExpectedRow& want : sample) {
        const ContentDefinition& d = rows()[want.row];
        SCOPED_TRACE(want.key);
        EXPECT_EQ(d.vendor, want.vendor);
        EXPECT_EQ(d.key, want.key);
        EXPECT_EQ(d.gold_costs, want.gold);
        EXPECT_EQ(d.blight_costs, want.blight);
        EXPECT_EQ(d.max_level, want.max_level);
        EXPECT_EQ(d.cost_growth, want.growth);
        EXPECT_EQ(d.display_order, want.display_order);
        EXPECT_EQ(d.prerequisites.empty(), want.needs_row < 0);
        if (want.needs_row >= 0 && !d.prerequisites.empty()) {
            EXPECT_EQ(d.prerequisites[0].upgrade_row, want.needs_row);
        }
        ASSERT_EQ(d.modifiers.size(), want.modifiers.size());
        for (size_t i = 0; i < want.modifiers.size(); ++i) {
            const AttributeModifier& m = d.modifiers[i];
            const ExpectedModifier& e = want.modifiers[i];
            SCOPED_TRACE("modifier " + std::to_string(i));
            EXPECT_EQ(m.target_kind, e.target_kind);
            EXPECT_EQ(m.target_tags, e.target_tags);
            EXPECT_EQ(m.attribute, e.attribute);
            EXPECT_EQ(m.operation, e.operation);
            EXPECT_EQ(m.values, e.values);
        }
    }
}

void expect_same_rows(const ContentDefinition& a, const ContentDefinition& b, int row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(a.enabled, b.enabled);
    EXPECT_EQ(a.vendor, b.vendor);
    EXPECT_EQ(a.key, b.key);
    EXPECT_EQ(a.work_in_progress, b.work_in_progress);
    EXPECT_EQ(a.kept_over_prestige, b.kept_over_prestige);
    EXPECT_EQ(a.excluded_in_trials, b.excluded_in_trials);
    EXPECT_EQ(a.gold_costs, b.gold_costs);
    EXPECT_EQ(a.blight_costs, b.blight_costs);
    EXPECT_EQ(a.max_level, b.max_level);
    EXPECT_EQ(a.cost_growth, b.cost_growth);
    EXPECT_EQ(a.display_order, b.display_order);
    EXPECT_EQ(a.description_placeholders, b.description_placeholders);
    ASSERT_EQ(a.prerequisites.size(), b.prerequisites.size());
    for (size_t i = 0; i < a.prerequisites.size(); ++i) {
        EXPECT_EQ(a.prerequisites[i].upgrade_row, b.prerequisites[i].upgrade_row);
        EXPECT_EQ(a.prerequisites[i].level, b.prerequisites[i].level);
    }
    ASSERT_EQ(a.modifiers.size(), b.modifiers.size());
    for (size_t i = 0; i < a.modifiers.size(); ++i) {
        const AttributeModifier& m = a.modifiers[i];
        const AttributeModifier& n = b.modifiers[i];
        EXPECT_EQ(m.target_tags, n.target_tags);
        EXPECT_EQ(m.target_kind, n.target_kind);
        EXPECT_EQ(m.attribute, n.attribute);
        EXPECT_EQ(m.operation, n.operation);
        EXPECT_EQ(m.show_when_zero, n.show_when_zero);
        EXPECT_EQ(m.values, n.values);
        EXPECT_EQ(m.transform, n.transform);
    }
}

TEST_F(UpgradeTable, RebuildingGivesTheSameTable) {
    const auto first = rows();
    // Leave debris a careless builder would carry over.
    auto& table = game_content.upgrade_definitions;
    table[13].key = "junk";
    table[45].gold_costs.push_back(1);
    table[64].description_placeholders["extra"] = blight_row_hooks.format_offering_sum;
    table[79].modifiers.push_back(player_modifier(attribute_health, modifier_flat, {1}));
    table[100].blight_costs.push_back(9);
    init_upgrade_definitions();
    init_upgrade_definitions();
    for (int row = 0; row < upgrade_definition_count; ++row) expect_same_rows(rows()[row], first[row], row);
}

// The start-up option blanks the two work-in-progress blight rows and nothing
// else; the next build brings them back.
TEST_F(UpgradeTable, HidewipBlanksOnlyTheWorkInProgressRows) {
    const auto before = rows();
    EXPECT_EQ(before[95].key, "cursor-gold-pickup-range");
    EXPECT_EQ(before[96].key, "missions");
    ASSERT_TRUE(apply_hidewip_blanking({"-hidewip"}));
    for (int row = 0; row < upgrade_definition_count; ++row) {
        if (row == 95 || row == 96) {
            EXPECT_TRUE(rows()[row].key.empty());
            EXPECT_EQ(rows()[row].vendor, vendor_none);
            EXPECT_TRUE(rows()[row].blight_costs.empty());
            EXPECT_TRUE(rows()[row].modifiers.empty());
        } else {
            expect_same_rows(rows()[row], before[row], row);
        }
    }
    init_upgrade_definitions();
    for (int row : {95, 96}) expect_same_rows(rows()[row], before[row], row);
}

// --- Rules the rows carry ---------------------------------------------------

// The attribute a row gives one unit kind at a level: each bought level adds
// its own value to a record with the given base.
double row_effect(int row, int level, int unit_kind, uint32_t unit_tags, int attribute, double base) {
    AttributeValue record;
    record.base = base;
    for (const AttributeModifier& m : rows()[row].modifiers) {
        if (m.attribute != attribute || !modifier_matches_unit(m, unit_tags, unit_kind)) continue;
        for (double v : modifier_upgrade_contributions(m, level))
            record.contributions.push_back({uint32_t(m.operation), v, source_player_upgrade, uint32_t(row), 0});
    }
    return evaluate_attribute(record, attribute);
}

TEST_F(UpgradeTable, PerLevelValuesAddUp) {
    // Iron will: x1.5 for every level on the first four kinds, the later kinds
    // start at level 2.
    EXPECT_EQ(row_effect(7, 1, unit_kind_orc_warrior, 0, attribute_damage, 1000), 1500);
    EXPECT_EQ(row_effect(7, 1, unit_kind_catapult, 0, attribute_damage, 1000), 1000);
    EXPECT_EQ(row_effect(7, 3, unit_kind_warg_raider, 0, attribute_damage, 1000), 3375);
    for (int kind : {unit_kind_catapult, unit_kind_dragon, unit_kind_troll})
        EXPECT_EQ(row_effect(7, 3, kind, 0, attribute_damage, 1000), 2250);
    EXPECT_EQ(row_effect(7, 3, unit_kind_shaman, 0, attribute_damage, 1000), 1000);

    // Glyph of fortitude: 40 + 30 + 20 + 10 + 10 + 10 base health.
    EXPECT_EQ(row_effect(9, 6, unit_kind_assassin, 0, attribute_health, 0), 120);
    EXPECT_EQ(row_effect(9, 2, unit_kind_orc_warrior, 0, attribute_health, 0), 70);

    // Feral resilience reaches every friendly unit by its tag, not enemies.
    EXPECT_NEAR(row_effect(2, 2, unit_kind_shaman, 0x1 | 0x8, attribute_health, 1000), 1103, 0.5);
    EXPECT_EQ(row_effect(2, 2, unit_kind_knight, 0x2 | 0x4, attribute_health, 1000), 1000);

    // Inferno: level 1 unlocks the spell and adds a hidden 0 % fire rate.
    const ContentDefinition& inferno = rows()[16];
    EXPECT_EQ(modifier_upgrade_contributions(inferno.modifiers[0], 1), std::vector<double>{1});
    EXPECT_EQ(modifier_upgrade_contributions(inferno.modifiers[1], 1), std::vector<double>{0});
    EXPECT_FALSE(modifier_shows_effect_line(inferno.modifiers[1], 0.0));
    EXPECT_EQ(modifier_upgrade_contributions(inferno.modifiers[1], 3), (std::vector<double>{0, 0.5, 0.5}));
}

std::string fill(int row, const char* name) {
    std::string out = "unset";
    rows()[row].description_placeholders.at(name)(out, nullptr);
    return out;
}

// The shipped English texts: every row has a name and a description, and a
// description uses exactly the placeholders its row fills, so no "{name}"
// is left standing in a tooltip.
TEST_F(UpgradeTable, ShippedEnglishTextsFitTheRows) {
    ASSERT_TRUE(load_shipped_languages());

    for (int row = 0; row < upgrade_definition_count; ++row) {
        const ContentDefinition& d = rows()[row];
        if (d.key.empty()) continue;
        const std::string description = d.key + "-description";
        SCOPED_TRACE(d.key);
        EXPECT_TRUE(has_translation(d.key));
        ASSERT_TRUE(has_translation(description));
        std::set<std::string> used;
        for (const std::string& name : placeholder_names(description)) used.insert(name);
        std::set<std::string> filled;
        std::map<std::string, std::string> values;
        for (const auto& [name, formatter] : d.description_placeholders) {
            filled.insert(name);
            formatter(values[name], nullptr);
        }
        EXPECT_EQ(used, filled);
        EXPECT_EQ(format_named(translate(description), values).find("{value"), std::string::npos);
    }
    EXPECT_EQ(fill(upgrade_row_goldcaller, "value2"), "Plunder Advance");

    unload_shipped_languages();
}

}  // namespace
