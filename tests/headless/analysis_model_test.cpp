// The economy model: table rebuilds from bought levels, the price of the next
// level within the model, and the combat figures. Hand-made rows stand in
// where the real tables lack a case; every test starts from fresh content.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "battle/units/attribute_sources.h"
#include "content/game_content.h"
#include "headless/analysis_model.h"
#include "headless/purchase_simulation.h"

namespace {

// NaN compares unequal to everything, itself included, so the NaN cases below expect ordinary
// numbers or a refusal.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

// The content tables are global while the model state belongs to one test. Tests may therefore
// edit rows freely, as long as the tables are rebuilt around each of them.
class AnalysisModel : public ::testing::Test {
protected:
    void SetUp() override {
        init_content_tables();
        state = std::make_unique<AnalysisState>();
        init_analysis_state(*state);
    }
    // The content is built again here too, so that edited rows do not leak into other tests of the
    // same program.
    void TearDown() override {
        destroy_analysis_state(*state);
        init_content_tables();
    }
    // Every upgrade row back to the default record: vendor "none", nothing sold.
    static void blank_upgrade_rows() {
        construct_content_definitions(game_content.upgrade_definitions.data(), game_content.upgrade_definitions.size());
    }
    // A reference into the global table, not a copy: writing through it changes the content that
    // the model reads. The index is not checked.
    static ContentDefinition& row(size_t index) { return game_content.upgrade_definitions[index]; }
    std::unique_ptr<AnalysisState> state;
};

// With no level bought, each value is just its evaluated base, and the player's contribution lists
// are empty.
TEST_F(AnalysisModel, FreshStateHoldsStartingBasesAndDefinitionBases) {
    // A fractional base on an integral kind shows the rounding of the first evaluation.
    game_content.unit_definitions[0].base_values[attribute_damage] = 2.5;
    analysis_rebuild_tables(*state, true);

    // The expected player values come from a separate table filled by
    // reset_player_attribute_bases, so a change to the starting values needs no edit here.
    AttributeTable player;
    reset_player_attribute_bases(player);
    for (int32_t kind = 0; kind < attribute_kind_count; ++kind) {
        EXPECT_EQ(state->player_attributes[kind].value, player[kind].value) << kind;
        EXPECT_TRUE(state->player_attributes[kind].contributions.empty()) << kind;
    }
    for (uint32_t u = 0; u < uint32_t(analysed_unit_count); ++u) {
        const UnitDefinition& unit = game_content.unit_definitions[analysed_unit_types[u].definition_index];
        for (int32_t kind = 0; kind < attribute_kind_count; ++kind) {
            const double base = unit.base_values[kind];
            // std::round takes halves away from zero, so 2.5 becomes 3, where rounding halves to
            // even would give 2.
            const double expected = game_content.attribute_info_table[kind].round_to_integer ? std::round(base) : base;
            EXPECT_EQ(state->unit_tables[u][kind].value, expected) << u << " " << kind;
            // Rounding touches only the value. The base keeps its fraction, so row 0's damage has
            // base 2.5 and value 3.
            EXPECT_EQ(state->unit_tables[u][kind].base, base) << u << " " << kind;
        }
    }
    EXPECT_EQ(state->unit_tables[0][attribute_damage].value, 3);
    EXPECT_EQ(state->normalized_unit_tables[5][attribute_damage].value, 3);  // every type on row 0's bases
}

// One row with seven modifiers is bought to level 4. Each modifier that applies must leave four
// contributions, one per level, and those that do not apply must leave none.
TEST_F(AnalysisModel, EveryBoughtLevelContributesItsListedValue) {
    blank_upgrade_rows();
    row(3).modifiers = {
        // A short list repeats its last value; an empty one gives 0 per level.
        {.target_kind = unit_kind_player, .attribute = attribute_player_fireball_damage,
         .operation = modifier_flat, .values = {1, 2}},
        {.target_kind = unit_kind_player, .attribute = attribute_spell_damage_multiplier,
         .operation = modifier_percent, .values = {}},
        // Kinds outside 1..120 and, for the player, tag-only modifiers add nothing.
        {.target_kind = unit_kind_player, .attribute = 0, .values = {5}},
        {.target_kind = unit_kind_player, .attribute = 121, .values = {5}},
        {.target_tags = unit_tag_player_side, .attribute = attribute_health, .operation = modifier_add_to_base,
         .values = {100}},
        // A unit kind reaches only that type; the tag mask must be wholly held.
        {.target_kind = unit_kind_shaman, .attribute = attribute_damage, .operation = modifier_multiplier,
         .values = {2}},
        {.target_tags = unit_tag_player_side | unit_tag_flying, .attribute = attribute_attack_speed,
         .operation = modifier_flat, .values = {1}},
    };
    // The level is set in the model's own state, and the rebuild turns it into contributions. Four
    // levels against a list of two values also covers the levels past the end of the list.
    state->upgrade_levels[3] = 4;
    analysis_rebuild_tables(*state, true);

    const AttributeValue& fireball = state->player_attributes[attribute_player_fireball_damage];
    ASSERT_EQ(fireball.contributions.size(), 4u);
    // The list {1, 2} gives 1, 2, 2, 2 over the four levels. source_level counts from 0, so the
    // first bought level is recorded as 0.
    for (uint32_t j = 0; j < 4; ++j) {
        const AttributeContribution& c = fireball.contributions[j];
        EXPECT_EQ(c.value, j == 0 ? 1 : 2);
        EXPECT_EQ(c.source, uint32_t(source_player_upgrade));
        EXPECT_EQ(c.source_index, 3u);
        EXPECT_EQ(c.source_level, j);
    }
    // The starting base of 10 plus 1 + 2 + 2 + 2.
    EXPECT_EQ(fireball.value, 10 + 7);
    // An empty value list still records one contribution per level. Each is 0 percent, so the
    // multiplier stays at 1.
    EXPECT_EQ(state->player_attributes[attribute_spell_damage_multiplier].contributions.size(), 4u);
    EXPECT_EQ(state->player_attributes[attribute_spell_damage_multiplier].value, 1);
    EXPECT_TRUE(state->player_attributes[attribute_health].contributions.empty());
    EXPECT_TRUE(state->player_attributes[0].contributions.empty());

    for (uint32_t u = 0; u < uint32_t(analysed_unit_count); ++u) {
        const UnitDefinition& unit = game_content.unit_definitions[analysed_unit_types[u].definition_index];
        const AttributeValue& health = state->unit_tables[u][attribute_health];
        // Four contributions on each type also show that every analysed type carries the
        // player-side tag. The check of the flying modifier below relies on this.
        ASSERT_EQ(health.contributions.size(), 4u) << u;
        EXPECT_EQ(health.contributions[0].source, uint32_t(source_unit_upgrade));
        // Four levels of 100 go onto the base, and the rounding is applied to the sum.
        EXPECT_EQ(health.value, std::round(unit.base_values[attribute_health] + 400)) << u;
        const bool shaman = unit.kind == unit_kind_shaman;
        EXPECT_EQ(state->unit_tables[u][attribute_damage].contributions.size(), shaman ? 4u : 0u) << u;
        // The modifier asks for player-side and flying together. The health check has already
        // shown the first tag, so flying alone decides between 4 and 0.
        const bool flying = (unit.tags & unit_tag_flying) != 0;
        EXPECT_EQ(state->unit_tables[u][attribute_attack_speed].value,
                  unit.base_values[attribute_attack_speed] + (flying ? 4 : 0)) << u;
        // The normalized table starts from row 0 and takes this type's modifiers.
        EXPECT_EQ(state->normalized_unit_tables[u][attribute_attack_speed].value,
                  game_content.unit_definitions[0].base_values[attribute_attack_speed] + (flying ? 4 : 0)) << u;
    }
    // Analysed type 1 is definition row 4, the shaman. Four multipliers of 2 compound to 16;
    // adding them up would give 8.
    EXPECT_EQ(state->unit_tables[1][attribute_damage].value,
              std::round(game_content.unit_definitions[4].base_values[attribute_damage] * 16));

    // A rebuild starts over: nothing piles up from the previous one.
    analysis_rebuild_tables(*state, true);
    // Contributions left over from the first rebuild would make this 8.
    EXPECT_EQ(state->player_attributes[attribute_player_fireball_damage].contributions.size(), 4u);
    EXPECT_EQ(state->unit_tables[2][attribute_health].contributions.size(), 4u);
}

// Index 7 is the last analysed type, so 8 is the first one past the end. The table is prefilled
// with a base, a value and a contribution, so that a reset, a new base or an added modifier would
// show.
TEST_F(AnalysisModel, UnitIndexPastTheTableLeavesTheTableAlone) {
    AttributeTable table;
    init_attribute_table(table);
    table[attribute_health].base = 7;
    table[attribute_health].value = 9;
    table[attribute_health].contributions.push_back({modifier_flat, 2});
    // Row 0's bases are passed in, which would replace the 7 if the call went on to fill the
    // table.
    analysis_unit_metrics(*state, 8, game_content.unit_definitions[0].base_values, table);
    EXPECT_EQ(table[attribute_health].base, 7);
    EXPECT_EQ(table[attribute_health].value, 9);
    EXPECT_EQ(table[attribute_health].contributions.size(), 1u);
    EXPECT_EQ(analysis_unit_name(8), "");
}

// Each case changes one upgrade row or the model state, then asks whether the next level is for
// sale and at what price.
TEST_F(AnalysisModel, PriceOfTheNextLevel) {
    struct Case {
        const char* what;
        std::function<void(ContentDefinition&, AnalysisState&)> arrange;
        bool purchasable;
        double price;
    };
    // The starting point for each case is row 9 at level 0 with an open vendor, gold costs {10,
    // 20} and a limit of 5, so the unchanged row sells at 10. The arrange step changes only what
    // the case is about.
    const Case cases[] = {
        {"plain row", [](ContentDefinition&, AnalysisState&) {}, true, 10},
        {"disabled", [](ContentDefinition& r, AnalysisState&) { r.enabled = 0; }, false, 0},
        {"gold and blight", [](ContentDefinition& r, AnalysisState&) { r.blight_costs = {1}; }, false, 0},
        {"vendor none", [](ContentDefinition& r, AnalysisState&) { r.vendor = vendor_none; }, false, 0},
        {"vendor closed", [](ContentDefinition& r, AnalysisState&) { r.vendor = vendor_blacksmith; }, false, 0},
        {"vendor unlocked",
         [](ContentDefinition& r, AnalysisState& s) {
             r.vendor = vendor_acolyte;
             s.player_attributes[attribute_acolyte].value = 1;
         },
         true, 10},
        {"vendor unlock NaN",
         [](ContentDefinition& r, AnalysisState& s) {
             r.vendor = vendor_accursed_elf;
             // A NaN unlock value counts as open, while a NaN price or a NaN upgrade cost further
             // down sells nothing.
             s.player_attributes[attribute_accursed_elf].value = nan_value;
         },
         true, 10},
        {"unlock of another vendor",
         [](ContentDefinition& r, AnalysisState& s) {
             // Each vendor depends on its own unlock attribute, so an open acolyte does not open
             // the hallowmancer.
             r.vendor = vendor_hallowmancer;
             s.player_attributes[attribute_acolyte].value = 1;
         },
         false, 0},
        {"at max level",
         [](ContentDefinition& r, AnalysisState& s) {
             r.max_level = 2;
             s.upgrade_levels[9] = 2;
         },
         false, 0},
        {"unlimited level",
         [](ContentDefinition& r, AnalysisState& s) {
             // A limit of 0 means no limit. One level is already owned, so the second listed cost,
             // 20, applies.
             r.max_level = 0;
             s.upgrade_levels[9] = 1;
         },
         true, 20},
        {"not in trials", [](ContentDefinition& r, AnalysisState&) { r.excluded_in_trials = 1; }, false, 0},
        {"neither prerequisite",
         [](ContentDefinition& r, AnalysisState& s) {
             // Each pair is a row and the level it needs, and one satisfied pair is enough. Here
             // row 4 has level 1 of 2 and row 5 has none, so both fail.
             r.prerequisites = {{4, 2}, {5, 1}};
             s.upgrade_levels[4] = 1;
         },
         false, 0},
        {"second prerequisite",
         [](ContentDefinition& r, AnalysisState& s) {
             r.prerequisites = {{4, 2}, {5, 1}};
             s.upgrade_levels[5] = 1;
         },
         true, 10},
        {"listed 0.5 stays",
         [](ContentDefinition& r, AnalysisState& s) {
             // 0.5 * 0.3 would be 0.15, yet the price stays at 0.5: a listed price below 1 is
             // neither reduced nor lifted to 1.
             r.gold_costs = {0.5};
             s.player_attributes[attribute_upgrade_cost].value = 0.3;
         },
         true, 0.5},
        {"listed 1 raised to 1",
         [](ContentDefinition& r, AnalysisState& s) {
             // 1 * 0.3 would round to 0, so the result is held at 1 and a discount cannot make the
             // level free.
             r.gold_costs = {1.0};
             s.player_attributes[attribute_upgrade_cost].value = 0.3;
         },
         true, 1},
        {"scaled and rounded",
         [](ContentDefinition&, AnalysisState& s) { s.player_attributes[attribute_upgrade_cost].value = 0.75; },
         true, 8},
        {"past the list once",
         [](ContentDefinition& r, AnalysisState& s) {
             // Each level past the list triples the last listed cost. Level 3 is the first one
             // past three entries, giving 30 * 3 = 90, and level 4 gives 30 * 3 * 3 = 270.
             r.gold_costs = {10, 20, 30};
             r.max_level = 0;
             s.upgrade_levels[9] = 3;
         },
         true, 90},
        {"past the list twice",
         [](ContentDefinition& r, AnalysisState& s) {
             r.gold_costs = {10, 20, 30};
             r.max_level = 0;
             s.upgrade_levels[9] = 4;
         },
         true, 270},
        {"free", [](ContentDefinition& r, AnalysisState&) { r.gold_costs = {}; }, false, 0},
        {"NaN price", [](ContentDefinition& r, AnalysisState&) { r.gold_costs = {nan_value}; }, false, 0},
        {"NaN upgrade cost",
         [](ContentDefinition&, AnalysisState& s) { s.player_attributes[attribute_upgrade_cost].value = nan_value; },
         false, 0},
    };
    // Rows and state are reset for each case, so levels and prerequisites from one case do not
    // reach the next. The arrange step comes after the evaluation because it writes some attribute
    // values directly, and those must be what the price query reads.
    for (const Case& c : cases) {
        blank_upgrade_rows();
        init_analysis_state(*state);
        analysis_evaluate_attributes(*state);
        ContentDefinition& r = row(9);
        r.vendor = vendor_high_shaman;
        r.gold_costs = {10, 20};
        r.max_level = 5;
        c.arrange(r, *state);
        // -1 is no possible price, so it shows that a refused query leaves the caller's variable
        // untouched.
        double price = -1;
        EXPECT_EQ(analysis_upgrade_cost(*state, 9, &price), c.purchasable) << c.what;
        if (c.purchasable) EXPECT_EQ(price, c.price) << c.what;
        else EXPECT_EQ(price, -1) << c.what;
    }
    EXPECT_FALSE(analysis_upgrade_cost(*state, 201));
}

TEST_F(AnalysisModel, VendorsOpenThroughTheModelsOwnLevels) {
    // On the real rows: nothing of a closed vendor is for sale until the row
    // that unlocks it is bought in the model, and blight rows never are.
    analysis_evaluate_attributes(*state);
    // Finds the first row with a player modifier on the alchemist's unlock attribute, so the test
    // does not depend on a fixed row number.
    int32_t unlock_row = -1;
    for (int32_t r = 0; r < upgrade_definition_count && unlock_row < 0; ++r)
        for (const AttributeModifier& m : row(size_t(r)).modifiers)
            if (m.target_kind == unit_kind_player && m.attribute == attribute_alchemist) unlock_row = r;
    ASSERT_GE(unlock_row, 0);
    // Counts the alchemist's rows for sale now. The price argument is left out, since only the yes
    // or no matters.
    auto alchemist_rows_open = [&] {
        int open = 0;
        for (uint32_t r = 0; r < uint32_t(upgrade_definition_count); ++r)
            if (row(r).vendor == vendor_alchemist && analysis_upgrade_cost(*state, r)) ++open;
        return open;
    };
    EXPECT_EQ(alchemist_rows_open(), 0);
    state->upgrade_levels[size_t(unlock_row)] = 1;
    // Raising the level alone opens nothing: the vendor check reads the evaluated unlock
    // attribute, which changes only once the attributes are evaluated again.
    analysis_evaluate_attributes(*state);
    EXPECT_GT(alchemist_rows_open(), 0);
    // This runs with the alchemist open, so a refused blight row of that vendor cannot be put down
    // to a closed shop.
    for (uint32_t r = 0; r < uint32_t(upgrade_definition_count); ++r)
        if (!row(r).blight_costs.empty() && row(r).blight_costs[0] > 0) {
            EXPECT_FALSE(analysis_upgrade_cost(*state, r)) << r;
        }
}

// Each case gives nine attribute values, then the expected dps, effective health, plain dps and
// area dps. Plain dps is damage times attack speed without critical hits.
TEST_F(AnalysisModel, CombatFigures) {
    struct Case {
        const char* what;
        double health, damage, taken, speed, crit_chance, crit_multiplier, chains, splash, radius;
        double dps, ehp, plain, area;
    };
    // In the critical case, dps is 10 * 2 * (1 + 0.25 * (3 - 1)) = 30 and effective health is 100
    // / 0.5 = 200. Damage taken of zero, below zero or NaN is replaced by 0.001, which avoids
    // dividing by zero. In the area case, 3 chains, splash 20 and radius 40 multiply the plain 10
    // by 3, 2 and 3, giving 180.
    const Case cases[] = {
        {"plain", 100, 10, 1, 2, 0, 1, 0, 0, 0, 20, 100, 20, 20},
        {"critical expectation", 100, 10, 0.5, 2, 0.25, 3, 0, 0, 0, 30, 200, 20, 20},
        {"critical multiplier below 1 counts as 1", 100, 10, 1, 2, 0.5, 0.5, 0, 0, 0, 20, 100, 20, 20},
        {"damage taken 0", 100, 10, 0, 1, 0, 1, 0, 0, 0, 10, 100 / 0.001, 10, 10},
        {"damage taken negative", 100, 10, -2, 1, 0, 1, 0, 0, 0, 10, 100 / 0.001, 10, 10},
        {"damage taken NaN", 100, 10, nan_value, 1, 0, 1, 0, 0, 0, 10, 100 / 0.001, 10, 10},
        {"negatives give 0", -5, -10, 1, 2, -1, 2, -3, -20, -20, 0, 0, 0, 0},
        {"NaN gives 0", nan_value, nan_value, 1, 2, nan_value, nan_value, nan_value, nan_value, nan_value, 0, 0, 0, 0},
        {"area factors", 10, 10, 1, 1, 0, 1, 3, 20, 40, 10, 10, 10, 10 * 3 * 2 * 3},
        {"one chain counts as one", 10, 10, 1, 1, 0, 1, 0.5, 0, 0, 10, 10, 10, 10},
    };
    for (const Case& c : cases) {
        // The braces set every attribute to 0, so nothing but the values of the case can affect
        // the figures.
        AttributeValues v{};
        v[attribute_health] = c.health;
        v[attribute_damage] = c.damage;
        v[attribute_damage_taken_multiplier] = c.taken;
        v[attribute_attack_speed] = c.speed;
        v[attribute_critical_chance] = c.crit_chance;
        v[attribute_critical_damage_multiplier] = c.crit_multiplier;
        v[attribute_projectile_chain_count] = c.chains;
        v[attribute_splash_radius] = c.splash;
        v[attribute_damage_radius] = c.radius;
        EXPECT_DOUBLE_EQ(analysis_unit_dps(v), c.dps) << c.what;
        EXPECT_DOUBLE_EQ(analysis_unit_ehp(v), c.ehp) << c.what;
        EXPECT_DOUBLE_EQ(analysis_unit_power(v), c.dps * c.ehp) << c.what;
        EXPECT_DOUBLE_EQ(analysis_plain_dps(v), c.plain) << c.what;
        EXPECT_DOUBLE_EQ(analysis_area_dps(v), c.area) << c.what;
        // The comparison is false for NaN as well as for negatives, so both count as 0 health.
        const double health = c.health >= 0 ? c.health : 0;
        // Sustained damage uses raw health, not effective health: the critical case gives 20 * 100
        // = 2000, though its effective health is 200.
        EXPECT_DOUBLE_EQ(analysis_sustained_damage(v), c.plain * health) << c.what;
    }
}

// Team power is total dps times total effective health, not the sum of the units' powers. For two
// units with dps 1 and 2 and effective health 3 and 4, that is 3 * 7 = 21 rather than 3 + 8 = 11.
TEST_F(AnalysisModel, TeamTotalsMultiplyTheSums) {
    analysis_rebuild_tables(*state, false);
    std::array<AttributeValues, analysed_unit_count> values;
    double dps = 0, ehp = 0, unit_powers = 0;
    for (size_t u = 0; u < values.size(); ++u) {
        values[u] = attribute_table_values(state->unit_tables[u]);
        dps += analysis_unit_dps(values[u]);
        ehp += analysis_unit_ehp(values[u]);
        unit_powers += analysis_unit_power(values[u]);
    }
    const TeamTotals totals = analysis_team_totals(values);
    EXPECT_GT(totals.dps, 0);
    // The comparison is exact, and floating-point sums depend on their order, so the loop above
    // has to add the units in the same order as analysis_team_totals.
    EXPECT_EQ(totals.dps, dps);
    EXPECT_EQ(totals.ehp, ehp);
    EXPECT_EQ(totals.power, dps * ehp);
    EXPECT_NE(totals.power, unit_powers);
}

// Names and labels come from the content's ids and keys. Clearing one shows the fallback used in
// its place.
TEST_F(AnalysisModel, UnitNamesAndPurchaseLabels) {
    EXPECT_EQ(analysis_unit_name(0), "orc-warrior");
    EXPECT_EQ(analysis_unit_name(7), "warg-raider");
    // Definition row 19 belongs to analysed type 4. Without an id, its name falls back to
    // "Dragon".
    game_content.unit_definitions[19].id.clear();
    EXPECT_EQ(analysis_unit_name(4), "Dragon");

    // Prices in the thousands are shortened, so 1500 reads 1.5K, while 12.5 below is printed as it
    // is.
    EXPECT_EQ(purchase_step_label(7, 3, 1500), "iron-will level 3 (1.5K gold)");
    // A row without a key is labelled by its index instead.
    row(42).key.clear();
    EXPECT_EQ(purchase_step_label(42, 1, 12.5), "upgrade-42 level 1 (12.5 gold)");
}

}  // namespace
