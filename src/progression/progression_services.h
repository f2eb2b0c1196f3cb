// Progression operations the battle and the input handlers call. Provisional:
// card draws and missions are not built yet.
#pragma once
#include <cstdint>
#include <string>

#include "progression/achievements.h"
#include "progression/result_merges.h"

struct GameState;

// Opens the card draw. Provisional: no card draw is built; nothing opens.
void draw_cards(bool free_draw = false, int32_t offer_kind = 0, int32_t offer_value = 0, bool flag = false,
                int32_t draw_value = 0, bool reopen = false);
// Provisional: missions are not built; their hands do nothing.
void reset_card_hands();
// Plays the mission hand card being dragged at the cursor.
void layout_card_hand();
