// The open vendor's list of upgrades under the vendor bar, and its buttons.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "render/draw_types.h"

bool draw_upgrade_list(int32_t event);
// The enabled upgrade rows of `vendor` in the order its list shows them.
void vendor_upgrade_rows(int32_t vendor, std::vector<uint32_t>& rows);
// The frame of button `slot` of a page of the list (nine to a line, the
// first line on top): lower-left corner and size.
Rect upgrade_button_rect(int32_t slot);
bool draw_upgrade_button(int32_t event, Vec3 centre, uint32_t row, int32_t node, Colour tint, const Mat4& hit_transform,
                         bool* hovered);
bool upgrade_list_order(uint32_t a, uint32_t b);
