// Provisional: nothing to draw, save or count yet.
#include "progression/progression_services.h"

void draw_cards() {}
void save_current_game() {}
void log_achievement_event(uint8_t) {}
void layout_card_hand() {}
