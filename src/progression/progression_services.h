// Progression operations the input handlers call. Provisional: cards, saves
// and achievements are not built yet.
#pragma once
#include <cstdint>

void draw_cards();
void save_current_game();
void log_achievement_event(uint8_t kind);
// Plays the mission hand card being dragged at the cursor.
void layout_card_hand();
