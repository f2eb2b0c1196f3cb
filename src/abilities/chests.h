// Chests and the ambient birds. Provisional: the records are empty and the
// per-tick updates do nothing until chests and birds are built; the game
// state already keeps their lists.
#pragma once

struct Chest {};
struct Bird {};

// Provisional: no chests exist yet.
void update_chests(double dt);
// Provisional: no birds fly yet.
void update_birds(double dt);
