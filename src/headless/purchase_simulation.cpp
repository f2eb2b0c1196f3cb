/*
 * Simulates buying upgrades one at a time and records how the attributes grow with the gold. Each
 * run gets its own state from set_up_run, then picks a row, pays, raises its level and rebuilds
 * the tables, in that order, so that the recorded point includes the purchase. The first run buys
 * the cheapest row and waits for gold when it can afford none. The comparison then gives each
 * strategy the same gold in steps and records team totals after each step.
 */
#include "headless/purchase_simulation.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <memory>

#include "content/game_content.h"
#include "platform/strings.h"

const PurchaseStrategy purchase_strategies[purchase_strategy_count] = {
    {strategy_cheapest, "Cheapest available"},
    {strategy_damage, "Damage first"},
    {strategy_health, "Health first"},
    {strategy_attack_speed, "Attack speed first"},
    {strategy_multipliers, "Multipliers first"},
    {strategy_economy, "Economy first"},
};

// Totals of gold handed out since the start, not amounts added: going from 100 to 500 gives 400
// more. Keep them ascending, since simulate_strategy skips a value below the one before it.
const double strategy_gold_thresholds[strategy_threshold_count] = {
    100, 500, 1000, 5000, 10000, 50000, 100000, 500000, 1e6, 5e6, 1e7,
    5e7, 1e8, 5e8, 1e9, 5e9, 1e10, 5e10, 1e11, 5e11, 1e12,
};

namespace {

// The state is some 80 KB of tables; it lives on the heap for one run.
std::unique_ptr<AnalysisState> set_up_run(bool with_normalized) {
    auto state = std::make_unique<AnalysisState>();
    init_analysis_state(*state);
    // Every campaign unit unlock is assumed earned.
    for (const LevelUnlockMilestone& milestone : game_content.level_unlock_milestones) {
        if (milestone.upgrade_row >= 0 && size_t(milestone.upgrade_row) < state->upgrade_levels.size())
            state->upgrade_levels[size_t(milestone.upgrade_row)] = 1;
    }
    // Comes last, so that the tables include the unlocks set above.
    analysis_rebuild_tables(*state, with_normalized);
    return state;
}

// Pays a price; a balance left within the tolerance of 0 becomes 0.
void pay(double& balance, double price) {
    balance -= price;
    // Callers accept a price up to the tolerance above the balance, so the difference can fall
    // slightly below 0; without this step the residue would carry into later sums.
    if (balance > -purchase_tolerance && balance < purchase_tolerance) balance = 0.0;
}

// One matching modifier is enough. The row is used as an index unchecked, so the caller must test
// its range first.
bool any_modifier(uint32_t row, bool (*test)(const AttributeModifier&)) {
    for (const AttributeModifier& modifier : game_content.upgrade_definitions[row].modifiers)
        if (test(modifier)) return true;
    return false;
}

bool targets_any(const AttributeModifier& modifier, std::initializer_list<int32_t> kinds) {
    return std::find(kinds.begin(), kinds.end(), modifier.attribute) != kinds.end();
}

const AttributeInfo* listed_info(const AttributeModifier& modifier) {
    // An attribute outside the listed kinds gives null, and the three tests below then answer
    // false.
    if (modifier.attribute < 1 || modifier.attribute >= attribute_kind_count) return nullptr;
    return &game_content.attribute_info_table[size_t(modifier.attribute)];
}

bool targets_offensive(const AttributeModifier& m) {
    const AttributeInfo* info = listed_info(m);
    return info && info->category == attribute_category_offensive;
}
bool targets_defensive(const AttributeModifier& m) {
    const AttributeInfo* info = listed_info(m);
    return info && info->category == attribute_category_defensive;
}
bool targets_unlock(const AttributeModifier& m) {
    const AttributeInfo* info = listed_info(m);
    return info && (info->on_off || info->rarity_unlock);
}

}  // namespace

// Keeps the best row of one scan, ordered by class, price, display order and row. Returns -1 with
// `price` untouched when no row has a cost within `max_price`.
int32_t pick_purchase_candidate(const AnalysisState& state, uint32_t strategy_id, double max_price, double& price) {
    int32_t best_row = -1, best_class = 0, best_order = 0;
    double best_price = 0.0;
    for (uint32_t row = 0; row < uint32_t(upgrade_definition_count); ++row) {
        double row_price = 0.0;
        if (!analysis_upgrade_cost(state, row, &row_price) || row_price > max_price) continue;
        const int32_t row_class = strategy_priority_class(strategy_id, row);
        const int32_t order = game_content.upgrade_definitions[row].display_order;
        // Rows come in ascending order, so on a full tie the first one stays.
        if (best_row >= 0) {
            // A lower class wins whatever the price: class 0 at 90 beats class 1 at 10. Price
            // counts only within a class, and display order only at an equal price.
            if (row_class != best_class) {
                if (row_class > best_class) continue;
            } else if (row_price != best_price) {
                if (row_price > best_price) continue;
            } else if (order >= best_order) {
                continue;
            }
        }
        best_row = int32_t(row);
        best_class = row_class;
        best_price = row_price;
        best_order = order;
    }
    if (best_row >= 0) price = best_price;
    return best_row;
}

// Class 0 is bought first and 5 last, though a class 5 row is still bought when nothing better is
// affordable. An id outside the range tested here puts each row in class 0, which leaves the
// choice to the price.
int32_t strategy_priority_class(uint32_t strategy_id, uint32_t upgrade_row) {
    if (strategy_id < strategy_damage || strategy_id > strategy_economy) return 0;
    if (upgrade_row >= uint32_t(upgrade_definition_count)) return 5;
    if (game_content.upgrade_definitions[upgrade_row].modifiers.empty()) return 5;
    bool (*class0)(const AttributeModifier&) = nullptr;
    bool (*class1)(const AttributeModifier&) = nullptr;
    // Holds for each case below but economy, which clears it because unlocks are already its class
    // 1.
    bool (*class2)(const AttributeModifier&) = targets_unlock;
    switch (strategy_id) {
        case strategy_damage:
            class0 = [](const AttributeModifier& m) {
                return targets_any(m, {attribute_damage, attribute_critical_chance,
                                       attribute_critical_damage_multiplier, attribute_boss_damage_multiplier});
            };
            class1 = targets_offensive;
            break;
        case strategy_health:
            class0 = [](const AttributeModifier& m) {
                return targets_any(m, {attribute_health, attribute_damage_taken_multiplier, attribute_heal_on_hit,
                                       attribute_life_steal});
            };
            class1 = targets_defensive;
            break;
        case strategy_attack_speed:
            class0 = [](const AttributeModifier& m) {
                return targets_any(m, {attribute_attack_speed, attribute_attack_speed_flask_increase,
                                       attribute_inferno_fire_rate});
            };
            class1 = targets_offensive;
            break;
        case strategy_multipliers:
            class0 = [](const AttributeModifier& m) { return m.operation == modifier_multiplier; };
            class1 = [](const AttributeModifier& m) { return m.operation == modifier_percent; };
            break;
        default:  // strategy_economy: unlocks come second and there is no third class
            class0 = [](const AttributeModifier& m) {
                return targets_any(m, {attribute_amount_of_demonic_exactors, attribute_demonic_exactor_pickup_range,
                                       attribute_demonic_exactor_movement_speed, attribute_gold_drop_amount_min,
                                       attribute_gold_drop_amount_max, attribute_bonus_gold_on_kill,
                                       attribute_midas_flask_chance, attribute_gold_gain,
                                       attribute_critical_gold_drop_chance, attribute_critical_gold_drop_multiplier,
                                       attribute_card_draw_cost_efficiency, attribute_upgrade_cost});
            };
            class1 = targets_unlock;
            class2 = nullptr;
            break;
    }
    // The lowest class that a modifier reaches decides: under damage first, a row with both an
    // on/off modifier and a damage modifier gets 0, not 2.
    if (any_modifier(upgrade_row, class0)) return 0;
    if (any_modifier(upgrade_row, class1)) return 1;
    if (class2 && any_modifier(upgrade_row, class2)) return 2;
    return 5;
}

std::string purchase_step_label(uint32_t upgrade_row, uint32_t level, double price) {
    const std::string* key =
        upgrade_row < uint32_t(upgrade_definition_count) ? &game_content.upgrade_definitions[upgrade_row].key : nullptr;
    std::string label = key && !key->empty() ? *key : "upgrade-" + std::to_string(upgrade_row);
    return label + " level " + std::to_string(level) + " (" + format_number_short(price, 2) + " gold)";
}

// Reads the tables as they stand, normalized ones included, so the run must rebuild both kinds
// before calling this.
void record_purchase_point(AnalysisReport& report, const AnalysisState& state, double historic_gold,
                           int32_t upgrade_row, std::string label) {
    PurchasePoint& point = report.purchase_points.emplace_back();
    point.historic_gold = historic_gold;
    point.player_values = attribute_table_values(state.player_attributes);
    for (size_t u = 0; u < size_t(analysed_unit_count); ++u) {
        point.unit_values[u] = attribute_table_values(state.unit_tables[u]);
        point.normalized_unit_values[u] = attribute_table_values(state.normalized_unit_tables[u]);
    }
    point.upgrade_row = upgrade_row;
    point.label = std::move(label);
}

void record_strategy_point(StrategyResult& result, const AnalysisState& state, double threshold, double spent,
                           int32_t purchases) {
    std::array<AttributeValues, analysed_unit_count> unit_values;
    for (size_t u = 0; u < size_t(analysed_unit_count); ++u) unit_values[u] = attribute_table_values(state.unit_tables[u]);
    const TeamTotals totals = analysis_team_totals(unit_values);
    result.points.push_back({threshold, totals.dps, totals.ehp, totals.power, spent, purchases});
}

void run_purchase_simulation(AnalysisReport& report, const volatile int* stop) {
    std::unique_ptr<AnalysisState> state = set_up_run(true);
    // Room for every point up front: a full run keeps some 80 MB of points,
    // and growing by copies would briefly hold twice that. Pages never
    // written are never touched.
    report.purchase_points.reserve(report.purchase_points.size() + size_t(purchase_limit) + 1);
    record_purchase_point(report, *state, 0.0, purchase_start_row, "Start");
    double balance = 0.0;
    double historic_gold = 0.0;
    // `stop` may be null; otherwise it is read before each purchase, and the points recorded so
    // far stay in the report.
    while (report.purchase_count < purchase_limit && !(stop && *stop)) {
        double price = 0.0;
        int32_t row = pick_purchase_candidate(*state, strategy_cheapest, balance + purchase_tolerance, price);
        if (row < 0) {
            // Nothing is affordable, so ask again without a budget. With a balance of 30 and a
            // cheapest price of 100, the run waits for 70 and paying brings the balance to 0.
            row = pick_purchase_candidate(*state, strategy_cheapest, std::numeric_limits<double>::infinity(), price);
            if (row < 0) break;
            // Earn what is missing; the historic gold grows only by waiting.
            const double wait = std::max(0.0, price - balance);
            historic_gold += wait;
            // Ends before the purchase, so no recorded point lies beyond the limit.
            if (historic_gold > naive_historic_gold_limit) break;
            balance += wait;
        }
        pay(balance, price);
        ++report.purchase_count;
        const uint32_t level = ++state->upgrade_levels[size_t(row)];
        analysis_rebuild_tables(*state, true);
        record_purchase_point(report, *state, historic_gold, row, purchase_step_label(uint32_t(row), level, price));
    }
    // Stays false when the run ended earlier: nothing left to buy, the gold limit passed, or a
    // stop.
    report.purchase_limit_reached = report.purchase_count >= purchase_limit;
    // Called after a stop as well; it then clears the old results and adds none.
    run_strategy_comparison(report, stop);
    destroy_analysis_state(*state);
}

void run_strategy_comparison(AnalysisReport& report, const volatile int* stop) {
    report.strategy_results.clear();
    for (const PurchaseStrategy& strategy : purchase_strategies) {
        // Tested between strategies only, so one that has started runs to its end and each listed
        // result is complete.
        if (stop && *stop) return;
        simulate_strategy(strategy, report.strategy_results.emplace_back());
    }
}

// Never waits for a price: gold arrives at the thresholds, and what is unspent carries over. With
// 60 of the first 100 spent, the step to 500 leaves 440 to spend.
void simulate_strategy(const PurchaseStrategy& strategy, StrategyResult& result) {
    result.id = strategy.id;
    result.name = strategy.name;
    std::unique_ptr<AnalysisState> state = set_up_run(false);
    record_strategy_point(result, *state, 0.0, 0.0, 0);
    double balance = 0.0, spent = 0.0, previous = 0.0;
    int32_t purchases = 0;
    for (double threshold : strategy_gold_thresholds) {
        if (previous > threshold) continue;
        balance += threshold - previous;
        previous = threshold;
        // The limit covers the whole strategy. Once it is reached, later thresholds still get a
        // point, with the same spending and purchases.
        while (purchases < purchase_limit) {
            double price = 0.0;
            // Rows beyond the balance drop out before classes are compared, so a strategy does not
            // save up: it buys an affordable class 1 row while a class 0 row is out of reach.
            const int32_t row =
                pick_purchase_candidate(*state, uint32_t(strategy.id), balance + purchase_tolerance, price);
            if (row < 0) break;
            pay(balance, price);
            spent += price;
            ++purchases;
            ++state->upgrade_levels[size_t(row)];
            analysis_rebuild_tables(*state, false);
        }
        record_strategy_point(result, *state, threshold, spent, purchases);
    }
    destroy_analysis_state(*state);
}
