// The mission's hand of cards.
#pragma once
#include <cstdint>

bool draw_card_hand_screen(int32_t event);
