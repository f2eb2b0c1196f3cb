// Painters of the battlefield draw pass for pickups and abilities that are
// not built yet: coins, chests, potion pools, the damage links and the title
// screen's walkers.
// Provisional: each draws nothing until its module lands and takes its place.
#pragma once

void draw_coins();
void draw_chests();
void draw_potion_impacts();
void draw_damage_links();
// The title screen's walkers.
void draw_title_units();
