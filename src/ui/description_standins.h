// Provisional: the description lines and the keyword box the card face and
// the chieftain texts use, in their least form, until the descriptions module
// lands and takes their place.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "content/content_definition.h"
#include "platform/math.h"
#include "render/draw_types.h"

// "<after> <description>  (<before> <+change>)", the change left out when 0.
std::string stat_change_text(int32_t attribute, double before, double after, float alpha);
// "+<value> <description>" with the target's tags in front when asked.
std::string effect_line_text(const AttributeModifier& modifier, double value, float alpha, bool with_target);
// The explanation of each trait keyword of `tags` and each extra {title,
// text}, in a box beside the rectangle at `corner` of `size`.
void keyword_box(const std::vector<std::string>& tags, const std::vector<std::pair<std::string, std::string>>& extras,
                 Vec3 corner, Vec2 size, float offset);
