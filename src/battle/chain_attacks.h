// Chain attacks leaping from unit to unit. Provisional: the record holds
// only what the battle tick reads (the hit record joins it with the hits), and
// a chain finishes at its first step.
#pragma once
#include <cstdint>
#include <vector>

struct ChainAttack {
    uint32_t source_definition = 0;
    std::vector<int64_t> hit_ids;  // struck so far, the first victim first
    int32_t hops_left = 0;
    float interval = 0.1f;  // seconds between leaps
    float timer = 0;        // seconds since the last leap
};

// One step of a chain: 0 still running, 1 to 4 finished. Provisional: always
// 1 (nothing struck), so a chain ends at once.
int32_t update_chain_attacks(ChainAttack& chain);
