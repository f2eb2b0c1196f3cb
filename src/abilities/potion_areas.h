// Lingering potion pools. Provisional: the record is empty and the per-tick
// update does nothing until potion areas are built; the game state already
// keeps their list.
#pragma once

struct PotionArea {};

// Provisional: no pools exist yet.
void update_potions(double dt);
