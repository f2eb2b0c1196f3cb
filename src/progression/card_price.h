// The gold price of a card draw.
#pragma once
#include <cstdint>

// Draw n (0 and up): free for n = 0, then 8 x 1.3^n up to n = 11 and x 1.4 per
// draw above, rounded; divided by 1 + the player's draw discount, rounded
// again, at least 1.
double card_draw_price(int64_t n);
// The number of the next draw: the paid plays so far (cards played minus free
// cards played), not below 0.
int64_t next_card_draw_number();
