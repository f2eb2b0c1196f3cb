#include "progression/cards.h"

void init_card(Card& card) { card = Card{}; }
