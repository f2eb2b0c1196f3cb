// Painters of the battlefield draw pass for pickups and abilities that are
// not built yet: coins and chests.
// Provisional: each draws nothing until its module lands and takes its place.
#pragma once

void draw_coins();
void draw_chests();
