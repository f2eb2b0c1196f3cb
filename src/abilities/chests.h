// Chests and the ambient birds. Provisional: a chest records where it falls
// and its gold, and the chest update credits that gold at once (nothing is
// opened or drawn yet); no birds fly. The game state keeps both lists.
#pragma once
#include <cstdint>

struct Chest {
    float x = 0, y = 0;  // battlefield pixels
    float ground = 0;    // where it lands
    int32_t gold = 0;
    float scale = 1;
};
struct Bird {};

// A chest falling from above the view, between 66 % and 76 % of its width.
void drop_chest(int32_t gold, float scale);
// Provisional: credits every chest's gold and removes it.
void update_chests(double dt);
// Provisional: no birds fly yet.
void update_birds(double dt);
// Removes every bird with its body.
void clear_birds();
