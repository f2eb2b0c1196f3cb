// Levels: starting one, noticing its end, and the timed arrival of
// reinforcements. Provisional: a level start only moves the current level;
// no level ends and nothing arrives yet.
#pragma once
#include <cstdint>

// Provisional: sets current_level (at least 1); spawns nothing.
void start_level(int32_t level);
// Provisional: no level ends yet.
void check_level_cleared();
// Provisional: nothing arrives yet.
void update_arrival_sequence(double dt);
