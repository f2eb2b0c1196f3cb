// The blight rows' description values and value transforms that read the
// game state; the upgrade table reaches them through blight_row_hooks.
#pragma once
#include <cstdint>
#include <string>

#include "content/content_definition.h"

// Description placeholders. They ignore the described unit and read the
// current game state, so a tooltip always shows the present values.
// The player's critical gold multiplier with 2 decimals, in amber.
void format_critical_gold_multiplier(std::string& out, const AttributeTable* unit_attributes);
// Sum of the first modifier's values over the levels bought plus the next one,
// capped at the row's max level, as a percentage in amber; the transform does
// not enter it. 0 % for a row without modifiers or without a level cap.
std::string format_upgrade_value_sum_percent(int32_t row);
void format_tyrants_life_force_sum(std::string& out, const AttributeTable* unit_attributes);
void format_offering_sum(std::string& out, const AttributeTable* unit_attributes);

// Value transforms: x times the full thirties of the highest level reached
// (integer division), and x times the offering kill total.
double scale_by_highest_level_div_30(double value);
double scale_by_offering_kills(double value);
