// Purchase runs: the naive run's limits, the candidate order, the strategy
// classes and thresholds, on hand-made rows; then one pair of real runs.
#include <gtest/gtest.h>

#include <memory>

#include "content/game_content.h"
#include "headless/analysis_model.h"
#include "headless/purchase_simulation.h"

namespace {

class PurchaseSimulation : public ::testing::Test {
protected:
    void SetUp() override {
        // The tables are filled first and then every upgrade row is overwritten with the default
        // record, so a test sees only the rows it sells itself while the rest of the content stays
        // real.
        init_content_tables();
        // Every row back to the default record: vendor "none", nothing sold.
        construct_content_definitions(game_content.upgrade_definitions.data(), game_content.upgrade_definitions.size());
    }
    // The content is global; without this, later tests in the process would find the hand-made
    // rows.
    void TearDown() override { init_content_tables(); }

    // A high-shaman row (always open) without modifiers.
    static ContentDefinition& sell(size_t row, std::vector<double> gold, int32_t max_level = 1, double growth = 3.0) {
        // By default a row can be bought once. A `max_level` of 0 sets no limit, and a growth of
        // 1.0 keeps the price the same at each level. The row is returned so that a test can add
        // modifiers or a display order in the same statement.
        ContentDefinition& r = game_content.upgrade_definitions[row];
        r.vendor = vendor_high_shaman;
        r.gold_costs = std::move(gold);
        r.max_level = max_level;
        r.cost_growth = growth;
        return r;
    }
    static AttributeModifier player_mod(int32_t attribute, int32_t operation) {
        return {.target_kind = unit_kind_player, .attribute = attribute, .operation = operation, .values = {1.1}};
    }
};

// A strategy result has one point for the start at 0 gold and then one for each threshold, so
// threshold `i` is found at point `i + 1`.
void expect_thresholds(const StrategyResult& result) {
    ASSERT_EQ(result.points.size(), size_t(strategy_threshold_count + 1)) << result.name;
    EXPECT_EQ(result.points[0].gold, 0);
    for (int i = 0; i < strategy_threshold_count; ++i)
        EXPECT_EQ(result.points[size_t(i) + 1].gold, strategy_gold_thresholds[i]) << result.name;
}

TEST_F(PurchaseSimulation, NothingForSaleGivesOnlyTheStartAndFlatStrategies) {
    AnalysisReport report;
    run_purchase_simulation(report);
    ASSERT_EQ(report.purchase_points.size(), 1u);
    EXPECT_EQ(report.purchase_points[0].label, "Start");
    // The start is no purchase and carries 201 as its row, one past the last real row, 200.
    EXPECT_EQ(report.purchase_points[0].upgrade_row, 201);
    EXPECT_EQ(report.purchase_points[0].historic_gold, 0);
    EXPECT_EQ(report.purchase_count, 0);
    EXPECT_FALSE(report.purchase_limit_reached);
    ASSERT_EQ(report.strategy_results.size(), size_t(purchase_strategy_count));
    // With nothing to buy, each strategy still records all its points, and the power at every
    // threshold is that of the start.
    for (int s = 0; s < purchase_strategy_count; ++s) {
        const StrategyResult& result = report.strategy_results[size_t(s)];
        EXPECT_EQ(result.id, purchase_strategies[s].id);
        EXPECT_EQ(result.name, purchase_strategies[s].name);
        expect_thresholds(result);
        for (const StrategyPoint& p : result.points) {
            EXPECT_EQ(p.purchases, 0);
            EXPECT_EQ(p.spent, 0);
            EXPECT_EQ(p.power, result.points[0].power);
        }
    }
}

TEST_F(PurchaseSimulation, PurchaseLimitIsReachedExactly) {
    sell(0, {1}, 0, 1.0);  // 1 gold a level, forever
    AnalysisReport report;
    run_purchase_simulation(report);
    EXPECT_EQ(report.purchase_count, purchase_limit);
    EXPECT_TRUE(report.purchase_limit_reached);
    // One point more than purchases, because of the start. At 1 gold a level the 5000th purchase
    // falls at exactly 5000 gold.
    ASSERT_EQ(report.purchase_points.size(), size_t(purchase_limit) + 1);
    EXPECT_EQ(report.purchase_points.back().historic_gold, 5000);
    EXPECT_EQ(report.purchase_points.back().label, "upgrade-0 level 5000 (1 gold)");

    // Each strategy stops buying at the limit and records the rest unchanged.
    for (const StrategyResult& result : report.strategy_results) {
        expect_thresholds(result);
        for (size_t i = 1; i < result.points.size(); ++i) {
            const StrategyPoint& p = result.points[i];
            // At 1 gold each, the purchases equal the gold earned until the limit: 100 gold gives
            // 100, and any threshold above 5000 stays at 5000.
            EXPECT_EQ(p.purchases, std::min<double>(p.gold, purchase_limit)) << result.name << " " << i;
            EXPECT_EQ(p.spent, p.purchases) << result.name << " " << i;
        }
    }
}

TEST_F(PurchaseSimulation, NaiveRunStopsBeforeAWaitPastTheGoldLimit) {
    // The first level is reached at 6e11 gold. The second would need 1.2e12 in all, which is past
    // the limit, so the run ends there without recording a wait and without counting as stopped by
    // the purchase limit.
    sell(0, {6e11}, 0, 1.0);
    AnalysisReport report;
    run_purchase_simulation(report);
    EXPECT_EQ(report.purchase_count, 1);
    EXPECT_FALSE(report.purchase_limit_reached);
    ASSERT_EQ(report.purchase_points.size(), 2u);
    EXPECT_EQ(report.purchase_points[1].historic_gold, 6e11);
}

TEST_F(PurchaseSimulation, NaiveRunWaitsOnlyForWhatItCannotAfford) {
    // 5e-7 is within the tolerance of a balance of 0: bought without waiting,
    // and the balance it leaves snaps back to 0, so the next wait is exact.
    sell(6, {50});
    // Without the snap back to 0 the balance would be -5e-7 after this purchase, and the next one
    // would fall at 0.4000005 and not at 0.4.
    sell(8, {5e-7});
    sell(9, {0.4});
    AnalysisReport report;
    run_purchase_simulation(report);
    ASSERT_EQ(report.purchase_points.size(), 4u);
    // The order is by price and not by row. The points add up the waits: 0 for row 8, 0.4 for row
    // 9, then 0.4 + 50 = 50.4 for row 6.
    const int32_t rows[] = {201, 8, 9, 6};
    const double gold[] = {0, 0, 0.4, 50.4};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(report.purchase_points[i].upgrade_row, rows[i]) << i;
        EXPECT_DOUBLE_EQ(report.purchase_points[i].historic_gold, gold[i]) << i;
    }
}

// Rows 3, 5 and 7 share a price of 10 and differ only in display order; the others differ in price
// and in the operation of their gold modifier. This separates the tie rules from the class rules.
TEST_F(PurchaseSimulation, CandidateOrder) {
    sell(3, {10}).display_order = 5;
    sell(5, {10}).display_order = 2;
    sell(7, {10}).display_order = 2;
    sell(2, {95}).modifiers = {player_mod(attribute_gold_gain, modifier_multiplier)};
    sell(1, {30}).modifiers = {player_mod(attribute_gold_gain, modifier_percent)};
    sell(11, {40}).modifiers = {player_mod(attribute_gold_gain, modifier_percent)};
    sell(12, {5}).modifiers = {player_mod(attribute_gold_gain, modifier_flat)};
    auto state = std::make_unique<AnalysisState>();
    init_analysis_state(*state);
    // The tables are built once, after the rows are set. The changes to price and display order
    // further down are seen without another build, as the picks after them show.
    analysis_rebuild_tables(*state, false);
    // The price starts at -1 and must still be -1 when no row is found, so a caller may not read
    // it as a price. Otherwise it is the row's first cost, as nothing has been bought in this
    // state.
    auto pick = [&](uint32_t strategy, double max_price) {
        double price = -1;
        const int32_t row = pick_purchase_candidate(*state, strategy, max_price, price);
        EXPECT_EQ(price, row < 0 ? -1 : game_content.upgrade_definitions[size_t(row)].gold_costs[0]);
        return row;
    };
    EXPECT_EQ(pick(strategy_cheapest, 4), -1);   // nothing affordable
    EXPECT_EQ(pick(strategy_cheapest, 10), 12);  // cheapest
    // Multipliers first: the multiplier row while affordable, else the
    // cheapest of the best class that is, class 5 last.
    EXPECT_EQ(pick(strategy_multipliers, 100), 2);
    // At 90 the multiplier row at 95 is out of reach. Both percent rows are open, and 30 beats 40.
    // At 29 neither is, and row 12 at 5 is the cheapest that is left.
    EXPECT_EQ(pick(strategy_multipliers, 90), 1);
    EXPECT_EQ(pick(strategy_multipliers, 29), 12);
    // Equal prices: lower display order, then lower row.
    game_content.upgrade_definitions[12].gold_costs.clear();
    EXPECT_EQ(pick(strategy_cheapest, 10), 5);
    // Rows 5 and 7 were tied at order 2 and row 5 won as the lower one. With order 6 it falls
    // behind, so row 7 is next; once that is at 5 as well, it ties with row 3, and the lower row
    // wins again.
    game_content.upgrade_definitions[5].display_order = 6;
    EXPECT_EQ(pick(strategy_cheapest, 10), 7);
    game_content.upgrade_definitions[7].display_order = 5;
    EXPECT_EQ(pick(strategy_cheapest, 10), 3);
    destroy_analysis_state(*state);
}

TEST_F(PurchaseSimulation, MultipliersFirstSpendsOnTheMultiplierRow) {
    sell(2, {95}).modifiers = {player_mod(attribute_gold_gain, modifier_multiplier)};
    sell(1, {10}).modifiers = {player_mod(attribute_gold_gain, modifier_percent)};
    StrategyResult cheapest, multipliers;
    // Index 0 buys the cheapest row first, index 4 the multipliers. Both rows can be bought only
    // once, so the difference lies in the order alone.
    simulate_strategy(purchase_strategies[0], cheapest);
    simulate_strategy(purchase_strategies[4], multipliers);
    // At 100 gold: 10 then nothing (90 left) against 95 then nothing (5 left).
    EXPECT_EQ(cheapest.points[1].spent, 10);
    EXPECT_EQ(multipliers.points[1].spent, 95);
    // By the second threshold the row at 10 has been added to the 95, so the total is 105 from two
    // purchases and nothing is left for sale.
    EXPECT_EQ(multipliers.points[2].spent, 105);
    EXPECT_EQ(multipliers.points[2].purchases, 2);
}

TEST_F(PurchaseSimulation, PriorityClasses) {
    // The rows get modifiers but no vendor or price: the class comes from the modifiers alone,
    // whether or not the row can be bought.
    auto& rows = game_content.upgrade_definitions;
    rows[1].modifiers = {player_mod(attribute_critical_chance, modifier_percent)};
    rows[2].modifiers = {{.target_tags = unit_tag_player_side, .attribute = attribute_life_steal, .values = {1}}};
    rows[3].modifiers = {player_mod(attribute_attack_range, modifier_flat)};  // offensive, no list
    rows[4].modifiers = {player_mod(attribute_alchemist, modifier_flat)};      // an unlock
    rows[5].modifiers = {player_mod(attribute_unit_cards, modifier_flat)};     // a rarity unlock
    rows[6].modifiers = {player_mod(attribute_upgrade_cost, modifier_multiplier)};
    rows[7].modifiers = {player_mod(attribute_battle_movement_speed, modifier_percent)};
    rows[8].modifiers = {player_mod(121, modifier_multiplier)};  // kind past the table: only the operation counts
    // Two modifiers in one row. It reaches class 0 in both the second and the third column, where
    // rows 1 and 2, with a single modifier each, reach it in only one of them.
    rows[9].modifiers = {player_mod(attribute_health, modifier_flat), player_mod(attribute_damage, modifier_flat)};
    struct Case {
        uint32_t row;
        // Lower classes are bought first and 5 comes last. The first column is 0 throughout, so
        // that strategy goes by price alone. In the fifth, row 6 with a multiplier is 0, row 7
        // with a percentage 1 and row 3 with a flat value 5.
        int32_t classes[purchase_strategy_count];  // by StrategyId
    };
    const Case cases[] = {
        {0, {0, 5, 5, 5, 5, 5}},  // no modifiers
        {1, {0, 0, 5, 1, 1, 5}},
        {2, {0, 2, 0, 2, 2, 1}},
        {3, {0, 1, 5, 1, 5, 5}},
        {4, {0, 2, 2, 2, 2, 1}},
        {5, {0, 2, 2, 2, 2, 1}},
        {6, {0, 5, 5, 5, 0, 0}},
        {7, {0, 5, 5, 5, 1, 5}},
        {8, {0, 5, 5, 5, 0, 5}},
        {9, {0, 0, 0, 1, 5, 5}},
    };
    for (const Case& c : cases)
        for (uint32_t s = 0; s < purchase_strategy_count; ++s)
            EXPECT_EQ(strategy_priority_class(s, c.row), c.classes[s]) << "row " << c.row << " strategy " << s;
    // A strategy number past the last one falls back to class 0, which makes all rows equal.
    EXPECT_EQ(strategy_priority_class(purchase_strategy_count, 1), 0);
}

// The real content: two whole reports in one process.
TEST(PurchaseSimulationRealContent, ReportsAreWellFormedAndRepeatable) {
    // This test does not use the fixture, so it fills the tables itself and runs on the real rows.
    init_content_tables();
    AnalysisReport first, second;
    run_purchase_simulation(first);
    run_purchase_simulation(second);
    // The whole reports must match, so the first run may leave nothing behind in the content or in
    // globals that would change the second.
    EXPECT_TRUE(first == second);

    // Keeps the loops below from passing on a run that bought next to nothing.
    EXPECT_GT(first.purchase_count, 100);
    ASSERT_EQ(first.purchase_points.size(), size_t(first.purchase_count) + 1);
    for (size_t i = 1; i < first.purchase_points.size(); ++i) {
        const PurchasePoint& point = first.purchase_points[i];
        // Equal gold is allowed, because several purchases can follow one another without a wait.
        EXPECT_GE(point.historic_gold, first.purchase_points[i - 1].historic_gold) << i;
        EXPECT_LE(point.historic_gold, naive_historic_gold_limit) << i;
        EXPECT_TRUE(point.upgrade_row >= 0 && point.upgrade_row < 201) << i;
    }
    ASSERT_EQ(first.strategy_results.size(), size_t(purchase_strategy_count));
    for (const StrategyResult& result : first.strategy_results) {
        expect_thresholds(result);
        for (size_t i = 1; i < result.points.size(); ++i) {
            EXPECT_GE(result.points[i].purchases, result.points[i - 1].purchases);
            // Strategies cannot spend more than they have earned; the small allowance covers
            // rounding in long sums of prices.
            EXPECT_LE(result.points[i].spent, result.points[i].gold + 1e-3);
            EXPECT_EQ(result.points[i].power, result.points[i].dps * result.points[i].ehp);
        }
        // The counterpart of the flat strategies with nothing for sale: on real content, buying
        // must pay off by the last threshold for every strategy.
        EXPECT_GT(result.points.back().power, result.points[0].power) << result.name;
    }
}

}  // namespace
