// Upgrade prices as the buyer charges them.
#pragma once
#include <cstdint>

// Gold and blight price of raising upgrade row `row` from level index `level`
// (its current level): the row's list price (entry `level`, or the last entry
// times cost_growth per level past the list; 0 for an empty list), then a
// price of at least 1 is scaled by the player's upgrade-cost attribute,
// rounded half away from zero and kept at 1 or more. A price below 1 stays as
// it is. Both prices are 0 for a negative level or a row outside the table.
void upgrade_cost(int32_t row, int32_t level, double& gold, double& blight);
// The scaling step above on its own, for a buyer with an upgrade-cost value of
// its own (the economy analysis): a list price of 1 or more times the factor,
// rounded half away from zero and at least 1; a smaller price unchanged. A
// NaN price or factor gives NaN.
double scale_upgrade_price(double list_price, double upgrade_cost_factor);
