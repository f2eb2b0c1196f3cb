// Provisional: nothing to draw, save or count yet.
#include "progression/progression_services.h"

#include "battle/game_state.h"

void reset_card_hands() {}
void layout_card_hand() {}
