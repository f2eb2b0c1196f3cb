// Chests and the ambient birds. Provisional: the records are empty until they
// are built; the game state already keeps their lists.
#pragma once

struct Chest {};
struct Bird {};
