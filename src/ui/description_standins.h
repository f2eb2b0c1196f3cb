// Provisional: the keyword box the card face and the chieftain tooltip use,
// in its least form, until the tooltip module's keyword box lands and takes
// its place.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "render/draw_types.h"

// The explanation of each trait keyword of `tags` and each extra {title,
// text}, in a box beside the rectangle at `corner` of `size`.
void keyword_box(const std::vector<std::string>& tags, const std::vector<std::pair<std::string, std::string>>& extras,
                 Vec3 corner, Vec2 size, float offset);
