// The golem boss. Provisional: the record of a hit zone in flight is empty
// until the golem's behaviour is built; every unit already carries the list.
#pragma once

struct GolemSweep {};
struct Unit;

// Provisional: the golem stands still until its behaviour is built.
void update_golem(Unit& unit, double dt);
