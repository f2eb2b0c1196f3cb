// Provisional: nothing to draw, save or count yet.
#include "progression/progression_services.h"

#include "battle/game_state.h"

void draw_cards(bool, int32_t, int32_t, bool, int32_t, bool) {}
void reset_card_hands() {}
void layout_card_hand() {}
