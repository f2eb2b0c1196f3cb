// The economy analysis model: upgrade levels bought in a model of their own,
// the player's and eight recruitable unit types' attribute tables derived
// from those levels alone, the price of the next level of a row within the
// model, and combat figures read off a unit's final attribute values.
//
// Nothing here reads or writes game_state; the content tables are read only.
// Only upgrade levels feed the model: no cards, prestige nodes, chieftain,
// totems, trials or status effects.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "content/attributes.h"

// One analysed unit type: the common-rarity row of a recruitable unit.
struct AnalysedUnitType {
    uint32_t definition_index = 0;  // into game_content.unit_definitions
    const char* fallback_name = "";  // shown when the definition has no id key
};

inline constexpr int analysed_unit_count = 8;
extern const AnalysedUnitType analysed_unit_types[analysed_unit_count];

// The 121 final values of one attribute table, by AttributeKind.
using AttributeValues = std::array<double, attribute_kind_count>;

// One per simulation run. The tables keep their storage between rebuilds:
// a rebuild only clears and refills contribution lists.
struct AnalysisState {
    std::vector<uint32_t> upgrade_levels;  // by upgrade row (201)
    AttributeTable player_attributes;
    std::array<AttributeTable, analysed_unit_count> unit_tables;
    // On the base values of unit definition 0 with each type's modifiers: what
    // the upgrades do to a type when every type starts from the same row.
    std::array<AttributeTable, analysed_unit_count> normalized_unit_tables;
};

struct TeamTotals {
    double dps = 0.0;
    double ehp = 0.0;
    double power = 0.0;  // dps x ehp of the sums, not the sum of unit powers
};

// Every level 0 and all 17 tables empty.
void init_analysis_state(AnalysisState& state);
// Rebuilds player_attributes from the player's starting bases and the
// modifiers of kind 1 of every bought level.
void analysis_evaluate_attributes(AnalysisState& state);
// Rebuilds `table` from `base_values` and the bought levels' modifiers that
// reach analysed unit type `unit_index`. An index past 7 leaves it alone.
void analysis_unit_metrics(AnalysisState& state, uint32_t unit_index, const AttributeValues& base_values,
                           AttributeTable& table);
// Rebuilds the player table, then for each unit type its table and, when
// asked, its normalized table (unit table then normalized table per type).
void analysis_rebuild_tables(AnalysisState& state, bool with_normalized);
// True when the next level of `row` can be bought in the model; the gold price
// then goes to `gold_price` when given. Needs a rebuilt player table (vendor
// unlocks and upgrade-cost are read from it). Rows sold for blight never pass.
bool analysis_upgrade_cost(const AnalysisState& state, uint32_t row, double* gold_price = nullptr);
// Sums of unit DPS and unit EHP over the eight unit types, and their product.
TeamTotals analysis_team_totals(const std::array<AttributeValues, analysed_unit_count>& unit_values);
// The id key of the type's unit definition, or its fallback name when the key
// is empty; "" for an index past 7.
std::string analysis_unit_name(uint32_t unit_index);
// Frees the contribution lists of every table.
void destroy_analysis_state(AnalysisState& state);

// Final values of a table, by kind.
AttributeValues attribute_table_values(const AttributeTable& table);

// Combat figures from a unit's final values. Each factor written "kept
// non-negative" is 0 when negative or NaN.
// damage x attack speed x the expected critical factor.
double analysis_unit_dps(const AttributeValues& v);
// health over the damage-taken multiplier, the multiplier held at 0.001 or more.
double analysis_unit_ehp(const AttributeValues& v);
double analysis_unit_power(const AttributeValues& v);
// damage x attack speed x health.
double analysis_sustained_damage(const AttributeValues& v);
// damage x attack speed.
double analysis_plain_dps(const AttributeValues& v);
// damage x attack speed x chain count (at least 1) x the splash and area radius factors.
double analysis_area_dps(const AttributeValues& v);
