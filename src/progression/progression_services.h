// Progression operations the battle and the input handlers call. Provisional:
// missions are not built yet.
#pragma once
#include <cstdint>
#include <string>

#include "progression/achievements.h"
#include "progression/result_merges.h"

struct GameState;

// Provisional: missions are not built; their hands do nothing.
void reset_card_hands();
// Plays the mission hand card being dragged at the cursor.
void layout_card_hand();
