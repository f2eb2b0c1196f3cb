// Sounds of battle events: a variant of a sound-bank family picked by the
// shared generator, throttled under the family's first id + 900000, in group 1
// and panned by the event's x. The draw is taken even when nothing plays
// (headless, fast simulation, sound id 0), so silent runs draw alike.
#pragma once
#include <cstdint>

// One raw step of game_rng_state.
uint32_t next_raw_draw();
// `count` 1 takes no draw. `volumes` (one a variant) may be null: `volume`.
void play_family_variant(const char* family, uint32_t count, const double* volumes, float x, double min_interval,
                         double volume = 1.0);
