// Provisional: the scroll only; the walkers come with the title units.
#include "abilities/title_units.h"

double title_scroll_x = 0;

void update_title_screen_units(double dt) { title_scroll_x += 30.0 * dt; }
