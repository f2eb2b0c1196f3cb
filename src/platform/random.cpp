#include "platform/random.h"

#include <random>

#include "platform/clock.h"

static uint32_t seed_global_rng() { return uint32_t(now_ns() / 1000000ull + 149841843ull); }

uint32_t game_rng_state = seed_global_rng();
uint32_t effects_random_state = 999;
uint32_t presentation_rng_state = 1;

uint32_t seeded_random_u32(uint32_t& seed) {
    seed = rng_step(seed);
    std::mt19937 twister(seed);
    return uint32_t(twister());
}

double seeded_random_unit(uint32_t& seed) { return double(seeded_random_u32(seed)) / 4294967295.0; }
