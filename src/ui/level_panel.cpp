#include "ui/level_panel.h"

#include "battle/game_state.h"

bool parse_level_number(std::string_view text, int32_t& level) {
    if (text.empty()) return false;
    const int64_t highest = game_state.max_level;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // Past the highest level it can only grow; stopping here keeps a
        // long entry from overflowing.
        if (value > highest) return false;
    }
    if (value < 1) return false;
    level = int32_t(value);
    return true;
}
bool draw_level_panel(int32_t) { return false; }
