// The vendor bar along the bottom of the battle HUD: one button per open
// vendor, each with its key hint and a badge while something of it can be
// bought, and the portal button that opens and closes the cards view.
#pragma once
#include <cstdint>

#include "platform/math.h"

// Draws the bar and takes a press and release on a button; true when consumed.
bool draw_vendor_bar(int32_t event);
// The portal's art at rest in the bar's lower-left corner: lower-left corner
// and size.
Rect portal_button_rect();
// Bit v (0-4) while vendor v has an upgrade to buy now, bit 5 while the
// prestige tree has a node to buy. Muted rows and nodes never count.
uint32_t compute_available_purchases();
// Whether upgrade row `row` at `level` can be bought now with the given
// currencies; for a prestige node (`node` >= 0) the row is that node's row.
// The costs go to the pointers that are given, also when it is refused.
bool can_afford_purchase(uint32_t row, int32_t node, uint32_t level, double gold, double blight,
                         double* gold_cost = nullptr, double* blight_cost = nullptr);
