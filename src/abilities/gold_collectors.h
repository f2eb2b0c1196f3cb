// Gold collectors. Provisional: the record is empty and the per-tick update
// does nothing until collectors are built; the game state already keeps their
// list.
#pragma once

struct GoldCollector {};

// Provisional: no collectors exist yet.
void update_collectors(double dt);
