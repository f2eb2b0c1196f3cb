// The open vendor's list of upgrades under the vendor bar, and its buttons.
#pragma once
#include <cstdint>

#include "platform/math.h"
#include "render/draw_types.h"

bool draw_upgrade_list(int32_t event);
bool draw_upgrade_button(int32_t event, Vec3 centre, uint32_t row, int32_t node, Colour tint, const Mat4& hit_transform,
                         bool* hovered);
bool upgrade_list_order(uint32_t a, uint32_t b);
