// The strip at the top centre of the battle HUD: gold, blight (once its
// vendor is open) and the power in use against the capacity, each with its
// tooltip. Drawn on every HUD call; consumes nothing.
#pragma once

void draw_currency_bar();
