#include "platform/random.h"

#include "platform/clock.h"

static uint32_t seed_global_rng() { return uint32_t(now_ns() / 1000000ull + 149841843ull); }

uint32_t game_rng_state = seed_global_rng();
uint32_t effects_random_state = 999;
uint32_t presentation_rng_state = 1;

namespace {

uint32_t compute_first_mt19937_output(uint32_t seed) {
    // The first output of a twister seeded with `seed` reads only words 0, 1
    // and 397 of its state: the seeding recurrence is run that far, and the
    // first twist and tempering are done for word 0 alone, instead of filling
    // and twisting all 624 words.
    constexpr int middle = 397;
    uint32_t word0 = seed, word1 = 0, word = seed;
    for (uint32_t i = 1; i <= middle; ++i) {
        word = 1812433253u * (word ^ (word >> 30)) + i;
        if (i == 1) word1 = word;
    }
    const uint32_t y = (word0 & 0x80000000u) | (word1 & 0x7fffffffu);
    uint32_t z = word ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
    z ^= z >> 11;
    z ^= (z << 7) & 0x9d2c5680u;
    z ^= (z << 15) & 0xefc60000u;
    z ^= z >> 18;
    return z;
}

// The last outputs computed, by a hash of their seeds: a formation's rows are
// laid out for 65 widths from the same seed, so the same short run of draws
// is asked for again and again. Per thread, as the generators are.
struct FirstOutputCache {
    uint32_t seeds[64] = {};
    uint32_t outputs[64] = {};
    bool filled[64] = {};
};
thread_local FirstOutputCache first_output_cache;

}  // namespace

uint32_t first_mt19937_output(uint32_t seed) {
    const uint32_t slot = (seed * 2654435761u) >> 26;
    FirstOutputCache& cache = first_output_cache;
    if (cache.filled[slot] && cache.seeds[slot] == seed) return cache.outputs[slot];
    const uint32_t output = compute_first_mt19937_output(seed);
    cache.seeds[slot] = seed;
    cache.outputs[slot] = output;
    cache.filled[slot] = true;
    return output;
}

uint32_t seeded_random_u32(uint32_t& seed) {
    seed = rng_step(seed);
    return first_mt19937_output(seed);
}

double seeded_random_unit(uint32_t& seed) { return double(seeded_random_u32(seed)) / 4294967295.0; }
