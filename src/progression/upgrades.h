// Upgrade prices and purchases, the unlock tests of vendors and unit kinds,
// and the level milestones that hand out unit kinds as the player climbs.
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

// Buys one level of `row` when its vendor is open, it is below its max level
// and the blight and gold cover the price; then applies the row's switch side
// effects, recomputes the attributes and saves. A refused purchase (also a
// row outside the table) changes nothing. Prerequisites, the enabled flag and
// the session kind are the offering screen's business.
void buy_upgrade(uint32_t row);
// The side effects of gaining row 94 or 200, however it was gained: buying
// "warpath" switches the warpath on, buying "oversurge" switches it off and
// forgets its locked point.
void apply_upgrade_switches(uint32_t row);

// The high shaman is always open, the other vendors while their unlock
// attribute is non-zero (NaN counts as non-zero), any other number never.
bool is_vendor_unlocked(int32_t vendor);
// Orc warriors and shamans always; the other recruitable kinds while their
// unlock attribute is non-zero; every other kind never.
bool is_unit_kind_unlocked(int32_t unit_kind);

// Raises, outside missions, every milestone row of a level up to `level`
// that is still at level 0, queues its notice and puts the unlock notice
// under the open screens (once); recomputes and saves once when anything was
// granted. Rows already bought are skipped silently.
void grant_milestone_unlocks(int32_t level);
