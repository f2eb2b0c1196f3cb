// The game's random numbers: one shared 32-bit LCG that drawing code steps
// itself, and seeded draws that turn a caller-kept seed into one MT19937 output.
#pragma once
#include <cstdint>

extern uint32_t game_rng_state;         // seeded from the clock before main
extern uint32_t effects_random_state;   // visual effects only; 999 at load
// Sample units of tooltips, previews and card faces draw from this, never
// from game_rng_state, so that painting leaves the battle as it was.
extern uint32_t presentation_rng_state;

// x = ((x * 1664525 + 1013904223) mod 2^32) mod 4294967295
inline uint32_t rng_step(uint32_t x) {
    uint32_t next = x * 1664525u + 1013904223u;
    return next == 4294967295u ? 0u : next;
}

// Steps a state and returns the new value / 4294967295, in [0, 1].
inline double rng_next_unit(uint32_t& state) {
    state = rng_step(state);
    return double(state) / 4294967295.0;
}

// One draw from game_rng_state.
inline double game_random_unit() { return rng_next_unit(game_rng_state); }

inline uint32_t xorshift32(uint32_t v) {
    v ^= v << 13;
    v ^= v >> 17;
    v ^= v << 5;
    return v;
}
// A tempered draw: game_rng_state steps as usual, and the new state passed
// through xorshift32 gives the value; only the state is stored.
inline double game_random_tempered() {
    game_rng_state = rng_step(game_rng_state);
    return double(xorshift32(game_rng_state)) / 4294967295.0;
}

double seeded_random_unit(uint32_t& seed);
uint32_t seeded_random_u32(uint32_t& seed);
// What std::mt19937(seed)'s first call returns, without building the twister.
uint32_t first_mt19937_output(uint32_t seed);
