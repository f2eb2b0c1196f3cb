// The base camp's update. Provisional: the camp has no walkers or spawn
// queues running yet.
#pragma once

// Provisional: does nothing until the base camp is built.
void update_base_camp(double dt);
