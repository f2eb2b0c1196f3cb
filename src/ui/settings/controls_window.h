// The controls and player-attributes window of the battle (overlay 9): a
// fixed help sheet of the default controls, and the player's attributes that
// differ from their starting values, eleven to a page. The HUD asks it for
// every UI event; it draws only while overlay 9 is on the battle's stack.
// F1, the usual help key, opens and closes it (toggle_controls_window).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "render/draw_types.h"

// One line of the help sheet: "title: key, key".
struct KeyHelpRow {
    std::string title;
    std::vector<std::string> keys;
    float gap_below = 0;
};

// An attribute of the player that is not at its starting value.
struct ChangedAttribute {
    int32_t kind = 0;
    double before = 0;  // the starting value
    double after = 0;   // the current value
};

inline constexpr int32_t attributes_per_page = 11;

bool draw_controls_window(int32_t event);
// The help sheet; consumes nothing.
bool draw_controls_help(int32_t event);
// One paragraph per row, keys in orange; `position` is the block's top-left corner.
void draw_key_help_rows(const std::vector<KeyHelpRow>& rows, Vec3 position);
// The changed attributes of the current page and the pager under them.
bool draw_player_attributes_tab(int32_t event);

// Every attribute kind shown in stat lists whose current player value differs
// from a fresh table of the player's starting values, in kind order.
std::vector<ChangedAttribute> changed_player_attributes();

void select_controls_window_controls_tab(void* user);
void select_controls_window_attributes_tab(void* user);
// Pops the top of the battle's overlay stack.
void close_controls_window(void* user);
// The help key: opens the window over the battle when nothing else is open
// there, closes it when it is on top, and does nothing under any other
// overlay (the pause menu, a question, the card offer).
void toggle_controls_window();
