// The level panel of the battle HUD: the typed level number.
#pragma once
#include <cstdint>
#include <string_view>

// The typed level: decimal digits only (no sign, no blanks), and a value in
// 1 .. game_state.max_level. Any number of digits is read without overflow:
// a value beyond the highest level fails however long it is.
bool parse_level_number(std::string_view text, int32_t& level);
// The panel in the top-right corner of the vendor views: previous and next
// level, the typed level number, the auto-progress toggle and its banner, and
// the warpath label. True when it consumed the event.
bool draw_level_panel(int32_t event);
