// Purchase runs on the analysis model. The naive run buys the cheapest
// purchasable upgrade whenever the gold allows and records every attribute
// after each purchase; the strategy comparison gives six focused buyers the
// same gold at fixed amounts earned and records the team's DPS, EHP and power.
// Both assume every campaign unit unlock has been earned: the rows of the
// level milestones are bought at level 1 before anything else.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "headless/analysis_model.h"

inline constexpr int32_t purchase_limit = 5000;          // per run
inline constexpr double naive_historic_gold_limit = 1e12;
inline constexpr double purchase_tolerance = 1e-6;  // affordability slack and balance snap
inline constexpr int32_t purchase_start_row = 201;   // the start point's "no row"

// One step of the naive run: the start point, then one per purchase.
struct PurchasePoint {
    double historic_gold = 0.0;  // gold earned when the purchase was made
    AttributeValues player_values{};
    std::array<AttributeValues, analysed_unit_count> unit_values{};
    std::array<AttributeValues, analysed_unit_count> normalized_unit_values{};
    int32_t upgrade_row = purchase_start_row;
    std::string label;

    bool operator==(const PurchasePoint&) const = default;
};

struct StrategyPoint {
    double gold = 0.0;   // the threshold: total gold earned so far
    double dps = 0.0;
    double ehp = 0.0;
    double power = 0.0;
    double spent = 0.0;  // total price paid
    int32_t purchases = 0;

    bool operator==(const StrategyPoint&) const = default;
};

struct StrategyResult {
    int32_t id = 0;
    std::string name;
    std::vector<StrategyPoint> points;

    bool operator==(const StrategyResult&) const = default;
};

struct AnalysisReport {
    std::vector<PurchasePoint> purchase_points;  // the naive run
    std::vector<StrategyResult> strategy_results;  // in purchase_strategies order
    int32_t purchase_count = 0;                    // purchases of the naive run
    bool purchase_limit_reached = false;

    bool operator==(const AnalysisReport&) const = default;
};

// The buyers the strategy comparison runs, by id: the naive one that buys the
// cheapest row, then one for each focus.
enum StrategyId : int32_t {
    strategy_cheapest = 0,
    strategy_damage = 1,
    strategy_health = 2,
    strategy_attack_speed = 3,
    strategy_multipliers = 4,
    strategy_economy = 5,
};

struct PurchaseStrategy {
    int32_t id = 0;  // a StrategyId
    const char* name = "";
};

inline constexpr int purchase_strategy_count = strategy_economy + 1;
extern const PurchaseStrategy purchase_strategies[purchase_strategy_count];
inline constexpr int strategy_threshold_count = 21;
extern const double strategy_gold_thresholds[strategy_threshold_count];

// The naive run into the report's points, count and limit flag, then the
// strategy comparison. Once `*stop` is non-zero (a stop signal) it ends at
// the next purchase or strategy, the report unfinished.
void run_purchase_simulation(AnalysisReport& report, const volatile int* stop = nullptr);
// Replaces the report's strategy results with one run per strategy.
void run_strategy_comparison(AnalysisReport& report, const volatile int* stop = nullptr);
// One strategy run: 22 points (gold 0, then one per threshold).
void simulate_strategy(const PurchaseStrategy& strategy, StrategyResult& result);
// The purchasable row priced at most `max_price` that the strategy buys first:
// lowest priority class, then lowest price, then lowest display order, then
// lowest row. -1 when there is none; else its price goes to `price`.
int32_t pick_purchase_candidate(const AnalysisState& state, uint32_t strategy_id, double max_price, double& price);
// 0, 1, 2 or 5; lower classes are bought first. Strategy 0 (and any id
// outside 1..5) puts every row in class 0, so it buys by price alone.
int32_t strategy_priority_class(uint32_t strategy_id, uint32_t upgrade_row);
void record_strategy_point(StrategyResult& result, const AnalysisState& state, double threshold, double spent,
                           int32_t purchases);
void record_purchase_point(AnalysisReport& report, const AnalysisState& state, double historic_gold,
                           int32_t upgrade_row, std::string label);
// "<row key> level <level> (<short price> gold)"; a row without a key is
// named "upgrade-" and its number.
std::string purchase_step_label(uint32_t upgrade_row, uint32_t level, double price);
