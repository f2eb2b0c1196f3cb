// The level panel in the top-right corner of the battle HUD's vendor views:
// previous and next level (ten at a time with Shift), the typed level number,
// the auto-progress toggle with its banner, and the label of a running warpath.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/math.h"

// The typed level: decimal digits only (no sign, no blanks), and a value in
// 1 .. game_state.max_level. Any number of digits is read without overflow:
// a value beyond the highest level fails however long it is.
bool parse_level_number(std::string_view text, int32_t& level);
// True when the panel consumed the event. A left press anywhere on it is
// consumed, so it never reaches the battlefield.
bool draw_level_panel(int32_t event);
// The "previous level" button: lower-left corner and size.
Rect previous_level_button_rect();
// The plate the running warpath's label stands on, at rest: lower-left
// corner and size, under the panel's left edge.
Rect warpath_label_plate();
// The two levels the level tooltip names: the next level that is 10 more
// than a multiple of 20, and the next multiple of 20.
void level_tooltip_values(int32_t level, int32_t& value1, int32_t& value2);
