// Painters of the battlefield draw pass for pickups and abilities that are
// not built yet: the title screen's walkers.
// Provisional: each draws nothing until its module lands and takes its place.
#pragma once

// The title screen's walkers.
void draw_title_units();
