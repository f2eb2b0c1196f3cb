// The base camp's update. Provisional: the camp has no walkers or spawn
// queues running yet.
#pragma once

struct Card;

// Provisional: does nothing until the base camp is built.
void update_base_camp(double dt);
// Provisional: no camp units are made; the warband deploys from its cards.
void spawn_camp_unit(const Card& card);
// Provisional: the placed flags stay as they are; false (nothing changed).
bool update_formation();
